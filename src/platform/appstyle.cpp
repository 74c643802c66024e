#include "appstyle.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>

namespace tallomo {

namespace {

// Liberation Sans and the faces with its widths, those of Arial, which the
// windows' twips geometry is drawn for.
bool hasArialWidths(const QString& family) {
    for (const char* face : {"Liberation Sans", "Arial", "Arimo"})
        if (family.compare(QString::fromLatin1(face), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Text in its widths, in ems of Liberation Sans: the digits, the small
// letters and the capitals.
struct WidthSample {
    const char* text;
    double ems;
};
const WidthSample ArialWidths[] = {
    {"0123456789", 5.5614},
    {"abcdefghijklmnopqrstuvwxyz", 12.7278},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 17.6126},
};

} // namespace

double widthScaleTowardsArial(const QFont& font) {
    QFont large(font);
    large.setPixelSize(1000); // design widths, free of hinting at small sizes
    const QFontMetricsF metrics(large);
    double scale = 1;
    for (const WidthSample& sample : ArialWidths) {
        const double width = metrics.horizontalAdvance(QString::fromLatin1(sample.text)) / 1000;
        if (width > 0)
            scale = std::min(scale, sample.ems / width);
    }
    return scale;
}

void applyAppStyle(QApplication& app) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    // 8 points at the screen's logical DPI: the size the windows' twips
    // geometry is drawn for. The widest captions ("Schedule" on a 750-twip
    // button, the standings' speed column) fit with a pixel or two to spare;
    // tst_captions opens every window and checks each caption.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8);
    // Without Liberation (an install without Recommends has only DejaVu)
    // the substitute is wider: it is set smaller, by quarter points, until
    // it is no wider than Liberation, so that every caption stays whole.
    if (!hasArialWidths(QFontInfo(font).family())) {
        const double scale = widthScaleTowardsArial(font);
        font.setPointSizeF(std::floor(8 * scale * 4) / 4);
    }
    app.setFont(font);
}

} // namespace tallomo
