/*
 * Copies the scoring points out of the pool and back; a setting added to one direction must be
 * added to the other, or a round trip loses it.
 */
#include "scoringsettings.h"

#include <algorithm>

namespace tallomo {

ScoringSettings scoringOf(const PoolData& pool) {
    ScoringSettings s;
    std::copy_n(pool.PlacePoints.begin(), ScoredPlaces, s.PlacePoints.begin());
    s.HalfWayPoints = pool.HalfWayPoints;
    s.LapLeaderPoints = pool.LapLeaderPoints;
    s.LeadLapPoints = pool.LeadLapPoints;
    return s;
}

void applyScoring(PoolData& pool, const ScoringSettings& s) {
    std::copy_n(s.PlacePoints.begin(), ScoredPlaces, pool.PlacePoints.begin());
    pool.HalfWayPoints = s.HalfWayPoints;
    pool.LapLeaderPoints = s.LapLeaderPoints;
    pool.LeadLapPoints = s.LeadLapPoints;
}

} // namespace tallomo
