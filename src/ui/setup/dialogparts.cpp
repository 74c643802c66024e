#include "dialogparts.h"

#include "platform/widgets3d.h"

#include <QLineEdit>
#include <QListWidget>

namespace tallomo {

PictureButton* pictureButton(const QString& caption, QStyle::StandardPixmap picture,
                             QWidget* parent) {
    return new PictureButton(caption, parent->style()->standardIcon(picture), parent);
}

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

void emptyAndFocus(QLineEdit* nameBox) {
    nameBox->clear();
    nameBox->setFocus();
}

int editSelected(const QListWidget* list, QLineEdit* nameBox) {
    const int row = selectedRow(list);
    if (row >= 0) {
        nameBox->setText(list->item(row)->text());
        nameBox->setFocus();
    }
    return row;
}

} // namespace tallomo
