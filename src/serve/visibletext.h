#pragma once

// Names as a log or a terminal may show them: a member's name is typed by
// the organiser or read from an old file, and a control character in it
// (ESC starts a terminal command, a bare CR rewrites the line) or a
// bidirectional control (U+202E turns the rest of the line around) would
// act instead of showing.

#include <QString>

namespace tallomo {

// Every control character (C0, DEL, C1 such as U+0085), line and paragraph
// separator and bidirectional control as "\u" and four hex digits; the rest as it is.
QString visibleText(const QString& text);

} // namespace tallomo
