#include "changehistory.h"

#include "filesystem.h"

#include <QDir>
#include <QSet>

#include <cerrno>

namespace tallomo {

namespace {

// One file as readFileStates finds it.
struct FileRead {
    bool readable = true;
    FileState state;
    QString reason; // why it cannot be read
};

FileRead readState(FileSystem& fs, const QString& path) {
    FileRead read;
    QByteArray bytes;
    const FsStatus s = fs.readFile(path, bytes);
    if (s)
        read.state = FileState::of(bytes);
    else
        read.readable = s.error == ENOENT && !fs.exists(path);
    if (!read.readable)
        read.reason = s.reason;
    return read;
}

} // namespace

FileStatesRead readFileStates(FileSystem& fs, const QString& dir, const QStringList& names,
                              FileStates& states) {
    const QDir folder(dir);
    QStringList wanted;
    QStringList paths;
    QSet<QString> seen;
    for (const QString& name : names) {
        if (!states.contains(name) && !seen.contains(name)) {
            seen << name;
            wanted << name;
            paths << folder.filePath(name);
        }
    }
    // A Members OK reads every prediction file: in parts where it can.
    QVector<FileRead> reads(wanted.size());
    FileRead* const read = reads.data(); // each step writes its own entry
    forEachInParts(fs, paths.size(), [&](qsizetype i) { read[i] = readState(fs, paths.at(i)); });
    FileStatesRead outcome;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (reads.at(i).readable) {
            states.insert(wanted.at(i), reads.at(i).state);
        } else if (outcome.ok) {
            outcome.ok = false;
            outcome.unreadable = wanted.at(i);
            outcome.message =
                QStringLiteral("Could not read %1: %2.").arg(wanted.at(i), reads.at(i).reason);
        }
    }
    return outcome;
}

void addReadableStates(FileSystem& fs, const QString& dir, const QStringList& names,
                       FileStates& states) {
    // What could not be read stays out of `states`: that is all the caller asks.
    (void)readFileStates(fs, dir, names, states);
}

namespace {

// What one state costs beyond its bytes: the map's node with its key, and
// the bytes' own header. An estimate, but of the right size for the many
// small prediction files a Members OK or Drivers OK holds.
constexpr qint64 StateOverhead = 96;

// Adds what the states hold to `bytes`; contents already in `seen` (shared
// with a newer change) add nothing.
void countStates(const FileStates& states, QSet<const char*>& seen, qint64& bytes) {
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        bytes += StateOverhead + it.key().capacity() * qint64(sizeof(QChar));
        const QByteArray& contents = it.value().bytes;
        if (contents.isEmpty() || seen.contains(contents.constData()))
            continue;
        seen.insert(contents.constData());
        bytes += contents.capacity();
    }
}

qint64 statesBytes(const StoredChange& change, QSet<const char*>& seen) {
    qint64 bytes = 0;
    countStates(change.before, seen, bytes);
    countStates(change.after, seen, bytes);
    return bytes;
}

// Takes `held`'s bytes where they are equal to the state's, so that both
// point to one copy.
void shareWith(FileState& state, const FileState& held) {
    if (state.exists && held.exists && state.bytes.constData() != held.bytes.constData() &&
        state.bytes == held.bytes)
        state.bytes = held.bytes;
}

} // namespace

void ChangeHistory::shareEqualStates(StoredChange& change) const {
    // The change before it left the files this change found: its after-state
    // is this one's before-state, byte for byte, unless something else wrote
    // the file in between.
    for (auto it = change.before.begin(); it != change.before.end(); ++it) {
        for (const StoredChange& older : undoable_) {
            const auto held = older.after.constFind(it.key());
            if (held != older.after.cend()) {
                shareWith(it.value(), held.value());
                break;
            }
        }
    }
    // A change that puts a file back as it was (a redo of an undo, a
    // restore) leaves bytes an older state holds.
    for (auto it = change.after.begin(); it != change.after.end(); ++it) {
        for (const StoredChange& older : undoable_) {
            const auto held = older.before.constFind(it.key());
            if (held != older.before.cend()) {
                shareWith(it.value(), held.value());
                break;
            }
        }
    }
}

qint64 ChangeHistory::heldBytes() const {
    QSet<const char*> seen;
    qint64 bytes = 0;
    for (const QVector<StoredChange>* stack : {&undoable_, &redoable_})
        for (const StoredChange& change : *stack)
            bytes += statesBytes(change, seen);
    return bytes;
}

void ChangeHistory::trim() {
    QSet<const char*> seen;
    qint64 bytes = 0;
    int kept = 0;
    while (kept < undoable_.size() && kept < Kept) {
        const qint64 more = statesBytes(undoable_.at(kept), seen);
        if (kept > 0 && bytes + more > keptBytes_)
            break;
        bytes += more;
        ++kept;
    }
    undoable_.resize(kept);
}

void ChangeHistory::record(StoredChange change) {
    redoable_.clear();
    shareEqualStates(change);
    undoable_.prepend(std::move(change));
    trim();
    Q_EMIT historyChanged();
}

void ChangeHistory::markUndone(int index) {
    if (index < 0 || index >= undoable_.size())
        return;
    // The index may lie mid-stack; newer changes stay undoable.
    redoable_.prepend(undoable_.takeAt(index));
    Q_EMIT historyChanged();
}

void ChangeHistory::markRedone() {
    if (redoable_.isEmpty())
        return;
    // Nothing is trimmed here; the limits apply at the next record().
    undoable_.prepend(redoable_.takeFirst());
    Q_EMIT historyChanged();
}

void ChangeHistory::clear() {
    undoable_.clear();
    redoable_.clear();
    Q_EMIT historyChanged();
}

} // namespace tallomo
