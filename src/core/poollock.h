#pragma once

// One Tallomo at a time per pool folder.
//
// PoolLock holds tallomo.lock in the pool folder for as long as it lives.
// The file has QLockFile's layout (process, program, machine, machine id,
// boot id) followed by the user and the time the run took the pool. It is
// written whole under a temporary name, synced and then linked in, so it is
// never seen empty or half-written, and the run keeps a kernel lock (flock)
// on it, which the system releases the moment the process ends however it
// ends. A second run finds the kernel lock held and learns who holds it, to
// offer opening the pool read-only or quitting. A lock file nobody holds on
// this machine (a crash, a power cut, a file cut short) is taken over; one
// naming another machine is never guessed stale.

#include <QDateTime>
#include <QString>

namespace tallomo {

inline const QString LockFileName = QStringLiteral("tallomo.lock");
// The side note earlier versions kept beside the lock; removed when a run takes the pool.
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
    // One attempt; false when the lock file is changing hands and the
    // attempt is to be repeated (the last one takes what it finds).
    bool attempt(bool lastTry);
    // Writes this run's lock under a temporary name; the descriptor holds the
    // kernel lock. -1 with error_ set on failure.
    int writeOwnLock(QString& temp);
    // The existing lock file: held by a live run, or stale and replaced.
    bool inspect(const QString& path, bool lastTry);
    void fail(const QString& error);
    // Once the pool is taken: the side note of earlier versions and
    // temporary locks nobody finished go.
    void removeLeftovers();

    QString dir_;
    int fd_ = -1; // this run's lock file while Taken
    State state_ = State::Unlocked;
    LockHolder holder_;
    QString error_;
};

// The name of the user running this process.
QString currentUserName();

} // namespace tallomo
