#pragma once

// File > Restore from Backup…: the folders of Backups/, newest first, with
// the date, the action that made them and the files they hold; for the one
// chosen, what restoring it would change. Restore puts it back in one
// commit, after backing up what it replaces. A damaged or partial folder is
// shown as such and cannot be restored.

#include "core/backups.h"
#include "ui/appcontext.h"

#include <QDialog>
#include <QVector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tallomo {

class RestoreWindow final : public QDialog {
    Q_OBJECT
public:
    explicit RestoreWindow(AppContext& context, QWidget* parent = nullptr);

    void onRestore();
    void onClose();

    QTreeWidget* lstBackups = nullptr;
    QLabel* lblEffects = nullptr;
    QPushButton* cmdRestore = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void fill();
    void followSelection();
    const BackupEntry* chosen() const;

    AppContext& context_;
    QVector<BackupEntry> backups_;
};

// Opens the window, modal.
void showRestoreWindow(AppContext& context, QWidget* parent);

} // namespace tallomo
