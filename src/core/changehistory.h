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

    // The files it left different from what they were.
    QStringList files() const { return after.keys(); }
};

class ChangeHistory final : public QObject {
    Q_OBJECT
public:
    // Changes older than this many fall off the stack, and older ones than
    // those that hold this many bytes of file states together (the newest
    // change is always kept). The bytes are what the states really hold: a
    // file's contents shared by two changes (one's after-state is usually the
    // next one's before-state) count once, with their allocation.
    static constexpr int Kept = 100;
    static constexpr qint64 KeptBytes = 96 * 1024 * 1024;

    explicit ChangeHistory(QObject* parent = nullptr, qint64 keptBytes = KeptBytes)
        : QObject(parent)
        , keptBytes_(keptBytes) {}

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
    // Forgets everything.
    void clear();
    // The memory the kept states hold, each shared contents once.
    qint64 heldBytes() const;

    // Where the changes stored from now on come from, when not from this
    // program's own windows ("picks page"): their names say so.
    const QString& source() const { return source_; }
    void setSource(const QString& source) { source_ = source; }

Q_SIGNALS:
    // The stacks changed: menus and the history list follow.
    void historyChanged();

private:
    // Lets the new change's states share the bytes of equal states the
    // newest kept changes hold.
    void shareEqualStates(StoredChange& change) const;
    // Drops the oldest undoable changes past the count and the bytes.
    void trim();

    qint64 keptBytes_;
    QVector<StoredChange> undoable_;
    QVector<StoredChange> redoable_;
    QString source_;
};

// Names the changes stored while it lives after their source, for example
// "Save picks of Ann Lee (picks page)"; the source before it comes back after.
class ChangeSource {
public:
    ChangeSource(ChangeHistory& history, const QString& source)
        : history_(history)
        , previous_(history.source()) {
        history_.setSource(source);
    }
    ~ChangeSource() { history_.setSource(previous_); }
    ChangeSource(const ChangeSource&) = delete;
    ChangeSource& operator=(const ChangeSource&) = delete;

private:
    ChangeHistory& history_;
    QString previous_;
};

} // namespace tallomo
