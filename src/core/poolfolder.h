#pragma once

// The pool's folder: where its files live, how they are written, and what
// start-up found out about them.

#include "changehistory.h"
#include "poolannouncer.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tallomo {

class FileSystem;

class PoolFolder {
public:
    // fs is the file-operation seam; null means the real file system.
    explicit PoolFolder(const QString& dir, std::shared_ptr<FileSystem> fs = nullptr);
    ~PoolFolder();

    PoolFolder(const PoolFolder&) = delete;
    PoolFolder& operator=(const PoolFolder&) = delete;

    const QString& dir() const { return dir_; }
    FileSystem& fs() { return *fs_; }

    // Announces every change stored in this folder, after its commit.
    PoolAnnouncer& announcer() { return announcer_; }
    // The changes stored in this folder by this run, for undo and redo.
    ChangeHistory& history() { return history_; }

    // Another run holds the pool: every change is refused with a message.
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // Data files that exist but could not be used at start-up. The first
    // change that would replace one copies it to Backups/ first.
    const QStringList& unusableFiles() const { return unusable_; }
    void setUnusableFiles(const QStringList& names) { unusable_ = names; }

private:
    QString dir_;
    std::shared_ptr<FileSystem> fs_;
    bool readOnly_ = false;
    QStringList unusable_;
    PoolAnnouncer announcer_;
    ChangeHistory history_;
};

} // namespace tallomo
