// The parts every member's page shares are made once and kept between
// views: after each kind of change the next view, through the real server,
// shows the change.

#include "core/poolchanges.h"
#include "core/raceentry.h"
#include "httpclient.h"
#include "pagefixture.h"
#include "serve/pickwindow.h"

#include <QTest>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Each value pairs a data row with a case in nextViewShowsTheChange(): the row says what the page
// must show, the case makes the change. A new value needs both.
enum class Change {
    RaceRenamed,
    RaceDateMoved,
    RaceDateUnreadable,
    DriverRenamed,
    DriverRemoved,
    OtherMembersSave,
    PicksStoredElsewhere,
    ResultsStored,
    CloseTimeSet,
    ScheduleUndone,
};

// Copies the pool's schedule with each race's own index as the last value, so a caller can alter
// one entry and save the rest as they are.
QVector<ScheduleEntry> scheduleOf(const PoolData& pool) {
    QVector<ScheduleEntry> races;
    for (int r = 0; r < pool.RaceCount; ++r)
        races.append(
            {pool.RaceName[static_cast<size_t>(r)], pool.RaceDateText[static_cast<size_t>(r)], r});
    return races;
}

// The race is an index from 0, unlike the race numbers given to pageOf(). An empty name or date
// leaves that part as it is.
void renameRace(PageFixture& f, int race, const QString& name, const QString& date) {
    QVector<ScheduleEntry> races = scheduleOf(*f.pool);
    if (!name.isEmpty())
        races[race].name = name;
    if (!date.isEmpty())
        races[race].dateText = date;
    QVERIFY(f.editor->saveSchedule(f.pool->SeasonDate, races).ok);
}

// The whole list is saved, not one name. Each driver's origin is its own index, which tells a
// rename from a removal or a move.
void renameDriver(PageFixture& f, int driver, const QString& name) {
    QStringList names;
    QVector<int> origin;
    for (int d = 0; d < f.pool->DriverCount; ++d) {
        names << (d == driver ? name : f.pool->DriverName[static_cast<size_t>(d)]);
        origin << d;
    }
    QVERIFY(f.editor->saveDriverList(names, origin).ok);
}

// Member 1's whole form for race 1, sent from the page.
HttpReply saveOnPage(PageFixture& f, int member, const QList<int>& places) {
    // The reply goes back unchecked, since QVERIFY returns without a value and cannot stand in a
    // function that has a result. Callers check the status.
    const QByteArray body = f.formBody(member, 1, places, 3, 1, "31", "142.5");
    return fetch(f.port(), postRequest(f.port(), f.memberPath(member), body));
}

} // namespace

// Lets Change be a column of test data. It stands outside the unnamed namespace because the macro
// specializes a template of Qt's.
Q_DECLARE_METATYPE(Change)

class TestPageParts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nextViewShowsTheChange_data();
    void nextViewShowsTheChange();
    void formMadeBeforeADriverChangeIsRefused();
    void closeIsToldWithTheTimeLeft_data();
    void closeIsToldWithTheTimeLeft();
};

void TestPageParts::nextViewShowsTheChange_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("member");
    // Counted from 1, as pageOf() takes it, while the changes use indexes from 0: race 2 here is
    // the race that renameRace() calls 1.
    QTest::addColumn<int>("race");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<QByteArray>("gone");
    // The expected name is escaped, so a remade heading must go through the same escaping as the
    // first one.
    QTest::newRow("race renamed in the schedule")
        << Change::RaceRenamed << 0 << 2 << QByteArray("<h2><bdi>Harbor &amp; Bay</bdi></h2>")
        << QByteArray("<bdi>Race 2</bdi>");
    QTest::newRow("race date moved to before now")
        << Change::RaceDateMoved << 0 << 1
        << QByteArray("Picks for Race 1 closed at Sun, Jan 28 1996 12:00.")
        << QByteArray("<select");
    QTest::newRow("race date no longer readable")
        << Change::RaceDateUnreadable << 0 << 1
        << QByteArray("Picks for Race 1 are closed: its date cannot be read.")
        << QByteArray("(open until Sun, Feb 18 1996 12:00)");
    QTest::newRow("driver renamed")
        << Change::DriverRenamed << 0 << 1
        << QByteArray("<option value=\"2\">Cass &lt;Orlinder&gt;</option>")
        << QByteArray(">Driver 3<");
    // "(none)" has the value after the last driver's. With six drivers that is 6, as in the rows
    // below; with five left (0 to 4) it becomes 5.
    QTest::newRow("driver removed")
        << Change::DriverRemoved << 0 << 1 << QByteArray("<option value=\"5\" selected>(none)")
        << QByteArray(">Driver 6<");
    // Here member 1's own page is viewed after member 1 saves. Value 6 selected means no first
    // pick, and it must give way to index 4, Driver 5.
    QTest::newRow("another member saved on the page")
        << Change::OtherMembersSave << 1 << 1
        << QByteArray("<option value=\"4\" selected>Driver 5</option>")
        << QByteArray("name=\"p1\"><option value=\"6\" selected>");
    QTest::newRow("picks stored elsewhere")
        << Change::PicksStoredElsewhere << 0 << 1
        << QByteArray("<option value=\"5\" selected>Driver 6</option>")
        << QByteArray("name=\"p1\"><option value=\"6\" selected>");
    // Race 2's page is viewed, but the change is to race 1's line on it. The old text is cut
    // before the time, so an open race 1 is caught whatever its close time.
    QTest::newRow("results stored")
        << Change::ResultsStored << 0 << 2
        << QByteArray("<bdi>Race 1</bdi>, <bdi>Sunday, Feb 18 1996</bdi> (raced)")
        << QByteArray("(open until Sun, Feb 18 1996");
    QTest::newRow("close time set")
        << Change::CloseTimeSet << 0 << 2 << QByteArray("(open until Sun, Feb 18 1996 09:30)")
        << QByteArray("(open until Sun, Feb 18 1996 12:00)");
    QTest::newRow("schedule change undone")
        << Change::ScheduleUndone << 0 << 2 << QByteArray("<h2><bdi>Race 2</bdi></h2>")
        << QByteArray("Harbor");
}

void TestPageParts::nextViewShowsTheChange() {
    QFETCH(Change, change);
    QFETCH(int, member);
    QFETCH(int, race);
    QFETCH(QByteArray, shown);
    QFETCH(QByteArray, gone);
    PageFixture f;
    // Every member's page viewed first, so whatever is kept between views is made.
    for (int m = 0; m < 3; ++m)
        for (int r = 1; r <= 3; ++r)
            QVERIFY(f.pageOf(m, r).contains("</html>"));
    switch (change) {
    case Change::RaceRenamed:
        renameRace(f, 1, QStringLiteral("Harbor & Bay"), {});
        break;
    case Change::RaceDateMoved:
        renameRace(f, 0, {}, QStringLiteral("Sunday, Jan 28 1996"));
        break;
    case Change::RaceDateUnreadable:
        renameRace(f, 0, {}, QStringLiteral("some Sunday"));
        break;
    case Change::DriverRenamed:
        renameDriver(f, 2, QStringLiteral("Cass <Orlinder>"));
        break;
    case Change::DriverRemoved: {
        // Member 0 picked driver 6 first; it leaves the list (now five long).
        QVERIFY(saveOnPage(f, 0, {5, 1, 2, 3, 4, 0}).status == 200);
        QStringList names;
        QVector<int> origin;
        // Stops before index 5, the driver member 0 has just picked first. That same number means
        // "(none)" from now on, so the page's list and its selected values have to change
        // together.
        for (int d = 0; d < 5; ++d) {
            names << f.pool->DriverName[static_cast<size_t>(d)];
            origin << d;
        }
        QVERIFY(f.editor->saveDriverList(names, origin).ok);
        break;
    }
    case Change::OtherMembersSave:
        QCOMPARE(saveOnPage(f, 1, {4, 0, 1, 2, 3, 5}).status, 200);
        break;
    case Change::PicksStoredElsewhere: {
        // Changes one place of race 1 and saves the season through the editor, so the page hears
        // of it without having handled a form.
        SeasonEntries season = picksOf(*f.pool, 0);
        season[0].places[0] = 5;
        QVERIFY(f.editor->savePredictions(0, season).ok);
        break;
    }
    case Change::ResultsStored: {
        SeasonEntries results = resultsOf(*f.pool);
        for (size_t p = 0; p < 6; ++p)
            results[0].places[p] = static_cast<qint16>(p);
        QVERIFY(f.editor->saveResults(0, results).ok);
        break;
    }
    case Change::CloseTimeSet:
        // Set on the page itself and not saved through the editor, so the kept parts have to
        // follow the page's settings as well as the pool.
        f.page->setCloseTime(QTime(9, 30));
        break;
    case Change::ScheduleUndone:
        renameRace(f, 1, QStringLiteral("Harbor & Bay"), {});
        // This view matters: it makes the parts anew with the changed name. Without it the undo
        // could pass on parts kept from before the rename.
        QVERIFY(f.pageOf(member, race).contains("Harbor &amp; Bay"));
        QVERIFY(f.editor->undoChange().ok);
        break;
    }
    const QByteArray html = f.pageOf(member, race);
    // Both halves are needed, as a page could show the new text beside the old. The whole page is
    // printed when either check fails.
    QVERIFY2(html.contains(shown), html.constData());
    QVERIFY2(!html.contains(gone), html.constData());
}

void TestPageParts::formMadeBeforeADriverChangeIsRefused() {
    // The value naming the driver list is kept between views too: a form
    // made before a rename must not store picks under the new names.
    PageFixture f;
    // Built before the rename, so it carries the value for the old driver list. Moving this line
    // below the rename would make the form a valid one.
    const QByteArray body = f.formBody(0, 1, {0, 1, 2, 3, 4, 5}, 3, 1, "31", "142.5");
    renameDriver(f, 2, QStringLiteral("Cass Orlinder"));
    const HttpReply reply = fetch(f.port(), postRequest(f.port(), f.memberPath(0), body));
    QCOMPARE(reply.status, 409);
    QVERIFY(reply.body.contains("The driver list or the schedule changed"));
    // The refused form left nothing behind. Race 1 is number 1 for storedPicks() but index 0 in
    // what picksOf() returns.
    QCOMPARE(f.storedPicks(0, 1), picksOf(*f.pool, 0)[0]);
    // A form made now saves.
    const QByteArray fresh = f.formBody(0, 1, {0, 1, 2, 3, 4, 5}, 3, 1, "31", "142.5");
    QCOMPARE(fetch(f.port(), postRequest(f.port(), f.memberPath(0), fresh)).status, 200);
}

void TestPageParts::closeIsToldWithTheTimeLeft_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("text");
    const QDate sunday(1996, 2, 25);
    // From 9:46 to 12:00 is 2 h 14 min. The rows below step through the other units: hours vanish
    // when there are none, but minutes are told even when 0 beside an hour.
    QTest::newRow("hours and minutes") << QDateTime(sunday, QTime(9, 46))
                                       << QStringLiteral("Picks close Sunday 12:00 (in 2 h "
                                                         "14 min)");
    QTest::newRow("minutes only") << QDateTime(sunday, QTime(11, 46))
                                  << QStringLiteral("Picks close Sunday 12:00 (in 14 min)");
    // 30 s would come out as 0 min, so it gets words of its own.
    QTest::newRow("seconds left") << QDateTime(sunday, QTime(11, 59, 30))
                                  << QStringLiteral(
                                         "Picks close Sunday 12:00 (in less than a minute)");
    QTest::newRow("an hour to the minute") << QDateTime(sunday, QTime(11, 0))
                                           << QStringLiteral("Picks close Sunday 12:00 (in 1 h 0 "
                                                             "min)");
    // Three days back at 10:00 leaves 3 d 2 h. Once days are told, minutes are not.
    QTest::newRow("days ahead, the weekday")
        << QDateTime(sunday.addDays(-3), QTime(10, 0))
        << QStringLiteral("Picks close Sunday 12:00 (in 3 d 2 h)");
    // A week or more ahead the weekday alone could be either Sunday.
    QTest::newRow("a week ahead, the date")
        << QDateTime(sunday.addDays(-7), QTime(12, 0))
        << QStringLiteral("Picks close Sun, Feb 25 1996 12:00 (in 7 d 0 h)");
}

void TestPageParts::closeIsToldWithTheTimeLeft() {
    QFETCH(QDateTime, now);
    QFETCH(QString, text);
    // Both times are passed in, so the text is checked without a server or the real clock.
    QCOMPARE(closesText(QDateTime(QDate(1996, 2, 25), QTime(12, 0)), now), text);
}

QTEST_GUILESS_MAIN(TestPageParts)
#include "tst_pageparts.moc"
