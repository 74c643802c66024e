// A setup dialog open while picks and results are stored elsewhere (the
// picks page, an import, an undo): its OK stores what was edited in it and
// keeps what was stored meanwhile, each value following its driver, race and
// member. The change from elsewhere goes through the pool's change functions
// directly, past the dialog.

#include "core/arrayindex.h"
#include "core/poolchanges.h"
#include "core/raceentry.h"
#include "core/scoringsettings.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/setup/driversdialog.h"
#include "ui/setup/membersdialog.h"
#include "ui/setup/poolprofiledialog.h"
#include "ui/setup/scheduledialog.h"
#include "ui/windows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <memory>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// The drivers each stored race names, place by place, from "Driver 1".."Driver 6".
const std::array<int, 10> PicksMeanwhile{5, 4, 3, 2, 1, 0, 5, 4, 3, 2};
const std::array<int, 10> ResultsMeanwhile{0, 1, 2, 3, 4, 5, 0, 1, 2, 3};

RaceEntry entryOf(const PoolData& pool, const std::array<int, 10>& places) {
    RaceEntry entry = emptyEntry(pool);
    for (int k = 0; k < 10; ++k)
        entry.places[at(k)] = static_cast<qint16>(places[at(k)]);
    entry.speed = 150.5;
    return entry;
}

// Member 2's picks for race 2 and the results of race 1, stored elsewhere.
void storeMeanwhile(WindowFixture& f) {
    SeasonEntries picks = picksOf(*f.pool, 1);
    picks[1] = entryOf(*f.pool, PicksMeanwhile);
    QVERIFY(savePredictions(*f.folder, *f.pool, 1, picks).ok);
    SeasonEntries results = resultsOf(*f.pool);
    results[0] = entryOf(*f.pool, ResultsMeanwhile);
    QVERIFY(saveResults(*f.folder, *f.pool, 0, results).ok);
}

int position(const QString& name, const QString* names, int count) {
    for (int i = 0; i < count; ++i) {
        if (names[i] == name)
            return i;
    }
    return -1;
}

QStringList driverNames(const PoolData& pool, const RaceEntry& entry) {
    QStringList names;
    for (qint16 d : entry.places)
        names << pool.DriverName[at(std::clamp<int>(d, 0, MaxDrivers))];
    return names;
}

QStringList driverNames(const std::array<int, 10>& places) {
    QStringList names;
    for (int d : places)
        names << QStringLiteral("Driver %1").arg(d + 1);
    return names;
}

// What was stored meanwhile is still there, found by the names of its race,
// member and drivers, in memory and on disk alike.
void meanwhileKept(const WindowFixture& f) {
    const auto check = [](const PoolData& pool) {
        const int race1 = position(QStringLiteral("Race 1"), pool.RaceName.data(), pool.RaceCount);
        const int race2 = position(QStringLiteral("Race 2"), pool.RaceName.data(), pool.RaceCount);
        const int member2 =
            position(QStringLiteral("Member 2"), pool.MemberName.data(), pool.MemberCount);
        QVERIFY(race1 >= 0 && race2 >= 0 && member2 >= 0);
        QCOMPARE(pool.LastResultRace, qint16(race1));
        QCOMPARE(driverNames(pool, resultOf(pool, race1)), driverNames(ResultsMeanwhile));
        QCOMPARE(driverNames(pool, predictionOf(pool, race2, member2)),
                 driverNames(PicksMeanwhile));
        QCOMPARE(predictionOf(pool, race2, member2).speed, 150.5);
    };
    check(*f.pool);
    check(*f.reload());
}

// The shown top-level window of that name, as the main window opened it.
QWidget* findWindow(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            return w;
    }
    return nullptr;
}

struct Fixture : WindowFixture {
    Fixture()
        : WindowFixture(6, 4, 3) {
        writeFiles();
    }
    template <typename T> T* find(QWidget* dialog, const char* name) const {
        return child<T>(dialog, QString::fromLatin1(name));
    }
    void click(QWidget* dialog, const char* name) const {
        QToolButton* button = find<QToolButton>(dialog, name);
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The first place's slider moved from 100 to 95 with the keyboard.
    QScrollBar* lowerFirstPlaceTo95(QWidget* dialog) const {
        QScrollBar* first = find<QScrollBar>(dialog, "scrPlacePts0");
        for (int n = 0; first && n < 5; ++n)
            QTest::keyClick(first, Qt::Key_Left);
        return first;
    }
    // The schedule dialog open with its last race, Race 4, deleted.
    QWidget* scheduleWithoutRace4() {
        showScheduleDialog(context, nullptr);
        QWidget* dialog = findWindow(QStringLiteral("Schedule"));
        if (dialog) {
            keyToRow(find<QListWidget>(dialog, "lstTracks"), 3);
            click(dialog, "cmdDelete");
        }
        return dialog;
    }
    void add(QWidget* dialog, const QString& name) const {
        QLineEdit* input = find<QLineEdit>(dialog, "nameInput");
        input->clear();
        QTest::keyClicks(input, name);
        click(dialog, "cmdAdd");
    }
};

} // namespace

class TestSetupChangedElsewhere : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }

    void driversOk();
    void scheduleOk();
    void scheduleOkAsksForWhatADeletedRaceGotMeanwhile_data();
    void scheduleOkAsksForWhatADeletedRaceGotMeanwhile();
    void membersOk();
    void poolProfileOk();
    void poolProfileTakesInScoringStoredMeanwhile();
    void ownListStoredElsewhere_data();
    void ownListStoredElsewhere();
};

// A driver added that sorts first moves every stored driver down one place,
// those stored meanwhile too.
void TestSetupChangedElsewhere::driversOk() {
    Fixture f;
    showDriversDialog(f.context, nullptr);
    QPointer<QWidget> dialog = findWindow(QStringLiteral("cardrivers"));
    QVERIFY(dialog);
    f.add(dialog, QStringLiteral("Ada Ashcombe"));
    storeMeanwhile(f);
    f.click(dialog, "cmdOK");
    settle();
    QVERIFY(!dialog);
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(f.pool->DriverCount, qint16(7));
    QCOMPARE(f.pool->DriverName[0], QStringLiteral("Ada Ashcombe"));
    meanwhileKept(f);
}

// The last race deleted; the races stored meanwhile keep their results and picks.
void TestSetupChangedElsewhere::scheduleOk() {
    Fixture f;
    const QPointer<QWidget> dialog = f.scheduleWithoutRace4();
    QVERIFY(dialog);
    storeMeanwhile(f);
    f.click(dialog, "cmdOK");
    settle();
    QVERIFY(!dialog);
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(f.pool->RaceCount, qint16(3));
    QCOMPARE(f.reload()->RaceCount, qint16(3));
    meanwhileKept(f);
}

void TestSetupChangedElsewhere::scheduleOkAsksForWhatADeletedRaceGotMeanwhile_data() {
    QTest::addColumn<bool>("agree");
    QTest::newRow("deleted with the race") << true;
    QTest::newRow("kept: nothing stored") << false;
}

// Race 4 held nothing when it was deleted; picks stored for it meanwhile go
// with it only when the user agrees at OK.
void TestSetupChangedElsewhere::scheduleOkAsksForWhatADeletedRaceGotMeanwhile() {
    QFETCH(bool, agree);
    Fixture f;
    const QPointer<QWidget> dialog = f.scheduleWithoutRace4();
    QVERIFY(dialog);
    QVERIFY(f.messages.messages.isEmpty()); // nothing to lose yet
    SeasonEntries picks = picksOf(*f.pool, 2);
    picks[3] = entryOf(*f.pool, PicksMeanwhile);
    QVERIFY(savePredictions(*f.folder, *f.pool, 2, picks).ok);
    const auto files = f.snapshot();

    f.messages.answer = agree;
    f.click(dialog, "cmdOK");
    settle();
    QCOMPARE(f.messages.texts(),
             QStringList{"Since the race Race 4 was deleted here, the picks of 1 member were "
                         "stored for it. OK will delete them too. Go on?"});
    if (agree) {
        QVERIFY(!dialog);
        QCOMPARE(f.pool->RaceCount, qint16(3));
        QVERIFY(predictionOf(*f.pool, 3, 2) == emptyEntry(*f.pool));
        return;
    }
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(f.snapshot(), files);
    QCOMPARE(f.pool->RaceCount, qint16(4));
    QVERIFY(predictionOf(*f.pool, 3, 2) == entryOf(*f.pool, PicksMeanwhile));
    f.messages.answer = true; // leaving discards the dialog's edits
    dialog->close();
    settle();
    QVERIFY(!dialog);
}

// A member added: every member keeps the picks stored meanwhile.
void TestSetupChangedElsewhere::membersOk() {
    Fixture f;
    MembersDialog dialog(f.context);
    dialog.show();
    f.add(&dialog, QStringLiteral("Ada Kettleby"));
    storeMeanwhile(f);
    f.click(&dialog, "cmdOK");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(f.pool->MemberCount, qint16(4));
    meanwhileKept(f);
}

// The first place's points changed: the results stored meanwhile stay.
void TestSetupChangedElsewhere::poolProfileOk() {
    Fixture f;
    PoolProfileDialog dialog(f.context);
    dialog.show();
    QScrollBar* first = f.lowerFirstPlaceTo95(&dialog);
    QVERIFY(first);
    storeMeanwhile(f);
    f.click(&dialog, "cmdOk");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(f.pool->PlacePoints[0], 95);
    QCOMPARE(f.reload()->PlacePoints[0], 95);
    meanwhileKept(f);
}

// Scoring stored elsewhere while the pool profile is open: the sliders the
// user has not moved show it, the one moved keeps the user's value, and OK
// stores both.
void TestSetupChangedElsewhere::poolProfileTakesInScoringStoredMeanwhile() {
    Fixture f;
    PoolProfileDialog dialog(f.context);
    dialog.show();
    QScrollBar* first = f.lowerFirstPlaceTo95(&dialog);
    QVERIFY(first);
    ScoringSettings elsewhere = scoringOf(*f.pool);
    elsewhere.PlacePoints[0] = 50;
    elsewhere.PlacePoints[1] = 77;
    elsewhere.HalfWayPoints = 12;
    QVERIFY(saveScoring(*f.folder, *f.pool, elsewhere).ok);
    QCOMPARE(first->value(), 95);
    QCOMPARE(f.find<QScrollBar>(&dialog, "scrPlacePts1")->value(), 77);
    QCOMPARE(f.find<QLabel>(&dialog, "pnlPlacePts1")->text(), QStringLiteral("77"));
    QCOMPARE(f.find<QScrollBar>(&dialog, "scrHalfPts")->value(), 12);

    f.click(&dialog, "cmdOk");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const auto stored = f.reload();
    QCOMPARE(stored->PlacePoints[0], 95);
    QCOMPARE(stored->PlacePoints[1], 77);
    QCOMPARE(stored->HalfWayPoints, 12);
    QCOMPARE(stored->PlacePoints[2], 80);
}

void TestSetupChangedElsewhere::ownListStoredElsewhere_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("edited");
    for (const char* window : {"cardrivers", "Schedule", "LeagueMembers"}) {
        QTest::addRow("%s, untouched", window) << window << false;
        QTest::addRow("%s, edited", window) << window << true;
    }
}

// The very list a setup dialog edits is stored elsewhere (an undo): an
// untouched dialog shows it; one with edits, whose positions no longer fit
// the stored list, stores nothing at OK and says why.
void TestSetupChangedElsewhere::ownListStoredElsewhere() {
    QFETCH(QString, window);
    QFETCH(bool, edited);
    Fixture f;
    std::unique_ptr<MembersDialog> members;
    QPointer<QWidget> dialog;
    QString list;
    QString what;
    QString command;
    if (window == QLatin1String("cardrivers")) {
        showDriversDialog(f.context, nullptr);
        dialog = findWindow(window);
        list = QStringLiteral("lstDrivers");
        what = QStringLiteral("driver list");
        command = QStringLiteral("Drivers");
    } else if (window == QLatin1String("Schedule")) {
        showScheduleDialog(f.context, nullptr);
        dialog = findWindow(window);
        list = QStringLiteral("lstTracks");
        what = QStringLiteral("schedule");
        command = QStringLiteral("Schedule");
    } else {
        members = std::make_unique<MembersDialog>(f.context);
        members->show();
        dialog = members.get();
        list = QStringLiteral("nameList");
        what = QStringLiteral("member list");
        command = QStringLiteral("Members");
    }
    QVERIFY(dialog);
    if (edited)
        f.add(dialog, QStringLiteral("Ada Ashcombe"));

    // Elsewhere, the first entry is renamed.
    const QString renamed = QStringLiteral("Cass Orlinder");
    ChangeOutcome out;
    if (window == QLatin1String("cardrivers")) {
        QStringList names;
        for (int d = 0; d < f.pool->DriverCount; ++d)
            names << f.pool->DriverName[at(d)];
        names[0] = renamed;
        out = saveDriverList(*f.folder, *f.pool, names, {0, 1, 2, 3, 4, 5});
    } else if (window == QLatin1String("Schedule")) {
        QVector<ScheduleEntry> races;
        for (int r = 0; r < f.pool->RaceCount; ++r)
            races.push_back({f.pool->RaceName[at(r)], f.pool->RaceDateText[at(r)], r});
        races[0].name = renamed;
        out = saveSchedule(*f.folder, *f.pool, f.pool->SeasonDate, races);
    } else {
        out = saveMemberList(
            *f.folder, *f.pool,
            {{renamed, 0}, {QStringLiteral("Member 2"), 1}, {QStringLiteral("Member 3"), 2}}, 0);
    }
    QVERIFY2(out.ok, qPrintable(out.message));
    auto* entries = child<QListWidget>(dialog, list);
    QCOMPARE(entries->findItems(renamed, Qt::MatchExactly).size(), edited ? 0 : 1);
    const auto files = f.snapshot();

    f.messages.answer = true; // leaving discards what the dialog holds
    f.click(dialog, "cmdOK");
    settle();
    if (!edited) {
        QVERIFY(f.messages.messages.isEmpty());
        QVERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(f.snapshot(), files); // OK stored what it showed: what was stored
        return;
    }
    QCOMPARE(f.messages.messages.size(), 1);
    const QString text = f.messages.messages.first().text;
    const QRegularExpression expected(QRegularExpression::anchoredPattern(
        QStringLiteral("The %1 was stored elsewhere at [0-2][0-9]:[0-5][0-9] while this window "
                       "was open, so its edits no longer fit it\\. Nothing was saved: Cancel, "
                       "then open %2 again\\.")
            .arg(what, command)));
    QVERIFY2(expected.match(text).hasMatch(), qPrintable(text));
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(f.snapshot(), files);
    dialog->close();
    settle();
    QVERIFY(!dialog || !dialog->isVisible());
}

QTEST_MAIN(TestSetupChangedElsewhere)
#include "tst_setupchangedelsewhere.moc"
