// Times the data layer at full capacity: 64 drivers, 40 races, 500 members
// with every prediction file, and results for all 40 races.
//
// Prints the median of several runs of: reading the pool's bytes raw (the
// floor), start-up loading, building the standings from scratch, and writing
// every data file; then the peak resident memory.
//
//   tallomo_bench [RUNS [FIGURE]]   FIGURE alone, for profiling: raw-read, load, ...

#include "core/datafiles.h"
#include "core/loader.h"
#include "core/poolrules.h"
#include "platform/textformat.h"
#include "scoring/standings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace tallomo;

namespace {

size_t at(int index) {
    return static_cast<size_t>(index);
}

// A pool filled to every capacity with varied picks, speeds and results.
std::unique_ptr<PoolData> fullPool() {
    auto pool = std::make_unique<PoolData>();
    pool->VersionText = QStringLiteral("Version 1.0");
    pool->DriverCount = MaxDrivers;
    for (int d = 0; d < MaxDrivers; ++d)
        pool->DriverName[at(d)] = QStringLiteral("Driver %1, No. %2").arg(d + 1).arg(d * 3 + 2);
    markNoDriver(*pool);
    pool->SeasonDate = QDate(1996, 1, 1);
    pool->RaceCount = MaxRaces;
    for (int r = 0; r < MaxRaces; ++r) {
        pool->RaceName[at(r)] = QStringLiteral("Speedway %1").arg(r + 1);
        pool->RaceDateText[at(r)] =
            formatDate(QDate(1996, 2, 18).addDays(7 * r), QStringLiteral("dddd, mmm d yyyy"));
    }
    pool->MemberCount = MaxMembers;
    pool->DefaultMember = 17;
    for (int m = 0; m < MaxMembers; ++m) {
        pool->MemberName[at(m)] = QStringLiteral("Member %1").arg(m + 1);
        pool->MemberFile[at(m)] = memberFileName(m);
    }
    for (size_t p = 0; p < ScoredPlaces; ++p)
        pool->PlacePoints[p] = static_cast<qint32>(100 - 10 * p);
    pool->HalfWayPoints = 25;
    pool->LapLeaderPoints = 15;
    pool->LeadLapPoints = 10;
    pool->LastResultRace = MaxRaces - 1;
    for (size_t r = 0; r < MaxRaces; ++r) {
        for (size_t p = 0; p < ScoredPlaces; ++p)
            pool->ResultPlace[r][p] = static_cast<qint16>((r * 5 + p) % MaxDrivers);
        pool->ResultSpeed[r] = 140.125 + static_cast<double>(r) * 0.75;
        pool->ResultHalfWay[r] = static_cast<qint16>((r * 7) % MaxDrivers);
        pool->ResultLapLeader[r] = static_cast<qint16>((r * 11) % MaxDrivers);
        pool->ResultLeadLap[r] = static_cast<qint16>(10 + r % 20);
        for (size_t m = 0; m < MaxMembers; ++m) {
            for (size_t p = 0; p < ScoredPlaces; ++p)
                pool->PredPlace[r][p][m] = static_cast<qint16>((m * 7 + r * 5 + p * 3) % 65);
            pool->PredSpeed[r][m] = 130.0 + static_cast<double>(m % 97) * 0.37;
            pool->PredHalfWay[r][m] = static_cast<qint16>((m + r) % 65);
            pool->PredLapLeader[r][m] = static_cast<qint16>((m * 3 + r) % 65);
            pool->PredLeadLap[r][m] = static_cast<qint16>((m + r) % 30);
        }
    }
    return pool;
}

// Writes every data file of the pool; false (with a message) on failure.
bool writeAll(const QString& dir, const PoolData& pool) {
    QStringList drivers, races, dates, members;
    for (int d = 0; d < pool.DriverCount; ++d)
        drivers << pool.DriverName[at(d)];
    for (int r = 0; r < pool.RaceCount; ++r) {
        races << pool.RaceName[at(r)];
        dates << pool.RaceDateText[at(r)];
    }
    for (int m = 0; m < pool.MemberCount; ++m)
        members << pool.MemberName[at(m)];
    std::vector<WriteStatus> statuses = {
        writeDrivers(dir, drivers), writeSchedule(dir, pool.SeasonDate, races, dates),
        writeMembers(dir, members, pool.DefaultMember), writePool(dir, scoringOf(pool)),
        writeResults(dir, pool, pool.LastResultRace)};
    for (int m = 0; m < pool.MemberCount; ++m)
        statuses.push_back(writePredictions(dir, pool, m));
    for (const WriteStatus& status : statuses) {
        if (!status.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(status.message()));
            return false;
        }
    }
    return true;
}

double medianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    const size_t mid = times.size() / 2;
    return times.size() % 2 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    auto wanted = [&](const char* figure) {
        return only.isEmpty() || only == QLatin1String(figure);
    };
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        std::fprintf(stderr, "cannot create a temporary directory\n");
        return 1;
    }
    const QString dir = tmp.path();
    const auto source = fullPool();
    if (!writeAll(dir, *source))
        return 1;

    const QStringList names = QDir(dir).entryList(QDir::Files, QDir::Name);
    qint64 totalBytes = 0;
    for (const QString& name : names)
        totalBytes += QFileInfo(QDir(dir).filePath(name)).size();
    std::printf("pool: %lld files, %lld bytes in %s; %d runs each\n",
                static_cast<long long>(names.size()), static_cast<long long>(totalBytes),
                qPrintable(dir), runs);

    auto noPrep = [] {};
    qint64 sink = 0;
    const double raw = medianMs(wanted("raw-read") ? runs : 1, noPrep, [&] {
        for (const QString& name : names) {
            QFile file(QDir(dir).filePath(name));
            if (file.open(QIODevice::ReadOnly))
                sink += file.readAll().size();
        }
    });

    auto loaded = std::make_unique<PoolData>();
    SilentLoadObserver observer;
    const double load = medianMs(
        wanted("load") ? runs : 1, [&] { *loaded = PoolData(); },
        [&] { loadPool(dir, *loaded, observer); });
    if (loaded->MemberCount != MaxMembers || loaded->LastResultRace != MaxRaces - 1 ||
        loaded->PredSpeed[39][499] != source->PredSpeed[39][499]) {
        std::fprintf(stderr, "the loaded pool differs from the one written\n");
        return 1;
    }

    const double standings = medianMs(
        wanted("build-standings") ? runs : 1, [&] { invalidateStandings(*loaded); },
        [&] { BuildStandings(*loaded); });

    const double write = medianMs(wanted("write-all") ? runs : 1, noPrep, [&] {
        if (!writeAll(dir, *loaded))
            std::exit(1);
    });

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (sink < 0)
        return 1;
    std::printf("raw-read: %.2f ms\n", raw);
    std::printf("load: %.2f ms\n", load);
    std::printf("build-standings: %.2f ms\n", standings);
    std::printf("write-all: %.2f ms\n", write);
    std::printf("peak-rss: %ld MB\n", (usage.ru_maxrss + 1023) / 1024);
    return 0;
}
