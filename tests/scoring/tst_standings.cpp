/*
 * Builds small pools in memory, fills in picks and official results, and checks the ranked rows
 * that BuildStandings leaves in a StandingsCache. Points are checked first, then the speed rule
 * that breaks ties, then the exact order of members who stay tied, which is compared with a slow
 * reference ranking. A build is skipped while the table is marked as built, so a test that alters
 * a pool or moves to another one must clear the mark before building again. The last tests leave
 * that clearing to the announcer the table follows.
 */
#include "core/arrayindex.h"
#include "core/poolannouncer.h"
#include "core/poolrules.h"
#include "scoring/standings.h"
#include "support/poolbuilder.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace tallomo;

namespace {
// Reads the ranking of one race from the top row down. Just the first MemberCount rows count; what
// lies after them is left over from other pools or was not filled.
QList<int> memberOrder(const PoolData& pool, const StandingsCache& table, int race) {
    QList<int> order;
    for (int k = 0; k < pool.MemberCount; ++k)
        order << table.StandingTable[at(race)][at(k)].Member;
    return order;
}

// Gives member m the official result of race r for every place (a full match).
void copyResultToPicks(PoolData& pool, int race, int member) {
    // Places alone are copied. Speeds, leaders and car counts stay as they were, so with the
    // pool's standard points a full match earns 100 + 90 + ... + 10 = 550.
    for (size_t p = 0; p < ScoredPlaces; ++p)
        pool.PredPlace[at(race)][p][at(member)] = pool.ResultPlace[at(race)][p];
}
} // namespace

// Qt Test calls init before each data row as well as before each plain test, so no row sees the
// table of another one. Tests that need an announcer build a local table instead.
class TestStandings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every case builds into a table of its own.
    void init() { table_ = std::make_unique<StandingsCache>(); }
    void racePoints_data();
    void racePoints();
    void speedDiffRounding_data();
    void speedDiffRounding();
    void tieBreak_data();
    void tieBreak();
    void fullyTiedOrder_data();
    void fullyTiedOrder();
    void totalsCarryForwardAndTiesUseThatRace();
    void racePointsSaturate();
    void builtFlagShortCut();
    void noRacesNoMembers();
    void randomPoolsKeepInvariants();
    void hugeTotalsRankAlike();
    void rankingMatchesExchangePasses_data();
    void rankingMatchesExchangePasses();
    void everyAnnouncedChangeClearsTheTable_data();
    void everyAnnouncedChangeClearsTheTable();
    void followsOnlyItsAnnouncer();

private:
    // Made without an announcer, so nothing clears it when a pool changes: the tests call
    // invalidate themselves.
    std::unique_ptr<StandingsCache> table_;
};

// One member, one race: which picks earn what.
void TestStandings::racePoints_data() {
    QTest::addColumn<QList<int>>("picks");    // ten place picks
    QTest::addColumn<QList<int>>("result");   // ten official places
    QTest::addColumn<QList<int>>("points");   // ten place values
    QTest::addColumn<QList<int>>("leaders");  // pick half, result half, pick lap, result lap
    QTest::addColumn<QList<int>>("cars");     // picked, official
    QTest::addColumn<QList<int>>("category"); // half-way, lap leader, lead lap points
    QTest::addColumn<int>("expected");

    // Driver p finishes in place p, which makes a pick list readable as the places it hits.
    const QList<int> result{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const QList<int> standard{100, 90, 80, 70, 60, 50, 40, 30, 20, 10};
    const QList<int> none{20, 20, 20, 20, 20, 20, 20, 20, 20, 20}; // 20 drivers: 20 is "(none)"
    QTest::newRow("all ten exact") << result << result << standard << QList<int>{20, 20, 20, 20}
                                   << QList<int>{5, 6} << QList<int>{0, 0, 0} << 550;
    // Both swapped places are lost, with nothing for naming the right drivers in the wrong order:
    // 550 - 100 - 90 = 360.
    QTest::newRow("winner and runner-up swapped")
        << QList<int>{1, 0, 2, 3, 4, 5, 6, 7, 8, 9} << result << standard
        << QList<int>{20, 20, 20, 20} << QList<int>{5, 6} << QList<int>{0, 0, 0} << 360;
    QTest::newRow("switched-off place never adds")
        << result << result << QList<int>{100, 0, 0, 0, 0, 0, 0, 0, 0, 0}
        << QList<int>{20, 20, 20, 20} << QList<int>{5, 6} << QList<int>{0, 0, 0} << 100;
    QTest::newRow("no picks against a result")
        << none << result << standard << QList<int>{20, 3, 20, 4} << QList<int>{0, 30}
        << QList<int>{5, 7, 9} << 0;
    // "(none)" and a car count of 0 mean "not entered": they never match,
    // whichever side left them so, so a driver deleted from a stored result
    // gives nobody that place's points.
    QTest::newRow("empty cars never match an empty official count")
        << none << result << standard << QList<int>{20, 3, 20, 4} << QList<int>{0, 0}
        << QList<int>{5, 7, 9} << 0;
    QTest::newRow("unset leaders never match unset results")
        << none << result << standard << QList<int>{20, 20, 20, 20} << QList<int>{1, 2}
        << QList<int>{5, 7, 9} << 0;
    // No place is picked, so the three categories stand alone: 5 + 7 + 9 = 21.
    QTest::newRow("exact leaders and cars") << none << result << standard << QList<int>{3, 3, 4, 4}
                                            << QList<int>{31, 31} << QList<int>{5, 7, 9} << 21;
    QTest::newRow("unset places never match unset results")
        << none << none << standard << QList<int>{1, 2, 1, 2} << QList<int>{1, 2}
        << QList<int>{5, 7, 9} << 0;
    // Places two to ten give 550 - 100 = 450 and the matching lap leader, driver 4, gives 7. The
    // equal "(none)" values for winner and half-way leader and the equal car counts of 0 add
    // nothing, hence 457.
    QTest::newRow("picks beside a deleted winner's (none)")
        << QList<int>{20, 1, 2, 3, 4, 5, 6, 7, 8, 9} << QList<int>{20, 1, 2, 3, 4, 5, 6, 7, 8, 9}
        << standard << QList<int>{20, 20, 4, 4} << QList<int>{0, 0} << QList<int>{5, 7, 9} << 457;
    // Value 25 lies past the 20 drivers and -1 lies before them; equal on both sides, they still
    // earn nothing. What remains is 450 for the other places and 9 for the car count of 2,
    // together 459.
    QTest::newRow("a damaged value past the list names nobody")
        << QList<int>{25, 1, 2, 3, 4, 5, 6, 7, 8, 9} << QList<int>{25, 1, 2, 3, 4, 5, 6, 7, 8, 9}
        << standard << QList<int>{-1, -1, 20, 20} << QList<int>{2, 2} << QList<int>{5, 7, 9} << 459;
}

void TestStandings::racePoints() {
    QFETCH(QList<int>, picks);
    QFETCH(QList<int>, result);
    QFETCH(QList<int>, points);
    QFETCH(QList<int>, leaders);
    QFETCH(QList<int>, cars);
    QFETCH(QList<int>, category);
    QFETCH(int, expected);

    // Twenty drivers, three races and one member, so index 20 is the first value that names no
    // driver. The rows above depend on that number.
    auto pool = test::makePool(20, 3, 1);
    for (size_t p = 0; p < ScoredPlaces; ++p) {
        pool->PredPlace[0][p][0] = static_cast<qint16>(picks.at(static_cast<int>(p)));
        pool->ResultPlace[0][p] = static_cast<qint16>(result.at(static_cast<int>(p)));
        pool->PlacePoints[p] = points.at(static_cast<int>(p));
    }
    pool->PredHalfWay[0][0] = static_cast<qint16>(leaders.at(0));
    pool->ResultHalfWay[0] = static_cast<qint16>(leaders.at(1));
    pool->PredLapLeader[0][0] = static_cast<qint16>(leaders.at(2));
    pool->ResultLapLeader[0] = static_cast<qint16>(leaders.at(3));
    pool->PredLeadLap[0][0] = static_cast<qint16>(cars.at(0));
    pool->ResultLeadLap[0] = static_cast<qint16>(cars.at(1));
    pool->HalfWayPoints = category.at(0);
    pool->LapLeaderPoints = category.at(1);
    pool->LeadLapPoints = category.at(2);
    // The build covers the races up to this index, so race 0 is the one that gets scored here.
    pool->LastResultRace = 0;

    BuildStandings(*pool, *table_);
    // The points of a race are held in 16 bits and the running total as a double, so the two are
    // compared in their own types. After one race they must agree.
    QCOMPARE(table_->StandingTable[0][0].RacePoints, qint16(expected));
    QCOMPARE(table_->StandingTable[0][0].TotalPoints, double(expected));
}

// The difference is actual minus predicted: positive when the member guessed too low, negative
// when too high. Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and results
// beyond 16 bits stop at the limits.
void TestStandings::speedDiffRounding_data() {
    QTest::addColumn<double>("actual");
    QTest::addColumn<double>("predicted");
    QTest::addColumn<int>("expected");
    QTest::newRow("2.5 to even 2") << 152.5 << 150.0 << 2;
    QTest::newRow("3.5 to even 4") << 153.5 << 150.0 << 4;
    QTest::newRow("-0.5 to even 0") << 150.0 << 150.5 << 0;
    QTest::newRow("-1.5 to even -2") << 150.0 << 151.5 << -2;
    QTest::newRow("over by a fifth is 0") << 150.0 << 150.2 << 0;
    QTest::newRow("no speed entered") << 150.0 << 0.0 << 150;
    QTest::newRow("no official speed") << 0.0 << 148.0 << -148;
    QTest::newRow("far under saturates") << 1e9 << 0.0 << 32767;
    QTest::newRow("far over saturates") << 0.0 << 1e9 << -32768;
}

void TestStandings::speedDiffRounding() {
    QFETCH(double, actual);
    QFETCH(double, predicted);
    QFETCH(int, expected);
    // The cast is needed because QCOMPARE wants both sides in the same type, and speedDiff returns
    // 16 bits.
    QCOMPARE(int(speedDiff(actual, predicted)), expected);
}

// Two members with equal totals; which one ranks first by the speed rule.
void TestStandings::tieBreak_data() {
    // With equal totals, differences of 0 or more come first, the smallest on top, and negative
    // ones follow, the closest to 0 on top. Apart from the last row the expected winner is member
    // 1, who starts below member 0, so those rows also show that an exchange took place.
    QTest::addColumn<double>("actual");
    QTest::addColumn<double>("speed0");
    QTest::addColumn<double>("speed1");
    QTest::addColumn<int>("first");
    // 150 - 149 is 1, while 150 - 150.2 is -0.2 and rounds to 0. Member 1 wins although the guess
    // was over.
    QTest::newRow("within half beats under by one") << 150.0 << 149.0 << 150.2 << 1;
    // The differences are -1 and 2: the sign decides before the distance.
    QTest::newRow("under beats a closer over") << 150.0 << 151.0 << 148.0 << 1;
    QTest::newRow("over by one beats over by four") << 150.0 << 154.0 << 151.0 << 1;
    QTest::newRow("closer under wins") << 150.0 << 140.0 << 149.0 << 1;
    QTest::newRow("no speed is under by everything") << 150.0 << 0.0 << 120.0 << 1;
    QTest::newRow("no speed beats any over") << 150.0 << 151.0 << 0.0 << 1;
    // An official speed of 0 makes each guess an over, here by -160 and -140, and the one closer
    // to 0 ranks first.
    QTest::newRow("no official speed: lowest pick wins") << 0.0 << 160.0 << 140.0 << 1;
    QTest::newRow("member order kept when already right") << 150.0 << 149.0 << 140.0 << 0;
}

void TestStandings::tieBreak() {
    QFETCH(double, actual);
    QFETCH(double, speed0);
    QFETCH(double, speed1);
    QFETCH(int, first);
    auto pool = test::makePool(10, 2, 2);
    // No places are set on either side, so both totals are 0 and the speeds alone decide.
    pool->LastResultRace = 0;
    pool->ResultSpeed[0] = actual;
    pool->PredSpeed[0][0] = speed0;
    pool->PredSpeed[0][1] = speed1;
    BuildStandings(*pool, *table_);
    QCOMPARE(memberOrder(*pool, *table_, 0), (QList<int>{first, 1 - first}));
}

// Rows equal in total and speed difference are exchanged on every pass, so
// the order of tied members follows from the passes, worked out by hand.
void TestStandings::fullyTiedOrder_data() {
    QTest::addColumn<QList<int>>("totals"); // points of each member in race 0
    QTest::addColumn<QList<int>>("order");
    // One pass over two tied rows exchanges them, and there are as many passes as members, so two
    // passes restore the order.
    QTest::newRow("two tied") << QList<int>{0, 0} << QList<int>{0, 1};
    // In a fully tied group a pass carries the top row to the bottom: 0 1 2 becomes 1 2 0, then 2
    // 0 1, then 0 1 2 again after the third pass.
    QTest::newRow("three tied rotate back") << QList<int>{0, 0, 0} << QList<int>{0, 1, 2};
    // The pair is exchanged once in each of three passes, an odd number, and so ends reversed. The
    // third member has fewer points and stays put.
    QTest::newRow("tied pair above a lower one") << QList<int>{10, 10, 0} << QList<int>{1, 0, 2};
    // The first pass lifts member 1 to the top and exchanges 0 and 2, giving 1 2 0. The second
    // gives 1 0 2 and the third 1 2 0 again.
    QTest::newRow("tied pair around a leader") << QList<int>{10, 20, 10} << QList<int>{1, 2, 0};
    QTest::newRow("four tied") << QList<int>{5, 5, 5, 5} << QList<int>{0, 1, 2, 3};
}

void TestStandings::fullyTiedOrder() {
    QFETCH(QList<int>, totals);
    QFETCH(QList<int>, order);
    const int members = static_cast<int>(totals.size());
    auto pool = test::makePool(10, 2, members);
    pool->LastResultRace = 0;
    pool->PlacePoints.fill(0);
    // Each distinct total is the value of one place; a member scores it by
    // picking that place's driver. Speeds are all 0, so ties stay ties.
    QList<int> distinct;
    // A total of 0 needs no place, because a member without picks already has it. For totals 10,
    // 20, 10 the list becomes 10, 20: place 0 is worth 10 and place 1 is worth 20.
    for (int t : totals)
        if (t > 0 && !distinct.contains(t))
            distinct << t;
    for (int i = 0; i < distinct.size(); ++i) {
        pool->ResultPlace[0][at(i)] = static_cast<qint16>(i);
        pool->PlacePoints[at(i)] = distinct.at(i);
        for (int m = 0; m < members; ++m)
            if (totals.at(m) == distinct.at(i))
                pool->PredPlace[0][at(i)][at(m)] = static_cast<qint16>(i);
    }
    BuildStandings(*pool, *table_);
    QCOMPARE(memberOrder(*pool, *table_, 0), order);
    // Row k belongs to member order[k], so the expected total is looked up through the order and
    // not by row.
    for (int k = 0; k < members; ++k)
        QCOMPARE(table_->StandingTable[0][at(k)].TotalPoints, double(totals.at(order.at(k))));
}

void TestStandings::totalsCarryForwardAndTiesUseThatRace() {
    auto pool = test::makePool(10, 3, 2);
    // Results stop at the second of three races. The tie to be broken arises there, when both
    // members have 550 points.
    pool->LastResultRace = 1;
    for (int r = 0; r < 2; ++r)
        for (size_t p = 0; p < ScoredPlaces; ++p)
            pool->ResultPlace[at(r)][p] = static_cast<qint16>(p);
    copyResultToPicks(*pool, 0, 0); // member 0 scores 550 in race 0
    copyResultToPicks(*pool, 1, 1); // member 1 scores 550 in race 1
    pool->ResultSpeed[0] = 150;
    // Race 0's speeds favour member 1, by 1 against 10, the opposite of race 1. If ties in race 1
    // were broken with the speeds of race 0, the order would come out reversed.
    pool->PredSpeed[0][0] = 140;
    pool->PredSpeed[0][1] = 149;
    pool->ResultSpeed[1] = 150;
    pool->PredSpeed[1][0] = 149; // race 1's tie goes to member 0
    pool->PredSpeed[1][1] = 140;

    BuildStandings(*pool, *table_);
    QCOMPARE(memberOrder(*pool, *table_, 0), (QList<int>{0, 1}));
    QCOMPARE(table_->StandingTable[0][0].TotalPoints, 550.0);
    QCOMPARE(table_->StandingTable[0][1].TotalPoints, 0.0);
    QCOMPARE(memberOrder(*pool, *table_, 1), (QList<int>{0, 1}));
    QCOMPARE(table_->StandingTable[1][0].TotalPoints, 550.0);
    QCOMPARE(table_->StandingTable[1][0].RacePoints, qint16(0));
    QCOMPARE(table_->StandingTable[1][1].TotalPoints, 550.0);
    QCOMPARE(table_->StandingTable[1][1].RacePoints, qint16(550));

    // The same totals with race 1's speeds the other way round flip the order.
    pool->PredSpeed[1][0] = 140;
    pool->PredSpeed[1][1] = 149;
    // Without this the second build would return at once and the old order would still be there.
    table_->invalidate();
    BuildStandings(*pool, *table_);
    QCOMPARE(memberOrder(*pool, *table_, 1), (QList<int>{1, 0}));
    // Race 0 is decided by 550 points against 0, so the changed speeds of race 1 must leave it
    // alone.
    QCOMPARE(memberOrder(*pool, *table_, 0), (QList<int>{0, 1}));
}

void TestStandings::racePointsSaturate() {
    auto pool = test::makePool(10, 1, 1);
    pool->LastResultRace = 0;
    // Ten places at 30000 make 300000. The 16-bit race points stop at 32767, but the total has to
    // add the full sum and not the clipped one.
    pool->PlacePoints.fill(30000);
    for (size_t p = 0; p < ScoredPlaces; ++p)
        pool->ResultPlace[0][p] = static_cast<qint16>(p);
    copyResultToPicks(*pool, 0, 0);
    BuildStandings(*pool, *table_);
    QCOMPARE(table_->StandingTable[0][0].RacePoints, qint16(32767));
    QCOMPARE(table_->StandingTable[0][0].TotalPoints, 300000.0);
}

void TestStandings::builtFlagShortCut() {
    auto pool = test::makePool(10, 2, 2);
    pool->LastResultRace = 0;
    // One result and one matching pick, so member 1 leads with the winner's points and member 0
    // has none.
    pool->ResultPlace[0][0] = 4;
    pool->PredPlace[0][0][1] = 4;
    BuildStandings(*pool, *table_);
    QVERIFY(isTrue(table_->StandingsBuilt));
    QCOMPARE(memberOrder(*pool, *table_, 0), (QList<int>{1, 0}));

    // The picks are altered behind the table's back so that a recomputed ranking would differ from
    // the stored one. The old order after the next build proves that the build was skipped.
    pool->PredPlace[0][0][0] = 4;
    pool->PredPlace[0][0][1] = 9;
    BuildStandings(*pool, *table_); // still marked as built: nothing recomputed
    QCOMPARE(memberOrder(*pool, *table_, 0), (QList<int>{1, 0}));
    table_->invalidate();
    BuildStandings(*pool, *table_);
    QCOMPARE(memberOrder(*pool, *table_, 0), (QList<int>{0, 1}));
    // The winner alone: the nine places nobody set on either side earn nothing.
    QCOMPARE(table_->StandingTable[0][0].RacePoints, qint16(100));
}

void TestStandings::noRacesNoMembers() {
    auto pool = test::makePool(5, 3, 3);
    // With -1 there is no race with results. The build still marks the table and leaves rows in
    // member order with zero totals in race 0, so a reader finds every member there.
    pool->LastResultRace = -1;
    BuildStandings(*pool, *table_);
    QVERIFY(isTrue(table_->StandingsBuilt));
    QCOMPARE(table_->StandingTable[0][2].Member, qint16(2)); // the one zero row of race 0
    QCOMPARE(table_->StandingTable[0][2].TotalPoints, 0.0);

    auto empty = test::makePool(5, 3, 0);
    empty->LastResultRace = 2;
    // The table is still marked from the pool before. Without clearing it the build for the empty
    // pool would do nothing and the check below would pass for the wrong reason.
    table_->invalidate();
    BuildStandings(*empty, *table_);
    QVERIFY(isTrue(table_->StandingsBuilt));

    auto damaged = test::makePool(5, 3, 2);
    // There is no ranking to compare here: the case asks that the build comes to its end and marks
    // the table.
    damaged->LastResultRace = 300; // never read past the race slots
    table_->invalidate();
    BuildStandings(*damaged, *table_);
    QVERIFY(isTrue(table_->StandingsBuilt));
}

void TestStandings::randomPoolsKeepInvariants() {
    // A fixed seed gives the same pools on each run, so a failure can be repeated.
    QRandomGenerator random(19960218);
    for (int round = 0; round < 25; ++round) {
        const int drivers = 1 + random.bounded(12);
        // bounded leaves out its upper limit, so there are 0 to 59 members, and pools with no
        // member or a single one come up too.
        const int members = random.bounded(60);
        const int races = 1 + random.bounded(6);
        auto pool = test::makePool(drivers, races, members);
        pool->LastResultRace = static_cast<qint16>(races - 1);
        pool->HalfWayPoints = random.bounded(3) * 5;
        pool->LeadLapPoints = random.bounded(3) * 5;
        for (int r = 0; r < races; ++r) {
            pool->ResultSpeed[at(r)] = 140 + random.bounded(20);
            // The value can equal the number of drivers, which stands for "(none)", so unset
            // places are mixed in with real ones.
            for (size_t p = 0; p < ScoredPlaces; ++p)
                pool->ResultPlace[at(r)][p] = static_cast<qint16>(random.bounded(drivers + 1));
            for (int m = 0; m < members; ++m) {
                for (size_t p = 0; p < ScoredPlaces; ++p)
                    pool->PredPlace[at(r)][p][at(m)] =
                        static_cast<qint16>(random.bounded(drivers + 1));
                // The quarters let guesses fall exactly on a half, where the rounding to even
                // decides, as well as on either side of it.
                pool->PredSpeed[at(r)][at(m)] = 138 + random.bounded(24) + random.bounded(4) / 4.0;
                pool->PredLeadLap[at(r)][at(m)] = static_cast<qint16>(random.bounded(3));
            }
        }
        table_->invalidate(); // a new pool each round
        BuildStandings(*pool, *table_);
        for (int r = 0; r < races; ++r) {
            QList<int> order = memberOrder(*pool, *table_, r);
            QList<int> sorted = order;
            // Sorted, the members must read 0, 1, 2 and so on: nobody is lost or listed twice.
            // This comes before the next loop, which uses the members from the rows as indexes.
            std::sort(sorted.begin(), sorted.end());
            for (int m = 0; m < members; ++m)
                QCOMPARE(sorted.at(m), m);
            const auto& rows = table_->StandingTable[at(r)];
            for (int k = 0; k + 1 < members; ++k) {
                const StandingRow& upper = rows[at(k)];
                const StandingRow& lower = rows[at(k + 1)];
                const qint16 du =
                    speedDiff(pool->ResultSpeed[at(r)], pool->PredSpeed[at(r)][at(upper.Member)]);
                const qint16 dl =
                    speedDiff(pool->ResultSpeed[at(r)], pool->PredSpeed[at(r)][at(lower.Member)]);
                // No row may stand above the one before it. Rows tied in total and speed pass this
                // check; their exact order is left to rankingMatchesExchangePasses.
                QVERIFY2(!standsAbove(lower.TotalPoints, dl, upper.TotalPoints, du),
                         qPrintable(QStringLiteral("race %1 rows %2/%3").arg(r).arg(k).arg(k + 1)));
            }
        }
    }
}

// Scaling every points value by the same factor keeps every comparison, so the
// ranking must not change when the totals grow past what fits a packed sort key.
void TestStandings::hugeTotalsRankAlike() {
    QRandomGenerator random(1996);
    auto pool = test::makePool(6, 12, 80);
    pool->LastResultRace = 11;
    pool->HalfWayPoints = 5;
    for (int r = 0; r < 12; ++r) {
        pool->ResultSpeed[at(r)] = 150;
        // Two drivers for results and picks alike give a match about half the time, so the 80
        // members get varied totals with room for ties.
        pool->ResultHalfWay[at(r)] = static_cast<qint16>(random.bounded(2));
        for (size_t p = 0; p < ScoredPlaces; ++p)
            pool->ResultPlace[at(r)][p] = static_cast<qint16>(random.bounded(2));
        for (int m = 0; m < 80; ++m) {
            pool->PredHalfWay[at(r)][at(m)] = static_cast<qint16>(random.bounded(2));
            for (size_t p = 0; p < ScoredPlaces; ++p)
                pool->PredPlace[at(r)][p][at(m)] = static_cast<qint16>(random.bounded(2));
            pool->PredSpeed[at(r)][at(m)] = 146 + random.bounded(8);
        }
    }
    BuildStandings(*pool, *table_);
    QList<QList<int>> small;
    for (int r = 0; r < 12; ++r)
        small << memberOrder(*pool, *table_, r);

    // The factor is 2^24. The winner's 100 points become 1677721600, which still fits 32 bits. Lap
    // leader and lead lap points are not scaled, because nothing is picked or entered for them
    // here.
    constexpr qint32 factor = 1 << 24;
    for (size_t p = 0; p < ScoredPlaces; ++p)
        pool->PlacePoints[p] *= factor;
    pool->HalfWayPoints *= factor;
    table_->invalidate();
    BuildStandings(*pool, *table_);
    // Makes sure the totals really got large. In the unscaled pool this asks for a leader above
    // 2^35 / 2^24 = 2048 points.
    QVERIFY(table_->StandingTable[11][0].TotalPoints > 34359738368.0); // past 2^35
    for (int r = 0; r < 12; ++r)
        QCOMPARE(memberOrder(*pool, *table_, r), small.at(r));
}

namespace {
// The ranking as plain adjacent-exchange passes: MemberCount passes over the
// rows, each exchanging a pair when the lower row stands above the upper one
// or equals it in both total and speed difference.
QList<int> exchangePassOrder(const PoolData& pool, const StandingsCache& table, int race) {
    // This is a copy, so the table keeps its rows in the order RankRace is about to receive.
    auto rows = table.StandingTable[at(race)];
    const auto diff = [&](const StandingRow& row) {
        return speedDiff(pool.ResultSpeed[at(race)], pool.PredSpeed[at(race)][at(row.Member)]);
    };
    const int members = pool.MemberCount;
    for (int pass = 0; pass < members; ++pass) {
        // A pass works on the rows as the pair before left them, so one row can travel the whole
        // way down in a single pass. Comparing against the order at the start of the pass would
        // give other results for ties.
        for (int k = 0; k + 1 < members; ++k) {
            StandingRow& upper = rows[at(k)];
            StandingRow& lower = rows[at(k + 1)];
            // Equality is tested separately because tied rows are exchanged as well, although
            // neither stands above the other. It is this exchange that decides the final order of
            // tied members.
            const bool equal = lower.TotalPoints == upper.TotalPoints && diff(lower) == diff(upper);
            if (equal ||
                standsAbove(lower.TotalPoints, diff(lower), upper.TotalPoints, diff(upper)))
                std::swap(upper, lower);
        }
    }
    QList<int> order;
    for (int k = 0; k < members; ++k)
        order << rows[at(k)].Member;
    return order;
}
} // namespace

// Generated races with many ties in total and speed: RankRace leaves the rows
// exactly as the exchange passes do, from member order and from any other.
void TestStandings::rankingMatchesExchangePasses_data() {
    QTest::addColumn<int>("maxMembers");
    QTest::addColumn<int>("totals");    // distinct totals drawn from
    QTest::addColumn<int>("speeds");    // distinct speed predictions drawn from
    QTest::addColumn<bool>("shuffled"); // rows in a random order before ranking
    QTest::addColumn<int>("rounds");
    // With one speed to draw from, each guess is 150 and the difference is 0. Two possible totals
    // then leave large tied groups.
    QTest::newRow("small, nearly all tied") << 12 << 2 << 1 << false << 400;
    QTest::newRow("small, a few keys") << 16 << 3 << 3 << false << 400;
    QTest::newRow("small, shuffled rows") << 16 << 3 << 2 << true << 400;
    QTest::newRow("mid, many ties") << 120 << 6 << 4 << false << 60;
    QTest::newRow("mid, shuffled rows") << 120 << 5 << 3 << true << 60;
    // The reference compares about members times members pairs in a round, which is why the full
    // pools get so few rounds.
    QTest::newRow("full pool, many ties") << MaxMembers << 20 << 6 << false << 6;
    QTest::newRow("full pool, all tied") << MaxMembers << 1 << 1 << true << 2;
    QTest::newRow("full pool, few ties") << MaxMembers << 400 << 40 << false << 4;
}

void TestStandings::rankingMatchesExchangePasses() {
    QFETCH(int, maxMembers);
    QFETCH(int, totals);
    QFETCH(int, speeds);
    QFETCH(bool, shuffled);
    QFETCH(int, rounds);
    // The seed comes from the row's own numbers, so a row draws the same races whether it is run
    // alone or with the others. For the first row it is 12 * 7919 + 2 * 31 + 1 = 95091.
    QRandomGenerator random(static_cast<quint32>(maxMembers * 7919 + totals * 31 + speeds));
    for (int round = 0; round < rounds; ++round) {
        // A full pool is used at exactly MaxMembers, to reach the last row of the table. Smaller
        // rows vary from 0 up to and including their limit.
        const int members = maxMembers == MaxMembers ? MaxMembers : random.bounded(maxMembers + 1);
        auto pool = test::makePool(4, 1, members);
        pool->LastResultRace = 0;
        pool->ResultSpeed[0] = 150;
        // The rows are written straight into the table and ranked without BuildStandings, so
        // totals can be chosen freely and neither picks nor the built mark play a part.
        auto& rows = table_->StandingTable[0];
        for (int m = 0; m < members; ++m) {
            rows[at(m)] = StandingRow{static_cast<qint16>(m), 0, static_cast<qint16>(m),
                                      static_cast<double>(random.bounded(totals)) * 10};
            // Around the actual speed, so that members are under, over and within half a unit.
            pool->PredSpeed[0][at(m)] = 150 + random.bounded(speeds) - speeds / 2;
        }
        if (shuffled)
            std::shuffle(rows.begin(), rows.begin() + members, random);
        // The expected order has to be worked out before RankRace rearranges the same rows, since
        // the order of tied members depends on where they start.
        const QList<int> expected = exchangePassOrder(*pool, *table_, 0);
        RankRace(*pool, *table_, 0);
        QCOMPARE(memberOrder(*pool, *table_, 0), expected);
    }
}

namespace {
// A plain enum, so its values turn into the int that announce takes.
enum Announced { Drivers, Schedule, Members, Scoring, Picks, Results, Reloaded };

void announce(PoolAnnouncer& announcer, int what) {
    // There is no default branch: a value not listed sends nothing, and the check of the cleared
    // mark would then fail.
    switch (what) {
    case Drivers:
        Q_EMIT announcer.driversChanged();
        break;
    case Schedule:
        Q_EMIT announcer.scheduleChanged();
        break;
    case Members:
        Q_EMIT announcer.membersChanged();
        break;
    case Scoring:
        Q_EMIT announcer.scoringChanged();
        break;
    case Picks:
        // The test alters the picks of two members before this goes out and expects both in the
        // next build, so clearing must not be narrowed to what the arguments name.
        Q_EMIT announcer.picksChanged(1, {0});
        break;
    case Results:
        Q_EMIT announcer.resultsChanged(0);
        break;
    case Reloaded:
        Q_EMIT announcer.poolReloaded();
        break;
    }
}
} // namespace

void TestStandings::everyAnnouncedChangeClearsTheTable_data() {
    QTest::addColumn<int>("announced");
    // The casts make the values match the column, which is declared as int; Qt Test checks the
    // type of the data against it.
    QTest::newRow("drivers stored") << int(Drivers);
    QTest::newRow("schedule stored") << int(Schedule);
    QTest::newRow("members stored") << int(Members);
    QTest::newRow("scoring stored") << int(Scoring);
    QTest::newRow("one member's picks stored") << int(Picks);
    QTest::newRow("results stored") << int(Results);
    QTest::newRow("the pool read again") << int(Reloaded);
}

// Whatever was stored, the next build computes the table from the pool again.
void TestStandings::everyAnnouncedChangeClearsTheTable() {
    QFETCH(int, announced);
    auto pool = test::makePool(10, 2, 2);
    pool->LastResultRace = 0;
    pool->ResultPlace[0][0] = 4;
    pool->PredPlace[0][0][1] = 4;
    // The announcer is declared before the table that follows it, so the table goes first at the
    // end of the test.
    PoolAnnouncer announcer;
    StandingsCache table(announcer);
    BuildStandings(*pool, table);
    QCOMPARE(memberOrder(*pool, table, 0), (QList<int>{1, 0}));

    pool->PredPlace[0][0][0] = 4; // as the change stores it, before it announces it
    pool->PredPlace[0][0][1] = 9;
    announce(announcer, announced);
    // The mark is looked at before building, because the build sets it again.
    QCOMPARE(table.StandingsBuilt, FlagFalse);
    BuildStandings(*pool, table);
    // Member 0 now holds the winning pick, so this order can come only from the changed picks and
    // not from the rows of the first build.
    QCOMPARE(memberOrder(*pool, table, 0), (QList<int>{0, 1}));
}

// A table moved to another pool folder's announcer hears that one alone.
void TestStandings::followsOnlyItsAnnouncer() {
    auto pool = test::makePool(10, 2, 2);
    PoolAnnouncer first;
    PoolAnnouncer second;
    StandingsCache table(first);
    // Following the second announcer must also end the connection to the first, which is tested
    // next by announcing on the first and finding the mark still set.
    table.follow(second);
    BuildStandings(*pool, table);
    announce(first, Picks);
    QCOMPARE(table.StandingsBuilt, FlagTrue);
    announce(second, Picks);
    QCOMPARE(table.StandingsBuilt, FlagFalse);
    {
        // Lives for this block alone, so it is destroyed while the table still follows it.
        PoolAnnouncer gone;
        table.follow(gone);
    }
    // The mark was cleared by the second announcer, so the table is built again first. It must
    // then stay marked when that announcer speaks, because the table had moved on to the one now
    // gone.
    BuildStandings(*pool, table);
    announce(second, Results);
    QCOMPARE(table.StandingsBuilt, FlagTrue); // and an announcer gone is no harm
}

// Scoring and signals need no window, so this main creates a QCoreApplication and the tests run
// without a display.
QTEST_GUILESS_MAIN(TestStandings)
#include "tst_standings.moc"
