#pragma once

// Race scoring and ranking: fills StandingTable from results and predictions.

#include "core/pooldata.h"

namespace tallomo {

// The one entry point: recomputes the table unless StandingsBuilt is set.
void BuildStandings(PoolData& pool);

// Initialises the table and scores races 0..LastResultRace, in member order.
void ComputeStandings(PoolData& pool);
// Adds race r's points to its rows (rows must be in member order).
void ScoreRace(PoolData& pool, qint16 race);
// Orders race r's rows, ties on the total broken by race r's speed predictions.
void RankRace(PoolData& pool, qint16 race);

// SpeedDiff of one prediction: actual minus predicted, rounded half to even, saturated.
qint16 speedDiff(double actual, double predicted);
// Whether a row with (totalA, diffA) stands above one with (totalB, diffB).
bool standsAbove(double totalA, qint16 diffA, double totalB, qint16 diffB);

} // namespace tallomo
