#include "pagewriter.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainterPath>
#include <QPrinter>
#include <QRegion>

#include <algorithm>

namespace tallomo {

namespace {

// The face used for a report face name: the one the font system gives for it
// when that is fixed pitch, otherwise the first fixed-pitch face found.
QString fixedPitchFamily(const QString& name) {
    static QHash<QString, QString> resolved;
    const auto known = resolved.constFind(name);
    if (known != resolved.constEnd())
        return known.value();

    auto probe = [](const QString& family) {
        QFont font(family);
        font.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
        font.setFixedPitch(true);
        font.setPointSize(12);
        return QFontInfo(font).fixedPitch();
    };
    QString family = name;
    if (!probe(name)) {
        QStringList candidates = {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"),
                                  QStringLiteral("Nimbus Mono PS"),
                                  QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Mono")};
        const QStringList families = QFontDatabase::families();
        for (const QString& candidate : families) {
            if (QFontDatabase::isFixedPitch(candidate))
                candidates << candidate;
        }
        for (const QString& candidate : candidates) {
            if (families.contains(candidate) && probe(candidate)) {
                family = candidate;
                break;
            }
        }
    }
    resolved.insert(name, family);
    return family;
}

} // namespace

QFont reportFont(const QString& name, double points, bool bold) {
    QFont font(fixedPitchFamily(name));
    font.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
    font.setFixedPitch(true);
    font.setPointSizeF(points > 0 ? points : 12);
    font.setBold(bold);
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
    measured_ = false;
    x_ = y_ = lineHeight_ = 0;
    pages_ = 1;
    return true;
}

void PageWriter::setFont(const QFont& font) {
    flush();
    font_ = font;
    if (painter_.isActive())
        painter_.setFont(font_);
    measured_ = false;
}

void PageWriter::measure() {
    if (measured_)
        return;
    // Single spacing as on a typewriter: a line is as high as the type's point
    // size (6 lines to the inch at 12 points), the baseline where the face's
    // ascent puts it in that height.
    metrics_ = QFontMetricsF(font_, painter_.device());
    height_ = font_.pointSizeF() * painter_.device()->logicalDpiY() / 72.0;
    baseline_ =
        metrics_.height() > 0 ? height_ * metrics_.ascent() / metrics_.height() : height_ * 0.8;
    measured_ = true;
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
    measure();
    breakPageIfFull(height_);
    if (!text.isEmpty()) {
        // Runs in one font are drawn together: far fewer, longer text items.
        if (pending_.isEmpty())
            pendingX_ = x_;
        pending_ += text;
        x_ += metrics_.horizontalAdvance(text);
    }
    lineHeight_ = std::max(lineHeight_, height_);
    if (lineEnd) {
        flush();
        y_ += lineHeight_;
        x_ = 0;
        lineHeight_ = 0;
    }
}

void PageWriter::modules(const QrCode& code, double modulePoints, int quietModules) {
    if (!painter_.isActive() || code.size == 0 || modulePoints <= 0)
        return;
    if (x_ > 0 || lineHeight_ > 0)
        text(QString(), true);
    QPaintDevice* device = painter_.device();
    const qreal unitX = modulePoints * device->logicalDpiX() / 72.0;
    const qreal unitY = modulePoints * device->logicalDpiY() / 72.0;
    const int span = code.size + 2 * quietModules;
    breakPageIfFull(span * unitY);
    // The dark modules as one region, each row's runs one rectangle, then as
    // one outline: a single fill leaves no seams between neighbouring modules
    // at any resolution the page is rendered at.
    QRegion dark;
    for (int y = 0; y < code.size; ++y) {
        for (int x = 0; x < code.size;) {
            if (!code.isDark(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < code.size && code.isDark(end, y))
                ++end;
            dark += QRect(x, y, end - x, 1);
            x = end;
        }
    }
    QPainterPath outline;
    outline.addRegion(dark);
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.translate(quietModules * unitX, y_ + quietModules * unitY);
    painter_.scale(unitX, unitY);
    painter_.fillPath(outline.simplified(), Qt::black);
    painter_.restore();
    y_ += span * unitY;
}

void PageWriter::flush() {
    if (pending_.isEmpty() || !painter_.isActive())
        return;
    painter_.drawText(QPointF(pendingX_, y_ + baseline_), pending_);
    pending_.clear();
}

void PageWriter::newPage() {
    if (!painter_.isActive())
        return;
    flush();
    printer_.newPage();
    ++pages_;
    x_ = y_ = lineHeight_ = 0;
}

bool PageWriter::end() {
    if (!painter_.isActive())
        return false;
    flush();
    const bool ended = painter_.end();
    return ended && printer_.printerState() != QPrinter::Error;
}

} // namespace tallomo
