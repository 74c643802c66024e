#pragma once

// The pool's folder: where its files live, how they are written, and what
// start-up found out about them.

#include "changehistory.h"
#include "poolannouncer.h"

#include <QString>
#include <QStringList>

#include <functional>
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

    // Nothing may be saved: another run holds the pool, the folder cannot
    // be changed safely, or the pool has stopped (see stop()). Every change
    // is refused with refusal().
    bool readOnly() const { return readOnly_ || stopped(); }
    // `why` is the refusal's text; empty: another Tallomo holds the pool.
    void setReadOnly(bool readOnly, const QString& why = QString());
    // What a refused change tells the user.
    QString refusal() const;
    // Why the pool is read-only, as given to setReadOnly; empty: another Tallomo holds it.
    const QString& readOnlyWhy() const { return readOnlyWhy_; }

    // A save could neither finish nor put the old files back: what is on
    // disk no longer matches memory, so nothing more is saved in this run.
    // The next start finishes or undoes that save. `onDisk` says what is on
    // disk; the handler, when set, is told at once (the main window shows it).
    void stop(const QString& onDisk);
    bool stopped() const { return !stopMessage_.isEmpty(); }
    void setStopHandler(std::function<void(const QString& message)> handler) {
        stopHandler_ = std::move(handler);
    }

    // Data files that exist but could not be used at start-up. The first
    // change that would replace one copies it to Backups/ first.
    const QStringList& unusableFiles() const { return unusable_; }
    void setUnusableFiles(const QStringList& names) { unusable_ = names; }

private:
    QString dir_;
    std::shared_ptr<FileSystem> fs_;
    bool readOnly_ = false;
    QString readOnlyWhy_;
    QString stopMessage_;
    std::function<void(const QString&)> stopHandler_;
    QStringList unusable_;
    PoolAnnouncer announcer_;
    ChangeHistory history_;
};

} // namespace tallomo
