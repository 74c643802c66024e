#pragma once

// The parts the History and Restore from Backup windows are built of.

#include <QString>
#include <QStringList>

class QPushButton;
class QTreeWidget;
class QWidget;

namespace tallomo {

// A list of rows under these column heads; `stretch` takes the spare width.
QTreeWidget* makeRowList(QWidget* parent, const QString& name, const QStringList& heads,
                         int stretch);
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption);

} // namespace tallomo
