#pragma once

// The outcome of writing the pool's files: which file failed, why, and what
// is on disk when putting the old files back failed too.

#include <QString>

namespace tallomo {

// Outcome of a write. On failure fileName names the file and message() is the
// text shown to the user.
struct WriteStatus {
    bool ok = true;
    QString fileName;
    QString reason;
    // What is on disk when a failed change could not put every file back;
    // empty when nothing was changed.
    QString onDisk;
    // The new file is in place all the same: only a sync after it failed,
    // so it may not survive a power cut (onDisk says so).
    bool inPlace = false;

    explicit operator bool() const { return ok; }
    QString message() const;
    static WriteStatus failure(const QString& fileName, const QString& reason);
};

} // namespace tallomo
