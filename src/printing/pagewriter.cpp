#include "pagewriter.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPrinter>

#include <algorithm>

namespace tallomo {

QFont reportFont(const QString& name, double points, bool bold) {
    QFont font(name);
    font.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
    font.setFixedPitch(true);
    font.setPointSizeF(points > 0 ? points : 12);
    font.setBold(bold);
    if (!QFontInfo(font).fixedPitch()) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPointSizeF(font.pointSizeF());
        fixed.setBold(bold);
        fixed.setFixedPitch(true);
        font = fixed;
    }
    return font;
}

PageWriter::PageWriter(QPrinter& printer)
    : printer_(printer)
    , font_(reportFont(QStringLiteral("Courier New"), 12, false)) {}

PageWriter::~PageWriter() {
    if (painter_.isActive())
        painter_.end();
}

bool PageWriter::begin() {
    if (!painter_.begin(&printer_))
        return false;
    painter_.setPen(Qt::black);
    painter_.setFont(font_);
    x_ = y_ = lineHeight_ = 0;
    pages_ = 1;
    return true;
}

void PageWriter::setFont(const QFont& font) {
    font_ = font;
    if (painter_.isActive())
        painter_.setFont(font_);
}

void PageWriter::breakPageIfFull(qreal lineHeight) {
    // Only a line that has not started yet moves; a page always takes its first line.
    if (x_ > 0 || y_ <= 0)
        return;
    if (y_ + lineHeight > painter_.device()->height())
        newPage();
}

void PageWriter::text(const QString& text, bool lineEnd) {
    if (!painter_.isActive())
        return;
    const QFontMetricsF metrics(font_, painter_.device());
    const qreal height = metrics.lineSpacing();
    breakPageIfFull(height);
    if (!text.isEmpty()) {
        painter_.drawText(QPointF(x_, y_ + metrics.ascent()), text);
        x_ += metrics.horizontalAdvance(text);
    }
    lineHeight_ = std::max(lineHeight_, height);
    if (lineEnd) {
        y_ += lineHeight_;
        x_ = 0;
        lineHeight_ = 0;
    }
}

void PageWriter::newPage() {
    if (!painter_.isActive())
        return;
    printer_.newPage();
    ++pages_;
    x_ = y_ = lineHeight_ = 0;
}

bool PageWriter::end() {
    if (!painter_.isActive())
        return false;
    const bool ended = painter_.end();
    return ended && printer_.printerState() != QPrinter::Error;
}

} // namespace tallomo
