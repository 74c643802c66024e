#include "loadrun.h"

#include "core/picklinks.h"
#include "httpclient.h"
#include "support/poolbuilder.h"
#include "support/poolchecks.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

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
    for (int p = 0; p < ScoredPlaces; ++p)
        entry.places[static_cast<size_t>(p)] = static_cast<qint16>((member + 7 * p) % 64);
    entry.speed = 200 + member / 1000.0;
    return entry;
}

bool oldOrNew(const PoolData& pool, const PoolData& stored, int member, bool& isNew) {
    SeasonEntries season = ownPicks(pool, member);
    const SeasonEntries now = picksOf(stored, member);
    isNew = false;
    if (now == season)
        return true;
    season[0] = newPicksOf(pool, member);
    isNew = now == season;
    return isNew;
}

double LoadOutcome::percentile(double p) const {
    if (latencyMs.empty())
        return 0;
    std::vector<double> sorted = latencyMs;
    std::sort(sorted.begin(), sorted.end());
    const size_t index =
        std::min(sorted.size() - 1, static_cast<size_t>(std::ceil(p / 100.0 * sorted.size())) - 1);
    return sorted[index];
}

namespace {

QByteArray saveBody(const PoolData& pool, int member, const QByteArray& page) {
    const RaceEntry entry = newPicksOf(pool, member);
    QByteArray body =
        "race=1&form=" + hiddenValue(page, "form") + "&list=" + hiddenValue(page, "list");
    for (int p = 0; p < ScoredPlaces; ++p)
        body += "&p" + QByteArray::number(p + 1) + '=' +
                QByteArray::number(entry.places[static_cast<size_t>(p)]);
    return body + "&speed=" + QByteArray::number(entry.speed, 'f', 3).replace('.', "%2C");
}

// One kept-alive connection sending its saves in turn, each not before its moment.
struct Lane {
    std::unique_ptr<QTcpSocket> socket;
    std::vector<std::pair<qint64, QByteArray>> saves; // moment (ms from start), request
    size_t next = 0;
    bool waiting = false;
    qint64 sentAt = 0;
    QByteArray buffer;
};

} // namespace

LoadOutcome runLoad(quint16 port, const QString& poolDir, const PoolData& pool, int connections,
                    int spreadMs, int afterAnswers, std::function<void()> then) {
    PickLinks links;
    loadPickLinks(realFileSystem(), poolDir, links);
    const int members = pool.MemberCount;
    std::vector<Lane> lanes(static_cast<size_t>(connections));
    {
        HttpClient fetcher(port);
        for (int m = 0; m < members; ++m) {
            const QByteArray token = links.tokenOf(pool, m).toLatin1();
            const QByteArray page = fetcher.exchange(getRequest("/p/" + token + "?race=1")).body;
            lanes[static_cast<size_t>(m % connections)].saves.push_back(
                {static_cast<qint64>(spreadMs) * m / members,
                 postRequest(port, "/p/" + token, saveBody(pool, m, page))});
        }
    }
    for (Lane& lane : lanes) {
        lane.socket = std::make_unique<QTcpSocket>();
        lane.socket->connectToHost(QHostAddress::LocalHost, port);
    }
    LoadOutcome outcome;
    QElapsedTimer clock;
    clock.start();
    bool fired = false;
    int done = 0;
    while (done < members && clock.elapsed() < spreadMs + 20000) {
        for (Lane& lane : lanes) {
            QTcpSocket& s = *lane.socket;
            if (lane.waiting) {
                lane.buffer += s.readAll();
                const int end = lane.buffer.indexOf("\r\n\r\n");
                const int lengthAt = lane.buffer.toLower().indexOf("content-length:");
                if (end >= 0 && lengthAt >= 0 && lengthAt < end) {
                    const int length =
                        lane.buffer
                            .mid(lengthAt + 15, lane.buffer.indexOf('\r', lengthAt) - lengthAt - 15)
                            .trimmed()
                            .toInt();
                    if (lane.buffer.size() >= end + 4 + length) {
                        const bool ok = lane.buffer.startsWith("HTTP/1.1 200");
                        outcome.latencyMs.push_back((clock.nsecsElapsed() / 1e6) - lane.sentAt);
                        ok ? ++outcome.answered : ++outcome.failed;
                        lane.buffer.remove(0, end + 4 + length);
                        lane.waiting = false;
                        ++lane.next;
                        ++done;
                    }
                }
            }
            // A connection the server dropped takes its remaining saves with it.
            if (s.state() == QAbstractSocket::UnconnectedState && lane.next < lane.saves.size() &&
                (lane.waiting || clock.elapsed() > 1000)) {
                outcome.failed += static_cast<int>(lane.saves.size() - lane.next);
                done += static_cast<int>(lane.saves.size() - lane.next);
                lane.next = lane.saves.size();
                lane.waiting = false;
            }
            if (!lane.waiting && lane.next < lane.saves.size() &&
                s.state() == QAbstractSocket::ConnectedState &&
                clock.elapsed() >= lane.saves[lane.next].first) {
                lane.sentAt = static_cast<qint64>(clock.nsecsElapsed() / 1e6);
                s.write(lane.saves[lane.next].second);
                lane.waiting = true;
            }
        }
        if (!fired && afterAnswers >= 0 && outcome.answered >= afterAnswers) {
            fired = true;
            if (then)
                then();
        }
        QTest::qWait(1);
    }
    outcome.wallMs = static_cast<double>(clock.elapsed());
    return outcome;
}

} // namespace tallomo::test
