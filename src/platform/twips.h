#pragma once

// Window geometry is laid out in twips, 1440 to the inch, converted at the
// screen's logical DPI.

#include <QRect>
#include <QSize>

class QWidget;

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

} // namespace tallomo
