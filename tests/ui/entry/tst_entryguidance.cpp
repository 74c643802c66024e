// The entry window guiding the user: a result that puts one driver in two
// places is refused by name, a pick kept twice is pointed out, the status
// line says what Save still needs, Save lights only on a change, unsaved
// edits are not thrown away unasked, and the keys for the weekly round of
// members and for choosing drivers by typing.

#include "entryfixture.h"

#include <QKeySequence>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// The label is looked up and read on each call, so a test sees the text as it stands after its
// latest gesture.
QString statusText(QWidget* w) {
    return find<QLabel>(w, QStringLiteral("lblStatus"))->text();
}

// Every driver of a pool named, two of them sharing a first name, one with a
// double surname.
void nameDrivers(PoolData& pool) {
    // The order matters as much as the names: Marek Quillfeather has to be driver 1 for the test
    // of repeated picks, and Rollo Vantassel has to come before Rollo Lindqvist so that typing
    // "rr" ends on the second of them.
    const QStringList names{"Rollo Vantassel",  "Marek Quillfeather", "Rollo Lindqvist",
                            "Cass Orlinder",    "Wade Brinkerhoff",   "Jory Calloway-Pike",
                            "Hollis Fenwright", "Tobin Greaves",      "Emmet Sorbonne",
                            "Buck Hanratty",    "Ferris Dunmore",     "Orrin Tasker"};
    // The smaller of the two counts ends the loop, so a pool with fewer drivers gets no names past
    // its own count, and one with more keeps its remaining names as they were.
    for (int i = 0; i < std::min<int>(names.size(), pool.DriverCount); ++i)
        pool.DriverName[at(i)] = names.at(i);
}

} // namespace

// Qt Test runs a slot that has a partner ending in _data once for each row of that partner. The
// tests build their own Fixture, so none depends on the pool, files or messages another one left.
class TestEntryGuidance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }
    void resultWithADriverTwiceIsRefused_data();
    void resultWithADriverTwiceIsRefused();
    void picksMayKeepADriverTwice();
    void statusSaysWhatSaveNeeds_data();
    void statusSaysWhatSaveNeeds();
    void saveLightsOnlyOnAChange();
    void unsavedEditsAreNotDiscardedUnasked_data();
    void unsavedEditsAreNotDiscardedUnasked();
    void memberKeysAndButtons();
    void altMReachesTheMemberBox();
    void typeAheadAcrossSpacesAndSurnames_data();
    void typeAheadAcrossSpacesAndSurnames();
};

// The two places are counted from 0 and the text from 1, so 0 and 9 read as "1st and 10th".
void TestEntryGuidance::resultWithADriverTwiceIsRefused_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("places");
    QTest::newRow("winner again in 10th") << 0 << 9 << "1st and 10th";
    QTest::newRow("2nd again in 5th") << 1 << 4 << "2nd and 5th";
}

void TestEntryGuidance::resultWithADriverTwiceIsRefused() {
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QString, places);
    Fixture f;
    nameDrivers(*f.pool);
    writePoolFiles(f.dir.path(), *f.pool);
    // Taken after the named pool is written, so a later difference can only come from what the
    // window did.
    const auto files = f.snapshot();
    std::array<int, 10> official = Ascending;
    // The driver of one place is copied over the other: with 0 and 9, driver 0 stands in both 1st
    // and 10th, and the driver who was 10th is in no place.
    official[at(second)] = official[at(first)];
    auto w = openWindow(f, 1);
    keyPicks(w.get(), official, 1, 2, QStringLiteral("150"), QStringLiteral("12"));
    const QString driver = f.pool->DriverName[at(official[at(first)])];
    // The clash is reported as soon as the places are keyed, before any attempt to save.
    QCOMPARE(statusText(w.get()), QStringLiteral("%1 is in both %2.").arg(driver, places));

    // Both storing commands have to refuse in the same way. The messages are cleared on each pass,
    // so the one message and one beep counted belong to the button just clicked.
    for (const char* command : {"cmdSave", "cmdOK"}) {
        f.messages.clear();
        click(button(w.get(), command));
        QCOMPARE(f.messages.messages.size(), 1);
        QCOMPARE(f.messages.beeps, 1);
        QCOMPARE(f.messages.messages.first().text,
                 QStringLiteral("%1 is in both %2 of the official result. A driver finishes in "
                                "one place only: correct one of them before saving.")
                     .arg(driver, places));
        QVERIFY(w->isVisible());
        QCOMPARE(f.snapshot(), files);
        // -1 means that no race has results yet; a refused save must not move it on to race 0.
        QCOMPARE(f.pool->LastResultRace, qint16(-1));
    }

    // Mended, the result is stored.
    hover(driverLabel(w.get(), second));
    // Driver 11 is not among the 0 to 9 of Ascending, so the repeated place gets a driver found
    // nowhere else. The hover comes first because it decides which place the list sets.
    choose(list(w.get(), "lstDrivers"), 11);
    f.messages.clear();
    click(button(w.get(), "cmdSave"));
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(f.pool->LastResultRace, qint16(0));
    QCOMPARE(f.pool->ResultPlace[0][at(second)], qint16(11));
}

// A member may back one driver twice, unlike in an official result: the status line mentions it,
// and Save stores the picks without a message.
void TestEntryGuidance::picksMayKeepADriverTwice() {
    Fixture f;
    nameDrivers(*f.pool);
    std::array<int, 10> picks = Ascending;
    // Driver 1 now stands at indexes 1 and 4, which the window words as 2nd and 5th.
    picks[4] = 1;
    // A place that scores nothing is not shown and never counts, whatever it holds.
    f.pool->PlacePoints[7] = 0;
    // The indexes are race, place, member. The unscored 8th place holds driver 1 too, so a check
    // that forgot to skip it would have a third place to name.
    f.pool->PredPlace[0][7][0] = 1;
    // Left at 7, this entry would land on the 7th place and replace driver 6 there; choosing
    // driver 6 once more changes nothing.
    picks[7] = picks[6]; // the pointer passes the hidden row: the list stays on the 7th
    auto w = openWindow(f, 0);
    keyPicks(w.get(), picks, 1, 2, QStringLiteral("150"), QStringLiteral("12"));
    QCOMPARE(statusText(w.get()),
             QStringLiteral("Marek Quillfeather is picked for both 2nd and 5th."));
    click(button(w.get(), "cmdSave"));
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(f.pool->PredPlace[0][4][0], qint16(1));
    // The remark about the repeated driver has to survive the save, following the news that the
    // picks are stored.
    QCOMPARE(statusText(w.get()),
             QStringLiteral("Member 1's picks are saved. Marek Quillfeather is "
                            "picked for both 2nd and 5th."));
}

void TestEntryGuidance::statusSaysWhatSaveNeeds_data() {
    QTest::addColumn<QList<int>>("unpicked"); // places without a driver; 10 half-way, 11 lap
    QTest::addColumn<QString>("status");
    QTest::newRow("two places and the lap leader")
        << QList<int>{3, 6, 11} << "Choose a driver for 4th, 7th and Race Lap Leader to save.";
    QTest::newRow("one place") << QList<int>{0} << "Choose a driver for 1st to save.";
    // Two neighbours are joined with "and"; it takes three in a row, as in the next row, to read
    // as "3rd to 5th".
    QTest::newRow("two places") << QList<int>{0, 1} << "Choose a driver for 1st and 2nd to save.";
    QTest::newRow("three in a row read as a span")
        << QList<int>{2, 3, 4, 8} << "Choose a driver for 3rd to 5th and 9th to save.";
    QTest::newRow("nothing picked")
        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}
        << "Choose a driver for 1st to 10th, Half Way Leader and Race Lap Leader to save.";
    QTest::newRow("the half-way leader")
        << QList<int>{10} << "Choose a driver for Half Way Leader to save.";
    QTest::newRow("complete") << QList<int>{} << "";
}

// What is missing is worded alike for picks and results, so each row runs in both modes.
void TestEntryGuidance::statusSaysWhatSaveNeeds() {
    QFETCH(QList<int>, unpicked);
    QFETCH(QString, status);
    for (int mode : {0, 1}) {
        Fixture f;
        // With points set, the two leaders are scored and Save has to ask for them as it does for
        // the places.
        f.pool->HalfWayPoints = 20;
        f.pool->LapLeaderPoints = 10;
        auto w = openWindow(f, mode);
        std::array<int, 10> places = Ascending;
        int half = 1;
        int lap = 2;
        for (int k : unpicked) {
            // 12 is the list's "(none)" entry, one past drivers 0 to 11. For {3, 6, 11} the 4th
            // and 7th places and the lap leader get it, and the half-way leader keeps driver 1.
            if (k < 10)
                places[at(k)] = 12;
            else if (k == 10)
                half = 12;
            else
                lap = 12;
        }
        keyPicks(w.get(), places, half, lap, QStringLiteral("150"), QStringLiteral("12"));
        QCOMPARE(statusText(w.get()), status);
        // The speed and cars are typed in every row, so there is something to save; a button that
        // stays off is held back by the missing drivers alone.
        QCOMPARE(button(w.get(), "cmdSave")->isEnabled(), unpicked.isEmpty());
        QCOMPARE(button(w.get(), "cmdOK")->isEnabled(), unpicked.isEmpty());
        // Nothing of it is lost to the label's edges.
        QLabel* label = find<QLabel>(w.get(), QStringLiteral("lblStatus"));
        // A long text wraps, so the height it needs at the label's present width is compared with
        // the height the label has.
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
    }
}

void TestEntryGuidance::saveLightsOnlyOnAChange() {
    Fixture f;
    setPicks(*f.pool, 0, 0, Ascending);
    // The second race is filled as well, so the step to it and back shows that moving between
    // complete races does not count as a change.
    setPicks(*f.pool, 1, 0, Ascending);
    f.pool->PredHalfWay[0][0] = f.pool->PredHalfWay[1][0] = 1;
    f.pool->PredLapLeader[0][0] = f.pool->PredLapLeader[1][0] = 2;
    writePoolFiles(f.dir.path(), *f.pool);
    auto w = openWindow(f, 0);
    QToolButton* save = button(w.get(), "cmdSave");
    QVERIFY(!save->isEnabled());
    // OK stays on where Save is off: with nothing to store it can still close the window.
    QVERIFY(button(w.get(), "cmdOK")->isEnabled());
    click(button(w.get(), "cmdNext"));
    QVERIFY(!save->isEnabled());
    click(button(w.get(), "cmdPrevious"));
    QVERIFY(!save->isEnabled());

    hover(driverLabel(w.get(), 3));
    // Driver 11 differs from the stored driver 3, so Save lights. Choosing 3 again must put it
    // out, which holds only if the form is compared with the stored picks instead of noting that
    // an edit took place.
    choose(list(w.get(), "lstDrivers"), 11);
    QVERIFY(save->isEnabled());
    choose(list(w.get(), "lstDrivers"), 3); // back to what is stored
    QVERIFY(!save->isEnabled());
    typeInto(box(w.get(), "txtSpeed"), QStringLiteral("151.5"));
    QVERIFY(save->isEnabled());
    click(save);
    // After the save the stored picks equal the shown ones, so there is no change left.
    QVERIFY(!save->isEnabled());
    QVERIFY(f.messages.messages.isEmpty());

    // OK with nothing changed closes without storing.
    const auto files = f.snapshot();
    click(button(w.get(), "cmdOK"));
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(f.snapshot(), files);
}

void TestEntryGuidance::unsavedEditsAreNotDiscardedUnasked_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("answer");
    // Two modes, three ways out and three cases give 18 rows. In the rows without edits the answer
    // is No, so a question asked there by mistake would keep the window open and fail the test.
    for (int mode : {0, 1}) {
        const char* m = mode == 0 ? "picks" : "results";
        for (const char* gesture : {"Cancel", "Escape", "close"}) {
            QTest::addRow("%s, %s, no edits", m, gesture) << mode << gesture << false << false;
            QTest::addRow("%s, %s, edits, No", m, gesture) << mode << gesture << true << false;
            QTest::addRow("%s, %s, edits, Yes", m, gesture) << mode << gesture << true << true;
        }
    }
}

void TestEntryGuidance::unsavedEditsAreNotDiscardedUnasked() {
    QFETCH(int, mode);
    QFETCH(QString, gesture);
    QFETCH(bool, edited);
    QFETCH(bool, answer);
    Fixture f;
    const auto files = f.snapshot();
    f.messages.answer = answer;
    auto w = openWindow(f, mode);
    if (edited) {
        hover(driverLabel(w.get(), 0));
        // Driver 4 carries the default name "Driver 5", which is looked for at the end to prove
        // that the edit was kept.
        choose(list(w.get(), "lstDrivers"), 4);
    }
    if (gesture == QLatin1String("Cancel"))
        click(button(w.get(), "cmdCancel"));
    else if (gesture == QLatin1String("Escape"))
        press(Qt::Key_Escape);
    else
        w->close();

    const QStringList asked =
        edited ? QStringList{QStringLiteral("Discard the changes made in this window?")}
               : QStringList{};
    QCOMPARE(f.messages.texts(), asked);
    // The window goes when there is nothing to lose or the user agrees to lose it; only edits with
    // a No keep it open.
    const bool closes = !edited || answer;
    QCOMPARE(w->isVisible(), !closes);
    if (!closes)
        QCOMPARE(driverLabel(w.get(), 0)->text(), QStringLiteral("Driver 5")); // edits kept
    QCOMPARE(f.snapshot(), files);
}

void TestEntryGuidance::memberKeysAndButtons() {
    Fixture f;
    for (int m = 0; m < 3; ++m)
        setPicks(*f.pool, 0, m, Ascending); // complete, so the keys store them
    auto w = openWindow(f, 0);
    QComboBox* members = list(w.get(), "lstMembers");
    QToolButton* next = button(w.get(), "cmdNextMember");
    QToolButton* previous = button(w.get(), "cmdPreviousMember");
    QVERIFY(next->isVisible() && previous->isVisible());
    QCOMPARE(next->toolTip(), QStringLiteral("Next member (Ctrl+Page Down)"));
    QCOMPARE(previous->toolTip(), QStringLiteral("Previous member (Ctrl+Page Up)"));
    // Beside the member box, on its line.
    QCOMPARE(next->y(), members->y());
    QVERIFY(previous->x() >= members->geometry().right());

    // Keys from wherever the focus is: the shown member's picks are stored first.
    hover(driverLabel(w.get(), 0));
    // Driver 4 is now both 1st and 5th. Picks may repeat a driver, so the key can still store
    // them.
    choose(list(w.get(), "lstDrivers"), 4);
    press(Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(w->currentMember(), qint16(1));
    QCOMPARE(members->currentIndex(), 1);
    QCOMPARE(f.pool->PredPlace[0][0][0], qint16(4));
    QVERIFY(statusText(w.get()).startsWith(
        QStringLiteral("Member 1's picks were saved before showing Member 2's.")));

    click(next);
    QCOMPARE(w->currentMember(), qint16(2));
    // At the last member the key stays.
    press(Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(w->currentMember(), qint16(2));

    press(Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(w->currentMember(), qint16(1));
    // The first click goes from member 1 to member 0, and the second finds no earlier member and
    // must stay there.
    click(previous);
    click(previous);
    QCOMPARE(w->currentMember(), qint16(0));
    QCOMPARE(driverLabel(w.get(), 0)->text(), QStringLiteral("Driver 5"));
    QVERIFY(f.messages.messages.isEmpty());

    // The results have no members to step through.
    auto results = openWindow(f, 1);
    QVERIFY(!button(results.get(), "cmdNextMember")->isVisible());
    QVERIFY(!button(results.get(), "cmdPreviousMember")->isVisible());
}

void TestEntryGuidance::altMReachesTheMemberBox() {
    Fixture f;
    auto w = openWindow(f, 0);
    // The focus is put in a text box first, where a shortcut that was not caught could end up as
    // typed text.
    tabTo(QStringLiteral("txtSpeed"));
    press(Qt::Key_M, Qt::AltModifier);
    QCOMPARE(focused(), list(w.get(), "lstMembers"));
    QCOMPARE(box(w.get(), "txtSpeed")->text(), QStringLiteral("0")); // no letter typed anywhere
}

void TestEntryGuidance::typeAheadAcrossSpacesAndSurnames_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("first name, space, surname") << "Rollo L"
                                                << "Rollo Lindqvist";
    // After "rollo" and the space both Rollos still match, so the letter behind the space has to
    // decide.
    QTest::newRow("the other Rollo") << "rollo v"
                                     << "Rollo Vantassel";
    QTest::newRow("surname alone") << "lindq"
                                   << "Rollo Lindqvist";
    QTest::newRow("surname in any case") << "GREAVES"
                                         << "Tobin Greaves";
    QTest::newRow("second part of a double surname") << "pike"
                                                     << "Jory Calloway-Pike";
    // The first r finds Rollo Vantassel; the second moves on to the next match and does not search
    // for a name with "rr".
    QTest::newRow("the same letter again: the next name with it") << "rr"
                                                                  << "Rollo Lindqvist";
    QTest::newRow("first letter") << "c"
                                  << "Cass Orlinder";
}

void TestEntryGuidance::typeAheadAcrossSpacesAndSurnames() {
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    Fixture f;
    nameDrivers(*f.pool);
    // An unscored leader's list is hidden, so without points the Tab key could not reach lstLap.
    f.pool->LapLeaderPoints = 10;
    for (int mode : {0, 1}) {
        auto w = openWindow(f, mode);
        tabTo(QStringLiteral("lstDrivers"));
        QComboBox* drivers = list(w.get(), "lstDrivers");
        type(typed);
        QCOMPARE(drivers->currentText(), chosen);
        QCOMPARE(driverLabel(w.get(), 0)->text(), chosen);
        QVERIFY(!drivers->view()->isVisible()); // the list stays closed
        // The leader lists search the same way.
        tabTo(QStringLiteral("lstLap"));
        type(typed);
        QCOMPARE(list(w.get(), "lstLap")->currentText(), chosen);
        QVERIFY(!list(w.get(), "lstLap")->view()->isVisible());
        // A space with nothing typed opens the list, as it always does.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        press(Qt::Key_Space);
        QTRY_VERIFY(list(w.get(), "lstLap")->view()->isVisible());
        list(w.get(), "lstLap")->hidePopup();
        // The names chosen above are unsaved edits, so closing asks whether to discard them; Yes
        // lets the window go before the next mode opens its own.
        f.messages.answer = true;
        w->close();
    }
}

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included here
// for its meta-object to be compiled.
QTEST_MAIN(TestEntryGuidance)
#include "tst_entryguidance.moc"
