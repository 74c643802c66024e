/*
 * Hooks the table's invalidation to a pool announcer through a receiver object, whose replacement
 * ends the subscription to the previous one.
 */
#include "standingscache.h"

#include "core/poolannouncer.h"

namespace tallomo {

StandingsCache::StandingsCache(PoolAnnouncer& announcer) {
    follow(announcer);
}

StandingsCache::~StandingsCache() = default;

void StandingsCache::follow(PoolAnnouncer& announcer) {
    receiver_ = std::make_unique<QObject>();
    onEveryChange(announcer, receiver_.get(), [this] { invalidate(); });
}

} // namespace tallomo
