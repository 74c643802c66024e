/*
 * Checks the pool standings window against points worked out apart from it. standingsPool builds a
 * season in which a member's points follow from the member and race numbers alone; Fixture opens a
 * LeagueStandings window on it, and checkScreen reads the labels back and compares them with those
 * numbers and with the standings table. The tests scroll, spin through the races or open the
 * window by its command, then look at the screen again. Races and members count from 0 in the code
 * and from 1 on the screen, so race 3 reads "4) Race 4".
 */
#include "core/loader.h"
#include "core/poolrules.h"
#include "fixtures.h"
#include "platform/messageservice.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/standings/leaguestandings.h"
#include "ui/windows.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>
#include <utility>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Points of member m in race r: distinct for every member of a race, so a row
// can be traced back to its member. Place p (0..6) is worth 2^p and member m
// names the right driver exactly for the bits of this value.
int racePoints(int m, int r) {
    // 127 is prime and 53 is no multiple of it, so two members of a race get the same value only
    // when their numbers differ by a multiple of 127; a pool of 120 stays distinct. Adding 1 keeps
    // the value in 1..127: never 0, and never more than the seven bits standingsPool turns into
    // picks.
    return (m * 53 + r * 17) % 127 + 1;
}

double predictedSpeed(int m, int r) {
    // Repeats after 40 members, so unlike the points it does not identify a member. Odd races add
    // a half, which shows both number forms: member 1 reads 121 in race 0 and 121.5 in race 1.
    return 120 + m % 40 + (r % 2 ? 0.5 : 0.0);
}

std::unique_ptr<PoolData> standingsPool(int members, int raced) {
    auto pool = makePool(12, 6, members);
    // The first seven places are worth 1, 2, 4 up to 64 and later ones nothing, so each sum from 1
    // to 127 comes from just one set of right picks.
    for (size_t p = 0; p < ScoredPlaces; ++p)
        pool->PlacePoints[p] = p < 7 ? qint32{1} << p : 0;
    for (int r = 0; r < raced; ++r) {
        const auto race = static_cast<size_t>(r);
        // Driver p takes place p, so a pick is right exactly when its driver number equals its
        // place number.
        for (size_t p = 0; p < ScoredPlaces; ++p)
            pool->ResultPlace[race][p] = static_cast<qint16>(p);
        pool->ResultSpeed[race] = 150;
        for (int m = 0; m < members; ++m) {
            const auto member = static_cast<size_t>(m);
            const int v = racePoints(m, r);
            // Member 1 in race 0 has 54 = 2 + 4 + 16 + 32, so drivers 1, 2, 4 and 5 are named for
            // the places of the same number. Places with a clear bit keep what makePool left
            // there; were that the right driver, the window's points would exceed racePoints.
            for (size_t b = 0; b < 7; ++b)
                if (v & (1 << b))
                    pool->PredPlace[race][b][member] = static_cast<qint16>(b);
            pool->PredSpeed[race][member] = predictedSpeed(m, r);
        }
    }
    // With no race run this is -1, the state noRaceWithResultsShowsNothing opens the window in.
    pool->LastResultRace = static_cast<qint16>(raced - 1);
    return pool;
}

struct Fixture : WindowFixture {
    Fixture(int members, int raced)
        : WindowFixture(standingsPool(members, raced)) {
        // The base class is built first, so the context the window takes already stands on the
        // finished pool.
        window = std::make_unique<LeagueStandings>(context);
        window->show();
    }
    // The window goes while the base it was opened on is still whole. A test may have reset it
    // earlier; a second reset does nothing.
    ~Fixture() { window.reset(); }

    template <typename T = QWidget> T* find(const QString& name) const {
        return child<T>(window.get(), name);
    }
    // A missing label gives a text naming it, so the comparison fails with that name instead of
    // reading through a null pointer.
    QString text(const QString& name) const {
        auto* label = find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
    }
    // Clicks the real button inside the spinner, so the path from button to window is tested too.
    // The direction is the button's object name, "spinUp" or "spinDown".
    void spin(const char* direction) {
        auto* spinner = find<SpinButton>(QStringLiteral("AsOfWeekSpin"));
        QTest::mouseClick(child<QToolButton>(spinner, QString::fromLatin1(direction)),
                          Qt::LeftButton);
    }
    // Finds the member by the name shown, so member names must differ within the pool; the first
    // match wins. An empty, missing or unknown name gives -1.
    int memberOnRow(int i) const {
        const QString name = text(QStringLiteral("MemBox%1").arg(i));
        for (int m = 0; m < pool->MemberCount; ++m)
            if (pool->MemberName[static_cast<size_t>(m)] == name)
                return m;
        return -1;
    }

    std::unique_ptr<LeagueStandings> window;
};

// The screen shows race r's standings from place `first` + 1 on: each row's
// member with that race's speed pick, race points and running total, best first.
void checkScreen(const Fixture& f, int race, int first) {
    const int members = f.pool->MemberCount;
    // Fewer than 25 rows are filled only when fewer members remain from `first` on. An empty pool
    // gives 0 rows, which leaves just the race heading and date to check.
    const int rows = std::min(members - first, 25);
    QCOMPARE(f.text(QStringLiteral("AsOfWeekBox")), QStringLiteral("%1) Race %1").arg(race + 1));
    QCOMPARE(f.text(QStringLiteral("pnlDate")), f.pool->RaceDateText[static_cast<size_t>(race)]);
    // Higher than a total can get here, so the first row passes the order check.
    double previousTotal = 1e9;
    QSet<int> seen;
    for (int i = 0; i < rows; ++i) {
        const int m = f.memberOnRow(i);
        // Must come before m is used below: a -1 would end up as an index or in the expected
        // points.
        QVERIFY2(m >= 0, qPrintable(QStringLiteral("row %1").arg(i)));
        QVERIFY(!seen.contains(m));
        seen.insert(m);
        int total = 0;
        // Summed here from racePoints, not read from the table, so a wrong running total in the
        // window shows up. Member 0 as of race 3 has 1 + 18 + 35 + 52 = 106.
        for (int r = 0; r <= race; ++r)
            total += racePoints(m, r);
        // Every row tells its place, scrolled or not.
        QCOMPARE(f.text(QStringLiteral("PlaceBox%1").arg(i)), QString::number(first + i + 1));
        QCOMPARE(f.text(QStringLiteral("tieBox%1").arg(i)),
                 QString::number(predictedSpeed(m, race)));
        QCOMPARE(f.text(QStringLiteral("RPtsBox%1").arg(i)), QString::number(racePoints(m, race)));
        QCOMPARE(f.text(QStringLiteral("PtsBox%1").arg(i)), QString::number(total));
        // Equal totals may follow each other; which of the tied members comes first is settled by
        // the comparison with the table below.
        QVERIFY2(total <= previousTotal, qPrintable(QStringLiteral("row %1").arg(i)));
        previousTotal = total;
        // The row is the standings table's row first + i.
        QCOMPARE(m,
                 int(f.standings
                         ->StandingTable[static_cast<size_t>(race)][static_cast<size_t>(first + i)]
                         .Member));
    }
}

} // namespace

// Each test builds its own pool and window, so none depends on what another left behind.
class TestLeagueStandings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests, so their windows are created under the test style.
    void initTestCase() { applyTestStyle(); }

    void controls();
    void geometry_data();
    void geometry();
    void opening_data();
    void opening();
    void scrolling();
    void spinWrapsBothWays();
    void changingRaceKeepsTheScroll();
    void formats();
    void noRaceWithResultsShowsNothing();
    void openedFromTheMainWindowCommand();
    void screenshot();
};

void TestLeagueStandings::controls() {
    Fixture f(30, 4);
    QCOMPARE(f.window->objectName(), QStringLiteral("LeagueStandings"));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Pool Standings"));
    const QList<QPair<QString, QString>> captions = {{"NameHead", "Name "},
                                                     {"TieHead", "TieBrk"},
                                                     {"PlaceHead", "#"},
                                                     {"RacePointsHead", "Pts"},
                                                     {"AsOfHead", "Standings as of race"}};
    for (const auto& [name, caption] : captions) {
        QCOMPARE(f.text(name), caption);
        auto* label = f.find<QLabel>(name);
        // The text check above has already failed if the label is missing, so it can be used here.
        // The trailing blank of "Name " need not fit.
        QVERIFY2(label->fontMetrics().horizontalAdvance(caption.trimmed()) <= label->width(),
                 qPrintable(name));
    }
    QCOMPARE(f.find<Frame3D>(QStringLiteral("MemberFrame"))->title(), QStringLiteral("Member"));
    QCOMPARE(f.find<Frame3D>(QStringLiteral("PlaceFrame"))->title(), QStringLiteral("Place"));
    QCOMPARE(f.find<Frame3D>(QStringLiteral("RaceFrame"))->title(), QStringLiteral("Race"));
    QCOMPARE(f.find<Frame3D>(QStringLiteral("PointFrame"))->title(), QStringLiteral("Points"));
    QVERIFY(f.find(QStringLiteral("AsOfWeekSpin")));
    QCOMPARE(f.find<QToolButton>(QStringLiteral("cmdOK"))->text(), QStringLiteral("OK"));
    // The 25 screen rows, one below the other in each column.
    for (const char* column : {"PlaceBox", "MemBox", "tieBox", "RPtsBox", "PtsBox"}) {
        int lastTop = -1;
        for (int i = 0; i < 25; ++i) {
            QWidget* box = f.find(QString::fromLatin1(column) + QString::number(i));
            QVERIFY2(box, column);
            // Only the tops must grow; boxes may overlap. In geometry_data rows 0 and 24 lie 5760
            // twips apart, 240 a row, while a box is 252 high.
            QVERIFY(box->y() > lastTop);
            lastTop = box->y();
            QVERIFY(box->parentWidget()->rect().contains(box->geometry()));
        }
    }
}

void TestLeagueStandings::geometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twipsRect"); // left, top, width, height in its frame
    // The place column's frame stands left of the members; every other
    // control of the window's frame keeps its layout, 720 twips further right.
    const int d = 720;
    // The frames' columns must add up: the place frame ends at 120 + 672 = 792, and the member
    // frame starts at 120 + 720 = 840. Of the 25 rows only the first and last are listed.
    const QList<QPair<const char*, QRect>> controls = {
        {"StandingsFrame", {0, 0, 6780 + d, 6816}}, {"PlaceFrame", {120, 180, 672, 6564}},
        {"PlaceHead", {72, 240, 528, 252}},         {"PlaceBox0", {72, 480, 528, 252}},
        {"PlaceBox24", {72, 6240, 528, 252}},       {"MemberFrame", {120 + d, 180, 1884, 6564}},
        {"NameHead", {72, 240, 1092, 252}},         {"MemBox0", {96, 480, 1152, 252}},
        {"MemBox24", {96, 6240, 1152, 252}},        {"TieHead", {1152, 240, 684, 252}},
        {"tieBox0", {1248, 480, 504, 252}},         {"tieBox24", {1248, 6240, 504, 252}},
        {"RaceFrame", {2052 + d, 180, 924, 6564}},  {"RacePointsHead", {132, 240, 612, 204}},
        {"RPtsBox0", {132, 480, 612, 252}},         {"RPtsBox24", {132, 6240, 612, 252}},
        {"PointFrame", {3024 + d, 180, 780, 6564}}, {"PtsBox0", {144, 480, 504, 252}},
        {"PtsBox24", {144, 6240, 504, 252}},        {"MemScroll", {3840 + d, 240, 252, 6492}},
        {"AsOfHead", {4284 + d, 540, 2424, 384}},   {"AsOfWeekBox", {4176 + d, 972, 2508, 264}},
        {"pnlDate", {4176 + d, 1260, 2508, 300}},   {"AsOfWeekSpin", {4716 + d, 1620, 1380, 276}},
        {"cmdOK", {5940 + d, 5832, 732, 900}},
    };
    for (const auto& [name, rect] : controls)
        QTest::newRow(name) << QString::fromLatin1(name) << rect;
}

void TestLeagueStandings::geometry() {
    QFETCH(QString, name);
    QFETCH(QRect, twipsRect);
    Fixture f(30, 2);
    QWidget* control = f.find(name);
    QVERIFY(control);
    // The function needs its namespace in front because the fetched variable of the same name
    // hides it.
    QCOMPARE(control->geometry(), tallomo::twipsRect(twipsRect.x(), twipsRect.y(),
                                                     twipsRect.width(), twipsRect.height()));
}

void TestLeagueStandings::opening_data() {
    QTest::addColumn<int>("members");
    // The highest first row is the member count less the 25 rows on screen: 26 members give 1, 120
    // give 95.
    QTest::addColumn<int>("scrollMax"); // -1: no scroll bar
    QTest::newRow("no members") << 0 << -1;
    QTest::newRow("10 members") << 10 << -1;
    QTest::newRow("25 members") << 25 << -1;
    QTest::newRow("26 members") << 26 << 1;
    QTest::newRow("30 members") << 30 << 5;
    QTest::newRow("120 members") << 120 << 95;
}

void TestLeagueStandings::opening() {
    QFETCH(int, members);
    QFETCH(int, scrollMax);
    Fixture f(members, 4);
    QCOMPARE(f.standings->StandingsBuilt, FlagTrue);
    QCOMPARE(f.window->asOfRace(), qint16{3});
    for (int i = 0; i < 25; ++i) {
        const bool used = i < members;
        // Unused rows must be hidden, not just blank. isVisible is also false while the window
        // itself is hidden, so the fixture has to show it first.
        for (const char* column : {"PlaceBox", "MemBox", "tieBox", "RPtsBox", "PtsBox"})
            QCOMPARE(f.find(QString::fromLatin1(column) + QString::number(i))->isVisible(), used);
    }
    auto* scroll = f.find<QScrollBar>(QStringLiteral("MemScroll"));
    QCOMPARE(scroll->isVisible(), scrollMax >= 0);
    if (scrollMax >= 0) {
        QCOMPARE(scroll->minimum(), 0);
        QCOMPARE(scroll->maximum(), scrollMax);
        QCOMPARE(scroll->value(), 0);
    }
    checkScreen(f, 3, 0);
    // Opening must not leave a wait cursor or other override behind.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestLeagueStandings::scrolling() {
    Fixture f(30, 4);
    auto* scroll = f.find<QScrollBar>(QStringLiteral("MemScroll"));
    scroll->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(scroll->value(), 5);
    QCOMPARE(f.window->firstRow(), qint16{5});
    QCOMPARE(f.window->lastRow(), qint16{29});
    checkScreen(f, 3, 5); // places 6 to 30

    Fixture big(120, 2);
    auto* bigScroll = big.find<QScrollBar>(QStringLiteral("MemScroll"));
    // A page is one full screen of 25 rows, so no member is skipped or shown twice between pages.
    bigScroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(bigScroll->value(), 25);
    checkScreen(big, 1, 25);
    bigScroll->triggerAction(QAbstractSlider::SliderToMaximum);
    checkScreen(big, 1, 95);
    bigScroll->triggerAction(QAbstractSlider::SliderSingleStepSub);
    checkScreen(big, 1, 94);

    // The wheel over the rows moves the list up and down.
    bigScroll->setValue(10);
    QWidget* row = big.find(QStringLiteral("MemBox4"));
    const QPoint at = row->rect().center();
    // The event goes to a name label, not to the scroll bar, so the window has to pass it on. An
    // angle of -120 is one wheel notch down.
    QWheelEvent down(at, row->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(row, &down);
    QVERIFY(bigScroll->value() > 10);
    checkScreen(big, 1, bigScroll->value());
    // Two notches up against one down, so the list ends above its start at 10 whatever number of
    // rows a notch moves.
    QWheelEvent up(at, row->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(row, &up);
    QVERIFY(bigScroll->value() < 10);
    checkScreen(big, 1, bigScroll->value());
}

void TestLeagueStandings::spinWrapsBothWays() {
    Fixture f(10, 4);
    QCOMPARE(f.window->asOfRace(), qint16{3});
    f.spin("spinUp"); // from the latest race to the first
    QCOMPARE(f.window->asOfRace(), qint16{0});
    checkScreen(f, 0, 0);
    f.spin("spinDown"); // from the first race to the latest
    QCOMPARE(f.window->asOfRace(), qint16{3});
    checkScreen(f, 3, 0);
    // From race 3 down to 2 and then 1: inside the range the buttons step by one without wrapping.
    f.spin("spinDown");
    f.spin("spinDown");
    QCOMPARE(f.window->asOfRace(), qint16{1});
    checkScreen(f, 1, 0);
    f.spin("spinUp");
    QCOMPARE(f.window->asOfRace(), qint16{2});

    // One race with results: both directions stay on it.
    Fixture single(3, 1);
    single.spin("spinUp");
    QCOMPARE(single.window->asOfRace(), qint16{0});
    single.spin("spinDown");
    QCOMPARE(single.window->asOfRace(), qint16{0});
    checkScreen(single, 0, 0);
}

void TestLeagueStandings::changingRaceKeepsTheScroll() {
    Fixture f(30, 4);
    auto* scroll = f.find<QScrollBar>(QStringLiteral("MemScroll"));
    // 5 is the end of the range for 30 members, so a reset or a shorter range after the race
    // change would show.
    scroll->setValue(5);
    f.spin("spinDown");
    QCOMPARE(scroll->value(), 5);
    checkScreen(f, 2, 5);
    // Up from race 2 to 3, then past the latest race to 0; the scroll must survive the wrap as
    // well.
    f.spin("spinUp");
    f.spin("spinUp");
    checkScreen(f, 0, 5);
}

void TestLeagueStandings::formats() {
    // Member 1 scores 100 + 23 in race 1: the total reads 123, no decimals.
    auto pool = makePool(5, 12, 2);
    pool->PlacePoints = {100, 23, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The pool has only 5 drivers, so the driver numbers repeat from the sixth place on.
    for (size_t p = 0; p < ScoredPlaces; ++p)
        pool->ResultPlace[0][p] = static_cast<qint16>(p % 5);
    for (int r = 1; r < 10; ++r)
        pool->ResultPlace[static_cast<size_t>(r)] = pool->ResultPlace[0];
    // Index 1 is the member shown as "Member 2". Naming driver 0 for place 0 and driver 1 for
    // place 1 earns the 100 and the 23.
    pool->PredPlace[0][0][1] = 0;
    pool->PredPlace[0][1][1] = 1;
    pool->PredSpeed[9][1] = 145.5;
    pool->RaceName[9] = QStringLiteral("Harbor 400");
    pool->LastResultRace = 9;
    // The local pointer is empty after the move; from here on the pool is reached through f.pool.
    WindowFixture f(std::move(pool));
    LeagueStandings window(f.context);
    window.show();
    const auto text = [&](const char* name) {
        return child<QLabel>(&window, QString::fromLatin1(name))->text();
    };
    QCOMPARE(text("AsOfWeekBox"), QStringLiteral("10) Harbor 400"));
    QCOMPARE(text("pnlDate"), f.pool->RaceDateText[9]);
    QCOMPARE(text("MemBox0"), QStringLiteral("Member 2"));
    QCOMPARE(text("PtsBox0"), QStringLiteral("123"));
    // The window opens on race 10, where this member has a speed pick but no points; the 123 of
    // race 1 stands only in the total.
    QCOMPARE(text("RPtsBox0"), QStringLiteral("0"));
    QCOMPARE(text("tieBox0"), QStringLiteral("145.5"));
    QCOMPARE(text("tieBox1"), QStringLiteral("0"));
    QCOMPARE(text("PtsBox1"), QStringLiteral("0"));
    // Called directly instead of through a click; from the latest race it wraps to race 1, where
    // race points and total are both 123.
    window.onSpinUp();
    QCOMPARE(text("AsOfWeekBox"), QStringLiteral("1) Race 1"));
    QCOMPARE(text("RPtsBox0"), QStringLiteral("123"));
}

void TestLeagueStandings::noRaceWithResultsShowsNothing() {
    // The main window offers the standings only after results; opened anyway,
    // the window shows no race and its buttons do no harm.
    Fixture f(3, 0);
    QCOMPARE(f.text(QStringLiteral("AsOfWeekBox")), QString());
    QCOMPARE(f.text(QStringLiteral("MemBox0")), QString());
    f.spin("spinUp");
    f.spin("spinDown");
    f.spin("spinDown");
    QCOMPARE(f.text(QStringLiteral("AsOfWeekBox")), QString());
    // Both -1 and 0 are accepted; what matters is that spinning never moves on to a later race.
    QVERIFY(f.window->asOfRace() <= 0);
}

void TestLeagueStandings::openedFromTheMainWindowCommand() {
    Fixture f(3, 2);
    // The fixture's own window is closed and the flag cleared, so the command has to build the
    // standings itself before showing them.
    f.window.reset();
    f.standings->StandingsBuilt = FlagFalse;
    QString race;
    bool okClosed = false;
    // Set up before the command runs. It only records what it sees; the checks follow once the
    // command has returned.
    whenModalOpens([&](QWidget* modal) {
        race = child<QLabel>(modal, QStringLiteral("AsOfWeekBox"))->text();
        QTest::mouseClick(child<QToolButton>(modal, QStringLiteral("cmdOK")), Qt::LeftButton);
        // Read right after the click, while the window still exists.
        okClosed = !modal->isVisible();
    });
    showStandingsWindow(f.context, nullptr);
    QCOMPARE(race, QStringLiteral("2) Race 2"));
    QVERIFY(okClosed);
    QCOMPARE(f.standings->StandingsBuilt, FlagTrue);
}

// The picture for the README and the manual, when TALLOMO_SCREENSHOTS names a
// folder: the demo season's invented members as of its latest race.
void TestLeagueStandings::screenshot() {
    const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the picture");
    auto pool = std::make_unique<PoolData>();
    SilentLoadObserver silent;
    loadPool(QStringLiteral(TALLOMO_FIXTURES_DIR) + QStringLiteral("/demo"), *pool, silent);
    // Shows that the demo season really was loaded before a picture is taken of it.
    QCOMPARE(pool->MemberCount, qint16{12});
    WindowFixture f(std::move(pool));
    LeagueStandings window(f.context);
    window.show();
    // Waits until the window is on screen, so that the picture is not taken too early.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(child<QLabel>(&window, QStringLiteral("PlaceBox0"))->text(), QStringLiteral("1"));
    // The folder is not created here; if the picture cannot be written, save returns false and the
    // test fails.
    QVERIFY(window.grab().save(QDir(out).filePath(QStringLiteral("standings-window.png"))));
}

// The test class is declared in this source file, so its moc output has to be included after it.
QTEST_MAIN(TestLeagueStandings)
#include "tst_leaguestandings.moc"
