#pragma once

// The data files of the pool: their names, the outcome of writing one, and
// one reader per file.
//
// Readers fill PoolData from a file's bytes, already read. The caller sets
// the defaults first; a value that cannot be read keeps its default and
// reading goes on. What each file's writer stores is in filebytes.h; the
// changes commit those bytes (poolchanges.h), and never touch PoolData
// before the commit succeeded, so memory and disk never disagree half-way.

#include "filenames.h"
#include "pooldata.h"
#include "scoringsettings.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

namespace tallomo {

class ValueReader;

// drivers.dat: DriverName 0.. and DriverCount (at most 64 names are kept).
void readDrivers(ValueReader& in, PoolData& pool);

// schedule.dat: SeasonDate, then name/date pairs (at most 40 races are kept).
void readSchedule(ValueReader& in, PoolData& pool);

// members.dat: count (cut to MemberLimit), names, DefaultMember (never negative).
void readMembers(ValueReader& in, PoolData& pool);

// pool.dat: the 13 scoring values.
void readPool(ValueReader& in, PoolData& pool);

// results.dat: LastResultRace, then one 14-line block per race 0..LastResultRace.
// An empty or unreadable file means no results (LastResultRace = -1).
void readResults(ValueReader& in, PoolData& pool);

// Prediction file of member position `member` (00000000.PRD ...): 40 blocks of 14 lines.
void readPredictions(ValueReader& in, PoolData& pool, int member);

} // namespace tallomo
