#pragma once

// The stored changes of this run of the program, for undo and redo.
//
// Every change committed through the change module is recorded here with
// its name, its time and the exact state of every file its commit wrote,
// created or removed: as it was before (what undo puts back) and as the
// commit left it (what undo checks is still there, and what redo puts back).
// The stack lives as long as the program runs; nothing of it is stored.

#include "filestate.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tallomo {

// What kind of action made a change.
enum class ChangeKind { Picks, Import, Results, Drivers, Schedule, Members, Scoring, Restore };

// How a change names itself.
struct ChangeLabel {
    ChangeKind kind = ChangeKind::Picks;
    // The action as the Edit menu names it after "Undo ": "Save picks of Ann Lee".
    QString action;
    // What happened, for a refusal to undo an earlier change: "Ann Lee's picks were saved".
    QString subject;
    // What it changed, for the history: "Races 3 and 4".
    QString details;
    // Files whose contents the change was worked out with (the driver list
    // for picks): an earlier change of one of them cannot be undone under it.
    QStringList reliesOn;
    // The member whose picks a save of picks stored, -1 for other changes.
    int member = -1;
};

struct StoredChange {
    ChangeLabel label;
    QDateTime time;
    FileStates before; // every file the commit wrote, created or removed, as it was
    FileStates after;  // the same files as the commit left them
    // A file whose bytes could not be read before the change: the change can
    // then not be put back exactly, and undo refuses it.
    QString unreadable;

    QStringList files() const { return before.keys(); }
};

class ChangeHistory final : public QObject {
    Q_OBJECT
public:
    // Changes older than this many fall off the stack.
    static constexpr int Kept = 100;

    explicit ChangeHistory(QObject* parent = nullptr)
        : QObject(parent) {}

    // The changes in effect, newest first.
    const QVector<StoredChange>& undoable() const { return undoable_; }
    // The changes undone, the last undone first.
    const QVector<StoredChange>& redoable() const { return redoable_; }

    // A new change was stored: nothing undone before can be redone.
    void record(StoredChange change);
    // Undo of undoable()[index] was stored: it moves to the redo stack.
    void markUndone(int index);
    // Redo of redoable()[0] was stored: it is in effect again, newest.
    void markRedone();
    // Forgets everything (another pool is opened, or a restore replaced the files).
    void clear();

Q_SIGNALS:
    // The stacks changed: menus and the history list follow.
    void historyChanged();

private:
    QVector<StoredChange> undoable_;
    QVector<StoredChange> redoable_;
};

} // namespace tallomo
