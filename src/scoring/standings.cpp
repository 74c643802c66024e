#include "standings.h"

#include "core/arrayindex.h"
#include "core/poolrules.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tallomo {

namespace {
// The last race that is scored, kept inside the race slots whatever was stored.
int lastScoredRace(const PoolData& pool) {
    return std::min<int>(pool.LastResultRace, MaxRaces - 1);
}

// Adds points to a row: the race points as a 32-bit sum stored back into 16 bits.
void award(StandingRow& row, qint32 points) {
    row.RacePoints = saturate16(static_cast<qint64>(row.RacePoints) + points);
    row.TotalPoints += points;
}

// A pick earns its points only when it names a driver and that driver is the
// official one: "(none)" on either side means "not entered", never a match.
bool sameDriver(const PoolData& pool, qint16 pick, qint16 official) {
    return namesDriver(pool, pick) && pick == official;
}

// Cars on the lead lap: 0 is "not entered" and never matches.
bool sameCarCount(qint16 pick, qint16 official) {
    return pick > 0 && pick == official;
}
} // namespace

qint16 speedDiff(double actual, double predicted) {
    return roundToInt16(actual - predicted);
}

bool standsAbove(double totalA, qint16 diffA, double totalB, qint16 diffB) {
    if (totalA != totalB)
        return totalA > totalB;
    const bool underA = diffA >= 0;
    const bool underB = diffB >= 0;
    if (underA != underB)
        return underA; // not predicting too high beats predicting too high
    if (underA)
        return diffA < diffB; // closer from below
    return diffA > diffB;     // both over: the smaller magnitude is the larger value
}

void ComputeStandings(const PoolData& pool, StandingsCache& standings) {
    const int members = pool.MemberCount;
    const int last = lastScoredRace(pool);
    for (int r = 0; r <= last + 1 && r < RaceSlots; ++r) {
        auto& rows = standings.StandingTable[at(r)];
        for (int m = 0; m < members; ++m)
            rows[at(m)] = StandingRow{static_cast<qint16>(m), 0, static_cast<qint16>(m), 0};
    }
    for (int r = 0; r <= last; ++r) {
        if (r > 0) {
            for (int m = 0; m < members; ++m)
                standings.StandingTable[at(r)][at(m)].TotalPoints =
                    standings.StandingTable[at(r - 1)][at(m)].TotalPoints;
        }
        ScoreRace(pool, standings, static_cast<qint16>(r));
    }
}

void ScoreRace(const PoolData& pool, StandingsCache& standings, qint16 race) {
    if (race < 0 || race >= MaxRaces)
        return;
    const auto r = at(race);
    for (int member = 0; member < pool.MemberCount; ++member) {
        const auto m = at(member);
        StandingRow& row = standings.StandingTable[r][m];
        for (size_t p = 0; p < ScoredPlaces; ++p) {
            if (sameDriver(pool, pool.PredPlace[r][p][m], pool.ResultPlace[r][p]))
                award(row, pool.PlacePoints[p]);
        }
        if (sameDriver(pool, pool.PredHalfWay[r][m], pool.ResultHalfWay[r]))
            award(row, pool.HalfWayPoints);
        if (sameDriver(pool, pool.PredLapLeader[r][m], pool.ResultLapLeader[r]))
            award(row, pool.LapLeaderPoints);
        if (sameCarCount(pool.PredLeadLap[r][m], pool.ResultLeadLap[r]))
            award(row, pool.LeadLapPoints);
    }
}

namespace {

// One exchange pass over rows, best first: a row moves down past every row
// that stands above it or equals it. Carrying the sinking row instead of
// swapping pairs does the same exchanges with half the memory traffic.
template <typename Row, typename AboveOrEqual>
void exchangePass(Row* rows, int count, AboveOrEqual aboveOrEqual) {
    Row carried = rows[0];
    for (int k = 0; k + 1 < count; ++k) {
        const Row next = rows[k + 1];
        // Written without a branch: which way a pair goes is data, not pattern.
        const bool sinks = aboveOrEqual(next, carried);
        rows[k] = sinks ? next : carried;
        carried = sinks ? carried : next;
    }
    rows[count - 1] = carried;
}

// The speed rule as one rising score: every member not over the actual speed
// (difference 0 or more) above every member over it; closer is higher in both.
qint64 speedScore(qint16 diff) {
    return diff >= 0 ? 100000 + (32767 - diff) : 32768 + diff;
}

constexpr int PositionBits = 9;                    // row positions 0..499
constexpr int ScoreBits = 18;                      // speed scores 0..132767
constexpr double PackedTotalLimit = 34359738368.0; // 2^35: totals that fit the packed key

// Packs a row's total, speed score and position into one integer whose order,
// position bits left aside, is the standings order. Only whole totals of a
// moderate size fit; false otherwise.
bool packRows(const PerMember<StandingRow>& rows, const PerMember<qint16>& diff, int count,
              PerMember<qint64>& packed) {
    for (int k = 0; k < count; ++k) {
        const StandingRow& row = rows[at(k)];
        const double total = row.TotalPoints;
        if (!(std::fabs(total) < PackedTotalLimit) || total != std::floor(total))
            return false;
        const qint64 key = static_cast<qint64>(total) * (qint64(1) << ScoreBits) +
                           speedScore(diff[at(row.Member)]);
        packed[at(k)] = key * (qint64(1) << PositionBits) + k;
    }
    return true;
}

} // namespace

void RankRace(const PoolData& pool, StandingsCache& standings, qint16 race) {
    if (race < 0 || race >= MaxRaces)
        return;
    const auto r = at(race);
    const int members = pool.MemberCount;
    if (members < 2)
        return;
    PerMember<qint16> diff{};
    for (int m = 0; m < members; ++m)
        diff[at(m)] = speedDiff(pool.ResultSpeed[r], pool.PredSpeed[r][at(m)]);

    // MemberCount exchange passes; fully equal neighbours are exchanged too,
    // which decides the order of members tied on both total and speed.
    auto& rows = standings.StandingTable[r];
    PerMember<qint64> packed;
    if (packRows(rows, diff, members, packed)) {
        const auto aboveOrEqual = [](qint64 a, qint64 b) {
            return (a >> PositionBits) >= (b >> PositionBits);
        };
        for (int pass = 0; pass < members; ++pass)
            exchangePass(packed.data(), members, aboveOrEqual);
        const PerMember<StandingRow> before = rows;
        for (int k = 0; k < members; ++k)
            rows[at(k)] = before[at(static_cast<int>(packed[at(k)] & ((1 << PositionBits) - 1)))];
        return;
    }

    const auto aboveOrEqual = [&diff](const StandingRow& a, const StandingRow& b) {
        const qint16 da = diff[at(a.Member)];
        const qint16 db = diff[at(b.Member)];
        return (a.TotalPoints == b.TotalPoints && da == db) ||
               standsAbove(a.TotalPoints, da, b.TotalPoints, db);
    };
    for (int pass = 0; pass < members; ++pass)
        exchangePass(rows.data(), members, aboveOrEqual);
}

void BuildStandings(const PoolData& pool, StandingsCache& standings) {
    if (isTrue(standings.StandingsBuilt))
        return;
    ComputeStandings(pool, standings);
    for (int r = 0; r <= lastScoredRace(pool); ++r)
        RankRace(pool, standings, static_cast<qint16>(r));
    standings.StandingsBuilt = FlagTrue;
}

} // namespace tallomo
