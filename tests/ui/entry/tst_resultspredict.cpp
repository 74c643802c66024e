// The results and predictions window, driven through its widgets.

#include "core/arrayindex.h"
#include "core/datafiles.h"
#include "core/poolchanges.h"
#include "core/poolrules.h"
#include "platform/messageservice.h"
#include "platform/twips.h"
#include "scoring/standings.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/entry/resultspredict.h"
#include "ui/windows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <array>
#include <memory>
#include <vector>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// A pool on disk with its context, as the main window would hand it over.
struct Fixture : WindowFixture {
    explicit Fixture(int drivers = 8, int races = 4, int members = 3)
        : WindowFixture(drivers, races, members) {
        writeFiles();
    }

    // Makes the file impossible to replace (a folder stands where it would go).
    void blockFile(const QString& name) {
        QFile::remove(path(name));
        QVERIFY(QDir(dir.path()).mkdir(name));
    }
};

std::unique_ptr<ResultsPredict> openWindow(Fixture& f, int mode) {
    f.pool->EntryMode = static_cast<qint16>(mode);
    auto window =
        std::make_unique<ResultsPredict>(f.context, mode == 0 ? QStringLiteral("Member Predictions")
                                                              : QStringLiteral("Race Results"));
    window->show();
    // Active, so that keys go where the focus is, as they do for the user.
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("entry window not active");
    return window;
}

QComboBox* list(QWidget* w, const char* name) {
    return find<QComboBox>(w, QString::fromLatin1(name));
}
QLineEdit* box(QWidget* w, const char* name) {
    return find<QLineEdit>(w, QString::fromLatin1(name));
}
QToolButton* button(QWidget* w, const char* name) {
    return find<QToolButton>(w, QString::fromLatin1(name));
}
QLabel* driverLabel(QWidget* w, int k) {
    return find<QLabel>(w, QStringLiteral("lblDriver%1").arg(k));
}
QWidget* positionPanel(QWidget* w, int k) {
    return find<QWidget>(w, QStringLiteral("pnlPosition%1").arg(k));
}

// Chooses an entry with the keyboard and checks that the list took it.
void choose(QComboBox* combo, int index) {
    keyTo(combo, index);
    QCOMPARE(combo->currentIndex(), index);
}

// Keys as the user gives them: to whatever control has the focus.
QWidget* focused() {
    return QApplication::focusWidget();
}
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QVERIFY(focused());
    QTest::keyClick(focused(), key, modifiers);
}
void type(const QString& text) {
    QVERIFY(focused());
    QTest::keyClicks(focused(), text);
}
// Presses Tab until the named control has the focus.
void tabTo(const QString& name) {
    for (int i = 0; i < 40 && focused() && focused()->objectName() != name; ++i)
        press(Qt::Key_Tab);
    QVERIFY(focused());
    QCOMPARE(focused()->objectName(), name);
}

// Chooses an entry by opening the list and clicking it.
void chooseWithMouse(QComboBox* combo, int index) {
    QVERIFY(combo);
    // The opened list ignores a release that comes within a double-click time
    // of opening; a short double-click time keeps that wait short.
    const int doubleClick = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(100);
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex item = view->model()->index(index, 0);
    view->scrollTo(item);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QApplication::setDoubleClickInterval(doubleClick);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    QTRY_VERIFY(!view->isVisible());
}

// Hovers every scored row and picks its driver, then the leaders, speed and cars.
void keyPicks(QWidget* w, const std::array<int, 10>& places, int half, int lap,
              const QString& speed, const QString& cars) {
    for (int k = 0; k < 10; ++k) {
        hover(driverLabel(w, k));
        choose(list(w, "lstDrivers"), places[at(k)]);
    }
    if (list(w, "lstHalf")->isVisible())
        choose(list(w, "lstHalf"), half);
    if (list(w, "lstLap")->isVisible())
        choose(list(w, "lstLap"), lap);
    typeInto(box(w, "txtSpeed"), speed);
    if (box(w, "txtCars")->isVisible())
        typeInto(box(w, "txtCars"), cars);
}

// The 14 lines of one race block.
QStringList block(const std::array<int, 10>& places, const QString& speed, int half, int lap,
                  int cars) {
    QStringList lines;
    for (int p : places)
        lines << QString::number(p);
    lines << speed << QString::number(half) << QString::number(lap) << QString::number(cars);
    return lines;
}

QStringList emptyBlock(int noDriver) {
    std::array<int, 10> none;
    none.fill(noDriver);
    return block(none, QStringLiteral("0"), noDriver, noDriver, 0);
}

// A prediction file: the given first blocks, then empty ones up to 40 races.
QByteArray predictionFile(const QList<QStringList>& firstBlocks, int noDriver) {
    QStringList lines;
    for (const QStringList& b : firstBlocks)
        lines << b;
    for (int r = firstBlocks.size(); r < MaxRaces; ++r)
        lines << emptyBlock(noDriver);
    return crlf(lines);
}

void setResult(PoolData& pool, int race, const std::array<int, 10>& places, double speed, int half,
               int lap, int cars) {
    for (int p = 0; p < 10; ++p)
        pool.ResultPlace[at(race)][at(p)] = static_cast<qint16>(places[at(p)]);
    pool.ResultSpeed[at(race)] = speed;
    pool.ResultHalfWay[at(race)] = static_cast<qint16>(half);
    pool.ResultLapLeader[at(race)] = static_cast<qint16>(lap);
    pool.ResultLeadLap[at(race)] = static_cast<qint16>(cars);
}

void setPicks(PoolData& pool, int race, int member, const std::array<int, 10>& places) {
    for (int p = 0; p < 10; ++p)
        pool.PredPlace[at(race)][at(p)][at(member)] = static_cast<qint16>(places[at(p)]);
}

const std::array<int, 10> Ascending{0, 1, 2, 3, 4, 5, 6, 7, 0, 1};

// Made-up drivers, tracks and members, deliberately out of alphabetical order
// so that a sorted list would show.
const QStringList InventedDrivers{"Rollo Vantassel",  "Marek Quillfeather", "Dusty Penhallow",
                                  "Cass Orlinder",    "Wade Brinkerhoff",   "Lanny Ostrowick",
                                  "Hollis Fenwright", "Tobin Greaves",      "Jory Calloway-Pike",
                                  "Buck Hanratty",    "Emmet Sorbonne",     "Gage Whitlock-Ames",
                                  "Ferris Dunmore",   "Orrin Tasker",       "Pell Mackintyre",
                                  "Abner Rooksby",    "Corwin Lathe",       "Nash Ellery"};
const QStringList InventedTracks{"Tallomo Ridge Raceway", "Cobbler's Bend Speedbowl",
                                 "Harrowgate Oval", "Saltmarsh Motor Mile"};
const QStringList InventedMembers{"Wren Abernethy", "Quincy Dolan", "Ada Kettleby"};

// Gives the pool's first drivers, races and members the invented names.
void nameInventedPool(PoolData& pool) {
    for (int i = 0; i < std::min<int>(InventedDrivers.size(), pool.DriverCount); ++i)
        pool.DriverName[at(i)] = InventedDrivers.at(i);
    for (int r = 0; r < std::min<int>(InventedTracks.size(), pool.RaceCount); ++r)
        pool.RaceName[at(r)] = InventedTracks.at(r);
    for (int m = 0; m < std::min<int>(InventedMembers.size(), pool.MemberCount); ++m)
        pool.MemberName[at(m)] = InventedMembers.at(m);
}

QStringList items(QComboBox* combo) {
    QStringList texts;
    for (int i = 0; combo && i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Notes the entry window's pointer when the main window's Pool Standings is
// enabled and when a message shows.
class PointerWatch final : public MainCommands, public MessageService {
public:
    void setPicksEnabled(bool) override {}
    void setStandingsEnabled(bool) override { atStandings = shape(); }
    void information(const QString& text, const QString&) override { note(text); }
    void exclamation(const QString& text, const QString&) override { note(text); }
    void beep() override {}

    QWidget* window = nullptr;
    Qt::CursorShape atStandings = Qt::BlankCursor; // BlankCursor: never called
    Qt::CursorShape atMessage = Qt::BlankCursor;
    QString message;

private:
    Qt::CursorShape shape() const { return window ? window->cursor().shape() : Qt::BlankCursor; }
    void note(const QString& text) {
        atMessage = shape();
        message = text;
    }
};

} // namespace

class TestResultsPredict : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }

    void raceWeek();
    void keyboardRaceWeek();
    void tabStepsThroughThePlaces_data();
    void tabStepsThroughThePlaces();
    void typingChoosesTheDriver();
    void tabReachesEveryControl_data();
    void tabReachesEveryControl();
    void opening_data();
    void opening();
    void clearPicksDisabledWithoutResults();
    void listsKeepPoolOrder();
    void namesShowAsTyped();
    void controlsSitOnTheirFrames_data();
    void controlsSitOnTheirFrames();
    void saveNeedsEveryScoredPick_data();
    void saveNeedsEveryScoredPick();
    void hoverMovesTheDriversList();
    void hoverSweepStoresNothing();
    void choosingWithTheMouse();
    void driversListStartsOnFirstScoredRow();
    void numberBoxesTakeOnlyTheirNumbers_data();
    void numberBoxesTakeOnlyTheirNumbers();
    void numbersRefusedOnSave_data();
    void numbersRefusedOnSave();
    void navigation_data();
    void navigation();
    void resultsRaceListSnapsBack_data();
    void resultsRaceListSnapsBack();
    void switchingMembersWritesIncompletePicks();
    void savingAnEarlierRaceKeepsLaterRaces();
    void saveShowsTheHourglass_data();
    void saveShowsTheHourglass();
    void writeFailureKeepsWindowAndEdits_data();
    void writeFailureKeepsWindowAndEdits();
    void failedMemberSwitchStaysWithMember();
    void leavingWithoutSaveDiscards_data();
    void leavingWithoutSaveDiscards();
    void clearPicks();
    void clearedResultCancelledKeepsTheStandings();
    void readOnlyPoolStoresNothing();
    void refusesToOpenWithoutData_data();
    void refusesToOpenWithoutData();
    void screenshots();
};

// A whole race week: two members' picks, then the official result and its ranking.
void TestResultsPredict::raceWeek() {
    Fixture f(8, 3, 2);
    f.pool->HalfWayPoints = 20;
    f.pool->LapLeaderPoints = 10;
    f.pool->LeadLapPoints = 5;
    writePoolFiles(f.dir.path(), *f.pool);
    const int none = 8;

    const std::array<int, 10> picksA{3, 1, 0, 2, 4, 5, 6, 7, 1, 0};
    const std::array<int, 10> picksB{1, 3, 6, 6, 6, 6, 6, 7, 5, 5};
    const std::array<int, 10> official{1, 3, 0, 2, 4, 5, 6, 7, 1, 0};
    {
        auto w = openWindow(f, 0);
        QCOMPARE(w->windowTitle(), QStringLiteral("Member Predictions"));
        QCOMPARE(list(w.get(), "lstMembers")->currentIndex(), 0);
        QCOMPARE(list(w.get(), "lstRaces")->currentIndex(), 0);
        QVERIFY(!button(w.get(), "cmdSave")->isEnabled());

        keyPicks(w.get(), picksA, 3, 1, QStringLiteral("145.5abc"), QStringLiteral("12"));
        QVERIFY(button(w.get(), "cmdSave")->isEnabled());
        for (int k = 0; k < 10; ++k)
            QCOMPARE(driverLabel(w.get(), k)->text(), f.pool->DriverName[at(picksA[at(k)])]);

        const QByteArray before = f.bytes(QStringLiteral("00000000.PRD"));
        choose(list(w.get(), "lstMembers"), 1);
        QCOMPARE(w->currentMember(), qint16(1));
        QCOMPARE(find<QLabel>(w.get(), QStringLiteral("lblStatus"))->text(),
                 QStringLiteral("Member 1's picks were saved before showing Member 2's."));
        const QByteArray fileA =
            predictionFile({block(picksA, QStringLiteral("145.5"), 3, 1, 12)}, none);
        QVERIFY(f.bytes(QStringLiteral("00000000.PRD")) != before);
        QCOMPARE(f.bytes(QStringLiteral("00000000.PRD")), fileA);
        // The second member starts from an empty form.
        QCOMPARE(driverLabel(w.get(), 0)->text(), QStringLiteral("(none)"));
        QCOMPARE(box(w.get(), "txtSpeed")->text(), QStringLiteral("0"));

        keyPicks(w.get(), picksB, 4, 2, QStringLiteral("151"), QStringLiteral("0"));
        const QByteArray fileAThen = f.bytes(QStringLiteral("00000000.PRD"));
        click(button(w.get(), "cmdOK"));
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QVERIFY(!w->isVisible());
        QCOMPARE(f.bytes(QStringLiteral("00000001.PRD")),
                 predictionFile({block(picksB, QStringLiteral("151"), 4, 2, 0)}, none));
        QCOMPARE(f.bytes(QStringLiteral("00000000.PRD")), fileAThen);
        QCOMPARE(f.commands.standings, -1); // no race has results yet
    }
    QVERIFY(f.messages.messages.isEmpty());

    {
        auto w = openWindow(f, 1);
        QCOMPARE(w->windowTitle(), QStringLiteral("Race Results"));
        QVERIFY(!list(w.get(), "lstMembers")->isVisible());
        QCOMPARE(list(w.get(), "lstRaces")->currentIndex(), 0);
        keyPicks(w.get(), official, 3, 1, QStringLiteral("150"), QStringLiteral("12"));
        f.pool->StandingsBuilt = FlagTrue;
        click(button(w.get(), "cmdSave"));
        QCOMPARE(f.pool->LastResultRace, qint16(0));
        QCOMPARE(f.pool->StandingsBuilt, FlagFalse);
        QCOMPARE(f.commands.standings, 1);
        QStringList lines{QStringLiteral("0")};
        lines << block(official, QStringLiteral("150"), 3, 1, 12);
        QCOMPARE(f.bytes(files::Results), crlf(lines));
        QVERIFY(button(w.get(), "cmdClear")->isEnabled()); // race 0 is now the last raced
        click(button(w.get(), "cmdOK"));
    }

    BuildStandings(*f.pool);
    const auto& race0 = f.pool->StandingTable[0];
    // A: places 3..10 (80+70+60+50+40+30+20+10), half-way 20, lap 10, cars 5.
    QCOMPARE(race0[0].Member, qint16(0));
    QCOMPARE(race0[0].TotalPoints, 395.0);
    // B: places 1, 2, 7 and 8 (100+90+40+30).
    QCOMPARE(race0[1].Member, qint16(1));
    QCOMPARE(race0[1].RacePoints, qint16(260));

    // The next results window opens on the race after the saved one.
    auto w = openWindow(f, 1);
    QCOMPARE(list(w.get(), "lstRaces")->currentIndex(), 1);
    QCOMPARE(find<QLabel>(w.get(), QStringLiteral("lblRaceNum"))->text(),
             QStringLiteral("2 - Sunday, Feb 25 1996"));
}

// Keys one member's picks from the first place on: a driver's first letter on
// each place, Tab to the next, then the speed, the leaders and the cars.
void keyPicksByKeyboard(const QString& initials, const QString& speed, const QString& half,
                        const QString& lap, const QString& cars) {
    tabTo(QStringLiteral("lstDrivers"));
    for (int k = 0; k < initials.size(); ++k) {
        type(initials.mid(k, 1));
        press(Qt::Key_Tab);
    }
    QCOMPARE(focused()->objectName(), QStringLiteral("txtSpeed"));
    press(Qt::Key_A, Qt::ControlModifier);
    type(speed);
    press(Qt::Key_Tab);
    type(half);
    press(Qt::Key_Tab);
    type(lap);
    press(Qt::Key_Tab);
    QCOMPARE(focused()->objectName(), QStringLiteral("txtCars"));
    press(Qt::Key_A, Qt::ControlModifier);
    type(cars);
}

// A whole race week without one mouse event: two members' picks, the member
// switch that stores the first, OK, then the official result and OK.
void TestResultsPredict::keyboardRaceWeek() {
    Fixture f(8, 3, 2);
    f.pool->HalfWayPoints = 20;
    f.pool->LapLeaderPoints = 10;
    f.pool->LeadLapPoints = 5;
    nameInventedPool(*f.pool);
    writePoolFiles(f.dir.path(), *f.pool);
    // Rollo, Marek, Dusty, Cass, Wade, Lanny, Hollis, Tobin: one initial each.
    const QString initialsA = QStringLiteral("CMRDWLHTMR");
    const std::array<int, 10> picksA{3, 1, 0, 2, 4, 5, 6, 7, 1, 0};
    const QString initialsB = QStringLiteral("MCHHHHHTLL");
    const std::array<int, 10> picksB{1, 3, 6, 6, 6, 6, 6, 7, 5, 5};
    {
        auto w = openWindow(f, 0);
        QCOMPARE(focused(), list(w.get(), "lstMembers"));
        keyPicksByKeyboard(initialsA, QStringLiteral("145,5"), QStringLiteral("C"),
                           QStringLiteral("M"), QStringLiteral("12"));
        for (int k = 0; k < 10; ++k)
            QCOMPARE(driverLabel(w.get(), k)->text(), f.pool->DriverName[at(picksA[at(k)])]);
        tabTo(QStringLiteral("lstMembers"));
        press(Qt::Key_Down);
        QCOMPARE(w->currentMember(), qint16(1));
        QCOMPARE(f.bytes(QStringLiteral("00000000.PRD")),
                 predictionFile({block(picksA, QStringLiteral("145.5"), 3, 1, 12)}, 8));

        keyPicksByKeyboard(initialsB, QStringLiteral("151"), QStringLiteral("W"),
                           QStringLiteral("D"), QStringLiteral("0"));
        tabTo(QStringLiteral("cmdOK"));
        press(Qt::Key_Space);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(f.bytes(QStringLiteral("00000001.PRD")),
                 predictionFile({block(picksB, QStringLiteral("151"), 4, 2, 0)}, 8));
    }
    {
        auto w = openWindow(f, 1);
        QCOMPARE(focused(), list(w.get(), "lstRaces"));
        keyPicksByKeyboard(QStringLiteral("MCRDWLHTMR"), QStringLiteral("150.25"),
                           QStringLiteral("C"), QStringLiteral("M"), QStringLiteral("12"));
        tabTo(QStringLiteral("cmdSave"));
        press(Qt::Key_Space);
        QCOMPARE(find<QLabel>(w.get(), QStringLiteral("lblStatus"))->text(),
                 QStringLiteral("The results of race 1 are saved."));
        tabTo(QStringLiteral("cmdOK"));
        press(Qt::Key_Space);
        QCOMPARE(w->result(), int(QDialog::Accepted));
    }
    const std::array<int, 10> official{1, 3, 0, 2, 4, 5, 6, 7, 1, 0};
    QStringList lines{QStringLiteral("0")};
    lines << block(official, QStringLiteral("150.25"), 3, 1, 12);
    QCOMPARE(f.bytes(files::Results), crlf(lines));
    QCOMPARE(f.pool->LastResultRace, qint16(0));
    QCOMPARE(f.commands.standings, 1);
    QVERIFY(f.messages.messages.isEmpty());
}

void TestResultsPredict::tabStepsThroughThePlaces_data() {
    QTest::addColumn<QList<int>>("unscored");
    QTest::addColumn<QList<int>>("places"); // the places Tab visits, in order
    QTest::newRow("every place scored") << QList<int>{} << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("first and fifth place unscored")
        << QList<int>{0, 4} << QList<int>{1, 2, 3, 5, 6, 7, 8, 9};
    QTest::newRow("only the winner scored")
        << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9} << QList<int>{0};
}

// Tab enters the places on the first shown one and steps down to the last,
// the drivers list moving onto each as under the mouse; Shift+Tab walks back.
void TestResultsPredict::tabStepsThroughThePlaces() {
    QFETCH(QList<int>, unscored);
    QFETCH(QList<int>, places);
    Fixture f;
    for (int k : unscored)
        f.pool->PlacePoints[at(k)] = 0;
    for (int k = 0; k < 10; ++k)
        f.pool->PredPlace[0][at(k)][0] = static_cast<qint16>(k % 8);
    auto w = openWindow(f, 0);
    QComboBox* drivers = list(w.get(), "lstDrivers");
    tabTo(QStringLiteral("cmdNext"));
    const auto onPlace = [&](int k) {
        QCOMPARE(focused(), drivers);
        QCOMPARE(int(w->currentPosition()), k);
        QCOMPARE(drivers->pos(), driverLabel(w.get(), k)->pos());
        QCOMPARE(drivers->currentIndex(), k % 8);
    };
    for (int k : places) {
        press(Qt::Key_Tab);
        onPlace(k);
    }
    press(Qt::Key_Tab);
    QCOMPARE(focused(), static_cast<QWidget*>(box(w.get(), "txtSpeed")));
    for (int i = places.size() - 1; i >= 0; --i) {
        press(Qt::Key_Tab, Qt::ShiftModifier);
        onPlace(places.at(i));
    }
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focused(), static_cast<QWidget*>(button(w.get(), "cmdNext")));
}

// Letters typed on a place choose the driver whose name they begin; each
// place starts a new search.
void TestResultsPredict::typingChoosesTheDriver() {
    Fixture f(18, 4, 3);
    nameInventedPool(*f.pool);
    auto w = openWindow(f, 0);
    tabTo(QStringLiteral("lstDrivers"));
    type(QStringLiteral("Ca"));
    QCOMPARE(driverLabel(w.get(), 0)->text(), QStringLiteral("Cass Orlinder"));
    press(Qt::Key_Tab);
    type(QStringLiteral("Co"));
    QCOMPARE(driverLabel(w.get(), 1)->text(), QStringLiteral("Corwin Lathe"));
    press(Qt::Key_Tab);
    type(QStringLiteral("W"));
    QCOMPARE(driverLabel(w.get(), 2)->text(), QStringLiteral("Wade Brinkerhoff"));
    QCOMPARE(driverLabel(w.get(), 0)->text(), QStringLiteral("Cass Orlinder"));
    QCOMPARE(driverLabel(w.get(), 3)->text(), QStringLiteral("(none)"));
}

void TestResultsPredict::tabReachesEveryControl_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("order"); // from the first control, round to it again
    const QStringList places{"lstDrivers 0", "lstDrivers 1", "lstDrivers 2", "lstDrivers 3",
                             "lstDrivers 4", "lstDrivers 5", "lstDrivers 6", "lstDrivers 7",
                             "lstDrivers 8", "lstDrivers 9"};
    const QStringList rest{"txtSpeed", "lstHalf", "lstLap", "txtCars",
                           "cmdClear", "cmdSave", "cmdOK",  "cmdCancel"};
    QTest::newRow("picks") << 0
                           << (QStringList{"lstMembers", "lstRaces", "cmdPrevious", "cmdNext"} +
                               places + rest + QStringList{"lstMembers"});
    QTest::newRow("results") << 1
                             << (QStringList{"lstRaces", "cmdPrevious", "cmdNext"} + places + rest +
                                 QStringList{"lstRaces"});
}

// Tab alone visits every control of the window once, in reading order.
void TestResultsPredict::tabReachesEveryControl() {
    QFETCH(int, mode);
    QFETCH(QStringList, order);
    Fixture f;
    f.pool->HalfWayPoints = 20;
    f.pool->LapLeaderPoints = 10;
    f.pool->LeadLapPoints = 5;
    setResult(*f.pool, 0, Ascending, 150, 1, 2, 12);
    setPicks(*f.pool, 0, 0, Ascending);
    f.pool->PredHalfWay[0][0] = 1;
    f.pool->PredLapLeader[0][0] = 2;
    f.pool->LastResultRace = 0;
    auto w = openWindow(f, mode);
    if (mode == 1)
        click(button(w.get(), "cmdPrevious")); // the raced race, where Clear Picks is available
    QVERIFY(button(w.get(), "cmdClear")->isEnabled());
    QVERIFY(button(w.get(), "cmdSave")->isEnabled());
    tabTo(order.first());
    QStringList visited{focused()->objectName()};
    for (int i = 1; i < order.size(); ++i) {
        press(Qt::Key_Tab);
        QString name = focused()->objectName();
        if (name == QLatin1String("lstDrivers"))
            name += QStringLiteral(" %1").arg(w->currentPosition());
        visited << name;
    }
    QCOMPARE(visited, order);
}

void TestResultsPredict::opening_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("races");
    QTest::addColumn<int>("lastResult");
    QTest::addColumn<int>("defaultMember");
    QTest::addColumn<int>("race");
    QTest::addColumn<int>("member");
    QTest::addColumn<bool>("clearEnabled");
    QTest::addColumn<QString>("raceNum");

    QTest::newRow("picks, no results: first race")
        << 0 << 4 << -1 << 0 << 0 << 0 << false << "1 - Sunday, Feb 18 1996";
    QTest::newRow("picks: last race with results")
        << 0 << 4 << 2 << 0 << 2 << 0 << true << "3 - Sunday, Mar 3 1996";
    QTest::newRow("picks: default member shown")
        << 0 << 4 << -1 << 2 << 0 << 2 << false << "1 - Sunday, Feb 18 1996";
    QTest::newRow("picks: default member past the list")
        << 0 << 4 << -1 << 7 << 0 << 2 << false << "1 - Sunday, Feb 18 1996";
    QTest::newRow("results, no results: first race")
        << 1 << 4 << -1 << 0 << 0 << -1 << false << "1 - Sunday, Feb 18 1996";
    QTest::newRow("results: first race without results")
        << 1 << 4 << 1 << 0 << 2 << -1 << false << "3 - Sunday, Mar 3 1996";
    QTest::newRow("results: season complete, last race")
        << 1 << 4 << 3 << 0 << 3 << -1 << true << "4 - Sunday, Mar 10 1996";
    QTest::newRow("results: results beyond a shortened schedule")
        << 1 << 2 << 3 << 0 << 1 << -1 << false << "2 - Sunday, Feb 25 1996";
    QTest::newRow("picks: results beyond a shortened schedule")
        << 0 << 2 << 3 << 0 << 1 << 0 << false << "2 - Sunday, Feb 25 1996";
}

void TestResultsPredict::opening() {
    QFETCH(int, mode);
    QFETCH(int, races);
    QFETCH(int, lastResult);
    QFETCH(int, defaultMember);
    Fixture f(8, races, 3);
    f.pool->LastResultRace = static_cast<qint16>(lastResult);
    f.pool->DefaultMember = static_cast<qint16>(defaultMember);
    auto w = openWindow(f, mode);

    QTEST(list(w.get(), "lstRaces")->currentIndex(), "race");
    QCOMPARE(list(w.get(), "lstRaces")->count(), races);
    QTEST(button(w.get(), "cmdClear")->isEnabled(), "clearEnabled");
    QVERIFY(button(w.get(), "cmdClear")->isVisible());
    QTEST(find<QLabel>(w.get(), QStringLiteral("lblRaceNum"))->text(), "raceNum");
    QCOMPARE(w->currentPosition(), qint16(0));
    QCOMPARE(list(w.get(), "lstDrivers")->count(), 9);
    QCOMPARE(list(w.get(), "lstDrivers")->itemText(8), QStringLiteral("(none)"));
    QCOMPARE(list(w.get(), "lstHalf")->count(), 9);
    QCOMPARE(list(w.get(), "lstLap")->count(), 9);
    const bool picks = mode == 0;
    QCOMPARE(list(w.get(), "lstMembers")->isVisible(), picks);
    QCOMPARE(find<QWidget>(w.get(), QStringLiteral("memlabelBox"))->isVisible(), picks);
    if (picks) {
        QTEST(list(w.get(), "lstMembers")->currentIndex(), "member");
        QTEST(int(w->currentMember()), "member");
    }
}

void TestResultsPredict::clearPicksDisabledWithoutResults() {
    for (int mode : {0, 1}) {
        Fixture f;
        auto w = openWindow(f, mode);
        for (int r = 0; r < 4; ++r) {
            QCOMPARE(list(w.get(), "lstRaces")->currentIndex(), mode == 0 ? r : 0);
            QVERIFY(!button(w.get(), "cmdClear")->isEnabled());
            QTest::mouseClick(button(w.get(), "cmdNext"), Qt::LeftButton);
        }
    }
}

// Every list is unsorted and list-only, so that an entry's index is the
// driver, race or member index.
void TestResultsPredict::listsKeepPoolOrder() {
    Fixture f(6, 4, 3);
    nameInventedPool(*f.pool);
    auto w = openWindow(f, 0);
    QStringList drivers = InventedDrivers.mid(0, 6);
    drivers << QStringLiteral("(none)");
    for (const char* name : {"lstDrivers", "lstHalf", "lstLap"})
        QCOMPARE(items(list(w.get(), name)), drivers);
    QCOMPARE(items(list(w.get(), "lstRaces")), InventedTracks);
    QCOMPARE(items(list(w.get(), "lstMembers")), InventedMembers);
    for (const char* name : {"lstDrivers", "lstHalf", "lstLap", "lstRaces", "lstMembers"})
        QVERIFY2(!list(w.get(), name)->isEditable(), name);

    // Choosing the second entry stores index 1, whatever its name sorts to.
    hover(driverLabel(w.get(), 0));
    choose(list(w.get(), "lstDrivers"), 1);
    QCOMPARE(driverLabel(w.get(), 0)->text(), InventedDrivers.at(1));
    choose(list(w.get(), "lstMembers"), 1); // stores the first member's picks
    QCOMPARE(f.pool->PredPlace[0][0][0], qint16(1));
}

void TestResultsPredict::namesShowAsTyped() {
    // A name that looks like markup is shown whole, not read as formatting.
    Fixture f(6, 4, 3);
    f.pool->DriverName[0] = QStringLiteral("Mike <Big Mike>");
    f.pool->PredPlace[0][0][0] = 0;
    f.pool->RaceDateText[0] = QStringLiteral("<b>Sunday</b>");
    auto w = openWindow(f, 0);
    for (QLabel* label : {driverLabel(w.get(), 0), w->findChild<QLabel*>("lblRaceNum")}) {
        QVERIFY(label);
        QVERIFY2(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(label->text()),
                 qPrintable(label->text()));
    }
}

void TestResultsPredict::controlsSitOnTheirFrames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("caption"); // empty: a list or box without a fixed caption
    QTest::addColumn<QRect>("rect");
    const QString upper = QStringLiteral("Frame3D4");
    const QString lower = QStringLiteral("Frame3D1");
    const auto row = [](const char* name, const QString& frame, const char* caption,
                        const QRect& rect) {
        QTest::newRow(name) << QString::fromLatin1(name) << frame << QString::fromUtf8(caption)
                            << rect;
    };
    row("Frame3D4", QStringLiteral("ResultsPredict"), "", QRect(0, 0, 5424, 1356));
    row("memlabelBox", upper, "Member", QRect(336, 144, 876, 252));
    row("lstMembers", upper, "", QRect(1248, 144, 3180, 288));
    row("Panel3D1", upper, "Race", QRect(528, 480, 684, 252));
    row("lstRaces", upper, "", QRect(1248, 480, 3180, 288));
    row("lblRaceNum", upper, "", QRect(1248, 768, 3180, 252));
    row("cmdPrevious", upper, "<<< Previous", QRect(1248, 1056, 1308, 252));
    row("cmdNext", upper, "Next >>>", QRect(3120, 1056, 1308, 252));
    row("Frame3D1", QStringLiteral("ResultsPredict"), "", QRect(0, 1344, 5424, 5340));
    const char* const places[10] = {"1st", "2nd", "3rd", "4th", "5th",
                                    "6th", "7th", "8th", "9th", "10th"};
    for (int k = 0; k < 10; ++k) {
        const int top = 204 + 396 * k;
        QTest::addRow("pnlPosition%d", k)
            << QStringLiteral("pnlPosition%1").arg(k) << lower << QString::fromLatin1(places[k])
            << QRect(252, top, 444, 372);
        QTest::addRow("lblDriver%d", k) << QStringLiteral("lblDriver%1").arg(k) << lower
                                        << QString() << QRect(720, top, 1956, 372);
    }
    row("lstDrivers", lower, "", QRect(720, 204, 1956, 288));
    row("SSPanel1", lower, "Ave. Winning Speed", QRect(2808, 204, 2244, 336));
    row("txtSpeed", lower, "", QRect(3456, 528, 1056, 372));
    row("pnlHalf", lower, "Half Way Leader", QRect(2844, 1116, 2244, 336));
    row("lstHalf", lower, "", QRect(2952, 1404, 1956, 288));
    row("pnlLap", lower, "Race Lap Leader", QRect(2880, 2016, 2244, 336));
    row("lstLap", lower, "", QRect(2952, 2340, 1956, 288));
    row("pnlLeadLap", lower, "Cars In Lead Lap", QRect(2844, 3060, 2244, 336));
    row("txtCars", lower, "", QRect(3636, 3420, 552, 336));
    row("lblStatus", lower, "", QRect(2808, 3828, 2244, 480));
    row("cmdClear", lower, "Clear Picks", QRect(96, 4416, 1500, 852));
    row("cmdSave", lower, "Save", QRect(1632, 4416, 1500, 852));
    row("cmdOK", lower, "OK", QRect(3828, 4368, 732, 852));
    row("cmdCancel", lower, "Cancel", QRect(4596, 4368, 732, 852));
}

void TestResultsPredict::controlsSitOnTheirFrames() {
    QFETCH(QString, name);
    QFETCH(QString, frame);
    QFETCH(QString, caption);
    QFETCH(QRect, rect);
    for (int mode : {0, 1}) {
        // The window is only built, so the pool need not be on disk.
        WindowFixture f(8, 4, 3);
        f.pool->LeadLapPoints = 5;
        f.pool->EntryMode = static_cast<qint16>(mode);
        // Every control has its place once the window is built; it need not be shown.
        auto w = std::make_unique<ResultsPredict>(f.context, QStringLiteral("Entry"));
        QWidget* control = find<QWidget>(w.get(), name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), frame);
        QCOMPARE(control->geometry(), twipsRect(rect.x(), rect.y(), rect.width(), rect.height()));
        if (!caption.isEmpty()) {
            if (auto* b = qobject_cast<QAbstractButton*>(control))
                QCOMPARE(b->text(), caption);
            else
                QCOMPARE(qobject_cast<QLabel*>(control)->text(), caption);
        }
        QCOMPARE(w->size(), twipsSize(5412, 6672));
    }
}

void TestResultsPredict::saveNeedsEveryScoredPick_data() {
    QTest::addColumn<int>("fifthPoints");
    QTest::addColumn<int>("fifthPick");
    QTest::addColumn<int>("halfPoints");
    QTest::addColumn<int>("halfPick");
    QTest::addColumn<int>("lapPoints");
    QTest::addColumn<int>("lapPick");
    QTest::addColumn<bool>("saveEnabled");
    const int none = 8;
    QTest::newRow("every scored pick set") << 60 << 4 << 20 << 1 << 10 << 2 << true;
    QTest::newRow("scored position (none)") << 60 << none << 20 << 1 << 10 << 2 << false;
    QTest::newRow("unscored position (none)") << 0 << none << 20 << 1 << 10 << 2 << true;
    QTest::newRow("scored half-way leader (none)") << 60 << 4 << 20 << none << 10 << 2 << false;
    QTest::newRow("unscored half-way leader (none)") << 60 << 4 << 0 << none << 10 << 2 << true;
    QTest::newRow("scored lap leader (none)") << 60 << 4 << 20 << 1 << 10 << none << false;
    QTest::newRow("unscored lap leader (none)") << 60 << 4 << 20 << 1 << 0 << none << true;
    QTest::newRow("driver no longer on the list") << 60 << 12 << 20 << 1 << 10 << 2 << false;
}

void TestResultsPredict::saveNeedsEveryScoredPick() {
    QFETCH(int, fifthPoints);
    QFETCH(int, fifthPick);
    QFETCH(int, halfPoints);
    QFETCH(int, halfPick);
    QFETCH(int, lapPoints);
    QFETCH(int, lapPick);
    QFETCH(bool, saveEnabled);
    for (int mode : {0, 1}) {
        Fixture f;
        PoolData& pool = *f.pool;
        pool.PlacePoints[4] = fifthPoints;
        pool.HalfWayPoints = halfPoints;
        pool.LapLeaderPoints = lapPoints;
        pool.LeadLapPoints = 0;
        std::array<int, 10> places = Ascending;
        places[4] = fifthPick;
        if (mode == 0) {
            setPicks(pool, 0, 0, places);
            pool.PredHalfWay[0][0] = static_cast<qint16>(halfPick);
            pool.PredLapLeader[0][0] = static_cast<qint16>(lapPick);
        } else {
            setResult(pool, 0, places, 0, halfPick, lapPick, 0); // speed and cars never matter
        }
        auto w = openWindow(f, mode);
        QCOMPARE(button(w.get(), "cmdSave")->isEnabled(), saveEnabled);
        QCOMPARE(button(w.get(), "cmdOK")->isEnabled(), saveEnabled);
        QCOMPARE(positionPanel(w.get(), 4)->isVisible(), fifthPoints > 0);
        QCOMPARE(driverLabel(w.get(), 4)->isVisible(), fifthPoints > 0);
        QCOMPARE(list(w.get(), "lstHalf")->isVisible(), halfPoints > 0);
        QCOMPARE(find<QWidget>(w.get(), QStringLiteral("pnlHalf"))->isVisible(), halfPoints > 0);
        QCOMPARE(list(w.get(), "lstLap")->isVisible(), lapPoints > 0);
        QCOMPARE(find<QWidget>(w.get(), QStringLiteral("pnlLap"))->isVisible(), lapPoints > 0);
        QVERIFY(!box(w.get(), "txtCars")->isVisible());
        QVERIFY(!find<QWidget>(w.get(), QStringLiteral("pnlLeadLap"))->isVisible());
        if (fifthPoints > 0)
            QCOMPARE(driverLabel(w.get(), 4)->text(), fifthPick >= 0 && fifthPick < 8
                                                          ? pool.DriverName[at(fifthPick)]
                                                          : QStringLiteral("(none)"));
        // Hidden values stay as they were.
        const qint16 stored = mode == 0 ? pool.PredPlace[0][4][0] : pool.ResultPlace[0][4];
        QCOMPARE(int(stored), fifthPick);
    }
}

void TestResultsPredict::hoverMovesTheDriversList() {
    Fixture f;
    const std::array<int, 10> places{7, 6, 5, 4, 3, 2, 1, 0, 8, 8};
    setPicks(*f.pool, 0, 0, places);
    auto w = openWindow(f, 0);
    QComboBox* drivers = list(w.get(), "lstDrivers");
    QCOMPARE(drivers->currentIndex(), 7);

    // The 7th position: the list covers its label and shows its pick.
    hover(driverLabel(w.get(), 6));
    QCOMPARE(drivers->y(), driverLabel(w.get(), 6)->y());
    QCOMPARE(drivers->x(), driverLabel(w.get(), 6)->x());
    QCOMPARE(w->currentPosition(), qint16(6));
    QCOMPARE(drivers->currentIndex(), 1);
    QCOMPARE(drivers->currentText(), QStringLiteral("Driver 2"));

    choose(drivers, 4);
    QCOMPARE(driverLabel(w.get(), 6)->text(), QStringLiteral("Driver 5"));
    QCOMPARE(driverLabel(w.get(), 5)->text(),
             QStringLiteral("Driver 3"));            // the neighbours keep theirs
    QCOMPARE(f.pool->PredPlace[0][6][0], qint16(1)); // stored only by a save

    // An unpicked position shows "(none)".
    hover(driverLabel(w.get(), 9));
    QCOMPARE(drivers->currentIndex(), 8);
    QCOMPARE(drivers->currentText(), QStringLiteral("(none)"));
}

void TestResultsPredict::hoverSweepStoresNothing() {
    Fixture f(64, 4, 3);
    for (int k = 0; k < 10; ++k)
        f.pool->PredPlace[0][at(k)][0] = static_cast<qint16>(7 * k);
    const auto before = std::make_unique<PoolData>(*f.pool);
    const auto files = f.snapshot();
    auto w = openWindow(f, 0);
    QComboBox* drivers = list(w.get(), "lstDrivers");

    for (int pass = 0; pass < 20; ++pass) {
        for (int step = 0; step < 10; ++step) {
            const int k = pass % 2 == 0 ? step : 9 - step;
            QLabel* label = driverLabel(w.get(), k);
            // Several moves within one row, as a real pointer gives.
            for (int x = 2; x < label->width(); x += label->width() / 4)
                QTest::mouseMove(label, QPoint(x, label->height() - 2));
            hover(label);
            QCOMPARE(drivers->y(), label->y());
            QCOMPARE(drivers->currentIndex(), 7 * k);
        }
    }
    QVERIFY(f.pool->PredPlace == before->PredPlace);
    QCOMPARE(f.pool->StandingsBuilt, before->StandingsBuilt);
    QCOMPARE(f.snapshot(), files);
}

void TestResultsPredict::choosingWithTheMouse() {
    Fixture f;
    auto w = openWindow(f, 1);
    hover(driverLabel(w.get(), 2));
    chooseWithMouse(list(w.get(), "lstDrivers"), 5);
    QCOMPARE(list(w.get(), "lstDrivers")->currentIndex(), 5);
    QCOMPARE(driverLabel(w.get(), 2)->text(), QStringLiteral("Driver 6"));
}

// With the winner's place switched off, the list must not edit that hidden place.
void TestResultsPredict::driversListStartsOnFirstScoredRow() {
    Fixture f;
    f.pool->PlacePoints[0] = 0;
    f.pool->PlacePoints[1] = 0;
    std::array<int, 10> places = Ascending;
    places[0] = 5; // a stored pick on the hidden place
    places[2] = 8;
    setResult(*f.pool, 0, places, 0, 8, 8, 0);
    auto w = openWindow(f, 1);
    QComboBox* drivers = list(w.get(), "lstDrivers");
    QCOMPARE(w->currentPosition(), qint16(2));
    QCOMPARE(drivers->y(), driverLabel(w.get(), 2)->y());
    choose(drivers, 3);
    click(button(w.get(), "cmdSave"));
    QCOMPARE(f.pool->ResultPlace[0][2], qint16(3));
    QCOMPARE(f.pool->ResultPlace[0][0], qint16(5));
    // A hidden row does not take the list.
    hover(driverLabel(w.get(), 1));
    QCOMPARE(w->currentPosition(), qint16(2));

    Fixture none;
    none.pool->PlacePoints.fill(0);
    auto bare = openWindow(none, 0);
    QVERIFY(!list(bare.get(), "lstDrivers")->isVisible());
    QVERIFY(button(bare.get(), "cmdSave")->isEnabled());
}

// Keys that would make a number the boxes cannot take are refused as typed.
void TestResultsPredict::numberBoxesTakeOnlyTheirNumbers_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("speedShown");
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("carsShown");
    QTest::addColumn<int>("cars");
    QTest::newRow("decimal point") << "145.5"
                                   << "145.5" << 145.5 << "14" << 14;
    QTest::newRow("decimal comma read as the point") << "145,5"
                                                     << "145,5" << 145.5 << "14" << 14;
    QTest::newRow("three decimals") << "187.123"
                                    << "187.123" << 187.123 << "18" << 18;
    QTest::newRow("fourth decimal refused") << "99.1234"
                                            << "99.123" << 99.123 << "99" << 99;
    QTest::newRow("largest values") << "999.999"
                                    << "999.999" << 999.999 << "99" << 99;
    QTest::newRow("fourth digit refused") << "1000"
                                          << "100" << 100.0 << "10" << 10;
    QTest::newRow("letters after a number refused") << "12abc"
                                                    << "12" << 12.0 << "12" << 12;
    QTest::newRow("letters only refused") << "fast"
                                          << "" << 0.0 << "" << 0;
    QTest::newRow("minus refused") << "-3"
                                   << "3" << 3.0 << "3" << 3;
    QTest::newRow("blanks refused") << "  7"
                                    << "7" << 7.0 << "7" << 7;
    QTest::newRow("empty stores 0") << ""
                                    << "" << 0.0 << "" << 0;
    QTest::newRow("decimal point alone") << "."
                                         << "." << 0.0 << "" << 0;
}

void TestResultsPredict::numberBoxesTakeOnlyTheirNumbers() {
    QFETCH(QString, typed);
    QFETCH(double, speed);
    QFETCH(int, cars);
    for (int mode : {0, 1}) {
        Fixture f;
        f.pool->LeadLapPoints = 5;
        setPicks(*f.pool, 0, 0, Ascending);
        setResult(*f.pool, 0, Ascending, 99, 8, 8, 99);
        f.pool->PredSpeed[0][0] = 99;
        f.pool->PredLeadLap[0][0] = 99;
        auto w = openWindow(f, mode);
        typeInto(box(w.get(), "txtSpeed"), typed);
        typeInto(box(w.get(), "txtCars"), typed);
        QTEST(box(w.get(), "txtSpeed")->text(), "speedShown");
        QTEST(box(w.get(), "txtCars")->text(), "carsShown");
        click(button(w.get(), "cmdSave"));
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join('|')));
        QCOMPARE(mode == 0 ? f.pool->PredSpeed[0][0] : f.pool->ResultSpeed[0], speed);
        QCOMPARE(int(mode == 0 ? f.pool->PredLeadLap[0][0] : f.pool->ResultLeadLap[0]), cars);
    }
}

// A stored value the boxes would not take (from a file edited by hand) is
// shown as it is, and Save refuses it, naming the box, until it is mended.
void TestResultsPredict::numbersRefusedOnSave_data() {
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("cars");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("named");
    QTest::newRow("negative speed") << -150.0 << 12 << "txtSpeed"
                                    << "Ave. Winning Speed";
    QTest::newRow("speed past 999.999") << 1000.5 << 12 << "txtSpeed"
                                        << "Ave. Winning Speed";
    QTest::newRow("speed with four decimals") << 145.1234 << 12 << "txtSpeed"
                                              << "Ave. Winning Speed";
    QTest::newRow("negative cars") << 145.5 << -3 << "txtCars"
                                   << "Cars In Lead Lap";
    QTest::newRow("cars past 99") << 145.5 << 150 << "txtCars"
                                  << "Cars In Lead Lap";
}

void TestResultsPredict::numbersRefusedOnSave() {
    QFETCH(double, speed);
    QFETCH(int, cars);
    QFETCH(QString, box);
    QFETCH(QString, named);
    for (int mode : {0, 1}) {
        Fixture f;
        f.pool->LeadLapPoints = 5;
        setPicks(*f.pool, 0, 0, Ascending);
        f.pool->PredSpeed[0][0] = speed;
        f.pool->PredLeadLap[0][0] = static_cast<qint16>(cars);
        setResult(*f.pool, 0, Ascending, speed, 8, 8, cars);
        writePoolFiles(f.dir.path(), *f.pool);
        const auto files = f.snapshot();
        auto w = openWindow(f, mode);
        hover(driverLabel(w.get(), 0));
        choose(list(w.get(), "lstDrivers"), 7);
        for (const char* command : {"cmdSave", "cmdOK"}) {
            f.messages.clear();
            click(button(w.get(), command));
            QCOMPARE(f.messages.messages.size(), 1);
            QVERIFY2(f.messages.messages.first().text.contains(named),
                     qPrintable(f.messages.messages.first().text));
            QCOMPARE(f.messages.beeps, 1);
            QVERIFY(w->isVisible());
            QCOMPARE(focused()->objectName(), box);
            QCOMPARE(f.snapshot(), files);
        }
        QCOMPARE(mode == 0 ? f.pool->PredPlace[0][0][0] : f.pool->ResultPlace[0][0], qint16(0));

        // Mended, the same Save stores.
        typeInto(find<QLineEdit>(w.get(), box), QStringLiteral("12"));
        f.messages.clear();
        click(button(w.get(), "cmdSave"));
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(mode == 0 ? f.pool->PredPlace[0][0][0] : f.pool->ResultPlace[0][0], qint16(7));
    }
}

void TestResultsPredict::navigation_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("lastResult");
    QTest::addColumn<QString>("clicks"); // N next, P previous
    QTest::addColumn<int>("race");
    QTest::newRow("picks: next from the first") << 0 << -1 << "N" << 1;
    QTest::newRow("picks: previous on the first stays") << 0 << -1 << "P" << 0;
    QTest::newRow("picks: next on the last stays") << 0 << -1 << "NNNNN" << 3;
    QTest::newRow("picks: back and forth") << 0 << 2 << "PPN" << 1;
    QTest::newRow("results: next past the first open race snaps back") << 1 << 0 << "N" << 1;
    QTest::newRow("results: back to raced races") << 1 << 1 << "PP" << 0;
    QTest::newRow("results: previous then next") << 1 << 2 << "PN" << 3;
    QTest::newRow("results: season complete, next stays") << 1 << 3 << "N" << 3;
}

void TestResultsPredict::navigation() {
    QFETCH(int, mode);
    QFETCH(int, lastResult);
    QFETCH(QString, clicks);
    Fixture f;
    f.pool->LastResultRace = static_cast<qint16>(lastResult);
    f.pool->ResultPlace[0][0] = 3;
    f.pool->PredPlace[1][0][0] = 5;
    auto w = openWindow(f, mode);
    for (QChar c : clicks)
        QTest::mouseClick(button(w.get(), c == QLatin1Char('N') ? "cmdNext" : "cmdPrevious"),
                          Qt::LeftButton);
    QTEST(list(w.get(), "lstRaces")->currentIndex(), "race");
    const int race = list(w.get(), "lstRaces")->currentIndex();
    QCOMPARE(find<QLabel>(w.get(), QStringLiteral("lblRaceNum"))->text(),
             QStringLiteral("%1 - %2").arg(race + 1).arg(f.pool->RaceDateText[at(race)]));
    const qint16 shown =
        mode == 0 ? f.pool->PredPlace[at(race)][0][0] : f.pool->ResultPlace[at(race)][0];
    QCOMPARE(driverLabel(w.get(), 0)->text(), f.pool->DriverName[at(shown)]);
    QCOMPARE(button(w.get(), "cmdClear")->isEnabled(), race == lastResult);
}

void TestResultsPredict::resultsRaceListSnapsBack_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("race");
    QTest::newRow("results: two after the last raced") << 1 << 3 << 2;
    QTest::newRow("results: the one after the last raced") << 1 << 2 << 2;
    QTest::newRow("results: an earlier race") << 1 << 0 << 0;
    QTest::newRow("picks: any race") << 0 << 3 << 3;
}

void TestResultsPredict::resultsRaceListSnapsBack() {
    QFETCH(int, mode);
    QFETCH(int, chosen);
    Fixture f;
    f.pool->LastResultRace = 1;
    auto w = openWindow(f, mode);
    keyTo(list(w.get(), "lstRaces"), chosen);
    QTEST(list(w.get(), "lstRaces")->currentIndex(), "race");
    const int race = list(w.get(), "lstRaces")->currentIndex();
    QCOMPARE(find<QLabel>(w.get(), QStringLiteral("lblRaceNum"))->text().section(' ', 0, 0),
             QString::number(race + 1));
}

void TestResultsPredict::switchingMembersWritesIncompletePicks() {
    Fixture f(8, 4, 3);
    f.pool->DefaultMember = 1;
    auto w = openWindow(f, 0);
    QCOMPARE(w->currentMember(), qint16(1));
    hover(driverLabel(w.get(), 2));
    choose(list(w.get(), "lstDrivers"), 6);
    QVERIFY(!button(w.get(), "cmdSave")->isEnabled());
    const QByteArray otherFiles =
        f.bytes(QStringLiteral("00000000.PRD")) + f.bytes(QStringLiteral("00000002.PRD"));

    choose(list(w.get(), "lstMembers"), 2);
    QCOMPARE(find<QLabel>(w.get(), QStringLiteral("lblStatus"))->text(),
             QStringLiteral("Member 2's picks were saved before showing Member 3's."));
    std::array<int, 10> places;
    places.fill(8);
    places[2] = 6;
    QCOMPARE(f.bytes(QStringLiteral("00000001.PRD")),
             predictionFile({block(places, QStringLiteral("0"), 8, 8, 0)}, 8));
    QCOMPARE(f.bytes(QStringLiteral("00000000.PRD")) + f.bytes(QStringLiteral("00000002.PRD")),
             otherFiles);
    QCOMPARE(w->currentMember(), qint16(2));
    QCOMPARE(driverLabel(w.get(), 2)->text(), QStringLiteral("(none)"));

    // Choosing the member already shown writes nothing.
    QFile::remove(f.path(QStringLiteral("00000002.PRD")));
    QComboBox* members = list(w.get(), "lstMembers");
    Q_EMIT members->activated(2);
    QVERIFY(!QFile::exists(f.path(QStringLiteral("00000002.PRD"))));
}

void TestResultsPredict::savingAnEarlierRaceKeepsLaterRaces() {
    Fixture f;
    for (int r = 0; r < 3; ++r)
        setResult(*f.pool, r, Ascending, 150 + r, 1, 2, 10 + r);
    f.pool->LastResultRace = 2;
    writePoolFiles(f.dir.path(), *f.pool);
    auto w = openWindow(f, 1);
    QCOMPARE(list(w.get(), "lstRaces")->currentIndex(), 3);
    QTest::mouseClick(button(w.get(), "cmdPrevious"), Qt::LeftButton);
    QTest::mouseClick(button(w.get(), "cmdPrevious"), Qt::LeftButton);
    QCOMPARE(list(w.get(), "lstRaces")->currentIndex(), 1);
    hover(driverLabel(w.get(), 0));
    choose(list(w.get(), "lstDrivers"), 7);
    click(button(w.get(), "cmdSave"));

    QCOMPARE(f.pool->LastResultRace, qint16(2));
    QStringList lines{QStringLiteral("2")};
    lines << block(Ascending, QStringLiteral("150"), 1, 2, 10);
    std::array<int, 10> changed = Ascending;
    changed[0] = 7;
    lines << block(changed, QStringLiteral("151"), 1, 2, 11);
    lines << block(Ascending, QStringLiteral("152"), 1, 2, 12);
    QCOMPARE(f.bytes(files::Results), crlf(lines));
    QCOMPARE(f.commands.standings, 1);
}

void TestResultsPredict::saveShowsTheHourglass_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("blocked");
    QTest::newRow("picks saved") << 0 << false;
    QTest::newRow("results saved") << 1 << false;
    QTest::newRow("picks, file blocked") << 0 << true;
    QTest::newRow("results, file blocked") << 1 << true;
}

void TestResultsPredict::saveShowsTheHourglass() {
    QFETCH(int, mode);
    QFETCH(bool, blocked);
    Fixture f;
    setResult(*f.pool, 0, Ascending, 150, 1, 2, 12);
    f.pool->LastResultRace = 0;
    f.pool->EntryMode = static_cast<qint16>(mode);
    setPicks(*f.pool, 0, 0, Ascending);
    if (blocked)
        f.blockFile(mode == 0 ? QStringLiteral("00000000.PRD") : files::Results);
    PointerWatch watch;
    AppContext context{*f.pool, f.dir.path(), watch, &watch, nullptr, nullptr};
    context.folder = f.folder.get();
    ResultsPredict w(context, QStringLiteral("Entry"));
    watch.window = &w;
    w.show();
    if (mode == 1)
        keyPicks(&w, Ascending, 0, 0, QStringLiteral("140"), QStringLiteral("3"));
    click(find<QToolButton>(&w, QStringLiteral("cmdSave")));

    if (blocked) {
        QVERIFY(!watch.message.isEmpty());
        QCOMPARE(watch.atMessage, Qt::ArrowCursor);
        QCOMPARE(watch.atStandings, Qt::BlankCursor);
    } else {
        QVERIFY2(watch.message.isEmpty(), qPrintable(watch.message));
        QCOMPARE(watch.atStandings, Qt::WaitCursor);
    }
    QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
}

void TestResultsPredict::writeFailureKeepsWindowAndEdits_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::newRow("picks, Save") << 0 << "cmdSave"
                                 << "00000000.PRD";
    QTest::newRow("picks, OK") << 0 << "cmdOK"
                               << "00000000.PRD";
    QTest::newRow("results, Save") << 1 << "cmdSave"
                                   << "results.dat";
    QTest::newRow("results, OK") << 1 << "cmdOK"
                                 << "results.dat";
}

void TestResultsPredict::writeFailureKeepsWindowAndEdits() {
    QFETCH(int, mode);
    QFETCH(QString, button);
    QFETCH(QString, file);
    Fixture f;
    f.blockFile(file);
    auto w = openWindow(f, mode);
    keyPicks(w.get(), Ascending, 0, 0, QStringLiteral("140"), QStringLiteral("3"));
    f.pool->StandingsBuilt = FlagTrue;
    click(find<QToolButton>(w.get(), button));

    QCOMPARE(f.messages.messages.size(), 1);
    QVERIFY2(f.messages.messages.first().text.contains(file),
             qPrintable(f.messages.messages.first().text));
    QCOMPARE(f.messages.messages.first().title, MessageTitle);
    QVERIFY(w->isVisible());
    QCOMPARE(f.pool->LastResultRace, qint16(-1));
    QCOMPARE(f.commands.standings, -1);
    // Memory keeps what is stored; the window keeps the edits for another try.
    QCOMPARE(mode == 0 ? f.pool->PredSpeed[0][0] : f.pool->ResultSpeed[0], 0.0);
    QCOMPARE(mode == 0 ? f.pool->PredPlace[0][3][0] : f.pool->ResultPlace[0][3], qint16(8));
    QCOMPARE(f.pool->StandingsBuilt, FlagTrue);
    QCOMPARE(box(w.get(), "txtSpeed")->text(), QStringLiteral("140"));
    QCOMPARE(driverLabel(w.get(), 3)->text(), QStringLiteral("Driver 4"));
    QCOMPARE(find<QLabel>(w.get(), QStringLiteral("lblStatus"))->text(),
             QStringLiteral("Not saved."));
    QVERIFY(find<QToolButton>(w.get(), QStringLiteral("cmdSave"))->isEnabled());
}

void TestResultsPredict::failedMemberSwitchStaysWithMember() {
    Fixture f;
    f.blockFile(QStringLiteral("00000000.PRD"));
    auto w = openWindow(f, 0);
    hover(driverLabel(w.get(), 0));
    choose(list(w.get(), "lstDrivers"), 5);
    keyTo(list(w.get(), "lstMembers"), 1);
    QCOMPARE(f.messages.messages.size(), 1);
    QVERIFY(f.messages.messages.first().text.contains(QStringLiteral("00000000.PRD")));
    QCOMPARE(list(w.get(), "lstMembers")->currentIndex(), 0);
    QCOMPARE(w->currentMember(), qint16(0));
    QCOMPARE(driverLabel(w.get(), 0)->text(), QStringLiteral("Driver 6"));
}

// How a window can be left without saving.
enum class Leave { Cancel, Escape, Close };

void leave(QWidget* w, Leave how) {
    switch (how) {
    case Leave::Cancel:
        click(button(w, "cmdCancel"));
        break;
    case Leave::Escape:
        QTest::keyClick(focused(), Qt::Key_Escape);
        break;
    case Leave::Close:
        w->close();
        break;
    }
}

void TestResultsPredict::leavingWithoutSaveDiscards_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("how");
    QTest::newRow("picks, Cancel") << 0 << int(Leave::Cancel);
    QTest::newRow("picks, Escape") << 0 << int(Leave::Escape);
    QTest::newRow("picks, window closed") << 0 << int(Leave::Close);
    QTest::newRow("results, Cancel") << 1 << int(Leave::Cancel);
    QTest::newRow("results, Escape") << 1 << int(Leave::Escape);
    QTest::newRow("results, window closed") << 1 << int(Leave::Close);
}

// Edits on two races, then leaving without Save: nothing is written, the pool
// in memory is what is stored, and the next opening shows the stored values.
void TestResultsPredict::leavingWithoutSaveDiscards() {
    QFETCH(int, mode);
    QFETCH(int, how);
    Fixture f;
    setPicks(*f.pool, 0, 0, Ascending);
    setResult(*f.pool, 0, Ascending, 150, 8, 8, 0);
    f.pool->LastResultRace = 0;
    writePoolFiles(f.dir.path(), *f.pool);
    const auto files = f.snapshot();
    const auto stored = std::make_unique<PoolData>(*f.pool);
    f.pool->StandingsBuilt = FlagTrue;
    {
        auto w = openWindow(f, mode);
        if (mode == 1)
            click(button(w.get(), "cmdPrevious"));
        hover(driverLabel(w.get(), 4));
        choose(list(w.get(), "lstDrivers"), 2);
        typeInto(box(w.get(), "txtSpeed"), QStringLiteral("133.25"));
        click(button(w.get(), "cmdNext"));
        hover(driverLabel(w.get(), 1));
        choose(list(w.get(), "lstDrivers"), 6);
        leave(w.get(), static_cast<Leave>(how));
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QVERIFY(!w->isVisible());
    }
    QCOMPARE(f.snapshot(), files);
    QVERIFY(f.pool->PredPlace == stored->PredPlace);
    QVERIFY(f.pool->PredSpeed == stored->PredSpeed);
    QVERIFY(f.pool->ResultPlace == stored->ResultPlace);
    QVERIFY(f.pool->ResultSpeed == stored->ResultSpeed);
    QCOMPARE(f.pool->LastResultRace, qint16(0));
    // Nothing changed, so the standings built from the stored values stay.
    QCOMPARE(f.pool->StandingsBuilt, FlagTrue);

    auto again = openWindow(f, mode);
    if (mode == 1)
        click(button(again.get(), "cmdPrevious"));
    QCOMPARE(driverLabel(again.get(), 4)->text(), QStringLiteral("Driver 5"));
    QCOMPARE(box(again.get(), "txtSpeed")->text(),
             mode == 0 ? QStringLiteral("0") : QStringLiteral("150"));
    if (mode == 0) {
        // The next member switch stores the picks as they were, not the discarded edits.
        choose(list(again.get(), "lstMembers"), 1);
        QCOMPARE(f.bytes(QStringLiteral("00000000.PRD")),
                 files.value(QStringLiteral("00000000.PRD")));
    }
}

void TestResultsPredict::clearPicks() {
    for (int mode : {0, 1}) {
        Fixture f;
        f.pool->HalfWayPoints = 20;
        setResult(*f.pool, 0, Ascending, 150, 1, 2, 12);
        setPicks(*f.pool, 0, 0, Ascending);
        setPicks(*f.pool, 0, 1, Ascending);
        f.pool->PredSpeed[0][0] = 151;
        f.pool->PredHalfWay[0][0] = 1;
        f.pool->PredHalfWay[0][1] = 1;
        f.pool->PredLeadLap[0][0] = 9;
        f.pool->LastResultRace = 0;
        writePoolFiles(f.dir.path(), *f.pool);
        const auto files = f.snapshot();
        const auto stored = std::make_unique<PoolData>(*f.pool);
        auto w = openWindow(f, mode);
        if (mode == 1)
            click(button(w.get(), "cmdPrevious"));
        QCOMPARE(list(w.get(), "lstRaces")->currentIndex(), 0);
        QVERIFY(button(w.get(), "cmdSave")->isEnabled());
        click(button(w.get(), "cmdClear"));

        for (int k = 0; k < 10; ++k)
            QCOMPARE(driverLabel(w.get(), k)->text(), QStringLiteral("(none)"));
        QCOMPARE(list(w.get(), "lstHalf")->currentIndex(), 8);
        QCOMPARE(box(w.get(), "txtSpeed")->text(), QStringLiteral("0"));
        QVERIFY(!button(w.get(), "cmdSave")->isEnabled());
        QVERIFY(!button(w.get(), "cmdOK")->isEnabled());
        // Nothing is stored, in memory or on disk, until the window stores it.
        QVERIFY(f.pool->PredPlace == stored->PredPlace);
        QVERIFY(f.pool->ResultPlace == stored->ResultPlace);
        QCOMPARE(f.snapshot(), files);
        if (mode == 1)
            continue;

        // The member switch stores the cleared picks, and only the shown member's.
        choose(list(w.get(), "lstMembers"), 1);
        const PoolData& p = *f.pool;
        QCOMPARE(p.PredPlace[0][0][0], qint16(8));
        QCOMPARE(p.PredSpeed[0][0], 0.0);
        QCOMPARE(p.PredLeadLap[0][0], qint16(0));
        QCOMPARE(p.PredHalfWay[0][0], qint16(8));
        QCOMPARE(p.ResultPlace[0][0], qint16(0));  // the result is untouched
        QCOMPARE(p.PredPlace[0][0][1], qint16(0)); // and so are the other members' picks
        QCOMPARE(f.bytes(QStringLiteral("00000000.PRD")), predictionFile({emptyBlock(8)}, 8));
    }
}

// Clear Picks on the last raced race, then Cancel: the standings still come
// from the stored result, so a member without picks cannot lead them.
void TestResultsPredict::clearedResultCancelledKeepsTheStandings() {
    Fixture f(8, 4, 2);
    setResult(*f.pool, 0, Ascending, 150, 8, 8, 0);
    setPicks(*f.pool, 0, 0, Ascending);
    f.pool->LastResultRace = 0;
    writePoolFiles(f.dir.path(), *f.pool);
    BuildStandings(*f.pool);
    const StandingRow leader = f.pool->StandingTable[0][0];
    QCOMPARE(leader.Member, qint16(0));
    {
        auto w = openWindow(f, 1);
        click(button(w.get(), "cmdPrevious"));
        click(button(w.get(), "cmdClear"));
        click(button(w.get(), "cmdCancel"));
    }
    BuildStandings(*f.pool);
    QCOMPARE(f.pool->StandingTable[0][0].Member, qint16(0));
    QCOMPARE(f.pool->StandingTable[0][0].TotalPoints, leader.TotalPoints);
    QCOMPARE(f.pool->StandingTable[0][1].Member, qint16(1));
    QCOMPARE(f.pool->StandingTable[0][1].TotalPoints, 0.0);
}

// With the pool open read-only, members can still be looked through; Save
// says why nothing is stored, and no file changes.
void TestResultsPredict::readOnlyPoolStoresNothing() {
    Fixture f;
    setPicks(*f.pool, 0, 0, Ascending);
    setPicks(*f.pool, 0, 1, {7, 6, 5, 4, 3, 2, 1, 0, 7, 6});
    writePoolFiles(f.dir.path(), *f.pool);
    const auto files = f.snapshot();
    f.folder->setReadOnly(true);
    auto w = openWindow(f, 0);
    QVERIFY(find<QLabel>(w.get(), QStringLiteral("lblStatus"))->text().contains("read-only"));
    hover(driverLabel(w.get(), 0));
    choose(list(w.get(), "lstDrivers"), 5);
    QVERIFY(find<QLabel>(w.get(), QStringLiteral("lblStatus"))->text().contains("read-only"));
    choose(list(w.get(), "lstMembers"), 1);
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(driverLabel(w.get(), 0)->text(), QStringLiteral("Driver 8"));
    click(button(w.get(), "cmdSave"));
    QCOMPARE(f.messages.messages.size(), 1);
    QVERIFY(f.messages.messages.first().text.contains(QStringLiteral("read-only")));
    QCOMPARE(f.snapshot(), files);
    QCOMPARE(f.pool->PredPlace[0][0][0], qint16(0));
}

void TestResultsPredict::refusesToOpenWithoutData_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("races");
    QTest::addColumn<int>("members");
    QTest::addColumn<bool>("opens");
    QTest::newRow("picks, no races") << 0 << 0 << 3 << false;
    QTest::newRow("picks, no members") << 0 << 4 << 0 << false;
    QTest::newRow("results, no races") << 1 << 0 << 3 << false;
    QTest::newRow("results, no members") << 1 << 4 << 0 << true;
    QTest::newRow("picks, races and members") << 0 << 4 << 3 << true;
}

void TestResultsPredict::refusesToOpenWithoutData() {
    QFETCH(int, mode);
    QFETCH(int, races);
    QFETCH(int, members);
    QFETCH(bool, opens);
    Fixture f(8, races, members);
    f.pool->EntryMode = static_cast<qint16>(mode);
    const QString title =
        mode == 0 ? QStringLiteral("Member Predictions") : QStringLiteral("Race Results");
    QString shownTitle;
    bool shown = false;
    if (opens)
        whenModalOpens([&](QWidget* modal) {
            shown = true;
            shownTitle = modal->windowTitle();
        });
    showEntryWindow(f.context, nullptr, title);
    QCOMPARE(shown, opens);
    if (opens) {
        QCOMPARE(shownTitle, title);
        QVERIFY(f.messages.messages.isEmpty());
    } else {
        QCOMPARE(f.messages.messages.size(), 1);
        QCOMPARE(f.messages.beeps, 1);
        QVERIFY(!f.messages.messages.first().text.isEmpty());
    }

    // Even built directly, the window stays whole on such a pool.
    ResultsPredict direct(f.context, title);
    direct.show();
    QVERIFY(!find<QToolButton>(&direct, QStringLiteral("cmdSave"))->isEnabled() || opens);
    Q_EMIT find<QToolButton>(&direct, QStringLiteral("cmdNext"))->clicked();
    hover(driverLabel(&direct, 3));
}

// Pictures of both modes for the manual, when TALLOMO_SCREENSHOTS names a folder.
void TestResultsPredict::screenshots() {
    const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the pictures");
    Fixture f(43, 31, 25);
    nameInventedPool(*f.pool);
    f.pool->HalfWayPoints = 20;
    f.pool->LapLeaderPoints = 10;
    f.pool->LeadLapPoints = 5;
    setPicks(*f.pool, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    f.pool->PredSpeed[1][0] = 145.5;
    f.pool->PredHalfWay[1][0] = 1;
    f.pool->PredLapLeader[1][0] = 0;
    f.pool->PredLeadLap[1][0] = 12;
    setResult(*f.pool, 0, {1, 0, 2, 3, 5, 4, 10, 7, 9, 8}, 154.308, 1, 1, 17);
    setResult(*f.pool, 1, {4, 2, 1, 8, 11, 15, 13, 3, 12, 14}, 0, 4, 4, 0);
    f.pool->ResultSpeed[1] = 125.738;
    f.pool->ResultLeadLap[1] = 9;
    f.pool->LastResultRace = 0;

    for (int mode : {0, 1}) {
        f.pool->LastResultRace = static_cast<qint16>(mode == 0 ? 1 : 0);
        auto w = openWindow(f, mode);
        w->move(40, 40);
        if (mode == 0) // the status line says what Save stored
            click(button(w.get(), "cmdSave"));
        hover(driverLabel(w.get(), 3));
        QTest::qWait(200);
        // The list covers exactly the hovered row, and every shown pick fits its label.
        QCOMPARE(list(w.get(), "lstDrivers")->geometry().topLeft(),
                 driverLabel(w.get(), 3)->geometry().topLeft());
        for (int k = 0; k < 10; ++k) {
            const QLabel* label = driverLabel(w.get(), k);
            const int room = label->contentsRect().width() - label->indent();
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= room,
                     qPrintable(label->text()));
        }
        const QString file = QDir(out).filePath(mode == 0 ? QStringLiteral("entry-picks.png")
                                                          : QStringLiteral("entry-results.png"));
        QVERIFY(w->grab().save(file));
    }
}

QTEST_MAIN(TestResultsPredict)
#include "tst_resultspredict.moc"
