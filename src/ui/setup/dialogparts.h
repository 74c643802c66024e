#pragma once

// What the setup dialogs share besides their frame (setupwindow.h): their
// title bar, the picture buttons, the habits of a name box beside a list, and
// the single copy of a modeless dialog.

#include "platform/twips.h"
#include "ui/appcontext.h"

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QTime>
#include <QToolButton>
#include <QVector>

#include <initializer_list>

class QListWidget;
class QWidget;

namespace tallomo {

class MessageService;
class PictureButton;

// A title bar with the close button only: no minimise or maximise.
inline constexpr Qt::WindowFlags SetupTitleBar =
    Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// One row of a dialog's button table: where the button goes, its object name
// and caption, and the style's picture shown above the caption (none for
// SP_CustomBase).
struct ButtonRow {
    PictureButton** control;
    const char* name;
    const char* caption;
    TwipsBox box;
    QStyle::StandardPixmap picture = QStyle::SP_CustomBase;
};
// Builds every button of the table on `parent`.
void placeButtons(QWidget* parent, std::initializer_list<ButtonRow> rows);

// The selected row, -1 when no entry is selected (a current row alone does not count).
int selectedRow(const QListWidget* list);
// Every entry's text, top to bottom.
QStringList listTexts(const QListWidget* list);
// Whether an entry's text equals `text` exactly, letter case included.
bool listHolds(const QListWidget* list, const QString& text);

// The refusal of a name that is listed already: "Name already exists !".
QString alreadyExistsText(const QString& name);

// OK refused because the dialog's list was stored elsewhere under its edits:
// "The driver list was stored elsewhere at 14:02 while this window was open
// ... open Drivers again."
QString storedElsewhereText(const QString& what, const QTime& when, const QString& command);

// The name typed in the name box, without blanks at either end. A name that is
// empty after trimming is never added.
QString typedName(const QLineEdit* nameBox);

// The position an entry held in the stored list when the dialog opened, kept
// on the entry (-1 for an entry added in the dialog).
inline constexpr int OriginRole = Qt::UserRole;
// Every entry's origin, top to bottom.
QVector<int> listOrigins(const QListWidget* list);
// Whether any entry stands elsewhere than it stood when the dialog opened; an
// entry added in the dialog does too.
bool entriesMoved(const QListWidget* list);

// Whether a window may close: true when nothing differs from what is stored,
// or when the user agrees to throw the changes away.
bool mayDiscard(MessageService& messages, bool changed);

// Empties the name box and gives it the focus, ready for the next name.
void emptyAndFocus(QLineEdit* nameBox);
// Edit: the selected entry's text goes into the name box, which takes the focus.
// Returns the selected row, the new pending edit (-1 when nothing is selected).
int editSelected(const QListWidget* list, QLineEdit* nameBox);

// Opens a modeless dialog, or brings the one already open to the front, so
// that two copies never edit the same data. The dialog is destroyed when it
// closes; a closed one waiting for destruction is hidden and does not count.
template <typename Dialog> void showSingleModeless(AppContext& context, QWidget* parent) {
    Dialog* open = nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (auto* dialog = qobject_cast<Dialog*>(window); dialog && dialog->isVisible())
            open = dialog;
    }
    if (!open) {
        open = new Dialog(context, parent);
        open->setAttribute(Qt::WA_DeleteOnClose);
    }
    open->show();
    open->raise();
    open->activateWindow();
}

} // namespace tallomo
