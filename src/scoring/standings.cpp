#include "standings.h"

#include "core/poolrules.h"

#include <algorithm>
#include <utility>

namespace tallomo {

namespace {
size_t at(int index) {
    return static_cast<size_t>(index);
}

// The last race that is scored, kept inside the race slots whatever was stored.
int lastScoredRace(const PoolData& pool) {
    return std::min<int>(pool.LastResultRace, MaxRaces - 1);
}

// Adds points to a row: the race points as a 32-bit sum stored back into 16 bits.
void award(StandingRow& row, qint32 points) {
    row.RacePoints = saturate16(static_cast<qint64>(row.RacePoints) + points);
    row.TotalPoints += points;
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

void ComputeStandings(PoolData& pool) {
    const int members = pool.MemberCount;
    const int last = lastScoredRace(pool);
    for (int r = 0; r <= last + 1 && r < RaceSlots; ++r) {
        auto& rows = pool.StandingTable[at(r)];
        for (int m = 0; m < members; ++m)
            rows[at(m)] = StandingRow{static_cast<qint16>(m), 0, static_cast<qint16>(m), 0};
    }
    for (int r = 0; r <= last; ++r) {
        if (r > 0) {
            for (int m = 0; m < members; ++m)
                pool.StandingTable[at(r)][at(m)].TotalPoints =
                    pool.StandingTable[at(r - 1)][at(m)].TotalPoints;
        }
        ScoreRace(pool, static_cast<qint16>(r));
    }
}

void ScoreRace(PoolData& pool, qint16 race) {
    if (race < 0 || race >= MaxRaces)
        return;
    const auto r = at(race);
    for (int member = 0; member < pool.MemberCount; ++member) {
        const auto m = at(member);
        StandingRow& row = pool.StandingTable[r][m];
        for (size_t p = 0; p < ScoredPlaces; ++p) {
            if (pool.PredPlace[r][p][m] == pool.ResultPlace[r][p])
                award(row, pool.PlacePoints[p]);
        }
        if (pool.PredHalfWay[r][m] == pool.ResultHalfWay[r])
            award(row, pool.HalfWayPoints);
        if (pool.PredLapLeader[r][m] == pool.ResultLapLeader[r])
            award(row, pool.LapLeaderPoints);
        if (pool.PredLeadLap[r][m] == pool.ResultLeadLap[r])
            award(row, pool.LeadLapPoints);
    }
}

void RankRace(PoolData& pool, qint16 race) {
    if (race < 0 || race >= MaxRaces)
        return;
    const auto r = at(race);
    const int members = pool.MemberCount;
    PerMember<qint16> diff{};
    for (int m = 0; m < members; ++m)
        diff[at(m)] = speedDiff(pool.ResultSpeed[r], pool.PredSpeed[r][at(m)]);

    // Adjacent-exchange passes; fully equal neighbours are exchanged too, which
    // decides the order of members tied on both total and speed.
    auto& rows = pool.StandingTable[r];
    for (int pass = 0; pass < members; ++pass) {
        for (int k = 0; k + 1 < members; ++k) {
            StandingRow& upper = rows[at(k)];
            StandingRow& lower = rows[at(k + 1)];
            const qint16 du = diff[at(upper.Member)];
            const qint16 dl = diff[at(lower.Member)];
            const bool equal = upper.TotalPoints == lower.TotalPoints && du == dl;
            if (equal || standsAbove(lower.TotalPoints, dl, upper.TotalPoints, du))
                std::swap(upper, lower);
        }
    }
}

void BuildStandings(PoolData& pool) {
    if (isTrue(pool.StandingsBuilt))
        return;
    ComputeStandings(pool);
    for (int r = 0; r <= lastScoredRace(pool); ++r)
        RankRace(pool, static_cast<qint16>(r));
    pool.StandingsBuilt = FlagTrue;
}

} // namespace tallomo
