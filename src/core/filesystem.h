#pragma once

// The file operations every save and start-up goes through.
//
// FileSystem is a small seam over POSIX: each call is one step on disk and
// reports its own failure with the system's error text. The real one calls
// the OS; tests derive from it to fail or stop any single step.

#include <QByteArray>
#include <QString>
#include <QStringList>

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
    bool operator==(const FileId& other) const {
        return device == other.device && inode == other.inode;
    }
};

// The largest data file start-up opens; anything larger is not a pool file.
constexpr qint64 MaxDataFileBytes = 4 * 1024 * 1024;

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Creates or truncates path for writing; the handle is returned in fd.
    virtual FsStatus openForWrite(const QString& path, int& fd);
    // Opens path to add to its end (created when missing).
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
    // Writes every file of the file system holding dir to the disk and
    // reports a write-back failure of any of them (one call instead of one
    // sync per file, for commits of hundreds of files).
    virtual FsStatus syncFileSystem(const QString& dir);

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
    // The names in dir, without "." and "..".
    virtual QStringList entries(const QString& dir);
};

// The real file system, shared by everything that does not inject one.
FileSystem& realFileSystem();

// Writes a whole new file: open, write, sync, close, each checked. A failed
// write leaves a partial file at path; callers write to temporary names.
FsStatus writeWholeFile(FileSystem& fs, const QString& path, const QByteArray& bytes);
// The same without the sync, for files synced together afterwards.
FsStatus writeUnsyncedFile(FileSystem& fs, const QString& path, const QByteArray& bytes);

} // namespace tallomo
