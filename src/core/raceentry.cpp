/*
 * Copies race values between the pool's arrays and standalone entries. Both directions go through
 * the pointer blocks of raceblock.h, so where a value lives in the pool is settled there alone. An
 * entry keeps no tie to the pool: editing one changes nothing until it is stored.
 */
#include "raceentry.h"

#include "core/arrayindex.h"
#include "poolrules.h"
#include "raceblock.h"

namespace tallomo {

namespace {

// Dereferences every pointer unchecked, so the block must be a filled one, not the empty "nothing
// to show" block.
template <typename Pool> RaceEntry entryOf(const RaceBlock<Pool>& b) {
    RaceEntry e;
    for (size_t p = 0; p < ScoredPlaces; ++p)
        e.places[p] = *b.places[p];
    e.speed = *b.speed;
    e.halfWay = *b.halfWay;
    e.lapLeader = *b.lapLeader;
    e.leadLap = *b.leadLap;
    return e;
}

// Takes only a block of a non-const pool, so a read-only pool cannot be written through it.
void store(const RaceBlock<PoolData>& b, const RaceEntry& e) {
    for (size_t p = 0; p < ScoredPlaces; ++p)
        *b.places[p] = e.places[p];
    *b.speed = e.speed;
    *b.halfWay = e.halfWay;
    *b.lapLeader = e.lapLeader;
    *b.leadLap = e.leadLap;
}

} // namespace

RaceEntry emptyEntry(qint16 noDriver) {
    RaceEntry e;
    // Zero is a valid driver index, so the driver fields need the mark; speed and leadLap keep
    // their default 0.
    e.places.fill(noDriver);
    e.halfWay = noDriver;
    e.lapLeader = noDriver;
    return e;
}

RaceEntry emptyEntry(const PoolData& pool) {
    return emptyEntry(NoDriver(pool));
}

SeasonEntries emptySeason(qint16 driverCount) {
    SeasonEntries season;
    season.fill(emptyEntry(driverCount));
    return season;
}

RaceEntry predictionOf(const PoolData& pool, int race, int member) {
    return entryOf(predictionBlock(pool, at(race), at(member)));
}

RaceEntry resultOf(const PoolData& pool, int race) {
    return entryOf(resultBlock(pool, at(race)));
}

SeasonEntries picksOf(const PoolData& pool, int member) {
    SeasonEntries season;
    // Runs over all race slots, not just the scheduled ones, so storePicks can put back the
    // member's whole row.
    for (int r = 0; r < MaxRaces; ++r)
        season[at(r)] = predictionOf(pool, r, member);
    return season;
}

SeasonEntries resultsOf(const PoolData& pool) {
    SeasonEntries season;
    for (int r = 0; r < MaxRaces; ++r)
        season[at(r)] = resultOf(pool, r);
    return season;
}

void storePrediction(PoolData& pool, int race, int member, const RaceEntry& entry) {
    store(predictionBlock(pool, at(race), at(member)), entry);
}

void storeResult(PoolData& pool, int race, const RaceEntry& entry) {
    store(resultBlock(pool, at(race)), entry);
}

void storePicks(PoolData& pool, int member, const SeasonEntries& picks) {
    for (int r = 0; r < MaxRaces; ++r)
        storePrediction(pool, r, member, picks[at(r)]);
}

} // namespace tallomo
