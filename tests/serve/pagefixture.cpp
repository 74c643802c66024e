/*
 * Builds a working picks page for a test: a small pool, its files in a folder, an editor on both
 * and an HTTP server on a local port, with the time set by the test. pageOf and formBody go
 * through HTTP, storedPicks and fileBytes read the files back, and the store functions use the
 * editor directly. Members count from 0 throughout, but races count from 1 in the fixture's
 * methods and from 0 in the store functions: pageOf's race 1 is storeResults' race 0.
 */
#include "pagefixture.h"

#include "core/raceentry.h"
#include "httpclient.h"
#include "support/poolbuilder.h"
#include "support/poolchecks.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

namespace tallomo::test {

int fileMode(const QString& path) {
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The mask drops the file type and keeps the permission and special bits: 0100600 becomes
    // 0600.
    return static_cast<int>(info.st_mode & 07777);
}

PageFixture::PageFixture(const HttpLimits& limits, std::shared_ptr<FileSystem> fs)
    : pool(makePool(6, 3, 3))
    , now(QDate(1996, 2, 1), QTime(10, 0)) {
    // The points are changed before writePoolFiles, so that the files and the pool in memory
    // agree.
    pool->HalfWayPoints = 5;
    pool->LapLeaderPoints = 5;
    pool->LeadLapPoints = 5;
    // Six drivers, six scored places: a member's form is complete without a
    // driver in two places.
    for (size_t p = 6; p < ScoredPlaces; ++p)
        pool->PlacePoints[p] = 0;
    writePoolFiles(dir.path(), *pool);
    folder = std::make_unique<PoolFolder>(dir.path(), std::move(fs));
    editor = std::make_unique<PoolEditor>(*folder, *pool);
    PicksPageSettings settings;
    // Both lambdas read the fixture's fields at the moment of the call, so a test moves the page's
    // time by setting now or clockMs. They hold this, so the fixture must stay where it was built.
    settings.now = [this] { return now; };
    settings.clockMs = [this] { return clockMs; };
    page = std::make_unique<PicksPage>(*editor, settings);
    QVERIFY(page->prepare().ok);
    // The server's handler keeps this bare pointer, so page must not be replaced while http can
    // still take requests.
    PicksPage* handler = page.get();
    http = std::make_unique<HttpServer>(
        [handler](const HttpRequest& request) { return handler->handle(request); });
    // Limits and headers are set before listening, so they hold from the first connection on. Port
    // 0 lets the system choose a free one.
    http->setLimits(limits);
    http->setCommonHeaders(PicksPage::commonHeaders());
    const Outcome listening = http->listen(QHostAddress::LocalHost, 0);
    QVERIFY2(listening, qPrintable(listening.message));
}

QByteArray PageFixture::token(int member) const {
    return page->links().tokenOf(*pool, member).toLatin1();
}

QByteArray PageFixture::pageOf(int member, int race) {
    return fetch(port(), getRequest(memberPath(member) + "?race=" + QByteArray::number(race))).body;
}

// Fetches the page first for its hidden values, so a body built before another save carries the
// values from before it. Places {2, 0} become "&p1=2&p2=0"; cars and speed are percent-encoded,
// which lets a test send text that is no number.
QByteArray PageFixture::formBody(int member, int race, const QList<int>& places, int halfWay,
                                 int lapLeader, const QByteArray& cars, const QByteArray& speed) {
    const QByteArray html = pageOf(member, race);
    QByteArray body = "race=" + QByteArray::number(race) + "&form=" + hiddenValue(html, "form") +
                      "&list=" + hiddenValue(html, "list");
    for (int p = 0; p < places.size(); ++p)
        body += "&p" + QByteArray::number(p + 1) + '=' + QByteArray::number(places[p]);
    body += "&halfway=" + QByteArray::number(halfWay) +
            "&lapleader=" + QByteArray::number(lapLeader) +
            "&cars=" + QUrl::toPercentEncoding(cars) + "&speed=" + QUrl::toPercentEncoding(speed);
    return body;
}

// Loads the pool from the files again instead of looking at the one in memory, so it shows what a
// save really wrote.
RaceEntry PageFixture::storedPicks(int member, int race) const {
    return predictionOf(*loadFrom(dir.path()), race - 1, member);
}

QByteArray PageFixture::fileBytes(const QString& name) const {
    return readBytes(QDir(dir.path()).filePath(name));
}

// Places beyond the given list keep what emptyEntry put there, and the speed is the same 140 in
// each entry made here.
RaceEntry entryOf(const QList<int>& places, int halfWay, int lapLeader, int cars) {
    RaceEntry entry = emptyEntry(6);
    for (int p = 0; p < places.size(); ++p)
        entry.places[static_cast<size_t>(p)] = static_cast<qint16>(places[p]);
    entry.halfWay = static_cast<qint16>(halfWay);
    entry.lapLeader = static_cast<qint16>(lapLeader);
    entry.leadLap = static_cast<qint16>(cars);
    entry.speed = 140;
    return entry;
}

// Changes one race in a copy of the member's whole season, because the editor saves a season at a
// time.
void storeMemberPicks(PageFixture& f, int member, int race, const RaceEntry& entry) {
    SeasonEntries season = picksOf(*f.pool, member);
    season[static_cast<size_t>(race)] = entry;
    QVERIFY(f.editor->savePredictions(member, season).ok);
}

void storeResults(PageFixture& f, int race, const RaceEntry& entry) {
    SeasonEntries results = resultsOf(*f.pool);
    results[static_cast<size_t>(race)] = entry;
    QVERIFY(f.editor->saveResults(race, results).ok);
}

// Picks are stored before the result. Member 0 has the six places, the half-way driver 0 and the
// 30 cars exactly as in the result; member 1 has the first two places swapped, 3 at half way and
// 29 cars. Neither has the result's lap leader 2.
void raceTheFirstRace(PageFixture& f) {
    storeMemberPicks(f, 0, 0, entryOf({0, 1, 2, 3, 4, 5}, 0, 1, 30));
    storeMemberPicks(f, 1, 0, entryOf({1, 0, 2, 3, 4, 5}, 3, 3, 29));
    storeResults(f, 0, entryOf({0, 1, 2, 3, 4, 5}, 0, 2, 30));
}

} // namespace tallomo::test
