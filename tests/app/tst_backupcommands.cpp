// tallomo backups and tallomo restore through the real program: the list,
// a restore and its dry run, the pool lock, and the refusals.

#include "core/arrayindex.h"
#include "core/backups.h"
#include "core/datafiles.h"
#include "core/poolchanges.h"
#include "core/poolfolder.h"
#include "core/poollock.h"
#include "support/poolbuilder.h"
#include "support/poolchecks.h"
#include "support/programrun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// A pool whose first member was deleted by a Members OK, so that Backups/
// holds the member list and the picks as they were.
struct Fixture {
    // Removed with everything in it when the fixture goes out of scope, so each test that makes a
    // Fixture starts from a pool of its own.
    QTemporaryDir dir;
    QMap<QString, QByteArray> before;
    QMap<QString, QByteArray> after;
    QString backup;

    Fixture() {
        auto pool = makePool(4, 5, 3);
        fillPool(*pool, 2);
        writePoolFiles(dir.path(), *pool);
        before = contents(dir.path());
        PoolFolder folder(dir.path());
        // Indexes count from 0: keeping 1 and 2 of the three members drops index 0, which is
        // Member 1. The save itself makes the backup that the tests list and restore.
        const ChangeOutcome out = saveMemberList(folder, *pool, keptMembers(*pool, {1, 2}), 0);
        // A QVERIFY here would only return from the constructor and let the test go on with a
        // half-made fixture, so a failed save ends the whole run.
        if (!out.ok)
            qFatal("%s", qPrintable(out.message));
        after = contents(dir.path());
        // Drops the folder name and the slash after it, which leaves the bare name that the
        // program lists and that restore takes.
        backup = out.backupFolder.mid(BackupsFolder.size() + 1);
    }
};

} // namespace

// The tests share no state: they make their own temporary folders, change them in this process
// through the core functions, and then run the program as a separate process on the result.
class TestBackupCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsTheBackups();
    void listsASwappedCopyAsDamaged();
    void restorePutsTheBackupBack();
    void dryRunChangesNothing();
    void dryRunNamesEachRace();
    void refusals_data();
    void refusals();
    void helpNamesBothCommands();
};

void TestBackupCommands::listsTheBackups() {
    Fixture f;
    // A folder named like a backup but holding nothing. It must be listed as damaged, not passed
    // over.
    QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("Backups/2001-01-01 00.00.00 picks")));
    const ProgramRun run = runTallomo({"backups"}, f.dir.path());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    // The whole output is compared, so the order counts too: the newest backup comes first and the
    // one named for 2001 last.
    QCOMPARE(run.out,
             f.backup + QStringLiteral(": Members OK (deleted Member 1); members.dat and 3 "
                                       "prediction files\n"
                                       "2001-01-01 00.00.00 picks: damaged: It has no record of "
                                       "what it holds: it may have been cut short, or made by "
                                       "hand.\n"));
}

// A copy swapped for another file is found by the list as by a restore.
void TestBackupCommands::listsASwappedCopyAsDamaged() {
    Fixture f;
    const QString copy =
        QDir(f.dir.filePath(BackupsFolder + QLatin1Char('/') + f.backup)).filePath(files::Members);
    const QByteArray bytes = readBytes(copy);
    QVERIFY(QFile::remove(copy));
    QByteArray swapped = bytes;
    // One byte differs and the length stays the same, so comparing file sizes alone would not find
    // the swap.
    swapped[swapped.size() - 3] = 'x';
    writeBytes(copy, swapped);
    const ProgramRun run = runTallomo({"backups"}, f.dir.path());
    // A damaged backup is something to report, not a failure of the listing: the status stays 0.
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, f.backup + QStringLiteral(": damaged: Its copy of members.dat is damaged: it "
                                                "is not the file that was backed up.\n"));
}

// The pool's files are as before the Members OK again, and what the restore
// replaced is a backup of its own.
void TestBackupCommands::restorePutsTheBackupBack() {
    Fixture f;
    // The backup is named with its folder in front here and by its bare name in the dry run below;
    // restore takes both.
    const ProgramRun run = runTallomo({"restore", "Backups/" + f.backup}, f.dir.path());
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.startsWith(QStringLiteral("restored %1:\n").arg(f.backup)),
             qPrintable(run.out));
    QVERIFY(run.out.contains(QLatin1String("  The member list goes back to 3 members (now 2).\n")));
    // The first snapshot was taken before there was a backup and the folder now has two, so this
    // equality also relies on contents() leaving Backups out.
    QCOMPARE(contents(f.dir.path()), f.before);
    const QVector<BackupEntry> backups = listBackups(realFileSystem(), f.dir.path());
    QCOMPARE(backups.size(), 2);
    // The newest entry comes first, so this is the backup that the restore made of the files it
    // replaced.
    QCOMPARE(backups.first().kind, QStringLiteral("restore"));
    QVERIFY(run.out.contains(backups.first().name));
}

void TestBackupCommands::dryRunChangesNothing() {
    Fixture f;
    const QMap<QString, QByteArray> folder = folderSnapshot(f.dir.path());
    const ProgramRun run = runTallomo({"restore", f.backup, "--dry-run"}, f.dir.path());
    QCOMPARE(run.status, 0);
    QVERIFY(
        run.out.contains(QLatin1String("  These members come back with their picks: Member 1.\n")));
    // The closing line must be the last one, after the list of what would change.
    QVERIFY(run.out.endsWith(QLatin1String("nothing was changed (dry run)\n")));
    QCOMPARE(folderSnapshot(f.dir.path()), folder);
}

// A picks backup of a member who had none, restored after a Schedule OK
// swapped two races: the dry run says the picks go back by race name and
// names every race whose picks it removes.
void TestBackupCommands::dryRunNamesEachRace() {
    QTemporaryDir dir;
    auto pool = makePool(4, 3, 2);
    fillPool(*pool, -1);
    writePoolFiles(dir.path(), *pool);
    QString backup;
    {
        PoolFolder folder(dir.path());
        // Stores a season without picks for index 1, Member 2. The next save therefore backs up an
        // empty season, and that is the backup restored below.
        QVERIFY(savePredictions(folder, *pool, 1, emptySeason(pool->DriverCount)).ok);
        const ChangeOutcome out = savePredictions(folder, *pool, 1, ownPicks(*pool, 7));
        QVERIFY(out.ok);
        backup = out.backupFolder.mid(BackupsFolder.size() + 1);
        QVector<ScheduleEntry> races;
        // Puts race 2 before race 1. The third field is the race's index in the old schedule,
        // which ties the entry to the race it was.
        for (const int o : {1, 0, 2})
            races.push_back({pool->RaceName[at(o)], pool->RaceDateText[at(o)], o});
        QVERIFY(saveSchedule(folder, *pool, pool->SeasonDate, races).ok);
    }
    // The block above has ended, so this process no longer has its PoolFolder when the program
    // opens the same folder.
    const ProgramRun run = runTallomo({"restore", backup, "--dry-run"}, dir.path());
    QCOMPARE(run.status, 0);
    // The races are named in their present order, 2, 1, 3, and all three appear because the backup
    // has no picks for them.
    QCOMPARE(run.out, QStringLiteral("restoring %1 would change:\n"
                                     "  It was made under another schedule: its picks and results "
                                     "are put back by race name.\n"
                                     "  Member 2's picks for Race 2, Race 1 and Race 3 are "
                                     "removed.\n"
                                     "nothing was changed (dry run)\n")
                          .arg(backup));
}

// {backup} and {holder} stand for texts that exist only once a row's fixture is made; refusals()
// fills them in. Status 1 is a restore that was refused, 2 a command line that is wrong.
void TestBackupCommands::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    QTest::newRow("no such backup")
        << QStringList{"restore", "2001-01-01 00.00.00 members"} << "" << 1
        << "tallomo: cannot restore \"2001-01-01 00.00.00 members\": There "
           "is no backup named \"2001-01-01 00.00.00 members\" in Backups.\n";
    QTest::newRow("a name that is no backup's")
        << QStringList{"restore", "no such backup"} << "" << 1
        << "tallomo: cannot restore \"no such backup\": There is no backup named \"no such "
           "backup\" in Backups.\n";
    QTest::newRow("a damaged copy")
        << QStringList{"restore", "{backup}"} << "damage" << 1
        << "tallomo: cannot restore \"{backup}\": Its copy of members.dat "
           "is damaged: it is not the file that was backed up.\n";
    QTest::newRow("the pool held by another Tallomo")
        << QStringList{"restore", "{backup}"} << "lock" << 1
        << "tallomo: the pool is in use by {holder}; nothing was restored\n";
    QTest::newRow("no backup named") << QStringList{"restore"} << "" << 2
                                     << "tallomo: restore needs a BACKUP (see tallomo backups)\n";
    QTest::newRow("backups takes no argument")
        << QStringList{"backups", "all"} << "" << 2 << "tallomo: unexpected argument all\n";
}

// A refused restore changes nothing in the folder.
void TestBackupCommands::refusals() {
    QFETCH(QStringList, args);
    QFETCH(QString, setUp);
    QFETCH(int, status);
    QFETCH(QString, err);
    Fixture f;
    args.replaceInStrings(QStringLiteral("{backup}"), f.backup);
    err.replace(QStringLiteral("{backup}"), f.backup);
    // Made for each row but locked only in the "lock" row. It has to live to the end of the
    // function so that the pool is still held while the program runs.
    PoolLock lock(f.dir.path());
    if (setUp == QLatin1String("damage")) {
        const QString copy = QDir(f.dir.filePath(BackupsFolder + QLatin1Char('/') + f.backup))
                                 .filePath(files::Members);
        QVERIFY(QFile::remove(copy));
        writeBytes(copy, "9\r\n");
    } else if (setUp == QLatin1String("lock")) {
        QCOMPARE(lock.tryLock(), PoolLock::State::Taken);
        // Who holds it as the other run reads it: this process, its host and time.
        PoolLock other(f.dir.path());
        // A second lock object on the same folder is refused even within one process, and so can
        // tell who the holder is.
        QCOMPARE(other.tryLock(), PoolLock::State::HeldByOther);
        err.replace(QStringLiteral("{holder}"), other.holder().text());
    }
    // Taken after the damage or the lock is in place, so that the comparison at the end shows only
    // what the program did.
    const QMap<QString, QByteArray> folder = contents(f.dir.path());
    const ProgramRun run = runTallomo(args, f.dir.path());
    QCOMPARE(run.status, status);
    // A usage error is followed by a second line that points to --help, so only its start is
    // compared. The other messages must match in full.
    if (status == 2)
        QVERIFY2(run.err.startsWith(err), qPrintable(run.err));
    else
        QCOMPARE(run.err, err);
    QCOMPARE(contents(f.dir.path()), folder);
}

void TestBackupCommands::helpNamesBothCommands() {
    // An empty folder: help has to work where there is no pool.
    QTemporaryDir dir;
    const ProgramRun run = runTallomo({"--help"}, dir.path());
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains(QLatin1String("       tallomo backups [--pool DIR]\n")));
    QVERIFY(run.out.contains(
        QLatin1String("       tallomo restore BACKUP [--dry-run] [--pool DIR]\n")));
    // The leading line break ties the text to the start of a line in the list of commands, so a
    // mention elsewhere does not count.
    QVERIFY(run.out.contains(QLatin1String("\n  backups   lists the pool's backups")));
    QVERIFY(run.out.contains(QLatin1String("\n  restore   puts a backup's files back")));
}

// Runs the tests under a QCoreApplication, so they need no display. The moc file is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestBackupCommands)
#include "tst_backupcommands.moc"
