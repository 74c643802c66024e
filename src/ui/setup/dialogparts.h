#pragma once

// What the setup dialogs share: their title bar, the OK and Cancel picture
// buttons, the habits of a name box beside a list, and the single copy of a
// modeless dialog.

#include "core/appcontext.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QToolButton>

class QListWidget;
class QWidget;

namespace tallomo {

class PictureButton;

// A title bar with the close button only: no minimise or maximise.
inline constexpr Qt::WindowFlags SetupTitleBar =
    Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// A button with the style's picture for `picture` above its caption.
PictureButton* pictureButton(const QString& caption, QStyle::StandardPixmap picture,
                             QWidget* parent);

// The selected row, -1 when no entry is selected (a current row alone does not count).
int selectedRow(const QListWidget* list);
// Every entry's text, top to bottom.
QStringList listTexts(const QListWidget* list);
// Whether an entry's text equals `text` exactly, letter case included.
bool listHolds(const QListWidget* list, const QString& text);

// The refusal of a name that is listed already: "Name already exists !".
QString alreadyExistsText(const QString& name);

// Empties the name box and gives it the focus, ready for the next name.
void emptyAndFocus(QLineEdit* nameBox);
// Edit: the selected entry's text goes into the name box, which takes the focus.
// Returns the selected row, the new pending edit (-1 when nothing is selected).
int editSelected(const QListWidget* list, QLineEdit* nameBox);

// The Escape key runs `cancel`, as the Cancel button does.
template <typename Window> void cancelOnEscape(Window* window, void (Window::*cancel)()) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, window, cancel);
}

// The buttons of a dialog that edits a list through a name box.
struct NameListButtons {
    QToolButton* add;
    QToolButton* edit;
    QToolButton* remove;
    QToolButton* ok;
    QToolButton* cancel;
};

// Each button runs its handler; Enter in the name box runs Add and Escape runs Cancel.
template <typename Dialog>
void connectNameListActions(Dialog* dialog, QLineEdit* nameBox, const NameListButtons& buttons) {
    QObject::connect(nameBox, &QLineEdit::returnPressed, dialog, &Dialog::onAdd);
    QObject::connect(buttons.add, &QToolButton::clicked, dialog, &Dialog::onAdd);
    QObject::connect(buttons.edit, &QToolButton::clicked, dialog, &Dialog::onEdit);
    QObject::connect(buttons.remove, &QToolButton::clicked, dialog, &Dialog::onDelete);
    QObject::connect(buttons.ok, &QToolButton::clicked, dialog, &Dialog::onOk);
    QObject::connect(buttons.cancel, &QToolButton::clicked, dialog, &Dialog::onCancel);
    cancelOnEscape(dialog, &Dialog::onCancel);
}

// Opens a modeless dialog, or brings the one already open to the front, so
// that two copies never edit the same data. The dialog is destroyed when it closes.
template <typename Dialog> void showSingleModeless(AppContext& context, QWidget* parent) {
    static QPointer<Dialog> open;
    if (!open) {
        open = new Dialog(context, parent);
        open->setAttribute(Qt::WA_DeleteOnClose);
    }
    open->show();
    open->raise();
    open->activateWindow();
}

} // namespace tallomo
