#pragma once

// Many members saving at once over many connections, the way a busy Monday
// morning looks to the picks page: each member's page fetched, then every
// save sent at its moment and timed from request to answer.

#include "bench/picksload.h"
#include "core/pooldata.h"
#include "core/raceentry.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tallomo::test {

// A pool of 64 drivers, two open races and `members` members, each with
// picks of its own, written to dir.
std::unique_ptr<PoolData> loadPool(const QString& dir, int members);

// The race-1 picks member m saves: ten different drivers and a speed only m picks.
RaceEntry newPicksOf(const PoolData& pool, int member);
// Whether member m's stored season is exactly the old one or exactly the old
// with the new race-1 picks; `isNew` says which.
bool oldOrNew(const PoolData& pool, const PoolData& stored, int member, bool& isNew);

using bench::LoadOutcome;

// Fetches every member's form, then sends the saves spread evenly over
// `spreadMs` across `connections` kept-alive connections. `afterAnswers`
// runs once when that many saves were answered (kill -9 there).
LoadOutcome runLoad(quint16 port, const QString& poolDir, const PoolData& pool, int connections,
                    int spreadMs, int afterAnswers = -1, std::function<void()> then = {});

} // namespace tallomo::test
