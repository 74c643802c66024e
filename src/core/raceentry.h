#pragma once

// One race's values as a value: a member's picks or the official result,
// copied out of PoolData and back. The changes of the pool compute new
// values from these before anything is stored.

#include "pooldata.h"

#include <array>

namespace tallomo {

// One race's values: a member's picks or the official result.
struct RaceEntry {
    std::array<qint16, ScoredPlaces> places{};
    double speed = 0;
    qint16 halfWay = 0;
    qint16 lapLeader = 0;
    qint16 leadLap = 0;

    friend bool operator==(const RaceEntry& a, const RaceEntry& b) {
        return a.places == b.places && a.speed == b.speed && a.halfWay == b.halfWay &&
               a.lapLeader == b.lapLeader && a.leadLap == b.leadLap;
    }
    friend bool operator!=(const RaceEntry& a, const RaceEntry& b) { return !(a == b); }
};

// A value for every race 0..39: one member's picks, or the official results.
using SeasonEntries = std::array<RaceEntry, MaxRaces>;

// "No pick": every driver noDriver, speed and cars 0.
RaceEntry emptyEntry(qint16 noDriver);
// "No pick" for this pool: every driver NoDriver(pool).
RaceEntry emptyEntry(const PoolData& pool);
RaceEntry predictionOf(const PoolData& pool, int race, int member);
RaceEntry resultOf(const PoolData& pool, int race);
SeasonEntries picksOf(const PoolData& pool, int member);
SeasonEntries resultsOf(const PoolData& pool);
// Every race "no pick" for a pool of `driverCount` drivers.
SeasonEntries emptySeason(qint16 driverCount);

// Stores values into the pool.
void storePrediction(PoolData& pool, int race, int member, const RaceEntry& entry);
void storeResult(PoolData& pool, int race, const RaceEntry& entry);
void storePicks(PoolData& pool, int member, const SeasonEntries& picks);

} // namespace tallomo
