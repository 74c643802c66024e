#include "poollock.h"

#include "filesystem.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace tallomo {

namespace {

const QString TimeFormat = QStringLiteral("yyyy-MM-dd hh:mm");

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

PoolLock::State PoolLock::tryLock() {
    if (state_ == State::Taken)
        return state_;
    const QString path = QDir(dir_).filePath(LockFileName);
    lock_ = std::make_unique<QLockFile>(path);
    // Never stale by age: only a holder that is gone from this machine is.
    lock_->setStaleLockTime(0);
    holder_ = LockHolder();
    error_.clear();
    if (lock_->tryLock(0)) {
        state_ = State::Taken;
        // Who and since when, for a second run to show. Not essential: a
        // failure leaves only the lock file's own facts to show.
        const QByteArray owner = currentUserName().toUtf8() + '\n' +
                                 QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + '\n';
        writeWholeFile(realFileSystem(), QDir(dir_).filePath(LockOwnerFileName), owner);
        return state_;
    }
    if (lock_->error() != QLockFile::LockFailedError) {
        state_ = State::Failed;
        error_ = lock_->error() == QLockFile::PermissionError
                     ? QStringLiteral("The folder %1 cannot be written.").arg(dir_)
                     : QStringLiteral("The lock file %1 could not be made.").arg(path);
        lock_.reset();
        return state_;
    }
    state_ = State::HeldByOther;
    QString app;
    lock_->getLockInfo(&holder_.pid, &holder_.host, &app);
    QByteArray owner;
    if (realFileSystem().readFile(QDir(dir_).filePath(LockOwnerFileName), owner, 4096)) {
        const QList<QByteArray> lines = owner.split('\n');
        holder_.user = QString::fromUtf8(lines.value(0));
        holder_.since = QDateTime::fromString(QString::fromUtf8(lines.value(1)), Qt::ISODate);
    }
    const QFileInfo info(path);
    if (holder_.user.isEmpty())
        holder_.user = info.owner();
    if (!holder_.since.isValid())
        holder_.since = info.lastModified();
    lock_.reset();
    return state_;
}

QString PoolLock::heldMessage() const {
    return QStringLiteral("This pool is already open in another Tallomo: %1.\n"
                          "Open it read-only (nothing can be saved), or quit?")
        .arg(holder_.text());
}

void PoolLock::unlock() {
    if (state_ == State::Taken && lock_) {
        realFileSystem().remove(QDir(dir_).filePath(LockOwnerFileName));
        lock_->unlock();
    }
    lock_.reset();
    state_ = State::Unlocked;
}

} // namespace tallomo
