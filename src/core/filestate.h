#pragma once

// A pool file as a change found it or left it: its exact bytes, or no file.

#include "outcome.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace tallomo {

class FileSystem;

struct FileState {
    bool exists = false;
    QByteArray bytes;

    static FileState none() { return {}; }
    static FileState of(const QByteArray& bytes) { return {true, bytes}; }

    friend bool operator==(const FileState& a, const FileState& b) {
        return a.exists == b.exists && (!a.exists || a.bytes == b.bytes);
    }
    friend bool operator!=(const FileState& a, const FileState& b) { return !(a == b); }
};

// File name in the pool folder -> its state.
using FileStates = QMap<QString, FileState>;

// How reading files went: not ok when one exists but cannot be read as a
// regular pool file; `unreadable` then names the first such file.
struct [[nodiscard]] FileStatesRead : Outcome {
    QString unreadable;
};

// Adds the named files of dir, as they are now, to `states` (a name it
// holds already is not read again).
FileStatesRead readFileStates(FileSystem& fs, const QString& dir, const QStringList& names,
                              FileStates& states);
// The same for a caller to whom a file that cannot be read is one that is
// not there: it is left out of `states`.
void addReadableStates(FileSystem& fs, const QString& dir, const QStringList& names,
                       FileStates& states);

} // namespace tallomo
