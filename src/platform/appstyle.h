#pragma once

class QApplication;
class QFont;

namespace tallomo {

// The look every window is laid out for: style, palette and the font size at
// which each caption fits its control. Tests apply it too, so that sizes match.
void applyAppStyle(QApplication& app);

// How much smaller the font's face must be set to be no wider than
// Liberation Sans (Arial's widths) in digits, small letters and capitals;
// 1 for a face as narrow or narrower.
double widthScaleTowardsArial(const QFont& font);

} // namespace tallomo
