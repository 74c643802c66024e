#pragma once

// Draws lines of text on a QPrinter the way the printer service describes
// them: runs of text continuing on one line, line ends, a new page when the
// next line would pass the bottom of the printable area. Lines are single
// spaced at the type's point size, so a US Letter page holds 63 lines of 12
// points: the standings' 50 members and their headings fit on one page.

#include "serve/qrcode.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>

class QPrinter;

namespace tallomo {

// The font for a report face: always fixed pitch, whatever face the font
// system substitutes for the name (a proportional substitute is replaced by
// the system's fixed-pitch face).
QFont reportFont(const QString& name, double points, bool bold);

class PageWriter {
public:
    explicit PageWriter(QPrinter& printer);
    ~PageWriter();
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;

    // Starts painting on the printer; false when the device refuses.
    bool begin();
    bool isActive() const { return painter_.isActive(); }
    void setFont(const QFont& font);
    void text(const QString& text, bool lineEnd);
    // The code as one filled path of squares (vector in a PDF), see
    // PrinterService::printModules.
    void modules(const QrCode& code, double modulePoints, int quietModules);
    void newPage();
    // Ends painting; false when the device reports an error.
    bool end();
    int pageCount() const { return pages_; }

private:
    void breakPageIfFull(qreal lineHeight);
    void measure(); // line height and baseline of the current font on this device
    void flush();   // draws the text gathered since the last font change or line end

    QPrinter& printer_;
    QPainter painter_;
    QFont font_;
    qreal x_ = 0;
    qreal y_ = 0;
    qreal lineHeight_ = 0; // tallest run on the current line so far
    int pages_ = 0;
    bool measured_ = false;
    QFontMetricsF metrics_{QFont()};
    qreal height_ = 0;
    qreal baseline_ = 0;
    QString pending_;
    qreal pendingX_ = 0;
};

} // namespace tallomo
