/*
 * Fills a pool record to capacity from fixed formulas, so that repeated benchmarks meet the same
 * data, writes such a record out as data files, and times work. writeAll turns the record into
 * bytes and hands them file by file to writeFile. The timing calls all go through timeInTurn,
 * whose raw times summary reduces to a Timing, while growthExponent works on times a caller has
 * gathered over several sizes.
 */
#include "fullpool.h"

#include "core/arrayindex.h"
#include "core/datafiles.h"
#include "core/filebytes.h"
#include "core/filecommit.h"
#include "core/poolrules.h"
#include "platform/textformat.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace tallomo::bench {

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
        // Consecutive places take consecutive drivers, wrapping at the end: with 64 drivers, r =
        // 12 and p = 4 gives 64 % 64 = 0.
        for (size_t p = 0; p < ScoredPlaces; ++p)
            pool->ResultPlace[r][p] = static_cast<qint16>((r * 5 + p) % MaxDrivers);
        pool->ResultSpeed[r] = 140.125 + static_cast<double>(r) * 0.75;
        pool->ResultHalfWay[r] = static_cast<qint16>((r * 7) % MaxDrivers);
        pool->ResultLapLeader[r] = static_cast<qint16>((r * 11) % MaxDrivers);
        pool->ResultLeadLap[r] = static_cast<qint16>(10 + r % 20);
        for (size_t m = 0; m < MaxMembers; ++m) {
            // The modulus is one above the 64 drivers, so picks also take the value 64, which
            // indexes none of the drivers named above: m = 0, r = 11, p = 3 gives 64.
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

// The record is still filled to capacity; only the count shrinks, and writeAll goes by that count.
// The default member has to stay below it: 10 members give index 9, 100 keep 17.
std::unique_ptr<PoolData> poolOfMembers(int members) {
    auto pool = fullPool();
    pool->MemberCount = static_cast<qint16>(std::clamp(members, 0, MaxMembers));
    pool->DefaultMember = static_cast<qint16>(std::min(17, members - 1));
    return pool;
}

// Logarithms turn time = c * size^k into a straight line of slope k. Sizes 100 and 200 with 5 and
// 10 ms give k = 1, with 5 and 20 ms k = 2. Entries beyond the shorter list are ignored.
double growthExponent(const std::vector<int>& sizes, const std::vector<double>& times) {
    const size_t n = std::min(sizes.size(), times.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < n; ++i) {
        const double x = std::log(static_cast<double>(sizes[i]));
        // A time of 0 would have a logarithm of minus infinity and spoil the sums, hence the
        // floor.
        const double y = std::log(std::max(times[i], 1e-6));
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = static_cast<double>(n) * sxx - sx * sx;
    // With one point or none the denominator is 0 and no slope exists, so the result is 0.
    return d == 0 ? 0 : (static_cast<double>(n) * sxy - sx * sy) / d;
}

void printGrowth(const char* name, const std::vector<int>& sizes,
                 const std::vector<double>& times) {
    std::printf("growth: %s k=%.2f (", name, growthExponent(sizes, times));
    for (size_t i = 0; i < sizes.size() && i < times.size(); ++i)
        std::printf("%s%d: %.2f ms", i ? ", " : "", sizes[i], times[i]);
    std::printf(")\n");
}

bool writeFile(const QString& dir, const QString& name, const QByteArray& bytes) {
    FileCommit commit(realFileSystem(), dir);
    commit.put(name, bytes);
    const WriteStatus status = commit.commit();
    if (!status)
        std::fprintf(stderr, "%s\n", qPrintable(status.message()));
    return status.ok;
}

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
    bool ok = writeFile(dir, files::Drivers, driversBytes(drivers)) &&
              writeFile(dir, files::Schedule, scheduleBytes(pool.SeasonDate, races, dates)) &&
              writeFile(dir, files::Members, membersBytes(members, pool.DefaultMember)) &&
              writeFile(dir, files::Pool, poolBytes(scoringOf(pool))) &&
              writeFile(dir, files::Results, resultsBytes(resultsOf(pool), pool.LastResultRace));
    // Testing ok first ends the loop at the first failure; files committed before it stay in the
    // folder.
    for (int m = 0; ok && m < pool.MemberCount; ++m)
        ok = writeFile(dir, memberFileName(m), predictionsBytes(picksOf(pool, m)));
    return ok;
}

namespace {
// Needs at least one time, which timeInTurn ensures by running at least once. The first run must
// be read before the sort: times 9, 3, 20, 5 give first 9 and median (5 + 9) / 2 = 7.
Timing summary(std::vector<double> times) {
    Timing timing;
    timing.first = times.front();
    std::sort(times.begin(), times.end());
    const size_t mid = times.size() / 2;
    timing.median = times.size() % 2 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
    timing.min = times.front();
    timing.max = times.back();
    return timing;
}
} // namespace

std::vector<Timing> timeInTurn(int runs, const std::vector<TimedWork>& works) {
    std::vector<std::vector<double>> times(works.size());
    for (int i = 0; i < std::max(1, runs); ++i) {
        for (size_t w = 0; w < works.size(); ++w) {
            // Runs before the timer starts, so its cost stays out of the figure. Both functions
            // are called unconditionally and must not be empty.
            works[w].prepare();
            QElapsedTimer timer;
            timer.start();
            works[w].work();
            times[w].push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::vector<Timing> timings;
    for (std::vector<double>& t : times)
        timings.push_back(summary(std::move(t)));
    return timings;
}

Timing timeRuns(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
    return timeInTurn(runs, {{prepare, work}}).front();
}

double medianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
    return timeRuns(runs, prepare, work).median;
}

void printFigure(const char* name, const Timing& timing) {
    std::printf("%s: %.2f ms (min %.2f, max %.2f)\n", name, timing.median, timing.min, timing.max);
}

} // namespace tallomo::bench
