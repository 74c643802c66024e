/*
 * Reads files' states from disk and keeps stored changes on two stacks, newest first. A commit
 * reads the states before it writes and hands them to record() afterwards; markUndone() and
 * markRedone() then carry a change from one stack to the other.
 */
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
};

FileRead readState(FileSystem& fs, const QString& path) {
    FileRead read;
    QByteArray bytes;
    const FsStatus s = fs.readFile(path, bytes);
    // ENOENT on a path that does not exist is an answer, not a failure: the state stays default
    // and readable. Other errors leave the file unreadable.
    if (s)
        read.state = FileState::of(bytes);
    else
        read.readable = s.error == ENOENT && !fs.exists(path);
    return read;
}

} // namespace

bool readFileStates(FileSystem& fs, const QString& dir, const QStringList& names,
                    FileStates& states, QString* unreadable) {
    const QDir folder(dir);
    QStringList wanted;
    QStringList paths;
    QSet<QString> seen;
    for (const QString& name : names) {
        // States the caller already holds are kept, so a second call reads only what is still
        // unknown.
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
    bool ok = true;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (reads.at(i).readable) {
            states.insert(wanted.at(i), reads.at(i).state);
        } else {
            // Only the first unreadable name is reported; none of them gets an entry in states.
            if (ok && unreadable)
                *unreadable = wanted.at(i);
            ok = false;
        }
    }
    return ok;
}

qint64 StoredChange::size() const {
    qint64 bytes = 0;
    for (const FileStates* states : {&before, &after}) {
        for (const FileState& state : *states)
            bytes += state.bytes.size();
    }
    return bytes;
}

void ChangeHistory::record(StoredChange change) {
    undoable_.prepend(std::move(change));
    qint64 bytes = 0;
    int kept = 0;
    // Sizes of 60, 30 and 10 MB keep two changes: 90 fits in 96, 100 does not. Everything older
    // goes too, leaving no gaps.
    while (kept < undoable_.size() && kept < Kept &&
           (kept == 0 || bytes + undoable_.at(kept).size() <= KeptBytes)) {
        bytes += undoable_.at(kept).size();
        ++kept;
    }
    undoable_.resize(kept);
    redoable_.clear();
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
