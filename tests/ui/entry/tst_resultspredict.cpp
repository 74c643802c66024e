// The results and predictions window storing what is entered: race weeks,
// refused and failed saves, leaving without saving, clearing picks.

#include "entryfixture.h"

#include <QTest>

#include <cerrno>

using namespace tallomo;
using namespace tallomo::test;

// Most tests follow one pattern: fill the pool in memory, write its files, take a snapshot, work
// the window like a user, then compare memory, files and messages. Memory and disk are checked
// separately because a save has to change both or, when refused, neither.
class TestResultsPredict : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }

    void raceWeek();
    void keyboardRaceWeek();
    void saveNeedsEveryScoredPick_data();
    void saveNeedsEveryScoredPick();
    void numbersRefusedOnSave_data();
    void numbersRefusedOnSave();
    void switchingMembersStoresWhatSaveWould_data();
    void switchingMembersStoresWhatSaveWould();
    void savingAnEarlierRaceKeepsLaterRaces();
    void saveShowsTheHourglass_data();
    void saveShowsTheHourglass();
    void writeFailureKeepsWindowAndEdits_data();
    void writeFailureKeepsWindowAndEdits();
    void savedButTheDiskFailedAfter();
    void failedMemberSwitchStaysWithMember();
    void leavingWithoutSaveDiscards_data();
    void leavingWithoutSaveDiscards();
    void clearPicks();
    void savingPicksOfARacedRaceAsksFirst_data();
    void savingPicksOfARacedRaceAsksFirst();
    void clearedResultCancelledKeepsTheStandings();
    void readOnlyPoolStoresNothing();
    void screenshots();
};

// A whole race week: two members' picks, then the official result and its ranking.
void TestResultsPredict::raceWeek() {
    // Ten drivers have the indexes 0 to 9, so the "(none)" entry is 10 here and not the 12 of the
    // default fixture.
    Fixture f(10, 3, 2);
    f.pool->HalfWayPoints = 20;
    f.pool->LapLeaderPoints = 10;
    f.pool->LeadLapPoints = 5;
    writePoolFiles(f.dir.path(), *f.pool);
    const int none = 10;

    // A matches the official order at indexes 2 to 7 and B at 0, 1, 6 and 7. Both repeat drivers,
    // which picks may do.
    const std::array<int, 10> picksA{3, 1, 0, 2, 4, 5, 6, 7, 1, 0};
    const std::array<int, 10> picksB{1, 3, 6, 6, 6, 6, 6, 7, 5, 5};
    const std::array<int, 10> official{1, 3, 0, 2, 4, 5, 6, 7, 8, 9};
    {
        auto w = openWindow(f, 0);
        QCOMPARE(w->windowTitle(), QStringLiteral("Member Predictions"));
        QCOMPARE(list(w.get(), "lstMembers")->currentIndex(), 0);
        QCOMPARE(list(w.get(), "lstRaces")->currentIndex(), 0);
        QVERIFY(!button(w.get(), "cmdSave")->isEnabled());

        // The letters after the number must not get through: the file is expected to hold 145.5.
        keyPicks(w.get(), picksA, 3, 1, QStringLiteral("145.5abc"), QStringLiteral("12"));
        QVERIFY(button(w.get(), "cmdSave")->isEnabled());
        for (int k = 0; k < 10; ++k)
            QCOMPARE(driverLabel(w.get(), k)->text(), f.pool->DriverName[at(picksA[at(k)])]);

        // Kept to show that the member switch itself writes the file, without a click on Save.
        const QByteArray before = f.bytes(QStringLiteral("00000000.PRD"));
        choose(list(w.get(), "lstMembers"), 1);
        QCOMPARE(w->currentMember(), qint16(1));
        // One status line carries two things: what was stored for the member just left, and what
        // the member now shown still needs.
        QCOMPARE(find<QLabel>(w.get(), QStringLiteral("lblStatus"))->text(),
                 QStringLiteral("Member 1's picks were saved before showing Member 2's. Choose a "
                                "driver for 1st to 10th, Half Way Leader and Race Lap Leader to "
                                "save."));
        const QByteArray fileA =
            predictionFile({block(picksA, QStringLiteral("145.5"), 3, 1, 12)}, none);
        QVERIFY(f.bytes(QStringLiteral("00000000.PRD")) != before);
        QCOMPARE(f.bytes(QStringLiteral("00000000.PRD")), fileA);
        // The second member starts from an empty form.
        QCOMPARE(driverLabel(w.get(), 0)->text(), QStringLiteral("(none)"));
        QCOMPARE(box(w.get(), "txtSpeed")->text(), QStringLiteral("0"));

        keyPicks(w.get(), picksB, 4, 2, QStringLiteral("151"), QStringLiteral("0"));
        // Read again just before OK, to show that storing the second member leaves the first one's
        // file alone.
        const QByteArray fileAThen = f.bytes(QStringLiteral("00000000.PRD"));
        click(button(w.get(), "cmdOK"));
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QVERIFY(!w->isVisible());
        QCOMPARE(f.bytes(QStringLiteral("00000001.PRD")),
                 predictionFile({block(picksB, QStringLiteral("151"), 4, 2, 0)}, none));
        QCOMPARE(f.bytes(QStringLiteral("00000000.PRD")), fileAThen);
        // Picks alone change no standings, so other windows have nothing to hear about until a
        // race has results.
        QCOMPARE(f.announced(QStringLiteral("resultsChanged")), 0); // no race has results yet
    }
    QVERIFY(f.messages.messages.isEmpty());

    {
        auto w = openWindow(f, 1);
        QCOMPARE(w->windowTitle(), QStringLiteral("Race Results"));
        QVERIFY(!list(w.get(), "lstMembers")->isVisible());
        QCOMPARE(list(w.get(), "lstRaces")->currentIndex(), 0);
        keyPicks(w.get(), official, 3, 1, QStringLiteral("150"), QStringLiteral("12"));
        // Set by hand, so that the save has something to take back: standings marked as built must
        // be built again after a new result.
        f.standings->StandingsBuilt = FlagTrue;
        click(button(w.get(), "cmdSave"));
        QCOMPARE(f.pool->LastResultRace, qint16(0));
        QCOMPARE(f.standings->StandingsBuilt, FlagFalse);
        QVERIFY(f.announced(QStringLiteral("resultsChanged")) > 0);
        // The results file opens with the index of the last raced race, here 0, followed by a
        // block for each race up to it.
        QStringList lines{QStringLiteral("0")};
        lines << block(official, QStringLiteral("150"), 3, 1, 12);
        QCOMPARE(f.bytes(files::Results), crlf(lines));
        QVERIFY(button(w.get(), "cmdClear")->isEnabled()); // race 0 is now the last raced
        click(button(w.get(), "cmdOK"));
    }

    // The standings are computed from the pool the window has just filled, so the points below
    // check the picks and the result together.
    BuildStandings(*f.pool, *f.standings);
    const auto& race0 = f.standings->StandingTable[0];
    // A: places 3..8 (80+70+60+50+40+30), half-way 20, lap 10, cars 5.
    QCOMPARE(race0[0].Member, qint16(0));
    // The six places bring 330 points, and 20, 10 and 5 on top of them make 365.
    QCOMPARE(race0[0].TotalPoints, 365.0);
    // B: places 1, 2, 7 and 8 (100+90+40+30).
    QCOMPARE(race0[1].Member, qint16(1));
    // B has no bonus to add: the half-way leader is 4 against 3, the lap leader 2 against 1 and
    // the cars 0 against 12. The four places alone make 260.
    QCOMPARE(race0[1].RacePoints, qint16(260));

    // The next results window opens on the race after the saved one.
    auto w = openWindow(f, 1);
    QCOMPARE(list(w.get(), "lstRaces")->currentIndex(), 1);
    // The label counts races from 1, so index 1 reads as race 2.
    QCOMPARE(find<QLabel>(w.get(), QStringLiteral("lblRaceNum"))->text(),
             QStringLiteral("2 - Sunday, Feb 25 1996"));
}

// Keys one member's picks from the first place on: a driver's first letter on
// each place, Tab to the next, then the speed, the leaders and the cars.
void keyPicksByKeyboard(const QString& initials, const QString& speed, const QString& half,
                        const QString& lap, const QString& cars) {
    // Starts at the driver list wherever the focus was. The string needs one initial for each
    // scored place: after the last one, Tab leaves the places and lands in the speed box, which is
    // checked below.
    tabTo(QStringLiteral("lstDrivers"));
    for (int k = 0; k < initials.size(); ++k) {
        type(initials.mid(k, 1));
        press(Qt::Key_Tab);
    }
    // A failed QCOMPARE leaves only this helper. The calling test runs on, already marked as
    // failed.
    QCOMPARE(focused()->objectName(), QStringLiteral("txtSpeed"));
    // Selecting all first makes the typed number replace what the box shows instead of joining it.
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
    Fixture f(10, 3, 2);
    f.pool->HalfWayPoints = 20;
    f.pool->LapLeaderPoints = 10;
    f.pool->LeadLapPoints = 5;
    // The invented names start with different letters, so one keystroke is enough to pick a
    // driver.
    nameInventedPool(*f.pool);
    writePoolFiles(f.dir.path(), *f.pool);
    // Rollo, Marek, Dusty, Cass, Wade, Lanny, Hollis, Tobin, Jory, Buck: one initial each.
    const QString initialsA = QStringLiteral("CMRDWLHTMR");
    const std::array<int, 10> picksA{3, 1, 0, 2, 4, 5, 6, 7, 1, 0};
    const QString initialsB = QStringLiteral("MCHHHHHTLL");
    const std::array<int, 10> picksB{1, 3, 6, 6, 6, 6, 6, 7, 5, 5};
    {
        auto w = openWindow(f, 0);
        // The picks window starts on the member box and the results window, further down, on the
        // race box; the tour by keyboard begins from there.
        QCOMPARE(focused(), list(w.get(), "lstMembers"));
        // The speed is typed with a decimal comma, and the file must still hold it with a point,
        // as 145.5.
        keyPicksByKeyboard(initialsA, QStringLiteral("145,5"), QStringLiteral("C"),
                           QStringLiteral("M"), QStringLiteral("12"));
        for (int k = 0; k < 10; ++k)
            QCOMPARE(driverLabel(w.get(), k)->text(), f.pool->DriverName[at(picksA[at(k)])]);
        tabTo(QStringLiteral("lstMembers"));
        // One step down in the closed list is a member switch like any other, so the first
        // member's picks are stored by it.
        press(Qt::Key_Down);
        QCOMPARE(w->currentMember(), qint16(1));
        QCOMPARE(f.bytes(QStringLiteral("00000000.PRD")),
                 predictionFile({block(picksA, QStringLiteral("145.5"), 3, 1, 12)}, 10));

        keyPicksByKeyboard(initialsB, QStringLiteral("151"), QStringLiteral("W"),
                           QStringLiteral("D"), QStringLiteral("0"));
        tabTo(QStringLiteral("cmdOK"));
        // Space presses the focused button, which stands in for the click on OK.
        press(Qt::Key_Space);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(f.bytes(QStringLiteral("00000001.PRD")),
                 predictionFile({block(picksB, QStringLiteral("151"), 4, 2, 0)}, 10));
    }
    {
        auto w = openWindow(f, 1);
        QCOMPARE(focused(), list(w.get(), "lstRaces"));
        // These initials give 1 3 0 2 4 5 6 7 8 9, the official order compared with the file at
        // the end.
        keyPicksByKeyboard(QStringLiteral("MCRDWLHTJB"), QStringLiteral("150.25"),
                           QStringLiteral("C"), QStringLiteral("M"), QStringLiteral("12"));
        tabTo(QStringLiteral("cmdSave"));
        press(Qt::Key_Space);
        // Save leaves the window open and confirms in the status line. The OK that follows then
        // has nothing left to store and just closes.
        QCOMPARE(find<QLabel>(w.get(), QStringLiteral("lblStatus"))->text(),
                 QStringLiteral("The results of race 1 are saved."));
        tabTo(QStringLiteral("cmdOK"));
        press(Qt::Key_Space);
        QCOMPARE(w->result(), int(QDialog::Accepted));
    }
    const std::array<int, 10> official{1, 3, 0, 2, 4, 5, 6, 7, 8, 9};
    QStringList lines{QStringLiteral("0")};
    lines << block(official, QStringLiteral("150.25"), 3, 1, 12);
    QCOMPARE(f.bytes(files::Results), crlf(lines));
    QCOMPARE(f.pool->LastResultRace, qint16(0));
    QVERIFY(f.announced(QStringLiteral("resultsChanged")) > 0);
    QVERIFY(f.messages.messages.isEmpty());
}

// Only the 5th place and the two leaders vary, each with its points and its pick. A pick set to
// "(none)" matters only where the points are above 0.
void TestResultsPredict::saveNeedsEveryScoredPick_data() {
    QTest::addColumn<int>("fifthPoints");
    QTest::addColumn<int>("fifthPick");
    QTest::addColumn<int>("halfPoints");
    QTest::addColumn<int>("halfPick");
    QTest::addColumn<int>("lapPoints");
    QTest::addColumn<int>("lapPick");
    QTest::addColumn<bool>("saveEnabled");
    // The default pool has drivers 0 to 11, so 12 is "(none)".
    const int none = 12;
    QTest::newRow("every scored pick set") << 60 << 4 << 20 << 1 << 10 << 2 << true;
    QTest::newRow("scored position (none)") << 60 << none << 20 << 1 << 10 << 2 << false;
    QTest::newRow("unscored position (none)") << 0 << none << 20 << 1 << 10 << 2 << true;
    QTest::newRow("scored half-way leader (none)") << 60 << 4 << 20 << none << 10 << 2 << false;
    QTest::newRow("unscored half-way leader (none)") << 60 << 4 << 0 << none << 10 << 2 << true;
    QTest::newRow("scored lap leader (none)") << 60 << 4 << 20 << 1 << 10 << none << false;
    QTest::newRow("unscored lap leader (none)") << 60 << 4 << 20 << 1 << 0 << none << true;
    // 14 lies past the end of the list, unlike 12, and still has to count as a missing pick.
    QTest::newRow("driver no longer on the list") << 60 << 14 << 20 << 1 << 10 << 2 << false;
}

// The rule is the same for picks and results, so each row is stored in the pool as one or the
// other and the window is opened on it.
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
        // Without points for the lead lap the cars box and its panel are hidden, which is checked
        // below.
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
        // Nothing to store yet: Save waits for a change; OK follows the rule.
        QVERIFY(!button(w.get(), "cmdSave")->isEnabled());
        // OK does not wait for a change, so it shows at once whether the stored picks are
        // complete.
        QCOMPARE(button(w.get(), "cmdOK")->isEnabled(), saveEnabled);
        // A new speed is a change that touches no driver, so Save now depends on the scored picks
        // alone.
        typeInto(box(w.get(), "txtSpeed"), QStringLiteral("151"));
        // The driver list lies over the row under the pointer, so it is brought to the 1st place
        // before the 5th is looked at.
        hover(driverLabel(w.get(), 0));
        QCOMPARE(button(w.get(), "cmdSave")->isEnabled(), saveEnabled);
        QCOMPARE(positionPanel(w.get(), 4)->isVisible(), fifthPoints > 0);
        QCOMPARE(driverLabel(w.get(), 4)->isVisible(), fifthPoints > 0);
        QCOMPARE(list(w.get(), "lstHalf")->isVisible(), halfPoints > 0);
        QCOMPARE(find<QWidget>(w.get(), QStringLiteral("pnlHalf"))->isVisible(), halfPoints > 0);
        QCOMPARE(list(w.get(), "lstLap")->isVisible(), lapPoints > 0);
        QCOMPARE(find<QWidget>(w.get(), QStringLiteral("pnlLap"))->isVisible(), lapPoints > 0);
        QVERIFY(!box(w.get(), "txtCars")->isVisible());
        QVERIFY(!find<QWidget>(w.get(), QStringLiteral("pnlLeadLap"))->isVisible());
        // An index outside 0 to 11 has no name to show, so both 12 and 14 read as "(none)".
        if (fifthPoints > 0)
            QCOMPARE(driverLabel(w.get(), 4)->text(), fifthPick >= 0 && fifthPick < 12
                                                          ? pool.DriverName[at(fifthPick)]
                                                          : QStringLiteral("(none)"));
        // Hidden values stay as they were.
        const qint16 stored = mode == 0 ? pool.PredPlace[0][4][0] : pool.ResultPlace[0][4];
        QCOMPARE(int(stored), fifthPick);
    }
}

// A stored value the boxes would not take (from a file edited by hand) is
// shown as it is, and Save refuses it, naming the box, until it is mended.
void TestResultsPredict::numbersRefusedOnSave_data() {
    // Each row spoils one number and leaves the other valid, so the message and the focus can
    // point to only one box.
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
        // The lead lap needs points here, or the cars box would be hidden and could not be the one
        // refused.
        f.pool->LeadLapPoints = 5;
        setPicks(*f.pool, 0, 0, Ascending);
        f.pool->PredSpeed[0][0] = speed;
        f.pool->PredLeadLap[0][0] = static_cast<qint16>(cars);
        // LastResultRace is left alone, so race 0 still counts as not raced: both windows open on
        // it, and saving picks asks no question about standings.
        setResult(*f.pool, 0, Ascending, speed, 12, 12, cars);
        writePoolFiles(f.dir.path(), *f.pool);
        const auto files = f.snapshot();
        auto w = openWindow(f, mode);
        hover(driverLabel(w.get(), 0));
        // A valid change of driver, so that Save is on and the number is the one thing left to
        // refuse.
        choose(list(w.get(), "lstDrivers"), 11);
        for (const char* command : {"cmdSave", "cmdOK"}) {
            f.messages.clear();
            click(button(w.get(), command));
            QCOMPARE(f.messages.messages.size(), 1);
            QVERIFY2(f.messages.messages.first().text.contains(named),
                     qPrintable(f.messages.messages.first().text));
            QCOMPARE(f.messages.beeps, 1);
            QVERIFY(w->isVisible());
            // The focus goes to the box at fault, ready for the correction.
            QCOMPARE(focused()->objectName(), box);
            QCOMPARE(f.snapshot(), files);
        }
        // Memory still holds driver 0 in 1st place: a refusal must not let the valid part of the
        // edit through.
        QCOMPARE(mode == 0 ? f.pool->PredPlace[0][0][0] : f.pool->ResultPlace[0][0], qint16(0));

        // Mended, the same Save stores.
        typeInto(find<QLineEdit>(w.get(), box), QStringLiteral("12"));
        f.messages.clear();
        click(button(w.get(), "cmdSave"));
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(mode == 0 ? f.pool->PredPlace[0][0][0] : f.pool->ResultPlace[0][0], qint16(11));
    }
}

// The member switch stores exactly what Save would: nothing when nothing
// changed, the picks when Save would take them, and for edits Save refuses it
// asks whether to keep editing (the default) or discard them.
void TestResultsPredict::switchingMembersStoresWhatSaveWould_data() {
    QTest::addColumn<bool>("edit");     // a pick is changed before the switch
    QTest::addColumn<bool>("complete"); // the member's picks were complete before
    QTest::addColumn<bool>("discard");  // the answer to the question, when asked
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("switched");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("status");
    // This member has no picks at all, so Save would not take them. As nothing was edited, the
    // switch must still go through without a question.
    QTest::newRow("nothing edited: no store, no word of saving")
        << false << false << false << false << true << false << QString();
    QTest::newRow("complete edit: stored as Save stores it")
        << true << true << false << false << true << true
        << QStringLiteral("Member 2's picks were saved before showing Member 3's.");
    // The edit fills the 3rd place, so the list of missing places has a gap there.
    QTest::newRow("incomplete edit, keep editing")
        << true << false << false << true << false << false
        << QStringLiteral("Choose a driver for 1st, 2nd and 4th to 10th to save.");
    // Member 3 has no picks in any row, so all ten places are asked for once that member is shown.
    QTest::newRow("incomplete edit, discarded")
        << true << false << true << true << true << false
        << QStringLiteral("Member 2's changes were discarded before showing Member 3's. Choose "
                          "a driver for 1st to 10th to save.");
}

void TestResultsPredict::switchingMembersStoresWhatSaveWould() {
    QFETCH(bool, edit);
    QFETCH(bool, complete);
    QFETCH(bool, discard);
    Fixture f(8, 4, 3);
    // Member indexes count from 0, so the window opens on the one called Member 2, and the button
    // leads to Member 3.
    f.pool->DefaultMember = 1;
    if (complete)
        setPicks(*f.pool, 0, 1, {0, 1, 2, 3, 4, 5, 6, 7, 0, 1});
    writePoolFiles(f.dir.path(), *f.pool);
    const auto files = f.snapshot();
    // Writing the pool files may leave its own entries in the history, so the later count is
    // compared with this one and not with 0.
    const int historyBefore = f.folder->history().undoable().size();
    auto w = openWindow(f, 0);
    QCOMPARE(w->currentMember(), qint16(1));
    if (edit) {
        hover(driverLabel(w.get(), 2));
        choose(list(w.get(), "lstDrivers"), 6);
    }
    // An edit to incomplete picks does not light Save, though it is still something the switch
    // could lose.
    QCOMPARE(button(w.get(), "cmdSave")->isEnabled(), edit && complete);
    // The row's answer is meant for the one question expected; the plain answer set next is No.
    f.messages.answers = {discard};
    f.messages.answer = false;

    click(button(w.get(), "cmdNextMember"));
    QFETCH(bool, asked);
    QCOMPARE(f.messages.messages.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(f.messages.messages.first().text,
                 QStringLiteral("Member 2's picks are not saved: Choose a driver for 1st, 2nd "
                                "and 4th to 10th to save. Discard the changes to them and show "
                                "Member 3's picks?"));
    QFETCH(bool, switched);
    QCOMPARE(w->currentMember(), qint16(switched ? 2 : 1));
    QCOMPARE(list(w.get(), "lstMembers")->currentIndex(), switched ? 2 : 1);
    QFETCH(bool, stored);
    QCOMPARE(f.snapshot() != files, stored);
    // The 3rd place of Member 2 holds 6 if the edit was stored. Otherwise it is still 2 from the
    // complete picks, or 8, which is "(none)" with eight drivers.
    QCOMPARE(f.pool->PredPlace[0][2][1], qint16(stored ? 6 : complete ? 2 : 8));
    // The history holds only a change that was stored.
    QCOMPARE(f.folder->history().undoable().size(), historyBefore + (stored ? 1 : 0));
    QFETCH(QString, status);
    const QString shown = find<QLabel>(w.get(), QStringLiteral("lblStatus"))->text();
    // The first row expects no fixed text, only that the status line does not speak of saving.
    if (status.isEmpty())
        QVERIFY2(!shown.contains(QStringLiteral("saved")), qPrintable(shown));
    else
        QVERIFY2(shown.startsWith(status), qPrintable(shown));
    if (!switched) // the edit is still there, for Save once it is complete
        QCOMPARE(driverLabel(w.get(), 2)->text(), f.pool->DriverName[6]);
}

void TestResultsPredict::savingAnEarlierRaceKeepsLaterRaces() {
    Fixture f;
    // Speed and cars grow with the race, 150, 151, 152 and 10, 11, 12, so a block written for the
    // wrong race would show in the file.
    for (int r = 0; r < 3; ++r)
        setResult(*f.pool, r, Ascending, 150 + r, 1, 2, 10 + r);
    f.pool->LastResultRace = 2;
    writePoolFiles(f.dir.path(), *f.pool);
    auto w = openWindow(f, 1);
    // The window opens on the race after the last raced one, so two steps back lead to index 1.
    QCOMPARE(list(w.get(), "lstRaces")->currentIndex(), 3);
    QTest::mouseClick(button(w.get(), "cmdPrevious"), Qt::LeftButton);
    QTest::mouseClick(button(w.get(), "cmdPrevious"), Qt::LeftButton);
    QCOMPARE(list(w.get(), "lstRaces")->currentIndex(), 1);
    hover(driverLabel(w.get(), 0));
    choose(list(w.get(), "lstDrivers"), 11);
    click(button(w.get(), "cmdSave"));

    // The last raced race stays 2. Were it set to the race just saved, race 2 would drop out of
    // the results.
    QCOMPARE(f.pool->LastResultRace, qint16(2));
    QStringList lines{QStringLiteral("2")};
    lines << block(Ascending, QStringLiteral("150"), 1, 2, 10);
    std::array<int, 10> changed = Ascending;
    changed[0] = 11;
    // Only the first place of the middle race differs from what was stored; the races on both
    // sides must come out as they went in.
    lines << block(changed, QStringLiteral("151"), 1, 2, 11);
    lines << block(Ascending, QStringLiteral("152"), 1, 2, 12);
    QCOMPARE(f.bytes(files::Results), crlf(lines));
    QVERIFY(f.announced(QStringLiteral("resultsChanged")) > 0);
}

void TestResultsPredict::saveShowsTheHourglass_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("blocked");
    QTest::newRow("picks saved") << 0 << false;
    QTest::newRow("results saved") << 1 << false;
    QTest::newRow("picks, file blocked") << 0 << true;
    QTest::newRow("results, file blocked") << 1 << true;
}

// The pointer has to be an hourglass while the save runs and an arrow again when a message appears
// or the window is done. It can only be seen from inside the save, so a watch notes its shape at
// those moments.
void TestResultsPredict::saveShowsTheHourglass() {
    QFETCH(int, mode);
    QFETCH(bool, blocked);
    Fixture f;
    setResult(*f.pool, 0, Ascending, 150, 1, 2, 12);
    // With race 0 raced, both windows open on the next race. The picks saved there belong to a
    // race without results, so no question comes up.
    f.pool->LastResultRace = 0;
    setPicks(*f.pool, 0, 0, Ascending);
    // The file to block depends on the mode, since picks and results are stored in different ones.
    if (blocked)
        f.blockFile(mode == 0 ? QStringLiteral("00000000.PRD") : files::Results);
    PointerWatch watch;
    // The context is built by hand because the watch has to take the place of the fixture's
    // message recorder.
    AppContext context{*f.pool, *f.standings, f.dir.path(), watch};
    context.changes = f.changes.get();
    // Declared after the watch and the context, so it is destroyed before both of them.
    ResultsPredict w(context, entryMode(mode));
    watch.window = &w;
    // Listening to the folder's announcer lets the watch note the pointer at the moment something
    // is stored.
    watch.listen(f.folder->announcer());
    w.show();
    keyPicks(&w, Ascending, 0, 0, QStringLiteral("140"), QStringLiteral("3"));
    click(find<QToolButton>(&w, QStringLiteral("cmdSave")));

    if (blocked) {
        QVERIFY(!watch.message.isEmpty());
        QCOMPARE(watch.atMessage, Qt::ArrowCursor);
        // Nothing is stored when the file is blocked, so no hourglass may have been noted for that
        // moment.
        QCOMPARE(watch.atStored, Qt::BlankCursor);
    } else {
        QVERIFY2(watch.message.isEmpty(), qPrintable(watch.message));
        QCOMPARE(watch.atStored, Qt::WaitCursor);
    }
    // Whether the save worked or failed, the window's own pointer must be the arrow again.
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

// A failed write has to leave things as if Save had not been clicked: memory, standings and
// announcements unchanged, and the form still filled in.
void TestResultsPredict::writeFailureKeepsWindowAndEdits() {
    QFETCH(int, mode);
    QFETCH(QString, button);
    QFETCH(QString, file);
    Fixture f;
    f.blockFile(file);
    auto w = openWindow(f, mode);
    keyPicks(w.get(), Ascending, 0, 0, QStringLiteral("140"), QStringLiteral("3"));
    // Marked as built beforehand, so the check below can tell whether the failed save threw the
    // standings away.
    f.standings->StandingsBuilt = FlagTrue;
    // The column called button hides the helper of that name inside this test, so the button is
    // found directly.
    click(find<QToolButton>(w.get(), button));

    QCOMPARE(f.messages.messages.size(), 1);
    QVERIFY2(f.messages.messages.first().text.contains(file),
             qPrintable(f.messages.messages.first().text));
    QCOMPARE(f.messages.messages.first().title, MessageTitle);
    QVERIFY(w->isVisible());
    QCOMPARE(f.pool->LastResultRace, qint16(-1));
    QCOMPARE(f.announced(QStringLiteral("resultsChanged")), 0);
    // Memory keeps what is stored; the window keeps the edits for another try.
    QCOMPARE(mode == 0 ? f.pool->PredSpeed[0][0] : f.pool->ResultSpeed[0], 0.0);
    QCOMPARE(mode == 0 ? f.pool->PredPlace[0][3][0] : f.pool->ResultPlace[0][3], qint16(12));
    QCOMPARE(f.standings->StandingsBuilt, FlagTrue);
    QCOMPARE(box(w.get(), "txtSpeed")->text(), QStringLiteral("140"));
    QCOMPARE(driverLabel(w.get(), 3)->text(), QStringLiteral("Driver 4"));
    QCOMPARE(find<QLabel>(w.get(), QStringLiteral("lblStatus"))->text(),
             QStringLiteral("Not saved."));
    // The form still differs from what is stored, so Save stays on for another try.
    QVERIFY(find<QToolButton>(w.get(), QStringLiteral("cmdSave"))->isEnabled());
}

// The folder's sync after the new file took its name fails, and so does
// putting the old one back: the picks are in place and the next start reads
// them, so the window says they are saved, and what the disk did.
void TestResultsPredict::savedButTheDiskFailedAfter() {
    Fixture f;
    bool renamed = false;
    // Returning 0 lets an operation through, and another value makes it fail with that error. The
    // first rename of the picks file succeeds; from then on everything fails, including the
    // attempt to rename the old file back.
    f.fs->fault = [&](const QString& op, const QString& name) {
        if (op == QLatin1String("rename") && name == QLatin1String("00000000.PRD") && !renamed) {
            renamed = true;
            return 0;
        }
        return renamed ? EROFS : 0;
    };
    auto w = openWindow(f, 0);
    keyPicks(w.get(), Ascending, 0, 0, QStringLiteral("140"), QStringLiteral("3"));
    click(find<QToolButton>(w.get(), QStringLiteral("cmdSave")));
    const QString said = QStringLiteral(
        "Member 1's picks are saved, but the disk reported a problem (Read-only file system) "
        "after 00000000.PRD was put in place: it may not survive a power cut. Save again once "
        "the disk works.");
    QCOMPARE(find<QLabel>(w.get(), QStringLiteral("lblStatus"))->text(), said);
    // The same sentence goes to the status line and into one message, so the problem is seen even
    // by someone who does not look at the window's edge.
    QCOMPARE(f.messages.messages.size(), 1);
    QCOMPARE(f.messages.messages.first().text, said);
    // Memory has to follow the disk: the new file is in place, so the new speed counts as stored
    // in spite of the error.
    QCOMPARE(f.pool->PredSpeed[0][0], 140.0);
    // The lambda would go on answering EROFS, so it is removed before the pool is read back from
    // disk.
    f.fs->fault = nullptr;
    QCOMPARE(f.reload()->PredSpeed[0][0], 140.0);
}

void TestResultsPredict::failedMemberSwitchStaysWithMember() {
    Fixture f;
    setPicks(*f.pool, 0, 0, Ascending); // complete, so the switch stores
    f.blockFile(QStringLiteral("00000000.PRD"));
    auto w = openWindow(f, 0);
    hover(driverLabel(w.get(), 0));
    choose(list(w.get(), "lstDrivers"), 5);
    keyTo(list(w.get(), "lstMembers"), 1);
    QCOMPARE(f.messages.messages.size(), 1);
    QVERIFY(f.messages.messages.first().text.contains(QStringLiteral("00000000.PRD")));
    // The member box has already moved when the write fails, so the window has to put it back on
    // the member whose picks it still shows.
    QCOMPARE(list(w.get(), "lstMembers")->currentIndex(), 0);
    QCOMPARE(w->currentMember(), qint16(0));
    QCOMPARE(driverLabel(w.get(), 0)->text(), QStringLiteral("Driver 6"));
}

// How a window can be left without saving.
enum class Leave { Cancel, Escape, Close };

// All three ways should end in the same question and the same result. Escape goes to whichever
// widget has the focus, as a real key would.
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
    // The way out travels as a plain int and is cast back in the test, which spares declaring the
    // enum as a metatype for the data table.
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
    // A full copy, because the window works on f.pool itself and the comparison needs the values
    // from before.
    const auto stored = std::make_unique<PoolData>(*f.pool);
    f.standings->StandingsBuilt = FlagTrue;
    {
        auto w = openWindow(f, mode);
        click(button(w.get(), "cmdPrevious")); // both open on the coming race
        hover(driverLabel(w.get(), 4));
        choose(list(w.get(), "lstDrivers"), 2);
        typeInto(box(w.get(), "txtSpeed"), QStringLiteral("133.25"));
        // The step to the next race does not store the first race's edits; they have to be held by
        // the window and dropped together with those made here.
        click(button(w.get(), "cmdNext"));
        hover(driverLabel(w.get(), 1));
        choose(list(w.get(), "lstDrivers"), 6);
        // Leaving with edits asks whether to discard them. No answer is set in this test, so it
        // relies on the recorder agreeing by default.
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
    QCOMPARE(f.standings->StandingsBuilt, FlagTrue);

    auto again = openWindow(f, mode);
    click(button(again.get(), "cmdPrevious")); // both open on the coming race
    QCOMPARE(driverLabel(again.get(), 4)->text(), QStringLiteral("Driver 5"));
    // The picks were filled without a speed, so their box shows 0, while the result was given 150.
    // Neither may show the discarded 133.25.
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
        // The second member gets the same picks, so that clearing the first one's can be seen to
        // leave them alone.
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
        click(button(w.get(), "cmdPrevious")); // both open on the coming race
        QCOMPARE(list(w.get(), "lstRaces")->currentIndex(), 0);
        QVERIFY(!button(w.get(), "cmdSave")->isEnabled()); // nothing changed yet
        QVERIFY(button(w.get(), "cmdOK")->isEnabled());
        // The button empties the form only. What the pool and the files hold is compared after it
        // and must be unchanged.
        click(button(w.get(), "cmdClear"));

        for (int k = 0; k < 10; ++k)
            QCOMPARE(driverLabel(w.get(), k)->text(), QStringLiteral("(none)"));
        // Index 12 is "(none)", behind the twelve drivers.
        QCOMPARE(list(w.get(), "lstHalf")->currentIndex(), 12);
        QCOMPARE(box(w.get(), "txtSpeed")->text(), QStringLiteral("0"));
        // A member's picks cleared are stored as "no picks"; a result needs its drivers.
        QCOMPARE(button(w.get(), "cmdSave")->isEnabled(), mode == 0);
        QCOMPARE(button(w.get(), "cmdOK")->isEnabled(), mode == 0);
        // Nothing is stored, in memory or on disk, until the window stores it.
        QVERIFY(f.pool->PredPlace == stored->PredPlace);
        QVERIFY(f.pool->ResultPlace == stored->ResultPlace);
        QCOMPARE(f.snapshot(), files);
        // A cleared result cannot be saved, so there is nothing more to try in this mode.
        if (mode == 1)
            continue;

        // The member switch stores the cleared picks, and only the shown member's,
        // once the organiser confirms rewriting a raced race's picks.
        choose(list(w.get(), "lstMembers"), 1);
        // Race 0 has results, so the switch asks once before it stores. The recorder's default
        // answer lets it go on.
        QCOMPARE(f.messages.messages.size(), 1);
        QVERIFY(f.messages.messages.first().text.startsWith(
            QStringLiteral("Race 1 \"Race 1\" already has results.")));
        const PoolData& p = *f.pool;
        QCOMPARE(p.PredPlace[0][0][0], qint16(12));
        QCOMPARE(p.PredSpeed[0][0], 0.0);
        QCOMPARE(p.PredLeadLap[0][0], qint16(0));
        QCOMPARE(p.PredHalfWay[0][0], qint16(12));
        QCOMPARE(p.ResultPlace[0][0], qint16(0));  // the result is untouched
        QCOMPARE(p.PredPlace[0][0][1], qint16(0)); // and so are the other members' picks
        // The file must read as that of a member without picks, not keep a block with the old
        // speed or cars.
        QCOMPARE(f.bytes(QStringLiteral("00000000.PRD")), predictionFile({emptyBlock(12)}, 12));
    }
}

// Picks of a race that has results rewrite standings already shown: Save
// asks first, naming the race and the member's standing before and after, and
// stores nothing on No.
void TestResultsPredict::savingPicksOfARacedRaceAsksFirst_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps what is stored") << false;
    QTest::newRow("Yes stores the picks") << true;
}

// The question must state the standing that would really follow, so the points are chosen to
// change by a known amount while the rank stays.
void TestResultsPredict::savingPicksOfARacedRaceAsksFirst() {
    QFETCH(bool, yes);
    Fixture f(12, 4, 2);
    setResult(*f.pool, 0, Ascending, 150, 12, 12, 0);
    setPicks(*f.pool, 0, 0, Ascending);                      // 550 points, 1st
    // With 100, 90 and so on down to 10 the full set is worth 550. Swapping the first two places
    // loses 100 and 90, which leaves 360.
    setPicks(*f.pool, 0, 1, {1, 0, 2, 3, 4, 5, 6, 7, 8, 9}); // 360 points, 2nd
    f.pool->LastResultRace = 0;
    writePoolFiles(f.dir.path(), *f.pool);
    const auto files = f.snapshot();
    auto w = openWindow(f, 0);
    QCOMPARE(list(w.get(), "lstRaces")->currentIndex(), 1); // the coming race
    click(button(w.get(), "cmdPrevious"));
    hover(driverLabel(w.get(), 0));
    // Member 1 drops from 550 to 450, still ahead of 360, so the question reads 1st both before
    // and after.
    choose(list(w.get(), "lstDrivers"), 11); // the winner's 100 points lost
    f.messages.answers = {yes};
    click(button(w.get(), "cmdSave"));
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral(
                 "Race 1 \"Race 1\" already has results. Saving these picks rewrites standings "
                 "that may have been shared: Member 1's standing after race 1 changes from 1st "
                 "with 550 points to 1st with 450 points. Save them anyway?")});
    // The files may differ only after a Yes; the check fails both when a No stores and when a Yes
    // does not.
    QCOMPARE(f.snapshot() == files, !yes);
    QCOMPARE(f.pool->PredPlace[0][0][0], qint16(yes ? 11 : 0));
    QCOMPARE(button(w.get(), "cmdSave")->isEnabled(), !yes); // the edit stays for another try
}

// Clear Picks on the last raced race, then Cancel: the standings still come
// from the stored result, so a member without picks cannot lead them.
void TestResultsPredict::clearedResultCancelledKeepsTheStandings() {
    Fixture f(12, 4, 2);
    setResult(*f.pool, 0, Ascending, 150, 12, 12, 0);
    setPicks(*f.pool, 0, 0, Ascending);
    f.pool->LastResultRace = 0;
    writePoolFiles(f.dir.path(), *f.pool);
    BuildStandings(*f.pool, *f.standings);
    // Copied by value, because the table is built again below and a reference would then be
    // compared with itself.
    const StandingRow leader = f.standings->StandingTable[0][0];
    QCOMPARE(leader.Member, qint16(0));
    {
        auto w = openWindow(f, 1);
        click(button(w.get(), "cmdPrevious"));
        click(button(w.get(), "cmdClear"));
        click(button(w.get(), "cmdCancel"));
        // Cancel asks before it drops the cleared form, and it must be the only question.
        QCOMPARE(f.messages.texts(),
                 QStringList{QStringLiteral("Discard the changes made in this window?")});
    }
    // Built anew from the pool. Had the cleared form reached it, Member 1 would have lost the
    // points that are compared next.
    BuildStandings(*f.pool, *f.standings);
    QCOMPARE(f.standings->StandingTable[0][0].Member, qint16(0));
    QCOMPARE(f.standings->StandingTable[0][0].TotalPoints, leader.TotalPoints);
    QCOMPARE(f.standings->StandingTable[0][1].Member, qint16(1));
    QCOMPARE(f.standings->StandingTable[0][1].TotalPoints, 0.0);
}

// With the pool open read-only, members can still be looked through; the
// title says read-only, Save and OK are off with a tooltip naming who holds
// the pool, and no file changes.
void TestResultsPredict::readOnlyPoolStoresNothing() {
    Fixture f;
    setPicks(*f.pool, 0, 0, Ascending);
    setPicks(*f.pool, 0, 1, {7, 6, 5, 4, 3, 2, 1, 0, 7, 6});
    writePoolFiles(f.dir.path(), *f.pool);
    const auto files = f.snapshot();
    // Set before the window opens, since the title checked first has to show it.
    f.folder->setReadOnly(true, QStringLiteral("This pool is open read-only because another "
                                               "Tallomo holds it: ann on desk-7."));
    auto w = openWindow(f, 0);
    QCOMPARE(w->windowTitle(), QStringLiteral("Member Predictions (read-only)"));
    QVERIFY(find<QLabel>(w.get(), QStringLiteral("lblStatus"))->text().contains("read-only"));
    hover(driverLabel(w.get(), 0));
    choose(list(w.get(), "lstDrivers"), 5);
    // An edit would normally change the status line; here the reason nothing can be saved must
    // stay in view.
    QVERIFY(find<QLabel>(w.get(), QStringLiteral("lblStatus"))->text().contains("read-only"));
    // The edit made above is dropped by the switch without a question, because a pool that cannot
    // be saved offers nothing to keep it for.
    choose(list(w.get(), "lstMembers"), 1);
    QVERIFY(f.messages.messages.isEmpty());
    // Member 2's first pick is driver 7, whose default name counts from 1.
    QCOMPARE(driverLabel(w.get(), 0)->text(), QStringLiteral("Driver 8"));
    hover(driverLabel(w.get(), 1));
    choose(list(w.get(), "lstDrivers"), 2);
    for (const char* command : {"cmdSave", "cmdOK"}) {
        QVERIFY(!button(w.get(), command)->isEnabled());
        // The tooltip repeats the reason given to the folder and adds that nothing can be saved,
        // so a disabled button explains itself.
        QCOMPARE(button(w.get(), command)->toolTip(),
                 QStringLiteral("This pool is open read-only because another Tallomo holds it: "
                                "ann on desk-7. Nothing can be saved."));
    }
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(f.snapshot(), files);
    QCOMPARE(f.pool->PredPlace[0][0][0], qint16(0));
}

// Pictures of both modes for the manual, when TALLOMO_SCREENSHOTS names a folder.
void TestResultsPredict::screenshots() {
    // Without the variable the test is skipped and not failed, so an ordinary run writes no
    // pictures.
    const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the pictures");
    Fixture f(43, 31, 25);
    nameInventedPool(*f.pool);
    f.pool->HalfWayPoints = 20;
    f.pool->LapLeaderPoints = 10;
    f.pool->LeadLapPoints = 5;
    // The picks open on the coming race, race 3 once two races have results.
    setPicks(*f.pool, 2, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    f.pool->PredHalfWay[2][0] = 1;
    f.pool->PredLapLeader[2][0] = 0;
    f.pool->PredLeadLap[2][0] = 12;
    setResult(*f.pool, 0, {1, 0, 2, 3, 5, 4, 10, 7, 9, 8}, 154.308, 1, 1, 17);
    // The speed and cars passed here are 0 and are replaced by the two lines that follow.
    setResult(*f.pool, 1, {4, 2, 1, 8, 11, 15, 13, 3, 12, 14}, 0, 4, 4, 0);
    f.pool->ResultSpeed[1] = 125.738;
    f.pool->ResultLeadLap[1] = 9;
    f.pool->LastResultRace = 0;

    for (int mode : {0, 1}) {
        // A window opens on the race after the last raced one. With 1 the picks open on race 3,
        // filled in above; with 0 the results open on race 2, whose values are in the pool
        // already, so the picture shows a full form.
        f.pool->LastResultRace = static_cast<qint16>(mode == 0 ? 1 : 0);
        auto w = openWindow(f, mode);
        w->move(40, 40);
        if (mode == 0) { // the status line says what Save stored
            // Changing the speed gives Save something to store, and its confirmation is then in
            // the picture.
            typeInto(box(w.get(), "txtSpeed"), QStringLiteral("145.5"));
            click(button(w.get(), "cmdSave"));
        }
        hover(driverLabel(w.get(), 3));
        // Gives the window time to move the list and paint itself before it is measured and
        // grabbed.
        QTest::qWait(200);
        // The list covers exactly the hovered row, and every shown pick fits its label.
        QCOMPARE(list(w.get(), "lstDrivers")->geometry().topLeft(),
                 driverLabel(w.get(), 3)->geometry().topLeft());
        for (int k = 0; k < 10; ++k) {
            const QLabel* label = driverLabel(w.get(), k);
            // The indent takes away from the width left for the text, so it is subtracted before
            // the name is measured in the label's own font.
            const int room = label->contentsRect().width() - label->indent();
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= room,
                     qPrintable(label->text()));
        }
        const QString file = QDir(out).filePath(mode == 0 ? QStringLiteral("entry-picks.png")
                                                          : QStringLiteral("entry-results.png"));
        // The save returns false if the file cannot be written, for instance when the folder does
        // not exist, and the test then fails.
        QVERIFY(w->grab().save(file));
    }
}

QTEST_MAIN(TestResultsPredict)
#include "tst_resultspredict.moc"
