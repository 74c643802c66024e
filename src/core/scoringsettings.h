#pragma once

// The 13 scoring values of pool.dat as one value: what the pool profile
// edits and saves, and what the pool file holds.

#include "pooldata.h"

#include <array>

namespace tallomo {

struct ScoringSettings {
    std::array<qint32, ScoredPlaces> PlacePoints{};
    qint32 HalfWayPoints = 0;
    qint32 LapLeaderPoints = 0;
    qint32 LeadLapPoints = 0;
};

ScoringSettings scoringOf(const PoolData& pool);
void applyScoring(PoolData& pool, const ScoringSettings& settings);

} // namespace tallomo
