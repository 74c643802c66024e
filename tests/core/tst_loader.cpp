/*
 * Builds pool folders in temporary directories, loads them with loadPool, and checks both what the
 * observer is told and what ends up in PoolData. Most folders come from setUp, which picks a
 * situation by name, so a data row only has to carry that name. RecordingObserver turns each
 * callback into a line of text, and the tests compare the whole list, filter it by a phrase, or
 * look at the last command states. The later tests put special files or a half-done save into the
 * folder and also ask the PoolFolder object about its state after the load.
 */
#include "core/datafiles.h"
#include "core/filecommit.h"
#include "core/loader.h"
#include "core/poolrules.h"
#include "core/raceentry.h"
#include "support/faultyfs.h"
#include "support/poolbuilder.h"
#include "support/poolfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cmath>
#include <sys/stat.h>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Keeps everything the loading shows, in order, and the last command states.
class RecordingObserver final : public LoadObserver {
public:
    void loadStatus(const QString& text) override { events << QStringLiteral("status ") + text; }
    void loadGauge(int value) override {
        events << QStringLiteral("gauge %1").arg(value);
        gauge = value;
    }
    void loadMessage(const QString& text) override { events << QStringLiteral("message ") + text; }
    void loadTitle(const QString& title) override { events << QStringLiteral("title ") + title; }
    void loadPicksEnabled(bool enabled) override {
        // A bool formatted through arg() becomes 1 or 0, which is why the expected lists say
        // "picks 1" and not "picks true".
        events << QStringLiteral("picks %1").arg(enabled);
        picks = enabled;
    }
    void loadResultsEnabled(bool enabled) override {
        events << QStringLiteral("results %1").arg(enabled);
        results = enabled;
    }
    void loadStandingsEnabled(bool enabled) override {
        events << QStringLiteral("standings %1").arg(enabled);
        standings = enabled;
    }
    void loadFinished() override { events << QStringLiteral("finished"); }

    QStringList events;
    // All four start at -1, a value no bool callback can store, so a command that is never
    // reported fails a comparison with 0 as well as with 1.
    int gauge = -1;
    int picks = -1;
    int results = -1;
    int standings = -1;
};

// Only the fixed start of the message. The member names follow it, each after a line break, as in
// the last row of loadSequence_data.
const QString Missing =
    QStringLiteral("message The following member(s) do not have their predictions on file: ");

// Fills dir for one named situation.
void setUp(const QString& setup, const QString& dir) {
    // The folder stays empty, which is the state of a first run.
    if (setup == QLatin1String("no files at all"))
        return;
    if (setup == QLatin1String("schedule with only the season date")) {
        // One line with the season date and no race after it, so the schedule exists but its race
        // count is zero.
        writeBytes(QDir(dir).filePath(files::Schedule), "#1996-01-01#\r\n");
        return;
    }
    // Three drivers, two races and three members. Every situation below starts from this complete
    // pool and then removes or replaces one part of it.
    auto pool = makePool(3, 2, 3);
    writePoolFiles(dir, *pool);
    if (setup == QLatin1String("three members, two without predictions")) {
        // File names count from 0, so 00000001.PRD belongs to Member 2 and 00000002.PRD to Member
        // 3. Member 1 keeps 00000000.PRD.
        QVERIFY(QFile::remove(QDir(dir).filePath(QStringLiteral("00000001.PRD"))));
        QVERIFY(QFile::remove(QDir(dir).filePath(QStringLiteral("00000002.PRD"))));
    } else if (setup == QLatin1String("no schedule, three members")) {
        QVERIFY(QFile::remove(QDir(dir).filePath(files::Schedule)));
    } else if (setup == QLatin1String("no results file")) {
        QVERIFY(QFile::remove(QDir(dir).filePath(files::Results)));
    } else if (setup == QLatin1String("empty results file")) {
        // The file is there but has no bytes, which takes a different path from a file that is
        // absent. commandStates expects the same outcome for both.
        writeBytes(QDir(dir).filePath(files::Results), QByteArray());
    } else if (setup == QLatin1String("results of two races")) {
        // Race indexes count from 0, so 1 means that both races have results. It is set before
        // writeResults, which is handed this pool.
        pool->LastResultRace = 1;
        QVERIFY(writeResults(dir, *pool, 1).ok);
    } else if (setup == QLatin1String("no members")) {
        // Replaces the member list with an empty one and leaves the prediction files in the
        // folder, so members must be counted from the list and not from the files.
        QVERIFY(writeMembers(dir, {}, 0).ok);
    } else if (setup != QLatin1String("three members")) {
        // Catches a misspelt name in a data row, which would otherwise quietly test the full
        // three-member pool.
        QFAIL(qPrintable(QStringLiteral("unknown setup ") + setup));
    }
}

// Loads a pool made by setUp in a fresh directory.
void loadSetUp(const QString& setup, PoolData& pool, RecordingObserver& observer) {
    // The directory is deleted when this function returns, so callers can only look at pool and
    // observer. Tests that need the folder after the load create their own.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    setUp(setup, dir.path());
    loadPool(dir.path(), pool, observer);
}

} // namespace

// Qt Test runs a slot once for each row of the function with the same name plus _data. Slots
// without such a function run once.
class TestLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadSequence_data();
    void loadSequence();
    void commandStates_data();
    void commandStates();
    void firstRunDefaults();
    void missingPredictionsGetDefaults();
    void gaugeAtFullCapacity();
    void unusableFiles_data();
    void unusableFiles();
    void readOnlyLoadWritesNothing();
    void unfinishedSaveThatCannotBeFinished();
};

void TestLoader::loadSequence_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("expected");

    // "picks 0" comes twice: once with the missing schedule and again after the member list is
    // read. No title appears because there is no season date to take a year from, and results.dat
    // is not announced at all.
    QTest::newRow("no files at all") << QStringLiteral("no files at all")
                                     << QStringList{"status Reading: drivers.dat",
                                                    "gauge 5",
                                                    "status Reading: pool.dat",
                                                    "status Reading: schedule.dat",
                                                    "message No schedule file available!",
                                                    "picks 0",
                                                    "results 0",
                                                    "status Reading: members.dat",
                                                    "picks 0",
                                                    "gauge 20",
                                                    "gauge 55",
                                                    "gauge 100",
                                                    "finished",
                                                    "results 0",
                                                    "standings 0"};
    // The date alone is enough for the title with its year. With no races "results 0" is reported
    // before the message, and again after "finished".
    QTest::newRow("schedule with only the season date")
        << QStringLiteral("schedule with only the season date")
        << QStringList{"status Reading: drivers.dat",
                       "gauge 5",
                       "status Reading: pool.dat",
                       "status Reading: schedule.dat",
                       "title Tallomo - Stock Car (1996 Season)",
                       "results 0",
                       "message No races on schedule !",
                       "status Reading: members.dat",
                       "picks 0",
                       "gauge 20",
                       "gauge 55",
                       "gauge 100",
                       "finished",
                       "results 0",
                       "standings 0"};
    // The gauge starts at 20 and gains 0.33 per member, shown rounded: 20.33 gives 20, 20.66 gives
    // 21 and 20.99 gives 21. Members 2 and 3 are announced and counted although they have no file,
    // and both are named in a single message once the last member is done.
    QTest::newRow("three members, two without predictions")
        << QStringLiteral("three members, two without predictions")
        << QStringList{"status Reading: drivers.dat",
                       "gauge 5",
                       "status Reading: pool.dat",
                       "status Reading: schedule.dat",
                       "title Tallomo - Stock Car (1996 Season)",
                       "status Reading: members.dat",
                       "picks 1",
                       "gauge 20",
                       "status Reading: Member 1's prediction file",
                       "gauge 20",
                       "status Reading: Member 2's prediction file",
                       "gauge 21",
                       "status Reading: Member 3's prediction file",
                       "gauge 21",
                       Missing + "\nMember 2\nMember 3",
                       "status Reading: results.dat",
                       "gauge 55",
                       "gauge 100",
                       "finished",
                       "results 1",
                       "standings 0"};
}

// The status texts, gauge values, messages and commands appear in this order.
void TestLoader::loadSequence() {
    QFETCH(QString, setup);
    QFETCH(QStringList, expected);
    PoolData pool;
    RecordingObserver observer;
    loadSetUp(setup, pool, observer);
    // Comparing the complete list means that an extra, repeated or missing event fails just as a
    // wrong order does.
    QCOMPARE(observer.events, expected);
    // Checked for every row, so the version text has to be set even when the folder is empty.
    QCOMPARE(pool.VersionText, QStringLiteral("Version 1.0"));
}

void TestLoader::commandStates_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("picks");
    QTest::addColumn<int>("results");
    QTest::addColumn<int>("standings");
    QTest::addColumn<int>("lastResultRace");
    // The numbers are picks, results, standings and the last race with results. Across the rows,
    // picks are on only with both members and races, results need races but no members, and
    // standings need at least one race with results. A last race of -1 means there are no results;
    // 0 would be the first race.
    QTest::newRow("three members") << QStringLiteral("three members") << 1 << 1 << 0 << -1;
    QTest::newRow("results of two races")
        << QStringLiteral("results of two races") << 1 << 1 << 1 << 1;
    QTest::newRow("no results file") << QStringLiteral("no results file") << 1 << 1 << 0 << -1;
    QTest::newRow("empty results file means no results")
        << QStringLiteral("empty results file") << 1 << 1 << 0 << -1;
    QTest::newRow("no members") << QStringLiteral("no members") << 0 << 1 << 0 << -1;
    QTest::newRow("no schedule") << QStringLiteral("no schedule, three members") << 0 << 0 << 0
                                 << -1;
    QTest::newRow("no files at all") << QStringLiteral("no files at all") << 0 << 0 << 0 << -1;
    QTest::newRow("no races") << QStringLiteral("schedule with only the season date") << 0 << 0 << 0
                              << -1;
}

void TestLoader::commandStates() {
    QFETCH(QString, setup);
    QFETCH(int, picks);
    QFETCH(int, results);
    QFETCH(int, standings);
    QFETCH(int, lastResultRace);
    PoolData pool;
    RecordingObserver observer;
    loadSetUp(setup, pool, observer);
    // The observer keeps the last value reported, which matters because one load can report the
    // same command more than once.
    QCOMPARE(observer.picks, picks);
    QCOMPARE(observer.results, results);
    QCOMPARE(observer.standings, standings);
    QCOMPARE(int(pool.LastResultRace), lastResultRace);
    // Standings must be the very last event, so the final command states come after "finished" and
    // nothing follows them.
    QCOMPARE(observer.events.last(), QStringLiteral("standings %1").arg(standings));
}

void TestLoader::firstRunDefaults() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PoolData pool;
    RecordingObserver observer;
    loadPool(dir.path(), pool, observer);
    QCOMPARE(pool.DriverCount, qint16(0));
    // NoDriver is the index just past the real drivers: 0 here with no drivers, and 3 in
    // missingPredictionsGetDefaults with three. That is why slot 0 carries the name "(none)".
    QCOMPARE(NoDriver(pool), qint16(0));
    QCOMPARE(pool.DriverName[0], QStringLiteral("(none)"));
    // The default points for the ten scored places, falling by 10 from 100 for first place to 10
    // for tenth.
    const std::array<qint32, ScoredPlaces> points{100, 90, 80, 70, 60, 50, 40, 30, 20, 10};
    for (size_t p = 0; p < ScoredPlaces; ++p)
        QCOMPARE(pool.PlacePoints[p], points[p]);
    QCOMPARE(pool.HalfWayPoints, 0);
    QCOMPARE(pool.LapLeaderPoints, 0);
    QCOMPARE(pool.LeadLapPoints, 0);
    QCOMPARE(pool.SeasonDate, QDate(1996, 1, 1));
    QCOMPARE(pool.RaceCount, qint16(0));
    // Slot 0 is filled in even though the race count is 0: an empty name, and the season date as
    // its text.
    QCOMPARE(pool.RaceName[0], QString());
    QCOMPARE(pool.RaceDateText[0], QStringLiteral("01/01/1996"));
    QCOMPARE(pool.MemberCount, qint16(0));
    QCOMPARE(pool.DefaultMember, qint16(0));
    QCOMPARE(pool.MemberLimit, qint16(500));
    QCOMPARE(pool.LastResultRace, qint16(-1));
    // An entry deep inside the table, to show that the defaults reach beyond the first race. With
    // no drivers, 0 is also the NoDriver value.
    QCOMPARE(pool.ResultPlace[39][9], qint16(0));
}

// A member without a file gets every prediction reset, whatever memory held.
void TestLoader::missingPredictionsGetDefaults() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    setUp(QStringLiteral("three members, two without predictions"), dir.path());
    PoolData pool;
    // Fills the third member's column with values that are wrong as defaults before the load. A
    // driver index of 1 would pass for a real pick among three drivers, so a leftover could not be
    // told from a prediction. Every race slot up to MaxRaces is filled, not just the two on the
    // schedule.
    for (size_t r = 0; r < MaxRaces; ++r) {
        pool.PredSpeed[r][2] = 99;
        pool.PredLeadLap[r][2] = 7;
        pool.PredHalfWay[r][2] = 1;
        pool.PredLapLeader[r][2] = 1;
        for (size_t p = 0; p < ScoredPlaces; ++p)
            pool.PredPlace[r][p][2] = 1;
    }
    RecordingObserver observer;
    loadPool(dir.path(), pool, observer);
    const qint16 none = NoDriver(pool);
    // Stops the checks below from passing by chance: the expected 3 differs from the 1 written
    // above.
    QCOMPARE(none, qint16(3));
    for (size_t r = 0; r < MaxRaces; ++r) {
        QCOMPARE(pool.PredSpeed[r][2], 0.0);
        QCOMPARE(pool.PredLeadLap[r][2], qint16(0));
        QCOMPARE(pool.PredHalfWay[r][2], none);
        QCOMPARE(pool.PredLapLeader[r][2], none);
        for (size_t p = 0; p < ScoredPlaces; ++p)
            QCOMPARE(pool.PredPlace[r][p][2], none);
    }
    // A member gets a file name from their position, eight digits counted from 0, even when that
    // file does not exist, as for the third member here.
    QCOMPARE(pool.MemberFile[0], QStringLiteral("00000000.PRD"));
    QCOMPARE(pool.MemberFile[2], QStringLiteral("00000002.PRD"));
}

// With 500 members the gauge climbs by a third per member, stops at 100 once
// the running value passes it, and then shows 55 and 100.
void TestLoader::gaugeAtFullCapacity() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The largest pool the limits allow, so this also exercises the last driver, race and member
    // slots.
    auto built = makePool(MaxDrivers, MaxRaces, MaxMembers);
    writePoolFiles(dir.path(), *built);
    PoolData pool;
    RecordingObserver observer;
    loadPool(dir.path(), pool, observer);
    QCOMPARE(pool.MemberCount, qint16(500));

    // What the gauge shows as each member's file is read: its last value
    // before the next status text.
    QList<int> shown;
    int current = -1;
    bool inMembers = false;
    QStringList tail;
    // A member's value is known only when the next status arrives. For "Member 1's", "gauge 20",
    // "Member 2's", the second status stores 20 for Member 1. The first member's status therefore
    // stores nothing, and the results.dat status stores the value of the last member, which gives
    // 500 values for 500 members.
    for (const QString& event : std::as_const(observer.events)) {
        if (event.startsWith(QLatin1String("gauge ")))
            current = event.mid(6).toInt();
        if (event.endsWith(QLatin1String("'s prediction file"))) {
            if (inMembers)
                shown << current;
            inMembers = true;
        } else if (inMembers && event.startsWith(QLatin1String("status Reading: results.dat"))) {
            shown << current;
            // From here on events go to the tail. The results.dat status itself is consumed by
            // this branch, so the tail starts with the event after it.
            inMembers = false;
        } else if (!inMembers && !shown.isEmpty()) {
            tail << event;
        }
    }
    QCOMPARE(shown.size(), 500);
    int firstFull = -1;
    // Before the gauge is full each value must match the running sum; from the first 100 onwards
    // it must stay there. firstFull is a member number counted from 1, while i counts from 0.
    for (int i = 0; i < shown.size(); ++i) {
        QVERIFY2(shown[i] <= 100, qPrintable(QString::number(i)));
        if (firstFull < 0 && shown[i] == 100)
            firstFull = i + 1;
        if (firstFull < 0) {
            const double running = 20 + 0.33 * (i + 1);
            // Rounding to a whole number moves the value by at most 0.5; the extra 0.01 leaves
            // room for floating-point error.
            QVERIFY2(std::fabs(shown[i] - running) <= 0.51, qPrintable(QString::number(i)));
        } else {
            QCOMPARE(shown[i], 100);
        }
    }
    // The sum 20 + 0.33 * n first rounds to 100 at n = 241, where it is 99.53, and passes 100 at n
    // = 243, where it is 100.19. The range accepts either way of getting there, with one member to
    // spare below.
    QVERIFY2(firstFull >= 240 && firstFull <= 243, qPrintable(QString::number(firstFull)));
    QCOMPARE(tail, QStringList({"gauge 55", "gauge 100", "finished", "results 1", "standings 0"}));
    QVERIFY(observer.events.contains(QStringLiteral("title Tallomo - Stock Car (1996 Season)")));
    QCOMPARE(observer.picks, 1);
}

void TestLoader::unusableFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("members"); // the prediction files are read together from 64 on
    // Each row gives the file to replace, what to put in its place, the reason expected in the
    // message and the number of members.
    QTest::newRow("members.dat is a FIFO") << "members.dat"
                                           << "fifo"
                                           << "it is not a regular file" << 3;
    QTest::newRow("members.dat links to /dev/zero") << "members.dat"
                                                    << "zero"
                                                    << "it is not a regular file" << 3;
    QTest::newRow("members.dat is a folder") << "members.dat"
                                             << "folder"
                                             << "it is a folder, not a file" << 3;
    QTest::newRow("results.dat is larger than 4 MB") << "results.dat"
                                                     << "large"
                                                     << "it is larger than 4 MB" << 3;
    QTest::newRow("a prediction file is a FIFO") << "00000001.PRD"
                                                 << "fifo"
                                                 << "it is not a regular file" << 3;
    // The link itself exists but its target does not, so this is reported with the system's error
    // text. A file that is simply absent is not: the "no files at all" row expects no such
    // message.
    QTest::newRow("drivers.dat links to nothing") << "drivers.dat"
                                                  << "dangling"
                                                  << "No such file or directory" << 3;
    // With 100 members these two rows cover prediction files that are read together, one in the
    // middle and one at the very end, since 00000099.PRD is the hundredth file.
    QTest::newRow("one of 100 prediction files is a folder") << "00000050.PRD"
                                                             << "folder"
                                                             << "it is a folder, not a file" << 100;
    QTest::newRow("one of 100 prediction files links to nothing")
        << "00000099.PRD"
        << "dangling"
        << "No such file or directory" << 100;
}

// A data file that exists but cannot be used never blocks or grows the
// start-up: it is named in one message, its values keep their defaults, and
// the folder remembers it for the backup before the first save replaces it.
void TestLoader::unusableFiles() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QFETCH(int, members);
    QTemporaryDir dir;
    // Stays null for the small pools. For the large ones it keeps the original predictions, and it
    // also decides whether the comparison at the end runs.
    std::unique_ptr<PoolData> written;
    if (members > 3) {
        written = makePool(3, 2, members);
        writePoolFiles(dir.path(), *written);
    } else {
        setUp(QStringLiteral("three members"), dir.path());
    }
    const QString path = dir.filePath(name);
    // The name has to be free first, because mkfifo, mkdir and link all fail when something
    // already has it.
    QFile::remove(path);
    const QByteArray native = QFile::encodeName(path);
    // Each kind defeats a plain read in its own way. Opening a FIFO for reading waits until
    // somebody writes, and nobody does here. /dev/zero never reaches an end, so reading all of it
    // would never finish. The dangling link points at "gone", which is not created. The last
    // branch writes 4194305 bytes, one more than 4 MB, the smallest size over the limit.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(name));
    else if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), path));
    else
        writeBytes(path, QByteArray(4 * 1024 * 1024 + 1, '7'));

    PoolData pool;
    RecordingObserver observer;
    // The folder object is created here, instead of passing a path to loadPool, so that it can be
    // asked for its unusable files after the load.
    PoolFolder folder(dir.path());
    loadPool(folder, pool, observer);
    const QString expected = QStringLiteral("message ") +
                             unusableFilesMessage({QStringLiteral("%1 (%2)").arg(name, reason)});
    // Comparing with a list of one entry also proves that the message is shown exactly once.
    QCOMPARE(observer.events.filter(QStringLiteral("could not be used")), QStringList{expected});
    QCOMPARE(folder.unusableFiles(), QStringList{name});
    QVERIFY(observer.events.contains(QStringLiteral("finished")));
    if (name == files::Members)
        QCOMPARE(pool.MemberCount, 0);
    if (name == files::Results)
        QCOMPARE(pool.LastResultRace, -1);
    if (name == files::Drivers)
        QCOMPARE(pool.DriverCount, 0);
    if (name == QLatin1String("00000001.PRD")) {
        QCOMPARE(pool.MemberCount, 3);
        // An unreadable prediction file is not a missing one, so its owner must not turn up in the
        // message about members without predictions too.
        QVERIFY(observer.events.filter(QStringLiteral("do not have their predictions")).isEmpty());
    }
    if (written) {
        // Every other member has the picks of their own file.
        QCOMPARE(pool.MemberCount, members);
        // The one bad file must not shift or mix up its neighbours. Only its owner is skipped; the
        // others are compared for both races of the pool.
        for (int m = 0; m < members; ++m) {
            if (memberFileName(m) == name)
                continue;
            for (int r = 0; r < 2; ++r)
                QVERIFY2(predictionOf(pool, r, m) == predictionOf(*written, r, m),
                         qPrintable(QStringLiteral("member %1, race %2").arg(m).arg(r)));
        }
    }
}

// A read-only load leaves an unfinished save as it is and says so; the next
// writable start finishes it.
void TestLoader::readOnlyLoadWritesNothing() {
    QTemporaryDir dir;
    setUp(QStringLiteral("three members"), dir.path());
    // Sets up a save that stopped halfway: a new member list with one name is waiting beside the
    // old one, and the commit record says it still has to become members.dat.
    writeBytes(dir.filePath(QStringLiteral("members.dat.tallomo-new")),
               "1\r\n\"Only One\"\r\n0\r\n");
    writeBytes(dir.filePath(CommitRecordName), "Tallomo commit 1\nput 1 members.dat\nend\n");
    // Taken before the load, so a file that was added, removed or renamed shows up in the
    // comparison below. It holds names only, not contents.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);

    PoolData pool;
    RecordingObserver observer;
    PoolFolder folder(dir.path());
    // Has to come before loadPool, because a writable load would finish the save.
    folder.setReadOnly(true);
    loadPool(folder, pool, observer);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), files);
    // Three members means the old list was read; the waiting one has a single member.
    QCOMPARE(pool.MemberCount, 3);
    QCOMPARE(observer.events.filter(QStringLiteral("was cut short")).size(), 1);

    PoolData writable;
    RecordingObserver quiet;
    // The same folder again, now writable. This can only give one member if the first load left
    // both the waiting file and the commit record in place.
    loadPool(dir.path(), writable, quiet);
    QCOMPARE(writable.MemberCount, 1);
    QCOMPARE(writable.MemberName[0], QStringLiteral("Only One"));
    // The record is gone once the save is complete, so a later start finds nothing left to finish.
    QVERIFY(!QFileInfo::exists(dir.filePath(CommitRecordName)));
    QVERIFY(quiet.events.filter(QStringLiteral("cut short")).isEmpty());
}

// When an interrupted save cannot be finished at start-up, the message names
// the file and the pool opens read-only, so that nothing overwrites it.
void TestLoader::unfinishedSaveThatCannotBeFinished() {
    QTemporaryDir dir;
    setUp(QStringLiteral("three members"), dir.path());
    writeBytes(dir.filePath(QStringLiteral("members.dat.tallomo-new")),
               "1\r\n\"Only One\"\r\n0\r\n");
    writeBytes(dir.filePath(CommitRecordName), "Tallomo commit 1\nput 1 members.dat\nend\n");
    auto fs = std::make_shared<FaultyFileSystem>();
    // Returns EIO for a rename and 0 for any other operation, which limits the failure to the step
    // that would move the waiting file into place.
    fs->fault = [](const QString& op, const QString&) {
        return op == QLatin1String("rename") ? EIO : 0;
    };
    PoolFolder folder(dir.path(), fs);
    PoolData pool;
    RecordingObserver observer;
    loadPool(folder, pool, observer);
    // Nothing in this test asks for read-only mode, so the load itself must have switched the
    // folder over after the failed rename.
    QVERIFY(folder.readOnly());
    const QStringList messages = observer.events.filter(QStringLiteral("read-only"));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QLatin1String("members.dat")), qPrintable(messages.first()));
    // The record has to survive the failure, since it is what tells a later start that members.dat
    // is still waiting to be replaced.
    QVERIFY(QFileInfo::exists(dir.filePath(CommitRecordName)));
}

// The loader reports through an observer and needs no windows, so the tests run without a GUI
// application. The moc include is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestLoader)
#include "tst_loader.moc"
