/*
 * Passes file operations on to the real file system, but asks step first whether each one may run,
 * so that a test can stop or fail a commit at a chosen point. Opens record the path of their
 * descriptor, because later calls such as write and sync get only the descriptor and the fault
 * hook needs a name. Once a stop is reached, every later step is refused for the life of the
 * object.
 */
#include "faultyfs.h"

#include <QFileInfo>

#include <cerrno>
#include <memory>

namespace tallomo::test {

FsStatus FaultyFileSystem::step(const QString& op, const QString& path) {
    if (stopped_)
        return FsStatus::failure(QStringLiteral("stopped"));
    // With stopAfter = 2 the counter is 0 and 1 for the two steps that run; the third finds 2 and
    // stops, leaving steps() at 2.
    if (stopAfter >= 0 && steps_ >= stopAfter) {
        stopped_ = true;
        return FsStatus::failure(QStringLiteral("stopped"));
    }
    // Counted before the hook is asked, so a step failed by the hook still uses up one of the
    // allowed steps.
    ++steps_;
    if (fault) {
        // The hook gets the bare file name without its folder, so tests must compare against names
        // alone.
        if (const int error = fault(op, QFileInfo(path).fileName()))
            return FsStatus::fromErrno(error);
    }
    return {};
}

FsStatus FaultyFileSystem::countedOpen(const QString& op, const QString& path, int& fd,
                                       const std::function<FsStatus()>& open) {
    if (FsStatus s = step(op, path); !s)
        return s;
    FsStatus s = open();
    // The descriptor is valid only after a successful open, so a failed one leaves nothing in the
    // table.
    if (s)
        paths_.insert(fd, path);
    return s;
}

FsStatus FaultyFileSystem::openForWrite(const QString& path, int& fd) {
    return countedOpen(QStringLiteral("open"), path, fd,
                       [&] { return FileSystem::openForWrite(path, fd); });
}

FsStatus FaultyFileSystem::openForAppend(const QString& path, int& fd) {
    return countedOpen(QStringLiteral("append"), path, fd,
                       [&] { return FileSystem::openForAppend(path, fd); });
}

FsStatus FaultyFileSystem::write(int fd, const QByteArray& bytes) {
    if (FsStatus s = step(QStringLiteral("write"), paths_.value(fd)); !s)
        return s;
    return FileSystem::write(fd, bytes);
}

FsStatus FaultyFileSystem::sync(int fd) {
    return step(QStringLiteral("sync"), paths_.value(fd));
}

FsStatus FaultyFileSystem::close(int fd) {
    // The descriptor is always released; a stopped or failed close still reports failure.
    const FsStatus s = step(QStringLiteral("close"), paths_.value(fd));
    paths_.remove(fd);
    const FsStatus closed = FileSystem::close(fd);
    return s ? closed : s;
}

FsStatus FaultyFileSystem::rename(const QString& from, const QString& to) {
    if (FsStatus s = step(QStringLiteral("rename"), to); !s)
        return s;
    return FileSystem::rename(from, to);
}

FsStatus FaultyFileSystem::link(const QString& from, const QString& to) {
    if (FsStatus s = step(QStringLiteral("link"), to); !s)
        return s;
    return FileSystem::link(from, to);
}

FsStatus FaultyFileSystem::remove(const QString& path) {
    if (FsStatus s = step(QStringLiteral("remove"), path); !s)
        return s;
    return FileSystem::remove(path);
}

FsStatus FaultyFileSystem::makeDir(const QString& path) {
    if (FsStatus s = step(QStringLiteral("mkdir"), path); !s)
        return s;
    return FileSystem::makeDir(path);
}

FsStatus FaultyFileSystem::removeDir(const QString& path) {
    if (FsStatus s = step(QStringLiteral("rmdir"), path); !s)
        return s;
    return FileSystem::removeDir(path);
}

FsStatus FaultyFileSystem::syncDir(const QString& dir) {
    return step(QStringLiteral("syncdir"), dir);
}

FsStatus FaultyFileSystem::openFolder(const QString& dir, int& fd) {
    const FsStatus s = FileSystem::openFolder(dir, fd);
    if (s)
        paths_.insert(fd, dir);
    return s;
}

FsStatus FaultyFileSystem::syncFileSystem(int folderFd) {
    return step(QStringLiteral("syncfs"), paths_.value(folderFd));
}

void FaultyFileSystem::closeFolder(int folderFd) {
    paths_.remove(folderFd);
    FileSystem::closeFolder(folderFd);
}

// Replaces any hook set before. With renames onto a, b and c and name b, a succeeds while b and c
// fail.
void FaultyFileSystem::failRenamesFrom(const QString& name, bool appendsFail) {
    auto broken = std::make_shared<bool>(false);
    // The flag is shared through a pointer because std::function copies its target, and each copy
    // must see the same state.
    fault = [broken, name, appendsFail](const QString& op, const QString& path) {
        if (op == QLatin1String("rename") && path == name)
            *broken = true;
        if (*broken && op == QLatin1String("rename"))
            return EIO;
        return appendsFail && op == QLatin1String("append") ? ENOSPC : 0;
    };
}

} // namespace tallomo::test
