#pragma once

// All-or-nothing changes of several files in the pool folder.
//
// A FileCommit collects the files of one change: new contents (put), files
// that take another name (move, used when members are renumbered) and files
// that go (remove). commit() then
//   1. writes every new content under a temporary name (NAME.tallomo-new)
//      and links every moved file to its temporary name;
//   2. links every file it replaces or removes to NAME.tallomo-old, so that
//      a failure can put it back; then syncs the file system once (one sync
//      for hundreds of files, which per-file syncs would make take seconds)
//      through the folder descriptor opened before the first new file was
//      written, so that a write-back failure of any of them is reported;
//   3. writes and syncs the intent record (tallomo-commit.record) that names
//      every rename and removal and ends with an "end" line;
//   4. renames, removes, syncs the folder;
//   5. removes the old links and the record.
// A crash before the record is complete leaves every data file as it was;
// one after it is finished by recoverCommit() at the next start. A failure in
// step 4 marks the record "undo" and puts the old files back.
//
// A commit of one new content and nothing else needs no record: the rename
// replaces the file in one step.
//
// Every commit holds the folder's commit lock (FolderLock, exclusive) from
// its first step to its last, so a reader holding it shared sees the pool as
// of one commit. New files are created only where no name exists, so none is
// written through a link someone planted; a staged or old file that is not a
// plain file is never renamed into place.
//
// When a backup of every file the commit replaces or removes was made just
// before (keepOldFilesIn), those copies serve as the old files: no second
// name is made in step 2 and none removed in step 5, and the record names
// the folder. A moved file whose old name is vacated by the same commit
// (removed, or taken by another moved file) and whose backup is a hard link
// of it is then renamed straight to its new name in step 4 ("move" in the
// record, before the puts) instead of being linked to a temporary name: a
// repeated step sees by the link whether it ran already.

#include "filesystem.h"
#include "outcome.h"
#include "writestatus.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tallomo {

inline const QString CommitRecordName = QStringLiteral("tallomo-commit.record");
inline const QString NewSuffix = QStringLiteral(".tallomo-new");
inline const QString OldSuffix = QStringLiteral(".tallomo-old");

// The intent record: what a commit renames and removes, in order.
struct CommitRecord {
    struct Put {
        QString name;
        bool existed = false; // a file of that name was there before the commit
    };
    struct Move {
        QString from;
        QString to;
        bool existed = false; // a file named `to` was there before the commit
    };
    // Where the old files are kept, relative to the folder ("Backups/..."):
    // empty for NAME.tallomo-old beside each file.
    QString oldFolder;
    QVector<Move> moves;   // FROM is renamed to TO, first of all
    QVector<Put> puts;     // NAME.tallomo-new becomes NAME
    QStringList removes;   // NAME goes
    bool complete = false; // the record ends with its "end" line
    bool undo = false;     // the commit failed half-way and is being undone
};

// The record's text: a header line, an "old FOLDER" line when the old files
// are kept in a backup folder, "move 0|1 FROM/TO", "put 0|1 NAME" and
// "remove NAME" lines, "end".
QByteArray commitRecordBytes(const CommitRecord& record);
// Reads a record; false when the bytes are not one. A name that is not a
// plain file name of the folder (a path, "." or "..") makes the whole record
// unusable, so recovery never touches anything outside the folder.
bool parseCommitRecord(const QByteArray& bytes, CommitRecord& record);

// The commit lock of a pool folder, held while it lives: exclusive for a
// commit, shared for a reader that must see every file as of one commit.
// Each waits up to waitMs for the other. Where the file system has no such
// locks the folder is used without one.
class FolderLock {
public:
    static constexpr int CommitWaitMs = 10000;
    static constexpr int ReadWaitMs = 60000;

    FolderLock(FileSystem& fs, const QString& dir, bool exclusive, int waitMs);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Ok, or why the folder could not be opened or stayed locked by another.
    const FsStatus& status() const { return status_; }
    explicit operator bool() const { return bool(status_); }
    // The folder's descriptor, opened before anything under the lock was written.
    int fd() const { return fd_; }

private:
    FileSystem& fs_;
    int fd_ = -1;
    FsStatus status_;
};

class FileCommit {
public:
    FileCommit(FileSystem& fs, const QString& dir);

    // NAME gets these bytes.
    void put(const QString& name, const QByteArray& bytes);
    // The file now named `from` is named `to` afterwards (its bytes are not rewritten).
    void move(const QString& from, const QString& to);
    // NAME goes.
    void remove(const QString& name);
    // Every file the commit replaces or removes has just been copied to
    // folder/NAME (relative to the pool folder), hard linked where the file
    // system allows (the `linked` names), and synced, or is synced by the
    // commit before it changes a file (syncsFileSystem, with the lock taken
    // before the copies were made): those copies put a file back on
    // failure, and stay as they are when the commit succeeds.
    void keepOldFilesIn(const QString& folder, const QStringList& linked = {});
    // Whether commit() syncs the whole file system before it changes a
    // file, and so makes whatever was written before it durable as well.
    // A commit of one new content alone does not.
    bool syncsFileSystem() const { return !isEmpty() && !single(); }

    bool isEmpty() const { return puts_.isEmpty() && moves_.isEmpty() && removes_.isEmpty(); }
    // Every name whose file the commit replaces or removes (whether it exists or not).
    QStringList touchedNames() const;

    struct Put {
        QString name;
        QByteArray bytes;
    };
    struct Move {
        QString from;
        QString to;
    };
    // What the commit is to do, for a caller that keeps the files' states.
    const QVector<Put>& puts() const { return puts_; }
    const QVector<Move>& moves() const { return moves_; }
    const QStringList& removes() const { return removes_; }

    // Carries the change out. On failure the status names the file; its
    // onDisk text says what is on disk when the old files could not all be
    // put back (empty: nothing was changed).
    WriteStatus commit();
    // The same under the commit lock (exclusive) that the caller took before
    // it wrote anything for the change, such as a backup of its files: the
    // commit's sync then also reports a failed write-back of those. With a
    // lock that failed, the failure names the file.
    WriteStatus commit(const FolderLock& lock);

private:
    // One multi-file commit in progress, phase by phase.
    class Run;

    QString path(const QString& name) const;
    // Where the old file of NAME is kept during the commit.
    QString oldPath(const QString& name) const;
    FsStatus stageMove(const Move& m);
    FsStatus keepOld(const QString& name);
    bool single() const; // one new content and nothing else
    WriteStatus commitSingle();
    void discardStaged(const QStringList& names);

    FileSystem& fs_;
    QString dir_;
    QString prefix_; // dir_ with its separator, for building the paths of hundreds of files
    QString oldFolder_;
    QSet<QString> linkedOld_; // names whose copy in oldFolder_ is a link of the file
    QVector<Put> puts_;
    QVector<Move> moves_;
    QStringList removes_;
};

// What start-up found of an interrupted commit.
// ok: the folder is consistent now; on failure the message says what is
// wrong, naming the file.
struct [[nodiscard]] RecoveryOutcome : Outcome {
    bool found = false;    // there was a record or leftover temporary files
    QString unreadable;    // the record is there but cannot be read: why
    QStringList discarded; // staged or old names that were no plain file: removed
    // Temporary files of a save that failed or was cut short that could not
    // be removed, each with the reason ("NAME (REASON)"). They hold nothing
    // of the pool: the folder is consistent all the same.
    QStringList leftover;
};

// Finishes a commit whose record is complete (or undoes one marked "undo")
// and discards the temporary files of one whose record is not.
RecoveryOutcome recoverCommit(FileSystem& fs, const QString& dir);

// Whether a complete record waits to be finished (read-only loading does not finish it).
bool commitPending(FileSystem& fs, const QString& dir);
// Why the record that is there cannot be read (a FIFO, a folder, a link to
// a device...); empty when there is none or it reads.
QString unreadableRecord(FileSystem& fs, const QString& dir);

// The message for a record that cannot be read.
QString unreadableRecordMessage(const QString& reason);

} // namespace tallomo
