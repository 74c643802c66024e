#pragma once

// The pool's folder: where its files live, how they are written, and what
// start-up found out about them.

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

    // Another run holds the pool: every change is refused with a message.
    // The reason says who holds it ("another Tallomo holds it: ann on desk-7 ..."), or why
    // the pool could not be held.
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly, const QString& reason = QString()) {
        readOnly_ = readOnly;
        readOnlyReason_ = readOnly ? reason : QString();
    }
    const QString& readOnlyReason() const { return readOnlyReason_; }

    // Data files that exist but could not be used at start-up. The first
    // change that would replace one copies it to Backups/ first.
    const QStringList& unusableFiles() const { return unusable_; }
    void setUnusableFiles(const QStringList& names) { unusable_ = names; }

private:
    QString dir_;
    std::shared_ptr<FileSystem> fs_;
    bool readOnly_ = false;
    QString readOnlyReason_;
    QStringList unusable_;
    PoolAnnouncer announcer_;
};

} // namespace tallomo
