#include "core/poollock.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace tallomo;

namespace {

// Runs `body` in a child process and returns its pid; the child ends with _exit.
template <typename Body> pid_t inChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    return pid;
}

bool waitFor(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

class TestPoolLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondRunLearnsWhoHoldsThePool();
    void lockOfACrashedRunIsTakenOver();
    void secondLockInOneProcess();
    void folderThatCannotHoldALock();
};

// While one run holds the pool, another is told user, machine, start and process.
void TestPoolLock::secondRunLearnsWhoHoldsThePool() {
    QTemporaryDir dir;
    int ready[2], release[2];
    QCOMPARE(::pipe(ready), 0);
    QCOMPARE(::pipe(release), 0);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const pid_t child = inChild([&] {
        PoolLock lock(dir.path());
        const char state = lock.tryLock() == PoolLock::State::Taken ? 'y' : 'n';
        if (::write(ready[1], &state, 1) != 1)
            ::_exit(2);
        char go = 0;
        if (::read(release[0], &go, 1) != 1)
            ::_exit(3);
        lock.unlock();
        ::_exit(0);
    });
    QVERIFY(child > 0);
    char state = 0;
    QCOMPARE(::read(ready[0], &state, 1), 1);
    QCOMPARE(state, 'y');

    PoolLock second(dir.path());
    QCOMPARE(second.tryLock(), PoolLock::State::HeldByOther);
    QCOMPARE(second.holder().pid, qint64(child));
    QCOMPARE(second.holder().host, QSysInfo::machineHostName());
    QCOMPARE(second.holder().user, currentUserName());
    QVERIFY(second.holder().since >= before);
    QVERIFY(second.holder().since <= QDateTime::currentDateTime().addSecs(1));
    QVERIFY(second.heldMessage().contains(second.holder().text()));
    QVERIFY(second.heldMessage().contains(QLatin1String("read-only")));

    QCOMPARE(::write(release[1], "x", 1), 1);
    QVERIFY(waitFor(child));
    QCOMPARE(second.tryLock(), PoolLock::State::Taken);
    second.unlock();
    QVERIFY(!QFileInfo::exists(dir.filePath(LockFileName)));
    QVERIFY(!QFileInfo::exists(dir.filePath(LockOwnerFileName)));
}

// A run that ended without releasing the pool leaves a lock the next run takes.
void TestPoolLock::lockOfACrashedRunIsTakenOver() {
    QTemporaryDir dir;
    const pid_t child = inChild([&] {
        // _exit runs no destructor: the lock is never released.
        PoolLock lock(dir.path());
        if (lock.tryLock() != PoolLock::State::Taken)
            ::_exit(2);
        ::_exit(0);
    });
    QVERIFY(waitFor(child));
    QVERIFY(QFileInfo::exists(dir.filePath(LockFileName)));
    PoolLock next(dir.path());
    QCOMPARE(next.tryLock(), PoolLock::State::Taken);
}

void TestPoolLock::secondLockInOneProcess() {
    QTemporaryDir dir;
    PoolLock first(dir.path());
    PoolLock second(dir.path());
    QCOMPARE(first.tryLock(), PoolLock::State::Taken);
    QCOMPARE(second.tryLock(), PoolLock::State::HeldByOther);
    QCOMPARE(second.holder().pid, qint64(QCoreApplication::applicationPid()));
    first.unlock();
    QCOMPARE(second.tryLock(), PoolLock::State::Taken);
}

void TestPoolLock::folderThatCannotHoldALock() {
    QTemporaryDir dir;
    PoolLock lock(dir.filePath(QStringLiteral("no such folder")));
    QCOMPARE(lock.tryLock(), PoolLock::State::Failed);
    QVERIFY(!lock.error().isEmpty());
}

QTEST_GUILESS_MAIN(TestPoolLock)
#include "tst_poollock.moc"
