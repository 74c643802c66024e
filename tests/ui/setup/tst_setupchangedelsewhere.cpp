// A setup dialog open while picks and results are stored elsewhere (the
// picks page, an import, an undo): its OK stores what was edited in it and
// keeps what was stored meanwhile, each value following its driver, race and
// member. The change from elsewhere goes through the pool's change functions
// directly, past the dialog.

#include "core/arrayindex.h"
#include "core/poolchanges.h"
#include "core/raceentry.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/setup/driversdialog.h"
#include "ui/setup/membersdialog.h"
#include "ui/setup/poolprofiledialog.h"
#include "ui/setup/scheduledialog.h"
#include "ui/windows.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <array>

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
    QScrollBar* first = f.find<QScrollBar>(&dialog, "scrPlacePts0");
    QVERIFY(first);
    for (int n = 0; n < 5; ++n)
        QTest::keyClick(first, Qt::Key_Left);
    storeMeanwhile(f);
    f.click(&dialog, "cmdOk");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(f.pool->PlacePoints[0], 95);
    QCOMPARE(f.reload()->PlacePoints[0], 95);
    meanwhileKept(f);
}

QTEST_MAIN(TestSetupChangedElsewhere)
#include "tst_setupchangedelsewhere.moc"
