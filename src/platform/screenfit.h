#pragma once

// Every window stays within the screen's free area. A window laid out for a
// larger screen (a small screen, or a large scale factor) shows its controls
// in a scrolling area of the size that fits, so that every control, OK and
// Cancel included, can still be reached.

class QApplication;
class QWidget;

namespace tallomo {

// Fits one window, once: done when it is first shown. A window that fits is
// left exactly as it is.
void fitToScreen(QWidget* window);
// Fits every window of the program as it is first shown.
void keepWindowsOnScreen(QApplication& app);

} // namespace tallomo
