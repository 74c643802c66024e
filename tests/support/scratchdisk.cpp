/*
 * Builds a throwaway ext4 disk inside a forked child and runs a test body on it. runOnScratchDisk
 * checks the preconditions, forks, and reads the child's text through a pipe; the child calls
 * setUp, then the body, and leaves its verdict in the exit status. setUp stacks the layers in
 * order: private mount namespace, tmpfs, sparse image, loop device, mount. The body then uses
 * fillBacking, freeBacking, remount and setReadOnly to provoke disk failures.
 */
#include "support/scratchdisk.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/loop.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tallomo::test {

namespace {

// Must differ from ScratchDiskUnavailable, since the parent tells a failed body from a skipped one
// by the exit status alone.
constexpr int ChildFailed = 1;

// Reads errno, so call it straight after the failing system call, before another call can
// overwrite it.
QString systemError(const QString& what) {
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Runs a program and waits for it; false unless it exits with 0.
bool runProgram(const QString& program, const QStringList& args) {
    // Owns the argument text that argv points into, so it must stay unchanged until the program
    // has been spawned.
    QList<QByteArray> bytes{native(program)};
    for (const QString& arg : args)
        bytes << arg.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so program has to be a full path, as findExecutable
    // returns.
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The device numbers of loop device n as the kernel gives them.
dev_t loopDevice(int n) {
    QFile dev(QStringLiteral("/sys/devices/virtual/block/loop%1/dev").arg(n));
    if (dev.open(QIODevice::ReadOnly)) {
        // The file holds "major:minor"; "7:3" splits into 7 and 3. The minor need not equal n, so
        // the kernel's own numbers are preferred to the fallback below.
        const QList<QByteArray> parts = dev.readAll().trimmed().split(':');
        if (parts.size() == 2)
            return ::makedev(parts[0].toUInt(), parts[1].toUInt());
    }
    return ::makedev(7, static_cast<unsigned>(n));
}

} // namespace

bool ScratchDisk::setUp(const QString& base, const QString& mkfs, QString& error) {
    // The new namespace starts with copies of the existing mounts, which may still be shared.
    // Making them private recursively keeps the mounts below from spreading to the rest of the
    // machine.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        error = systemError(QStringLiteral("no private mount namespace"));
        return false;
    }
    backing_ = QDir(base).filePath(QStringLiteral("backing"));
    root_ = QDir(base).filePath(QStringLiteral("disk"));
    // The tmpfs is mounted without MS_NODEV because the device nodes created in it have to be
    // opened.
    if (!QDir().mkpath(backing_) || !QDir().mkpath(root_) ||
        ::mount("tallomo-scratch", native(backing_).constData(), "tmpfs", 0,
                "size=24m,mode=0700") != 0) {
        error = systemError(QStringLiteral("no tmpfs"));
        return false;
    }
    const QString image = QDir(backing_).filePath(QStringLiteral("disk.img"));
    const int imageFd = ::open(native(image).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // ftruncate only sets the length, so a 64 MiB image fits on the 24 MiB tmpfs: blocks take
    // space once they are written.
    if (imageFd < 0 || ::ftruncate(imageFd, 64 * 1024 * 1024) != 0) {
        error = systemError(QStringLiteral("no image"));
        return false;
    }
    // No journal, and every inode table written now: what fails later is
    // only the write-back of new file data.
    if (!runProgram(mkfs, {"-q", "-F", "-b", "4096", "-O", "^has_journal", "-E",
                           "lazy_itable_init=0", image})) {
        error = QStringLiteral("mkfs.ext4 failed");
        return false;
    }
    const QString control = QDir(backing_).filePath(QStringLiteral("loop-control"));
    if (::mknod(native(control).constData(), S_IFCHR | 0600, ::makedev(10, 237)) != 0) {
        error = systemError(QStringLiteral("no loop control node"));
        return false;
    }
    const int controlFd = ::open(native(control).constData(), O_RDWR | O_CLOEXEC);
    if (controlFd < 0) {
        error = systemError(QStringLiteral("no loop devices"));
        return false;
    }
    // Another test may take the same free device at once: try the next.
    for (int tries = 0; tries < 10 && loopFd_ < 0; ++tries) {
        const int n = ::ioctl(controlFd, LOOP_CTL_GET_FREE);
        if (n < 0)
            break;
        // The node is named after the device number, and an earlier try may have left one for the
        // same n. It is unlinked first because mknod refuses an existing name.
        device_ = QDir(backing_).filePath(QStringLiteral("loop%1").arg(n));
        ::unlink(native(device_).constData());
        if (::mknod(native(device_).constData(), S_IFBLK | 0600, loopDevice(n)) != 0)
            break;
        const int fd = ::open(native(device_).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            break;
        loop_config config{};
        config.fd = static_cast<__u32>(imageFd);
        // With autoclear the kernel detaches the device when its last user goes, so no explicit
        // detach is needed, even if the child is killed.
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        // A failure here usually means the device was taken since it was reported free, so the
        // loop goes round again; the errors above end it at once. On success the descriptor stays
        // open in loopFd_, which keeps autoclear from detaching the device while remount has it
        // unmounted.
        if (::ioctl(fd, LOOP_CONFIGURE, &config) == 0)
            loopFd_ = fd;
        else
            ::close(fd);
    }
    ::close(controlFd);
    ::close(imageFd);
    if (loopFd_ < 0) {
        error = systemError(QStringLiteral("no free loop device"));
        return false;
    }
    // The first mount uses remount as well; its umount then finds nothing mounted, and that result
    // is ignored.
    if (!remount()) {
        error = systemError(QStringLiteral("cannot mount ext4"));
        return false;
    }
    return true;
}

bool ScratchDisk::fillBacking() {
    const QByteArray name = native(QDir(backing_).filePath(QStringLiteral("fill")));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray chunk(1 << 16, 'x');
    // Writes 64 KiB at a time until one fails; a short write near the end just leads to another
    // try.
    while (::write(fd, chunk.constData(), static_cast<size_t>(chunk.size())) > 0) {
    }
    // Only a full tmpfs counts as success. errno is saved before close, which could change it. The
    // file keeps its space after closing, until freeBacking unlinks it.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

void ScratchDisk::freeBacking() {
    ::unlink(native(QDir(backing_).filePath(QStringLiteral("fill"))).constData());
}

// Files under root must be closed first, because an open one makes the umount fail.
bool ScratchDisk::remount() {
    const QByteArray root = native(root_);
    ::umount(root.constData());
    return ::mount(native(device_).constData(), root.constData(), "ext4", 0, nullptr) == 0;
}

bool ScratchDisk::setReadOnly(bool readOnly) {
    // Together these flags change only this mount point, not the ext4 file system beneath it, so
    // data already written can still be flushed. Switching to read-only fails while a file there
    // is open for writing.
    unsigned long flags = MS_REMOUNT | MS_BIND;
    if (readOnly)
        flags |= MS_RDONLY;
    return ::mount(nullptr, native(root_).constData(), nullptr, flags, nullptr) == 0;
}

int runOnScratchDisk(const std::function<QString(ScratchDisk&)>& body, QString& message) {
    if (::geteuid() != 0) {
        message = QStringLiteral("a scratch disk needs root (loop device, mount)");
        return ScratchDiskUnavailable;
    }
    const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.ext4"),
                                                        {"/usr/sbin", "/sbin", "/usr/bin"});
    if (mkfs.isEmpty()) {
        message = QStringLiteral("a scratch disk needs mkfs.ext4 (e2fsprogs)");
        return ScratchDiskUnavailable;
    }
    // Made before the fork so that the parent removes it. The child leaves through _exit, which
    // runs no destructors, and so does not delete the folder itself.
    QTemporaryDir base;
    int report[2];
    if (!base.isValid() || ::pipe2(report, O_CLOEXEC) != 0) {
        message = QStringLiteral("no temporary folder");
        return ChildFailed;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ScratchDisk disk;
        QString text;
        int status = 0;
        if (!disk.setUp(base.path(), mkfs, text)) {
            status = ScratchDiskUnavailable;
        } else {
            text = body(disk);
            status = text.isEmpty() ? 0 : ChildFailed;
        }
        const QByteArray bytes = text.toUtf8();
        if (::write(report[1], bytes.constData(), static_cast<size_t>(bytes.size())) < 0)
            status = ChildFailed;
        ::_exit(status);
    }
    ::close(report[1]);
    // The parent's write end is closed by now, so the read ends once the child is gone. Reading
    // comes before waitpid because a text larger than the pipe's buffer would otherwise leave the
    // child stuck in write and the parent waiting for it.
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(report[0]);
    int status = 0;
    // A failed fork also arrives here: the pipe had no writer left, so the read loop ended at
    // once.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        message = QStringLiteral("the scratch disk's process ended abnormally");
        return ChildFailed;
    }
    message = QString::fromUtf8(bytes);
    if (WEXITSTATUS(status) == ScratchDiskUnavailable)
        message = QStringLiteral("no scratch disk here: ") + message;
    return WEXITSTATUS(status);
}

} // namespace tallomo::test
