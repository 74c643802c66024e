#include "core/poollock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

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
    void staleLockTakenOverByOneOfManyAtOnce_data();
    void staleLockTakenOverByOneOfManyAtOnce();
    void folderThatCannotHoldALock();
    void leftoversOfStoppedRunsGo();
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

void TestPoolLock::staleLockTakenOverByOneOfManyAtOnce_data() {
    QTest::addColumn<QByteArray>("lock");
    QTest::newRow("no lock file") << QByteArray();
    QTest::newRow("an empty lock file") << QByteArray("");
    QTest::newRow("a lock cut short") << QByteArray("4711\ntallo");
}

// Six runs start at the same moment on a pool whose lock nobody holds:
// exactly one takes it, and each other one is told who that is.
void TestPoolLock::staleLockTakenOverByOneOfManyAtOnce() {
    QFETCH(QByteArray, lock);
    QTemporaryDir dir;
    if (!lock.isNull()) {
        QFile file(dir.filePath(LockFileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lock);
    }
    constexpr int Runs = 6;
    int go[2], report[2], done[2];
    QCOMPARE(::pipe(go), 0);
    QCOMPARE(::pipe(report), 0);
    QCOMPARE(::pipe(done), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < Runs; ++i) {
        children.push_back(inChild([&] {
            char c = 0;
            if (::read(go[0], &c, 1) != 1)
                ::_exit(2);
            PoolLock run(dir.path());
            const PoolLock::State state = run.tryLock();
            // 't' took it; 'h' was told of a holder with every detail; 'x' otherwise.
            const LockHolder& h = run.holder();
            const char answer = state == PoolLock::State::Taken ? 't'
                                : state == PoolLock::State::HeldByOther && h.pid > 0 &&
                                        !h.host.isEmpty() && !h.user.isEmpty() && h.since.isValid()
                                    ? 'h'
                                    : 'x';
            if (::write(report[1], &answer, 1) != 1)
                ::_exit(3);
            // Every run holds on until all have tried.
            if (::read(done[0], &c, 1) != 1)
                ::_exit(4);
            ::_exit(0);
        }));
        QVERIFY(children.back() > 0);
    }
    QCOMPARE(::write(go[1], "gggggg", Runs), Runs);
    QString answers;
    for (int i = 0; i < Runs; ++i) {
        char c = 0;
        QCOMPARE(::read(report[0], &c, 1), 1);
        answers += QLatin1Char(c);
    }
    QCOMPARE(::write(done[1], "dddddd", Runs), Runs);
    for (const pid_t child : children)
        QVERIFY(waitFor(child));
    QCOMPARE(answers.count(QLatin1Char('t')), 1);
    QCOMPARE(answers.count(QLatin1Char('h')), Runs - 1);
}

void TestPoolLock::folderThatCannotHoldALock() {
    QTemporaryDir dir;
    PoolLock lock(dir.filePath(QStringLiteral("no such folder")));
    QCOMPARE(lock.tryLock(), PoolLock::State::Failed);
    QVERIFY(!lock.error().isEmpty());
}

// A run stopped before it linked its lock in leaves its temporary lock;
// the next run to take the pool removes it once it is surely abandoned,
// and the side note earlier versions kept. A fresh one may be a run
// making its lock this moment: it stays.
void TestPoolLock::leftoversOfStoppedRunsGo() {
    QTemporaryDir dir;
    const QString abandoned = dir.filePath(LockFileName + QStringLiteral(".4711.new"));
    const QString fresh = dir.filePath(LockFileName + QStringLiteral(".4712.new"));
    for (const QString& path : {abandoned, fresh, dir.filePath(LockOwnerFileName)}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("4711\n");
    }
    QFile old(abandoned);
    QVERIFY(old.open(QIODevice::ReadWrite));
    QVERIFY(old.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                            QFileDevice::FileModificationTime));
    old.close();
    PoolLock lock(dir.path());
    QCOMPARE(lock.tryLock(), PoolLock::State::Taken);
    QVERIFY(!QFileInfo::exists(abandoned));
    QVERIFY(QFileInfo::exists(fresh));
    QVERIFY(!QFileInfo::exists(dir.filePath(LockOwnerFileName)));
}

QTEST_GUILESS_MAIN(TestPoolLock)
#include "tst_poollock.moc"
