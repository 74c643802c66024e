// The picks page through a real HTTP connection on 127.0.0.1: what a member
// sees, what a save stores, and every request that must change nothing.

#include "core/picklinks.h"
#include "core/raceentry.h"
#include "httpclient.h"
#include "pagefixture.h"
#include "serve/picklinkmaker.h"
#include "support/faultyfs.h"
#include "support/poolbuilder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Driver indexes for 1st to 10th place, as a form sends them: 2 stands for "Driver 3", since the
// index counts from zero and the names from one. The pool has six drivers, so 6, one past the last
// index, means "(none)". The first six entries use each driver once, which keeps the list clear of
// the same-driver refusal.
const QList<int> SixPlaces = {2, 0, 5, 1, 3, 4, 6, 6, 6, 6};

} // namespace

// Each test builds its own PageFixture, so a pool or file changed by one cannot reach the next.
// The fixture has two clocks: now decides whether a race is open and stamps the saves, while
// clockMs drives the per-minute limits. Mind the numbering: formBody, pageOf and storedPicks take
// a zero-based member and a race number from 1, predictionOf takes a zero-based race and then the
// member, and storeMemberPicks takes the member and then a zero-based race.
class TestPicksPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensWithStoredPicks();
    // Qt Test does not run a slot ending in _data as a test of its own. It calls it first to fill
    // the table, then runs the slot of the same name once per row, so the two names must stay in
    // step.
    void everyResponseCarriesTheSecurityHeaders_data();
    void everyResponseCarriesTheSecurityHeaders();
    void unknownPathsAndTokensGetOneNotFound_data();
    void unknownPathsAndTokensGetOneNotFound();
    void savesThroughTheChangeModule();
    void savedButTheDiskFailedAfter();
    void getChangesNothing();
    void forgedPostsChangeNothing_data();
    void forgedPostsChangeNothing();
    void closeTimeRule_data();
    void closeTimeRule();
    void closedRaceIsReadOnly();
    void racedRaceIsNeverOpen();
    void raceWithAnUnreadableDateIsClosed();
    void badNumbersAreRefusedKeepingTheTyping_data();
    void badNumbersAreRefusedKeepingTheTyping();
    void goodNumbersAreStored_data();
    void goodNumbersAreStored();
    void sameDriverInTwoPlacesIsRefused();
    void incompletePicksAreRefused_data();
    void incompletePicksAreRefused();
    void formOfAnOldDriverListIsRefused();
    void namesAreEscaped();
    void namesAreSetApart();
    void tooManyWrongTokensGet429();
    void failingAddressesAreBounded();
    void linksFollowMembersWhileServing();
    void latestSavesOfALongLog();
    void logShowsNamesThatWouldAct_data();
    void logShowsNamesThatWouldAct();
    void logKeepsOneOlderCopy();
    void savesPerMemberAreLimited();
    void memberSeesOwnPlaceAndStandings();
    void everyonesPicksOnlyOnceARaceCloses_data();
    void everyonesPicksOnlyOnceARaceCloses();
    void officeLinkShowsStandingsAndNoForm();
    void newLinkEndsTheOldOfficeLink();
};

// Stores a pick straight into the pool for Member 2 and reads the page over HTTP without asking
// for a race, so the choice of race and of the selected driver are both the page's own work.
void TestPicksPage::opensWithStoredPicks() {
    PageFixture f;
    RaceEntry stored = predictionOf(*f.pool, 0, 1);
    // Index 4 is "Driver 5". The option checked below must therefore have value 4 and that name; a
    // form that counted drivers from one would select another.
    stored.places[0] = 4;
    storePrediction(*f.pool, 0, 1, stored);
    const HttpReply reply = fetch(f.port(), getRequest(f.memberPath(1)));
    QCOMPARE(reply.status, 200);
    const QString html = QString::fromUtf8(reply.body);
    QVERIFY(html.contains(QStringLiteral("<h1>Picks of <bdi>Member 2</bdi></h1>")));
    QVERIFY(html.contains(QStringLiteral("name=\"viewport\"")));
    // The next open race is chosen, with every scoring category labelled.
    QVERIFY(html.contains(QStringLiteral("<h2><bdi>Race 1</bdi></h2>")));
    // The labels are compared together with their for attributes, so a label that loses the link
    // to its box fails here even if its text is still on the page.
    for (const QString& label :
         {QStringLiteral("<label for=\"p1\">1st</label><select id=\"p1\" name=\"p1\">"),
          QStringLiteral("<label for=\"p6\">6th</label>"),
          QStringLiteral("<label for=\"halfway\">Half Way Leader</label>"),
          QStringLiteral("<label for=\"lapleader\">Race Lap Leader</label>"),
          QStringLiteral("<label for=\"cars\">Cars In Lead Lap</label>"),
          QStringLiteral("<label for=\"speed\">Ave. Winning Speed</label>"),
          QStringLiteral("<button type=\"submit\">Save picks</button>")})
        QVERIFY2(html.contains(label), qPrintable(label));
    QVERIFY(html.contains(QStringLiteral("<option value=\"4\" selected>Driver 5</option>")));
    // The page has to work without scripts: the content policy checked in the header test starts
    // from default-src 'none'.
    QVERIFY(!html.contains(QStringLiteral("<script")));
    // Another member's name is nowhere on the page.
    QVERIFY(!html.contains(QStringLiteral("Member 1<")));

    // A place that does not score is not offered.
    QVERIFY(!html.contains(QStringLiteral("for=\"p7\"")));
    // PlacePoints counts from zero, so entry 5 is 6th place. The pool is changed in memory with
    // nothing announced, and the very next request must show it: the form's boxes follow the
    // points as they stand when the page is asked for.
    f.pool->PlacePoints[5] = 0;
    f.pool->HalfWayPoints = 0;
    const QString fewer = QString::fromUtf8(fetch(f.port(), getRequest(f.memberPath(1))).body);
    QVERIFY(!fewer.contains(QStringLiteral("for=\"p6\"")));
    QVERIFY(!fewer.contains(QStringLiteral("Half Way Leader")));
    // 5th still scores, so its box stays. This shows that the zero took away one place and did not
    // empty the list.
    QVERIFY(fewer.contains(QStringLiteral("for=\"p5\"")));
}

// MEMBER and FORGED are placeholders that the test replaces, because the member's token and the
// server's port exist only once the fixture is built, which is after this table is filled.
void TestPicksPage::everyResponseCarriesTheSecurityHeaders_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::newRow("root") << getRequest("/") << 200;
    QTest::newRow("member page") << QByteArray("MEMBER") << 200;
    QTest::newRow("unknown token") << getRequest("/p/nobody") << 404;
    QTest::newRow("forged post") << QByteArray("FORGED") << 403;
    // The last two rows are answers to requests that never become a page: one has no readable
    // request line, the other a body encoding the server does not take. Error answers like these
    // need the headers as much as the pages do.
    QTest::newRow("malformed request line") << QByteArray("GARBAGE\r\n\r\n") << 400;
    QTest::newRow("chunked body")
        << QByteArray("POST /p/x HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n") << 501;
}

void TestPicksPage::everyResponseCarriesTheSecurityHeaders() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    PageFixture f;
    // The forged post has a good path but an invented form value, so it gets as far as the forgery
    // check and is answered with 403 rather than 404.
    if (request == "MEMBER")
        request = getRequest(f.memberPath(0));
    else if (request == "FORGED")
        request = postRequest(f.port(), f.memberPath(0), "race=1&form=x");
    const HttpReply reply = fetch(f.port(), request);
    QCOMPARE(reply.status, status);
    // The policy starts from nothing allowed. The other two parts need their own check because
    // default-src does not cover form-action or frame-ancestors: without them a form could be sent
    // elsewhere, or the page framed by another site.
    const QByteArray csp = reply.header("content-security-policy");
    QVERIFY2(csp.contains("default-src 'none'"), csp.constData());
    QVERIFY(csp.contains("form-action 'self'"));
    QVERIFY(csp.contains("frame-ancestors 'none'"));
    // The page's address contains the member's token and its body the member's picks, so no cache
    // may keep a copy.
    QCOMPARE(reply.header("cache-control"), QByteArray("no-store"));
    QCOMPARE(reply.header("x-content-type-options"), QByteArray("nosniff"));
    // One referrer policy, and none that sends the address to another site.
    const QList<QByteArray> policy = reply.headerValues("referrer-policy");
    // Browsers let a later valid referrer policy override an earlier one, so a second header could
    // undo the first. Both accepted values keep the address, and with it the token, from going to
    // another site as a referrer.
    QCOMPARE(policy.size(), 1);
    QVERIFY2(policy.first() == "no-referrer" || policy.first() == "same-origin",
             policy.first().constData());
}

// Targets in capitals are placeholders made from a real token in the test. They are near misses:
// more text after it, one character short, or all in upper case. A lookup by prefix or without
// regard to case would let one of them through.
void TestPicksPage::unknownPathsAndTokensGetOneNotFound_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("unknown token") << QByteArray("/p/AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    QTest::newRow("empty token") << QByteArray("/p/");
    QTest::newRow("token with more after it") << QByteArray("TOKEN/more");
    QTest::newRow("token cut short") << QByteArray("TOKEN-1");
    QTest::newRow("token in another case") << QByteArray("UPPER");
    QTest::newRow("other path") << QByteArray("/admin");
    QTest::newRow("favicon") << QByteArray("/favicon.ico");
    QTest::newRow("pool file") << QByteArray("/members.dat");
    QTest::newRow("climbing out") << QByteArray("/p/../picklinks.dat");
}

// Compares each answer with that of a path that plainly leads nowhere. The bodies must be equal
// byte for byte, or the difference would tell someone trying addresses that a token was close.
void TestPicksPage::unknownPathsAndTokensGetOneNotFound() {
    QFETCH(QByteArray, target);
    PageFixture f;
    // mid(5) drops the word TOKEN and keeps the rest, so "TOKEN/more" becomes the member's real
    // path followed by "/more".
    if (target.startsWith("TOKEN/"))
        target = f.memberPath(0) + target.mid(5);
    else if (target == "TOKEN-1")
        target = f.memberPath(0).chopped(1);
    else if (target == "UPPER")
        target = "/p/" + f.token(0).toUpper();
    const HttpReply reply = fetch(f.port(), getRequest(target));
    const HttpReply reference = fetch(f.port(), getRequest("/nothing-here"));
    QCOMPARE(reply.status, 404);
    QCOMPARE(reply.body, reference.body);
    for (int m = 0; m < 3; ++m)
        QVERIFY(!reply.body.contains(f.pool->MemberName[m].toUtf8()));
    // "Driver" and "Race" begin every driver and race name in the fixture's pool, so their absence
    // shows that the answer gives away nothing of the pool's contents.
    QVERIFY(!reply.body.contains("Driver"));
    QVERIFY(!reply.body.contains("Race"));
}

// Follows one save through all it touches: the answer, the member's file, the pool in memory, the
// announcement, the undo history and the log. Member index 2 is "Member 3", and race number 2 is
// index 1 in the pool.
void TestPicksPage::savesThroughTheChangeModule() {
    PageFixture f;
    // Both spies are connected before the post, since a signal sent earlier would not be counted.
    // The later size of 1 also shows that one save is announced and logged once, not once per
    // changed box.
    QSignalSpy announced(&f.folder->announcer(), &PoolAnnouncer::picksChanged);
    QSignalSpy logged(f.page.get(), &PicksPage::saved);
    const QByteArray body = f.formBody(2, 2, SixPlaces, 3, 1, "31", "142,5");
    const HttpReply reply = fetch(f.port(), postRequest(f.port(), f.memberPath(2), body));
    QCOMPARE(reply.status, 200);
    QVERIFY2(reply.body.contains("Your picks for Race 2 are saved. (10:00:00)"),
             reply.body.constData());

    // storedPicks gives what the member's file holds, so this checks the disk; the pool in memory
    // is compared with it further down. The casts are there because QCOMPARE needs the same type
    // on both sides.
    const RaceEntry stored = f.storedPicks(2, 2);
    for (int p = 0; p < 10; ++p)
        QCOMPARE(stored.places[p], static_cast<qint16>(SixPlaces[p]));
    QCOMPARE(stored.halfWay, qint16(3));
    QCOMPARE(stored.lapLeader, qint16(1));
    QCOMPARE(stored.leadLap, qint16(31));
    // The form sent "142,5" with a decimal comma, and the stored number is 142.5.
    QCOMPARE(stored.speed, 142.5);
    // Memory holds what the file holds, the other races and members are as they were.
    QCOMPARE(predictionOf(*f.pool, 1, 2), stored);
    // The same member's other race and another member's same race are both still empty. A save
    // that mixed up its member or race index would show in one of the two.
    QCOMPARE(f.storedPicks(2, 1), emptyEntry(*f.pool));
    QCOMPARE(f.storedPicks(1, 2), emptyEntry(*f.pool));
    QCOMPARE(announced.size(), 1);
    QCOMPARE(announced.first().at(0).toInt(), 2);
    QCOMPARE(logged.size(), 1);
    // The Edit menu can take the save back, and names where it came from.
    QCOMPARE(f.folder->history().undoable().size(), 1);
    // The label says where the save came from, so the organiser can tell a member's own save from
    // one made at the desk before undoing it.
    QCOMPARE(f.folder->history().undoable().first().label.action,
             QStringLiteral("Save picks of Member 3 (picks page)"));

    // The log names the time, member, race and address, and only its owner reads it.
    const QString log = QString::fromUtf8(f.fileBytes(files::PicksLog));
    // The whole file is compared, not just searched, so an extra line or heading would fail too.
    // The names are quoted because they are free text and may hold a comma; the time and the
    // address are not.
    QCOMPARE(log, QStringLiteral("1996-02-01 10:00:00,\"Member 3\",\"Race 2\",127.0.0.1\r\n"));
    const QString logPath = QDir(f.dir.path()).filePath(files::PicksLog);
    QCOMPARE(fileMode(logPath), 0600);
    // The answer shows the stored picks again.
    QVERIFY(reply.body.contains("<option value=\"2\" selected>Driver 3</option>"));

    // A log someone opened up is narrowed again by the next save, which adds its line.
    QVERIFY(QFile::setPermissions(logPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadOther));
    // The cars change from 31 to 30, so this second save has something new to store.
    const QByteArray again = f.formBody(2, 2, SixPlaces, 3, 1, "30", "142,5");
    QCOMPARE(fetch(f.port(), postRequest(f.port(), f.memberPath(2), again)).status, 200);
    QCOMPARE(fileMode(logPath), 0600);
    // Two lines for the same member and race: narrowing the permissions kept the earlier line
    // instead of starting the log afresh.
    QCOMPARE(f.fileBytes(files::PicksLog).count("\"Member 3\",\"Race 2\""), 2);
}

// The folder's sync after the new file took its name fails, and so does
// putting the old one back: the picks are in place, and the member is told
// they are saved and what the disk did, not that nothing was saved.
void TestPicksPage::savedButTheDiskFailedAfter() {
    // The fault function is asked before each file operation and returns 0 to let it through or an
    // errno to make it fail. It is set after the fixture is built, so the setup of the pool is not
    // touched by it.
    auto fs = std::make_shared<FaultyFileSystem>();
    PageFixture f(HttpLimits(), fs);
    bool renamed = false;
    // The first rename onto 00000002.PRD, the file of member index 2, succeeds and sets the flag.
    // From then on everything but append, write and close fails with EROFS. A second rename onto
    // the same name, as in putting the old file back, no longer meets the first condition and
    // fails as well.
    fs->fault = [&](const QString& op, const QString& name) {
        if (op == QLatin1String("rename") && name == QLatin1String("00000002.PRD") && !renamed) {
            renamed = true;
            return 0;
        }
        return renamed && op != QLatin1String("append") && op != QLatin1String("write") &&
                       op != QLatin1String("close")
                   ? EROFS
                   : 0;
    };
    // Building the body reads the page, which still works here: the flag is not set until the save
    // renames its file.
    const QByteArray body = f.formBody(2, 2, SixPlaces, 3, 1, "31", "142,5");
    const HttpReply reply = fetch(f.port(), postRequest(f.port(), f.memberPath(2), body));
    // The status is 200, not an error: the new picks are what the file now holds, and an error
    // would make the member believe the old ones still stand.
    QCOMPARE(reply.status, 200);
    QVERIFY2(reply.body.contains("Your picks are saved, but the disk reported a problem "
                                 "(Read-only file system) after 00000002.PRD was put in place: "
                                 "it may not survive a power cut. Save again once the disk "
                                 "works. (10:00:00)"),
             reply.body.constData());
    QVERIFY(!reply.body.contains("Nothing was saved"));
    // Reads the file itself to show that the message is true: 1st place holds index 2, the first
    // entry of SixPlaces.
    QCOMPARE(f.storedPicks(2, 2).places[0], qint16(2));
}

// Sends a complete and valid form, hidden value included, as the query of a GET. The page opens as
// usual, but the file keeps its bytes and no log appears, so following or preloading a link cannot
// save anything.
void TestPicksPage::getChangesNothing() {
    PageFixture f;
    const QByteArray body = f.formBody(0, 1, SixPlaces, 3, 1, "31", "142.5");
    const QByteArray before = f.fileBytes(QStringLiteral("00000000.PRD"));
    const HttpReply reply = fetch(f.port(), getRequest(f.memberPath(0) + '?' + body));
    QCOMPARE(reply.status, 200);
    QCOMPARE(f.fileBytes(QStringLiteral("00000000.PRD")), before);
    QVERIFY(!QFileInfo::exists(QDir(f.dir.path()).filePath(files::PicksLog)));
}

// Each row spoils one thing and leaves the rest good, so its 403 can be put down to that one
// thing. NONE, WRONG and OTHER are placeholders, as the real form value is known only once the
// page has been read.
void TestPicksPage::forgedPostsChangeNothing_data() {
    QTest::addColumn<QByteArray>("origin");
    QTest::addColumn<QByteArray>("form");
    QTest::newRow("no anti-forgery value") << QByteArray() << QByteArray("NONE");
    QTest::newRow("wrong anti-forgery value") << QByteArray() << QByteArray("WRONG");
    // This value is genuine but was given out on another member's page. It must be refused here,
    // so the value has to depend on the member as well as on the server.
    QTest::newRow("another member's value") << QByteArray() << QByteArray("OTHER");
    QTest::newRow("another origin")
        << QByteArray("Origin: http://evil.example\r\n") << QByteArray();
    // Browsers send the word null as the origin from a sandboxed frame, for instance. It must
    // count as a foreign origin, not as a missing header.
    QTest::newRow("origin null") << QByteArray("Origin: null\r\n") << QByteArray();
    // An origin is made of scheme, host and port, so another program on the same machine is still
    // another site. Comparing the host alone would let this row through.
    QTest::newRow("same host, other port")
        << QByteArray("Origin: http://127.0.0.1:1\r\n") << QByteArray();
    // QByteArray("") is empty but not null, unlike the QByteArray() in the rows above. The two
    // differ only in isNull(), so do not swap one for the other when editing the table.
    QTest::newRow("neither origin nor referer") << QByteArray("") << QByteArray();
    QTest::newRow("referer of another site")
        << QByteArray("Referer: http://evil.example/p/x\r\n") << QByteArray();
}

void TestPicksPage::forgedPostsChangeNothing() {
    QFETCH(QByteArray, origin);
    QFETCH(QByteArray, form);
    PageFixture f;
    QByteArray body = f.formBody(0, 1, SixPlaces, 3, 1, "31", "142.5");
    // This is a second view of the page, and its value must equal the one already in the body. If
    // it changed with each view, the replacements below would find nothing, the body would stay
    // good, and the 403 expected for those rows would not come.
    const QByteArray real = hiddenValue(f.pageOf(0, 1), "form");
    // The wrong value has the length of the real one, so it is refused for what it says and not
    // for its size.
    if (form == "NONE")
        body.replace("form=" + real, "");
    else if (form == "WRONG")
        body.replace("form=" + real, "form=" + QByteArray(real.size(), 'A'));
    else if (form == "OTHER")
        body.replace("form=" + real, "form=" + hiddenValue(f.pageOf(1, 1), "form"));
    const QByteArray before = f.fileBytes(QStringLiteral("00000000.PRD"));
    QSignalSpy announced(&f.folder->announcer(), &PoolAnnouncer::picksChanged);
    const HttpReply reply = fetch(f.port(), postRequest(f.port(), f.memberPath(0), body, origin));
    QCOMPARE(reply.status, 403);
    QCOMPARE(f.fileBytes(QStringLiteral("00000000.PRD")), before);
    QCOMPARE(announced.size(), 0);
    // The pool in memory must be untouched too. A save applied there first and refused afterwards
    // would leave the file right but show the forged picks on the page.
    QCOMPARE(predictionOf(*f.pool, 0, 0), emptyEntry(*f.pool));

    // The same form from the page itself is stored, so the refusal was the forgery's.
    if (form.isEmpty()) {
        // Rows that spoiled only the headers send the same body again, now with a Referer naming
        // the page's own address. The 200 also shows that a matching Referer is enough to pass the
        // origin check.
        const HttpReply own = fetch(
            f.port(), postRequest(f.port(), f.memberPath(0), body,
                                  "Referer: http://127.0.0.1:" + QByteArray::number(f.port()) +
                                      f.memberPath(0) + "\r\n"));
        QCOMPARE(own.status, 200);
    }
}

// A race is open while the time is before the close time on the race day, and closed from that
// minute on: with noon, 11:59 is open and 12:00 is closed. The rows stand on both sides of that
// edge for the noon close and for one at 18:30.
void TestPicksPage::closeTimeRule_data() {
    QTest::addColumn<QTime>("closeTime");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("open");
    const QDate raceDay(1996, 2, 18); // race 1
    QTest::newRow("days before") << QTime(12, 0) << QDateTime(QDate(1996, 2, 10), QTime(9, 0))
                                 << true;
    QTest::newRow("a minute before noon")
        << QTime(12, 0) << QDateTime(raceDay, QTime(11, 59)) << true;
    QTest::newRow("at noon") << QTime(12, 0) << QDateTime(raceDay, QTime(12, 0)) << false;
    QTest::newRow("the day after")
        << QTime(12, 0) << QDateTime(raceDay.addDays(1), QTime(8, 0)) << false;
    QTest::newRow("own close time, before")
        << QTime(18, 30) << QDateTime(raceDay, QTime(18, 29)) << true;
    QTest::newRow("own close time, at")
        << QTime(18, 30) << QDateTime(raceDay, QTime(18, 30)) << false;
    // With a close time of midnight the race day itself is already too late: 00:01 is closed, so
    // picks must be in by the end of the day before.
    QTest::newRow("early close time") << QTime(0, 0) << QDateTime(raceDay, QTime(0, 1)) << false;
}

void TestPicksPage::closeTimeRule() {
    QFETCH(QTime, closeTime);
    QFETCH(QDateTime, now);
    QFETCH(bool, open);
    PageFixture f;
    // Race 1 is asked for by number in the page request below. Without that, the page would move
    // on to the next open race and the closed notice would not be seen.
    f.now = now;
    f.page->setCloseTime(closeTime);
    const QByteArray html = f.pageOf(0, 1);
    // The save button and the closed notice are checked as opposites, so a page that showed both,
    // or neither, fails in every row.
    QCOMPARE(html.contains("Save picks"), open);
    QCOMPARE(html.contains("Picks for Race 1 closed at"), !open);
}

// Covers a member who opens the form in time and sends it too late. The close has to be judged
// when the post arrives, not when the form was made, so the clock moves on between the two.
void TestPicksPage::closedRaceIsReadOnly() {
    PageFixture f;
    RaceEntry stored = predictionOf(*f.pool, 0, 0);
    stored.places[0] = 3;
    storePrediction(*f.pool, 0, 0, stored);
    // The form was opened before the close and is sent after it.
    const QByteArray body = f.formBody(0, 1, SixPlaces, 3, 1, "31", "142.5");
    f.now = QDateTime(QDate(1996, 2, 18), QTime(12, 5));
    const QByteArray before = f.fileBytes(QStringLiteral("00000000.PRD"));
    const HttpReply reply = fetch(f.port(), postRequest(f.port(), f.memberPath(0), body));
    // 409 says that the form was good but the race has moved on; a forged form gets 403 and a
    // wrongly filled one 422.
    QCOMPARE(reply.status, 409);
    QCOMPARE(f.fileBytes(QStringLiteral("00000000.PRD")), before);
    const QString html = QString::fromUtf8(reply.body);
    QVERIFY2(html.contains(QStringLiteral("Picks for Race 1 closed at Sun, Feb 18 1996 12:00.")),
             qPrintable(html));
    // The stored picks are shown, read-only.
    QVERIFY(html.contains(QStringLiteral("<dt>1st</dt><dd><bdi>Driver 4</bdi></dd>")));
    QVERIFY(!html.contains(QStringLiteral("<select")));
    // Without a race asked for, the next open one is shown.
    const QString next = QString::fromUtf8(fetch(f.port(), getRequest(f.memberPath(0))).body);
    QVERIFY(next.contains(QStringLiteral("<h2><bdi>Race 2</bdi></h2>")));
    QVERIFY(next.contains(QStringLiteral("Save picks")));
}

// With no readable date there is no close time to compare with, so the race counts as closed.
// Treating it as open would take picks for a race that may already have been run.
void TestPicksPage::raceWithAnUnreadableDateIsClosed() {
    PageFixture f;
    const QByteArray body = f.formBody(0, 1, SixPlaces, 3, 1, "31", "142.5");
    f.pool->RaceDateText[0] = QStringLiteral("soon");
    const HttpReply reply = fetch(f.port(), postRequest(f.port(), f.memberPath(0), body));
    QCOMPARE(reply.status, 409);
    QCOMPARE(f.storedPicks(0, 1), emptyEntry(*f.pool));
    QVERIFY2(reply.body.contains(
                 "Picks for Race 1 are closed: its date cannot be read. The organiser can "
                 "correct it."),
             reply.body.constData());
    QVERIFY(!reply.body.contains("<select"));
    // The next race with a date is the one offered.
    const QString page = QString::fromUtf8(fetch(f.port(), getRequest(f.memberPath(0))).body);
    QVERIFY(page.contains(QStringLiteral("<h2><bdi>Race 2</bdi></h2>")));
    // The organiser's note quotes the text that could not be read, while the member's answer
    // leaves it out, since only the organiser can change the schedule. Comparing the whole list
    // also shows that no other race gets a note.
    QCOMPARE(unreadableDateNotes(*f.pool),
             QStringList{QStringLiteral("Picks for Race 1 are closed: its date \"soon\" cannot be "
                                        "read. Correct it in the schedule to open them.")});
}

void TestPicksPage::racedRaceIsNeverOpen() {
    PageFixture f;
    const QByteArray body = f.formBody(0, 1, SixPlaces, 3, 1, "31", "142.5");
    // LastResultRace is a zero-based index, so 0 means that Race 1 has its results, not that there
    // are none. It is set after the form is built, because a raced race offers no form.
    f.pool->LastResultRace = 0; // results are in, although the close time is days away
    const HttpReply reply = fetch(f.port(), postRequest(f.port(), f.memberPath(0), body));
    QCOMPARE(reply.status, 409);
    QCOMPARE(f.storedPicks(0, 1), emptyEntry(*f.pool));
    QVERIFY(reply.body.contains("Picks for Race 1 closed at"));
    const QString page = QString::fromUtf8(fetch(f.port(), getRequest(f.memberPath(0))).body);
    QVERIFY(page.contains(QStringLiteral("<h2><bdi>Race 2</bdi></h2>")));
    // The list of races marks Race 1 as raced instead of giving a close time, although by the
    // clock its picks would still be open.
    QVERIFY(
        page.contains(QStringLiteral("<bdi>Race 1</bdi>, <bdi>Sunday, Feb 18 1996</bdi> (raced)")));
}

// One box is wrong in each row and the other holds a good value, so the message must name the
// right box. The rows sit just past the limits, such as 100 cars or a speed of 1000, or use a form
// of number that the box does not take.
void TestPicksPage::badNumbersAreRefusedKeepingTheTyping_data() {
    QTest::addColumn<QByteArray>("cars");
    QTest::addColumn<QByteArray>("speed");
    QTest::addColumn<QString>("problem");
    const QString cars =
        QStringLiteral("The Cars In Lead Lap box takes a whole number of cars from 0 to 99.");
    const QString speed = QStringLiteral(
        "The Ave. Winning Speed box takes a speed from 0 to 999.999, with at most three "
        "decimals.");
    QTest::newRow("cars 100") << QByteArray("100") << QByteArray("140") << cars;
    QTest::newRow("cars negative") << QByteArray("-1") << QByteArray("140") << cars;
    QTest::newRow("cars fraction") << QByteArray("1.5") << QByteArray("140") << cars;
    QTest::newRow("cars words") << QByteArray("ten") << QByteArray("140") << cars;
    QTest::newRow("speed 1000") << QByteArray("30") << QByteArray("1000") << speed;
    // 140.1234 lies well within the range and is refused for its fourth decimal. Rounding it
    // without a word would store something the member did not type.
    QTest::newRow("speed four decimals") << QByteArray("30") << QByteArray("140.1234") << speed;
    // An ordinary number parser reads 1e2 as 100, which is in range, so this row fails if the text
    // is handed to one without a look at its characters.
    QTest::newRow("speed exponent") << QByteArray("30") << QByteArray("1e2") << speed;
    QTest::newRow("speed two points") << QByteArray("30") << QByteArray("1.2.3") << speed;
    QTest::newRow("speed negative") << QByteArray("30") << QByteArray("-5") << speed;
}

void TestPicksPage::badNumbersAreRefusedKeepingTheTyping() {
    QFETCH(QByteArray, cars);
    QFETCH(QByteArray, speed);
    QFETCH(QString, problem);
    PageFixture f;
    const QByteArray body = f.formBody(0, 1, SixPlaces, 3, 1, cars, speed);
    const HttpReply reply = fetch(f.port(), postRequest(f.port(), f.memberPath(0), body));
    // The refusal brings the form back filled in. The text must be returned as typed, even "ten"
    // or "1.2.3", so the page has to keep the strings and cannot print numbers it has parsed.
    QCOMPARE(reply.status, 422);
    const QString html = QString::fromUtf8(reply.body);
    QVERIFY2(html.contains(problem), qPrintable(html));
    QCOMPARE(f.storedPicks(0, 1), emptyEntry(*f.pool));
    // What the member typed and chose is still there.
    QVERIFY(html.contains(QStringLiteral("value=\"%1\"").arg(QString::fromUtf8(cars))));
    QVERIFY(html.contains(QStringLiteral("value=\"%1\"").arg(QString::fromUtf8(speed))));
    QVERIFY(html.contains(QStringLiteral("<option value=\"2\" selected>Driver 3</option>")));
}

// The accepted edge of the same rules: 99 and 999.999 are the largest values, a comma works as a
// decimal point, and blanks around a number are dropped. An empty box is stored as 0 and is not an
// error, unlike a place without a driver.
void TestPicksPage::goodNumbersAreStored_data() {
    QTest::addColumn<QByteArray>("cars");
    QTest::addColumn<QByteArray>("speed");
    QTest::addColumn<int>("storedCars");
    QTest::addColumn<double>("storedSpeed");
    QTest::newRow("decimal comma") << QByteArray("0") << QByteArray("142,75") << 0 << 142.75;
    QTest::newRow("largest") << QByteArray("99") << QByteArray("999.999") << 99 << 999.999;
    QTest::newRow("empty boxes") << QByteArray("") << QByteArray("") << 0 << 0.0;
    QTest::newRow("blanks around") << QByteArray(" 7 ") << QByteArray(" 98.5 ") << 7 << 98.5;
}

void TestPicksPage::goodNumbersAreStored() {
    QFETCH(QByteArray, cars);
    QFETCH(QByteArray, speed);
    QFETCH(int, storedCars);
    QFETCH(double, storedSpeed);
    PageFixture f;
    const QByteArray body = f.formBody(0, 1, SixPlaces, 3, 1, cars, speed);
    QCOMPARE(fetch(f.port(), postRequest(f.port(), f.memberPath(0), body)).status, 200);
    // The table holds a plain int because test columns are easier to write that way; the cast
    // brings it to the stored type for QCOMPARE.
    QCOMPARE(f.storedPicks(0, 1).leadLap, static_cast<qint16>(storedCars));
    QCOMPARE(f.storedPicks(0, 1).speed, storedSpeed);
}

// A member on the page meets the rule the organiser's desk applies: every
// scored place and leader names a driver, and the answer names what is missing.
void TestPicksPage::incompletePicksAreRefused_data() {
    QTest::addColumn<QList<int>>("places");
    QTest::addColumn<int>("half");
    QTest::addColumn<QString>("problem");
    // Five places are chosen and 6th is index 6, "(none)". The test adds four more such entries
    // for 7th to 10th; these do not score here, so the message must not ask for them.
    QTest::newRow("6th left (none)")
        << QList<int>{2, 0, 5, 1, 3, 6} << 3 << QStringLiteral("Choose a driver for 6th to save.");
    // Neighbouring places are joined into "1st to 6th". The lap leader is missing from the message
    // because the test sends a driver for it in every row.
    QTest::newRow("nothing chosen")
        << QList<int>{6, 6, 6, 6, 6, 6} << 6
        << QStringLiteral("Choose a driver for 1st to 6th and Half Way Leader to save.");
}

// The whole save is refused, not just the empty boxes: the race stays without any picks, even
// though five good places were sent in the first row.
void TestPicksPage::incompletePicksAreRefused() {
    QFETCH(QList<int>, places);
    QFETCH(int, half);
    QFETCH(QString, problem);
    PageFixture f;
    const QByteArray body = f.formBody(0, 1, places + QList<int>{6, 6, 6, 6}, half, 1, "3", "140");
    const HttpReply reply = fetch(f.port(), postRequest(f.port(), f.memberPath(0), body));
    QCOMPARE(reply.status, 422);
    const QString html = QString::fromUtf8(reply.body);
    QVERIFY2(html.contains(problem), qPrintable(html));
    QVERIFY(!html.contains(QStringLiteral("are saved")));
    QCOMPARE(f.storedPicks(0, 1), emptyEntry(*f.pool));
}

// Index 2 stands in the first and the third entry, so the answer names Driver 3 with 1st and 3rd.
// The two leaders are Driver 3 as well, but they are not places and are left out of the message.
void TestPicksPage::sameDriverInTwoPlacesIsRefused() {
    PageFixture f;
    const QList<int> twice = {2, 0, 2, 1, 3, 4, 6, 6, 6, 6};
    const QByteArray body = f.formBody(0, 1, twice, 2, 2, "1", "1");
    const HttpReply reply = fetch(f.port(), postRequest(f.port(), f.memberPath(0), body));
    QCOMPARE(reply.status, 422);
    QVERIFY2(reply.body.contains("Driver 3 is picked for both 1st and 3rd."),
             reply.body.constData());
    QCOMPARE(f.storedPicks(0, 1), emptyEntry(*f.pool));
    // "(none)" in many places, and a leader who also finishes, are fine.
    QCOMPARE(fetch(f.port(), postRequest(f.port(), f.memberPath(0),
                                         f.formBody(0, 1, SixPlaces, 2, 2, "1", "1")))
                 .status,
             200);
}

// A form sends driver indexes, not names, so a form made for an old list could store the wrong
// drivers without any sign. The page has to notice that the list changed since the form was made.
void TestPicksPage::formOfAnOldDriverListIsRefused() {
    PageFixture f;
    const QByteArray body = f.formBody(0, 1, SixPlaces, 3, 1, "31", "142.5");
    // The drivers were re-ordered after the form was opened: index 2 means another driver now.
    QVERIFY(saveDriverList(*f.folder, *f.pool,
                           {QStringLiteral("Driver 6"), QStringLiteral("Driver 1"),
                            QStringLiteral("Driver 2"), QStringLiteral("Driver 3"),
                            QStringLiteral("Driver 4"), QStringLiteral("Driver 5")},
                           {5, 0, 1, 2, 3, 4})
                .ok);
    // The second list in the save gives the old index of each new entry, so {5, 0, 1, ...} puts
    // Driver 6 first. Index 2 meant Driver 3 when the form was made and means Driver 2 now. The
    // member is told to look again, and nothing is stored.
    const HttpReply reply = fetch(f.port(), postRequest(f.port(), f.memberPath(0), body));
    QCOMPARE(reply.status, 409);
    QVERIFY(reply.body.contains("The driver list or the schedule changed"));
    QCOMPARE(f.storedPicks(0, 1), emptyEntry(*f.pool));
}

// Puts markup into the three kinds of name that reach the page: member, driver and race. They are
// changed in the pool directly, so the page must escape them when it writes them and not count on
// the input being checked earlier.
void TestPicksPage::namesAreEscaped() {
    PageFixture f;
    f.pool->MemberName[0] = QStringLiteral("<b>Ann</b> & 'Co'");
    f.pool->DriverName[1] = QStringLiteral("<script>x</script>");
    f.pool->RaceName[0] = QStringLiteral("A<i>b");
    // The link file knew the member by the old name: Members OK would have
    // renamed both; here the test renames the link's name too.
    PickLinks links = f.page->links();
    // links is a copy, so the page sees the new name only once savePickLinks has stored it. Left
    // out, the link's name and the member's would no longer agree.
    links.name[0] = f.pool->MemberName[0];
    QVERIFY(savePickLinks(*f.folder, links).ok);
    const QByteArray html = f.pageOf(0, 1);
    QVERIFY(html.contains("&lt;b&gt;Ann&lt;/b&gt; &amp; 'Co'"));
    QVERIFY(html.contains("&lt;script&gt;x&lt;/script&gt;"));
    QVERIFY(html.contains("A&lt;i&gt;b"));
    // Searched for without the closing bracket, so a script tag with attributes would be found as
    // well. The driver's name is in the option lists, which makes it the one to appear most often.
    QVERIFY(!html.contains("<script"));
    QVERIFY(!html.contains("<b>"));
}

// U+202E turns the direction of the text after it. The page keeps the character, as it is part of
// the name, and relies on the bdi element to end its effect where the name ends; the log, being
// plain text, writes it as an escape instead.
void TestPicksPage::namesAreSetApart() {
    PageFixture f;
    f.pool->MemberName[0] = QStringLiteral("Ann \u202Eeno");
    f.pool->RaceName[1] = QStringLiteral("\u05DE\u05E8\u05D5\u05E5 \u202E2");
    f.pool->RaceDateText[1] = QStringLiteral("Sunday, Feb 25 1996");
    PickLinks links = f.page->links();
    links.name[0] = f.pool->MemberName[0];
    QVERIFY(savePickLinks(*f.folder, links).ok);
    const QString html = QString::fromUtf8(f.pageOf(0, 2));
    // Each name in its own isolate, so the text after it keeps its direction.
    QVERIFY2(html.contains(QStringLiteral("<h1>Picks of <bdi>Ann \u202Eeno</bdi></h1>")),
             qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("<h2><bdi>\u05DE\u05E8\u05D5\u05E5 \u202E2</bdi></h2>")));
    QVERIFY(html.contains(QStringLiteral("<bdi>\u05DE\u05E8\u05D5\u05E5 \u202E2</bdi>, "
                                         "<bdi>Sunday, Feb 25 1996</bdi> (open until")));
}

// The limit belongs to an address, and clockMs moves the minute on without waiting. The failures
// all fall at one moment: 30 s later the address is still refused, and 61 s later it is free
// again.
void TestPicksPage::tooManyWrongTokensGet429() {
    PageFixture f;
    for (int i = 0; i < FailedTokensPerMinute; ++i)
        QCOMPARE(fetch(f.port(), getRequest("/p/wrong" + QByteArray::number(i))).status, 404);
    f.clockMs += 30 * 1000;
    QCOMPARE(fetch(f.port(), getRequest("/p/wrong-again")).status, 429);
    // For the rest of the minute even a right token is refused from that address ...
    QCOMPARE(fetch(f.port(), getRequest(f.memberPath(0))).status, 429);
    // ... but not from another one.
    HttpClient other(f.port(), QHostAddress(QStringLiteral("127.0.0.2")));
    QCOMPARE(other.exchange(getRequest(f.memberPath(0))).status, 200);
    // Paths that are not links do not count as failed tokens.
    f.clockMs += 31 * 1000;
    // The two refused requests at 30 s are only 31 s old here, yet the page opens: asking again
    // while refused does not make the wait longer.
    QCOMPARE(fetch(f.port(), getRequest(f.memberPath(0))).status, 200);
    // Browsers ask for /favicon.ico on their own. If such requests counted as failures, members
    // could be locked out just by opening their page.
    for (int i = 0; i < 3 * FailedTokensPerMinute; ++i)
        QCOMPARE(fetch(f.port(), getRequest("/favicon.ico")).status, 404);
    QCOMPARE(fetch(f.port(), getRequest(f.memberPath(0))).status, 200);
}

// Calls handle() directly, without a connection, because the caller's address can then be set
// freely. The table of failing addresses must stay within its bound however many callers there
// are, or it would grow with each new one.
void TestPicksPage::failingAddressesAreBounded() {
    PageFixture f;
    HttpRequest request;
    request.method = "GET";
    request.path = request.target = "/p/wrong";
    for (int i = 0; i < 2 * MaxFailingAddresses; ++i) {
        request.remoteAddress = QStringLiteral("10.%1.%2.1").arg(i / 256).arg(i % 256);
        QCOMPARE(f.page->handle(request).status, 404);
    }
    QVERIFY(f.page->failingAddresses() <= MaxFailingAddresses);
    // The newest addresses are still counted to the limit (the last has failed once).
    for (int i = 1; i < FailedTokensPerMinute; ++i)
        QCOMPARE(f.page->handle(request).status, 404);
    // The request still has the last address of the first loop, which failed once there. The loop
    // above adds one fewer than the limit, so the limit is now reached exactly and this next
    // request is refused.
    QCOMPARE(f.page->handle(request).status, 429);
    // A minute later the table holds the new minute's addresses only.
    f.clockMs += 61 * 1000;
    request.remoteAddress = QStringLiteral("192.0.2.1");
    QCOMPARE(f.page->handle(request).status, 404);
    // Just the address added a moment ago is left: the entries of the past minute were dropped,
    // not merely ignored.
    QCOMPARE(f.page->failingAddresses(), 1);
}

// Links belong to members, not to positions in the list. Both paths are read before the change,
// because afterwards memberPath(0) means the newcomer's link.
void TestPicksPage::linksFollowMembersWhileServing() {
    PageFixture f;
    const QByteArray second = f.memberPath(1);
    const QByteArray first = f.memberPath(0);
    // Members OK: the first member goes, a newcomer comes in front.
    QVERIFY(saveMemberList(*f.folder, *f.pool,
                           {{QStringLiteral("Newcomer"), -1},
                            {QStringLiteral("Member 2"), 1},
                            {QStringLiteral("Member 3"), 2}},
                           0)
                .ok);
    const HttpReply moved = fetch(f.port(), getRequest(second));
    QCOMPARE(moved.status, 200);
    QVERIFY(moved.body.contains("Picks of Member 2"));
    // The newcomer now has index 0, which was the first member's. A link tied to the index would
    // open the newcomer's page here; it must lead nowhere instead.
    QCOMPARE(fetch(f.port(), getRequest(first)).status, 404);
    // The newcomer's link is made as soon as the change is over.
    QTRY_VERIFY(!f.token(0).isEmpty());
    // The wait above keeps the event loop running, which the link needs: it is made after the
    // change, not within it. Asking for the token straight away could give an empty one.
    const HttpReply newcomer = fetch(f.port(), getRequest(f.memberPath(0)));
    QCOMPARE(newcomer.status, 200);
    QVERIFY(newcomer.body.contains("Picks of Newcomer"));
}

// Fills the log past 5 MiB with one repeated line and adds a single different one at the end. The
// answer must be the last 20 entries, newest first.
void TestPicksPage::latestSavesOfALongLog() {
    // A season's log, larger than any data file may be: its end is still read.
    QTemporaryDir dir;
    QByteArray log;
    PicksLogEntry entry{QDateTime(QDate(1996, 2, 1), QTime(9, 0)), QStringLiteral("Member 1"),
                        QStringLiteral("Race 1"), QStringLiteral("192.0.2.4")};
    const QByteArray line = picksLogLine(entry);
    while (log.size() < 5 * 1024 * 1024)
        log += line;
    // The last entry differs in name and is 60 s later, so 9:01 in first place and "Member 1" in
    // last place show both the order and that the reading began at the end.
    entry.member = QStringLiteral("Last One");
    entry.time = entry.time.addSecs(60);
    log += picksLogLine(entry);
    writeBytes(QDir(dir.path()).filePath(files::PicksLog), log);
    const QList<PicksLogEntry> latest = latestPicksLog(realFileSystem(), dir.path(), 20);
    QCOMPARE(latest.size(), 20);
    QCOMPARE(latest.first().member, QStringLiteral("Last One"));
    // Written with picksLogLine and read back as fields, so this also checks that the reader
    // undoes the quotes and the time format of the writer.
    QCOMPARE(latest.first().time, QDateTime(QDate(1996, 2, 1), QTime(9, 1)));
    QCOMPARE(latest.first().race, QStringLiteral("Race 1"));
    QCOMPARE(latest.first().address, QStringLiteral("192.0.2.4"));
    QCOMPARE(latest.last().member, QStringLiteral("Member 1"));
}

void TestPicksPage::logShowsNamesThatWouldAct_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("logged");
    QTest::newRow("terminal title command")
        << QStringLiteral("Ann\x1b]0;owned\x07") << QStringLiteral("Ann\\u001B]0;owned\\u0007");
    QTest::newRow("vertical tab") << QStringLiteral("A\vB") << QStringLiteral("A\\u000BB");
    // Left as they are, a CR and LF in a name would end the line, and the rest of the name would
    // pass for another entry in the log.
    QTest::newRow("CR and LF") << QStringLiteral("A\r\nB") << QStringLiteral("A\\u000D\\u000AB");
    QTest::newRow("DEL") << QStringLiteral("A\x7f") << QStringLiteral("A\\u007F");
    QTest::newRow("next line U+0085") << QStringLiteral("A\u0085B") << QStringLiteral("A\\u0085B");
    QTest::newRow("line separator U+2028")
        << QStringLiteral("A\u2028B") << QStringLiteral("A\\u2028B");
    // With the override acting, the letters after it are shown backwards and this name reads
    // "Annexe.jpg". Written out, it shows what it really holds.
    QTest::newRow("right-to-left override U+202E")
        << QStringLiteral("Ann\u202Egpj.exe") << QStringLiteral("Ann\\u202Egpj.exe");
    QTest::newRow("isolate U+2066")
        << QStringLiteral("\u2066A\u2069") << QStringLiteral("\\u2066A\\u2069");
    // The rule looks at what a character does, not at whether it is ASCII: accented and Hebrew
    // letters go through unchanged, so members can still recognise their names.
    QTest::newRow("letters of any script kept") << QStringLiteral("Zoë Ōta \u05D3\u05E0\u05D4")
                                                << QStringLiteral("Zoë Ōta \u05D3\u05E0\u05D4");
}

// The full line is compared, so the escapes must stay inside the quotes and the line must end in
// one CR LF whatever the name holds.
void TestPicksPage::logShowsNamesThatWouldAct() {
    QFETCH(QString, name);
    QFETCH(QString, logged);
    const PicksLogEntry entry{QDateTime(QDate(1996, 2, 1), QTime(9, 0)), name,
                              QStringLiteral("Race 1"), QStringLiteral("127.0.0.1")};
    QCOMPARE(QString::fromUtf8(picksLogLine(entry)),
             QStringLiteral("1996-02-01 09:00:00,\"%1\",\"Race 1\",127.0.0.1\r\n").arg(logged));
}

// A log that has reached MaxPicksLogBytes is renamed with ".1" added, and the save's line starts a
// new file. The log and its copy together thus stay near twice that size, while the latest past
// entries remain at hand.
void TestPicksPage::logKeepsOneOlderCopy() {
    PageFixture f;
    const QString path = QDir(f.dir.path()).filePath(files::PicksLog);
    const QByteArray full(static_cast<int>(MaxPicksLogBytes), 'a');
    writeBytes(path, full);
    const QByteArray body = f.formBody(0, 1, SixPlaces, 3, 1, "31", "142,5");
    QCOMPARE(fetch(f.port(), postRequest(f.port(), f.memberPath(0), body)).status, 200);
    // The copy has exactly the old bytes, and the new log just one line, so the entry went into
    // the new file and was neither lost nor written to both.
    QCOMPARE(f.fileBytes(files::PicksLog + QStringLiteral(".1")), full);
    QCOMPARE(f.fileBytes(files::PicksLog),
             QByteArray("1996-02-01 10:00:00,\"Member 1\",\"Race 1\",127.0.0.1\r\n"));
    // Only one older copy: the next full log takes its place.
    const QByteArray again(static_cast<int>(MaxPicksLogBytes), 'b');
    // Filled with another letter, so that the copy can be told apart from the first one.
    writeBytes(path, again);
    QCOMPARE(fetch(f.port(), postRequest(f.port(), f.memberPath(0), body)).status, 200);
    QCOMPARE(f.fileBytes(files::PicksLog + QStringLiteral(".1")), again);
    QCOMPARE(QDir(f.dir.path()).entryList({QStringLiteral("picks.log*")}).size(), 2);
    // Just under the bound, the log grows on.
    writeBytes(path, full.left(full.size() - 100));
    // The log is now 100 bytes short of the bound and the new line takes 51, so it still fits and
    // the old content stays at the front.
    QCOMPARE(fetch(f.port(), postRequest(f.port(), f.memberPath(0), body)).status, 200);
    QVERIFY(f.fileBytes(files::PicksLog).startsWith(full.left(full.size() - 100)));
}

// The limit counts the saves of the last 60 s, not of a calendar minute. Each save moves clockMs
// on by one second, so the ten saves happen at 0 to 9 s and the next attempt at 10 s.
void TestPicksPage::savesPerMemberAreLimited() {
    PageFixture f;
    const QByteArray body = f.formBody(0, 1, SixPlaces, 3, 1, "31", "142,5");
    HttpClient client(f.port());
    for (int i = 0; i < SavesPerMemberPerMinute; ++i) {
        QCOMPARE(client.exchange(postRequest(f.port(), f.memberPath(0), body)).status, 200);
        f.clockMs += 1000;
    }
    const HttpReply refused = client.exchange(postRequest(f.port(), f.memberPath(0), body));
    QCOMPARE(refused.status, 429);
    QVERIFY2(refused.body.contains("Your picks were saved 10 times in the last minute. Wait a "
                                   "minute and save again."),
             refused.body.constData());
    // A refused save leaves no line, so the log counts the saves that were stored.
    QCOMPARE(f.fileBytes(files::PicksLog).count("\n"), SavesPerMemberPerMinute);
    // Another member saves as usual; the page itself still opens.
    const QByteArray other = f.formBody(1, 1, SixPlaces, 3, 1, "31", "142,5");
    QCOMPARE(client.exchange(postRequest(f.port(), f.memberPath(1), other)).status, 200);
    QCOMPARE(client.exchange(getRequest(f.memberPath(0))).status, 200);
    // A minute after the first save, one more is allowed.
    f.clockMs += 50 * 1000;
    // The clock stands at 60 s. The save made at 0 s no longer counts, but the one at 1 s does, so
    // there is room for just one: this save passes and the next is refused.
    QCOMPARE(client.exchange(postRequest(f.port(), f.memberPath(0), body)).status, 200);
    QCOMPARE(client.exchange(postRequest(f.port(), f.memberPath(0), body)).status, 429);
}

// The order of the page matters as much as its text: next race, own place, standings, then the
// form. The positions found by indexOf are compared with each other, and a missing part gives -1
// and fails too.
void TestPicksPage::memberSeesOwnPlaceAndStandings() {
    PageFixture f;
    // With no race raced there is no place to tell.
    QVERIFY(f.pageOf(1, 1).contains("<p>No race has results yet.</p>"));
    raceTheFirstRace(f);
    // 9:46 on the day of Race 2, which closes at 12:00, hence "in 2 h 14 min" below.
    f.now = QDateTime(QDate(1996, 2, 25), QTime(9, 46));
    const QString html = QString::fromUtf8(fetch(f.port(), getRequest(f.memberPath(1))).body);
    // The next race first, pointing to its form.
    const auto next = html.indexOf(
        QStringLiteral("<p class=\"next\"><a href=\"#race\">Next race: <bdi>Race 2</bdi>. Picks "
                       "close Sunday 12:00 (in 2 h 14 min)</a></p>"));
    QVERIFY2(next > 0, qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("<section id=\"race\"><h2><bdi>Race 2</bdi></h2>")));
    const auto place = html.indexOf(QStringLiteral("<p class=\"place\">2nd of 3 after Race 1, 260 "
                                                   "points</p>"));
    QVERIFY2(place > next, qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("?race=1\"><bdi>Race 1</bdi></a>: 260 points</li>")));
    // The standings as of race 1, best first, the member's own row marked.
    const auto standings = html.indexOf(
        QStringLiteral("<tr><td>1</td><td><bdi>Member 1</bdi></td><td>460</td><td>460</td></tr>"
                       "<tr class=\"own\" aria-current=\"true\"><td>2</td><td><bdi>Member "
                       "2</bdi></td><td>260</td><td>260</td></tr>"
                       "<tr><td>3</td><td><bdi>Member 3</bdi></td><td>0</td><td>0</td></tr>"));
    QVERIFY2(standings > place, qPrintable(html));
    // Then the next open race's form, with its close.
    const auto form = html.indexOf(QStringLiteral("<h2><bdi>Race 2</bdi></h2>"));
    QVERIFY(form > standings);
    QVERIFY2(html.indexOf(QStringLiteral("<p class=\"closes\">Picks close Sunday 12:00 (in 2 h 14 "
                                         "min)</p>")) > form,
             qPrintable(html));
    QVERIFY(html.indexOf(QStringLiteral("Save picks")) > form);
    // Just one row is marked as the member's own, so a screen reader announces one place and not
    // several.
    QCOMPARE(html.count(QStringLiteral("aria-current")), 1);

    // Picks of a raced race keyed again show too: Member 3 now has the winner.
    storeMemberPicks(f, 2, 0, entryOf({0}, 6, 6, 0));
    // The picks stored name a driver for 1st place alone; the other indexes are 6, "(none)". The
    // right winner gives 100 points, which is still behind Member 2's 260, so the place stays 3rd
    // and only the points change.
    QVERIFY(f.pageOf(2, 2).contains("<p class=\"place\">3rd of 3 after Race 1, 100 points</p>"));
    // A save of the open race moves nothing.
    QCOMPARE(fetch(f.port(), postRequest(f.port(), f.memberPath(2),
                                         f.formBody(2, 2, SixPlaces, 3, 1, "31", "142.5")))
                 .status,
             200);
    QVERIFY(f.pageOf(2, 2).contains("<p class=\"place\">3rd of 3 after Race 1, 100 points</p>"));
    // Results stored again show on the next view: Member 1 gains the lap leader's 5 points.
    storeResults(f, 0, entryOf({0, 1, 2, 3, 4, 5}, 0, 1, 30));
    // The new results name driver index 1 as lap leader, as Member 1 did, so 460 becomes 465. The
    // page must work out the standings from the present results and not from those it showed
    // before.
    const QByteArray first = f.pageOf(0, 2);
    QVERIFY2(first.contains("<p class=\"place\">1st of 3 after Race 1, 465 points</p>"),
             first.constData());
    QVERIFY(first.contains("<tr class=\"own\" aria-current=\"true\"><td>1</td><td><bdi>Member "
                           "1</bdi></td><td>465</td><td>465</td></tr>"));
}

// While a race is open nobody may see what others picked, whatever link or query is used. The
// table appears once the race is closed or raced, unless the organiser has turned it off. The last
// column counts marked matches, which need results.
void TestPicksPage::everyonesPicksOnlyOnceARaceCloses_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("raced");
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<bool>("showPicks");
    QTest::addColumn<int>("member");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("matches");

    const QDateTime before(QDate(1996, 2, 25), QTime(11, 59));
    const QDateTime atClose(QDate(1996, 2, 25), QTime(12, 0));
    const QString sunday = QStringLiteral("Sunday, Feb 25 1996");
    // Race 2: picks close Feb 25 12:00.
    QTest::newRow("open, asked for")
        << before << false << sunday << true << 0 << QByteArray("?race=2") << false << 0;
    QTest::newRow("open, the page as it opens")
        << before << false << sunday << true << 0 << QByteArray("") << false << 0;
    QTest::newRow("open, another member's link")
        << before << false << sunday << true << 1 << QByteArray("?race=2") << false << 0;
    QTest::newRow("open, a member forged into the query")
        << before << false << sunday << true << 0 << QByteArray("?race=2&member=2&picks=all")
        << false << 0;
    // A race number past the schedule must not fail or fall through to some race's picks. The page
    // answers 200 with no table.
    QTest::newRow("open, a race past the schedule")
        << before << false << sunday << true << 0 << QByteArray("?race=4") << false << 0;
    QTest::newRow("closed at the close moment")
        << atClose << false << sunday << true << 0 << QByteArray("?race=2") << true << 0;
    QTest::newRow("closed, another member's link")
        << atClose << false << sunday << true << 2 << QByteArray("?race=2") << true << 0;
    // This race is closed for saving, but without a readable date nobody can tell that its close
    // moment has passed. The picks stay hidden, as it may yet be opened again when the date is
    // corrected.
    QTest::newRow("closed, its date unreadable")
        << atClose << false << QStringLiteral("soon") << true << 0 << QByteArray("?race=2") << false
        << 0;
    QTest::newRow("closed, the table turned off")
        << atClose << false << sunday << false << 0 << QByteArray("?race=2") << false << 0;
    // Member 1: six places, half way, cars (7); Member 2: places 3..6 (4);
    // Member 3 picked nothing and the half way result is "(none)": no match.
    QTest::newRow("raced, before its close moment")
        << before << true << sunday << true << 1 << QByteArray("?race=2") << true << 11;
    // Results settle the matter: a raced race cannot open again, so the unreadable date no longer
    // hides the table.
    QTest::newRow("raced, its date unreadable") << atClose << true << QStringLiteral("soon") << true
                                                << 0 << QByteArray("?race=2") << true << 11;
    QTest::newRow("raced, the table turned off")
        << atClose << true << sunday << false << 0 << QByteArray("?race=2") << false << 0;
}

void TestPicksPage::everyonesPicksOnlyOnceARaceCloses() {
    QFETCH(QDateTime, now);
    QFETCH(bool, raced);
    QFETCH(QString, dateText);
    QFETCH(bool, showPicks);
    QFETCH(int, member);
    QFETCH(QByteArray, query);
    QFETCH(bool, shown);
    QFETCH(int, matches);

    PageFixture f;
    raceTheFirstRace(f);
    storeMemberPicks(f, 0, 1, entryOf({0, 1, 2, 3, 4, 5}, 0, 1, 30));
    storeMemberPicks(f, 1, 1, entryOf({1, 0, 2, 3, 4, 5}, 3, 3, 29));
    // Against these results Member 1 has all six places and 30 cars right, which makes 7. Member 2
    // swapped the first two drivers and has 3rd to 6th, which makes 4. Both half way and lap
    // leader picks miss, so 11 marks are expected.
    if (raced)
        storeResults(f, 1, entryOf({0, 1, 2, 3, 4, 5}, 6, 2, 30));
    // Changed after the picks and results are stored, so an unreadable date affects only what the
    // page shows.
    f.pool->RaceDateText[1] = dateText;
    f.page->setShowPicks(showPicks);
    f.now = now;
    const HttpReply reply = fetch(f.port(), getRequest(f.memberPath(member) + query));
    QCOMPARE(reply.status, 200);
    const QString html = QString::fromUtf8(reply.body);
    QCOMPARE(html.contains(QStringLiteral("<table class=\"picks\">")), shown);
    QCOMPARE(html.contains(QStringLiteral("Everyone's picks")), shown);
    // Counted in every row, also where the table is hidden, so that no mark is left elsewhere on
    // the page.
    QCOMPARE(html.count(QStringLiteral("<mark>")), matches);
    if (shown) {
        const QString own = QStringLiteral("<tr class=\"own\"><th scope=\"row\"><bdi>Member "
                                           "%1</bdi> (you)</th>")
                                .arg(member + 1);
        QVERIFY2(html.contains(own), qPrintable(html));
        QCOMPARE(html.count(QStringLiteral("<tr class=\"own\">")), 1);
        // Member 3 stored no picks for this race and still gets a row: a missing name would look
        // like a fault of the table rather than a member who did not pick.
        QVERIFY(html.contains(QStringLiteral("<th scope=\"row\"><bdi>Member 3</bdi>")));
    }
}

// The office link is meant for a wall or a shared screen, so the page has nothing to save and no
// address that leads to a member's page.
void TestPicksPage::officeLinkShowsStandingsAndNoForm() {
    PageFixture f;
    const QByteArray office = "/s/" + f.page->links().officeToken.toLatin1();
    // The token has 32 characters and "/s/" adds three. The size check also catches an empty
    // token, with which the requests below would test the bare path.
    QCOMPARE(office.size(), 35);
    const HttpReply empty = fetch(f.port(), getRequest(office));
    QCOMPARE(empty.status, 200);
    QVERIFY(empty.body.contains("No race has results yet."));
    raceTheFirstRace(f);
    const HttpReply reply = fetch(f.port(), getRequest(office));
    QCOMPARE(reply.status, 200);
    const QByteArray& html = reply.body;
    // The HTML export's page: the standings and the season chart, nothing to save.
    QVERIFY2(html.contains("<table class=\"standings\">"), html.constData());
    QVERIFY(html.contains("<svg"));
    QVERIFY(html.indexOf("Member 1") < html.indexOf("Member 2"));
    QVERIFY(html.contains(">460</td>"));
    QVERIFY(!html.contains("<form"));
    QVERIFY(!html.contains("<select"));
    QVERIFY(!html.contains("/p/"));
    // Its style sheet is allowed by the policy every answer carries.
    const QByteArray policy = reply.header("content-security-policy");
    // The hash in the policy covers exactly the text between the tags, so the start skips the
    // seven characters of the opening tag. One blank more or less gives another hash, and the
    // browser would then ignore the style sheet.
    const qsizetype start = html.indexOf("<style>") + 7;
    const QByteArray style = html.mid(start, html.indexOf("</style>") - start);
    QVERIFY(policy.contains(
        "'sha256-" + QCryptographicHash::hash(style, QCryptographicHash::Sha256).toBase64() + "'"));
    // The page follows the announcer: results stored again show on the next view.
    storeResults(f, 0, entryOf({0, 1, 2, 3, 4, 5}, 0, 1, 30));
    QVERIFY(fetch(f.port(), getRequest(office)).body.contains(">465</td>"));
    // Neither a member's token on the office path nor the office token on a
    // member's path opens anything; nor does a POST.
    QCOMPARE(fetch(f.port(), getRequest("/s/" + f.token(0))).status, 404);
    // mid(3) takes off "/s/" and leaves the bare token. The two kinds of token are looked up
    // apart, so having one never opens the other kind of page.
    QCOMPARE(fetch(f.port(), getRequest("/p/" + office.mid(3))).status, 404);
    QCOMPARE(fetch(f.port(), getRequest("/s/")).status, 404);
    QCOMPARE(fetch(f.port(), postRequest(f.port(), office, "race=1")).status, 404);
}

// The new token must replace the old one at once, while the server runs. The member's path is read
// before the renewal and used after it, which shows that renewing the office link leaves the
// members' links alone.
void TestPicksPage::newLinkEndsTheOldOfficeLink() {
    PageFixture f;
    const QByteArray old = "/s/" + f.page->links().officeToken.toLatin1();
    QCOMPARE(fetch(f.port(), getRequest(old)).status, 200);
    const QByteArray member = f.memberPath(0);
    QVERIFY(renewStandingsLink(*f.folder, *f.pool).ok);
    const QByteArray renewed = "/s/" + f.page->links().officeToken.toLatin1();
    QVERIFY(renewed != old);
    QCOMPARE(fetch(f.port(), getRequest(old)).status, 404);
    QCOMPARE(fetch(f.port(), getRequest(renewed)).status, 200);
    QCOMPARE(fetch(f.port(), getRequest(member)).status, 200);
}

// Starts the tests with a core application and no window system; the event loop it gives is what
// the sockets and signals need. The class is declared in this source file, so its moc output has
// to be included after it.
QTEST_GUILESS_MAIN(TestPicksPage)
#include "tst_pickspage.moc"
