#pragma once

// Race scoring and ranking: fills the standings table from results and predictions.

#include "core/pooldata.h"
#include "standingscache.h"

namespace tallomo {

// The one entry point: recomputes the table unless StandingsBuilt is set.
void BuildStandings(const PoolData& pool, StandingsCache& standings);

// Initialises the table and scores races 0..LastResultRace, in member order.
void ComputeStandings(const PoolData& pool, StandingsCache& standings);
// Adds race r's points to its rows (rows must be in member order).
void ScoreRace(const PoolData& pool, StandingsCache& standings, qint16 race);
// Orders race r's rows, ties on the total broken by race r's speed predictions.
void RankRace(const PoolData& pool, StandingsCache& standings, qint16 race);

// SpeedDiff of one prediction: actual minus predicted, rounded half to even, saturated.
qint16 speedDiff(double actual, double predicted);
// Whether a row with (totalA, diffA) stands above one with (totalB, diffB).
bool standsAbove(double totalA, qint16 diffA, double totalB, qint16 diffB);

} // namespace tallomo
