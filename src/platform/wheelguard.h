#pragma once

// The wheel scrolls what the user reads; it changes a value only where the
// user is working. A value control (a list that shows one choice, a number box
// with arrows, a slider, a scroll bar that sets a value) changes on the wheel
// only while it has the keyboard focus. Over any other value control the
// wheel goes on to what holds it, so a window that scrolls scrolls past it.

class QApplication;
class QWidget;

namespace tallomo {

// Whether `widget` is a control whose value the wheel would change: a scroll
// bar of a scrolling area is not, it is how the area scrolls.
bool isWheelValueControl(const QWidget* widget);
// A scroll bar of a window's own that moves its list, not a value: the wheel
// moves it, as it moves any scrolling area.
void letWheelScroll(QWidget* scrollBar);
// Guards every value control of the program, windows opened later included.
void guardValuesFromWheel(QApplication& app);

} // namespace tallomo
