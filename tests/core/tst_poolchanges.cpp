/*
 * Runs the changes that can be made to a pool against a real temporary folder and compares three
 * things afterwards: the pool in memory, the files on disk and a second pool loaded from those
 * files. A case builds its own Fixture, copies the pool or the file bytes it needs as they were,
 * calls a save function with the folder and the pool, and then checks the outcome it returned.
 * Cases about disk trouble hand a PoolFolder a file system whose operations fail on demand. The
 * last cases listen to the folder's announcer, so their listeners must be connected before the
 * change is made.
 */
#include "core/arrayindex.h"
#include "core/backups.h"
#include "core/filebytes.h"
#include "core/loader.h"
#include "core/poolchanges.h"
#include "core/poolrules.h"
#include "support/faultyfs.h"
#include "support/poolbuilder.h"
#include "support/poolchecks.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTime>

#include <cerrno>
#include <functional>

#include <sys/stat.h>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// The inode of a file: a file rewritten through a temporary name gets a new one.
ino_t inodeOf(const QString& path) {
    // The keyword struct is needed here: stat names both the type and the function called below.
    struct stat info {};
    // A path that cannot be examined gives 0, so two missing files would compare as the same
    // inode.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// A pool folder on disk with the pool in memory, as start-up leaves them.
struct Fixture {
    // Declared first and so destroyed last: the folder object and the pool are gone before the
    // directory is removed from disk.
    QTemporaryDir dir;
    std::unique_ptr<PoolData> pool;
    std::unique_ptr<PoolFolder> folder;

    // The order matters: the pool must be filled before it is written, or the files would not hold
    // the picks and results that memory holds. lastResultRace is a position counted from 0, and -1
    // means that no race has results yet.
    Fixture(int drivers, int races, int members, int lastResultRace) {
        pool = makePool(drivers, races, members);
        fillPool(*pool, lastResultRace);
        writePoolFiles(dir.path(), *pool);
        // The real files, with syncs that do not wait for the disk: what a
        // change leaves is what these cases read back; durability is the
        // commit tests' part.
        folder = std::make_unique<PoolFolder>(dir.path(), std::make_shared<FaultyFileSystem>());
    }
    // Also turns the backupFolder of an outcome, which is relative to the pool folder
    // ("Backups/..."), into a full path.
    QString path(const QString& name) const { return dir.filePath(name); }
    // No temporary file, old copy or commit record is left behind.
    QStringList leftovers() const {
        // The first pattern may stand anywhere in a name, the second only at its start. The names
        // found are returned rather than a count, so that a failing comparison prints them.
        QStringList found;
        for (const QString& name : filesIn(dir.path())) {
            if (name.contains(QLatin1String(".tallomo-")) ||
                name.startsWith(QLatin1String("tallomo-")))
                found << name;
        }
        return found;
    }
};

// One change of every kind, each storing something new.
QVector<ChangeOutcome> everyChange(Fixture& f) {
    // The arguments fit a pool of at least three races whose last result race is 1 or later, such
    // as the (6, 4, 3, 1) fixture. A refusal then comes from the state of the folder and not from
    // a bad position. The changes run from top to bottom on the same pool.
    QVector<ChangeOutcome> outcomes;
    outcomes << savePredictions(*f.folder, *f.pool, 0, ownPicks(*f.pool, 9))
             << savePredictionsOfMany(*f.folder, *f.pool, {{0, 0, emptyEntry(*f.pool)}})
             << saveResults(*f.folder, *f.pool, 2, resultsOf(*f.pool))
             << saveDriverList(*f.folder, *f.pool, {"Only One"}, {-1})
             << saveSchedule(*f.folder, *f.pool, QDate(2000, 1, 1), {})
             << saveMemberList(*f.folder, *f.pool, {}, 0)
             << saveScoring(*f.folder, *f.pool, ScoringSettings());
    return outcomes;
}

// Every file and folder under dir by relative path, with each file's bytes.
QMap<QString, QByteArray> treeOf(const QString& dir) {
    // The map is sorted by path, so two trees compare equal whatever order the disk lists them in.
    // Links to folders are not descended into, because the iterator is not told to follow them.
    // Anything that is not a file is entered with a fixed marker, so an added or removed empty
    // folder shows up too.
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(dir).relativeFilePath(path),
                   it.fileInfo().isFile() ? readBytes(path) : QByteArray("folder"));
    }
    return out;
}

// Reads positions below MemberCount only; what the array holds beyond them does not take part in a
// comparison.
QStringList namesOf(const PoolData& pool) {
    QStringList names;
    for (int m = 0; m < pool.MemberCount; ++m)
        names << pool.MemberName[at(m)];
    return names;
}

// Every stored driver position of the pool as driver names.
QStringList picksAsNames(const PoolData& pool, int member) {
    // Names, unlike positions, can be compared across a change of the driver list: a pick stored
    // as 1 before a driver is put in front and as 2 afterwards gives the same text. Every race
    // slot up to MaxRaces is read, not just the scheduled ones, so stale positions in unused slots
    // would be noticed as well.
    QStringList out;
    for (int r = 0; r < MaxRaces; ++r) {
        const RaceEntry e = predictionOf(pool, r, member);
        for (const qint16 d : e.places)
            out << driverAt(pool, d);
        out << driverAt(pool, e.halfWay) << driverAt(pool, e.lapLeader);
    }
    return out;
}

// Stops at LastResultRace, so a pool without results (-1) gives an empty list.
QStringList resultsAsNames(const PoolData& pool) {
    QStringList out;
    for (int r = 0; r <= pool.LastResultRace; ++r) {
        const RaceEntry e = resultOf(pool, r);
        for (const qint16 d : e.places)
            out << driverAt(pool, d);
        out << driverAt(pool, e.halfWay) << driverAt(pool, e.lapLeader);
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as cases, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. No state is kept in the class: each case builds what
// it needs, so a case can be run alone or moved.
class TestPoolChanges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void memberList_data();
    void memberList();
    void driverList_data();
    void driverList();
    void schedule_data();
    void schedule();
    void scheduleKeepsRacedRacesFirst();
    void raceContentsForTheQuestion();
    void results_data();
    void results();
    void predictions();
    void predictionsOfMany();
    void scoring();
    void readOnlyRefusesEveryChange();
    void failedUndoStopsThePool_data();
    void failedUndoStopsThePool();
    void unusableFileIsBackedUpBeforeItIsReplaced();
    void backupsKeepTheNewestTwenty();
    void backupsOfOneSecondKeepTheNewest();
    void linksInBackupsAreNotFollowed_data();
    void linksInBackupsAreNotFollowed();
    void afterAFailedPutBackTheSaveIsInPlace_data();
    void afterAFailedPutBackTheSaveIsInPlace();
    void singleFileSaveReliesOnADurableBackup_data();
    void singleFileSaveReliesOnADurableBackup();
    void quotedNameSurvivesMembersOk();
    void everyStoredChangeIsAnnounced_data();
    void everyStoredChangeIsAnnounced();
    void aFailedChangeAnnouncesNothing();
    void followingLaterRunsOnceForAnImport();
};

// In origins the index is a member's new position and the value its old one, with -1 for a new
// member. An archive is named after the old position: X and seven digits, so old member 2 becomes
// X0000002.PRD.
void TestPoolChanges::memberList_data() {
    QTest::addColumn<int>("members");
    QTest::addColumn<int>("withoutFile"); // a member whose prediction file is missing, or -1
    QTest::addColumn<QVector<int>>("origins");
    QTest::addColumn<QStringList>("archives");

    // Members 1, 2 and 3 move down to positions 0, 1 and 2. Their files must be renamed without
    // one overwriting another that has not moved yet, and the file at position 3 must go.
    QTest::newRow("delete first") << 4 << -1 << QVector<int>{1, 2, 3}
                                  << QStringList{"X0000000.PRD"};
    QTest::newRow("delete middle")
        << 4 << -1 << QVector<int>{0, 1, 3} << QStringList{"X0000002.PRD"};
    QTest::newRow("delete last") << 4 << -1 << QVector<int>{0, 1, 2} << QStringList{"X0000003.PRD"};
    // Both newcomers take positions that had files. Those files must be archived and removed, or
    // the newcomers would inherit the picks of members who left.
    QTest::newRow("clear then add two")
        << 3 << -1 << QVector<int>{-1, -1}
        << QStringList{"X0000000.PRD", "X0000001.PRD", "X0000002.PRD"};
    QTest::newRow("add one") << 2 << -1 << QVector<int>{0, 1, -1} << QStringList{};
    // A full rotation: every file's target is a name that another member's file still holds, so
    // moving them one after another in place would lose picks.
    QTest::newRow("last moved to the front") << 3 << -1 << QVector<int>{2, 0, 1} << QStringList{};
    QTest::newRow("unchanged") << 3 << -1 << QVector<int>{0, 1, 2} << QStringList{};
    // Old member 1 has no file and moves to position 0, where the deleted member's file lies. That
    // file has to disappear, while member 2's file moves to position 1.
    QTest::newRow("member without a file moves up over a file")
        << 3 << 1 << QVector<int>{1, 2} << QStringList{"X0000000.PRD"};
    QTest::newRow("deleted member without a file leaves no archive")
        << 3 << 1 << QVector<int>{0, 2} << QStringList{};
}

// Every member keeps exactly its own picks, in memory and on disk; removed
// members are archived; new members start with no picks and no file.
void TestPoolChanges::memberList() {
    QFETCH(int, members);
    QFETCH(int, withoutFile);
    QFETCH(QVector<int>, origins);
    QFETCH(QStringList, archives);

    // Two races have results, and the default member passed below is 1, so every row must leave at
    // least two members.
    Fixture f(6, 5, members, 1);
    // The file and the picks in memory are removed together, so that memory matches what a start
    // without that file would have loaded.
    if (withoutFile >= 0) {
        QVERIFY(QFile::remove(f.path(memberFileName(withoutFile))));
        resetPredictions(*f.pool, withoutFile);
    }
    QCOMPARE(predictionFilesOnDisk(*f.folder, *f.pool), members - (withoutFile >= 0 ? 1 : 0));
    // The save changes the pool in place, so every expectation below is taken from this copy.
    const auto before = std::make_unique<PoolData>(*f.pool);
    // Read after the optional removal above: a member without a file has no entry here.
    QMap<QString, QByteArray> oldBytes;
    for (const QString& name : filesIn(f.dir.path()))
        oldBytes[name] = readBytes(f.path(name));

    // The name of a kept member is looked up by its old position. A newcomer is named by its new
    // one, so the rows need not list any names.
    QVector<MemberListEntry> entries;
    for (int i = 0; i < origins.size(); ++i)
        entries.push_back({origins[i] >= 0 ? before->MemberName[at(origins[i])]
                                           : QStringLiteral("Newcomer %1").arg(i + 1),
                           origins[i]});
    const ChangeOutcome out = saveMemberList(*f.folder, *f.pool, entries, 1);
    QVERIFY2(out.ok, qPrintable(out.message));

    const auto disk = loadFrom(f.dir.path());
    // The same checks run on memory and on a freshly loaded pool; either could be wrong while the
    // other is right.
    for (const PoolData* pool : {f.pool.get(), disk.get()}) {
        QCOMPARE(pool->MemberCount, origins.size());
        QCOMPARE(pool->DefaultMember, 1);
        for (int i = 0; i < origins.size(); ++i) {
            const int o = origins[i];
            QCOMPARE(pool->MemberName[at(i)], entries[i].name);
            // Both a newcomer and a member without a file must end up with the empty season.
            // Testing o before picksOf also keeps -1 from being used as a position.
            const SeasonEntries expected =
                o >= 0 && o != withoutFile ? picksOf(*before, o) : emptySeason(NoDriver(*pool));
            QVERIFY2(picksOf(*pool, i) == expected,
                     qPrintable(QStringLiteral("position %1").arg(i)));
        }
    }
    // A member whose file was missing must not be given one by the move.
    for (int i = 0; i < origins.size(); ++i) {
        const bool hasFile = origins[i] >= 0 && origins[i] != withoutFile;
        QCOMPARE(QFileInfo::exists(f.path(memberFileName(i))), hasFile);
    }
    // Covers the positions a shorter list gave up. With four members and three left it checks
    // position 3; when the list grew or kept its length the loop does not run.
    for (int p = static_cast<int>(origins.size()); p < members; ++p)
        QVERIFY(!QFileInfo::exists(f.path(memberFileName(p))));
    for (const QString& archive : archives) {
        // The seven digits after the X are the old position: "X0000002.PRD" gives 2. The number is
        // read as decimal despite its leading zeros.
        const int p = archive.mid(1, 7).toInt();
        QCOMPARE(readBytes(f.path(archive)), archiveBytes(picksOf(*before, p), before->RaceCount));
    }
    QCOMPARE(f.leftovers(), QStringList());

    // The backup holds every file the change replaced or removed, as it was,
    // beside its record.
    const QString folder = f.path(out.backupFolder);
    // This holds for the row "unchanged" too: a Members OK makes a backup even when the list stays
    // the same.
    QVERIFY(!out.backupFolder.isEmpty());
    QVERIFY(filesIn(folder).contains(files::Members));
    QVERIFY(filesIn(folder).contains(BackupRecordName));
    // A name that was not in the folder before gives empty bytes from value(), so a backup holding
    // a file with new contents fails here instead of being skipped.
    for (const QString& name : filesIn(folder)) {
        if (name != BackupRecordName)
            QCOMPARE(readBytes(QDir(folder).filePath(name)), oldBytes.value(name));
    }
}

// As with the members, origins maps a new position to the old one, and names must have the same
// length. Positions are what the prediction files store, so the last column tells whether any
// stored position changes.
void TestPoolChanges::driverList_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVector<int>>("origins");
    QTest::addColumn<bool>("rewritten"); // the prediction files get new bytes

    const QStringList four = {"Driver 1", "Driver 2", "Driver 3", "Driver 4"};
    QTest::newRow("OK without a change") << four << QVector<int>{0, 1, 2, 3} << false;
    // Only the name at position 1 changes. The picks still say 1, so the prediction files need no
    // new bytes.
    QTest::newRow("a name edited in place")
        << QStringList{"Driver 1", "Driver Two", "Driver 3", "Driver 4"} << QVector<int>{0, 1, 2, 3}
        << false;
    QTest::newRow("a driver added that sorts first")
        << (QStringList{"Aaron Able"} + four) << QVector<int>{-1, 0, 1, 2, 3} << true;
    // No driver moves, yet the files change: "(none)" is stored as the position just past the last
    // driver, which goes from 4 to 5. Picks left at 4 would now mean Zeke Zane.
    QTest::newRow("a driver added at the end")
        << (four + QStringList{"Zeke Zane"}) << QVector<int>{0, 1, 2, 3, -1} << true;
    QTest::newRow("the second driver deleted")
        << QStringList{"Driver 1", "Driver 3", "Driver 4"} << QVector<int>{0, 2, 3} << true;
    // With no drivers left, "(none)" stands at position 0 and every pick must point there.
    QTest::newRow("every driver deleted") << QStringList{} << QVector<int>{} << true;
    QTest::newRow("reordered") << QStringList{"Driver 4", "Driver 1", "Driver 2", "Driver 3"}
                               << QVector<int>{3, 0, 1, 2} << true;
}

// Every stored pick and result names the same driver as before, "(none)"
// when its driver went; an OK that moves no position rewrites no file.
void TestPoolChanges::driverList() {
    QFETCH(QStringList, names);
    QFETCH(QVector<int>, origins);
    QFETCH(bool, rewritten);

    Fixture f(4, 3, 3, 1);
    const auto before = std::make_unique<PoolData>(*f.pool);
    // Taken besides the bytes because a file rewritten with equal contents would pass a comparison
    // of bytes; the inode shows that it was replaced.
    const ino_t inode = inodeOf(f.path(memberFileName(0)));
    const QByteArray oldPicks = readBytes(f.path(memberFileName(0)));
    const QByteArray oldDrivers = readBytes(f.path(files::Drivers));

    const ChangeOutcome out = saveDriverList(*f.folder, *f.pool, names, origins);
    QVERIFY2(out.ok, qPrintable(out.message));

    // What each old driver is called now: its new name, or "(none)" when it went.
    auto expectedName = [&](const QString& oldName) {
        // Finds the old driver by name and returns the name now at the position that came from it.
        // With the second driver deleted, "Driver 3" is old position 2, which is origins[1], so
        // names[1] is returned. "Driver 2" matches nothing and gives "(none)", as does a pick that
        // was "(none)" already. This relies on the old names being distinct.
        for (int i = 0; i < origins.size(); ++i) {
            if (origins[i] >= 0 && before->DriverName[at(origins[i])] == oldName)
                return names[i];
        }
        return QStringLiteral("(none)");
    };
    const auto disk = loadFrom(f.dir.path());
    for (const PoolData* pool : {f.pool.get(), disk.get()}) {
        QCOMPARE(pool->DriverCount, names.size());
        // The entry just past the last driver has to read "(none)", since that is how a pick
        // without a driver is looked up.
        QCOMPARE(pool->DriverName[at(pool->DriverCount)], QStringLiteral("(none)"));
        for (int m = 0; m < before->MemberCount; ++m) {
            QStringList expected;
            for (const QString& name : picksAsNames(*before, m))
                expected << expectedName(name);
            QCOMPARE(picksAsNames(*pool, m), expected);
        }
        QStringList expectedResults;
        for (const QString& name : resultsAsNames(*before))
            expectedResults << expectedName(name);
        QCOMPARE(resultsAsNames(*pool), expectedResults);
    }
    // Both comparisons must agree with the row: a file that needs no new positions must neither
    // change its bytes nor be replaced by an equal copy.
    QCOMPARE(inodeOf(f.path(memberFileName(0))) != inode, rewritten);
    QCOMPARE(readBytes(f.path(memberFileName(0))) != oldPicks, rewritten);
    QCOMPARE(f.leftovers(), QStringList());
    // What the OK replaced is backed up; an OK that changed nothing replaced nothing.
    QCOMPARE(out.backupFolder.isEmpty(), readBytes(f.path(files::Drivers)) == oldDrivers);
}

// The column last is the LastResultRace expected afterwards. It equals the number of races with
// results that are kept, less one, so deleting one of the three gives 1 and deleting all of them
// gives -1.
void TestPoolChanges::schedule_data() {
    QTest::addColumn<QVector<int>>("origins");
    QTest::addColumn<int>("last");
    // Five races, races 0..2 with results.
    QTest::newRow("a raced race deleted in the middle") << QVector<int>{0, 2, 3, 4} << 1;
    QTest::newRow("the first race deleted") << QVector<int>{1, 2, 3, 4} << 1;
    QTest::newRow("a race without results deleted") << QVector<int>{0, 1, 2, 4} << 2;
    QTest::newRow("every raced race deleted") << QVector<int>{3, 4} << -1;
    QTest::newRow("a race added") << QVector<int>{0, 1, 2, 3, 4, -1} << 2;
    // The new race takes position 4, where a deleted race had its picks. Those picks must not pass
    // to the new race.
    QTest::newRow("the last race deleted, a new one added") << QVector<int>{0, 1, 2, 3, -1} << 2;
    QTest::newRow("unchanged") << QVector<int>{0, 1, 2, 3, 4} << 2;
    QTest::newRow("every race deleted") << QVector<int>{} << -1;
}

// Results and every member's picks move with their race; LastResultRace
// counts the raced races that remain; a new race starts empty.
void TestPoolChanges::schedule() {
    QFETCH(QVector<int>, origins);
    QFETCH(int, last);

    Fixture f(6, 5, 3, 2);
    const auto before = std::make_unique<PoolData>(*f.pool);
    // A kept race carries its name and date text over from the old pool; a new one starts with no
    // date text.
    QVector<ScheduleEntry> races;
    for (int i = 0; i < origins.size(); ++i) {
        const int o = origins[i];
        races.push_back({o >= 0 ? before->RaceName[at(o)] : QStringLiteral("New Oval"),
                         o >= 0 ? before->RaceDateText[at(o)] : QString(), o});
    }
    const QDate season(1997, 1, 1);
    const ChangeOutcome out = saveSchedule(*f.folder, *f.pool, season, races);
    QVERIFY2(out.ok, qPrintable(out.message));

    const auto disk = loadFrom(f.dir.path());
    const RaceEntry none = emptyEntry(*before);
    for (const PoolData* pool : {f.pool.get(), disk.get()}) {
        QCOMPARE(pool->RaceCount, origins.size());
        QCOMPARE(pool->SeasonDate, season);
        QCOMPARE(int(pool->LastResultRace), last);
        // Runs over all race slots, past the end of the schedule, so that picks left behind in a
        // slot no longer used are found.
        for (int i = 0; i < MaxRaces; ++i) {
            // -1 stands for a new race and for a slot beyond the schedule alike: both must hold
            // the empty entry for every member.
            const int o = i < origins.size() ? origins[i] : -1;
            if (i < origins.size())
                QCOMPARE(pool->RaceName[at(i)], races[i].name);
            // Races with results come first in the schedule, so at or below last the origin is an
            // old race and never -1.
            if (i <= last)
                QVERIFY(resultOf(*pool, i) == resultOf(*before, o));
            for (int m = 0; m < before->MemberCount; ++m) {
                const RaceEntry expected = o >= 0 ? predictionOf(*before, o, m) : none;
                QVERIFY2(predictionOf(*pool, i, m) == expected,
                         qPrintable(QStringLiteral("race %1 member %2").arg(i).arg(m)));
            }
        }
    }
    QCOMPARE(f.leftovers(), QStringList());
    QVERIFY(!out.backupFolder.isEmpty());
}

// A schedule that puts a race without results before one with results is
// refused: the results file holds races 0..LastResultRace only.
void TestPoolChanges::scheduleKeepsRacedRacesFirst() {
    Fixture f(6, 5, 2, 1);
    const QByteArray schedule = readBytes(f.path(files::Schedule));
    // Only races 0 and 1 have results. This order puts old race 2 at position 0, which would leave
    // a gap in the results at the very start.
    const QVector<ScheduleEntry> races = {{"Race 3", "", 2}, {"Race 1", "", 0}, {"Race 2", "", 1}};
    const ChangeOutcome out = saveSchedule(*f.folder, *f.pool, f.pool->SeasonDate, races);
    QVERIFY(!out.ok);
    QVERIFY(out.message.contains(QLatin1String("Nothing was saved")));
    QCOMPARE(readBytes(f.path(files::Schedule)), schedule);
    QCOMPARE(f.pool->RaceCount, 5);
}

// raceContents tells what would be lost with a race: its results and how many members have picks
// for it. It converts to true when there is either, so race 2, which has picks but no results,
// still counts.
void TestPoolChanges::raceContentsForTheQuestion() {
    Fixture f(6, 5, 3, 1);
    // Changed in memory alone; the contents asked for here are those of the pool passed in, so the
    // files need not follow.
    resetPredictions(*f.pool, 1);
    QCOMPARE(raceContents(*f.pool, 0).hasResults, true);
    QCOMPARE(raceContents(*f.pool, 0).membersWithPicks, 2);
    QCOMPARE(raceContents(*f.pool, 2).hasResults, false);
    QCOMPARE(bool(raceContents(*f.pool, 2)), true);
    // Race 3 has no results, and once all three members' entries for it are empty nothing is left
    // to lose.
    for (int m = 0; m < 3; ++m)
        storePrediction(*f.pool, 3, m, emptyEntry(*f.pool));
    QCOMPARE(bool(raceContents(*f.pool, 3)), false);
}

// Allowed are the races up to LastResultRace + 1, here 0 to 2, as long as they are on the
// schedule. Saving race 3 would leave race 2 without results inside the stored range.
void TestPoolChanges::results_data() {
    QTest::addColumn<int>("race");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("last");
    // Four races, races 0 and 1 with results.
    QTest::newRow("the next race extends the raced range") << 2 << true << 2;
    QTest::newRow("the last raced race") << 1 << true << 1;
    QTest::newRow("an earlier race never lowers it") << 0 << true << 1;
    QTest::newRow("a race beyond the next is refused") << 3 << false << 1;
    QTest::newRow("no such race") << 4 << false << 1;
}

void TestPoolChanges::results() {
    QFETCH(int, race);
    QFETCH(bool, ok);
    QFETCH(int, last);
    Fixture f(6, 4, 2, 1);
    const QByteArray old = readBytes(f.path(files::Results));
    SeasonEntries results = resultsOf(*f.pool);
    // The row for a race that does not exist must still reach saveResults, but its position may
    // not be used on an array of MaxRaces entries.
    if (race < MaxRaces)
        results[at(race)] = ownResult(*f.pool, 30 + race);
    const ChangeOutcome out = saveResults(*f.folder, *f.pool, race, results);
    QCOMPARE(out.ok, ok);
    QCOMPARE(int(f.pool->LastResultRace), last);
    // A refusal has to leave the old file byte for byte and give a message to show.
    if (!ok) {
        QVERIFY(!out.message.isEmpty());
        QCOMPARE(readBytes(f.path(files::Results)), old);
        return;
    }
    // The file runs to last, not to the race saved: correcting race 0 must still write race 1
    // behind it.
    QCOMPARE(readBytes(f.path(files::Results)), resultsBytes(results, last));
    QVERIFY(resultOf(*f.pool, race) == results[at(race)]);
    QCOMPARE(f.leftovers(), QStringList());
}

void TestPoolChanges::predictions() {
    Fixture f(6, 4, 3, 1);
    const SeasonEntries picks = ownPicks(*f.pool, 40);
    // Another member's file is kept to show that saving one member leaves the others alone.
    const QByteArray other = readBytes(f.path(memberFileName(2)));
    const QByteArray old = readBytes(f.path(memberFileName(1)));
    const ChangeOutcome out = savePredictions(*f.folder, *f.pool, 1, picks);
    QVERIFY2(out.ok, qPrintable(out.message));
    // An ordinary save leaves the picks it replaced in Backups/ too.
    QCOMPARE(readBytes(QDir(f.path(out.backupFolder)).filePath(memberFileName(1))), old);
    QCOMPARE(readBytes(f.path(memberFileName(1))), predictionsBytes(picks));
    QCOMPARE(readBytes(f.path(memberFileName(2))), other);
    QVERIFY(picksOf(*f.pool, 1) == picks);
    QCOMPARE(f.leftovers(), QStringList());
    // Three members have positions 0 to 2, so 3 is the first one refused.
    QVERIFY(!savePredictions(*f.folder, *f.pool, 3, picks).ok); // no member 4
}

void TestPoolChanges::predictionsOfMany() {
    Fixture f(6, 4, 3, 1);
    const RaceEntry a = ownResult(*f.pool, 7);
    const RaceEntry b = ownResult(*f.pool, 8);
    const auto before = std::make_unique<PoolData>(*f.pool);
    // Each item gives member, race and entry. Member 0 appears twice with member 2 between, so the
    // items for one member have to be gathered into one file; writing them separately from the old
    // picks would lose race 2 or race 3.
    const ChangeOutcome out =
        savePredictionsOfMany(*f.folder, *f.pool, {{0, 2, a}, {2, 0, b}, {0, 3, b}});
    QVERIFY2(out.ok, qPrintable(out.message));
    const auto disk = loadFrom(f.dir.path());
    for (const PoolData* pool : {f.pool.get(), disk.get()}) {
        SeasonEntries first = picksOf(*before, 0);
        first[2] = a;
        first[3] = b;
        SeasonEntries third = picksOf(*before, 2);
        third[0] = b;
        QVERIFY(picksOf(*pool, 0) == first);
        QVERIFY(picksOf(*pool, 1) == picksOf(*before, 1));
        QVERIFY(picksOf(*pool, 2) == third);
    }
    // One bad item refuses the whole list. Member 5 does not exist, and the valid item before it
    // must not have been stored by then, which the next line checks in memory.
    QVERIFY(!savePredictionsOfMany(*f.folder, *f.pool, {{0, 1, a}, {5, 1, a}}).ok);
    QVERIFY(predictionOf(*f.pool, 1, 0) == predictionOf(*before, 1, 0));
}

void TestPoolChanges::scoring() {
    Fixture f(6, 4, 1, -1);
    ScoringSettings s;
    // Places count from 0, so the 40 checked below is the second place.
    s.PlacePoints = {50, 40, 30, 20, 10, 5, 4, 3, 2, 1};
    s.LeadLapPoints = 7;
    QVERIFY(saveScoring(*f.folder, *f.pool, s).ok);
    QCOMPARE(f.pool->PlacePoints[1], 40);
    QCOMPARE(f.pool->LeadLapPoints, 7);
    QCOMPARE(readBytes(f.path(files::Pool)), poolBytes(s));
}

// A pool opened read-only stores nothing: every change says why, memory
// and every file stay as they were.
void TestPoolChanges::readOnlyRefusesEveryChange() {
    Fixture f(6, 4, 3, 1);
    f.folder->setReadOnly(true);
    QMap<QString, QByteArray> bytes;
    for (const QString& name : filesIn(f.dir.path()))
        bytes[name] = readBytes(f.path(name));
    // Taken after the switch to read-only and before the changes, as the state that must survive
    // all of them.
    const auto before = std::make_unique<PoolData>(*f.pool);

    for (const ChangeOutcome& out : everyChange(f)) {
        QVERIFY(!out.ok);
        QVERIFY2(out.message.contains(QLatin1String("read-only")), qPrintable(out.message));
    }
    // Compares the contents of the files there now; the comparison of the names after it catches
    // files that were added or removed. The keys of the map come sorted, so filesIn has to list
    // names in the same order.
    for (const QString& name : filesIn(f.dir.path()))
        QCOMPARE(readBytes(f.path(name)), bytes.value(name));
    QCOMPARE(filesIn(f.dir.path()), bytes.keys());
    QCOMPARE(f.pool->DriverCount, before->DriverCount);
    QCOMPARE(f.pool->RaceCount, before->RaceCount);
    QCOMPARE(namesOf(*f.pool), namesOf(*before));
    QVERIFY(picksOf(*f.pool, 0) == picksOf(*before, 0));
}

// A data file start-up could not use is copied to Backups/ before the first
// save replaces it; it is usable from then on.
void TestPoolChanges::failedUndoStopsThePool_data() {
    // True leads to a start that finishes the interrupted change, false to one that takes it back.
    // The number of drivers after the restart tells the two apart.
    QTest::addColumn<bool>("markerFails");
    QTest::newRow("the record cannot be marked for undoing: left to be finished") << true;
    QTest::newRow("the old files cannot be renamed back: left to be undone") << false;
}

// Drivers OK renumbers every pick; its renames fail half-way and so does
// putting the old files back. From then on nothing computed from memory is
// stored (memory no longer tells what is on disk), every change says to
// restart, and the next start brings each member's own picks back whole.
void TestPoolChanges::failedUndoStopsThePool() {
    QFETCH(bool, markerFails);
    Fixture f(6, 4, 3, 1);
    auto fs = std::make_shared<FaultyFileSystem>();
    // Replaces the fixture's folder with one on a file system the case can make fail; the pool in
    // memory and the files stay the same.
    f.folder = std::make_unique<PoolFolder>(f.dir.path(), fs);
    QStringList stopped;
    f.folder->setStopHandler([&](const QString& message) { stopped << message; });
    // Each member's picks of race 0 by driver name, which Drivers OK must keep.
    auto picksByName = [](const PoolData& pool) {
        QStringList names;
        for (int m = 0; m < pool.MemberCount; ++m)
            for (const qint16 d : predictionOf(pool, 0, m).places)
                names << driverAt(pool, d);
        return names;
    };
    // Kept as names, because positions mean different drivers before and after the change.
    const QStringList picked = picksByName(*f.pool);

    fs->failRenamesFrom(QStringLiteral("00000001.PRD"), markerFails);
    QStringList names;
    // A driver is put in front, so the origins become -1, 0, 1 and so on up to 5. Every stored
    // position shifts by one, and a mix of old and new files would show up as wrong drivers.
    QVector<int> origin = {-1};
    names << QStringLiteral("Aaron Able");
    for (int d = 0; d < f.pool->DriverCount; ++d) {
        names << f.pool->DriverName[at(d)];
        origin << d;
    }
    const ChangeOutcome failed = saveDriverList(*f.folder, *f.pool, names, origin);
    QVERIFY(!failed.ok);
    QVERIFY(f.folder->stopped());
    // The stop is reported through the handler once, when it happens.
    QCOMPARE(stopped.size(), 1);

    // The moment passes; the disk works again. Nothing is stored any more.
    fs->fault = nullptr;
    // Read after the failure: the folder may be half changed now, and the later refusals must
    // leave exactly this state.
    QMap<QString, QByteArray> bytes;
    for (const QString& name : filesIn(f.dir.path()))
        bytes[name] = readBytes(f.path(name));
    const auto memory = std::make_unique<PoolData>(*f.pool);
    for (const ChangeOutcome& out : everyChange(f)) {
        QVERIFY(!out.ok);
        QVERIFY2(out.message.contains(QLatin1String("start it again")), qPrintable(out.message));
        // A stopped pool must not be explained as one held by a second running program, which
        // would send the user looking for the wrong cause.
        QVERIFY2(!out.message.contains(QLatin1String("another Tallomo")), qPrintable(out.message));
    }
    for (const QString& name : filesIn(f.dir.path()))
        QVERIFY2(readBytes(f.path(name)) == bytes.value(name), qPrintable(name));
    QCOMPARE(filesIn(f.dir.path()), bytes.keys());
    QCOMPARE(f.pool->DriverCount, memory->DriverCount);
    QCOMPARE(f.pool->MemberCount, memory->MemberCount);
    QCOMPARE(picksByName(*f.pool), picked);
    // Seven more refused changes did not call the handler again.
    QCOMPARE(stopped.size(), 1);

    // The next start finishes or undoes Drivers OK: every member keeps its picks.
    const auto restarted = loadFrom(f.dir.path());
    QCOMPARE(picksByName(*restarted), picked);
    // Six drivers when the change was undone, seven when it was finished with the new one. The
    // picks name the same drivers in both cases.
    QCOMPARE(restarted->DriverCount, markerFails ? 7 : 6);
    QCOMPARE(f.leftovers(), QStringList());
}

void TestPoolChanges::unusableFileIsBackedUpBeforeItIsReplaced() {
    Fixture f(6, 4, 2, 1);
    // The space after \x02 ends the hexadecimal escape, so the second byte is 2 and the text
    // begins after it.
    const QByteArray damaged = "\x01\x02 not a results file";
    writeBytes(f.path(files::Results), damaged);
    // Tells the folder what start-up would have found out: this file is present but could not be
    // read as results.
    f.folder->setUnusableFiles({files::Results});
    const ChangeOutcome out = saveResults(*f.folder, *f.pool, 2, resultsOf(*f.pool));
    QVERIFY2(out.ok, qPrintable(out.message));
    QVERIFY(out.backupFolder.startsWith(QLatin1String("Backups/")));
    // The backup must hold the damaged bytes as they lay on disk, not something written anew from
    // memory.
    QCOMPARE(readBytes(QDir(f.path(out.backupFolder)).filePath(files::Results)), damaged);
    QCOMPARE(filesIn(f.path(out.backupFolder)), (QStringList{files::Results, BackupRecordName}));
    QCOMPARE(f.folder->unusableFiles(), QStringList());
}

// The newest twenty of each kind are kept: a run of ordinary saves never
// pushes the backup of a Members OK out, and folders of others are left alone.
void TestPoolChanges::backupsKeepTheNewestTwenty() {
    Fixture f(6, 4, 2, -1);
    QDir root(f.path(QStringLiteral("Backups")));
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("Backups")));
    // Pads the number to two digits, so 3 gives "2001-01-01 00.00.03". Without the padding, the
    // order by name would not be the order by time.
    const auto stamp = [](int i) {
        return QStringLiteral("2001-01-01 00.00.%1").arg(i, 2, 10, QLatin1Char('0'));
    };
    for (int i = 0; i < 25; ++i)
        QVERIFY(root.mkdir(stamp(i) + QStringLiteral(" picks")));
    // The same second as one of the pruned picks folders but another kind, so it shows that the
    // kinds are counted apart. The next two names lack a kind or a time and must not be pruned
    // either.
    QVERIFY(root.mkdir(stamp(3) + QStringLiteral(" members")));
    QVERIFY(root.mkdir(stamp(4)));
    QVERIFY(root.mkdir(QStringLiteral("my own copies")));
    const ChangeOutcome out = savePredictions(*f.folder, *f.pool, 0, picksOf(*f.pool, 1));
    QVERIFY2(out.ok, qPrintable(out.message));
    const QStringList kept = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QStringList picks = kept.filter(QStringLiteral(" picks"));
    // The save adds a backup to the 25 made above, which gives 26. Keeping twenty removes seconds
    // 00 to 05, so 06 is the oldest one left.
    QCOMPARE(picks.size(), 20);
    QCOMPARE(picks.first(), stamp(6) + QStringLiteral(" picks"));
    // Cuts off "Backups/", which is eight characters, to get the bare folder name.
    QVERIFY(picks.contains(out.backupFolder.mid(8)));
    QVERIFY(kept.contains(stamp(3) + QStringLiteral(" members")));
    QVERIFY(kept.contains(stamp(4)));
    QVERIFY(kept.contains(QStringLiteral("my own copies")));
}

// A deadline rush: more than twenty saves in one second. Each save's
// backup is a folder of its own that exists when the save reports it, and
// pruning drops the oldest made, never the newest.
void TestPoolChanges::backupsOfOneSecondKeepTheNewest() {
    Fixture f(6, 4, 2, -1);
    // The saves start early in a second, so that most of them share it.
    QElapsedTimer wait;
    wait.start();
    // Waits for the first tenth of a second, but for two seconds at most, so a machine that keeps
    // missing that moment does not hang the case.
    while (QTime::currentTime().msec() > 100 && wait.elapsed() < 2000)
        QThread::msleep(5);
    QStringList made;
    for (int i = 0; i < 30; ++i) {
        const ChangeOutcome out = savePredictions(*f.folder, *f.pool, 0, ownPicks(*f.pool, 10 + i));
        QVERIFY2(out.ok, qPrintable(out.message));
        QVERIFY2(QFileInfo(f.path(out.backupFolder)).isDir(), qPrintable(out.backupFolder));
        // A name built from the time alone would repeat within a second; each save must report a
        // folder that no earlier save reported.
        QVERIFY2(!made.contains(out.backupFolder), qPrintable(out.backupFolder));
        made << out.backupFolder.mid(8);
    }
    QStringList kept = QDir(f.path(QStringLiteral("Backups")))
                           .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Thirty backups less the first ten are the twenty that pruning has to keep.
    QStringList newest = made.mid(10);
    // Both lists are sorted the same way before comparing, since names made within one second need
    // not sort in the order they were made.
    kept.sort();
    newest.sort();
    QCOMPARE(kept, newest);
}

void TestPoolChanges::linksInBackupsAreNotFollowed_data() {
    QTest::addColumn<QString>("planted");
    QTest::newRow("Backups is a link to another folder") << "Backups";
    QTest::newRow("the oldest backup is a link to another folder")
        << "Backups/2001-01-01 00.00.00 picks";
}

// A link planted in Backups/ is never written through or pruned: the other
// folder keeps every file that looks like an old backup, and a Backups that
// is a link refuses the save before anything changes, saying why.
void TestPoolChanges::linksInBackupsAreNotFollowed() {
    QFETCH(QString, planted);
    Fixture f(6, 4, 2, -1);
    QTemporaryDir elsewhere;
    QDir other(elsewhere.path());
    // More than twenty folders with the names of old backups: if the link were followed, pruning
    // would find something to delete here.
    for (int i = 0; i < 25; ++i) {
        const QString name =
            QStringLiteral("2001-01-01 00.00.%1 picks").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(other.mkdir(name));
        writeBytes(other.filePath(name + QStringLiteral("/00000000.PRD")), "kept\r\n");
    }
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("Backups")));
    if (planted == QLatin1String("Backups")) {
        // The folder made just above has to go first, as a link cannot take the name of something
        // that exists.
        QVERIFY(QDir(f.path(planted)).removeRecursively());
        QVERIFY(QFile::link(other.path(), f.path(planted)));
    } else {
        // Numbers 01 to 24 are real folders and the link takes 00. With the new backup there are
        // more than twenty, and the link, being the oldest by name, is the first candidate for
        // pruning.
        for (int i = 1; i < 25; ++i)
            QVERIFY(QDir(f.path(QStringLiteral("Backups")))
                        .mkdir(QStringLiteral("2001-01-01 00.00.%1 picks")
                                   .arg(i, 2, 10, QLatin1Char('0'))));
        QVERIFY(QFile::link(other.filePath(QStringLiteral("2001-01-01 00.00.00 picks")),
                            f.path(planted)));
    }
    const QMap<QString, QByteArray> elsewhereBefore = treeOf(other.path());
    const QByteArray picks = readBytes(f.path(QStringLiteral("00000000.PRD")));
    const ChangeOutcome out = savePredictions(*f.folder, *f.pool, 0, ownPicks(*f.pool, 9));
    // Checked before the two rows part, because the other folder must be untouched whether the
    // save was stored or refused.
    QCOMPARE(treeOf(other.path()), elsewhereBefore);
    if (planted == QLatin1String("Backups")) {
        QVERIFY(!out.ok);
        QCOMPARE(out.message,
                 QStringLiteral("Backups in the pool folder is a link or a file, not a folder "
                                "Tallomo made, so the files this save replaces cannot be backed "
                                "up there. Nothing was changed: move Backups away, and Tallomo "
                                "makes a new Backups folder at the next save."));
        QCOMPARE(readBytes(f.path(QStringLiteral("00000000.PRD"))), picks);
        QVERIFY(QFileInfo(f.path(planted)).isSymLink());
    } else {
        QVERIFY2(out.ok, qPrintable(out.message));
        QVERIFY(QFileInfo(f.path(out.backupFolder)).isDir());
        // The link itself stays as well: it is neither followed nor removed, although it is the
        // oldest.
        QVERIFY(QFileInfo(f.path(planted)).isSymLink());
    }
}

// The column stored is what the outcome's ok must be, and onDisk is the text the message must
// contain when nothing was stored.
void TestPoolChanges::afterAFailedPutBackTheSaveIsInPlace_data() {
    QTest::addColumn<bool>("putBackFails");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("onDisk");
    QTest::newRow("the old file cannot be put back: the new one stays")
        << true << true << QString();
    QTest::newRow("the old file is put back but not synced")
        << false << false
        << "The old 00000000.PRD is back in place, but the new one may come back after a "
           "power cut.";
}

// A single-file save whose folder sync fails after the rename puts the old
// file back. When that fails too, the new file is in place: the save is
// stored (memory follows it) and says what the disk did. When the old file
// is back but the disk still fails, the message says which file is there.
void TestPoolChanges::afterAFailedPutBackTheSaveIsInPlace() {
    QFETCH(bool, putBackFails);
    QFETCH(bool, stored);
    QFETCH(QString, onDisk);
    Fixture f(6, 4, 2, -1);
    auto fs = std::make_shared<FaultyFileSystem>();
    int renames = 0;
    // Answers each file operation with an error number, or 0 to let it through. The first rename
    // to 00000000.PRD puts the new file in place and succeeds; the second puts the old one back
    // and fails if the row says so. Folder syncs fail only after the first rename, so the backup
    // made before it is not disturbed. The count goes up on every such rename, because it stands
    // on the left of the &&.
    fs->fault = [&](const QString& op, const QString& name) {
        if (op == QLatin1String("rename") && name == QLatin1String("00000000.PRD"))
            return ++renames > 1 && putBackFails ? EROFS : 0;
        return renames > 0 && op == QLatin1String("syncdir") ? EROFS : 0;
    };
    PoolFolder folder(f.dir.path(), fs);
    QStringList stopped;
    folder.setStopHandler([&](const QString& message) { stopped << message; });
    const SeasonEntries picks = ownPicks(*f.pool, 9);
    const ChangeOutcome out = savePredictions(folder, *f.pool, 0, picks);
    QCOMPARE(out.ok, stored);
    if (stored) {
        QCOMPARE(out.diskProblem,
                 QStringLiteral("the disk reported a problem (Read-only file system) after "
                                "00000000.PRD was put in place: it may not survive a power cut. "
                                "Save again once the disk works."));
        // Memory and disk agree on the new picks, so work may go on. In the other row the disk may
        // still change after a power cut, and there the pool is stopped.
        QVERIFY(!folder.stopped());
        QCOMPARE(picksOf(*f.pool, 0), picks);
        QCOMPARE(readBytes(f.path(QStringLiteral("00000000.PRD"))), predictionsBytes(picks));
        // A save counted as stored can also be undone, even though the disk reported a problem.
        QCOMPARE(folder.history().undoable().size(), 1);
    } else {
        QVERIFY2(out.message.contains(onDisk), qPrintable(out.message));
        QCOMPARE(stopped.size(), 1);
        // Nothing was stored, so memory must keep the old picks that are back on disk.
        QVERIFY(picksOf(*f.pool, 0) != picks);
    }
}

// A step is an operation and a file name with a space between, in the form the fault function
// below builds for comparison.
void TestPoolChanges::singleFileSaveReliesOnADurableBackup_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("step");
    QTest::newRow("picks, the record's sync fails") << "00000000.PRD"
                                                    << "sync tallomo-backup.txt";
    QTest::newRow("picks, the Backups folder's sync fails") << "00000000.PRD"
                                                            << "syncdir Backups";
    QTest::newRow("pool profile, the record's sync fails") << "pool.dat"
                                                           << "sync tallomo-backup.txt";
}

// A save of one file makes its backup durable itself (no sync of the whole
// file system follows): the record and the folder's name are synced before
// the file is replaced, and a failure there stores nothing.
void TestPoolChanges::singleFileSaveReliesOnADurableBackup() {
    QFETCH(QString, file);
    QFETCH(QString, step);
    Fixture f(6, 4, 2, -1);
    auto fs = std::make_shared<FaultyFileSystem>();
    // Fails just the one operation named by the row; all others go through, so the failure can be
    // tied to that sync.
    fs->fault = [&](const QString& op, const QString& name) {
        return op + QLatin1Char(' ') + name == step ? EIO : 0;
    };
    PoolFolder folder(f.dir.path(), fs);
    const QByteArray before = readBytes(f.path(file));
    ScoringSettings scoring = scoringOf(*f.pool);
    // A changed value, so that a scoring file written despite the failure would differ from the
    // old bytes.
    scoring.PlacePoints[0] = 99;
    const ChangeOutcome out = file == QLatin1String("pool.dat")
                                  ? saveScoring(folder, *f.pool, scoring)
                                  : savePredictions(folder, *f.pool, 0, ownPicks(*f.pool, 9));
    QVERIFY(!out.ok);
    QVERIFY2(out.message.contains(QLatin1String("Nothing was changed")), qPrintable(out.message));
    QCOMPARE(readBytes(f.path(file)), before);
    // A backup that could not be made durable must not be listed as one that can be restored.
    QCOMPARE(listBackups(folder.fs(), f.dir.path()).size(), 0);
}

// A name with double quotes from a hand-edited members.dat keeps every word
// through Members OK and the next start.
void TestPoolChanges::quotedNameSurvivesMembersOk() {
    Fixture f(6, 4, 2, -1);
    writeBytes(f.path(files::Members),
               "2\r\n\"Bob \"The Rocket\" Smith\"\r\n\"Member 2\"\r\n0\r\n");
    // Loaded anew, because the fixture's pool still has the names from before the file was
    // overwritten.
    auto pool = loadFrom(f.dir.path());
    // The outer quotes delimit the name in the file, so inner double quotes are turned into single
    // ones on loading. Written back in that form, the name is read the same at every later start.
    const QString name = QStringLiteral("Bob 'The Rocket' Smith");
    QCOMPARE(pool->MemberName[0], name);
    const ChangeOutcome out =
        saveMemberList(*f.folder, *pool, {{pool->MemberName[0], 0}, {pool->MemberName[1], 1}}, 0);
    QVERIFY2(out.ok, qPrintable(out.message));
    QVERIFY(readBytes(f.path(files::Members)).contains("\"Bob 'The Rocket' Smith\"\r\n"));
    QCOMPARE(loadFrom(f.dir.path())->MemberName[0], name);
}

// Each announcer signal, by name, with the arguments of the one emission a
// change made ("picksChanged 1 [0 2]"); every other signal stays silent.
struct Announcements {
    // A spy records from its construction on, so this object must be made before the change it is
    // to hear.
    QSignalSpy drivers, schedule, members, scoring, picks, results, reloaded;

    explicit Announcements(PoolAnnouncer& a)
        : drivers(&a, &PoolAnnouncer::driversChanged)
        , schedule(&a, &PoolAnnouncer::scheduleChanged)
        , members(&a, &PoolAnnouncer::membersChanged)
        , scoring(&a, &PoolAnnouncer::scoringChanged)
        , picks(&a, &PoolAnnouncer::picksChanged)
        , results(&a, &PoolAnnouncer::resultsChanged)
        , reloaded(&a, &PoolAnnouncer::poolReloaded) {}

    // The result is grouped by signal in the fixed order below, not by the time of emission.
    // Emissions of the same signal keep their order, which the import row depends on.
    QStringList heard() const {
        QStringList out;
        const auto plain = [&out](const QSignalSpy& spy, const char* name) {
            for (int i = 0; i < spy.count(); ++i)
                out << QLatin1String(name);
        };
        plain(drivers, "driversChanged");
        plain(schedule, "scheduleChanged");
        plain(members, "membersChanged");
        plain(scoring, "scoringChanged");
        for (const QList<QVariant>& args : picks) {
            QStringList races;
            // The second argument holds the races whose picks differ. For races 0 and 2 of member
            // 1 the text becomes "picksChanged 1 [0 2]", and without any race the brackets stay
            // empty.
            for (const int r : args.at(1).value<QVector<int>>())
                races << QString::number(r);
            out << QStringLiteral("picksChanged %1 [%2]")
                       .arg(args.at(0).toInt())
                       .arg(races.join(' '));
        }
        for (const QList<QVariant>& args : results)
            out << QStringLiteral("resultsChanged %1").arg(args.at(0).toInt());
        plain(reloaded, "poolReloaded");
        return out;
    }
};

using Change = std::function<ChangeOutcome(PoolFolder&, PoolData&)>;

// The rows are built before the case has its pool, so they hold functions to be called later with
// that pool, not ready values.
void TestPoolChanges::everyStoredChangeIsAnnounced_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("picks of one member, two races changed")
        << Change([](PoolFolder& folder, PoolData& pool) {
               SeasonEntries picks = picksOf(pool, 1);
               picks[0] = ownResult(pool, 3);
               picks[2] = ownResult(pool, 4);
               return savePredictions(folder, pool, 1, picks);
           })
        << QStringList{"picksChanged 1 [0 2]"};
    // Saving equal picks is still a stored change: it is announced, with an empty list of races.
    QTest::newRow("picks saved unchanged") << Change([](PoolFolder& folder, PoolData& pool) {
        return savePredictions(folder, pool, 0, picksOf(pool, 0));
    }) << QStringList{"picksChanged 0 []"};
    // The announcements follow the order in which the members were given, 2 before 0, and there is
    // one for each member.
    QTest::newRow("import of two members") << Change([](PoolFolder& folder, PoolData& pool) {
        const RaceEntry e = ownResult(pool, 5);
        return savePredictionsOfMany(folder, pool, {{2, 1, e}, {0, 3, e}});
    }) << QStringList{"picksChanged 2 [1]", "picksChanged 0 [3]"};
    QTest::newRow("results of the next race") << Change([](PoolFolder& folder, PoolData& pool) {
        SeasonEntries results = resultsOf(pool);
        results[2] = ownResult(pool, 6);
        return saveResults(folder, pool, 2, results);
    }) << QStringList{"resultsChanged 2"};
    // The list is handed back as it is. No name or position changes, and the announcement is
    // expected all the same.
    QTest::newRow("drivers") << Change([](PoolFolder& folder, PoolData& pool) {
        QStringList names;
        QVector<int> origin;
        for (int d = 0; d < pool.DriverCount; ++d) {
            names << pool.DriverName[at(d)];
            origin << d;
        }
        return saveDriverList(folder, pool, names, origin);
    }) << QStringList{"driversChanged"};
    QTest::newRow("schedule") << Change([](PoolFolder& folder, PoolData& pool) {
        return saveSchedule(folder, pool, pool.SeasonDate,
                            {{"Race 1", "Feb 1", 0}, {"Race 2", "Feb 8", 1}});
    }) << QStringList{"scheduleChanged"};
    QTest::newRow("members") << Change([](PoolFolder& folder, PoolData& pool) {
        return saveMemberList(folder, pool, {{"Member 1", 0}, {"Member 2", 1}}, 0);
    }) << QStringList{"membersChanged"};
    QTest::newRow("scoring") << Change([](PoolFolder& folder, PoolData& pool) {
        return saveScoring(folder, pool, ScoringSettings());
    }) << QStringList{"scoringChanged"};
    // Loading returns no outcome of its own, so a default one is returned, which counts as ok. The
    // load must go through the same folder, whose announcer is being listened to.
    QTest::newRow("the whole pool loaded again") << Change([](PoolFolder& folder, PoolData& pool) {
        SilentLoadObserver quiet;
        loadPool(folder, pool, quiet);
        return ChangeOutcome{};
    }) << QStringList{"poolReloaded"};
}

// A stored change is announced once, after memory holds its values.
void TestPoolChanges::everyStoredChangeIsAnnounced() {
    QFETCH(Change, change);
    QFETCH(QStringList, expected);
    Fixture f(6, 4, 3, 1);
    Announcements heard(f.folder->announcer());
    // When a member's picks are announced, memory holds what the file holds.
    bool memoryUpdated = true;
    // Runs during the emission and compares the file with memory at that moment. Checking after
    // the save would not show an announcement that came too early. Once a mismatch is seen the
    // flag stays false, whatever later announcements find.
    connect(&f.folder->announcer(), &PoolAnnouncer::picksChanged, this, [&](int member) {
        memoryUpdated = memoryUpdated && readBytes(f.path(memberFileName(member))) ==
                                             predictionsBytes(picksOf(*f.pool, member));
    });
    const ChangeOutcome out = change(*f.folder, *f.pool);
    QVERIFY2(out.ok, qPrintable(out.message));
    QCOMPARE(heard.heard(), expected);
    // The flag starts out true, so it means something only if picks were announced.
    if (!heard.picks.isEmpty())
        QVERIFY(memoryUpdated);
}

// A change that stored nothing (refused, read-only or failed on disk) is
// never announced.
void TestPoolChanges::aFailedChangeAnnouncesNothing() {
    Fixture f(6, 4, 3, 1);
    Announcements heard(f.folder->announcer());
    // The fixture has members 0 to 2, so 7 is refused for its position before anything is written.
    QVERIFY(!savePredictions(*f.folder, *f.pool, 7, picksOf(*f.pool, 0)).ok);
    f.folder->setReadOnly(true);
    QVERIFY(!saveScoring(*f.folder, *f.pool, ScoringSettings()).ok);
    // Lifted again, so that the next failure comes from the disk and not from the read-only state.
    f.folder->setReadOnly(false);
    auto faulty = std::make_shared<FaultyFileSystem>();
    faulty->stopAfter = 0;
    // A second folder object on the same files, with an announcer of its own; that is why it gets
    // its own set of spies.
    PoolFolder failing(f.dir.path(), faulty);
    Announcements heardFailing(failing.announcer());
    QVERIFY(!savePredictions(failing, *f.pool, 0, ownPicks(*f.pool, 2)).ok);
    QCOMPARE(heard.heard(), QStringList());
    QCOMPARE(heardFailing.heard(), QStringList());
}

// What follows every change later runs once for the many announcements of
// an import, when the event loop is free, and again for the next change.
void TestPoolChanges::followingLaterRunsOnceForAnImport() {
    Fixture f(6, 4, 3, 1);
    // A plain object stands in as the receiver, since only its lifetime matters here and no window
    // is needed.
    QObject window;
    int followed = 0;
    onEveryChangeLater(f.folder->announcer(), &window, [&] { ++followed; });
    const RaceEntry e = ownResult(*f.pool, 5);
    QVERIFY(savePredictionsOfMany(*f.folder, *f.pool, {{0, 1, e}, {1, 1, e}, {2, 1, e}}).ok);
    // The save has returned with three members' picks announced, but the follow-up waits for the
    // event loop, which has not run yet.
    QCOMPARE(followed, 0);
    QCoreApplication::processEvents();
    QCOMPARE(followed, 1);
    // A later change must schedule the follow-up afresh; if the first run left it marked as
    // pending, the count would stay at 1.
    QVERIFY(saveScoring(*f.folder, *f.pool, ScoringSettings()).ok);
    QCoreApplication::processEvents();
    QCOMPARE(followed, 2);
}

// Starts the cases with an application object but without a display. The event processing in the
// last case needs that object. The include after it is required because a class with Q_OBJECT is
// defined in a source file.
QTEST_GUILESS_MAIN(TestPoolChanges)
#include "tst_poolchanges.moc"
