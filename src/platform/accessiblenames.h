#pragma once

// What a screen reader says for a control: its caption, not only the value
// it holds. A caption beside a control leads to it (the reader's "labelled
// by"), and the control carries the caption's words as its name.

class QLabel;
class QString;
class QWidget;

namespace tallomo {

// The caption's words as a name: no mnemonic '&', no closing ':'.
QString spokenCaption(const QString& caption);
// Names `control` by `caption` and makes the caption lead to it.
void nameByCaption(QWidget* control, QLabel* caption);

} // namespace tallomo
