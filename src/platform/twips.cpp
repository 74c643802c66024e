/*
 * Converts twips to pixels and applies the results to widgets and windows. Each conversion goes
 * through twips(), which uses one DPI value shared by the whole process. Windows are given fixed
 * sizes, so the user can't resize them.
 */
#include "twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace tallomo {

namespace {
double logicalDpi() {
    // Read once, at the first conversion, and then kept. The application object must exist by
    // then, or 96 stays in use.
    static const double dpi = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double value = screen ? screen->logicalDotsPerInch() : 96.0;
        return value > 0 ? value : 96.0;
    }();
    return dpi;
}

// Caption bar and border of the older program's windows, in twips.
constexpr int CaptionTwips = 300;
constexpr int BorderTwips = 60;
} // namespace

int twips(int value) {
    // At 96 DPI, 300 twips are 300 * 96 / 1440 = 20 pixels.
    return static_cast<int>(std::lround(value * logicalDpi() / 1440.0));
}

QSize twipsSize(int width, int height) {
    return {twips(width), twips(height)};
}

QRect twipsRect(int left, int top, int width, int height) {
    return {twips(left), twips(top), twips(width), twips(height)};
}

void placeTwips(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(twipsRect(left, top, width, height));
}

void sizeWindowTwips(QWidget* window, int outerWidth, int outerHeight) {
    window->setFixedSize(twips(outerWidth - 2 * BorderTwips),
                         twips(outerHeight - CaptionTwips - 2 * BorderTwips));
}

void sizeWindowToFitTwips(QWidget* window, int outerWidth, int outerHeight, int marginTwips) {
    QSize client(twips(outerWidth - 2 * BorderTwips),
                 twips(outerHeight - CaptionTwips - 2 * BorderTwips));
    QRect used;
    for (const QWidget* child :
         window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            used |= child->geometry();
    if (!used.isEmpty()) {
        const int margin = twips(marginTwips);
        // QRect::right() and bottom() name the last pixel inside, so 1 is added to get the extent.
        client = client.expandedTo(QSize(used.right() + 1 + margin, used.bottom() + 1 + margin));
    }
    window->setFixedSize(client);
}

} // namespace tallomo
