/*
 * Builds a pool on disk, collects one ready-made save request per member and hands them to
 * bench::runLoad, which does the timed sending. Afterwards oldOrNew compares what the files hold
 * with the picks from before and after the save. Both saveBody and oldOrNew take the new picks
 * from newPicksOf, so what is sent and what is expected cannot drift apart.
 */
#include "loadrun.h"

#include "core/picklinks.h"
#include "httpclient.h"
#include "support/poolbuilder.h"
#include "support/poolchecks.h"

#include <QTest>

namespace tallomo::test {

std::unique_ptr<PoolData> loadPool(const QString& dir, int members) {
    auto pool = makePool(64, 2, members);
    for (int r = 0; r < 2; ++r)
        pool->RaceDateText[static_cast<size_t>(r)] =
            QStringLiteral("Sunday, Mar %1 2099").arg(1 + 7 * r);
    fillPool(*pool, -1);
    writePoolFiles(dir, *pool);
    return pool;
}

RaceEntry newPicksOf(const PoolData& pool, int member) {
    RaceEntry entry = ownPicks(pool, member)[0];
    // Seven shares no factor with 64, so the places never name a driver twice, and the remainder
    // stays within loadPool's 64 drivers: member 60 gets 60, 3, 10 and so on.
    for (int p = 0; p < ScoredPlaces; ++p)
        entry.places[static_cast<size_t>(p)] = static_cast<qint16>((member + 7 * p) % 64);
    // Member 12 gets 200.012; saveBody sends three decimals, enough to keep neighbouring members
    // apart.
    entry.speed = 200 + member / 1000.0;
    return entry;
}

bool oldOrNew(const PoolData& pool, const PoolData& stored, int member, bool& isNew) {
    SeasonEntries season = ownPicks(pool, member);
    const SeasonEntries now = picksOf(stored, member);
    isNew = false;
    // isNew means something only when the result is true: a season that is neither old nor new
    // returns false with isNew false as well.
    if (now == season)
        return true;
    season[0] = newPicksOf(pool, member);
    isNew = now == season;
    return isNew;
}

namespace {

QByteArray saveBody(const PoolData& pool, int member, const QByteArray& page) {
    const RaceEntry entry = newPicksOf(pool, member);
    QByteArray body =
        "race=1&form=" + hiddenValue(page, "form") + "&list=" + hiddenValue(page, "list");
    for (int p = 0; p < ScoredPlaces; ++p)
        body += "&p" + QByteArray::number(p + 1) + '=' +
                QByteArray::number(entry.places[static_cast<size_t>(p)]);
    // The speed goes out with a decimal comma, percent-encoded: 200.012 becomes 200%2C012.
    return body + "&speed=" + QByteArray::number(entry.speed, 'f', 3).replace('.', "%2C");
}

} // namespace

LoadOutcome runLoad(quint16 port, const QString& poolDir, const PoolData& pool, int connections,
                    int spreadMs, int afterAnswers, std::function<void()> then) {
    PickLinks links;
    loadPickLinks(realFileSystem(), poolDir, links);
    std::vector<QByteArray> saves;
    // One connection fetches all the forms before the load starts, so the fetching is not part of
    // the timed run.
    HttpClient fetcher(port);
    for (int m = 0; m < pool.MemberCount; ++m) {
        const QByteArray token = links.tokenOf(pool, m).toLatin1();
        const QByteArray page = fetcher.exchange(getRequest("/p/" + token + "?race=1")).body;
        saves.push_back(postRequest(port, "/p/" + token, saveBody(pool, m, page)));
    }
    return bench::runLoad(port, saves, connections, spreadMs, afterAnswers, then);
}

} // namespace tallomo::test
