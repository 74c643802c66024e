#pragma once

// One race's values in one place: the ten places, the speed, the half-way
// leader, the lap leader and the cars on the lead lap, either of a member's
// predictions or of the official result. The files store a race as such a
// block and the entry window edits one.

#include "pooldata.h"

#include <array>
#include <cstddef>
#include <type_traits>

namespace tallomo {

// Pool is PoolData or const PoolData: the same block serves editing and writing.
template <typename Pool> struct RaceBlock {
    using Int16 = std::conditional_t<std::is_const_v<Pool>, const qint16, qint16>;
    using Real = std::conditional_t<std::is_const_v<Pool>, const double, double>;
    std::array<Int16*, ScoredPlaces> places{};
    Real* speed = nullptr;
    Int16* halfWay = nullptr;
    Int16* lapLeader = nullptr;
    Int16* leadLap = nullptr;

    // An empty block stands for "no race or member to show".
    explicit operator bool() const { return speed != nullptr; }
};

template <typename Pool> RaceBlock<Pool> resultBlock(Pool& pool, std::size_t race) {
    RaceBlock<Pool> b;
    for (std::size_t p = 0; p < ScoredPlaces; ++p)
        b.places[p] = &pool.ResultPlace[race][p];
    b.speed = &pool.ResultSpeed[race];
    b.halfWay = &pool.ResultHalfWay[race];
    b.lapLeader = &pool.ResultLapLeader[race];
    b.leadLap = &pool.ResultLeadLap[race];
    return b;
}

template <typename Pool>
RaceBlock<Pool> predictionBlock(Pool& pool, std::size_t race, std::size_t member) {
    RaceBlock<Pool> b;
    for (std::size_t p = 0; p < ScoredPlaces; ++p)
        b.places[p] = &pool.PredPlace[race][p][member];
    b.speed = &pool.PredSpeed[race][member];
    b.halfWay = &pool.PredHalfWay[race][member];
    b.lapLeader = &pool.PredLapLeader[race][member];
    b.leadLap = &pool.PredLeadLap[race][member];
    return b;
}

} // namespace tallomo
