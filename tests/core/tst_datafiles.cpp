/*
 * Checks the readers and writers of the pool's data files against real files, comparing whole
 * bytes or the values that end up in a PoolData. The helpers load a folder, write a single file
 * chosen by its name on disk, and condense what a file kind filled in into one line that a data
 * row can state as text. The round trips go from file to pool to file, the damage tests put one
 * bad file into a copy of the good pool, and the failure tests make a write impossible and then
 * look for traces of it. Tests that write do so in temporary folders, so the shared fixture folder
 * stays as it was. Many expected texts hold a 5 for "no driver", which depends on the good pool
 * having exactly five drivers.
 */
#include "core/datafiles.h"
#include "core/loader.h"
#include "core/poolrules.h"
#include "core/valuefile.h"
#include "fixtures.h"
#include "support/poolbuilder.h"
#include "support/poolfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// The path comes from a macro joined to the literal at compile time, so the macro has to expand to
// a plain string literal.
const QString GoodPool = QStringLiteral(TALLOMO_FIXTURES_DIR "/core");
const QString Damaged = QStringLiteral(TALLOMO_FIXTURES_DIR "/core/damaged");

// No load error is passed on to the caller; a file that failed to load shows up only through the
// values left in the pool.
std::unique_ptr<PoolData> load(const QString& dir) {
    auto pool = std::make_unique<PoolData>();
    SilentLoadObserver observer;
    loadPool(dir, *pool, observer);
    return pool;
}

void copyDir(const QString& from, const QString& to) {
    // QDir::Files leaves out subfolders, so the damaged fixtures below the good pool are not
    // copied along with it.
    const QStringList names = QDir(from).entryList(QDir::Files);
    for (const QString& name : names)
        QVERIFY(copyFile(QDir(from).filePath(name), QDir(to).filePath(name)));
}

// Stops before index DriverCount, because that slot holds the "(none)" entry: with five drivers
// the list takes indexes 0 to 4 and "(none)" sits at 5.
QStringList driverNames(const PoolData& pool) {
    QStringList names;
    for (int i = 0; i < pool.DriverCount; ++i)
        names << pool.DriverName[static_cast<size_t>(i)];
    return names;
}

QStringList memberNames(const PoolData& pool) {
    QStringList names;
    for (int m = 0; m < pool.MemberCount; ++m)
        names << pool.MemberName[static_cast<size_t>(m)];
    return names;
}

// Writes one data file of the pool, named as on disk, the way its owner does.
WriteStatus writeFile(const QString& dir, const PoolData& pool, const QString& fileName) {
    // Each branch hands over only the part of the pool its file stores. A name that matches none
    // of them is taken for a prediction file, so a new file kind needs its own branch before the
    // last line.
    if (fileName == files::Drivers)
        return writeDrivers(dir, driverNames(pool));
    if (fileName == files::Schedule) {
        QStringList names, dates;
        for (int r = 0; r < pool.RaceCount; ++r) {
            names << pool.RaceName[static_cast<size_t>(r)];
            dates << pool.RaceDateText[static_cast<size_t>(r)];
        }
        // Race dates go out as the text the pool holds, not as dates formatted anew; only the
        // season date is a QDate.
        return writeSchedule(dir, pool.SeasonDate, names, dates);
    }
    if (fileName == files::Members)
        return writeMembers(dir, memberNames(pool), pool.DefaultMember);
    if (fileName == files::Pool)
        return writePool(dir, scoringOf(pool));
    if (fileName == files::Results)
        return writeResults(dir, pool, pool.LastResultRace);
    // The seven digits after the X serve both as the member's position and as the archive's
    // number: "X0000001.PRD" gives 1 for both. This test must come before the last return, which
    // would read "X0000001" as a number, fail and get 0.
    if (fileName.startsWith(QLatin1Char('X')))
        return writeArchive(dir, pool, fileName.mid(1, 7).toInt(), fileName.mid(1, 7).toInt());
    // The eight digits before the extension are the member's position, so "00000002.PRD" writes
    // the predictions of member 2.
    return writePredictions(dir, pool, fileName.left(8).toInt());
}

// A compact account of what a file kind put into the pool.
QString block(const PoolData& pool, bool results, int race, int member = 0) {
    // Results are indexed by race and place, predictions by race, place and member, so `member`
    // has no effect when `results` is true. The text is the ten places, then speed, half way, lap
    // leader and lead lap, split by bars: "4 3 2 1 0 5 5 5 5 5|152|5|3|0" has drivers 4 to 0 in
    // the first five places and nobody in the rest.
    const auto r = static_cast<size_t>(race);
    const auto m = static_cast<size_t>(member);
    QStringList places;
    for (size_t p = 0; p < ScoredPlaces; ++p)
        places << QString::number(results ? pool.ResultPlace[r][p] : pool.PredPlace[r][p][m]);
    const QStringList rest = {
        places.join(QLatin1Char(' ')),
        realText(results ? pool.ResultSpeed[r] : pool.PredSpeed[r][m]),
        QString::number(results ? pool.ResultHalfWay[r] : pool.PredHalfWay[r][m]),
        QString::number(results ? pool.ResultLapLeader[r] : pool.PredLapLeader[r][m]),
        QString::number(results ? pool.ResultLeadLap[r] : pool.PredLeadLap[r][m])};
    return rest.join(QLatin1Char('|'));
}

// Shows only what the named file fills, so a row's expected text does not depend on the other
// files' own contents beyond the driver count that stands for "no driver".
QString summary(const PoolData& pool, const QString& fileName) {
    if (fileName == files::Drivers) {
        QString s = QStringLiteral("count=%1").arg(pool.DriverCount);
        if (pool.DriverCount > 0)
            s += QStringLiteral(" first=%1 last=%2")
                     .arg(pool.DriverName[0],
                          pool.DriverName[static_cast<size_t>(pool.DriverCount - 1)]);
        // Reads the slot just after the last name, which must hold "(none)". With a full list of
        // 64 names that is index 64, so the array needs one slot more than the names it can take.
        return s + QStringLiteral(" none=") +
               pool.DriverName[static_cast<size_t>(pool.DriverCount)];
    }
    if (fileName == files::Schedule) {
        QString s = QStringLiteral("season=%1 races=%2")
                        .arg(pool.SeasonDate.toString(Qt::ISODate))
                        .arg(pool.RaceCount);
        // Without this check an empty schedule would compute the index -1, which turns into a huge
        // size_t.
        if (pool.RaceCount > 0) {
            const auto last = static_cast<size_t>(pool.RaceCount - 1);
            s += QStringLiteral(" first=%1|%2 last=%3|%4")
                     .arg(pool.RaceName[0], pool.RaceDateText[0], pool.RaceName[last],
                          pool.RaceDateText[last]);
        }
        return s;
    }
    if (fileName == files::Members) {
        QString s = QStringLiteral("count=%1").arg(pool.MemberCount);
        if (pool.MemberCount > 0)
            s += QStringLiteral(" first=%1 last=%2")
                     .arg(pool.MemberName[0],
                          pool.MemberName[static_cast<size_t>(pool.MemberCount - 1)]);
        return s + QStringLiteral(" default=%1").arg(pool.DefaultMember);
    }
    if (fileName == files::Pool) {
        QStringList values;
        for (size_t p = 0; p < ScoredPlaces; ++p)
            values << QString::number(pool.PlacePoints[p]);
        values << QString::number(pool.HalfWayPoints) << QString::number(pool.LapLeaderPoints)
               << QString::number(pool.LeadLapPoints);
        return values.join(QLatin1Char(' '));
    }
    if (fileName == files::Results) {
        QString s = QStringLiteral("last=%1").arg(pool.LastResultRace);
        // -1 means no results, so nothing is indexed then. The final race is added only above 0,
        // so a file with just race 0 shows that race once.
        if (pool.LastResultRace >= 0)
            s += QStringLiteral(" first=") + block(pool, true, 0);
        if (pool.LastResultRace > 0)
            s += QStringLiteral(" final=") + block(pool, true, pool.LastResultRace);
        return s;
    }
    // Looks at member 0 whatever the file name says, which is why the damaged prediction rows are
    // installed as 00000000.PRD. Race 39 is the last slot and shows whether the tail kept its
    // defaults.
    return QStringLiteral("r0=%1 r1=%2 r39=%3")
        .arg(block(pool, false, 0), block(pool, false, 1), block(pool, false, 39));
}

// Makes a directory refuse changes even for root; undone when the scope ends.
class ImmutableDir {
public:
    // The flag can fail to be set, where the chattr program is missing or the file system or user
    // may not use it. The caller has to ask active() before relying on the folder being locked.
    explicit ImmutableDir(const QString& path)
        : path_(path) {
        active_ = chattr(QStringLiteral("+i"));
    }
    // The flag has to be off before the folder is deleted, so an object of this class must be
    // destroyed before the QTemporaryDir it locks. It is cleared only if this object managed to
    // set it.
    ~ImmutableDir() {
        if (active_)
            chattr(QStringLiteral("-i"));
    }
    // A copy would clear the flag at the end of its own life while the first object still counted
    // on it.
    ImmutableDir(const ImmutableDir&) = delete;
    ImmutableDir& operator=(const ImmutableDir&) = delete;
    bool active() const { return active_; }

private:
    // Standard error is dropped, since a refusal is an expected outcome that turns into a skipped
    // row. A program that could not start, crashed, timed out or ended with a nonzero code counts
    // as false.
    bool chattr(const QString& flag) const {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(QStringLiteral("chattr"), {flag, path_});
        return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }
    QString path_;
    bool active_ = false;
};

// Covers each branch of writeFile. The three prediction files match the three members of the good
// pool, and the fixture folder must hold a file under each name, because the round trip compares
// against it.
const QStringList AllFiles = {files::Drivers,
                              files::Schedule,
                              files::Members,
                              files::Pool,
                              files::Results,
                              QStringLiteral("00000000.PRD"),
                              QStringLiteral("00000001.PRD"),
                              QStringLiteral("00000002.PRD"),
                              QStringLiteral("X0000001.PRD")};

} // namespace

// Qt Test runs the slots one by one and calls a slot ending in _data first to fill the table for
// its namesake. The class keeps no members, so any test can be run alone.
class TestDataFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixtureRoundTrip_data();
    void fixtureRoundTrip();
    void writeReadWrite();
    void fixtureContents();
    void damagedFiles_data();
    void damagedFiles();
    void readersReportMissingFiles();
    void writeFailure_data();
    void writeFailure();
    void writersKeepCapacities();
};

void TestDataFiles::fixtureRoundTrip_data() {
    QTest::addColumn<QString>("fileName");
    for (const QString& name : AllFiles)
        QTest::newRow(qPrintable(name)) << name;
}

// Reading a fixture and writing it again gives the same bytes.
void TestDataFiles::fixtureRoundTrip() {
    QFETCH(QString, fileName);
    // The whole pool is loaded even though one file is compared, since the writers take their
    // values from the pool. Comparing bytes also catches changes in quoting, line ends, encoding
    // and number format that equal values would hide.
    const auto pool = load(GoodPool);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const WriteStatus status = writeFile(out.path(), *pool, fileName);
    QVERIFY2(status.ok, qPrintable(status.message()));
    QCOMPARE(readBytes(out.filePath(fileName)), readBytes(GoodPool + QLatin1Char('/') + fileName));
}

// A pool with awkward values, written, read back and written again, gives the same bytes.
void TestDataFiles::writeReadWrite() {
    // Drivers and races fill their capacity, so the last slot of each is written and read as well.
    auto pool = makePool(MaxDrivers, MaxRaces, 4);
    // The comma must stay inside the name and not split it in two when the file is read back.
    pool->DriverName[0] = QStringLiteral("Hartwell, Dale");
    // The accented letter and the curly quotes lie outside ASCII but exist in Windows-1252, so
    // each has a single byte there.
    pool->DriverName[1] = QStringLiteral("Ren\u00e9 \u201cThe Flash\u201d");
    // An empty name in the middle must keep its place; dropping it would move all later drivers
    // down by one and change what the stored indexes mean.
    pool->DriverName[2] = QString();
    pool->RaceName[3] = QStringLiteral("  Leading blanks, commas, and tabs\t");
    pool->MemberName[2] = QStringLiteral("Zo\u00eb, \u00c5sa");
    pool->DefaultMember = 3;
    pool->SeasonDate = QDate(2004, 7, 4);
    pool->PlacePoints[4] = 0;
    // The largest 32-bit signed value, which would overflow if it passed through a narrower type
    // or had anything added.
    pool->HalfWayPoints = 2147483647;
    pool->LapLeaderPoints = -5;
    pool->LeadLapPoints = 100;
    pool->LastResultRace = MaxRaces - 1;
    // Mixes zero, whole, tiny, huge and negative speeds with sums and fractions that have no exact
    // binary form. 0.1 + 0.2 needs 17 digits (0.30000000000000004) to read back as the same
    // double, so shortened output would change it.
    const double speeds[] = {0, 152, 145.5, 1e-7, 1e20, -0.25, 0.1 + 0.2, 1.0 / 3.0};
    for (size_t r = 0; r < MaxRaces; ++r) {
        pool->ResultSpeed[r] = speeds[r % 8];
        // Runs from -20000 at race 0 to 19000 at race 39, within qint16. The unsigned arithmetic
        // wraps below race 20, and the cast brings back the negative number.
        pool->ResultLeadLap[r] = static_cast<qint16>(r * 1000 - 20000);
        for (size_t p = 0; p < ScoredPlaces; ++p) {
            // The remainder keeps each index inside the driver slots. The predictions below reach
            // 39 * 3 + 9 + 3 = 129 before it is taken.
            pool->ResultPlace[r][p] = static_cast<qint16>((r + p) % DriverSlots);
            for (size_t m = 0; m < 4; ++m)
                pool->PredPlace[r][p][m] = static_cast<qint16>((r * 3 + p + m) % DriverSlots);
        }
        for (size_t m = 0; m < 4; ++m) {
            // The offset by member gives neighbouring members different speeds, so mixing up the
            // race and member indexes would be noticed.
            pool->PredSpeed[r][m] = speeds[(r + m) % 8] * 3;
            pool->PredHalfWay[r][m] = static_cast<qint16>(m);
            pool->PredLeadLap[r][m] = static_cast<qint16>(r);
        }
    }

    QTemporaryDir first, second;
    QVERIFY(first.isValid() && second.isValid());
    writePoolFiles(first.path(), *pool);
    // The archive is written separately, and again in the second folder, so that it takes part in
    // the byte comparison.
    QVERIFY(writeArchive(first.path(), *pool, 2, 2).ok);
    const auto reread = load(first.path());
    // Values are checked before bytes, because a writer that lost something would lose it both
    // times and still produce two equal files.
    QCOMPARE(driverNames(*reread), driverNames(*pool));
    QCOMPARE(memberNames(*reread), memberNames(*pool));
    QCOMPARE(reread->RaceName[3], pool->RaceName[3]);
    QCOMPARE(reread->DefaultMember, qint16(3));
    QCOMPARE(reread->SeasonDate, QDate(2004, 7, 4));
    QCOMPARE(reread->HalfWayPoints, 2147483647);
    QCOMPARE(reread->LastResultRace, qint16(MaxRaces - 1));
    QCOMPARE(reread->ResultSpeed[4], 1e20);
    QCOMPARE(reread->ResultLeadLap[0], qint16(-20000));

    writePoolFiles(second.path(), *reread);
    QVERIFY(writeArchive(second.path(), *reread, 2, 2).ok);
    const QStringList names = QDir(first.path()).entryList(QDir::Files);
    // Five fixed files, one prediction file for each of the four members and one archive make ten.
    // The count also keeps the loop below from passing on an empty list.
    QCOMPARE(names.size(), 5 + 4 + 1);
    for (const QString& name : names)
        QVERIFY2(readBytes(first.filePath(name)) == readBytes(second.filePath(name)),
                 qPrintable(name));
}

// The good fixture reads into the values it was made with.
void TestDataFiles::fixtureContents() {
    const auto pool = load(GoodPool);
    QCOMPARE(driverNames(*pool), QStringList({"Jed Corrigan", "Hartwell, Dale", "Ren\u00e9 Vallon",
                                              "Rusty Calloway", "Terry Lamonde"}));
    // The slot after the five names. Place and leader values of 5 in the expected texts below
    // point here and so mean no driver.
    QCOMPARE(pool->DriverName[5], QStringLiteral("(none)"));
    // The last race has an empty name but still counts and keeps its date, hence nothing between
    // "last=" and the bar.
    QCOMPARE(summary(*pool, files::Schedule),
             QStringLiteral("season=1996-01-01 races=3 first=Juniper 500|Sunday, Feb 18 1996 "
                            "last=|Sunday, Mar 3 1996"));
    QCOMPARE(pool->RaceName[1], QStringLiteral("Hollowmere, NC"));
    QCOMPARE(memberNames(*pool), QStringList({"Alice", "Bob, Jr.", "Zo\u00eb"}));
    QCOMPARE(pool->DefaultMember, qint16(1));
    // Ten place points come first, then 5 for half way, 5 for lap leader and 3 for lead lap.
    QCOMPARE(summary(*pool, files::Pool), QStringLiteral("25 20 16 13 11 10 9 8 0 0 5 5 3"));
    QCOMPARE(summary(*pool, files::Results),
             QStringLiteral("last=1 first=0 1 2 3 4 5 5 5 5 5|145.5|1|0|12 "
                            "final=4 3 2 1 0 5 5 5 5 5|152|5|3|0"));
    // Race 2 lies past the last race with results, which is 1, so predictions must load
    // independently of how far the results go.
    QCOMPARE(block(*pool, false, 2, 1),
             QStringLiteral("2 2 2 2 2 2 2 2 2 2|1234567.89012345|0|0|43"));
    QCOMPARE(block(*pool, false, 1, 1), QStringLiteral("4 3 2 1 0 5 5 5 5 5|-0.25|5|3|0"));
    // Race 39 is beyond the three scheduled races, so this is what an unfilled slot looks like: no
    // driver anywhere, speed 0 and lead lap 0.
    QCOMPARE(block(*pool, false, 39, 2), QStringLiteral("5 5 5 5 5 5 5 5 5 5|0|5|5|0"));
    QCOMPARE(pool->MemberFile[2], QStringLiteral("00000002.PRD"));
}

void TestDataFiles::damagedFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName"); // installed under this name over the good pool
    QTest::addColumn<QString>("expected");

    auto fixture = [](const char* name) { return readBytes(Damaged + QLatin1Char('/') + name); };
    // An untouched race block in a pool with five drivers. Changing the number of drivers in the
    // good fixture changes the 5s here and in the result and prediction rows below.
    const QString none5 = QStringLiteral("5 5 5 5 5 5 5 5 5 5|0|5|5|0");

    // The "(none)" entry must follow the cut list at index 64 and not be overwritten by the 65th
    // name.
    QTest::newRow("drivers: 70 names keep the first 64")
        << fixture("drivers-70.dat") << files::Drivers
        << "count=64 first=Driver 1 last=Driver 64 none=(none)";
    QTest::newRow("drivers: Windows-1252 names")
        << fixture("drivers-cp1252.dat") << files::Drivers
        << "count=3 first=Ren\u00e9 Vallon last=Dale \u2013 Jr. none=(none)";
    QTest::newRow("drivers: empty file means no drivers")
        << QByteArray() << files::Drivers << "count=0 none=(none)";

    QTest::newRow("schedule: 45 races keep the first 40")
        << fixture("schedule-45.dat") << files::Schedule
        << "season=1997-01-01 races=40 first=Race 1|Sunday, Feb 1 1997 "
           "last=Race 40|Sunday, Feb 12 1997";
    QTest::newRow("schedule: only the season date")
        << fixture("schedule-seasononly.dat") << files::Schedule << "season=1998-01-01 races=0";
    // The bad file replaces the good schedule before loading, so 1996-01-01 is the default and not
    // a value left over from the good one.
    QTest::newRow("schedule: unreadable season date keeps 1996")
        << fixture("schedule-baddate.dat") << files::Schedule
        << "season=1996-01-01 races=1 first=Juniper 500|Sunday, Feb 18 1996 "
           "last=Juniper 500|Sunday, Feb 18 1996";
    // The file ends after the name; the race still counts, with an empty date text after the bar.
    QTest::newRow("schedule: a name without its date")
        << crlf({"#1999-05-06#", "\"Elsby\""}) << files::Schedule
        << "season=1999-05-06 races=1 first=Elsby| last=Elsby|";

    // After the 500th name the reader stands at the 501st, where it would look for the default
    // member. A name is no number, so the default stays 0.
    QTest::newRow("members: count 600 is cut to 500, the next name is no default")
        << fixture("members-600.dat") << files::Members
        << "count=500 first=Member 1 last=Member 500 default=0";
    QTest::newRow("members: negative count")
        << fixture("members-negative.dat") << files::Members << "count=0 default=0";
    QTest::newRow("members: negative default member becomes 0")
        << fixture("members-negdefault.dat") << files::Members
        << "count=2 first=Alice last=Bob default=0";
    // 700 is past the 500 member slots and falls back to 0; it is not cut to the last slot the way
    // the count is cut to 500.
    QTest::newRow("members: default member beyond the slots keeps 0")
        << crlf({"1", "\"Alice\"", "700"}) << files::Members
        << "count=1 first=Alice last=Alice default=0";
    // The stated count wins over the names present: four members, of which the last three have
    // empty names.
    QTest::newRow("members: short file")
        << crlf({"4", "\"Alice\""}) << files::Members << "count=4 first=Alice last= default=0";
    QTest::newRow("members: unreadable count")
        << crlf({"many", "\"Alice\""}) << files::Members << "count=0 default=0";

    // A damaged value becomes 0 by itself and those after it keep their own positions, as 12 and 7
    // do in the fourth and fifth place.
    QTest::newRow("pool: damaged values keep 0")
        << fixture("pool-damaged.dat") << files::Pool << "30 0 0 12 7 0 5 6 0 0 0 0 0";

    // 39 is the index of the last of 40 races. Unlike a bad default member, a number that is too
    // large is cut to the limit here.
    QTest::newRow("results: LastResultRace 80 is cut to 39")
        << fixture("results-80.dat") << files::Results
        << "last=39 first=1 1 1 1 1 1 1 1 1 1|140|2|3|4 final=1 1 1 1 1 1 1 1 1 1|140|2|3|4";
    // The limit is the number of slots, not of drivers: 64 is kept although the pool has five
    // drivers, while the first and third place fall back to 5. The lead lap of 32767 is the
    // largest qint16.
    QTest::newRow("results: driver indexes outside the slots keep no driver")
        << fixture("results-index200.dat") << files::Results
        << "last=0 first=5 1 5 64 2 3 4 0 1 2|131.25|5|5|32767";
    QTest::newRow("results: short file keeps the defaults")
        << fixture("results-short.dat") << files::Results
        << "last=1 first=0 1 2 3 4 0 1 2 3 4|145.5|1|0|12 final=3 2 5 5 5 5 5 5 5 5|0|5|5|0";
    QTest::newRow("results: empty file means no results")
        << fixture("results-empty.dat") << files::Results << "last=-1";
    QTest::newRow("results: only -1")
        << fixture("results-minus1.dat") << files::Results << "last=-1";
    QTest::newRow("results: negative count")
        << crlf({"-7", "1", "2"}) << files::Results << "last=-1";
    // An unreadable count has to give -1, not 0, since 0 would claim that the first race has a
    // result.
    QTest::newRow("results: unreadable count")
        << crlf({"\"none\"", "1", "2"}) << files::Results << "last=-1";

    QTest::newRow("prediction: short file keeps the defaults")
        << fixture("prediction-short.PRD") << QStringLiteral("00000000.PRD")
        << "r0=0 1 2 3 4 0 1 2 3 4|150.5|1|2|9 r1=3 4 1 5 5 5 5 5 5 5|0|5|5|0 r39=" + none5;
    // A junk value uses up its own place, which keeps the default 5, and the values behind it do
    // not move up: r0 starts 1 5 2 5 4.
    QTest::newRow("prediction: junk values are skipped one by one")
        << fixture("prediction-junk.PRD") << QStringLiteral("00000000.PRD")
        << "r0=1 5 2 5 4 5 6 7 5 8|9|5|5|1 r1=5 2 5 5 5 5 5 5 5 5|0|5|5|0 r39=" + none5;
    QTest::newRow("prediction: empty file") << QByteArray() << QStringLiteral("00000000.PRD")
                                            << "r0=" + none5 + " r1=" + none5 + " r39=" + none5;
    // The length is passed because the first byte is zero: taken as a C string the array would be
    // empty and the row would repeat the one above. The 10 includes the literal's closing zero
    // byte.
    QTest::newRow("prediction: binary bytes")
        << QByteArray("\x00\xff\"\x01,\r\n\x80\x93", 10) << QStringLiteral("00000000.PRD")
        << "r0=" + none5 + " r1=" + none5 + " r39=" + none5;
}

// A damaged file loads as far as it goes; the rest keeps its defaults.
void TestDataFiles::damagedFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The other files stay good, so a difference in the summary comes from the installed file
    // alone.
    copyDir(GoodPool, dir.path());
    QFile::remove(dir.filePath(fileName));
    writeBytes(dir.filePath(fileName), bytes);
    const auto pool = load(dir.path());
    QCOMPARE(summary(*pool, fileName), expected);
    // Counts always stay inside the capacities.
    QVERIFY(pool->DriverCount >= 0 && pool->DriverCount <= MaxDrivers);
    QVERIFY(pool->RaceCount >= 0 && pool->RaceCount <= MaxRaces);
    QVERIFY(pool->MemberCount >= 0 && pool->MemberCount <= MaxMembers);
    // This is an index, so it must stay below MaxRaces, where the counts above may equal their
    // limits; -1 is allowed because it stands for no results.
    QVERIFY(pool->LastResultRace >= -1 && pool->LastResultRace < MaxRaces);
    QVERIFY(pool->DefaultMember >= 0 && pool->DefaultMember < MaxMembers);
}

void TestDataFiles::readersReportMissingFiles() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PoolData pool;
    // The readers are called directly, since load() would hide what they return. False means there
    // is no such file to read, which differs from an empty file: damagedFiles loads that as valid
    // content.
    QVERIFY(!readDrivers(dir.path(), pool));
    QVERIFY(!readSchedule(dir.path(), pool));
    QVERIFY(!readMembers(dir.path(), pool));
    QVERIFY(!readPool(dir.path(), pool));
    QVERIFY(!readResults(dir.path(), pool));
    QVERIFY(!readPredictions(dir.path(), pool, 0));
    QVERIFY(!predictionFileExists(dir.path(), 0));
    // A directory with a data file's name is no data file.
    QVERIFY(QDir(dir.path()).mkdir(files::Drivers));
    QVERIFY(!readDrivers(dir.path(), pool));
    // Positions outside the member slots have no file.
    QVERIFY(!readPredictions(dir.path(), pool, -1));
    // MaxMembers is the first position past the last slot, so this checks the upper edge exactly.
    QVERIFY(!readPredictions(dir.path(), pool, MaxMembers));
    writeBytes(dir.filePath(QStringLiteral("00000000.PRD")), "1\r\n");
    QVERIFY(predictionFileExists(dir.path(), 0));
    // One value is enough for true: the result tells that the file was read, not that it was
    // complete.
    QVERIFY(readPredictions(dir.path(), pool, 0));
}

void TestDataFiles::writeFailure_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("fileName");
    // writeFailure compares these texts literally, and its last branch takes whatever it does not
    // recognize, so a text changed only here would run as the read-only file case. Five ways and
    // nine files give 45 rows.
    for (const char* how : {"working directory is a regular file", "file name is a directory",
                            "directory refuses changes", "read-only directory", "read-only file"}) {
        for (const QString& name : AllFiles)
            QTest::addRow("%s: %s", how, qPrintable(name)) << QString::fromLatin1(how) << name;
    }
}

// A write that fails names the file and leaves what was on disk as it was.
void TestDataFiles::writeFailure() {
    QFETCH(QString, how);
    QFETCH(QString, fileName);
    // Root is not held back by permission bits, so the two read-only cases prove nothing when run
    // as root and are skipped there.
    const bool root = ::geteuid() == 0;
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const auto pool = load(GoodPool);
    // `dir` is where the writer is sent and may be changed below; tmp.path() remains the folder
    // whose entries are compared.
    QString dir = tmp.path();
    const QByteArray oldBytes = "old contents\r\n";
    // Declared after `tmp` so that it is destroyed first on every early return, while the folder
    // still exists and before its removal is tried.
    std::unique_ptr<ImmutableDir> immutable;

    if (how == QLatin1String("working directory is a regular file")) {
        // With a regular file in place of the folder, no path below it can be opened, whatever the
        // user's rights.
        dir = tmp.filePath(QStringLiteral("pool"));
        writeBytes(dir, oldBytes);
    } else if (how == QLatin1String("file name is a directory")) {
        QVERIFY(QDir(dir).mkdir(fileName));
    } else if (how == QLatin1String("directory refuses changes")) {
        writeBytes(tmp.filePath(fileName), oldBytes);
        // The old file has to be in place first, because no entry can be created once the flag is
        // set. The flag binds root too, so this case can also run where the read-only ones are
        // skipped.
        immutable = std::make_unique<ImmutableDir>(dir);
        if (!immutable->active())
            QSKIP("chattr +i is not available here");
    } else if (how == QLatin1String("read-only directory")) {
        if (root)
            QSKIP("root writes into read-only directories");
        writeBytes(tmp.filePath(fileName), oldBytes);
        // Read and execute without write: the entries can still be listed and opened, but none can
        // be created, renamed or removed.
        QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
    } else {
        if (root)
            QSKIP("root writes read-only files");
        writeBytes(tmp.filePath(fileName), oldBytes);
        // The folder stays writable, and a rename over the file needs only the folder's
        // permission. The writer must therefore respect the file's own mode, or the old contents
        // would be replaced.
        QVERIFY(QFile::setPermissions(tmp.filePath(fileName), QFile::ReadOwner));
    }
    // Taken after the setup and just before the write, so any difference later, such as a
    // temporary file left behind, comes from the writer.
    const QStringList before = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const WriteStatus status = writeFile(dir, *pool, fileName);

    // The flag goes first, since it would also block the permission change on the next line. Both
    // are undone before the checks, as a failed check returns at once and the folder must still be
    // removable.
    immutable.reset();
    QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!status.ok);
    // The status is tested through its conversion to bool as well, which callers may use in place
    // of `ok`.
    QVERIFY(!status);
    // The status carries the bare file name, without the folder.
    QCOMPARE(status.fileName, fileName);
    QVERIFY2(status.message().contains(fileName), qPrintable(status.message()));
    QVERIFY(!status.reason.isEmpty());
    // Nothing new beside the old entries, and the old contents are whole.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // What must have survived depends on the setup: `dir` itself is the old file in the first
    // case, and in the second a folder stands under the data file's name.
    if (how == QLatin1String("working directory is a regular file"))
        QCOMPARE(readBytes(dir), oldBytes);
    else if (how == QLatin1String("file name is a directory"))
        QVERIFY(QFileInfo(tmp.filePath(fileName)).isDir());
    else
        QCOMPARE(readBytes(tmp.filePath(fileName)), oldBytes);
}

void TestDataFiles::writersKeepCapacities() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto pool = makePool(3, 2, 1);
    // A race count above 40 in results is cut; below -1 means no results.
    QVERIFY(writeResults(dir.path(), *pool, 80).ok);
    // One line for the count and 14 for each race, ten places and four further values: 1 + 14 * 40
    // = 561 lines, not the 1135 that 81 races would take.
    QCOMPARE(readBytes(dir.filePath(files::Results)).count('\n'), 1 + 14 * MaxRaces);
    QVERIFY(writeResults(dir.path(), *pool, -9).ok);
    QCOMPARE(readBytes(dir.filePath(files::Results)), QByteArray("-1\r\n"));
    // An archive holds the scheduled races only; members outside the slots have none.
    QVERIFY(writeArchive(dir.path(), *pool, 0, 7).ok);
    // Eleven lines for each of the two scheduled races make 22; writing all 40 slots would give
    // 440. The last argument, 7, sets the number in the file name.
    QCOMPARE(readBytes(dir.filePath(QStringLiteral("X0000007.PRD"))).count('\n'), 11 * 2);
    QVERIFY(!writeArchive(dir.path(), *pool, MaxMembers, 0).ok);
    QVERIFY(!writePredictions(dir.path(), *pool, -1, 0).ok);
    // A negative default member is stored as 0.
    QVERIFY(writeMembers(dir.path(), {QStringLiteral("A")}, -3).ok);
    // The whole file: the count, the quoted name and the default member, each ended by CR LF.
    QCOMPARE(readBytes(dir.filePath(files::Members)), QByteArray("1\r\n\"A\"\r\n0\r\n"));
}

// Runs on a QCoreApplication, so the test needs no display. The moc include that follows is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
