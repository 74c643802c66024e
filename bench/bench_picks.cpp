// Times the picks page of the real program (`tallomo serve`) on the full
// pool, from a save's request to its answer:
//
//   tallomo_bench_picks TALLOMO [RUNS]
// prints "picks-page-open" for a member opening their page, then
// "picks-page-save: MEDIAN ms (min X, max Y)" for one member saving
// after another (RUNS x 20 saves) with "picks-page-save-p99: P ms", then
// "picks-page-500" for 500 members saving within 10 s over 50 connections,
// with its p99 and the whole run's time.

#include "bench/picksload.h"
#include "fullpool.h"

#include "core/picklinks.h"
#include "core/poolrules.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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

    QProcess served;
    served.setWorkingDirectory(dir.path());
    served.start(
        QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath(),
        {QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    if (!served.waitForReadyRead(20000)) {
        std::fprintf(stderr, "tallomo serve did not start (%d): %s\n", served.exitCode(),
                     served.readAllStandardError().constData());
        return 1;
    }
    const QRegularExpressionMatch line =
        QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:([0-9]+)/"))
            .match(QString::fromUtf8(served.readLine()));
    const auto port = static_cast<quint16>(line.captured(1).toUInt());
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

    ::kill(static_cast<pid_t>(served.processId()), SIGTERM);
    served.waitForFinished(10000);
    return 0;
}
