#pragma once

// The file operations every save and start-up goes through.
//
// FileSystem is a small seam over POSIX: each call is one step on disk and
// reports its own failure with the system's error text. The real one calls
// the OS; tests derive from it to fail or stop any single step.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace tallomo {

// The outcome of one file step: ok, or the reason it failed.
struct FsStatus {
    int error = 0; // errno, or -1 for a failure without one
    QString reason;

    explicit operator bool() const { return error == 0; }
    static FsStatus fromErrno(int errnum);
    static FsStatus failure(const QString& reason);
};

// What a path names, without following a last symbolic link only where said.
enum class FileKind { Missing, Regular, Directory, Other };

// Which file a name refers to: two names with the same id are hard links of one file.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    bool plain = false; // a regular file itself, no symbolic link
    bool operator==(const FileId& other) const {
        return device == other.device && inode == other.inode;
    }
};

// The largest data file start-up opens; anything larger is not a pool file.
constexpr qint64 MaxDataFileBytes = 4 * 1024 * 1024;

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Creates path for writing; the handle is returned in fd. Anything
    // already there, a symbolic link too, makes it fail (EEXIST): a new file
    // is never written through a name someone else made.
    virtual FsStatus openForWrite(const QString& path, int& fd);
    // Opens the existing regular file path to add to its end; a symbolic
    // link is not followed.
    virtual FsStatus openForAppend(const QString& path, int& fd);
    // Writes all of bytes (a short write is retried, an error reported).
    virtual FsStatus write(int fd, const QByteArray& bytes);
    virtual FsStatus sync(int fd);
    virtual FsStatus close(int fd);
    virtual FsStatus rename(const QString& from, const QString& to);
    // A second name for the file at from (no symbolic link is followed).
    virtual FsStatus link(const QString& from, const QString& to);
    virtual FsStatus remove(const QString& path);
    virtual FsStatus makeDir(const QString& path);
    virtual FsStatus removeDir(const QString& path);
    // Makes the names in dir durable (renames, new and removed files).
    virtual FsStatus syncDir(const QString& dir);

    // A descriptor of the folder dir, for lockFolder and syncFileSystem;
    // released with closeFolder.
    virtual FsStatus openFolder(const QString& dir, int& fd);
    // Takes the folder's commit lock without waiting: shared by readers,
    // exclusive for a commit. EWOULDBLOCK while another holds it.
    virtual FsStatus lockFolder(int folderFd, bool exclusive);
    // Writes every file of the folder's file system to the disk and reports
    // a write-back failure of any of them (one call instead of one sync per
    // file, for commits of hundreds of files). The kernel reports a failure
    // only to descriptors opened before it happened: open the folder before
    // writing the first file this sync must cover.
    virtual FsStatus syncFileSystem(int folderFd);
    virtual void closeFolder(int folderFd);

    // Reads a regular file of at most limit bytes. A FIFO, a device, a
    // directory or a larger file is refused without blocking or reading on.
    virtual FsStatus readFile(const QString& path, QByteArray& bytes,
                              qint64 limit = MaxDataFileBytes);
    // The file path names, without following a last symbolic link.
    virtual FsStatus fileId(const QString& path, FileId& id);
    // What path names, following symbolic links.
    virtual FileKind kind(const QString& path);
    // Whether anything at all has this name (a dangling link too).
    virtual bool exists(const QString& path);
    // Whether path itself (not what a symbolic link points to) is a regular file.
    virtual bool isPlainFile(const QString& path);
    // Whether path itself (not what a symbolic link points to) is a folder.
    virtual bool isPlainFolder(const QString& path);
    // The names in dir, without "." and "..".
    virtual QStringList entries(const QString& dir);

    // Whether it may be called from several threads at once. The real file
    // system keeps no state of its own; a subclass that records calls or
    // injects faults is called from one thread unless it says otherwise.
    virtual bool concurrent() const;
};

// The real file system, shared by everything that does not inject one.
FileSystem& realFileSystem();

// Calls step(i) once for every i in [0, count). Hundreds of steps on a file
// system that may be called from several threads (each step waits mostly
// on the kernel: a read, a status) are spread over four threads, each
// taking every fourth i; otherwise, or without a thread to spare, they run
// in order on this one. Steps must touch nothing another step touches.
void forEachInParts(const FileSystem& fs, qsizetype count,
                    const std::function<void(qsizetype)>& step);

// Writes a whole new file: open, write, sync, close, each checked. A failed
// write leaves a partial file at path; callers write to temporary names.
FsStatus writeWholeFile(FileSystem& fs, const QString& path, const QByteArray& bytes);
// The same without the sync, for files synced together afterwards.
FsStatus writeUnsyncedFile(FileSystem& fs, const QString& path, const QByteArray& bytes);

} // namespace tallomo
