#include "poollock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallomo {

namespace {

const QString TimeFormat = QStringLiteral("yyyy-MM-dd hh:mm");
// How often a lock that is changing hands is looked at again, and how long between.
constexpr int Attempts = 50;
constexpr unsigned long AttemptPauseMs = 20;

QString errorText(int errnum) {
    return QString::fromLocal8Bit(std::strerror(errnum));
}

QString notMade(const QString& path, int errnum) {
    return QStringLiteral("The lock file %1 could not be made: %2.").arg(path, errorText(errnum));
}

// What a lock file says, as far as it goes.
struct LockContent {
    LockHolder holder;
    QByteArray machineId;
    QByteArray bootId;
    bool complete = false; // every line up to the time the pool was taken
};

LockContent parseLock(const QByteArray& bytes) {
    LockContent content;
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast(); // what follows the last line end never counted
    content.holder.pid = lines.value(0).toLongLong();
    content.holder.host = QString::fromUtf8(lines.value(2));
    content.machineId = lines.value(3);
    content.bootId = lines.value(4);
    content.holder.user = QString::fromUtf8(lines.value(5));
    content.holder.since = QDateTime::fromString(QString::fromUtf8(lines.value(6)), Qt::ISODate);
    content.complete =
        content.holder.pid > 0 && !content.holder.host.isEmpty() && content.holder.since.isValid();
    return content;
}

QByteArray lockBytes() {
    QByteArray app = QCoreApplication::applicationName().toUtf8();
    if (app.isEmpty())
        app = "tallomo";
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + app + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n' + currentUserName().toUtf8() + '\n' +
           QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + '\n';
}

// Whether the lock was written on this machine (where a live holder would
// hold the kernel lock), as far as the file tells.
bool fromThisMachine(const LockContent& content) {
    if (!content.machineId.isEmpty() && !QSysInfo::machineUniqueId().isEmpty())
        return content.machineId == QSysInfo::machineUniqueId();
    return content.holder.host == QSysInfo::machineHostName();
}

// Whether a process of this machine that wrote the lock still runs: used
// only where the file system has no kernel locks to ask.
bool holderRuns(const LockContent& content) {
    if (!content.bootId.isEmpty() && content.bootId != QSysInfo::bootUniqueId())
        return false;
    const auto pid = static_cast<pid_t>(content.holder.pid);
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

bool readAll(int fd, QByteArray& bytes) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        bytes.append(buffer, n);
        if (bytes.size() > 65536)
            return true; // no lock is this long: what was read is enough
    }
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Whether path still names the file open as fd.
bool sameFile(const QByteArray& path, int fd) {
    struct stat named {
    }, open{};
    return ::lstat(path.constData(), &named) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Link failures of file systems without hard links.
bool noLinks(int errnum) {
    return errnum == EPERM || errnum == ENOTSUP || errnum == EOPNOTSUPP || errnum == EMLINK ||
           errnum == ENOSYS;
}

} // namespace

QString currentUserName() {
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    const QString name = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    return name.isEmpty() ? QStringLiteral("user %1").arg(::getuid()) : name;
}

QString LockHolder::text() const {
    QString out = user.isEmpty() ? QStringLiteral("someone") : user;
    if (!host.isEmpty())
        out += QStringLiteral(" on ") + host;
    if (since.isValid())
        out += QStringLiteral(" since ") + since.toString(TimeFormat);
    if (pid > 0)
        out += QStringLiteral(" (process %1)").arg(pid);
    return out;
}

PoolLock::PoolLock(const QString& dir)
    : dir_(dir) {}

PoolLock::~PoolLock() {
    unlock();
}

void PoolLock::fail(const QString& error) {
    state_ = State::Failed;
    error_ = error;
}

PoolLock::State PoolLock::tryLock() {
    if (state_ == State::Taken)
        return state_;
    holder_ = LockHolder();
    error_.clear();
    // The lock file may change between looking and taking (another run
    // takes over or lets go): look again a few times.
    for (int i = 0; i < Attempts; ++i) {
        if (attempt(i + 1 == Attempts))
            return state_;
        QThread::msleep(AttemptPauseMs);
    }
    fail(QStringLiteral("The lock file %1 keeps changing; another program is using it.")
             .arg(QDir(dir_).filePath(LockFileName)));
    return state_;
}

int PoolLock::writeOwnLock(QString& temp) {
    temp = QDir(dir_).filePath(
        QStringLiteral("%1.%2.new").arg(LockFileName).arg(QCoreApplication::applicationPid()));
    const QByteArray name = QFile::encodeName(temp);
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 2; ++tries) {
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST)
            ::unlink(name.constData()); // left by an earlier run with this process number
        else if (fd < 0)
            break;
    }
    if (fd < 0) {
        const int errnum = errno;
        fail(errnum == EACCES || errnum == EROFS || errnum == EPERM || errnum == ENOENT ||
                     errnum == ENOTDIR
                 ? QStringLiteral("The folder %1 cannot be written.").arg(dir_)
                 : notMade(QDir(dir_).filePath(LockFileName), errnum));
        return -1;
    }
    // Held before anyone can see it under the lock's name.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        ::unlink(name.constData());
        return -1;
    }
    if (!writeAll(fd, lockBytes()) || ::fsync(fd) != 0) {
        const int errnum = errno;
        ::close(fd);
        ::unlink(name.constData());
        fail(notMade(QDir(dir_).filePath(LockFileName), errnum));
        return -1;
    }
    return fd;
}

bool PoolLock::attempt(bool lastTry) {
    const QString path = QDir(dir_).filePath(LockFileName);
    const QByteArray name = QFile::encodeName(path);
    QString temp;
    const int fd = writeOwnLock(temp);
    if (fd < 0)
        return state_ == State::Failed;
    const QByteArray tempName = QFile::encodeName(temp);
    // Linking fails when any file has the lock's name: the lock appears whole or not at all.
    int linked = ::link(tempName.constData(), name.constData());
    int errnum = linked == 0 ? 0 : errno;
    if (linked != 0 && noLinks(errnum)) {
        // No hard links here (a FAT stick): the lock is created in place.
        ::unlink(tempName.constData());
        ::close(fd);
        const int direct =
            ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (direct < 0) {
            errnum = errno;
        } else {
            ::flock(direct, LOCK_EX | LOCK_NB);
            if (writeAll(direct, lockBytes()) && ::fsync(direct) == 0) {
                fd_ = direct;
                state_ = State::Taken;
                return true;
            }
            errnum = errno;
            ::close(direct);
            ::unlink(name.constData());
            fail(notMade(path, errnum));
            return true;
        }
    } else {
        ::unlink(tempName.constData());
        if (linked == 0) {
            fd_ = fd;
            state_ = State::Taken;
            removeLeftovers();
            return true;
        }
        ::close(fd);
    }
    if (errnum != EEXIST) {
        fail(notMade(path, errnum));
        return true;
    }
    return inspect(path, lastTry);
}

bool PoolLock::inspect(const QString& path, bool lastTry) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return false; // let go meanwhile: try again
        fail(errno == ELOOP
                 ? QStringLiteral("%1 is a link, not a lock Tallomo made; remove it.").arg(path)
                 : QStringLiteral("The lock file %1 cannot be read: %2.")
                       .arg(path, errorText(errno)));
        return true;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        fail(QStringLiteral("%1 is not a lock Tallomo made (it is not a regular file); remove it.")
                 .arg(path));
        return true;
    }
    const bool refused = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    const int lockErrno = errno;
    QByteArray bytes;
    readAll(fd, bytes);
    const LockContent content = parseLock(bytes);

    // A lock that is not whole was never a live run's: a run links its lock
    // in only once it is written and synced.
    bool live = false;
    if (refused && lockErrno == EWOULDBLOCK && !content.complete && !lastTry) {
        // Held, yet not whole: another run is taking a stale lock over
        // this very moment. Look again once it has.
        ::close(fd);
        return false;
    }
    if (refused && lockErrno == EWOULDBLOCK)
        live = true; // a run holds it this very moment
    else if (refused)
        // No kernel locks on this file system: the process number must tell.
        live = content.complete && (!fromThisMachine(content) || holderRuns(content));
    else
        // Nobody on this machine holds it. A lock of another machine may be
        // held there, where this machine's kernel cannot see it.
        live = content.complete && !fromThisMachine(content);
    if (live) {
        state_ = State::HeldByOther;
        holder_ = content.holder;
        // A lock from a run that does not write every line: the file tells the rest.
        const QFileInfo file(path);
        if (holder_.user.isEmpty())
            holder_.user = file.owner();
        if (!holder_.since.isValid())
            holder_.since = file.lastModified();
        ::close(fd);
        return true;
    }
    // Stale: its holder is gone, or it never was a whole lock. It is replaced
    // by this run's in one rename while the stale one is held, so two runs
    // taking over at once cannot both win.
    QString temp;
    const int own = sameFile(name, fd) ? writeOwnLock(temp) : -1;
    if (own >= 0 && sameFile(name, fd) &&
        ::rename(QFile::encodeName(temp).constData(), name.constData()) == 0) {
        ::close(fd);
        fd_ = own;
        state_ = State::Taken;
        removeLeftovers();
        return true;
    }
    if (own >= 0) {
        ::unlink(QFile::encodeName(temp).constData());
        ::close(own);
    }
    ::close(fd);
    return state_ == State::Failed;
}

void PoolLock::removeLeftovers() {
    const QDir folder(dir_);
    ::unlink(QFile::encodeName(folder.filePath(LockOwnerFileName)).constData());
    // Temporary locks of runs that stopped before linking theirs in: nobody
    // holds them, and they are older than any run still making one.
    const QStringList temps = folder.entryList({LockFileName + QStringLiteral(".*.new")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    const QDateTime old = QDateTime::currentDateTime().addSecs(-60);
    for (const QString& temp : temps) {
        const QByteArray name = QFile::encodeName(folder.filePath(temp));
        const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            QDateTime::fromSecsSinceEpoch(info.st_mtime) < old &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(name, fd))
            ::unlink(name.constData());
        ::close(fd);
    }
}

QString PoolLock::heldMessage() const {
    return QStringLiteral("This pool is already open in another Tallomo: %1.\n"
                          "Open it read-only (nothing can be saved), or quit?")
        .arg(holder_.text());
}

void PoolLock::unlock() {
    if (state_ == State::Taken && fd_ >= 0) {
        const QByteArray name = QFile::encodeName(QDir(dir_).filePath(LockFileName));
        if (sameFile(name, fd_))
            ::unlink(name.constData());
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    state_ = State::Unlocked;
}

} // namespace tallomo
