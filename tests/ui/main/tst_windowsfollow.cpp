// One pool, many views: the main window and the open standings, season
// chart, entry and print windows, each up to date after every change stored
// past them (as the picks page, an import or an undo store them).

#include "core/arrayindex.h"
#include "core/poolchanges.h"
#include "core/raceentry.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/chart/seasonchartwindow.h"
#include "ui/entry/resultspredict.h"
#include "ui/main/mainwindow.h"
#include "ui/print/printwindow.h"
#include "ui/standings/leaguestandings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <array>

using namespace tallomo;
using namespace tallomo::test;

namespace {

RaceEntry entryOf(const PoolData& pool, const std::array<int, 10>& places, double speed) {
    RaceEntry entry = emptyEntry(pool);
    for (int k = 0; k < 10; ++k)
        entry.places[at(k)] = static_cast<qint16>(places[at(k)]);
    entry.speed = speed;
    return entry;
}

const std::array<int, 10> Official{0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
const std::array<int, 10> Wrong{5, 5, 5, 5, 5, 5, 5, 5, 5, 5};

// Two members with picks for race 1, which has results: Member 1 predicted
// it all, Member 2 nothing.
struct Fixture : WindowFixture {
    Fixture()
        : WindowFixture(6, 3, 2) {
        pool->LastResultRace = 0;
        storeResult(*pool, 0, entryOf(*pool, Official, 150));
        storePrediction(*pool, 0, 0, entryOf(*pool, Official, 149));
        storePrediction(*pool, 0, 1, entryOf(*pool, Wrong, 140));
        writeFiles();
    }
    QString text(QWidget* window, const QString& name) const {
        const auto* label = child<QLabel>(window, name);
        return label ? label->text() : QStringLiteral("(no %1)").arg(name);
    }
};

} // namespace

class TestWindowsFollow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }
    void everyOpenWindowFollowsChangesFromElsewhere();
};

void TestWindowsFollow::everyOpenWindowFollowsChangesFromElsewhere() {
    Fixture f;
    MainWindow main(f.context);
    main.setExitHandler([] {});
    main.show();
    main.load();
    auto* standingsButton = child<QWidget>(&main, QStringLiteral("cmdStandings"));
    QCOMPARE(main.windowTitle(), QStringLiteral("Tallomo - Stock Car (1996 Season)"));
    QCOMPARE(main.hintFor(standingsButton),
             QStringLiteral("View your pool's standings as of race 1."));

    LeagueStandings standings(f.context);
    standings.show();
    QCOMPARE(f.text(&standings, QStringLiteral("MemBox0")), QStringLiteral("Member 1"));
    QCOMPARE(f.text(&standings, QStringLiteral("AsOfWeekBox")), QStringLiteral("1) Race 1"));

    ResultsPredict entry(f.context, EntryMode::Predictions);
    entry.show();
    keyTo(child<QComboBox>(&entry, QStringLiteral("lstRaces")), 0); // it opens on the coming race
    keyTo(child<QComboBox>(&entry, QStringLiteral("lstMembers")), 1);
    SeasonChartWindow chart(f.context);
    chart.show();
    auto* chartMembers = child<QListWidget>(&chart, QStringLiteral("lstMembers"));
    QCOMPARE(chartMembers->item(0)->text(), QStringLiteral("1. Member 1"));
    PrintWindow print(f.context);
    print.show();
    auto* printRaces = child<QComboBox>(&print, QStringLiteral("cmbRaces"));
    QCOMPARE(printRaces->itemText(0), QStringLiteral("Race 1"));
    QCOMPARE(entry.currentMember(), qint16(1));
    QCOMPARE(f.text(&entry, QStringLiteral("lblDriver0")), QStringLiteral("Driver 6"));

    // The schedule: a new season and the first race renamed.
    const ChangeOutcome schedule = saveSchedule(*f.folder, *f.pool, QDate(1997, 1, 1),
                                                {{QStringLiteral("Harrowgate Oval"), "Feb 16", 0},
                                                 {QStringLiteral("Race 2"), "Feb 23", 1},
                                                 {QStringLiteral("Race 3"), "Mar 2", 2}});
    QVERIFY2(schedule.ok, qPrintable(schedule.message));
    settle(); // the standings and the chart follow once the event loop is free
    QCOMPARE(main.windowTitle(), QStringLiteral("Tallomo - Stock Car (1997 Season)"));
    QCOMPARE(f.text(&standings, QStringLiteral("AsOfWeekBox")),
             QStringLiteral("1) Harrowgate Oval"));
    QCOMPARE(f.text(&standings, QStringLiteral("pnlDate")), QStringLiteral("Feb 16"));
    QCOMPARE(child<QComboBox>(&entry, QStringLiteral("lstRaces"))->itemText(0),
             QStringLiteral("Harrowgate Oval"));
    QCOMPARE(printRaces->itemText(0), QStringLiteral("Harrowgate Oval"));
    QCOMPARE(printRaces->currentIndex(), 0);

    // Member 2's picks for race 1, now all right: the standings turn, the
    // entry window shows them.
    SeasonEntries picks = picksOf(*f.pool, 1);
    picks[0] = entryOf(*f.pool, Official, 150);
    QVERIFY(savePredictions(*f.folder, *f.pool, 1, picks).ok);
    settle();
    QCOMPARE(f.text(&standings, QStringLiteral("MemBox0")), QStringLiteral("Member 2"));
    QCOMPARE(f.text(&standings, QStringLiteral("tieBox0")), QStringLiteral("150"));
    QCOMPARE(chartMembers->item(0)->text(), QStringLiteral("1. Member 2"));
    QCOMPARE(f.text(&entry, QStringLiteral("lblDriver0")), QStringLiteral("Driver 1"));
    QCOMPARE(child<QLineEdit>(&entry, QStringLiteral("txtSpeed"))->text(), QStringLiteral("150"));
    QVERIFY(f.text(&entry, QStringLiteral("lblStatus")).startsWith("Member 2's picks for race 1"));

    // The results of race 2: the standings showed the latest race and go on
    // showing it; the main window's hint names it.
    SeasonEntries results = resultsOf(*f.pool);
    results[1] = entryOf(*f.pool, Wrong, 151);
    QVERIFY(saveResults(*f.folder, *f.pool, 1, results).ok);
    settle();
    QCOMPARE(standings.asOfRace(), qint16(1));
    QCOMPARE(f.text(&standings, QStringLiteral("AsOfWeekBox")), QStringLiteral("2) Race 2"));
    QCOMPARE(main.hintFor(standingsButton),
             QStringLiteral("View your pool's standings as of race 2."));

    // A member added: the entry window lists it, the standings window shows its row.
    QVERIFY(saveMemberList(*f.folder, *f.pool,
                           {{QStringLiteral("Member 1"), 0},
                            {QStringLiteral("Member 2"), 1},
                            {QStringLiteral("Ada Kettleby"), -1}},
                           0)
                .ok);
    settle();
    QCOMPARE(child<QComboBox>(&entry, QStringLiteral("lstMembers"))->count(), 3);
    QVERIFY(child<QWidget>(&standings, QStringLiteral("MemBox2"))->isVisibleTo(&standings));
    QCOMPARE(entry.currentMember(), qint16(1));
    QCOMPARE(f.text(&entry, QStringLiteral("lblDriver0")), QStringLiteral("Driver 1"));
    QVERIFY(f.messages.messages.isEmpty());
}

QTEST_MAIN(TestWindowsFollow)
#include "tst_windowsfollow.moc"
