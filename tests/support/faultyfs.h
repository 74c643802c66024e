#pragma once

// A file system that stops or fails on command, for commit tests.
//
// Every step that changes the disk (open for writing, write, sync, close,
// rename, link, remove, making or removing a folder, syncing one) counts.
// With stopAfter set, the steps after that many are refused, as if the
// machine stopped there: nothing more reaches the disk. A fault hook can fail
// one chosen step with an errno instead.
//
// The syncs are counted and can fail, but never reach the disk: a stop is
// simulated by refusing the later steps, so what the next start reads is the
// page cache either way, and a real flush per step would only make the
// tests wait on the disk (the commit tests keep one case on the real device).

#include "core/filesystem.h"

#include <QHash>

#include <functional>

namespace tallomo::test {

class FaultyFileSystem : public FileSystem {
public:
    // Steps allowed before everything stops; -1 never stops.
    int stopAfter = -1;
    // Returns an errno to fail the step, 0 to let it run. `op` is "open",
    // "append", "write", "sync", "close", "rename", "link", "remove", "mkdir",
    // "rmdir", "syncdir" or "syncfs"; `path` the file (the target of a rename or link).
    std::function<int(const QString& op, const QString& path)> fault;

    // A disk that fails every rename from the one onto `name` on (EIO), and
    // every append too when `appendsFail` (ENOSPC): a commit that stops
    // half-way through its renames and cannot put its old files back.
    void failRenamesFrom(const QString& name, bool appendsFail);

    int steps() const { return steps_; }
    bool stopped() const { return stopped_; }

    FsStatus openForWrite(const QString& path, int& fd) override;
    FsStatus openForAppend(const QString& path, int& fd) override;
    FsStatus write(int fd, const QByteArray& bytes) override;
    FsStatus sync(int fd) override;
    FsStatus close(int fd) override;
    FsStatus rename(const QString& from, const QString& to) override;
    FsStatus link(const QString& from, const QString& to) override;
    FsStatus remove(const QString& path) override;
    FsStatus makeDir(const QString& path) override;
    FsStatus removeDir(const QString& path) override;
    FsStatus syncDir(const QString& dir) override;
    // Opening a folder changes nothing on disk and is not a step; its sync is.
    FsStatus openFolder(const QString& dir, int& fd) override;
    FsStatus syncFileSystem(int folderFd) override;
    void closeFolder(int folderFd) override;

private:
    // Counts the step; a failed status when it must not run.
    FsStatus step(const QString& op, const QString& path);
    // Counts an open of path as step `op`, runs `open` when the step may run
    // and keeps the path of the descriptor it gives.
    FsStatus countedOpen(const QString& op, const QString& path, int& fd,
                         const std::function<FsStatus()>& open);

    int steps_ = 0;
    bool stopped_ = false;
    QHash<int, QString> paths_; // open descriptors and their files
};

} // namespace tallomo::test
