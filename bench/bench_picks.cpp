// Times the picks page of the real program (`tallomo serve`) on the full
// pool, from a save's request to its answer:
//
//   tallomo_bench_picks TALLOMO [RUNS]
// prints "picks-page-open" for a member opening their page, then
// "picks-page-save: MEDIAN ms (min X, max Y)" for one member saving
// after another (RUNS x 20 saves) with "picks-page-save-p99: P ms", then
// "picks-page-500" for 500 members saving within 10 s over 50 connections,
// with its p99 and the whole run's time.
//
// Then a member's page viewed: "picks-page-view-1" and "picks-page-view-10"
// (the p50 of views at 1 and at 10 connections, with their p99), each beside
// "...-floor", the same views answered by a minimal server (a plain
// QTcpServer in a process of its own sending the same response's bytes),
// timed in turn with them; and "picks-page-mixed" (views on 10 connections
// while 10 other connections save, with the p99 of the views) beside the
// minimal server under the same 20 connections.

#include "bench/picksload.h"
#include "fullpool.h"

#include "core/picklinks.h"
#include "core/poolrules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>

using namespace tallomo;
using namespace tallomo::bench;

namespace {

// The last race stays open: no results, and a date years ahead.
void openLastRace(PoolData& pool) {
    const int last = raceSpan(pool) - 1;
    pool.LastResultRace = static_cast<qint16>(last - 1);
    pool.RaceDateText[static_cast<size_t>(last)] = QStringLiteral("Sunday, Nov 1 2099");
}

QByteArray saveRequest(quint16 port, const QByteArray& token, int race, int member) {
    const QByteArray target = "/p/" + token;
    const QByteArray page = fetchBody(port, "GET " + target + "?race=" + QByteArray::number(race) +
                                                " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray body = "race=" + QByteArray::number(race) +
                      "&form=" + hiddenFormValue(page, "form") +
                      "&list=" + hiddenFormValue(page, "list");
    for (int p = 0; p < ScoredPlaces; ++p)
        body += "&p" + QByteArray::number(p + 1) + '=' + QByteArray::number((member + 7 * p) % 64);
    body += "&halfway=" + QByteArray::number(member % 64) +
            "&lapleader=" + QByteArray::number((member + 1) % 64) +
            "&cars=" + QByteArray::number(member % 40) +
            "&speed=" + QByteArray::number(150 + member / 1000.0, 'f', 3);
    const QByteArray origin = "http://127.0.0.1:" + QByteArray::number(port);
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
           "\r\nOrigin: " + origin +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

void printLoad(const char* name, const LoadOutcome& outcome) {
    Timing timing;
    timing.median = outcome.percentile(50);
    timing.min = outcome.percentile(0);
    timing.max = outcome.percentile(100);
    printFigure(name, timing);
    std::printf("%s-p99: %.2f ms\n", name, outcome.percentile(99));
    if (outcome.failed > 0)
        std::printf("%s-failed: %d\n", name, outcome.failed);
}

// The floor: answers every request on every connection with the same bytes,
// as soon as the request is whole. Runs until it is ended.
int floorServer(const QString& responseFile) {
    QFile file(responseFile);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray response = file.readAll();
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, response] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, response] {
                *buffer += socket->readAll();
                for (int length = answerLength(*buffer); length >= 0;
                     length = answerLength(*buffer)) {
                    buffer->remove(0, length);
                    socket->write(response);
                }
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    std::printf("%u\n", server.serverPort());
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// One client connection of the view figures: plain sockets and poll, so
// that an answer is seen the moment it arrives.
struct ViewLane {
    int fd = -1;
    std::vector<QByteArray> requests;
    size_t next = 0;
    bool timed = true; // its latencies count (the saves of the mixed run do not)
    double sentAt = 0;
    QByteArray buffer;
};

// Connection i comes from 127.0.2.(1 + i): the server keeps to a few
// connections per address. Each lane sends its next request when its last
// was answered; the run ends when every timed lane, or every untimed one,
// has sent all its requests (so that the mixed run's views all meet saves).
LoadOutcome runLanes(quint16 port, std::vector<ViewLane>& lanes,
                     QByteArray* firstAnswer = nullptr) {
    LoadOutcome outcome;
    for (size_t i = 0; i < lanes.size(); ++i) {
        ViewLane& lane = lanes[i];
        lane.fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(lane.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl((127u << 24) | (2u << 8) | (1u + static_cast<unsigned>(i)));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(lane.fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
            ::connect(lane.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            outcome.failed += static_cast<int>(lane.requests.size());
            lane.next = lane.requests.size();
        }
    }
    QElapsedTimer clock;
    clock.start();
    auto nowMs = [&clock] { return static_cast<double>(clock.nsecsElapsed()) / 1e6; };
    auto send = [&](ViewLane& lane) {
        lane.sentAt = nowMs();
        const QByteArray& request = lane.requests[lane.next];
        for (qint64 done = 0; done < request.size();) {
            const ssize_t n = ::write(lane.fd, request.constData() + done,
                                      static_cast<size_t>(request.size() - done));
            if (n <= 0)
                return;
            done += n;
        }
    };
    for (ViewLane& lane : lanes) {
        if (lane.next < lane.requests.size())
            send(lane);
    }
    auto allSent = [&lanes](bool timed) {
        bool any = false;
        for (const ViewLane& lane : lanes) {
            if (lane.timed == timed) {
                any = true;
                if (lane.next < lane.requests.size())
                    return false;
            }
        }
        return any;
    };
    std::vector<pollfd> polled(lanes.size());
    char chunk[65536];
    while (!allSent(true) && !allSent(false) && clock.elapsed() < 60000) {
        for (size_t i = 0; i < lanes.size(); ++i)
            polled[i] = {lanes[i].next < lanes[i].requests.size() ? lanes[i].fd : -1, POLLIN, 0};
        if (::poll(polled.data(), polled.size(), 1000) <= 0)
            continue;
        for (size_t i = 0; i < lanes.size(); ++i) {
            if (polled[i].revents == 0)
                continue;
            ViewLane& lane = lanes[i];
            const ssize_t n = ::read(lane.fd, chunk, sizeof chunk);
            if (n <= 0) {
                // A connection the server dropped takes its remaining requests with it.
                outcome.failed += static_cast<int>(lane.requests.size() - lane.next);
                lane.next = lane.requests.size();
                continue;
            }
            lane.buffer.append(chunk, static_cast<int>(n));
            const int length = answerLength(lane.buffer);
            if (length < 0)
                continue;
            if (lane.timed)
                outcome.latencyMs.push_back(nowMs() - lane.sentAt);
            lane.buffer.startsWith("HTTP/1.1 200") ? ++outcome.answered : ++outcome.failed;
            if (firstAnswer && firstAnswer->isEmpty())
                *firstAnswer = lane.buffer.left(length);
            lane.buffer.remove(0, length);
            if (++lane.next < lane.requests.size())
                send(lane);
        }
    }
    for (ViewLane& lane : lanes)
        ::close(lane.fd);
    return outcome;
}

// The views spread over `connections` lanes.
std::vector<ViewLane> viewLanes(const std::vector<QByteArray>& views, int connections) {
    std::vector<ViewLane> lanes(static_cast<size_t>(connections));
    for (size_t i = 0; i < views.size(); ++i)
        lanes[i % lanes.size()].requests.push_back(views[i]);
    return lanes;
}

// Views at 1 and 10 connections, on Tallomo and the floor in turn.
void timeViews(quint16 port, quint16 floorPort, const std::vector<QByteArray>& views, int runs) {
    for (const int connections : {1, 10}) {
        LoadOutcome page;
        LoadOutcome floor;
        for (int run = 0; run < runs; ++run) {
            for (auto [into, to] : {std::pair{&page, port}, std::pair{&floor, floorPort}}) {
                std::vector<ViewLane> lanes = viewLanes(views, connections);
                const LoadOutcome o = runLanes(to, lanes);
                into->latencyMs.insert(into->latencyMs.end(), o.latencyMs.begin(),
                                       o.latencyMs.end());
                into->failed += o.failed;
            }
        }
        const QByteArray name = "picks-page-view-" + QByteArray::number(connections);
        printLoad(name.constData(), page);
        printLoad((name + "-floor").constData(), floor);
        std::printf("%s-ratio: %.2f (p50 over the floor's)\n", name.constData(),
                    page.percentile(50) / std::max(floor.percentile(50), 1e-6));
    }
}

// 10 connections viewing while 10 others save, each save a member of its own.
LoadOutcome mixedRun(quint16 port, const std::vector<QByteArray>& views,
                     const std::vector<QByteArray>& saves) {
    std::vector<ViewLane> lanes = viewLanes(views, 10);
    std::vector<ViewLane> saving = viewLanes(saves, 10);
    for (ViewLane& lane : saving) {
        lane.timed = false;
        lanes.push_back(std::move(lane));
    }
    return runLanes(port, lanes);
}

// Starts `tallomo serve` on the pool in `dir`; the port it listens on, 0
// when it did not start.
quint16 startServe(const QString& tallomo, const QString& dir, QProcess& served) {
    served.setWorkingDirectory(dir);
    served.start(
        QFileInfo(tallomo).absoluteFilePath(),
        {QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    if (!served.waitForReadyRead(20000)) {
        std::fprintf(stderr, "tallomo serve did not start (%d): %s\n", served.exitCode(),
                     served.readAllStandardError().constData());
        return 0;
    }
    const QRegularExpressionMatch line =
        QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:([0-9]+)/"))
            .match(QString::fromUtf8(served.readLine()));
    return static_cast<quint16>(line.captured(1).toUInt());
}

void stopServe(QProcess& served) {
    ::kill(static_cast<pid_t>(served.processId()), SIGTERM);
    served.waitForFinished(10000);
}

// A member's page view at one connection over pools of 50 to 500 members:
// the line "growth: picks-page-view k=..." shows a cost that grows faster
// than the pool.
bool printViewGrowth(const QString& tallomo, int runs) {
    const std::vector<int> sizes{50, 100, 250, 500};
    std::vector<double> times;
    for (const int members : sizes) {
        QTemporaryDir dir;
        auto pool = fullPool();
        pool->MemberCount = static_cast<qint16>(members);
        openLastRace(*pool);
        QProcess served;
        const quint16 port =
            writeAll(dir.path(), *pool) ? startServe(tallomo, dir.path(), served) : 0;
        if (port == 0)
            return false;
        PickLinks links;
        loadPickLinks(realFileSystem(), dir.path(), links);
        std::vector<QByteArray> views;
        for (int i = 0; i < 50; ++i)
            views.push_back("GET /p/" + links.tokenOf(*pool, (i * 37) % members).toLatin1() +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        LoadOutcome page;
        for (int run = 0; run < runs; ++run) {
            std::vector<ViewLane> lanes = viewLanes(views, 1);
            const LoadOutcome o = runLanes(port, lanes);
            page.latencyMs.insert(page.latencyMs.end(), o.latencyMs.begin(), o.latencyMs.end());
        }
        stopServe(served);
        times.push_back(page.percentile(50));
    }
    printGrowth("picks-page-view", sizes, times);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--floor-server")
        return floorServer(QString::fromLocal8Bit(argv[2]));
    if (argc < 2) {
        std::fprintf(stderr, "usage: tallomo_bench_picks TALLOMO [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    QTemporaryDir dir;
    auto pool = fullPool();
    openLastRace(*pool);
    if (!writeAll(dir.path(), *pool))
        return 1;

    const QString tallomo = QString::fromLocal8Bit(argv[1]);
    QProcess served;
    const quint16 port = startServe(tallomo, dir.path(), served);
    if (port == 0)
        return 1;
    PickLinks links;
    loadPickLinks(realFileSystem(), dir.path(), links);
    const int race = raceSpan(*pool);

    // A member opening their page: the form with every driver list.
    std::vector<QByteArray> opens;
    for (int i = 0; i < 20 * runs; ++i)
        opens.push_back("GET /p/" + links.tokenOf(*pool, (i * 37) % MaxMembers).toLatin1() +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    printLoad("picks-page-open", runLoad(port, opens, 1, 0));

    std::vector<QByteArray> one;
    for (int i = 0; i < 20 * runs; ++i) {
        const int member = (i * 37) % MaxMembers;
        one.push_back(saveRequest(port, links.tokenOf(*pool, member).toLatin1(), race, member));
    }
    // One connection, each save sent as soon as the last was answered.
    printLoad("picks-page-save", runLoad(port, one, 1, 0));

    std::vector<QByteArray> all;
    for (int m = 0; m < MaxMembers; ++m)
        all.push_back(saveRequest(port, links.tokenOf(*pool, m).toLatin1(), race, m + 1));
    const LoadOutcome load = runLoad(port, all, 50, 9000);
    printLoad("picks-page-500", load);
    std::printf("picks-page-500-wall: %.0f ms for %d saves\n", load.wallMs, load.answered);

    // The same response's bytes from the floor server.
    std::vector<QByteArray> views;
    for (int i = 0; i < 50; ++i)
        views.push_back("GET /p/" + links.tokenOf(*pool, (i * 37) % MaxMembers).toLatin1() +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray response;
    {
        std::vector<ViewLane> lanes = viewLanes({views.front()}, 1);
        runLanes(port, lanes, &response);
    }
    QFile responseFile(dir.filePath(QStringLiteral("floor-response")));
    if (!responseFile.open(QIODevice::WriteOnly) || responseFile.write(response) != response.size())
        return 1;
    responseFile.close();
    QProcess floor;
    floor.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--floor-server"), responseFile.fileName()});
    if (!floor.waitForReadyRead(20000)) {
        std::fprintf(stderr, "the floor server did not start\n");
        return 1;
    }
    const auto floorPort = static_cast<quint16>(floor.readLine().trimmed().toUInt());
    std::printf("picks-page-bytes: %lld\n", static_cast<long long>(response.size()));
    timeViews(port, floorPort, views, runs);

    // Saves of other picks (every member once more), so each is a real change.
    std::vector<QByteArray> saves;
    for (int m = 0; m < MaxMembers; ++m)
        saves.push_back(saveRequest(port, links.tokenOf(*pool, m).toLatin1(), race, m + 3));
    std::vector<QByteArray> manyViews;
    for (int i = 0; i < 200 * runs; ++i)
        manyViews.push_back(views[static_cast<size_t>(i) % views.size()]);
    const LoadOutcome mixed = mixedRun(port, manyViews, saves);
    const LoadOutcome mixedFloor = mixedRun(floorPort, manyViews, saves);
    printLoad("picks-page-mixed", mixed);
    printLoad("picks-page-mixed-floor", mixedFloor);

    stopServe(floor);
    stopServe(served);
    return printViewGrowth(tallomo, runs) ? 0 : 1;
}
