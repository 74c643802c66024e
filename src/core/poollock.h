#pragma once

// One Tallomo at a time per pool folder.
//
// PoolLock holds a QLockFile (tallomo.lock) in the pool folder for as long
// as it lives, with a small side file (tallomo.lock.owner) naming the user
// and the time the run started. A second run finds the lock held and learns
// who holds it, to offer opening the pool read-only or quitting. A lock left
// by a run that ended without releasing it (a crash, a power cut) on this
// machine is taken over; one held from another machine is never guessed
// stale.

#include <QDateTime>
#include <QLockFile>
#include <QString>

#include <memory>

namespace tallomo {

inline const QString LockFileName = QStringLiteral("tallomo.lock");
inline const QString LockOwnerFileName = QStringLiteral("tallomo.lock.owner");

// Who holds a pool.
struct LockHolder {
    qint64 pid = 0;
    QString host;
    QString user;
    QDateTime since; // local time the holding run took the pool
    // "ann on desk-7 since 2026-12-21 05:01 (process 4711)"
    QString text() const;
};

class PoolLock {
public:
    enum class State {
        Unlocked,    // not tried yet, or released
        Taken,       // this run holds the pool
        HeldByOther, // another live run holds it: see holder()
        Failed       // the lock could not be made (see error()): e.g. a read-only folder
    };

    explicit PoolLock(const QString& dir);
    ~PoolLock();
    PoolLock(const PoolLock&) = delete;
    PoolLock& operator=(const PoolLock&) = delete;

    // Tries once, without waiting.
    State tryLock();
    State state() const { return state_; }
    const LockHolder& holder() const { return holder_; }
    QString error() const { return error_; }
    // The question the main window asks when the pool is held.
    QString heldMessage() const;
    void unlock();

private:
    QString dir_;
    std::unique_ptr<QLockFile> lock_;
    State state_ = State::Unlocked;
    LockHolder holder_;
    QString error_;
};

// The name of the user running this process.
QString currentUserName();

} // namespace tallomo
