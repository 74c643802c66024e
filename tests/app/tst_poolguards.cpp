// The command line on a pool that is held, damaged or tampered with, through
// the real program: who holds the pool is always named, a lock nobody holds
// is taken over, a file that cannot be read is never written over, and no
// file is written through a link Tallomo did not make.

#include "core/filecommit.h"
#include "core/poollock.h"
#include "exchange/importfixture.h"
#include "support/programrun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace tallomo;
using namespace tallomo::test;

namespace {

const QByteArray TwoMembers = exportHeader() +
                              "1,Ada Quill,Ike Dubecq,,,,,,,,,,,,9,\r\n"
                              "1,Cleo Varga,zoe avila,Okonkwo,,,,,,,,,,,,150.5\r\n";
const QString Imported = QStringLiteral("2 members' picks for race 1 imported\n");

// A lock file as a run of `host` (with that machine's id) writes it.
QByteArray lockOf(qint64 pid, const QString& host, const QByteArray& machineId,
                  const QByteArray& bootId, const QString& user) {
    return QByteArray::number(pid) + "\ntallomo\n" + host.toUtf8() + '\n' + machineId + '\n' +
           bootId + '\n' + user.toUtf8() + "\n2026-12-20T18:30:00\n";
}

// "the pool is in use by USER on HOST since DATE TIME (process PID)".
QRegularExpression refusalNaming(const QString& user, const QString& host, const QString& pid) {
    return QRegularExpression(
        QStringLiteral("^tallomo: the pool is in use by %1 on %2 since "
                       "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d \\(process %3\\); nothing was "
                       "imported\\n$")
            .arg(QRegularExpression::escape(user), QRegularExpression::escape(host), pid));
}

// The window program holding the pool, as a user would leave it open.
struct WindowRun {
    explicit WindowRun(const QString& dir) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir);
        process.start(tallomoExecutable(), {});
        // Held once the lock names it.
        const QString lock = QDir(dir).filePath(LockFileName);
        for (int i = 0; i < 500 && !held(lock); ++i)
            QTest::qWait(20);
    }
    ~WindowRun() {
        process.kill();
        process.waitForFinished();
    }
    bool held(const QString& lock) const {
        return readBytes(lock).startsWith(QByteArray::number(process.processId()) + '\n');
    }
    QProcess process;
};

} // namespace

class TestPoolGuards : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void lockNobodyHoldsIsTakenOver_data();
    void lockNobodyHoldsIsTakenOver();
    void liveHolderIsNamedUntilItEnds();
    void lockOfAnotherMachineIsNeverGuessedStale();
    void everyRefusalBetweenTwoImportersNamesTheHolder();
    void fileThatCannotBeUsedIsNeverReplaced_data();
    void fileThatCannotBeUsedIsNeverReplaced();
    void unreadableRecordIsNamedAsSuch_data();
    void unreadableRecordIsNamedAsSuch();
    void nothingIsWrittenThroughAPlantedLink_data();
    void nothingIsWrittenThroughAPlantedLink();
    void recordNeverRenamesALinkIntoPlace_data();
    void recordNeverRenamesALinkIntoPlace();

private:
    ProgramRun import(const QStringList& more = {}) const {
        return runTallomo(QStringList{"import", "picks", "picks.csv"} + more, f_->dir.path());
    }
    std::unique_ptr<ImportFixture> f_;
};

void TestPoolGuards::init() {
    f_ = std::make_unique<ImportFixture>();
    writeBytes(f_->path(QStringLiteral("picks.csv")), TwoMembers);
}

void TestPoolGuards::lockNobodyHoldsIsTakenOver_data() {
    QTest::addColumn<QByteArray>("lock");
    const QByteArray machine = QSysInfo::machineUniqueId();
    const QByteArray boot = QSysInfo::bootUniqueId();
    const QString host = QSysInfo::machineHostName();
    QTest::newRow("empty: the holder died before writing it") << QByteArray();
    QTest::newRow("cut after the process number") << QByteArray("4711\n");
    QTest::newRow("cut inside a line") << QByteArray("4711\ntallomo\ndesk");
    QTest::newRow("whole, of a process that is gone")
        << lockOf(999999, host, machine, boot, QStringLiteral("ann"));
    QTest::newRow("whole, of a live process that does not hold it")
        << lockOf(::getpid(), host, machine, boot, QStringLiteral("ann"));
    QTest::newRow("whole, of this machine before its last start")
        << lockOf(1, host, machine, "an earlier boot", QStringLiteral("ann"));
}

// A lock file that no live run holds, however it was left, does not keep the
// pool from being used.
void TestPoolGuards::lockNobodyHoldsIsTakenOver() {
    QFETCH(QByteArray, lock);
    writeBytes(f_->path(LockFileName), lock);
    const ProgramRun run = import();
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, Imported);
    QCOMPARE(run.status, 0);
    QVERIFY(!QFileInfo::exists(f_->path(LockFileName)));
}

// The window holds the pool: the import is refused and says who, where,
// since when and which process. Once that process is gone (killed, so it
// never let go), the lock it left is taken over.
void TestPoolGuards::liveHolderIsNamedUntilItEnds() {
    auto window = std::make_unique<WindowRun>(f_->dir.path());
    QVERIFY(window->held(f_->path(LockFileName)));
    const QMap<QString, QByteArray> before = f_->snapshot();
    const ProgramRun refused = import();
    QCOMPARE(refused.status, 1);
    QVERIFY2(refusalNaming(currentUserName(), QSysInfo::machineHostName(),
                           QString::number(window->process.processId()))
                 .match(refused.err)
                 .hasMatch(),
             qPrintable(refused.err));
    QCOMPARE(f_->snapshot(), before);

    window.reset();
    QVERIFY(QFileInfo::exists(f_->path(LockFileName)));
    const ProgramRun run = import();
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, Imported);
}

// A whole lock of another machine may be held there, where this machine
// cannot look: it is never taken over.
void TestPoolGuards::lockOfAnotherMachineIsNeverGuessedStale() {
    writeBytes(f_->path(LockFileName), lockOf(4711, QStringLiteral("far-desk"), "0123456789abcdef",
                                              "a boot there", QStringLiteral("ann")));
    const ProgramRun run = import();
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, QStringLiteral("tallomo: the pool is in use by ann on far-desk since "
                                     "2026-12-20 18:30 (process 4711); nothing was imported\n"));
}

// Two imports started together, again and again: each either imports or is
// refused naming the other with user, machine, time and process.
void TestPoolGuards::everyRefusalBetweenTwoImportersNamesTheHolder() {
    const QRegularExpression named =
        refusalNaming(currentUserName(), QSysInfo::machineHostName(), QStringLiteral("\\d+"));
    int refusals = 0;
    for (int round = 0; round < 12; ++round) {
        std::array<QProcess, 2> runs;
        for (QProcess& p : runs) {
            p.setWorkingDirectory(f_->dir.path());
            p.start(tallomoExecutable(), {"import", "picks", "picks.csv"});
        }
        for (QProcess& p : runs) {
            QVERIFY(p.waitForFinished(30000));
            const QString err = QString::fromUtf8(p.readAllStandardError());
            if (p.exitCode() == 0) {
                QCOMPARE(err, QString());
                continue;
            }
            ++refusals;
            QCOMPARE(p.exitCode(), 1);
            QVERIFY2(named.match(err).hasMatch(), qPrintable(err));
        }
    }
    qInfo("%d of 24 imports were refused", refusals);
}

void TestPoolGuards::fileThatCannotBeUsedIsNeverReplaced_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("dryRun");
    QTest::newRow("an imported member's prediction file over 4 MB")
        << "00000002.PRD"
        << "large"
        << "it is larger than 4 MB" << false;
    QTest::newRow("the same in a dry run") << "00000002.PRD"
                                           << "large"
                                           << "it is larger than 4 MB" << true;
    QTest::newRow("an imported member's prediction file that is a pipe")
        << "00000000.PRD"
        << "fifo"
        << "it is not a regular file" << false;
    QTest::newRow("the schedule is a folder") << "schedule.dat"
                                              << "folder"
                                              << "it is a folder, not a file" << false;
    QTest::newRow("the driver list is a pipe") << "drivers.dat"
                                               << "fifo"
                                               << "it is not a regular file" << false;
}

// A file that exists but could not be read is named on standard error, as
// the window names it, and the import neither reads defaults in its place
// nor writes over it.
void TestPoolGuards::fileThatCannotBeUsedIsNeverReplaced() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QFETCH(bool, dryRun);
    const QString path = f_->path(name);
    QVERIFY(QFile::remove(path));
    if (kind == QLatin1String("large"))
        writeBytes(path, QByteArray(4 * 1024 * 1024 + 1, '1'));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else
        QVERIFY(QDir().mkdir(path));
    const QMap<QString, QByteArray> before = f_->snapshot();
    const ProgramRun run = import(dryRun ? QStringList{"--dry-run"} : QStringList{});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QString());
    const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.contains(QStringLiteral("tallomo: %1 (%2)").arg(name, reason)),
             qPrintable(run.err));
    QCOMPARE(lines.last(), QStringLiteral("tallomo: %1 exists but cannot be used (%2); nothing "
                                          "was imported")
                               .arg(name, reason));
    QCOMPARE(f_->snapshot(), before);
}

void TestPoolGuards::unreadableRecordIsNamedAsSuch_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a pipe") << "fifo"
                            << "it is not a regular file";
    QTest::newRow("a folder") << "folder"
                              << "it is a folder, not a file";
    QTest::newRow("a link to a record outside the pool")
        << "link"
        << "it is a link, not a file Tallomo wrote";
}

// A commit record that cannot be read is named as what it is, and nothing
// is stored while it is there; no other Tallomo is blamed.
void TestPoolGuards::unreadableRecordIsNamedAsSuch() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QByteArray record = QFile::encodeName(f_->path(CommitRecordName));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(f_->path(CommitRecordName)));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(record.constData(), 0644), 0);
    } else {
        const QString elsewhere = f_->path(QStringLiteral("elsewhere.record"));
        writeBytes(elsewhere, "Tallomo commit 1\nremove members.dat\nend\n");
        QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(), record.constData()), 0);
    }
    const QMap<QString, QByteArray> before = f_->snapshot();
    const ProgramRun run = import();
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(
                 QStringLiteral("tallomo: %1 cannot be read (%2)").arg(CommitRecordName, reason)),
             qPrintable(run.err));
    QVERIFY2(!run.err.contains(QLatin1String("another Tallomo")), qPrintable(run.err));
    QVERIFY2(run.err.endsWith(QStringLiteral("Nothing was saved.\n")), qPrintable(run.err));
    QCOMPARE(f_->snapshot(), before);
}

void TestPoolGuards::nothingIsWrittenThroughAPlantedLink_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::newRow("the lock's owner note") << LockOwnerFileName << 0;
    QTest::newRow("the lock itself") << LockFileName << 1;
}

// A link planted in a shared pool folder under a name Tallomo writes: the
// file it points to is never written, whatever the import does.
void TestPoolGuards::nothingIsWrittenThroughAPlantedLink() {
    QFETCH(QString, name);
    QFETCH(int, status);
    QTemporaryDir outside;
    const QString victim = QDir(outside.path()).filePath(QStringLiteral("victim.txt"));
    writeBytes(victim, "precious\n");
    QCOMPARE(::symlink(QFile::encodeName(victim).constData(),
                       QFile::encodeName(f_->path(name)).constData()),
             0);
    const ProgramRun run = import();
    QCOMPARE(run.status, status);
    if (status != 0)
        QCOMPARE(run.err, QStringLiteral("tallomo: %1 is a link, not a lock Tallomo made; remove "
                                         "it. Nothing was imported.\n")
                              .arg(f_->path(name)));
    QCOMPARE(readBytes(victim), QByteArray("precious\n"));
}

void TestPoolGuards::recordNeverRenamesALinkIntoPlace_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link to a file outside the pool") << "link";
    QTest::newRow("a pipe") << "fifo";
}

// A record that names a staged file Tallomo did not write: the staged name
// is discarded with a message, and the data file keeps its own contents.
void TestPoolGuards::recordNeverRenamesALinkIntoPlace() {
    QFETCH(QString, kind);
    QTemporaryDir outside;
    const QString foreign = QDir(outside.path()).filePath(QStringLiteral("members.dat"));
    writeBytes(foreign, crlf({"1", "\"Outsider\"", "0"}));
    const QString staged = f_->path(QStringLiteral("members.dat") + NewSuffix);
    const QByteArray stagedName = QFile::encodeName(staged);
    if (kind == QLatin1String("link"))
        QCOMPARE(::symlink(QFile::encodeName(foreign).constData(), stagedName.constData()), 0);
    else
        QCOMPARE(::mkfifo(stagedName.constData(), 0644), 0);
    writeBytes(f_->path(CommitRecordName), "Tallomo commit 1\nput 1 members.dat\nend\n");
    const QByteArray members = readBytes(f_->path(QStringLiteral("members.dat")));

    const ProgramRun run = import();
    QVERIFY2(
        run.err.contains(QStringLiteral("tallomo: members.dat") + NewSuffix + QLatin1Char('\n')),
        qPrintable(run.err));
    QCOMPARE(run.out, Imported);
    QCOMPARE(run.status, 0);
    QVERIFY(!QFileInfo(f_->path(QStringLiteral("members.dat"))).isSymLink());
    QCOMPARE(readBytes(f_->path(QStringLiteral("members.dat"))), members);
    QVERIFY(!QFileInfo::exists(staged));
    QVERIFY(!QFileInfo::exists(f_->path(CommitRecordName)));
}

QTEST_GUILESS_MAIN(TestPoolGuards)
#include "tst_poolguards.moc"
