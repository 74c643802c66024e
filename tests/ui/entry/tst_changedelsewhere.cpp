// The entry window open while a change is stored elsewhere (the picks page,
// an import, an undo): each change here is stored through the pool's change
// functions directly, past the window.

#include "entryfixture.h"

#include <QRegularExpression>
#include <QTest>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// A driver of its own in each place, as an official result has it.
const std::array<int, 10> Elsewhere{7, 6, 5, 4, 3, 2, 1, 0, 11, 10};
const QString Member = QStringLiteral("Wren Abernethy");

// The season with race `race` holding these places and speed.
SeasonEntries withRace(SeasonEntries season, int race, const std::array<int, 10>& places,
                       double speed) {
    RaceEntry& entry = season[at(race)];
    for (int k = 0; k < 10; ++k)
        entry.places[at(k)] = static_cast<qint16>(places[at(k)]);
    entry.speed = speed;
    return season;
}

// Stores these places for `race` as a change from elsewhere: the first
// member's picks (mode 0) or the official results (mode 1).
void storeElsewhere(Fixture& f, int mode, int race, const std::array<int, 10>& places) {
    const ChangeOutcome out =
        mode == 0 ? savePredictions(*f.folder, *f.pool, 0,
                                    withRace(picksOf(*f.pool, 0), race, places, 151))
                  : saveResults(*f.folder, *f.pool, race,
                                withRace(resultsOf(*f.pool), race, places, 151));
    QVERIFY2(out.ok, qPrintable(out.message));
}

// What the stored race holds, as driver positions.
std::array<int, 10> storedPlaces(const Fixture& f, int mode, int race) {
    const RaceEntry entry = mode == 0 ? predictionOf(*f.pool, race, 0) : resultOf(*f.pool, race);
    std::array<int, 10> places{};
    for (int k = 0; k < 10; ++k)
        places[at(k)] = entry.places[at(k)];
    return places;
}

QStringList driverNames(const std::array<int, 10>& places) {
    QStringList names;
    for (int d : places)
        names << QStringLiteral("Driver %1").arg(d + 1);
    return names;
}

QStringList shownPlaces(QWidget* w) {
    QStringList shown;
    for (int k = 0; k < 10; ++k)
        shown << driverLabel(w, k)->text();
    return shown;
}

QString status(QWidget* w) {
    return find<QLabel>(w, QStringLiteral("lblStatus"))->text();
}

// What the window calls the stored values of race 1 in its texts.
QString subject(int mode) {
    return mode == 0 ? Member + QStringLiteral("'s picks for race 1")
                     : QStringLiteral("The results of race 1");
}

// The whole text, with any time of day where it says "HH:MM".
QRegularExpression textAt(const QString& text) {
    QString pattern = QRegularExpression::escape(text);
    pattern.replace(QStringLiteral("HH\\:MM"), QStringLiteral("[0-2][0-9]:[0-5][0-9]"));
    pattern.replace(QStringLiteral("HH:MM"), QStringLiteral("[0-2][0-9]:[0-5][0-9]"));
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

QString storedFile(int mode) {
    return mode == 0 ? memberFileName(0) : files::Results;
}

} // namespace

class TestChangedElsewhere : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }

    void shownWhenNothingIsEdited_data();
    void shownWhenNothingIsEdited();
    void editsAreKeptAndStoringAsks_data();
    void editsAreKeptAndStoringAsks();
    void otherRacesJoinTheEdits_data();
    void otherRacesJoinTheEdits();
    void anotherMembersPicksLeaveTheWindowAlone();
    void editsFollowTheirDriversAndMember_data();
    void editsFollowTheirDriversAndMember();
    void shownMemberRemovedElsewhere();
};

void TestChangedElsewhere::shownWhenNothingIsEdited_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("picks") << 0;
    QTest::newRow("results") << 1;
}

// Nothing edited: the window shows what was stored and says so; storing it
// again asks nothing.
void TestChangedElsewhere::shownWhenNothingIsEdited() {
    QFETCH(int, mode);
    Fixture f;
    f.pool->MemberName[0] = Member;
    auto w = openWindow(f, mode);
    QCOMPARE(shownPlaces(w.get()), QStringList(10, QStringLiteral("(none)")));

    storeElsewhere(f, mode, 0, Elsewhere);
    QCOMPARE(shownPlaces(w.get()), driverNames(Elsewhere));
    QCOMPARE(box(w.get(), "txtSpeed")->text(), QStringLiteral("151"));
    QVERIFY2(
        textAt(subject(mode) + QStringLiteral(" were changed elsewhere at HH:MM and are shown."))
            .match(status(w.get()))
            .hasMatch(),
        qPrintable(status(w.get())));

    // What is shown is what is stored: nothing to save, and OK closes asking nothing.
    const QByteArray stored = f.bytes(storedFile(mode));
    QVERIFY(!button(w.get(), "cmdSave")->isEnabled());
    click(button(w.get(), "cmdOK"));
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(f.bytes(storedFile(mode)), stored);
}

void TestChangedElsewhere::editsAreKeptAndStoringAsks_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("replace");
    for (const bool replace : {true, false}) {
        const char* answer = replace ? ", replaced" : ", kept as stored elsewhere";
        for (const char* action : {"cmdSave", "cmdOK", "member switch"})
            QTest::addRow("picks, %s%s", action, answer) << 0 << action << replace;
        for (const char* action : {"cmdSave", "cmdOK"})
            QTest::addRow("results, %s%s", action, answer) << 1 << action << replace;
    }
}

// Edited here and stored elsewhere: the window keeps the edits, and Save, OK
// and the member switch ask before replacing what was stored meanwhile. No
// leaves what was stored, shows it and stores nothing.
void TestChangedElsewhere::editsAreKeptAndStoringAsks() {
    QFETCH(int, mode);
    QFETCH(QString, action);
    QFETCH(bool, replace);
    Fixture f;
    f.pool->MemberName[0] = Member;
    auto w = openWindow(f, mode);
    keyPicks(w.get(), Ascending, 0, 0, QStringLiteral("150"), QStringLiteral("0"));

    storeElsewhere(f, mode, 0, Elsewhere);
    QCOMPARE(shownPlaces(w.get()), driverNames(Ascending));
    QCOMPARE(box(w.get(), "txtSpeed")->text(), QStringLiteral("150"));
    QVERIFY2(textAt(subject(mode) + QStringLiteral(" were changed elsewhere at HH:MM; the edits "
                                                   "here are kept until you save."))
                 .match(status(w.get()))
                 .hasMatch(),
             qPrintable(status(w.get())));
    const QByteArray stored = f.bytes(storedFile(mode));

    f.messages.answer = replace;
    if (action == QLatin1String("member switch"))
        keyTo(list(w.get(), "lstMembers"), 1);
    else
        click(button(w.get(), action.toLatin1().constData()));

    QCOMPARE(f.messages.messages.size(), 1);
    QCOMPARE(f.messages.messages.first().icon, RecordingMessageService::Icon::Question);
    const QString question = f.messages.messages.first().text;
    QVERIFY2(textAt(subject(mode) + QStringLiteral(" were changed elsewhere at HH:MM. Replace them "
                                                   "with the %1 shown here?")
                                        .arg(mode == 0 ? "picks" : "results"))
                 .match(question)
                 .hasMatch(),
             qPrintable(question));
    if (replace) {
        QCOMPARE(storedPlaces(f, mode, 0), Ascending);
        QVERIFY(f.bytes(storedFile(mode)) != stored);
        if (action == QLatin1String("cmdOK"))
            QCOMPARE(w->result(), int(QDialog::Accepted));
        if (action == QLatin1String("member switch"))
            QCOMPARE(w->currentMember(), qint16(1));
        return;
    }
    QCOMPARE(storedPlaces(f, mode, 0), Elsewhere);
    QCOMPARE(f.bytes(storedFile(mode)), stored);
    QVERIFY(w->isVisible());
    if (mode == 0) {
        QCOMPARE(w->currentMember(), qint16(0));
        QCOMPARE(list(w.get(), "lstMembers")->currentIndex(), 0);
    }
    QCOMPARE(shownPlaces(w.get()), driverNames(Elsewhere));
    QCOMPARE(status(w.get()),
             subject(mode) + QStringLiteral(" are shown as stored elsewhere; nothing was saved."));
    // What is shown is what is stored: nothing to save, and OK closes asking nothing.
    f.messages.clear();
    QVERIFY(!button(w.get(), "cmdSave")->isEnabled());
    click(button(w.get(), "cmdOK"));
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(storedPlaces(f, mode, 0), Elsewhere);
}

void TestChangedElsewhere::otherRacesJoinTheEdits_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("picks of race 3 stored while race 1 is edited") << 0;
    QTest::newRow("results of race 1 stored while race 3 is edited") << 1;
}

// A race stored elsewhere that the window holds no edits of is shown and
// stored with the edits of the others, without a question: neither side's
// values are lost.
void TestChangedElsewhere::otherRacesJoinTheEdits() {
    QFETCH(int, mode);
    Fixture f;
    f.pool->MemberName[0] = Member;
    int edited = 0;
    int other = 2;
    if (mode == 1) {
        // Races 1 and 2 have results; the window opens on race 3.
        for (int r = 0; r < 2; ++r)
            storeElsewhere(f, 1, r, Ascending);
        edited = 2;
        other = 0;
    }
    auto w = openWindow(f, mode);
    QCOMPARE(list(w.get(), "lstRaces")->currentIndex(), edited);
    keyPicks(w.get(), Ascending, 0, 0, QStringLiteral("150"), QStringLiteral("0"));

    storeElsewhere(f, mode, other, Elsewhere);
    QVERIFY2(
        status(w.get()).contains(QStringLiteral("race %1 were changed elsewhere").arg(other + 1)),
        qPrintable(status(w.get())));
    QVERIFY(status(w.get()).endsWith(QStringLiteral(" and are shown.")));
    QCOMPARE(shownPlaces(w.get()), driverNames(Ascending)); // the race edited stays on screen

    click(button(w.get(), "cmdSave"));
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(storedPlaces(f, mode, edited), Ascending);
    QCOMPARE(storedPlaces(f, mode, other), Elsewhere);
    QVERIFY(f.reload()->PredPlace == f.pool->PredPlace);
    QVERIFY(f.reload()->ResultPlace == f.pool->ResultPlace);
}

// Picks stored for a member the window does not show change nothing in it;
// the member switch then shows them.
void TestChangedElsewhere::anotherMembersPicksLeaveTheWindowAlone() {
    Fixture f;
    auto w = openWindow(f, 0);
    keyPicks(w.get(), Ascending, 0, 0, QStringLiteral("150"), QStringLiteral("0"));
    QVERIFY(savePredictions(*f.folder, *f.pool, 1, withRace(picksOf(*f.pool, 1), 0, Elsewhere, 151))
                .ok);
    QCOMPARE(status(w.get()), QString());
    QCOMPARE(shownPlaces(w.get()), driverNames(Ascending));

    choose(list(w.get(), "lstMembers"), 1);
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(storedPlaces(f, 0, 0), Ascending);
    QCOMPARE(shownPlaces(w.get()), driverNames(Elsewhere));
}

using PoolChange = ChangeOutcome (*)(Fixture&);
Q_DECLARE_METATYPE(PoolChange)

void TestChangedElsewhere::editsFollowTheirDriversAndMember_data() {
    QTest::addColumn<PoolChange>("change");
    QTest::newRow("a driver added that sorts first") << PoolChange([](Fixture& f) {
        QStringList names{QStringLiteral("Ada Ashcombe")};
        QVector<int> origin{-1};
        for (int d = 0; d < f.pool->DriverCount; ++d) {
            names << f.pool->DriverName[at(d)];
            origin << d;
        }
        return saveDriverList(*f.folder, *f.pool, names, origin);
    });
    QTest::newRow("the first driver deleted") << PoolChange([](Fixture& f) {
        QStringList names;
        QVector<int> origin;
        for (int d = 1; d < f.pool->DriverCount; ++d) {
            names << f.pool->DriverName[at(d)];
            origin << d;
        }
        return saveDriverList(*f.folder, *f.pool, names, origin);
    });
    QTest::newRow("the member moved down the list") << PoolChange([](Fixture& f) {
        return saveMemberList(
            *f.folder, *f.pool,
            {{QStringLiteral("Member 2"), 1}, {QStringLiteral("Member 3"), 2}, {Member, 0}}, 0);
    });
}

// The list the window edits from changes elsewhere: its edits keep naming the
// drivers and the member they named (a driver deleted becomes "(none)"), and
// storing them asks nothing, since nothing of theirs was stored meanwhile.
void TestChangedElsewhere::editsFollowTheirDriversAndMember() {
    QFETCH(PoolChange, change);
    Fixture f;
    f.pool->MemberName[0] = Member;
    f.writeFiles();
    auto w = openWindow(f, 0);
    keyPicks(w.get(), Ascending, 0, 0, QStringLiteral("150"), QStringLiteral("0"));
    const QStringList typed = shownPlaces(w.get());

    const ChangeOutcome out = change(f);
    QVERIFY2(out.ok, qPrintable(out.message));
    const int member = w->currentMember();
    QCOMPARE(f.pool->MemberName[at(member)], Member);
    QCOMPARE(list(w.get(), "lstMembers")->currentText(), Member);
    QStringList expected = typed;
    if (f.pool->DriverName[0] != QStringLiteral("Driver 1") &&
        f.pool->DriverName[0] != QStringLiteral("Ada Ashcombe"))
        expected.replaceInStrings(QRegularExpression(QStringLiteral("^Driver 1$")),
                                  QStringLiteral("(none)"));
    QCOMPARE(shownPlaces(w.get()), expected);

    if (expected.contains(QStringLiteral("(none)")))
        return; // incomplete now: nothing to save
    click(button(w.get(), "cmdSave"));
    QVERIFY(f.messages.messages.isEmpty());
    QStringList stored;
    for (qint16 d : predictionOf(*f.pool, 0, member).places)
        stored << f.pool->DriverName[at(d)];
    QCOMPARE(stored, typed);
}

// The member shown removed elsewhere: its edits cannot be stored any more;
// the window says so and shows the member now in its place.
void TestChangedElsewhere::shownMemberRemovedElsewhere() {
    Fixture f;
    auto w = openWindow(f, 0);
    keyTo(list(w.get(), "lstMembers"), 2);
    keyPicks(w.get(), Ascending, 0, 0, QStringLiteral("150"), QStringLiteral("0"));
    const auto files = f.snapshot();
    QVERIFY(saveMemberList(*f.folder, *f.pool,
                           {{QStringLiteral("Member 1"), 0}, {QStringLiteral("Member 2"), 1}}, 0)
                .ok);
    QCOMPARE(w->currentMember(), qint16(1));
    QCOMPARE(list(w.get(), "lstMembers")->count(), 2);
    // The line goes on to say what Save needs for the picks shown.
    QCOMPARE(status(w.get()),
             QStringLiteral("Member 3 was removed elsewhere; the picks shown are Member 2's. "
                            "Choose a driver for 1st to 10th to save."));
    QCOMPARE(shownPlaces(w.get()), QStringList(10, QStringLiteral("(none)")));
    QVERIFY(f.bytes(memberFileName(1)) == files.value(memberFileName(1)));
}

QTEST_MAIN(TestChangedElsewhere)
#include "tst_changedelsewhere.moc"
