#pragma once

class QApplication;

namespace tallomo {

// The look every window is laid out for: style, palette and the font size at
// which each caption fits its control. Tests apply it too, so that sizes match.
void applyAppStyle(QApplication& app);

} // namespace tallomo
