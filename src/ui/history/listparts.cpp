/*
 * Builds the plain, named list and button widgets that the dialogs share; the Qt parent passed in
 * owns the result, so callers keep bare pointers.
 */
#include "listparts.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace tallomo {

QTreeWidget* makeRowList(QWidget* parent, const QString& name, const QStringList& heads,
                         int stretch) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setHeaderLabels(heads);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    // Otherwise the last column would stretch as well and share the spare width with the chosen
    // one.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(stretch, QHeaderView::Stretch);
    return list;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

} // namespace tallomo
