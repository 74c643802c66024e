#include "core/arrayindex.h"
#include "core/backups.h"
#include "core/filecommit.h"
#include "core/filesystem.h"
#include "core/poolchanges.h"
#include "core/pooleditor.h"
#include "core/poolrules.h"
#include "core/undochanges.h"
#include "support/faultyfs.h"
#include "support/poolbuilder.h"
#include "support/poolchecks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <functional>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Every value a pool holds in its used range, as stored (positions, not
// names): two pools with the same text are the same pool.
QStringList poolText(const PoolData& pool) {
    QStringList out;
    out << QStringLiteral("drivers %1").arg(pool.DriverCount);
    // The bound is inclusive here, so one slot more than driverSpan is written; the race and
    // member loops below stop before their span.
    for (int d = 0; d <= driverSpan(pool); ++d)
        out << pool.DriverName[at(d)];
    out << QStringLiteral("season %1 races %2")
               .arg(pool.SeasonDate.toString(Qt::ISODate))
               .arg(pool.RaceCount);
    for (int r = 0; r < raceSpan(pool); ++r)
        out << pool.RaceName[at(r)] + QLatin1Char('|') + pool.RaceDateText[at(r)];
    out << QStringLiteral("members %1 default %2").arg(pool.MemberCount).arg(pool.DefaultMember);
    const auto entry = [](const RaceEntry& e) {
        QStringList v;
        for (const qint16 d : e.places)
            v << QString::number(d);
        // 17 significant digits are enough to tell any two different doubles apart, so speeds that
        // differ in the last bit give different text.
        v << QString::number(e.speed, 'g', 17) << QString::number(e.halfWay)
          << QString::number(e.lapLeader) << QString::number(e.leadLap);
        return v.join(QLatin1Char(' '));
    };
    for (int m = 0; m < memberSpan(pool); ++m) {
        out << pool.MemberName[at(m)] + QLatin1Char('|') + pool.MemberFile[at(m)];
        // Goes over MaxRaces, not raceSpan: picks left behind in a slot past the end of the
        // schedule show up as a difference too.
        for (int r = 0; r < MaxRaces; ++r)
            out << entry(predictionOf(pool, r, m));
    }
    out << QStringLiteral("last %1").arg(pool.LastResultRace);
    for (int r = 0; r < MaxRaces; ++r)
        out << entry(resultOf(pool, r));
    for (const qint32 p : pool.PlacePoints)
        out << QString::number(p);
    out << QStringLiteral("%1 %2 %3")
               .arg(pool.HalfWayPoints)
               .arg(pool.LapLeaderPoints)
               .arg(pool.LeadLapPoints);
    return out;
}

// The bytes of every file in the pool folder (Backups/ is a folder, not listed).
QMap<QString, QByteArray> filesOf(const QString& dir) {
    return contents(dir);
}

// Members are destroyed in reverse order, so the folder and the pool are gone before dir removes
// the files under them. Keep dir declared first.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<PoolData> pool;
    std::unique_ptr<PoolFolder> folder;

    // Four drivers, five races, `members` members with their own picks, races
    // 0..2 with results; memory as start-up reads it.
    explicit Fixture(int members = 4) {
        // The pool built here is written out and dropped. What the tests work on is read back from
        // the files, so memory starts with exactly what loading gives, including whatever the file
        // formats do to a value.
        auto written = makePool(4, 5, members);
        fillPool(*written, 2);
        writePoolFiles(dir.path(), *written);
        // The folder gets a FaultyFileSystem in every test, with no fault set; a test that needs
        // one reaches it through folder->fs().
        folder = std::make_unique<PoolFolder>(dir.path(), std::make_shared<FaultyFileSystem>());
        pool = loadFrom(dir.path());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Reads the disk again and leaves the pool in memory alone, so comparing it with
    // poolText(*pool) shows whether the two have drifted apart.
    QStringList loaded() const { return poolText(*loadFrom(dir.path())); }
    // Index 0 is the newest change still to undo, 1 the one stored before it.
    ChangeOutcome undo(int index = 0) { return undoChange(*folder, *pool, index); }
};

// One stored change of each kind, by name.
ChangeOutcome runChange(const QString& change, Fixture& f) {
    PoolData& pool = *f.pool;
    PoolFolder& folder = *f.folder;
    const auto members = [&](const QVector<int>& origins) {
        return saveMemberList(folder, pool, keptMembers(pool, origins), 0);
    };
    const auto schedule = [&](const QVector<int>& origins) {
        QVector<ScheduleEntry> races;
        for (const int o : origins)
            races.push_back(o >= 0
                                ? ScheduleEntry{pool.RaceName[at(o)], pool.RaceDateText[at(o)], o}
                                : ScheduleEntry{QStringLiteral("New Oval"), QString(), -1});
        return saveSchedule(folder, pool, pool.SeasonDate, races);
    };
    if (change == QLatin1String("picks"))
        return savePredictions(folder, pool, 1, ownPicks(pool, 33));
    if (change == QLatin1String("picks again"))
        return savePredictions(folder, pool, 1, ownPicks(pool, 34));
    if (change == QLatin1String("clear picks")) {
        SeasonEntries picks = picksOf(pool, 2);
        picks[1] = emptyEntry(pool);
        return savePredictions(folder, pool, 2, picks);
    }
    if (change == QLatin1String("import")) {
        QVector<RacePicks> picks;
        for (int m = 0; m < 3; ++m)
            picks.push_back({m, 4, predictionOf(pool, 0, 3 - m)});
        return savePredictionsOfMany(folder, pool, picks);
    }
    if (change == QLatin1String("results of the next race"))
        return saveResults(folder, pool, 3, [&] {
            SeasonEntries r = resultsOf(pool);
            r[3] = ownResult(pool, 3);
            return r;
        }());
    if (change == QLatin1String("results of an earlier race"))
        return saveResults(folder, pool, 1, [&] {
            SeasonEntries r = resultsOf(pool);
            r[1] = ownResult(pool, 9);
            return r;
        }());
    if (change == QLatin1String("drivers, one deleted"))
        return saveDriverList(folder, pool, {"Driver 1", "Driver 3", "Driver 4"}, {0, 2, 3});
    if (change == QLatin1String("drivers, one added first"))
        return saveDriverList(folder, pool,
                              {"Aaron Able", "Driver 1", "Driver 2", "Driver 3", "Driver 4"},
                              {-1, 0, 1, 2, 3});
    if (change == QLatin1String("drivers, a name edited"))
        return saveDriverList(folder, pool, {"Driver 1", "Driver Two", "Driver 3", "Driver 4"},
                              {0, 1, 2, 3});
    if (change == QLatin1String("schedule, a raced race deleted"))
        return schedule({0, 2, 3, 4});
    if (change == QLatin1String("schedule, two races swapped"))
        return schedule({0, 1, 2, 4, 3});
    if (change == QLatin1String("schedule, the last race deleted"))
        return schedule({0, 1, 2, 3});
    if (change == QLatin1String("schedule, a race added"))
        return schedule({0, 1, 2, 3, 4, -1});
    if (change == QLatin1String("members, first deleted"))
        return members({1, 2, 3});
    if (change == QLatin1String("members, cleared then two added"))
        return members({-1, -1});
    if (change == QLatin1String("members, last moved first"))
        return members({3, 0, 1, 2});
    if (change == QLatin1String("members, one added"))
        return members({0, 1, 2, 3, -1});
    if (change == QLatin1String("pool profile")) {
        ScoringSettings s = scoringOf(pool);
        s.PlacePoints[0] = 77;
        s.LeadLapPoints = 5;
        return saveScoring(folder, pool, s);
    }
    qFatal("no change named %s", qPrintable(change));
}

} // namespace

class TestUndoChanges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void undoAndRedo_data();
    void undoAndRedo();
    void undoRefused_data();
    void undoRefused();
    void laterIndependentChangeStays();
    void fileTooLargeToReadIsKeptButNotUndone();
    void fileWrittenAgainUnchangedIsNotTheChanges();
    void redoRefusedAfterAnOutsideChange();
    void failedUndoChangesNothing_data();
    void failedUndoChangesNothing();
    void newChangeEndsRedo();
    void saveThatChangesNothingIsNotRecorded();
    void changesNameTheirSource();
    void historyKeepsTheNewest_data();
    void historyKeepsTheNewest();
    void historySharesBytesBetweenChanges();
    void undoIsAnnounced();
    void announcementNamesWhoAsked();
    void restoreListsAndPutsBack();
    void damagedBackupIsNotRestored_data();
    void damagedBackupIsNotRestored();
    void restoreCanBeUndone();
    void renumberingEveryMemberIsBackedUpWhole_data();
    void readingManyFilesFindsEachAsItIs_data();
    void readingManyFilesFindsEachAsItIs();
    void renumberingEveryMemberIsBackedUpWhole();
    void restoreNamesEachRaceItChanges_data();
    void restoreNamesEachRaceItChanges();
    void restoreAcrossAChangedList_data();
    void restoreAcrossAChangedList();
    void reorderedPowerCutLosesNoMember_data();
    void reorderedPowerCutLosesNoMember();
};

// "change" is a name runChange knows and "action" the label the history must give it. Labels count
// from one: the change at member position 1 is labelled Member 2, and race position 3 is race 4.
void TestUndoChanges::undoAndRedo_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("action");
    QTest::newRow("picks of one member") << "picks"
                                         << "Save picks of Member 2";
    QTest::newRow("a race's picks cleared") << "clear picks"
                                            << "Clear Picks";
    QTest::newRow("import of three members") << "import"
                                             << "Import of 3 members' picks";
    QTest::newRow("results of the next race") << "results of the next race"
                                              << "Results of race 4";
    QTest::newRow("results of an earlier race") << "results of an earlier race"
                                                << "Results of race 2";
    QTest::newRow("drivers, one deleted") << "drivers, one deleted"
                                          << "Drivers OK";
    QTest::newRow("drivers, one added first") << "drivers, one added first"
                                              << "Drivers OK";
    QTest::newRow("drivers, a name edited") << "drivers, a name edited"
                                            << "Drivers OK";
    QTest::newRow("schedule, a raced race deleted") << "schedule, a raced race deleted"
                                                    << "Schedule OK";
    QTest::newRow("schedule, a race added") << "schedule, a race added"
                                            << "Schedule OK";
    QTest::newRow("members, first deleted") << "members, first deleted"
                                            << "Members OK (deleted Member 1)";
    // One deleted member is named, as in the row above, while four are given as a count. Both new
    // members are named.
    QTest::newRow("members, cleared then two added")
        << "members, cleared then two added"
        << "Members OK (deleted 4 members; added Newcomer 1 and Newcomer 2)";
    // Nobody is deleted or added by a move, so the label has no part in parentheses.
    QTest::newRow("members, last moved first") << "members, last moved first"
                                               << "Members OK";
    QTest::newRow("members, one added") << "members, one added"
                                        << "Members OK (added Newcomer 5)";
    QTest::newRow("pool profile") << "pool profile"
                                  << "Pool Profile OK";
}

// Undo puts back every file byte for byte and memory as the files load;
// redo puts the change back the same way.
void TestUndoChanges::undoAndRedo() {
    QFETCH(QString, change);
    QFETCH(QString, action);
    Fixture f;
    const QMap<QString, QByteArray> before = filesOf(f.dir.path());
    const QStringList loadedBefore = f.loaded();
    // Memory and disk must agree before the change, or the comparisons after the undo would prove
    // nothing about memory.
    QCOMPARE(poolText(*f.pool), loadedBefore);

    const ChangeOutcome out = runChange(change, f);
    QVERIFY2(out.ok, qPrintable(out.message));
    const QMap<QString, QByteArray> after = filesOf(f.dir.path());
    const QStringList loadedAfter = f.loaded();
    // Guards the rest of the test: if the change wrote nothing, the undo would pass without having
    // put anything back.
    QVERIFY(after != before);
    QCOMPARE(f.folder->history().undoable().size(), 1);
    QCOMPARE(f.folder->history().undoable().first().label.action, action);

    const ChangeOutcome undone = f.undo();
    QVERIFY2(undone.ok, qPrintable(undone.message));
    // The files, the pool in memory and a fresh load are compared one by one. An undo that
    // restored the files but left memory behind would pass the first check and the third, and fail
    // the second.
    QCOMPARE(filesOf(f.dir.path()), before);
    QCOMPARE(poolText(*f.pool), loadedBefore);
    QCOMPARE(f.loaded(), loadedBefore);
    QCOMPARE(f.folder->history().undoable().size(), 0);
    // The undone change is not dropped but moves to the redo side, and the redo below moves it
    // back.
    QCOMPARE(f.folder->history().redoable().size(), 1);
    // What the undo replaced is in Backups/ as well.
    QVERIFY(undone.backupFolder.endsWith(QLatin1String(" undo")));

    const ChangeOutcome redone = redoChange(*f.folder, *f.pool);
    QVERIFY2(redone.ok, qPrintable(redone.message));
    // Redo has to give the same bytes the change first wrote, not merely a pool that loads alike.
    QCOMPARE(filesOf(f.dir.path()), after);
    QCOMPARE(poolText(*f.pool), loadedAfter);
    QCOMPARE(f.loaded(), loadedAfter);
    QCOMPARE(f.folder->history().undoable().size(), 1);
    QCOMPARE(f.folder->history().redoable().size(), 0);

    // And it can be undone again.
    QVERIFY(f.undo().ok);
    QCOMPARE(filesOf(f.dir.path()), before);
}

// The changes are listed oldest first while the index counts from the newest. With {"picks",
// "picks again"}, index 1 is "picks", the older one, and the message names the newer one standing
// in its way.
void TestUndoChanges::undoRefused_data() {
    QTest::addColumn<QStringList>("changes"); // stored in this order
    QTest::addColumn<int>("index");           // of the change to undo, newest first
    QTest::addColumn<QString>("message");     // the refusal, "HH:MM" for the time
    QTest::newRow("the same member's picks saved again")
        << QStringList{"picks", "picks again"} << 1
        << "Member 2's picks were saved again at HH:MM; undo that first.";
    // Only Member 2's file is shared by the two changes, yet the message names the three members
    // of the import, since the import can be undone only as one change.
    QTest::newRow("an import over saved picks")
        << QStringList{"picks", "import"} << 1
        << "The picks of Member 1, Member 2 and Member 3 were imported at HH:MM; undo that "
           "first.";
    // "saved" and not "saved again": the change to be undone is a Drivers OK, not an earlier save
    // of the same picks.
    QTest::newRow("picks saved with the driver list of a Drivers OK")
        << QStringList{"drivers, a name edited", "picks"} << 1
        << "Member 2's picks were saved at HH:MM; undo that first.";
    QTest::newRow("results saved with the schedule of a Schedule OK")
        << QStringList{"schedule, a race added", "results of the next race"} << 1
        << "The results of race 4 were saved at HH:MM; undo that first.";
    QTest::newRow("picks renumbered by a later Members OK")
        << QStringList{"picks", "members, first deleted"} << 1
        << "The member list was stored (Members OK) at HH:MM; undo that first.";
    // The two changes concern different races, but both replace results.dat, so the earlier one
    // cannot be taken back alone.
    QTest::newRow("results saved again")
        << QStringList{"results of an earlier race", "results of the next race"} << 1
        << "The results of race 4 were saved again at HH:MM; "
           "undo that first.";
    // Index 0, because an edit from outside is no stored change: the newest entry in the history
    // is still the save of the picks.
    QTest::newRow("a file changed outside Tallomo")
        << QStringList{"picks", "outside"} << 0
        << "00000001.PRD was changed outside Tallomo after Save picks of Member 2 at HH:MM, so "
           "it cannot be undone without losing that change.";
    // A file that is gone counts as changed: undo does not quietly create it again.
    QTest::newRow("a file removed outside Tallomo")
        << QStringList{"pool profile", "pool.dat removed"} << 0
        << "pool.dat was changed outside Tallomo after Pool Profile OK at HH:MM, so it cannot be "
           "undone without losing that change.";
}

// Undo never goes over a later change: it names what changed since, and
// leaves every file and memory as they are.
void TestUndoChanges::undoRefused() {
    QFETCH(QStringList, changes);
    QFETCH(int, index);
    QFETCH(QString, message);
    Fixture f;
    for (const QString& change : changes) {
        // These two steps go straight to the disk, past PoolFolder, so the history knows nothing
        // of them and undo can notice them only by looking at the files.
        if (change == QLatin1String("outside")) {
            writeBytes(f.path(memberFileName(1)), "hand edited\r\n");
        } else if (change == QLatin1String("pool.dat removed")) {
            QVERIFY(QFile::remove(f.path(files::Pool)));
        } else {
            const ChangeOutcome out = runChange(change, f);
            QVERIFY2(out.ok, qPrintable(out.message));
        }
    }
    // Taken after the last step, outside edits included: a refusal has to leave those alone as
    // well.
    const QMap<QString, QByteArray> files = filesOf(f.dir.path());
    const QStringList memory = poolText(*f.pool);
    const ChangeOutcome out = f.undo(index);
    QVERIFY(!out.ok);
    QString shown = out.message;
    // The time in a message depends on when the test runs. Any two digits, a colon and two digits
    // become HH:MM, so 09:41 and 17:05 compare alike.
    shown.replace(QRegularExpression(QStringLiteral("\\b\\d\\d:\\d\\d\\b")),
                  QStringLiteral("HH:MM"));
    QCOMPARE(shown, message);
    QCOMPARE(filesOf(f.dir.path()), files);
    QCOMPARE(poolText(*f.pool), memory);
    // A refused undo must not leave its change among those to redo.
    QCOMPARE(f.folder->history().redoable().size(), 0);
}

// An earlier change whose files no later change touched is undone alone:
// the later change stays in effect, on disk and in memory.
void TestUndoChanges::laterIndependentChangeStays() {
    Fixture f;
    const QByteArray picksBefore = readBytes(f.path(memberFileName(1)));
    QVERIFY(runChange(QStringLiteral("picks"), f).ok);
    QVERIFY(runChange(QStringLiteral("pool profile"), f).ok);
    const QByteArray poolAfter = readBytes(f.path(files::Pool));
    // Index 1 is the save of the picks; the Pool Profile stored after it is at 0. The first
    // touched a prediction file and the second pool.dat, so neither stands in the way of the
    // other.
    const ChangeOutcome out = f.undo(1);
    QVERIFY2(out.ok, qPrintable(out.message));
    QCOMPARE(readBytes(f.path(memberFileName(1))), picksBefore);
    QCOMPARE(readBytes(f.path(files::Pool)), poolAfter);
    // 77 is the value the later change stored. Undo must not bring memory back to the time before
    // the picks, which would lose it.
    QCOMPARE(f.pool->PlacePoints[0], 77);
    QCOMPARE(poolText(*f.pool), f.loaded());
    QCOMPARE(f.folder->history().undoable().size(), 1);
    QCOMPARE(f.folder->history().undoable().first().label.action,
             QStringLiteral("Pool Profile OK"));
}

// An import that stores one member's picks as they were only changed the
// other member's file: a later save of the first member does not stand in
// the way of undoing it.
void TestUndoChanges::fileWrittenAgainUnchangedIsNotTheChanges() {
    Fixture f;
    // The first entry gives member 0 the picks already stored for that race, so nothing changes.
    // The second gives member 1 the picks member 3 made for race 0, which does change the file.
    const QVector<RacePicks> picks = {{0, 4, predictionOf(*f.pool, 4, 0)},
                                      {1, 4, predictionOf(*f.pool, 0, 3)}};
    QVERIFY(savePredictionsOfMany(*f.folder, *f.pool, picks).ok);
    // A change counts as its files just those whose bytes it altered, even if the import was asked
    // to store others too.
    QCOMPARE(f.folder->history().undoable().first().files(), QStringList{memberFileName(1)});
    const QByteArray memberTwo = readBytes(f.path(memberFileName(1)));
    QVERIFY(savePredictions(*f.folder, *f.pool, 0, ownPicks(*f.pool, 30)).ok);
    const QByteArray memberOne = readBytes(f.path(memberFileName(0)));
    // The import is at index 1, below the save of member 0's picks. Were member 0's file counted
    // as the import's, this undo would be refused.
    const ChangeOutcome out = f.undo(1);
    QVERIFY2(out.ok, qPrintable(out.message));
    QCOMPARE(readBytes(f.path(memberFileName(0))), memberOne);
    QVERIFY(readBytes(f.path(memberFileName(1))) != memberTwo);
}

// A results.dat start-up could not use (larger than any pool file) is kept
// in Backups/ as it is when a save replaces it; that save cannot be undone,
// since its bytes were never read, and its backup cannot be restored.
void TestUndoChanges::fileTooLargeToReadIsKeptButNotUndone() {
    Fixture f;
    // One byte over the limit, the smallest size that is too large to read.
    const QByteArray huge(static_cast<int>(MaxDataFileBytes) + 1, 'x');
    writeBytes(f.path(files::Results), huge);
    // The fixture loaded the pool before the file was replaced, so the folder has to be told what
    // start-up would have found. Memory still holds the results read earlier, and the save below
    // builds on them.
    f.folder->setUnusableFiles({files::Results});
    const ChangeOutcome out = runChange(QStringLiteral("results of an earlier race"), f);
    QVERIFY2(out.ok, qPrintable(out.message));
    // The backup folder in the outcome is relative to the pool folder, hence f.path around it. The
    // copy must be whole although the program never read its bytes.
    QCOMPARE(readBytes(QDir(f.path(out.backupFolder)).filePath(files::Results)), huge);
    const QMap<QString, QByteArray> files = filesOf(f.dir.path());
    const ChangeOutcome undone = f.undo();
    QVERIFY(!undone.ok);
    QCOMPARE(undone.message, QStringLiteral("results.dat could not be read before Results of race "
                                            "2, so it cannot be put back. A copy is in the Backups "
                                            "folder."));
    QCOMPARE(filesOf(f.dir.path()), files);
    const BackupEntry entry = listBackups(f.folder->fs(), f.dir.path()).first();
    // The backup as such is complete, so the list offers it; the unusable copy is found when the
    // restore is planned.
    QVERIFY(entry.restorable());
    QCOMPARE(planRestore(*f.folder, *f.pool, entry.name).problem,
             QStringLiteral("Its copy of results.dat is not a file Tallomo can use, so it cannot "
                            "be put back."));
}

void TestUndoChanges::failedUndoChangesNothing_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("file");  // the step's file, as it ends
    QTest::addColumn<QString>("named"); // what the message names
    // The new contents go to a file with the ending .tallomo-new first, so a full disk strikes
    // there and members.dat itself is still whole. The message names the file the user knows.
    QTest::newRow("the disk full writing members.dat") << "write"
                                                       << "members.dat.tallomo-new"
                                                       << "members.dat";
    // After the first member is deleted, Member 2's picks are in 00000000.PRD, and undo moves them
    // back to 00000001.PRD. The step that fails makes the new file, while the message names the
    // file being moved.
    QTest::newRow("a moved prediction file cannot be linked") << "link"
                                                              << "00000001.PRD.tallomo-new"
                                                              << "00000000.PRD";
    // The folder made for an undo's backup ends in " undo". Without a backup the undo must not go
    // on to replace anything.
    QTest::newRow("the backup cannot be made") << "mkdir"
                                               << " undo"
                                               << "Backups";
}

// An undo whose commit fails leaves every file as the change left it, memory
// as it was, and the change on the stack to try again.
void TestUndoChanges::failedUndoChangesNothing() {
    QFETCH(QString, op);
    QFETCH(QString, file);
    QFETCH(QString, named);
    Fixture f;
    QVERIFY(runChange(QStringLiteral("members, first deleted"), f).ok);
    const QMap<QString, QByteArray> after = filesOf(f.dir.path());
    const QStringList memory = poolText(*f.pool);
    // The cast is to a reference, so a folder built on another file system would throw here
    // instead of running on without a fault.
    auto& fs = dynamic_cast<FaultyFileSystem&>(f.folder->fs());
    // Called for each step with its name and path: a nonzero errno makes that step fail, 0 lets it
    // go on. Comparing the end of the path keeps the temporary folder's name out of the rows.
    fs.fault = [op, file](const QString& step, const QString& path) {
        return step == op && path.endsWith(file) ? ENOSPC : 0;
    };
    const ChangeOutcome out = f.undo();
    QVERIFY(!out.ok);
    QVERIFY2(out.message.contains(named), qPrintable(out.message));
    QCOMPARE(filesOf(f.dir.path()), after);
    QCOMPARE(poolText(*f.pool), memory);
    QCOMPARE(f.folder->history().undoable().size(), 1);
    // With the fault gone the same undo has to work, which shows that the failed try left nothing
    // behind to block it and did not use up the change.
    fs.fault = nullptr;
    QVERIFY(f.undo().ok);
    QCOMPARE(f.pool->MemberCount, 4);
}

void TestUndoChanges::redoRefusedAfterAnOutsideChange() {
    Fixture f;
    QVERIFY(runChange(QStringLiteral("picks"), f).ok);
    QVERIFY(f.undo().ok);
    // After the undo the file holds the picks from before the change. Redo expects to find exactly
    // those, so this edit has to stop it.
    writeBytes(f.path(memberFileName(1)), "hand edited\r\n");
    const ChangeOutcome out = redoChange(*f.folder, *f.pool);
    QVERIFY(!out.ok);
    QCOMPARE(out.message, QStringLiteral("00000001.PRD was changed after Save picks of Member 2 "
                                         "was undone, so it cannot be redone without losing "
                                         "that change."));
    QCOMPARE(readBytes(f.path(memberFileName(1))), QByteArray("hand edited\r\n"));
}

// A change stored after an undo makes the undone change final, like every
// editor's undo.
void TestUndoChanges::newChangeEndsRedo() {
    Fixture f;
    QVERIFY(runChange(QStringLiteral("picks"), f).ok);
    QVERIFY(f.undo().ok);
    QCOMPARE(f.folder->history().redoable().size(), 1);
    // The profile is in another file than the picks, so no conflict is involved: storing any new
    // change empties the redo side.
    QVERIFY(runChange(QStringLiteral("pool profile"), f).ok);
    QCOMPARE(f.folder->history().redoable().size(), 0);
    QCOMPARE(redoRefusal(*f.folder), QStringLiteral("There is no change to redo."));
}

// Saving what is stored already (Save pressed twice) gives nothing to undo
// and no backup.
void TestUndoChanges::saveThatChangesNothingIsNotRecorded() {
    Fixture f;
    QVERIFY(runChange(QStringLiteral("picks"), f).ok);
    const ChangeOutcome again = runChange(QStringLiteral("picks"), f);
    // Saving again is a success and not an error; the empty backup folder is what tells that
    // nothing was written.
    QVERIFY(again.ok);
    QVERIFY(again.backupFolder.isEmpty());
    QCOMPARE(f.folder->history().undoable().size(), 1);
}

// A change stored for another part of the program (the picks page) says so
// in the Edit menu and in a refusal.
void TestUndoChanges::changesNameTheirSource() {
    Fixture f;
    {
        // The source holds for as long as this object lives, hence the block around it: the save
        // after the block has to be labelled without it.
        const ChangeSource page(f.folder->history(), QStringLiteral("picks page"));
        QVERIFY(runChange(QStringLiteral("picks"), f).ok);
    }
    QVERIFY(runChange(QStringLiteral("picks again"), f).ok);
    const QVector<StoredChange>& stack = f.folder->history().undoable();
    QCOMPARE(stack.at(1).label.action, QStringLiteral("Save picks of Member 2 (picks page)"));
    QCOMPARE(stack.at(0).label.action, QStringLiteral("Save picks of Member 2"));
    QCOMPARE(QFileInfo(f.path(QStringLiteral("Backups"))).isDir(), true);
    // Backups are listed newest first, so the last one is that of the save made inside the block.
    QVERIFY(listBackups(f.folder->fs(), f.dir.path())
                .last()
                .action.endsWith(QLatin1String("(picks page)")));
}

void TestUndoChanges::historyKeepsTheNewest_data() {
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("bytesEach");
    QTest::addColumn<int>("kept");
    // 130 changes of 1000 bytes come to 130000 bytes, and the count is the limit that acts here.
    QTest::newRow("small changes: the newest hundred") << 130 << 1000 << ChangeHistory::Kept;
    // Two changes take KeptBytes less 2000 bytes and fit; a third would go far over, so two of the
    // five stay.
    QTest::newRow("large changes: as many as the bytes allow")
        << 5 << static_cast<int>(ChangeHistory::KeptBytes / 2 - 1000) << 2;
    // One change fills the limit by itself, so there is no room for a second. The newest is kept
    // whatever its size.
    QTest::newRow("one change larger than all: kept alone")
        << 3 << static_cast<int>(ChangeHistory::KeptBytes) << 1;
}

// The stack holds the newest changes, by count and by the bytes they hold;
// the newest one is always there to undo.
void TestUndoChanges::historyKeepsTheNewest() {
    QFETCH(int, changes);
    QFETCH(int, bytesEach);
    QFETCH(int, kept);
    ChangeHistory history;
    for (int i = 0; i < changes; ++i) {
        // Contents of their own: no two states can share their bytes.
        StoredChange change;
        change.label.action = QString::number(i);
        change.before.insert(QStringLiteral("pool.dat"),
                             FileState::of(QByteArray(bytesEach / 2, char('A' + i % 26))));
        change.after.insert(QStringLiteral("pool.dat"),
                            FileState::of(QByteArray(bytesEach / 2, char('a' + i % 26))));
        history.record(change);
    }
    QCOMPARE(history.undoable().size(), kept);
    QCOMPARE(history.undoable().first().label.action, QString::number(changes - 1));
}

// One change's after-state is the next one's before-state: the history holds
// those bytes once and counts them once, so the same memory keeps about twice
// the changes, and what it counts is what it holds.
void TestUndoChanges::historySharesBytesBetweenChanges() {
    constexpr qint64 Cap = 10000;
    const auto contents = [](int i) { return QByteArray(1000, char('a' + i % 26)); };
    ChangeHistory chained(nullptr, Cap);
    ChangeHistory apart(nullptr, Cap);
    for (int i = 0; i < 30; ++i) {
        StoredChange change;
        change.label.action = QString::number(i);
        // Read from the disk again: equal bytes, but a copy of their own.
        QByteArray found = contents(i);
        found.detach();
        change.before.insert(QStringLiteral("pool.dat"), FileState::of(found));
        change.after.insert(QStringLiteral("pool.dat"), FileState::of(contents(i + 1)));
        chained.record(change);
        change.before[QStringLiteral("pool.dat")] = FileState::of(QByteArray(1000, 'X'));
        change.before[QStringLiteral("pool.dat")].bytes.detach();
        apart.record(change);
    }
    const QVector<StoredChange>& kept = chained.undoable();
    QCOMPARE(kept.first().label.action, QStringLiteral("29"));
    for (int i = 0; i + 1 < kept.size(); ++i)
        QCOMPARE(kept.at(i).before.value(QStringLiteral("pool.dat")).bytes.constData(),
                 kept.at(i + 1).after.value(QStringLiteral("pool.dat")).bytes.constData());
    QVERIFY(chained.heldBytes() <= Cap);
    QVERIFY(apart.heldBytes() <= Cap);
    // Each change past the newest adds one file's bytes instead of two.
    QVERIFY2(
        kept.size() >= 2 * apart.undoable().size() - 1,
        qPrintable(QStringLiteral("%1 against %2").arg(kept.size()).arg(apart.undoable().size())));
    QVERIFY(apart.undoable().size() >= 3);
}

// A window knows its own change by the announcement, which names whoever
// asked for it through the editor; a change asked for by nobody, such as the
// undo of it, names nobody, and the name lasts only as long as the change.
void TestUndoChanges::announcementNamesWhoAsked() {
    Fixture f;
    PoolEditor editor(*f.folder, *f.pool);
    PoolAnnouncer& announcer = editor.announcer();
    QObject window;
    QVector<const QObject*> seen;
    const auto note = [&] { seen << announcer.requester(); };
    connect(&announcer, &PoolAnnouncer::scoringChanged, this, note);
    connect(&announcer, &PoolAnnouncer::poolReloaded, this, note);
    ScoringSettings settings = scoringOf(*f.pool);
    settings.HalfWayPoints = settings.HalfWayPoints == 7 ? 8 : 7;
    QVERIFY(editor.saveScoring(settings, &window).ok);
    QVERIFY(!announcer.requestedBy(&window)); // over once the change is
    settings.HalfWayPoints = settings.HalfWayPoints == 7 ? 8 : 7;
    QVERIFY(editor.saveScoring(settings).ok);
    QVERIFY(editor.undoChange().ok);
    QCOMPARE(seen, (QVector<const QObject*>{&window, nullptr, nullptr}));
}

// Windows follow an undo as they follow loading: once memory holds the pool
// read again, the announcer says so, and nothing else; the menus follow the
// history.
void TestUndoChanges::undoIsAnnounced() {
    Fixture f;
    QVERIFY(runChange(QStringLiteral("picks"), f).ok);
    PoolAnnouncer& a = f.folder->announcer();
    // The spies are made after the change is stored, so they count the signals of the undo and not
    // those of the save.
    QSignalSpy picks(&a, &PoolAnnouncer::picksChanged);
    QSignalSpy members(&a, &PoolAnnouncer::membersChanged);
    QSignalSpy reloaded(&a, &PoolAnnouncer::poolReloaded);
    QSignalSpy history(&f.folder->history(), &ChangeHistory::historyChanged);
    const SeasonEntries saved = picksOf(*f.pool, 1);
    SeasonEntries seen;
    // Runs inside the undo, at the moment of the signal. A window that reads the pool on
    // poolReloaded must already find the old picks there; reading them after undo returns would
    // not show that.
    connect(&a, &PoolAnnouncer::poolReloaded, this, [&] { seen = picksOf(*f.pool, 1); });
    QVERIFY(f.undo().ok);
    QCOMPARE(reloaded.count(), 1);
    // Counts cannot be negative, so a sum of 0 means neither signal came. The reload stands for
    // both.
    QCOMPARE(picks.count() + members.count(), 0);
    // The change leaves one list and enters the other, but the menus are told once.
    QCOMPARE(history.count(), 1);
    QVERIFY(seen != saved); // memory held the picks put back when it was announced
    QVERIFY(seen == picksOf(*f.pool, 1));
    QVERIFY(redoChange(*f.folder, *f.pool).ok);
    QCOMPARE(reloaded.count(), 2);
}

// The backup of a Members OK is listed with its action and files, says who
// gets back picks, and restores the folder as it was, memory with it.
void TestUndoChanges::restoreListsAndPutsBack() {
    Fixture f;
    const QMap<QString, QByteArray> before = filesOf(f.dir.path());
    const QStringList loadedBefore = f.loaded();
    QVERIFY(runChange(QStringLiteral("members, first deleted"), f).ok);
    QVERIFY(runChange(QStringLiteral("picks"), f).ok);

    const QVector<BackupEntry> backups = listBackups(f.folder->fs(), f.dir.path());
    QCOMPARE(backups.size(), 2);
    QCOMPARE(backups.at(0).action, QStringLiteral("Save picks of Member 3"));
    QCOMPARE(backups.at(0).kind, QStringLiteral("picks"));
    const BackupEntry& members = backups.at(1);
    QCOMPARE(members.action, QStringLiteral("Members OK (deleted Member 1)"));
    QCOMPARE(members.kind, QStringLiteral("members"));
    QVERIFY(members.restorable());
    QVERIFY(members.files.contains(files::Members));
    QCOMPARE(members.absent, QStringList{QStringLiteral("X0000000.PRD")});

    const RestorePlan plan = planRestore(*f.folder, *f.pool, members.name);
    QVERIFY2(plan, qPrintable(plan.problem));
    QVERIFY(
        plan.effects.contains(QStringLiteral("The member list goes back to 4 members (now 3).")));
    // Member 1 comes back; Member 3's picks saved since go back; Members 2 and
    // 4 only move back to their old positions with their own picks.
    QVERIFY(plan.effects.contains(
        QStringLiteral("These members come back with their picks: Member 1.")));
    QVERIFY(plan.effects.contains(QStringLiteral(
        "Member 3's picks for Race 1, Race 2, Race 3, Race 4 and Race 5 are replaced by the "
        "backup's.")));
    QVERIFY(plan.effects.contains(
        QStringLiteral("Archive files made since are removed: X0000000.PRD.")));

    const ChangeOutcome out = restoreBackup(*f.folder, *f.pool, members.name);
    QVERIFY2(out.ok, qPrintable(out.message));
    QCOMPARE(filesOf(f.dir.path()), before);
    QCOMPARE(poolText(*f.pool), loadedBefore);
    // What it replaced was backed up first.
    QVERIFY(out.backupFolder.endsWith(QLatin1String(" restore")));
    QCOMPARE(f.folder->history().undoable().first().label.action,
             QStringLiteral("Restore from Backup ") + members.name);
}

void TestUndoChanges::damagedBackupIsNotRestored_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("problem");
    QTest::newRow("a copy's bytes changed")
        << "change"
        << "Its copy of members.dat is damaged: it is not the file that was backed up.";
    QTest::newRow("a copy missing") << "remove"
                                    << "It is incomplete: members.dat is missing.";
    QTest::newRow("no record") << "record"
                               << "It has no record of what it holds: it may have been cut "
                                  "short, or made by hand.";
    QTest::newRow("the record cut short") << "cut"
                                          << "Its record is damaged.";
}

// A damaged or partial backup is shown as such and restores nothing, not
// even the files that are whole.
void TestUndoChanges::damagedBackupIsNotRestored() {
    QFETCH(QString, damage);
    QFETCH(QString, problem);
    Fixture f;
    QVERIFY(runChange(QStringLiteral("members, first deleted"), f).ok);
    const BackupEntry entry = listBackups(f.folder->fs(), f.dir.path()).first();
    const QString folder = QDir(f.path(BackupsFolder)).filePath(entry.name);
    const QString copy = QDir(folder).filePath(files::Members);
    const QString record = QDir(folder).filePath(BackupRecordName);
    if (damage == QLatin1String("change")) {
        // The copy is removed before it is written, so that the new bytes go into a file of their
        // own and not into one that may have a second name.
        QFile::remove(copy); // a hard link to nothing else now
        writeBytes(copy, "1\r\n\"Somebody Else\"\r\n0\r\n");
    } else if (damage == QLatin1String("remove")) {
        QVERIFY(QFile::remove(copy));
    } else if (damage == QLatin1String("record")) {
        QVERIFY(QFile::remove(record));
    } else {
        const QByteArray bytes = readBytes(record);
        QFile::remove(record);
        // Half the record is written back: it is there but breaks off, which must be told apart
        // from having no record.
        writeBytes(record, bytes.left(bytes.size() / 2));
    }
    const QMap<QString, QByteArray> files = filesOf(f.dir.path());
    const RestorePlan plan = planRestore(*f.folder, *f.pool, entry.name);
    QCOMPARE(plan.problem, problem);
    // A missing copy and a missing or broken record already show in the list. For a copy with
    // changed bytes the problem is asked of planRestore alone.
    if (damage != QLatin1String("change"))
        QCOMPARE(listBackups(f.folder->fs(), f.dir.path()).first().problem, problem);
    // Called although the plan has a problem: restoreBackup has to refuse by itself and not rely
    // on the caller having looked at the plan.
    const ChangeOutcome out = restoreBackup(*f.folder, *f.pool, entry.name);
    QVERIFY(!out.ok);
    QVERIFY(out.message.contains(problem));
    QCOMPARE(filesOf(f.dir.path()), files);
}

void TestUndoChanges::restoreCanBeUndone() {
    Fixture f;
    QVERIFY(runChange(QStringLiteral("drivers, one deleted"), f).ok);
    const QMap<QString, QByteArray> after = filesOf(f.dir.path());
    const QStringList loadedAfter = f.loaded();
    const QString name = listBackups(f.folder->fs(), f.dir.path()).first().name;
    QVERIFY(restoreBackup(*f.folder, *f.pool, name).ok);
    // The deletion left three drivers, and the restore brings the fourth back into memory too.
    QCOMPARE(f.pool->DriverCount, 4);
    // This takes back the restore, the newest change, and not the deletion before it: the pool has
    // three drivers again, as in the snapshot.
    QVERIFY(f.undo().ok);
    QCOMPARE(filesOf(f.dir.path()), after);
    QCOMPARE(poolText(*f.pool), loadedAfter);
}

void TestUndoChanges::renumberingEveryMemberIsBackedUpWhole_data() {
    QTest::addColumn<int>("tooLarge"); // a member whose file start-up could not use, or -1
    QTest::newRow("every file read") << -1;
    QTest::newRow("one file too large to read") << 30;
}

// Deleting the first of 60 members moves every other prediction file: each
// copy in the backup is recorded with its own size and checksum (a file
// too large to read without one), and the backup restores the folder.
void TestUndoChanges::renumberingEveryMemberIsBackedUpWhole() {
    QFETCH(int, tooLarge);
    Fixture f(60);
    if (tooLarge >= 0) {
        // Written after the fixture has loaded the pool, so memory still holds this member's
        // picks; only the file is unusable.
        writeBytes(f.path(memberFileName(tooLarge)),
                   QByteArray(static_cast<int>(MaxDataFileBytes) + 1, 'x'));
        f.folder->setUnusableFiles({memberFileName(tooLarge)});
    }
    const QMap<QString, QByteArray> before = filesOf(f.dir.path());
    // Origins 1 to 59 leave out position 0, so each remaining member moves down by one and the
    // file of each position is replaced or removed.
    QVector<int> origins;
    for (int m = 1; m < 60; ++m)
        origins << m;
    const ChangeOutcome out = saveMemberList(*f.folder, *f.pool, keptMembers(*f.pool, origins), 0);
    QVERIFY2(out.ok, qPrintable(out.message));

    const QDir backup(f.path(out.backupFolder));
    QStringList recorded;
    for (const QByteArray& line : readBytes(backup.filePath(BackupRecordName)).split('\n')) {
        // Skips the other lines of the record, and the empty piece that split gives after a final
        // line break.
        if (!line.startsWith("file "))
            continue;
        const QList<QByteArray> parts = line.split(' '); // file SIZE SUM NAME
        QCOMPARE(parts.size(), 4);
        const QString name = QString::fromUtf8(parts.at(3));
        const QByteArray bytes = readBytes(backup.filePath(name));
        // The copy goes by the name the file had before the change, so it must match the old bytes
        // under that name. Copies mixed up among sixty similar files would fail here.
        QCOMPARE(bytes, before.value(name));
        const bool unread = name == memberFileName(tooLarge);
        // A file that was never read has "-" for both its checksum and its size; the others have
        // the SHA-1 of their own bytes in hex.
        QCOMPARE(parts.at(2),
                 unread ? QByteArray("-")
                        : QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
        QCOMPARE(parts.at(1), unread ? QByteArray("-") : QByteArray::number(bytes.size()));
        recorded << name;
    }
    // 61 names in all: members.dat and sixty prediction files, the deleted member's among them.
    // Both lists are sorted, since the order in the record does not matter, but a file recorded
    // twice would still fail.
    QStringList expected{files::Members};
    for (int m = 0; m < 60; ++m)
        expected << memberFileName(m);
    expected.sort();
    recorded.sort();
    QCOMPARE(recorded, expected);

    // A backup holding a file too large to use cannot be restored, so this part is for the row
    // where each file was read.
    if (tooLarge < 0) {
        const QString name = listBackups(f.folder->fs(), f.dir.path()).first().name;
        const ChangeOutcome restored = restoreBackup(*f.folder, *f.pool, name);
        QVERIFY2(restored.ok, qPrintable(restored.message));
        QCOMPARE(filesOf(f.dir.path()), before);
    }
}

void TestUndoChanges::readingManyFilesFindsEachAsItIs_data() {
    QTest::addColumn<bool>("concurrent");
    QTest::newRow("real file system, in parts") << true;
    QTest::newRow("one thread") << false;
}

// The states a change records of a hundred files, read in parts or in one
// thread: each file's own bytes, missing ones as absent, and the first of
// two folders in a file's place named as unreadable.
void TestUndoChanges::readingManyFilesFindsEachAsItIs() {
    QFETCH(bool, concurrent);
    QTemporaryDir dir;
    QStringList names;
    for (int i = 0; i < 100; ++i) {
        const QString name = QStringLiteral("file%1.txt").arg(i);
        names << name;
        if (i == 40 || i == 70)
            QVERIFY(QDir(dir.path()).mkdir(name));
        else if (i % 9 != 0)
            writeBytes(dir.filePath(name), QByteArray::number(i).repeated(i + 1));
    }
    FaultyFileSystem oneThread;
    FileSystem& fs = concurrent ? realFileSystem() : oneThread;
    QCOMPARE(fs.concurrent(), concurrent);
    FileStates states;
    const FileStatesRead read = readFileStates(fs, dir.path(), names + names, states);
    QVERIFY(!read);
    QCOMPARE(read.unreadable, QStringLiteral("file40.txt"));
    QVERIFY2(read.message.contains(QLatin1String("file40.txt")), qPrintable(read.message));
    QCOMPARE(states.size(), 98);
    for (int i = 0; i < 100; ++i) {
        const FileState state = states.value(names.at(i));
        if (i == 40 || i == 70)
            QVERIFY(!states.contains(names.at(i)));
        else if (i % 9 == 0)
            QCOMPARE(state, FileState::none());
        else
            QCOMPARE(state, FileState::of(QByteArray::number(i).repeated(i + 1)));
    }
}

void TestUndoChanges::restoreNamesEachRaceItChanges_data() {
    QTest::addColumn<QString>("since");
    QTest::addColumn<QString>("effect");
    QTest::newRow("a backup of no picks removes the picks saved since")
        << "no picks, then picks"
        << "Member 2's picks for Race 1, Race 2, Race 3, Race 4 and Race 5 are removed.";
    QTest::newRow("a race's picks cleared since are brought back")
        << "clear picks"
        << "Member 3's picks for Race 2 are brought back.";
    QTest::newRow("picks saved since are replaced")
        << "picks"
        << "Member 2's picks for Race 1, Race 2, Race 3, Race 4 and Race 5 are replaced by the "
           "backup's.";
}

// Restoring a member's picks says, per race, whether they are removed,
// replaced or brought back: a restore that wipes picks never reads as a gift.
void TestUndoChanges::restoreNamesEachRaceItChanges() {
    QFETCH(QString, since);
    QFETCH(QString, effect);
    Fixture f;
    if (since == QLatin1String("no picks, then picks")) {
        QVERIFY(savePredictions(*f.folder, *f.pool, 1, emptySeason(f.pool->DriverCount)).ok);
        since = QStringLiteral("picks");
    }
    const ChangeOutcome out = runChange(since, f);
    QVERIFY2(out.ok, qPrintable(out.message));
    const RestorePlan plan = planRestore(*f.folder, *f.pool, out.backupFolder.mid(8));
    QVERIFY2(plan, qPrintable(plan.problem));
    QCOMPARE(plan.effects, QStringList{effect});
}

// Each race's picks as driver names and numbers.
QStringList picksByName(const PoolData& pool, int member) {
    QStringList out;
    for (int r = 0; r < raceSpan(pool); ++r) {
        const RaceEntry e = predictionOf(pool, r, member);
        QStringList race{pool.RaceName[at(r)]};
        for (const qint16 d : e.places)
            race << driverAt(pool, d);
        race << driverAt(pool, e.halfWay) << driverAt(pool, e.lapLeader) << QString::number(e.speed)
             << QString::number(e.leadLap);
        out << race.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

void TestUndoChanges::restoreAcrossAChangedList_data() {
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("since");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("restored");
    QTest::newRow("two races swapped: the picks go back by race name")
        << "picks"
        << "schedule, two races swapped"
        << "It was made under another schedule: its picks and results are put back by race "
           "name."
        << true;
    QTest::newRow("a driver added first: the picks go back by driver name")
        << "picks"
        << "drivers, one added first"
        << "It was made under another driver list: its picks and results are put back by "
           "driver name."
        << true;
    QTest::newRow("a driver the picks name deleted: refused")
        << "picks"
        << "drivers, one deleted"
        << "It was made under another driver list, and Driver 2, whom its picks name, is no "
           "longer on it."
        << false;
    QTest::newRow("a race with picks deleted: refused")
        << "picks"
        << "schedule, the last race deleted"
        << "It was made under another schedule, and Race 5, for which it holds picks, is no "
           "longer on it."
        << false;
    QTest::newRow("a raced race deleted under results: refused")
        << "results of an earlier race"
        << "schedule, a raced race deleted"
        << "It was made under another schedule, and Race 2, for which it holds results, is no "
           "longer on it."
        << false;
    QTest::newRow("a backup without the lists goes back as it is") << "picks"
                                                                   << "schedule, two races swapped"
                                                                   << "" << true;
}

// A backup records the driver list and schedule it was made under. Put back
// after a Drivers OK or Schedule OK, its picks follow their drivers and
// races by name, or the restore is refused naming what changed. A backup
// made before that record existed is put back as it is.
void TestUndoChanges::restoreAcrossAChangedList() {
    QFETCH(QString, saved);
    QFETCH(QString, since);
    QFETCH(QString, said);
    QFETCH(bool, restored);
    Fixture f;
    const QStringList picksBefore = picksByName(*f.pool, 1);
    const ChangeOutcome out = runChange(saved, f);
    QVERIFY2(out.ok, qPrintable(out.message));
    const QString backup = out.backupFolder.mid(8);
    if (said.isEmpty()) {
        // As an earlier Tallomo wrote it: no lists in the record.
        const QString record = QDir(f.path(out.backupFolder)).filePath(BackupRecordName);
        QByteArray bytes = readBytes(record);
        bytes = bytes.left(bytes.indexOf("lists\n")) + "end\n";
        QVERIFY(QFile::remove(record));
        writeBytes(record, bytes);
    }
    const ChangeOutcome changed = runChange(since, f);
    QVERIFY2(changed.ok, qPrintable(changed.message));
    const QMap<QString, QByteArray> files = filesOf(f.dir.path());

    const RestorePlan plan = planRestore(*f.folder, *f.pool, backup);
    const ChangeOutcome put = restoreBackup(*f.folder, *f.pool, backup);
    QCOMPARE(put.ok, restored);
    if (!restored) {
        QCOMPARE(plan.problem, said);
        QVERIFY2(put.message.contains(said), qPrintable(put.message));
        QCOMPARE(filesOf(f.dir.path()), files);
        return;
    }
    QVERIFY2(plan, qPrintable(plan.problem));
    if (said.isEmpty()) {
        // Positions as they were stored: the swapped races' picks trade places.
        QCOMPARE(
            readBytes(f.path(QStringLiteral("00000001.PRD"))),
            readBytes(QDir(f.path(out.backupFolder)).filePath(QStringLiteral("00000001.PRD"))));
        return;
    }
    QCOMPARE(plan.effects.first(), said);
    QCOMPARE(picksByName(*f.pool, 1), picksBefore);
    QCOMPARE(picksByName(*loadFrom(f.dir.path()), 1), picksBefore);
}

void TestUndoChanges::reorderedPowerCutLosesNoMember_data() {
    QTest::addColumn<bool>("redo");
    QTest::newRow("Members OK deleting the first member") << false;
    QTest::newRow("the redo of that Members OK") << true;
}

// Deleting the first member renames every other prediction file straight
// to the position before it, with one folder sync after the renames. A
// file system that keeps the renames of one folder out of order until that
// sync may lose the rename of 00000004.PRD onto 00000003.PRD while the next
// one, onto 00000004.PRD, reaches the disk: then 00000003.PRD is gone and
// Member 5's file lives on only in Backups/. The next start gives every
// member its own picks all the same.
void TestUndoChanges::reorderedPowerCutLosesNoMember() {
    QFETCH(bool, redo);
    Fixture f(12);
    auto fs = std::make_shared<FaultyFileSystem>();
    f.folder = std::make_unique<PoolFolder>(f.dir.path(), fs);
    const QMap<QString, QByteArray> before = filesOf(f.dir.path());
    QVector<int> origins;
    for (int m = 1; m < 12; ++m)
        origins << m;
    if (redo) {
        QVERIFY(saveMemberList(*f.folder, *f.pool, keptMembers(*f.pool, origins), 0).ok);
        QVERIFY(f.undo().ok);
    }
    // The machine stops at the folder sync after the renames.
    bool armed = true;
    int renames = 0;
    FaultyFileSystem* disk = fs.get();
    fs->fault = [&](const QString& op, const QString& name) {
        if (armed && op == QLatin1String("rename") && name.endsWith(QLatin1String(".PRD")))
            ++renames;
        if (armed && op == QLatin1String("syncdir") && renames > 0) {
            disk->stopAfter = 0;
            return EIO;
        }
        return 0;
    };
    const ChangeOutcome out =
        redo ? redoChange(*f.folder, *f.pool)
             : saveMemberList(*f.folder, *f.pool, keptMembers(*f.pool, origins), 0);
    QVERIFY(!out.ok);
    QVERIFY(renames >= 11);
    armed = false;
    QVERIFY(QFile::exists(f.path(CommitRecordName)));
    QVERIFY(QFile::remove(f.path(QStringLiteral("00000003.PRD"))));

    QStringList messages;
    const auto restarted = loadFrom(f.dir.path(), nullptr, &messages);
    QCOMPARE(messages, QStringList());
    QCOMPARE(restarted->MemberCount, 11);
    const QMap<QString, QByteArray> after = filesOf(f.dir.path());
    for (int m = 0; m < 11; ++m)
        QVERIFY2(after.value(memberFileName(m)) == before.value(memberFileName(m + 1)),
                 qPrintable(memberFileName(m)));
    QVERIFY(!after.contains(memberFileName(11)));
    QVERIFY(!after.contains(CommitRecordName));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestUndoChanges)
#include "tst_undochanges.moc"
