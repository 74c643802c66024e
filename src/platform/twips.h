#pragma once

// Window geometry is laid out in twips, 1440 to the inch, converted at the
// screen's logical DPI.

#include <QLatin1String>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <utility>

namespace tallomo {

// Twips to device-independent pixels, rounded to the nearest pixel.
int twips(int value);
QSize twipsSize(int width, int height);
QRect twipsRect(int left, int top, int width, int height);
// Places a child at a twips rectangle relative to its parent.
void placeTwips(QWidget* widget, int left, int top, int width, int height);
// Gives a top-level window the client size that an outer size in twips leaves
// after a standard caption bar and border.
void sizeWindowTwips(QWidget* window, int outerWidth, int outerHeight);
// Like sizeWindowTwips, but grows the client area where the window's children
// reach past it, keeping `marginTwips` to the right and below the furthest
// child, so that no control is cut off at the window's edge.
void sizeWindowToFitTwips(QWidget* window, int outerWidth, int outerHeight, int marginTwips);

// Where a control sits inside its parent, in twips.
struct TwipsBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The one way a window builds a control: created as a child of `parent` from
// `args` (the arguments before the parent in the control's constructor),
// given its object name and put at `box`. Windows list their controls in
// tables of names and boxes and build each with one call.
template <typename Control, typename... Args>
Control* placeControl(QWidget* parent, const char* objectName, const TwipsBox& box,
                      Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)..., parent);
    control->setObjectName(QLatin1String(objectName));
    placeTwips(control, box.left, box.top, box.width, box.height);
    return control;
}

} // namespace tallomo
