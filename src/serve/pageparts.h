#pragma once

// What every member's page shares, made once per change instead of once per
// view: each race's close moment (its date read over the schedule's forms
// and set at the close time in local time) and the texts made from it, the
// race list's escaped names and dates, the value that names the driver list
// and race a form was made for, and the driver list's escaped options.
//
// The picks page clears them when the drivers, the schedule or the whole
// pool are announced as stored. The parts also keep the names, dates and
// close time they were made from and are made again whenever the pool no
// longer holds those, so a page never shows what memory no longer says,
// announced or not; comparing those few texts costs far less than making
// the parts.

#include "core/pooldata.h"
#include "scoring/standingscache.h"

#include <QByteArray>
#include <QString>
#include <QTime>

#include <optional>
#include <vector>

namespace tallomo {

struct RacePart {
    std::optional<qint64> closeMs; // the close moment, ms since the epoch; none: unreadable date
    QString closeText;             // the close moment as the page writes it
    QByteArray nameHtml;           // the race's name, escaped, UTF-8
    QByteArray dateHtml;           // its date text, escaped, UTF-8
    QByteArray openHtml;           // "(open until ...)" or "(open)", escaped, UTF-8
    QByteArray listValue;          // names the driver list and this race
};

// The standings every page shows, made from the standings table when it is
// built again (every change the announcer tells of clears the table).
struct StandingsPart {
    int lastRaced = -1; // the latest race with results; -1: none yet
    // Per raced race, per member: the member's place (0 = first) and race points.
    std::vector<std::vector<int>> place;
    std::vector<std::vector<int>> racePoints;
    std::vector<QString> totalText; // per member, the total after the latest raced race
    // The standings table as of the latest raced race, and where each place's
    // row opens its <tr, where the member's own row gets its mark.
    QByteArray tableHtml;
    std::vector<int> rowMarkAt;
};

class PageParts {
public:
    // Forgets every part; the next use makes them again.
    void clear() {
        made_ = false;
        standingsMade_ = false;
    }
    // Brings the parts up to date with the pool and the close time.
    void update(const PoolData& pool, const QTime& closeTime);

    // After update: one part per race of the schedule.
    const std::vector<RacePart>& races() const { return races_; }
    // The standings brought up to date with the table (built here when it is
    // out of date); made again when the table is, or after clearStandings.
    const StandingsPart& standings(const PoolData& pool, StandingsCache& table);
    void clearStandings() { standingsMade_ = false; }

    // After update: every option of a driver list, "(none)" first, none selected.
    const QByteArray& driverOptions() const { return options_; }
    // Where the option of `choice` (0..drivers, drivers being "(none)") ends
    // its value, where " selected" goes.
    int optionValueEnd(int choice) const { return valueEnds_[static_cast<size_t>(choice)]; }

    // After update: whether members may still change their picks for the
    // race at `nowMs` (ms since the epoch). A race with results is never
    // open, whatever its date; nor is a race whose date cannot be read.
    bool open(const PoolData& pool, int race, qint64 nowMs) const;
    // After update: the first race open at `nowMs`; -1 when none is.
    int nextOpen(const PoolData& pool, qint64 nowMs) const;

private:
    bool current(const PoolData& pool, const QTime& closeTime) const;
    void make(const PoolData& pool, const QTime& closeTime);

    bool made_ = false;
    // What the parts were made from.
    QTime closeTime_;
    QStringList driverNames_; // every driver and the no-driver slot
    QStringList raceNames_;
    QStringList raceDates_;

    std::vector<RacePart> races_;
    bool standingsMade_ = false;
    StandingsPart standings_;
    QByteArray options_;
    std::vector<int> valueEnds_;
};

} // namespace tallomo
