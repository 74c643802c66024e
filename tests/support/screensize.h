#pragma once

// A window test on a screen of a given size and scale. The screen is set
// before the application starts, so each size is a test program of its own:
// its main() calls runOnScreen.

#include <QSize>

#include <functional>

namespace tallomo::test {

// Starts the application on the offscreen platform with one screen of
// `size` device pixels at `scale` (QT_SCALE_FACTOR), then runs `tests`
// (QTest::qExec of the test object) and returns what it returns.
int runOnScreen(int argc, char** argv, QSize size, const char* scale,
                const std::function<int(int, char**)>& tests);

} // namespace tallomo::test
