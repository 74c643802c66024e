#include "core/arrayindex.h"
#include "core/backups.h"
#include "core/filebytes.h"
#include "core/filecommit.h"
#include "core/poolchanges.h"
#include "core/poolrules.h"
#include "support/faultyfs.h"
#include "support/poolbuilder.h"
#include "support/poolchecks.h"
#include "support/scratchdisk.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Everything stored in a pool, as text: two pools with the same snapshot
// hold the same drivers, races, members, picks of every member and results.
QStringList snapshot(const PoolData& pool) {
    QStringList out;
    for (int d = 0; d <= pool.DriverCount; ++d)
        out << QStringLiteral("driver ") + pool.DriverName[at(d)];
    out << pool.SeasonDate.toString(Qt::ISODate);
    for (int r = 0; r < pool.RaceCount; ++r)
        out << QStringLiteral("race %1 %2").arg(pool.RaceName[at(r)], pool.RaceDateText[at(r)]);
    out << QStringLiteral("default %1 last %2").arg(pool.DefaultMember).arg(pool.LastResultRace);
    auto entryText = [&](const RaceEntry& e) {
        QStringList v;
        for (const qint16 d : e.places)
            v << pool.DriverName[at(d)];
        v << QString::number(e.speed) << pool.DriverName[at(e.halfWay)]
          << pool.DriverName[at(e.lapLeader)] << QString::number(e.leadLap);
        return v.join(QLatin1Char('|'));
    };
    for (int m = 0; m < pool.MemberCount; ++m) {
        out << QStringLiteral("member ") + pool.MemberName[at(m)];
        for (int r = 0; r < MaxRaces; ++r)
            out << entryText(predictionOf(pool, r, m));
    }
    for (int r = 0; r <= pool.LastResultRace; ++r)
        out << QStringLiteral("result ") + entryText(resultOf(pool, r));
    for (const qint32 points : pool.PlacePoints)
        out << QString::number(points);
    return out;
}

// Four drivers, five races (0..2 with results), four members with their own picks.
std::unique_ptr<PoolData> writeFixture(const QString& dir) {
    auto pool = makePool(4, 5, 4);
    fillPool(*pool, 2);
    writePoolFiles(dir, *pool);
    return pool;
}

QStringList leftovers(const QString& dir) {
    QStringList found;
    for (const QString& name : filesIn(dir)) {
        if (name.contains(QLatin1String(".tallomo-")) || name.startsWith(QLatin1String("tallomo-")))
            found << name;
    }
    return found;
}

// One user action of each kind that commits several files (and one that commits one).
ChangeOutcome runChange(const QString& change, PoolFolder& folder, PoolData& pool) {
    auto members = [&](const QVector<int>& origins) {
        return saveMemberList(folder, pool, keptMembers(pool, origins), 0);
    };
    if (change == QLatin1String("members OK, first deleted") ||
        change == QLatin1String("members OK, first deleted, two files linked by hand"))
        return members({1, 2, 3});
    if (change == QLatin1String("members OK, middle deleted"))
        return members({0, 1, 3});
    if (change == QLatin1String("members OK, cleared then two added"))
        return members({-1, -1});
    if (change == QLatin1String("drivers OK, one added that sorts first"))
        return saveDriverList(folder, pool,
                              {"Aaron Able", "Driver 1", "Driver 2", "Driver 3", "Driver 4"},
                              {-1, 0, 1, 2, 3});
    if (change == QLatin1String("schedule OK, a raced race deleted")) {
        QVector<ScheduleEntry> races;
        for (const int o : {0, 2, 3, 4})
            races.push_back({pool.RaceName[at(o)], pool.RaceDateText[at(o)], o});
        return saveSchedule(folder, pool, pool.SeasonDate, races);
    }
    if (change == QLatin1String("picks saved"))
        return savePredictions(folder, pool, 1, ownPicks(pool, 33));
    if (change == QLatin1String("picks imported for every member")) {
        QVector<RacePicks> picks;
        for (int m = 0; m < pool.MemberCount; ++m)
            picks.push_back({m, 0, ownPicks(pool, 20 + m)[0]});
        return savePredictionsOfMany(folder, pool, picks);
    }
    qFatal("unknown change %s", qPrintable(change));
}

// The real file system, with a hook run before a step: what another
// program or a failing disk does at that moment.
class HookedFileSystem : public FileSystem {
public:
    std::function<void()> beforeLink;   // before each link (old names, after staging)
    std::function<void()> beforeRename; // before each rename

    FsStatus link(const QString& from, const QString& to) override {
        if (beforeLink)
            beforeLink();
        return FileSystem::link(from, to);
    }
    FsStatus rename(const QString& from, const QString& to) override {
        if (beforeRename)
            beforeRename();
        return FileSystem::rename(from, to);
    }
};

// Another program syncs the file system holding dir, through its own
// descriptor, and so is the first to hear of a write-back failure.
void otherProgramSyncs(const QString& dir) {
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

const QString DriversAdded = QStringLiteral("drivers OK, one added that sorts first");

// The fixture for a change; two member files made one by a hard link where
// the change says so (the moved names then cannot tell by the link whether
// they were renamed, and must still end whole).
std::unique_ptr<PoolData> prepareFixture(const QString& change, const QString& dir) {
    auto pool = writeFixture(dir);
    if (!change.endsWith(QLatin1String("linked by hand")))
        return pool;
    const QDir folder(dir);
    QFile::remove(folder.filePath(memberFileName(2)));
    if (::link(QFile::encodeName(folder.filePath(memberFileName(1))).constData(),
               QFile::encodeName(folder.filePath(memberFileName(2))).constData()) != 0)
        qFatal("cannot link the member files");
    return loadFrom(dir);
}

const QStringList MultiFileChanges = {"members OK, first deleted",
                                      "members OK, first deleted, two files linked by hand",
                                      "members OK, middle deleted",
                                      "members OK, cleared then two added",
                                      "drivers OK, one added that sorts first",
                                      "schedule OK, a raced race deleted",
                                      "picks saved"};

} // namespace

class TestFileCommit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stepsInPartsRunOnce_data();
    void stepsInPartsRunOnce();
    void stopAfterEveryStep_data();
    void stopAfterEveryStep();
    void failingDevice_data();
    void failingDevice();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void puttingBackFails_data();
    void puttingBackFails();
    void record_data();
    void record();
    void recoveryLeavesUnrelatedFiles();
    void recoveryWithoutTheKeptCopy();
    void recoveryRenamesOnlyPlainFiles_data();
    void recoveryRenamesOnlyPlainFiles();
    void withoutHardLinks_data();
    void withoutHardLinks();
    void staleStagedCopies_data();
    void staleStagedCopies();
    void writeBackFailureAnotherSyncSawFirst();
    void failedUndoOnARealDiskStopsThePool();
};

void TestFileCommit::stepsInPartsRunOnce_data() {
    QTest::addColumn<bool>("concurrent");
    QTest::addColumn<int>("count");
    for (const int count : {0, 1, 63, 64, 65, 1001}) {
        QTest::addRow("real file system, %d steps", count) << true << count;
        QTest::addRow("one thread, %d steps", count) << false << count;
    }
}

// The steps a change spreads over threads (reads, status calls) each run
// exactly once; on a file system called from one thread they run in order.
void TestFileCommit::stepsInPartsRunOnce() {
    QFETCH(bool, concurrent);
    QFETCH(int, count);
    HookedFileSystem oneThread;
    const FileSystem& fs = concurrent ? realFileSystem() : oneThread;
    const auto runs = std::make_unique<std::atomic<int>[]>(static_cast<size_t>(count));
    std::vector<qsizetype> order;
    forEachInParts(fs, count, [&](qsizetype i) {
        ++runs[static_cast<size_t>(i)];
        if (!concurrent)
            order.push_back(i);
    });
    for (int i = 0; i < count; ++i)
        QVERIFY2(runs[static_cast<size_t>(i)] == 1, qPrintable(QString::number(i)));
    if (!concurrent) {
        std::vector<qsizetype> expected(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            expected[static_cast<size_t>(i)] = i;
        QVERIFY(order == expected);
    }
}

void TestFileCommit::stopAfterEveryStep_data() {
    QTest::addColumn<QString>("change");
    for (const QString& change : MultiFileChanges)
        QTest::newRow(qPrintable(change)) << change;
}

// The machine stops after each single file step in turn; the next start
// finds the pool entirely as before or entirely as after, every member with
// exactly its own picks, and no temporary file left.
void TestFileCommit::stopAfterEveryStep() {
    QFETCH(QString, change);
    // The next start recovers and loads the real files without waiting for the disk.
    const auto quiet = std::make_shared<FaultyFileSystem>();

    QStringList before, after;
    int total = 0;
    {
        QTemporaryDir dir;
        auto pool = prepareFixture(change, dir.path());
        before = snapshot(*loadFrom(dir.path(), quiet));
        auto fs = std::make_shared<FaultyFileSystem>();
        PoolFolder folder(dir.path(), fs);
        const ChangeOutcome out = runChange(change, folder, *pool);
        QVERIFY2(out.ok, qPrintable(out.message));
        total = fs->steps();
        after = snapshot(*loadFrom(dir.path(), quiet));
        QCOMPARE(snapshot(*pool), after);
        QVERIFY(before != after);
    }
    QVERIFY(total > 3);

    int sawBefore = 0, sawAfter = 0;
    for (int stop = 0; stop < total; ++stop) {
        const QString where = QStringLiteral("stopped after %1 of %2 steps").arg(stop).arg(total);
        QTemporaryDir dir;
        auto pool = prepareFixture(change, dir.path());
        const QStringList memory = snapshot(*pool);
        auto fs = std::make_shared<FaultyFileSystem>();
        fs->stopAfter = stop;
        PoolFolder folder(dir.path(), fs);
        const ChangeOutcome out = runChange(change, folder, *pool);
        // Memory follows only a commit that was carried out.
        QVERIFY2(snapshot(*pool) == (out.ok ? after : memory), qPrintable(where));
        if (!out.ok)
            QVERIFY2(!out.message.isEmpty(), qPrintable(where));

        const QStringList loaded = snapshot(*loadFrom(dir.path(), quiet));
        QVERIFY2(loaded == before || loaded == after, qPrintable(where));
        if (out.ok || out.message.contains(QLatin1String("Nothing was changed")))
            QVERIFY2(loaded == (out.ok ? after : before), qPrintable(where + ": " + out.message));
        QVERIFY2(leftovers(dir.path()).isEmpty(),
                 qPrintable(where + ": " + leftovers(dir.path()).join(QLatin1Char(' '))));
        QCOMPARE(snapshot(*loadFrom(dir.path(), quiet)), loaded);
        (loaded == before ? sawBefore : sawAfter)++;
    }
    QVERIFY(sawBefore > 0);
    QVERIFY(change == QLatin1String("picks saved") || sawAfter > 0);
}

void TestFileCommit::failingDevice_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("named");

    QTest::newRow("picks saved, the disk full at write")
        << "picks saved"
        << "write"
        << "00000001.PRD.tallomo-new" << ENOSPC << "00000001.PRD";
    QTest::newRow("picks saved, the disk full at sync")
        << "picks saved"
        << "sync"
        << "00000001.PRD.tallomo-new" << ENOSPC << "00000001.PRD";
    QTest::newRow("picks saved, an I/O error at close")
        << "picks saved"
        << "close"
        << "00000001.PRD.tallomo-new" << EIO << "00000001.PRD";
    QTest::newRow("members OK, the disk full writing members.dat")
        << "members OK, first deleted"
        << "write"
        << "members.dat.tallomo-new" << ENOSPC << "members.dat";
    QTest::newRow("members OK, the disk full writing the archive")
        << "members OK, first deleted"
        << "write"
        << "X0000000.PRD.tallomo-new" << ENOSPC << "X0000000.PRD";
    QTest::newRow("members OK, an I/O error closing the archive")
        << "members OK, first deleted"
        << "close"
        << "X0000000.PRD.tallomo-new" << EIO << "X0000000.PRD";
    QTest::newRow("drivers OK, the disk full writing a prediction file")
        << "drivers OK, one added that sorts first"
        << "write"
        << "00000002.PRD.tallomo-new" << ENOSPC << "00000002.PRD";
    QTest::newRow("drivers OK, a write-back error syncing the new files")
        << "drivers OK, one added that sorts first"
        << "syncfs"
        << "" << EIO << "drivers.dat (and 5 more files)";
    QTest::newRow("members OK, a write-back error syncing its two new files")
        << "members OK, first deleted"
        << "syncfs"
        << "" << EIO << "X0000000.PRD (and 1 more file):";
    QTest::newRow("drivers OK, the intent record cannot be written")
        << "drivers OK, one added that sorts first"
        << "write"
        << "tallomo-commit.record" << ENOSPC << "tallomo-commit.record";
    QTest::newRow("schedule OK, the disk full writing results.dat")
        << "schedule OK, a raced race deleted"
        << "write"
        << "results.dat.tallomo-new" << ENOSPC << "results.dat";
    QTest::newRow("members OK, the backup cannot be made") << "members OK, first deleted"
                                                           << "mkdir"
                                                           << "Backups" << ENOSPC << "Backups";
}

// A device that fails a write, sync or close: the change is cancelled, every
// old file is byte-equal, memory is unchanged and the message names the file.
void TestFileCommit::failingDevice() {
    QFETCH(QString, change);
    QFETCH(QString, op);
    QFETCH(QString, file);
    QFETCH(int, error);
    QFETCH(QString, named);

    QTemporaryDir dir;
    auto pool = writeFixture(dir.path());
    const QMap<QString, QByteArray> old = contents(dir.path());
    const QStringList memory = snapshot(*pool);
    auto fs = std::make_shared<FaultyFileSystem>();
    bool failed = false;
    fs->fault = [&](const QString& step, const QString& path) {
        if (step == op && (file.isEmpty() || path == file)) {
            failed = true;
            return error;
        }
        return 0;
    };
    PoolFolder folder(dir.path(), fs);
    const ChangeOutcome out = runChange(change, folder, *pool);
    QVERIFY(failed);
    QVERIFY(!out.ok);
    QVERIFY2(out.message.contains(named), qPrintable(out.message));
    QVERIFY2(out.message.contains(QString::fromLocal8Bit(std::strerror(error))),
             qPrintable(out.message));
    QVERIFY2(out.message.endsWith(QLatin1String("Nothing was changed.")), qPrintable(out.message));
    QCOMPARE(snapshot(*pool), memory);
    QCOMPARE(contents(dir.path()), old);
}

void TestFileCommit::fileSizeLimit_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("named");
    QTest::newRow("picks saved") << "picks saved"
                                 << "00000001.PRD";
    QTest::newRow("drivers OK rewriting every prediction file")
        << "drivers OK, one added that sorts first"
        << "00000000.PRD";
}

// A real device that fails: a child process writes under a file-size limit
// (SIGXFSZ ignored, so writes fail with EFBIG instead of ending it).
void TestFileCommit::fileSizeLimit() {
    QFETCH(QString, change);
    QFETCH(QString, named);
    QTemporaryDir dir;
    writeFixture(dir.path());
    const QMap<QString, QByteArray> old = contents(dir.path());

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Only plain checks here: the exit code reports to the parent.
        auto pool = loadFrom(dir.path());
        const QStringList memory = snapshot(*pool);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024}; // smaller than a prediction file
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(10);
        PoolFolder folder(dir.path());
        const ChangeOutcome out = runChange(change, folder, *pool);
        if (out.ok)
            ::_exit(11);
        if (!out.message.contains(named) ||
            !out.message.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
            ::_exit(12);
        if (snapshot(*pool) != memory)
            ::_exit(13);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(contents(dir.path()), old);
}

void TestFileCommit::puttingBackFails_data() {
    QTest::addColumn<bool>("markerFails");
    QTest::addColumn<QString>("onDisk");
    QTest::addColumn<bool>("endsAsAfter");
    QTest::newRow("the old files cannot be renamed back")
        << false << "puts the old files back" << false;
    QTest::newRow("the record cannot be marked for undoing either")
        << true << "finishes the change" << true;
}

// A rename fails half-way and every later rename fails too: the message says
// what is on disk instead of "Nothing was changed", and the next start
// brings the pool to one whole state, as the message said.
void TestFileCommit::puttingBackFails() {
    QFETCH(bool, markerFails);
    QFETCH(QString, onDisk);
    QFETCH(bool, endsAsAfter);

    QTemporaryDir dir;
    auto pool = writeFixture(dir.path());
    const QStringList before = snapshot(*pool);
    QStringList after;
    {
        QTemporaryDir other;
        auto copy = writeFixture(other.path());
        PoolFolder folder(other.path(), std::make_shared<FaultyFileSystem>());
        QVERIFY(runChange(QStringLiteral("members OK, first deleted"), folder, *copy).ok);
        after = snapshot(*copy);
    }
    auto fs = std::make_shared<FaultyFileSystem>();
    fs->failRenamesFrom(QStringLiteral("00000001.PRD"), markerFails);
    PoolFolder folder(dir.path(), fs);
    const ChangeOutcome out = runChange(QStringLiteral("members OK, first deleted"), folder, *pool);
    QVERIFY(!out.ok);
    QVERIFY2(out.message.contains(QLatin1String("00000001.PRD")), qPrintable(out.message));
    QVERIFY2(out.message.contains(onDisk), qPrintable(out.message));
    QVERIFY(!out.message.contains(QLatin1String("Nothing was changed")));
    QCOMPARE(snapshot(*pool), before);
    QCOMPARE(snapshot(*loadFrom(dir.path())), endsAsAfter ? after : before);
    QCOMPARE(leftovers(dir.path()), QStringList());
}

void TestFileCommit::record_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("undo");
    QTest::addColumn<int>("entries");

    const QByteArray body = "Tallomo commit 1\nput 1 members.dat\nput 0 X0000000.PRD\n"
                            "remove 00000003.PRD\n";
    QTest::newRow("complete") << body + "end\n" << true << true << false << 3;
    QTest::newRow("marked for undoing") << body + "end\nundo\n" << true << true << true << 3;
    QTest::newRow("cut before its end") << body << true << false << false << 3;
    QTest::newRow("cut inside a line") << body + "put 1 000" << true << false << false << 3;
    QTest::newRow("a name with a folder in it")
        << QByteArray("Tallomo commit 1\nput 1 ../members.dat\nend\n") << false << false << false
        << 0;
    QTest::newRow("a name that is the folder itself")
        << QByteArray("Tallomo commit 1\nremove ..\nend\n") << false << false << false << 0;
    QTest::newRow("old files in a backup, two files moved straight")
        << QByteArray("Tallomo commit 1\nold Backups/2026-12-21 09.00.00\n"
                      "move 1 00000001.PRD/00000000.PRD\nmove 0 00000002.PRD/00000005.PRD\n") +
               body.mid(17) + "end\n"
        << true << true << false << 3;
    QTest::newRow("a move without a folder of old files")
        << QByteArray("Tallomo commit 1\nmove 1 00000001.PRD/00000000.PRD\nend\n") << false << false
        << false << 0;
    QTest::newRow("a folder of old files outside the pool")
        << QByteArray("Tallomo commit 1\nold ../elsewhere\nmove 1 00000001.PRD/00000000.PRD\n"
                      "end\n")
        << false << false << false << 0;
    QTest::newRow("a move to a name with a folder in it")
        << QByteArray("Tallomo commit 1\nold Backups/b\nmove 1 00000001.PRD/../x\nend\n") << false
        << false << false << 0;
    QTest::newRow("not a record") << QByteArray("hello\n") << false << false << false << 0;
    QTest::newRow("junk after the end") << body + "end\nremove members.dat\n"
                                        << false << false << false << 0;
}

// The intent record reads back as written; a torn one is incomplete, and a
// name that reaches outside the folder makes it no record at all.
void TestFileCommit::record() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, parsed);
    QFETCH(bool, complete);
    QFETCH(bool, undo);
    QFETCH(int, entries);
    CommitRecord record;
    QCOMPARE(parseCommitRecord(bytes, record), parsed);
    if (!parsed)
        return;
    QCOMPARE(record.complete, complete);
    QCOMPARE(record.undo, undo);
    QCOMPARE(record.puts.size() + record.removes.size(), entries);
    if (complete) {
        QCOMPARE(commitRecordBytes(record), bytes);
        QCOMPARE(record.puts.at(0).existed, true);
        QCOMPARE(record.puts.at(1).existed, false);
    }
}

// Recovery touches only its own temporary files and the files its record names.
void TestFileCommit::recoveryLeavesUnrelatedFiles() {
    QTemporaryDir dir;
    writeBytes(dir.filePath(QStringLiteral("notes.txt")), "mine");
    writeBytes(dir.filePath(QStringLiteral("members.dat.tallomo-new")), "1\r\n\"New\"\r\n0\r\n");
    writeBytes(dir.filePath(QStringLiteral("members.dat")), "1\r\n\"Old\"\r\n0\r\n");
    // A record cut short: its temporary file goes, the data file stays.
    writeBytes(dir.filePath(CommitRecordName), "Tallomo commit 1\nput 1 members.dat\n");
    RecoveryOutcome outcome = recoverCommit(realFileSystem(), dir.path());
    QVERIFY(outcome.ok);
    QVERIFY(outcome.found);
    QCOMPARE(filesIn(dir.path()), (QStringList{"members.dat", "notes.txt"}));
    QCOMPARE(readBytes(dir.filePath(QStringLiteral("members.dat"))),
             QByteArray("1\r\n\"Old\"\r\n0\r\n"));

    // A complete record is finished.
    writeBytes(dir.filePath(QStringLiteral("members.dat.tallomo-new")), "1\r\n\"New\"\r\n0\r\n");
    writeBytes(dir.filePath(CommitRecordName), "Tallomo commit 1\nput 1 members.dat\nend\n");
    QVERIFY(commitPending(realFileSystem(), dir.path()));
    outcome = recoverCommit(realFileSystem(), dir.path());
    QVERIFY(outcome.ok);
    QCOMPARE(filesIn(dir.path()), (QStringList{"members.dat", "notes.txt"}));
    QCOMPARE(readBytes(dir.filePath(QStringLiteral("members.dat"))),
             QByteArray("1\r\n\"New\"\r\n0\r\n"));
    QVERIFY(!commitPending(realFileSystem(), dir.path()));
    QCOMPARE(recoverCommit(realFileSystem(), dir.path()).found, false);
}

// A straight move tells by the kept copy whether it ran; with that copy gone
// (a backup folder deleted by hand after a crash) recovery renames nothing
// and says which file it could not settle, so the pool opens read-only.
void TestFileCommit::recoveryWithoutTheKeptCopy() {
    QTemporaryDir dir;
    writeBytes(dir.filePath(QStringLiteral("00000000.PRD")), "zero");
    writeBytes(dir.filePath(QStringLiteral("00000001.PRD")), "one");
    writeBytes(dir.filePath(CommitRecordName),
               "Tallomo commit 1\nold Backups/gone\nmove 1 00000001.PRD/00000000.PRD\n"
               "remove 00000001.PRD\nend\n");
    const RecoveryOutcome outcome = recoverCommit(realFileSystem(), dir.path());
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.message.contains(QLatin1String("00000001.PRD")), qPrintable(outcome.message));
    QCOMPARE(readBytes(dir.filePath(QStringLiteral("00000000.PRD"))), QByteArray("zero"));
    QCOMPARE(readBytes(dir.filePath(QStringLiteral("00000001.PRD"))), QByteArray("one"));
}

void TestFileCommit::recoveryRenamesOnlyPlainFiles_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QString>("kind");
    const QByteArray finish = "Tallomo commit 1\nput 1 members.dat\nput 1 results.dat\nend\n";
    const QByteArray undo = "Tallomo commit 1\nput 1 members.dat\nput 1 results.dat\nend\nundo\n";
    QTest::newRow("a staged link to a file outside") << finish << "members.dat.tallomo-new"
                                                     << "link";
    QTest::newRow("a staged pipe") << finish << "members.dat.tallomo-new"
                                   << "fifo";
    QTest::newRow("an old name that is a link, being undone") << undo << "members.dat.tallomo-old"
                                                              << "link";
}

// A record names a staged or old file that is no plain file (a link someone
// planted, a pipe): it is removed and named, never renamed into place; the
// record's other files are carried out as recorded.
void TestFileCommit::recoveryRenamesOnlyPlainFiles() {
    QFETCH(QByteArray, record);
    QFETCH(QString, planted);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QByteArray members = crlf({"1", "\"Own\"", "0"});
    writeBytes(dir.filePath(QStringLiteral("members.dat")), members);
    writeBytes(dir.filePath(QStringLiteral("results.dat")), "0\r\n");
    writeBytes(dir.filePath(QStringLiteral("results.dat.tallomo-new")), "-1\r\n");
    const QString foreign = QDir(outside.path()).filePath(QStringLiteral("members.dat"));
    writeBytes(foreign, crlf({"1", "\"Outsider\"", "0"}));
    const QByteArray path = QFile::encodeName(dir.filePath(planted));
    if (kind == QLatin1String("link"))
        QCOMPARE(::symlink(QFile::encodeName(foreign).constData(), path.constData()), 0);
    else
        QCOMPARE(::mkfifo(path.constData(), 0644), 0);
    writeBytes(dir.filePath(CommitRecordName), record);

    const RecoveryOutcome outcome = recoverCommit(realFileSystem(), dir.path());
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    QCOMPARE(outcome.discarded, QStringList{planted});
    QVERIFY(!QFileInfo(dir.filePath(QStringLiteral("members.dat"))).isSymLink());
    QCOMPARE(readBytes(dir.filePath(QStringLiteral("members.dat"))), members);
    QCOMPARE(readBytes(dir.filePath(QStringLiteral("results.dat"))),
             QByteArray(record.endsWith("undo\n") ? "0\r\n" : "-1\r\n"));
    QCOMPARE(filesIn(dir.path()), (QStringList{"members.dat", "results.dat"}));
    QCOMPARE(readBytes(foreign), crlf({"1", "\"Outsider\"", "0"}));
}

void TestFileCommit::withoutHardLinks_data() {
    stopAfterEveryStep_data();
}

// On a file system without hard links (a FAT stick, some network shares)
// moved files, old copies and backups are copied instead, with the same outcome.
void TestFileCommit::withoutHardLinks() {
    QFETCH(QString, change);
    QStringList after;
    {
        QTemporaryDir dir;
        auto pool = prepareFixture(change, dir.path());
        PoolFolder folder(dir.path(), std::make_shared<FaultyFileSystem>());
        QVERIFY(runChange(change, folder, *pool).ok);
        after = snapshot(*loadFrom(dir.path()));
    }
    QTemporaryDir dir;
    auto pool = prepareFixture(change, dir.path());
    const QMap<QString, QByteArray> old = contents(dir.path());
    auto fs = std::make_shared<FaultyFileSystem>();
    fs->fault = [](const QString& op, const QString&) {
        return op == QLatin1String("link") ? EPERM : 0;
    };
    PoolFolder folder(dir.path(), fs);
    const ChangeOutcome out = runChange(change, folder, *pool);
    QVERIFY2(out.ok, qPrintable(out.message));
    QCOMPARE(snapshot(*pool), after);
    QCOMPARE(snapshot(*loadFrom(dir.path())), after);
    QCOMPARE(leftovers(dir.path()), QStringList());
    if (!out.backupFolder.isEmpty()) {
        const QString backup = dir.filePath(out.backupFolder);
        for (const QString& name : filesIn(backup)) {
            if (name != BackupRecordName)
                QCOMPARE(readBytes(QDir(backup).filePath(name)), old.value(name));
        }
    }
}

void TestFileCommit::staleStagedCopies_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("stillReadOnly"); // at the next start
    for (const QString change :
         {"picks imported for every member", "drivers OK, one added that sorts first",
          "members OK, first deleted"}) {
        QTest::addRow("%s, the disk writable again at the next start", qPrintable(change))
            << change << false;
        QTest::addRow("%s, the disk still read-only at the next start", qPrintable(change))
            << change << true;
    }
}

// A write-back error (EIO) at the commit's sync, after which the disk turns
// read-only, as a file system does when its journal fails: the commit
// cannot remove what it staged. The pool stays as it was; the next start
// removes the staged copies without a word, or names each one it could not
// remove.
void TestFileCommit::staleStagedCopies() {
    QFETCH(QString, change);
    QFETCH(bool, stillReadOnly);
    QTemporaryDir dir;
    auto pool = writeFixture(dir.path());
    const QStringList before = snapshot(*pool);
    auto fs = std::make_shared<FaultyFileSystem>();
    auto readOnly = std::make_shared<bool>(false);
    fs->fault = [readOnly](const QString& op, const QString&) {
        if (op == QLatin1String("syncfs") && !*readOnly) {
            *readOnly = true;
            return EIO;
        }
        return *readOnly ? EROFS : 0;
    };
    {
        PoolFolder folder(dir.path(), fs);
        const ChangeOutcome out = runChange(change, folder, *pool);
        QVERIFY(*readOnly);
        QVERIFY2(out.message.endsWith(QLatin1String("Nothing was changed.")),
                 qPrintable(out.message));
    }
    const QStringList staged = leftovers(dir.path()).filter(NewSuffix);
    QVERIFY(!staged.isEmpty());

    if (!stillReadOnly)
        fs->fault = nullptr;
    QStringList messages;
    QCOMPARE(snapshot(*loadFrom(dir.path(), fs, &messages)), before);
    if (!stillReadOnly) {
        QCOMPARE(messages, QStringList());
        QCOMPARE(leftovers(dir.path()), QStringList());
        return;
    }
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QLatin1String("could not remove")),
             qPrintable(messages.first()));
    for (const QString& name : staged)
        QVERIFY2(messages.first().contains(name + QStringLiteral(" (") +
                                           QString::fromLocal8Bit(std::strerror(EROFS))),
                 qPrintable(messages.first()));
}

// An import rewrites every prediction file on a disk that runs out of space
// for a moment: the new files' write-back fails, another program's sync is
// the first to hear of it, and then the space is back. The commit still
// learns of the failure, reports it and leaves every old file, as the disk
// holds them after the page cache is gone.
void TestFileCommit::writeBackFailureAnotherSyncSawFirst() {
    QString message;
    const int status = runOnScratchDisk(
        [](ScratchDisk& disk) -> QString {
            const QString dir = disk.root() + QStringLiteral("/pool");
            if (!QDir().mkpath(dir))
                return QStringLiteral("no pool folder");
            auto pool = writeFixture(dir);
            if (!disk.remount())
                return QStringLiteral("the scratch disk did not mount again");
            const QStringList before = snapshot(*loadFrom(dir));
            if (!disk.fillBacking())
                return QStringLiteral("the scratch disk's backing could not be filled");
            auto fs = std::make_shared<HookedFileSystem>();
            // Once every new file is written, before the commit syncs.
            fs->beforeLink = [&] {
                otherProgramSyncs(dir);
                disk.freeBacking(); // the moment passes: the record would reach the disk
            };
            PoolFolder folder(dir, fs);
            QVector<RacePicks> picks;
            for (int m = 0; m < pool->MemberCount; ++m)
                picks.push_back({m, 0, ownPicks(*pool, 20 + m)[0]});
            const ChangeOutcome out = savePredictionsOfMany(folder, *pool, picks);
            disk.freeBacking();
            if (!disk.remount())
                return QStringLiteral("the scratch disk did not mount again");
            const QStringList loaded = snapshot(*loadFrom(dir));
            if (out.ok)
                return QStringLiteral("the import reported success; after a remount the pool %1")
                    .arg(loaded == before ? QStringLiteral("is as before")
                                          : QStringLiteral("has lost data"));
            if (!out.message.contains(QLatin1String("Nothing was changed")))
                return QStringLiteral("unexpected message: ") + out.message;
            if (loaded != before)
                return QStringLiteral("the old files did not stay as they were");
            if (const QStringList left = leftovers(dir); !left.isEmpty())
                return QStringLiteral("left in the folder: ") + left.join(QStringLiteral(", "));
            return {};
        },
        message);
    if (status == ScratchDiskUnavailable)
        QSKIP(qPrintable(message));
    QVERIFY2(status == 0, qPrintable(message));
}

// The disk turns read-only just as Drivers OK starts renaming, so the
// commit can neither finish nor undo. Once the disk is writable again the
// next save is refused (memory no longer matches the disk), and the next
// start finishes Drivers OK: every member keeps its own picks.
void TestFileCommit::failedUndoOnARealDiskStopsThePool() {
    QString message;
    const int status = runOnScratchDisk(
        [](ScratchDisk& disk) -> QString {
            const QString dir = disk.root() + QStringLiteral("/pool");
            const QString other = disk.root() + QStringLiteral("/other");
            if (!QDir().mkpath(dir) || !QDir().mkpath(other))
                return QStringLiteral("no pool folder");
            auto pool = writeFixture(dir);
            auto copy = writeFixture(other);
            PoolFolder otherFolder(other);
            if (!runChange(DriversAdded, otherFolder, *copy).ok)
                return QStringLiteral("Drivers OK failed on a working disk");
            const QStringList after = snapshot(*copy);

            auto fs = std::make_shared<HookedFileSystem>();
            fs->beforeRename = [&] { disk.setReadOnly(true); };
            PoolFolder folder(dir, fs);
            const ChangeOutcome out = runChange(DriversAdded, folder, *pool);
            fs->beforeRename = nullptr;
            if (!disk.setReadOnly(false))
                return QStringLiteral("the scratch disk stayed read-only");
            if (out.ok || !folder.stopped())
                return QStringLiteral("the pool did not stop: ") + out.message;
            const ChangeOutcome next = runChange(QStringLiteral("picks saved"), folder, *pool);
            if (next.ok || !next.message.contains(QLatin1String("start it again")))
                return QStringLiteral("the next save was not refused: ") + next.message;
            if (!disk.remount())
                return QStringLiteral("the scratch disk did not mount again");
            const QStringList loaded = snapshot(*loadFrom(dir));
            if (loaded != after)
                return QStringLiteral("the next start did not finish Drivers OK");
            return {};
        },
        message);
    if (status == ScratchDiskUnavailable)
        QSKIP(qPrintable(message));
    QVERIFY2(status == 0, qPrintable(message));
}

QTEST_GUILESS_MAIN(TestFileCommit)
#include "tst_filecommit.moc"
