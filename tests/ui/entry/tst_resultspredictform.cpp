// The results and predictions window as a form: its controls and their
// places, keys and mouse, opening, lists and number boxes.

#include "entryfixture.h"

#include <QTest>

using namespace tallomo;
using namespace tallomo::test;

// Each test builds its own Fixture pool, so nothing a test stores reaches the next one. Mode 0
// opens the window for a member's picks and mode 1 for race results; many tests run both. Races,
// places, members and drivers are counted from 0 in the pool, while the captions and names on
// screen count from 1.
class TestResultsPredictForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the test functions, so the style is set before any window is
    // built.
    void initTestCase() { applyTestStyle(); }

    // Qt Test pairs a slot with its table by name: X_data runs first, then X once for each row.
    // Rename both together, or QFETCH finds no columns.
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
    void hoverMovesTheDriversList();
    void hoverSweepStoresNothing();
    void choosingWithTheMouse();
    void driversListStartsOnFirstScoredRow();
    void numberBoxesTakeOnlyTheirNumbers_data();
    void numberBoxesTakeOnlyTheirNumbers();
    void navigation_data();
    void navigation();
    void resultsRaceListSnapsBack_data();
    void resultsRaceListSnapsBack();
    void refusesToOpenWithoutData_data();
    void refusesToOpenWithoutData();
};

// The places column is what remains of 0 to 9 once the unscored places are taken out, so the two
// lists of a row have to be changed together.
void TestResultsPredictForm::tabStepsThroughThePlaces_data() {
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
void TestResultsPredictForm::tabStepsThroughThePlaces() {
    // An unscored place is made by giving it 0 points before the window is built; Tab must then
    // pass over it.
    QFETCH(QList<int>, unscored);
    QFETCH(QList<int>, places);
    Fixture f;
    for (int k : unscored)
        f.pool->PlacePoints[at(k)] = 0;
    // PredPlace is indexed by race, then place, then member. The remainder gives neighbouring
    // places different drivers (place 7 has driver 7, place 8 has driver 0), so a list that moved
    // without loading the new place's pick would be noticed.
    for (int k = 0; k < 10; ++k)
        f.pool->PredPlace[0][at(k)][0] = static_cast<qint16>(k % 8);
    auto w = openWindow(f, 0);
    QComboBox* drivers = list(w.get(), "lstDrivers");
    // cmdNext is the stop just before the places, so the next Tab has to land on the first shown
    // one.
    tabTo(QStringLiteral("cmdNext"));
    // One and the same list takes the focus on every place, so focus alone can't tell two places
    // apart. The position number, the spot on the frame and the loaded pick are therefore compared
    // too. A failed QCOMPARE in here leaves only the lambda; the test is marked as failed, but the
    // calling loop goes on.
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
    // The focus is on txtSpeed by now, so the way back meets the last place first. With only the
    // winner scored the whole walk is place 0, txtSpeed, place 0, cmdNext.
    for (int i = places.size() - 1; i >= 0; --i) {
        press(Qt::Key_Tab, Qt::ShiftModifier);
        onPlace(places.at(i));
    }
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focused(), static_cast<QWidget*>(button(w.get(), "cmdNext")));
}

// Letters typed on a place choose the driver whose name they begin; each
// place starts a new search.
void TestResultsPredictForm::typingChoosesTheDriver() {
    Fixture f(18, 4, 3);
    nameInventedPool(*f.pool);
    auto w = openWindow(f, 0);
    tabTo(QStringLiteral("lstDrivers"));
    // Two letters are needed here, because Cass and Corwin both begin with C.
    type(QStringLiteral("Ca"));
    QCOMPARE(driverLabel(w.get(), 0)->text(), QStringLiteral("Cass Orlinder"));
    press(Qt::Key_Tab);
    // If the letters typed on the place before were kept, the search would now be for "CaCo" and
    // would find nobody.
    type(QStringLiteral("Co"));
    QCOMPARE(driverLabel(w.get(), 1)->text(), QStringLiteral("Corwin Lathe"));
    press(Qt::Key_Tab);
    type(QStringLiteral("W"));
    QCOMPARE(driverLabel(w.get(), 2)->text(), QStringLiteral("Wade Brinkerhoff"));
    // An earlier place must keep its choice, and the place after the last one typed on must still
    // be unpicked.
    QCOMPARE(driverLabel(w.get(), 0)->text(), QStringLiteral("Cass Orlinder"));
    QCOMPARE(driverLabel(w.get(), 3)->text(), QStringLiteral("(none)"));
}

// The drivers list is a single widget visited ten times, so its stops are written with the place
// number behind the name. The first control is repeated at the end to show that the round closes:
// 4 + 10 + 8 + 1 = 23 names for picks, and 22 for results, which have no lstMembers.
void TestResultsPredictForm::tabReachesEveryControl_data() {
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
void TestResultsPredictForm::tabReachesEveryControl() {
    QFETCH(int, mode);
    QFETCH(QStringList, order);
    Fixture f;
    // The expected order includes lstHalf, lstLap and txtCars, so the half way, lap leader and
    // lead lap points are all given a value.
    f.pool->HalfWayPoints = 20;
    f.pool->LapLeaderPoints = 10;
    f.pool->LeadLapPoints = 5;
    setResult(*f.pool, 0, Ascending, 150, 1, 2, 12);
    setPicks(*f.pool, 0, 0, Ascending);
    f.pool->PredHalfWay[0][0] = 1;
    f.pool->PredLapLeader[0][0] = 2;
    // With race 0 as the last one raced, both modes open on race 1. One step back then shows race
    // 0, the only race on which cmdClear is enabled.
    f.pool->LastResultRace = 0;
    auto w = openWindow(f, mode);
    click(button(w.get(), "cmdPrevious")); // both open on the coming race
    // Tab skips disabled controls, so cmdClear and cmdSave must both be enabled before the walk
    // starts, or they would be missing from the visited names.
    QVERIFY(button(w.get(), "cmdClear")->isEnabled());
    typeInto(box(w.get(), "txtSpeed"), QStringLiteral("151")); // a change lights Save
    QVERIFY(button(w.get(), "cmdSave")->isEnabled());
    tabTo(order.first());
    // The starting control is recorded without a key press, which is why the loop begins at 1 and
    // presses Tab once less than there are names.
    QStringList visited{focused()->objectName()};
    for (int i = 1; i < order.size(); ++i) {
        press(Qt::Key_Tab);
        // The place number is added in the same form as in the table, for example "lstDrivers 3".
        QString name = focused()->objectName();
        if (name == QLatin1String("lstDrivers"))
            name += QStringLiteral(" %1").arg(w->currentPosition());
        visited << name;
    }
    QCOMPARE(visited, order);
}

// In both modes the expected race is the smaller of lastResult + 1 and races - 1. The expected
// member is the smaller of defaultMember and the last member's index. Clear is enabled only when
// the race shown is the last one raced.
void TestResultsPredictForm::opening_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("races");
    QTest::addColumn<int>("lastResult");
    QTest::addColumn<int>("defaultMember");
    QTest::addColumn<int>("race");
    // Results rows hold -1 here, a value that is not compared, because the test reads this column
    // only for picks.
    QTest::addColumn<int>("member");
    QTest::addColumn<bool>("clearEnabled");
    QTest::addColumn<QString>("raceNum");

    QTest::newRow("picks, no results: first race")
        << 0 << 4 << -1 << 0 << 0 << 0 << false << "1 - Sunday, Feb 18 1996";
    QTest::newRow("picks: the coming race, after the raced ones")
        << 0 << 4 << 2 << 0 << 3 << 0 << false << "4 - Sunday, Mar 10 1996";
    // The race after the last raced one would be 4, which a schedule of four races doesn't have,
    // so the window stays on 3. That race has results, which enables Clear.
    QTest::newRow("picks: season complete, last race")
        << 0 << 4 << 3 << 0 << 3 << 0 << true << "4 - Sunday, Mar 10 1996";
    QTest::newRow("picks: default member shown")
        << 0 << 4 << -1 << 2 << 0 << 2 << false << "1 - Sunday, Feb 18 1996";
    // Three members have the indexes 0 to 2, so a default of 7 ends on 2.
    QTest::newRow("picks: default member past the list")
        << 0 << 4 << -1 << 7 << 0 << 2 << false << "1 - Sunday, Feb 18 1996";
    QTest::newRow("results, no results: first race")
        << 1 << 4 << -1 << 0 << 0 << -1 << false << "1 - Sunday, Feb 18 1996";
    QTest::newRow("results: first race without results")
        << 1 << 4 << 1 << 0 << 2 << -1 << false << "3 - Sunday, Mar 3 1996";
    QTest::newRow("results: season complete, last race")
        << 1 << 4 << 3 << 0 << 3 << -1 << true << "4 - Sunday, Mar 10 1996";
    // Results reach race 3 but the schedule ends with race 1. The window opens on 1, and Clear
    // stays disabled because 1 is not the last raced race.
    QTest::newRow("results: results beyond a shortened schedule")
        << 1 << 2 << 3 << 0 << 1 << -1 << false << "2 - Sunday, Feb 25 1996";
    QTest::newRow("picks: results beyond a shortened schedule")
        << 0 << 2 << 3 << 0 << 1 << 0 << false << "2 - Sunday, Feb 25 1996";
}

// The fixture is filled before openWindow, because the opening race and member are settled from
// the pool's values at that moment.
void TestResultsPredictForm::opening() {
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
    // Without a race to clear, the button is disabled but not hidden.
    QVERIFY(button(w.get(), "cmdClear")->isVisible());
    QTEST(find<QLabel>(w.get(), QStringLiteral("lblRaceNum"))->text(), "raceNum");
    QCOMPARE(w->currentPosition(), qint16(0));
    // Eight drivers plus the closing "(none)" make nine entries, so "(none)" has the index 8,
    // equal to the number of drivers.
    QCOMPARE(list(w.get(), "lstDrivers")->count(), 9);
    QCOMPARE(list(w.get(), "lstDrivers")->itemText(8), QStringLiteral("(none)"));
    QCOMPARE(list(w.get(), "lstHalf")->count(), 9);
    QCOMPARE(list(w.get(), "lstLap")->count(), 9);
    const bool picks = mode == 0;
    QCOMPARE(list(w.get(), "lstMembers")->isVisible(), picks);
    QCOMPARE(find<QWidget>(w.get(), QStringLiteral("memlabelBox"))->isVisible(), picks);
    if (picks) {
        QTEST(list(w.get(), "lstMembers")->currentIndex(), "member");
        // QTEST needs the type of the column, which is int, hence the cast.
        QTEST(int(w->currentMember()), "member");
    }
}

// Picks may walk through all four races, so the index follows r. Results stay on race 0, the first
// race without results, however often Next is clicked. Clear has to be disabled at every stop.
void TestResultsPredictForm::clearPicksDisabledWithoutResults() {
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
void TestResultsPredictForm::listsKeepPoolOrder() {
    Fixture f(6, 4, 3);
    nameInventedPool(*f.pool);
    setPicks(*f.pool, 0, 0, {0, 1, 2, 3, 4, 5, 0, 1, 2, 3}); // complete, as a paper form may be
    auto w = openWindow(f, 0);
    // The pool has six drivers, so only the first six invented names are expected, and "(none)"
    // follows as index 6.
    QStringList drivers = InventedDrivers.mid(0, 6);
    drivers << QStringLiteral("(none)");
    for (const char* name : {"lstDrivers", "lstHalf", "lstLap"})
        QCOMPARE(items(list(w.get(), name)), drivers);
    QCOMPARE(items(list(w.get(), "lstRaces")), InventedTracks);
    QCOMPARE(items(list(w.get(), "lstMembers")), InventedMembers);
    // The list's name is passed as the message, since the line number alone would not tell which
    // of the five failed.
    for (const char* name : {"lstDrivers", "lstHalf", "lstLap", "lstRaces", "lstMembers"})
        QVERIFY2(!list(w.get(), name)->isEditable(), name);

    // Choosing the second entry stores index 1, whatever its name sorts to.
    hover(driverLabel(w.get(), 0));
    // A choice changes only the label at first. The pool still holds driver 0 for this place until
    // the change of member below stores the picks.
    choose(list(w.get(), "lstDrivers"), 1);
    QCOMPARE(driverLabel(w.get(), 0)->text(), InventedDrivers.at(1));
    choose(list(w.get(), "lstMembers"), 1); // stores the first member's picks
    QCOMPARE(f.pool->PredPlace[0][0][0], qint16(1));
}

void TestResultsPredictForm::namesShowAsTyped() {
    // A name that looks like markup is shown whole, not read as formatting.
    Fixture f(6, 4, 3);
    // Both texts are set before the window opens, so that its labels are filled from them. The
    // race label then reads "1 - <b>Sunday</b>".
    f.pool->DriverName[0] = QStringLiteral("Mike <Big Mike>");
    f.pool->PredPlace[0][0][0] = 0;
    f.pool->RaceDateText[0] = QStringLiteral("<b>Sunday</b>");
    auto w = openWindow(f, 0);
    for (QLabel* label : {driverLabel(w.get(), 0), w->findChild<QLabel*>("lblRaceNum")}) {
        QVERIFY(label);
        // text() returns the raw string whether or not the label treats it as markup, so comparing
        // text would prove nothing. A label that read the tags as formatting would leave them out
        // and ask for less width than the raw string needs.
        QVERIFY2(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(label->text()),
                 qPrintable(label->text()));
    }
}

// Rectangles are in twips and relative to the frame named in the row, not to the window. The test
// converts them to pixels with the same helpers before it compares.
void TestResultsPredictForm::controlsSitOnTheirFrames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("caption"); // empty: a list or box without a fixed caption
    QTest::addColumn<QRect>("rect");
    const QString upper = QStringLiteral("frmMember");
    const QString lower = QStringLiteral("frmPicks");
    // The object name also serves as the row's name, so a failure names the control.
    const auto row = [](const char* name, const QString& frame, const char* caption,
                        const QRect& rect) {
        QTest::newRow(name) << QString::fromLatin1(name) << frame << QString::fromUtf8(caption)
                            << rect;
    };
    // The two frames are children of the window itself, whose object name is ResultsPredict.
    row("frmMember", QStringLiteral("ResultsPredict"), "", QRect(0, 0, 5424, 1356));
    row("memlabelBox", upper, "Member", QRect(336, 144, 876, 252));
    row("lstMembers", upper, "", QRect(1248, 144, 3180, 288));
    row("pnlRaceCaption", upper, "Race", QRect(528, 480, 684, 252));
    row("lstRaces", upper, "", QRect(1248, 480, 3180, 288));
    row("lblRaceNum", upper, "", QRect(1248, 768, 3180, 252));
    row("cmdPrevious", upper, "<<< Previous", QRect(1248, 1056, 1308, 252));
    row("cmdNext", upper, "Next >>>", QRect(3120, 1056, 1308, 252));
    row("frmPicks", QStringLiteral("ResultsPredict"), "", QRect(0, 1344, 5424, 6372));
    const char* const places[10] = {"1st", "2nd", "3rd", "4th", "5th",
                                    "6th", "7th", "8th", "9th", "10th"};
    for (int k = 0; k < 10; ++k) {
        // Rows are 396 twips apart and 372 high, which leaves a gap of 24. The last row, k = 9,
        // starts at 204 + 3564 = 3768 and ends at 4140, above lblStatus at 4176.
        const int top = 204 + 396 * k;
        QTest::addRow("pnlPosition%d", k)
            << QStringLiteral("pnlPosition%1").arg(k) << lower << QString::fromLatin1(places[k])
            << QRect(252, top, 444, 372);
        QTest::addRow("lblDriver%d", k) << QStringLiteral("lblDriver%1").arg(k) << lower
                                        << QString() << QRect(720, top, 1956, 372);
    }
    // The list starts on the first place, with the left edge, top and width of lblDriver0. It is
    // less high than the label, 288 against 372.
    row("lstDrivers", lower, "", QRect(720, 204, 1956, 288));
    row("pnlSpeedCaption", lower, "Ave. Winning Speed", QRect(2808, 204, 2244, 336));
    row("txtSpeed", lower, "", QRect(3456, 528, 1056, 372));
    row("pnlHalf", lower, "Half Way Leader", QRect(2844, 1116, 2244, 336));
    row("lstHalf", lower, "", QRect(2952, 1404, 1956, 288));
    row("pnlLap", lower, "Race Lap Leader", QRect(2880, 2016, 2244, 336));
    row("lstLap", lower, "", QRect(2952, 2340, 1956, 288));
    row("pnlLeadLap", lower, "Cars In Lead Lap", QRect(2844, 3060, 2244, 336));
    row("txtCars", lower, "", QRect(3636, 3420, 552, 336));
    row("lblStatus", lower, "", QRect(252, 4176, 5076, 1200));
    row("cmdClear", lower, "Clear Picks", QRect(96, 5448, 1500, 852));
    row("cmdSave", lower, "Save", QRect(1632, 5448, 1500, 852));
    row("cmdOK", lower, "OK", QRect(3828, 5400, 732, 852));
    row("cmdCancel", lower, "Cancel", QRect(4596, 5400, 732, 852));
}

void TestResultsPredictForm::controlsSitOnTheirFrames() {
    QFETCH(QString, name);
    QFETCH(QString, frame);
    QFETCH(QString, caption);
    QFETCH(QRect, rect);
    // Both modes are held to the same table, so controls that one mode hides, such as lstMembers
    // for results, must still exist with their normal place and size.
    for (int mode : {0, 1}) {
        // The window is only built, so the pool need not be on disk.
        WindowFixture f(8, 4, 3);
        f.pool->LeadLapPoints = 5;
        // Every control has its place once the window is built; it need not be shown.
        auto w = std::make_unique<ResultsPredict>(f.context, entryMode(mode));
        QWidget* control = find<QWidget>(w.get(), name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), frame);
        QCOMPARE(control->geometry(), twipsRect(rect.x(), rect.y(), rect.width(), rect.height()));
        // A caption can be given only for a button or a QLabel; for any other control the column
        // has to stay empty.
        if (!caption.isEmpty()) {
            if (auto* b = qobject_cast<QAbstractButton*>(control))
                QCOMPARE(b->text(), caption);
            else
                QCOMPARE(qobject_cast<QLabel*>(control)->text(), caption);
        }
        // The frames reach 12 twips past the window on the right (5424 against 5412) and at the
        // bottom (1344 + 6372 = 7716 against 7704), so the window's size can't be worked out from
        // theirs.
        QCOMPARE(w->size(), twipsSize(5412, 7704));
    }
}

void TestResultsPredictForm::hoverMovesTheDriversList() {
    Fixture f;
    // Place k has driver 7 - k for the first eight places. The last two hold 12, the index of
    // "(none)" in this fixture's list, and so are unpicked.
    const std::array<int, 10> places{7, 6, 5, 4, 3, 2, 1, 0, 12, 12};
    setPicks(*f.pool, 0, 0, places);
    auto w = openWindow(f, 0);
    QComboBox* drivers = list(w.get(), "lstDrivers");
    QCOMPARE(drivers->currentIndex(), 7);

    // The 7th position: the list covers its label and shows its pick.
    hover(driverLabel(w.get(), 6));
    // Only the corner is compared, because the list and the label differ in height.
    QCOMPARE(drivers->y(), driverLabel(w.get(), 6)->y());
    QCOMPARE(drivers->x(), driverLabel(w.get(), 6)->x());
    QCOMPARE(w->currentPosition(), qint16(6));
    // Place 6 holds driver 1, and driver names count from 1, hence "Driver 2" on the next line.
    QCOMPARE(drivers->currentIndex(), 1);
    QCOMPARE(drivers->currentText(), QStringLiteral("Driver 2"));

    choose(drivers, 4);
    QCOMPARE(driverLabel(w.get(), 6)->text(), QStringLiteral("Driver 5"));
    QCOMPARE(driverLabel(w.get(), 5)->text(),
             QStringLiteral("Driver 3"));            // the neighbours keep theirs
    QCOMPARE(f.pool->PredPlace[0][6][0], qint16(1)); // stored only by a save

    // An unpicked position shows "(none)".
    hover(driverLabel(w.get(), 9));
    QCOMPARE(drivers->currentIndex(), 12);
    QCOMPARE(drivers->currentText(), QStringLiteral("(none)"));
}

void TestResultsPredictForm::hoverSweepStoresNothing() {
    // With 64 drivers every value 7 * k is a real driver, up to 63 for the last place. All ten
    // differ, so a list left on the wrong row shows a wrong index.
    Fixture f(64, 4, 3);
    // The flag is set beforehand so that a store which marks the standings as out of date would be
    // seen at the end.
    f.standings->StandingsBuilt = FlagTrue;
    for (int k = 0; k < 10; ++k)
        f.pool->PredPlace[0][at(k)][0] = static_cast<qint16>(7 * k);
    // The pool in memory and the files on disk are both copied before the window opens, so writes
    // made while opening count as well.
    const auto before = std::make_unique<PoolData>(*f.pool);
    const auto files = f.snapshot();
    auto w = openWindow(f, 0);
    QComboBox* drivers = list(w.get(), "lstDrivers");

    for (int pass = 0; pass < 20; ++pass) {
        for (int step = 0; step < 10; ++step) {
            // Even passes go down and odd passes go up. A pass starts on the row where the one
            // before it ended, so the turn also covers hovering the same place twice.
            const int k = pass % 2 == 0 ? step : 9 - step;
            // The moves run along the label two pixels above its bottom edge, which the drivers
            // list, being less high, does not reach.
            QLabel* label = driverLabel(w.get(), k);
            // Several moves within one row, as a real pointer gives.
            for (int x = 2; x < label->width(); x += label->width() / 4)
                QTest::mouseMove(label, QPoint(x, label->height() - 2));
            hover(label);
            QCOMPARE(drivers->y(), label->y());
            QCOMPARE(drivers->currentIndex(), 7 * k);
        }
    }
    // Two hundred visits to rows must leave the picks, the standings flag and the files as they
    // were.
    QVERIFY(f.pool->PredPlace == before->PredPlace);
    QCOMPARE(f.standings->StandingsBuilt, FlagTrue);
    QCOMPARE(f.snapshot(), files);
}

void TestResultsPredictForm::choosingWithTheMouse() {
    Fixture f;
    auto w = openWindow(f, 1);
    // The list has to be on the wanted row first, because a choice always goes to the place the
    // list is on.
    hover(driverLabel(w.get(), 2));
    chooseWithMouse(list(w.get(), "lstDrivers"), 5);
    QCOMPARE(list(w.get(), "lstDrivers")->currentIndex(), 5);
    QCOMPARE(driverLabel(w.get(), 2)->text(), QStringLiteral("Driver 6"));
}

// With the winner's place switched off, the list must not edit that hidden place.
void TestResultsPredictForm::driversListStartsOnFirstScoredRow() {
    Fixture f;
    // Places 0 and 1 both score nothing, so the first shown row is 2, and the list must open
    // there.
    f.pool->PlacePoints[0] = 0;
    f.pool->PlacePoints[1] = 0;
    std::array<int, 10> places = Ascending;
    places[0] = 5; // a stored pick on the hidden place
    // 12 stands for no driver here, so the 11 found after saving can only come from the choice
    // made below.
    places[2] = 12;
    setResult(*f.pool, 0, places, 0, 12, 12, 0);
    auto w = openWindow(f, 1);
    QComboBox* drivers = list(w.get(), "lstDrivers");
    QCOMPARE(w->currentPosition(), qint16(2));
    QCOMPARE(drivers->y(), driverLabel(w.get(), 2)->y());
    choose(drivers, 11);
    click(button(w.get(), "cmdSave"));
    QCOMPARE(f.pool->ResultPlace[0][2], qint16(11));
    // Saving must carry the hidden place's stored pick through unchanged.
    QCOMPARE(f.pool->ResultPlace[0][0], qint16(5));
    // A hidden row does not take the list.
    hover(driverLabel(w.get(), 1));
    QCOMPARE(w->currentPosition(), qint16(2));

    Fixture none;
    // With no scored place at all the drivers list has no row to sit on. It is hidden, and the
    // rest of the window still works.
    none.pool->PlacePoints.fill(0);
    auto bare = openWindow(none, 0);
    QVERIFY(!list(bare.get(), "lstDrivers")->isVisible());
    QVERIFY(button(bare.get(), "cmdOK")->isEnabled());
}

// Keys that would make a number the boxes cannot take are refused as typed.
void TestResultsPredictForm::numberBoxesTakeOnlyTheirNumbers_data() {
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

void TestResultsPredictForm::numberBoxesTakeOnlyTheirNumbers() {
    QFETCH(QString, typed);
    QFETCH(double, speed);
    QFETCH(int, cars);
    for (int mode : {0, 1}) {
        Fixture f;
        // The test saves a typed number of cars, so the lead lap is given points.
        f.pool->LeadLapPoints = 5;
        setPicks(*f.pool, 0, 0, Ascending);
        setResult(*f.pool, 0, Ascending, 99, 8, 8, 99);
        // The stored numbers start at 99, so that a 0 found after saving was really written by the
        // save. Otherwise the rows that expect 0 would pass even if nothing had been stored.
        f.pool->PredSpeed[0][0] = 99;
        f.pool->PredLeadLap[0][0] = 99;
        auto w = openWindow(f, mode);
        typeInto(box(w.get(), "txtSpeed"), typed);
        typeInto(box(w.get(), "txtCars"), typed);
        QTEST(box(w.get(), "txtSpeed")->text(), "speedShown");
        QTEST(box(w.get(), "txtCars")->text(), "carsShown");
        click(button(w.get(), "cmdSave"));
        // A message would mean that the save was questioned or refused; its text is printed if the
        // check fails.
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join('|')));
        // The mode decides which array the save wrote to: the member's picks or the race's
        // results.
        QCOMPARE(mode == 0 ? f.pool->PredSpeed[0][0] : f.pool->ResultSpeed[0], speed);
        QCOMPARE(int(mode == 0 ? f.pool->PredLeadLap[0][0] : f.pool->ResultLeadLap[0]), cars);
    }
}

// The starting race depends on lastResult. Picks with lastResult 2 open on race 3, so "PPN" runs
// 3, 2, 1, 2. Results with lastResult 0 open on race 1, and Next would lead to 2, beyond the first
// race without results, so the list returns to 1.
void TestResultsPredictForm::navigation_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("lastResult");
    QTest::addColumn<QString>("clicks"); // N next, P previous
    QTest::addColumn<int>("race");
    QTest::newRow("picks: next from the first") << 0 << -1 << "N" << 1;
    QTest::newRow("picks: previous on the first stays") << 0 << -1 << "P" << 0;
    QTest::newRow("picks: next on the last stays") << 0 << -1 << "NNNNN" << 3;
    QTest::newRow("picks: back and forth") << 0 << 2 << "PPN" << 2;
    QTest::newRow("results: next past the first open race snaps back") << 1 << 0 << "N" << 1;
    QTest::newRow("results: back to raced races") << 1 << 1 << "PP" << 0;
    QTest::newRow("results: previous then next") << 1 << 2 << "PN" << 3;
    QTest::newRow("results: season complete, next stays") << 1 << 3 << "N" << 3;
}

void TestResultsPredictForm::navigation() {
    QFETCH(int, mode);
    QFETCH(int, lastResult);
    QFETCH(QString, clicks);
    Fixture f;
    f.pool->LastResultRace = static_cast<qint16>(lastResult);
    // A result for race 0 and a pick for race 1 make those races look different from the others,
    // so a window that changed the race but kept the old drivers would fail.
    f.pool->ResultPlace[0][0] = 3;
    f.pool->PredPlace[1][0][0] = 5;
    auto w = openWindow(f, mode);
    for (QChar c : clicks)
        QTest::mouseClick(button(w.get(), c == QLatin1Char('N') ? "cmdNext" : "cmdPrevious"),
                          Qt::LeftButton);
    QTEST(list(w.get(), "lstRaces")->currentIndex(), "race");
    // The race reached is read back from the list, and the label, the driver shown and the Clear
    // button are then all checked against that one index.
    const int race = list(w.get(), "lstRaces")->currentIndex();
    QCOMPARE(find<QLabel>(w.get(), QStringLiteral("lblRaceNum"))->text(),
             QStringLiteral("%1 - %2").arg(race + 1).arg(f.pool->RaceDateText[at(race)]));
    const qint16 shown =
        mode == 0 ? f.pool->PredPlace[at(race)][0][0] : f.pool->ResultPlace[at(race)][0];
    QCOMPARE(driverLabel(w.get(), 0)->text(), f.pool->DriverName[at(shown)]);
    // Only the last raced race can be cleared; a race raced before it can be shown but leaves the
    // button disabled.
    QCOMPARE(button(w.get(), "cmdClear")->isEnabled(), race == lastResult);
}

// The test fixes race 1 as the last one raced. Results may then go as far as race 2, so choosing 3
// ends on 2, while picks may go to any race.
void TestResultsPredictForm::resultsRaceListSnapsBack_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("race");
    QTest::newRow("results: two after the last raced") << 1 << 3 << 2;
    QTest::newRow("results: the one after the last raced") << 1 << 2 << 2;
    QTest::newRow("results: an earlier race") << 1 << 0 << 0;
    QTest::newRow("picks: any race") << 0 << 3 << 3;
}

void TestResultsPredictForm::resultsRaceListSnapsBack() {
    QFETCH(int, mode);
    QFETCH(int, chosen);
    Fixture f;
    f.pool->LastResultRace = 1;
    auto w = openWindow(f, mode);
    keyTo(list(w.get(), "lstRaces"), chosen);
    QTEST(list(w.get(), "lstRaces")->currentIndex(), "race");
    const int race = list(w.get(), "lstRaces")->currentIndex();
    // The label begins with the race's number, as in "3 - ...", so the part before the first blank
    // shows whether the label followed the list back.
    QCOMPARE(find<QLabel>(w.get(), QStringLiteral("lblRaceNum"))->text().section(' ', 0, 0),
             QString::number(race + 1));
}

// Picks need at least one race and one member. Results belong to no member, so only a missing
// schedule keeps that window closed.
void TestResultsPredictForm::refusesToOpenWithoutData_data() {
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

void TestResultsPredictForm::refusesToOpenWithoutData() {
    QFETCH(int, mode);
    QFETCH(int, races);
    QFETCH(int, members);
    QFETCH(bool, opens);
    Fixture f(8, races, members);
    const QString title =
        mode == 0 ? QStringLiteral("Member Predictions") : QStringLiteral("Race Results");
    QString shownTitle;
    bool shown = false;
    // The callback has to be in place before showEntryWindow, which shows the window as a modal
    // one. Rows that expect a refusal install none.
    if (opens)
        whenModalOpens([&](QWidget* modal) {
            shown = true;
            shownTitle = modal->windowTitle();
        });
    showEntryWindow(f.context, nullptr, entryMode(mode));
    QCOMPARE(shown, opens);
    if (opens) {
        QCOMPARE(shownTitle, title);
        QVERIFY(f.messages.messages.isEmpty());
    } else {
        // A refusal is exactly one message with one beep, and the message must have a text.
        QCOMPARE(f.messages.messages.size(), 1);
        QCOMPARE(f.messages.beeps, 1);
        QVERIFY(!f.messages.messages.first().text.isEmpty());
    }

    // Even built directly, the window stays whole on such a pool.
    ResultsPredict direct(f.context, entryMode(mode));
    direct.show();
    // Save has to be disabled only on the rows that are refused; for the others this line asks
    // nothing.
    QVERIFY(!find<QToolButton>(&direct, QStringLiteral("cmdSave"))->isEnabled() || opens);
    // The signal is emitted directly, because a mouse click on a disabled button would never reach
    // the handler.
    Q_EMIT find<QToolButton>(&direct, QStringLiteral("cmdNext"))->clicked();
    hover(driverLabel(&direct, 3));
}

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(TestResultsPredictForm)
#include "tst_resultspredictform.moc"
