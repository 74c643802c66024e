#include "changehistory.h"

#include "filesystem.h"

#include <QDir>

#include <cerrno>

namespace tallomo {

bool readFileStates(FileSystem& fs, const QString& dir, const QStringList& names,
                    FileStates& states, QString* unreadable) {
    bool ok = true;
    for (const QString& name : names) {
        if (states.contains(name))
            continue;
        const QString path = QDir(dir).filePath(name);
        QByteArray bytes;
        const FsStatus s = fs.readFile(path, bytes);
        if (s) {
            states.insert(name, FileState::of(bytes));
        } else if (s.error == ENOENT && !fs.exists(path)) {
            states.insert(name, FileState::none());
        } else {
            if (ok && unreadable)
                *unreadable = name;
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
    redoable_.prepend(undoable_.takeAt(index));
    Q_EMIT historyChanged();
}

void ChangeHistory::markRedone() {
    if (redoable_.isEmpty())
        return;
    undoable_.prepend(redoable_.takeFirst());
    Q_EMIT historyChanged();
}

void ChangeHistory::clear() {
    undoable_.clear();
    redoable_.clear();
    Q_EMIT historyChanged();
}

} // namespace tallomo
