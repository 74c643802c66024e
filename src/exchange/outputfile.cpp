#include "outputfile.h"

#include "core/addresses.h"
#include "core/datafiles.h"
#include "core/filecommit.h"
#include "core/picklinks.h"
#include "core/poollock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallomo {

namespace {

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// Every byte to the descriptor, through short writes and interruptions.
bool writeAll(int fd, const QByteArray& bytes, int& code) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            code = errno;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

Outcome failure(const QString& text) {
    return Outcome::failure(text);
}

// A FIFO or a device: opened for writing as it is, without truncation
// (`extraFlags` adds O_TRUNC for a regular file reached through a descriptor,
// O_NONBLOCK for a FIFO that must have its reader already).
Outcome writeInPlace(const QByteArray& path, const QByteArray& bytes, int extraFlags = 0) {
    int fd = -1;
    do
        fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | extraFlags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == ENXIO && (extraFlags & O_NONBLOCK) != 0)
        return failure(QStringLiteral("nothing reads from it"));
    if (fd < 0)
        return failure(systemError(errno));
    // Once open, the bytes are written as to any pipe, waiting while it is full.
    if ((extraFlags & O_NONBLOCK) != 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int code = 0;
    const bool written = writeAll(fd, bytes, code);
    const int closed = ::close(fd);
    if (!written)
        return failure(systemError(code));
    if (closed != 0 && errno != EINTR)
        return failure(systemError(errno));
    return {};
}

// Where a symbolic link leads, followed link by link (a missing target is
// where the new file goes); the path itself when it is no link.
QString linkTarget(const QString& path) {
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        const QString target = info.symLinkTarget();
        if (target.isEmpty())
            return current;
        current = QDir::cleanPath(QDir(info.absolutePath()).absoluteFilePath(target));
    }
    return current;
}

// The names a process's own descriptors go by: /dev/stdout, /dev/fd/1,
// /proc/self/fd/1. Replacing the file behind one would leave the descriptor
// on the old file, so whatever it leads to is written where it is.
bool namesDescriptor(const QString& path) {
    static const QRegularExpression names(
        QStringLiteral("^/(dev/(stdout|stderr|fd/\\d+)|proc/(self|\\d+)/fd/\\d+)$"));
    return names.match(QDir::cleanPath(QFileInfo(path).absoluteFilePath())).hasMatch();
}

} // namespace

Outcome writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    const QString dir = target.absolutePath();
    QByteArray pattern = QFile::encodeName(QDir(dir).filePath(
        QLatin1Char('.') + target.fileName() + QStringLiteral(".tallomo-export-XXXXXX")));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(systemError(errno));
    const auto failed = [&](int code) {
        ::close(fd);
        ::unlink(pattern.constData());
        return failure(systemError(code));
    };
    // A replaced file keeps its permissions; a new one gets what the umask allows.
    struct stat old {};
    const QByteArray finalName = QFile::encodeName(target.absoluteFilePath());
    mode_t mode = 0666;
    if (::stat(finalName.constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        return failed(errno);
    int code = 0;
    if (!writeAll(fd, bytes, code))
        return failed(code);
    if (::fsync(fd) != 0)
        return failed(errno);
    if (::close(fd) != 0) {
        const int closeCode = errno;
        ::unlink(pattern.constData());
        return failure(systemError(closeCode));
    }
    if (::rename(pattern.constData(), finalName.constData()) != 0) {
        const int renameCode = errno;
        ::unlink(pattern.constData());
        return failure(systemError(renameCode));
    }
    // The rename itself lasts once the folder is synced.
    const int dirFd =
        ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

Outcome writeOutputFile(const QString& path, const QByteArray& bytes, FifoOpen fifo) {
    if (path.isEmpty())
        return failure(QStringLiteral("no file named"));
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        if (errno != ENOENT)
            return failure(systemError(errno));
        // Nothing there yet (or a link to nothing): a new regular file where
        // the name, or the link, leads.
        return writeFileAtomically(linkTarget(path), bytes);
    }
    if (S_ISDIR(info.st_mode))
        return failure(QStringLiteral("it is a folder"));
    if (S_ISFIFO(info.st_mode))
        return writeInPlace(name, bytes, fifo == FifoOpen::FailWithoutReader ? O_NONBLOCK : 0);
    if (S_ISCHR(info.st_mode))
        return writeInPlace(name, bytes);
    if (S_ISBLK(info.st_mode))
        return failure(QStringLiteral("it is a disk device"));
    if (!S_ISREG(info.st_mode))
        return failure(QStringLiteral("it is not a file"));
    if (namesDescriptor(path)) {
        // A regular file behind one of the program's own descriptors, as
        // "--output /dev/stdout > file" gives: written through that name.
        return writeInPlace(name, bytes, O_TRUNC);
    }
    return writeFileAtomically(linkTarget(path), bytes);
}

bool isPoolFile(const QString& poolDir, const QString& path) {
    const QFileInfo folder(poolDir);
    const auto inPool = [&](const QString& candidate) {
        const QFileInfo target(candidate);
        const QString targetDir = QFileInfo(target.absolutePath()).canonicalFilePath();
        if (targetDir.isEmpty() || targetDir != folder.canonicalFilePath())
            return false;
        const QString name = target.fileName();
        for (const QString& data :
             {files::Drivers, files::Schedule, files::Members, files::Pool, files::Results,
              files::PickLinks, files::PicksLog, files::Addresses})
            if (name.compare(data, Qt::CaseInsensitive) == 0)
                return true;
        static const QRegularExpression prediction(QStringLiteral("^[0-9X][0-9]{7}\\.PRD$"),
                                                   QRegularExpression::CaseInsensitiveOption);
        return prediction.match(name).hasMatch() || name == CommitRecordName ||
               name == LockFileName || name == LockOwnerFileName || name.endsWith(NewSuffix) ||
               name.endsWith(OldSuffix);
    };
    return inPool(path) || inPool(linkTarget(path));
}

} // namespace tallomo
