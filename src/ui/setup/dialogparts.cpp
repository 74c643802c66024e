/*
 * Helpers for setup dialogs that pair a name box with a list: they build the buttons, read the
 * list's entries and selection, and word the shared messages. They keep no state of their own;
 * what an entry was when the dialog opened travels on the entry under OriginRole, and entriesMoved
 * compares it with the present row.
 */
#include "dialogparts.h"

#include "platform/messageservice.h"
#include "platform/widgets3d.h"

#include <QLineEdit>
#include <QListWidget>

namespace tallomo {

// Each row carries the address of the dialog's own pointer, which is filled here, so those
// pointers must not be used earlier. Captions are read as Latin-1.
void placeButtons(QWidget* parent, std::initializer_list<ButtonRow> rows) {
    for (const ButtonRow& row : rows) {
        const QIcon picture = row.picture == QStyle::SP_CustomBase
                                  ? QIcon()
                                  : parent->style()->standardIcon(row.picture);
        *row.control = placeControl<PictureButton>(parent, row.name, row.box,
                                                   QString::fromLatin1(row.caption), picture);
    }
}

// Qt can keep a current item after its selection is cleared, hence both tests; an empty list has
// no current item.
int selectedRow(const QListWidget* list) {
    const QListWidgetItem* current = list->currentItem();
    return current && current->isSelected() ? list->currentRow() : -1;
}

QStringList listTexts(const QListWidget* list) {
    QStringList texts;
    texts.reserve(list->count());
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

bool listHolds(const QListWidget* list, const QString& text) {
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == text)
            return true;
    }
    return false;
}

QString alreadyExistsText(const QString& name) {
    return name + QStringLiteral(" already exists !");
}

QString storedElsewhereText(const QString& what, const QTime& when, const QString& command) {
    return QStringLiteral("The %1 was stored elsewhere at %2 while this window was open, so "
                          "its edits no longer fit it. Nothing was saved: Cancel, then open %3 "
                          "again.")
        .arg(what, when.toString(QStringLiteral("HH:mm")), command);
}

QString typedName(const QLineEdit* nameBox) {
    return nameBox->text().trimmed();
}

QVector<int> listOrigins(const QListWidget* list) {
    QVector<int> origins;
    origins.reserve(list->count());
    // An entry without the role reads as 0, not -1, so whoever adds an entry must set its origin.
    for (int row = 0; row < list->count(); ++row)
        origins << list->item(row)->data(OriginRole).toInt();
    return origins;
}

// With A, B, C stored, removing B leaves origins 0, 2 and gives true; removing C leaves 0, 1 and
// gives false.
bool entriesMoved(const QListWidget* list) {
    const QVector<int> origins = listOrigins(list);
    for (int row = 0; row < origins.size(); ++row) {
        if (origins.at(row) != row)
            return true;
    }
    return false;
}

bool mayDiscard(MessageService& messages, bool changed) {
    // The question is put only when something changed.
    return !changed ||
           messages.question(QStringLiteral("Discard the changes made in this window?"));
}

void emptyAndFocus(QLineEdit* nameBox) {
    nameBox->clear();
    nameBox->setFocus();
}

// With nothing selected, the name box keeps its text and the focus stays where it is.
int editSelected(const QListWidget* list, QLineEdit* nameBox) {
    const int row = selectedRow(list);
    if (row >= 0) {
        nameBox->setText(list->item(row)->text());
        nameBox->setFocus();
    }
    return row;
}

} // namespace tallomo
