#pragma once

// A pool file as a change found it or left it: its exact bytes, or no file.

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

// Reads the named files of dir as they are now. False when one exists but
// cannot be read as a regular pool file; `unreadable` then names it.
bool readFileStates(FileSystem& fs, const QString& dir, const QStringList& names,
                    FileStates& states, QString* unreadable = nullptr);

} // namespace tallomo
