/*
 * Connects the main window's menus to the stored changes of a pool folder. EditMenu rewrites its
 * captions whenever the history reports a change, and its actions go through undoFromWindow and
 * redoFromWindow, which run the change and report a refusal. All of it reaches the folder through
 * the context's changes, which may be null; the commands then do nothing or are disabled.
 */
#include "editmenu.h"

#include "core/pooleditor.h"
#include "core/poolfolder.h"
#include "core/undochanges.h"
#include "historywindow.h"
#include "platform/busycursor.h"
#include "platform/messageservice.h"
#include "restorewindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace tallomo {

namespace {

// Shows a refusal or a failure; true when the change was stored.
bool shown(AppContext& context, const ChangeOutcome& outcome) {
    if (!outcome)
        context.messages.exclamation(outcome.message);
    return static_cast<bool>(outcome);
}

} // namespace

// The pointer is borrowed from the context's changes; callers must not delete it and must test for
// null.
PoolFolder* poolFolderOf(const AppContext& context) {
    return context.changes ? &context.changes->folder() : nullptr;
}

ChangeHistory* historyOf(const AppContext& context) {
    return context.changes ? &context.changes->folder().history() : nullptr;
}

bool undoFromWindow(AppContext& context, int index) {
    if (!context.changes)
        return false;
    // Declared outside the block so that it outlives the busy cursor, which is gone by the time
    // shown() may put up a message.
    ChangeOutcome outcome;
    {
        const BusyCursor busy(QApplication::activeWindow());
        outcome = context.changes->undoChange(index);
    }
    return shown(context, outcome);
}

bool redoFromWindow(AppContext& context) {
    if (!context.changes)
        return false;
    ChangeOutcome outcome;
    {
        // The same scoping as for undo: the busy cursor covers only the work, not the message
        // after it.
        const BusyCursor busy(QApplication::activeWindow());
        outcome = context.changes->redoChange();
    }
    return shown(context, outcome);
}

EditMenu::EditMenu(QMenuBar* bar, AppContext& context, QWidget* window)
    : QObject(window)
    , context_(context)
    , window_(window) {
    mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuUndo = mnuEdit->addAction(QStringLiteral("&Undo"));
    mnuUndo->setObjectName(QStringLiteral("mnuUndo"));
    mnuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuRedo = mnuEdit->addAction(QStringLiteral("&Redo"));
    mnuRedo->setObjectName(QStringLiteral("mnuRedo"));
    mnuRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    mnuEdit->addSeparator();
    mnuHistory = mnuEdit->addAction(QStringLiteral("&History…"));
    mnuHistory->setObjectName(QStringLiteral("mnuHistory"));
    connect(mnuUndo, &QAction::triggered, this, &EditMenu::onUndo);
    connect(mnuRedo, &QAction::triggered, this, &EditMenu::onRedo);
    connect(mnuHistory, &QAction::triggered, this, &EditMenu::onHistory);
    // Without a history there is nothing to connect to, and the menu keeps the state set by the
    // call below.
    if (ChangeHistory* history = historyOf(context_))
        connect(history, &ChangeHistory::historyChanged, this, &EditMenu::follow);
    // The signal reports later changes only, so the first captions and enabled states are set by
    // hand.
    follow();
}

void EditMenu::follow() {
    const ChangeHistory* history = historyOf(context_);
    // The null test comes first because the list is read through the pointer. The flag also guards
    // first() below, which must not be called on an empty list.
    const bool undo = history && !history->undoable().isEmpty();
    const bool redo = history && !history->redoable().isEmpty();
    // A newest change labelled "Grid OK" gives "&Undo Grid OK"; with nothing to undo, the bare
    // caption returns.
    mnuUndo->setText(undo ? QStringLiteral("&Undo ") + history->undoable().first().label.action
                          : QStringLiteral("&Undo"));
    mnuRedo->setText(redo ? QStringLiteral("&Redo ") + history->redoable().first().label.action
                          : QStringLiteral("&Redo"));
    mnuUndo->setEnabled(undo);
    mnuRedo->setEnabled(redo);
    mnuHistory->setEnabled(history != nullptr);
}

void EditMenu::onUndo() {
    // Index 0 is the newest change, the same one whose label follow() puts in the caption.
    undoFromWindow(context_, 0);
}

void EditMenu::onRedo() {
    redoFromWindow(context_);
}

void EditMenu::onHistory() {
    showHistoryWindow(context_, window_);
}

QAction* addRestoreAction(QMenu* fileMenu, AppContext& context, QWidget* window) {
    QAction* action = new QAction(QStringLiteral("&Restore from Backup…"), fileMenu);
    action->setObjectName(QStringLiteral("mnuRestore"));
    // Beside the other commands that bring data in, before Open Pool Folder.
    const QList<QAction*> actions = fileMenu->actions();
    // Inserts before the last entry: A, B, C becomes A, B, Restore, C. The File menu must
    // therefore already be filled when this is called. For an empty menu the null position appends
    // the action.
    fileMenu->insertAction(actions.isEmpty() ? nullptr : actions.last(), action);
    // Decided once, when the action is made; nothing here updates it afterwards.
    action->setEnabled(poolFolderOf(context) != nullptr);
    // With the window as the connection's context, the link ends when the window is destroyed. The
    // application context is captured by reference and must outlive it.
    QObject::connect(action, &QAction::triggered, window,
                     [&context, window]() { showRestoreWindow(context, window); });
    return action;
}

} // namespace tallomo
