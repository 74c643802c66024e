/*
 * Carries out file and folder operations through POSIX calls, with paths converted to the local
 * file name encoding and a failed call's errno turned into an FsStatus. Descriptors travel through
 * plain int values: an open call hands one out, write, sync or lock calls use it, and the caller
 * closes it. On top of these steps, writeFile builds a complete open, write, sync and close
 * sequence that stops at the first failure. Work over many files can be spread across a few
 * threads by forEachInParts, provided the FileSystem object allows it.
 */
#include "filesystem.h"

#include "picklinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace tallomo {

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Retries a call that a signal interrupted.
template <typename Call> auto retry(Call call) {
    // The call must follow the POSIX convention, a negative result with errno set, because errno
    // is looked at only then.
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

// Reads errno, so it must run straight after the call, before anything else can change it. Where a
// path is converted inside the argument, the temporary bytes live until the whole statement ends,
// so freeing them cannot disturb errno first.
FsStatus status(int result) {
    return result < 0 ? FsStatus::fromErrno(errno) : FsStatus{};
}

// Runs `call` on a descriptor of the folder, closed again after it.
template <typename Call> FsStatus onFolder(const QString& dir, Call call) {
    const QByteArray name = native(dir);
    const int fd =
        retry([&] { return ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0)
        return FsStatus::fromErrno(errno);
    // The status is complete before the descriptor is closed, so a close that changes errno cannot
    // alter the reported reason.
    const FsStatus s = call(fd);
    ::close(fd);
    return s;
}

} // namespace

FsStatus FsStatus::fromErrno(int errnum) {
    FsStatus s;
    // A failure reported with errno 0 still gets a nonzero error, so it cannot pass for success.
    s.error = errnum == 0 ? -1 : errnum;
    s.reason = QString::fromLocal8Bit(std::strerror(errnum));
    return s;
}

FsStatus FsStatus::failure(const QString& reason) {
    FsStatus s;
    s.error = -1;
    s.reason = reason;
    return s;
}

namespace {
// The files only the owner may read are made 0600.
mode_t creationMode(const QString& path) {
    // The process umask may narrow these modes further when the file is created.
    return ownerOnlyFileName(QFileInfo(path).fileName()) ? 0600 : 0666;
}
} // namespace

FsStatus FileSystem::openForWrite(const QString& path, int& fd) {
    const QByteArray name = native(path);
    const mode_t mode = creationMode(path);
    fd = retry([&] {
        // O_EXCL makes an existing name, even a dangling link, fail with EEXIST instead of being
        // opened or truncated.
        return ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    });
    return status(fd);
}

FsStatus FileSystem::openForAppend(const QString& path, int& fd) {
    const QByteArray name = native(path);
    // Without O_CREAT a missing file is an error here, not a new empty file.
    fd = retry(
        [&] { return ::open(name.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC); });
    if (fd < 0)
        return FsStatus::fromErrno(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        fd = -1;
        return FsStatus::failure(QStringLiteral("it is not a regular file"));
    }
    // An owner-only file that someone opened up is narrowed before it grows.
    if (creationMode(path) == 0600 && (info.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0) {
        // Taken before the close, which could overwrite errno.
        const FsStatus failed = FsStatus::fromErrno(errno);
        ::close(fd);
        fd = -1;
        return failed;
    }
    return {};
}

FsStatus FileSystem::write(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = retry([&] { return ::write(fd, data, static_cast<size_t>(left)); });
        if (written < 0)
            return FsStatus::fromErrno(errno);
        // A write that makes no progress would repeat this loop forever, so it is reported as a
        // full disk.
        if (written == 0)
            return FsStatus::fromErrno(ENOSPC);
        // A write may take only part of the data: if 4 of 10 bytes went out, the next round starts
        // at byte 4 with 6 left.
        data += written;
        left -= written;
    }
    return {};
}

FsStatus FileSystem::sync(int fd) {
    return status(retry([&] { return ::fsync(fd); }));
}

FsStatus FileSystem::close(int fd) {
    // close is not retried: after EINTR the descriptor is gone on Linux.
    return status(::close(fd));
}

FsStatus FileSystem::rename(const QString& from, const QString& to) {
    return status(::rename(native(from).constData(), native(to).constData()));
}

// Unlike rename, which replaces an existing target, this fails when the new name is already taken.
FsStatus FileSystem::link(const QString& from, const QString& to) {
    return status(::link(native(from).constData(), native(to).constData()));
}

// Removes the name itself: a symbolic link goes and its target stays.
FsStatus FileSystem::remove(const QString& path) {
    return status(::unlink(native(path).constData()));
}

FsStatus FileSystem::makeDir(const QString& path) {
    return status(::mkdir(native(path).constData(), 0777));
}

FsStatus FileSystem::removeDir(const QString& path) {
    return status(::rmdir(native(path).constData()));
}

FsStatus FileSystem::syncDir(const QString& dir) {
    return onFolder(dir, [](int fd) {
        FsStatus s = status(retry([&] { return ::fsync(fd); }));
        // Some file systems cannot sync a directory; their names are then as
        // durable as they get.
        if (!s && (s.error == EINVAL || s.error == ENOTSUP))
            s = {};
        return s;
    });
}

FsStatus FileSystem::openFolder(const QString& dir, int& fd) {
    const QByteArray name = native(dir);
    fd = retry([&] { return ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    return status(fd);
}

FsStatus FileSystem::lockFolder(int folderFd, bool exclusive) {
    // LOCK_NB makes a held lock fail at once, so any waiting is up to the caller. The lock belongs
    // to the open descriptor and ends when that is closed.
    return status(
        retry([&] { return ::flock(folderFd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB); }));
}

FsStatus FileSystem::syncFileSystem(int folderFd) {
    return status(retry([&] { return ::syncfs(folderFd); }));
}

void FileSystem::closeFolder(int folderFd) {
    ::close(folderFd);
}

// Follows symbolic links, and sets the caller's bytes only on success. The checks use the opened
// descriptor, so they concern the very file that is read.
FsStatus FileSystem::readFile(const QString& path, QByteArray& bytes, qint64 limit) {
    const QByteArray name = native(path);
    // Non-blocking, so that a FIFO opens at once instead of waiting for a writer.
    const int fd = retry(
        [&] { return ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0)
        return FsStatus::fromErrno(errno);
    struct stat info {};
    FsStatus s;
    if (::fstat(fd, &info) != 0) {
        s = FsStatus::fromErrno(errno);
    } else if (S_ISDIR(info.st_mode)) {
        s = FsStatus::failure(QStringLiteral("it is a folder, not a file"));
    } else if (!S_ISREG(info.st_mode)) {
        s = FsStatus::failure(QStringLiteral("it is not a regular file"));
    } else if (info.st_size > limit) {
        s = FsStatus::failure(QStringLiteral("it is larger than %1 MB").arg(limit / (1024 * 1024)));
    } else {
        // One byte more than the file holds, so that the read that meets
        // the end needs no larger buffer.
        QByteArray data(static_cast<qsizetype>(info.st_size) + 1, Qt::Uninitialized);
        qsizetype got = 0;
        // Reads to the end, but never past the limit, should the file grow.
        for (;;) {
            // A full buffer means the file grew after fstat. A 5-byte file gets 6 bytes: one read
            // returns 5, the next returns 0 and the loop ends without growing.
            if (got == data.size()) {
                // With a limit of 10 and a 10-byte file the buffer holds 11; if the file grows and
                // fills it, reading stops and the check after the loop rejects it.
                if (data.size() > limit)
                    break;
                data.resize(std::max<qsizetype>(data.size() * 2, 4096));
            }
            const ssize_t n = retry([&] {
                return ::read(fd, data.data() + got, static_cast<size_t>(data.size() - got));
            });
            if (n < 0) {
                s = FsStatus::fromErrno(errno);
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        if (s && got > limit)
            s = FsStatus::failure(
                QStringLiteral("it is larger than %1 MB").arg(limit / (1024 * 1024)));
        if (s) {
            data.truncate(got);
            bytes = data;
        }
    }
    ::close(fd);
    return s;
}

// Uses lstat, so a symbolic link is identified as itself and is not plain. Hard links of one file
// share device and inode, which is how two names can be recognised as the same file.
FsStatus FileSystem::fileId(const QString& path, FileId& id) {
    struct stat info {};
    if (::lstat(native(path).constData(), &info) != 0)
        return FsStatus::fromErrno(errno);
    id.device = static_cast<quint64>(info.st_dev);
    id.inode = static_cast<quint64>(info.st_ino);
    id.plain = S_ISREG(info.st_mode);
    return {};
}

// Follows links, and any stat failure counts as missing. A dangling link is therefore Missing here
// although exists() returns true for it.
FileKind FileSystem::kind(const QString& path) {
    struct stat info {};
    if (::stat(native(path).constData(), &info) != 0)
        return FileKind::Missing;
    if (S_ISREG(info.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(info.st_mode))
        return FileKind::Directory;
    return FileKind::Other;
}

bool FileSystem::exists(const QString& path) {
    struct stat info {};
    return ::lstat(native(path).constData(), &info) == 0;
}

bool FileSystem::isPlainFile(const QString& path) {
    struct stat info {};
    return ::lstat(native(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FileSystem::isPlainFolder(const QString& path) {
    struct stat info {};
    return ::lstat(native(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder that cannot be opened gives the same empty list as an empty one, and the names come in
// no particular order.
QStringList FileSystem::entries(const QString& dir) {
    QStringList names;
    DIR* d = ::opendir(native(dir).constData());
    if (!d)
        return names;
    while (const dirent* entry = ::readdir(d)) {
        const QString entryName = QFile::decodeName(entry->d_name);
        if (entryName != QLatin1String(".") && entryName != QLatin1String(".."))
            names << entryName;
    }
    ::closedir(d);
    return names;
}

bool FileSystem::concurrent() const {
    // Compares the object's exact class, so a derived class does not qualify through this test.
    return typeid(*this) == typeid(FileSystem);
}

namespace {
constexpr qsizetype InPartsFrom = 64;
constexpr int Parts = 4;
} // namespace

// With threads, step runs at the same time for different indexes and in no fixed order, so it must
// not change shared data unguarded. Below 64 items it runs in ascending order on the calling
// thread.
void forEachInParts(const FileSystem& fs, qsizetype count,
                    const std::function<void(qsizetype)>& step) {
    // Each part takes every fourth index: for 100 items part 1 handles 1, 5, 9 up to 97. The
    // lambda refers to count and step by reference, so the threads must finish before this
    // function returns.
    const auto part = [&](qsizetype first, qsizetype stride) {
        for (qsizetype i = first; i < count; i += stride)
            step(i);
    };
    if (!fs.concurrent() || count < InPartsFrom) {
        part(0, 1);
        return;
    }
    std::vector<std::future<void>> others;
    int started = 1;
    try {
        for (; started < Parts; ++started)
            others.push_back(std::async(std::launch::async, part, started, Parts));
    } catch (const std::system_error&) {
        // No thread to be had: this one takes the parts left without one.
    }
    part(0, Parts);
    // When a thread cannot be started, started still holds the first part without one. If that is
    // 3, this loop runs part 3 here after part 0.
    for (int left = started; left < Parts; ++left)
        part(left, Parts);
    for (std::future<void>& other : others)
        other.get();
}

FileSystem& realFileSystem() {
    static FileSystem fs;
    return fs;
}

namespace {
// Open, write, sync when asked, then close whatever happened: the first
// failure is the one reported.
FsStatus writeFile(FileSystem& fs, const QString& path, const QByteArray& bytes, bool sync) {
    int fd = -1;
    FsStatus s = fs.openForWrite(path, fd);
    if (!s)
        return s;
    s = fs.write(fd, bytes);
    if (s && sync)
        s = fs.sync(fd);
    const FsStatus closed = fs.close(fd);
    // A failed close counts only when all before it succeeded. After a failed write or sync the
    // new file stays under its name, and removing it is left to the caller.
    return s ? closed : s;
}
} // namespace

// The contents are durable only after a later sync, such as one syncFileSystem call covering many
// files.
FsStatus writeUnsyncedFile(FileSystem& fs, const QString& path, const QByteArray& bytes) {
    return writeFile(fs, path, bytes, false);
}

// Syncs the contents but not the folder entry; syncDir does that for the name.
FsStatus writeWholeFile(FileSystem& fs, const QString& path, const QByteArray& bytes) {
    return writeFile(fs, path, bytes, true);
}

} // namespace tallomo
