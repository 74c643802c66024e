#pragma once

// The standings computed from the pool: per race 0..LastResultRace one row
// per member, best first; row k is place k + 1 as of that race, and places
// are never shared. BuildStandings fills the table; StandingsBuilt marks it as
// matching the pool, and every change the pool's announcer tells of clears it.

#include "core/pooldata.h"

#include <QObject>

#include <memory>

namespace tallomo {

class PoolAnnouncer;

struct StandingRow {
    qint16 Member = 0;
    qint16 RacePoints = 0;
    qint16 InitialMember = 0; // stays 0: ordering and reports use Member
    double TotalPoints = 0;
};

class StandingsCache {
public:
    // For a pool that does not change while the table is used (an export,
    // a report from the command line, a test).
    StandingsCache() = default;
    // Cleared by every change announced. Created before any window
    // subscribes, so that it is cleared before they read it again.
    explicit StandingsCache(PoolAnnouncer& announcer);
    StandingsCache(const StandingsCache&) = delete;
    StandingsCache& operator=(const StandingsCache&) = delete;
    ~StandingsCache();

    // Cleared from now on by the changes `announcer` tells of, no longer by
    // those of the announcer followed before (the pool itself is the same).
    void follow(PoolAnnouncer& announcer);

    // Marks the table as out of date: the next BuildStandings computes it again.
    void invalidate() { StandingsBuilt = FlagFalse; }

    PerRace<PerMember<StandingRow>> StandingTable{};
    qint16 StandingsBuilt = FlagFalse;

private:
    // Receives the announcements; its connections end with it.
    std::unique_ptr<QObject> receiver_;
};

} // namespace tallomo
