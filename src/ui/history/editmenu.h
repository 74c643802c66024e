#pragma once

// The main window's Edit menu: Undo and Redo of the last stored change, named
// after it ("Undo Members OK (deleted Mike Ortega)"), and History…; and the
// File menu's Restore from Backup….

#include "ui/appcontext.h"

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace tallomo {

class ChangeHistory;
class PoolFolder;

// The folder whose history and backups the windows show; null when the
// context stores nothing.
PoolFolder* poolFolderOf(const AppContext& context);
// Its history of stored changes, or null.
ChangeHistory* historyOf(const AppContext& context);

class EditMenu final : public QObject {
    Q_OBJECT
public:
    // Adds the menu to the bar; `window` parents the windows it opens.
    EditMenu(QMenuBar* bar, AppContext& context, QWidget* window);

    void onUndo();
    void onRedo();
    void onHistory();

    QMenu* mnuEdit = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuRedo = nullptr;
    QAction* mnuHistory = nullptr;

private:
    // The captions follow the history: what Undo and Redo would do now.
    void follow();

    AppContext& context_;
    QWidget* window_;
};

// Adds "Restore from Backup…" (object name mnuRestore) to the File menu.
QAction* addRestoreAction(QMenu* fileMenu, AppContext& context, QWidget* window);

// Undoes the change the history holds at `index` (0: the newest) and tells
// the user when it is refused. True when it was undone.
bool undoFromWindow(AppContext& context, int index);
// Redoes the last undone change, or tells the user why not.
bool redoFromWindow(AppContext& context);

} // namespace tallomo
