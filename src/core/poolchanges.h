#pragma once

// Every user action that changes stored data, one function each.
//
// A change takes the pool in memory and what the user asked for, works out
// every file the action touches, commits them as one unit (all of them or
// none, across a crash too) and only then updates memory and announces the
// change through the folder's PoolAnnouncer. What the commit replaced is
// left in Backups/, and the change goes on the folder's undo stack with every
// file as it was and as it is now (see undochanges.h). On failure nothing in
// memory changes and nothing is announced, every old file is byte-equal to
// what it was, and the outcome names the file.
//
// Windows gather the user's edits into the value types below, call one of
// these functions through the PoolEditor they are given (pooleditor.h) and
// show its outcome; they never write a file themselves.

#include "addresses.h"
#include "datafiles.h"
#include "filesystem.h"
#include "outcome.h"
#include "picklinks.h"
#include "pooldata.h"
#include "poolfolder.h"
#include "raceentry.h"
#include "scoringsettings.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <memory>
#include <optional>
#include <utility>

namespace tallomo {

// What a change did. On failure `message` is the text to show the user; it
// names the file and says what is on disk now.
struct [[nodiscard]] ChangeOutcome : Outcome {
    // The Backups/ folder written before the commit, when there was one.
    QString backupFolder;
    // A change stored (ok) while the disk reported a problem after it was in
    // place, to follow "… are saved, but ": "the disk reported a problem
    // (REASON) after NAME was put in place: …". Empty when all went well.
    QString diskProblem;
};

// Entry window, predictions: stores every race of one member's picks
// (Save, OK and the member switch that saves).
ChangeOutcome savePredictions(PoolFolder& folder, PoolData& pool, int member,
                              const SeasonEntries& picks);

// One member's picks for one race, as an import gives them.
struct RacePicks {
    int member = 0;
    int race = 0;
    RaceEntry picks;
};
// Stores many members' picks in one commit (picks import). Each member's
// other races keep what is stored.
ChangeOutcome savePredictionsOfMany(PoolFolder& folder, PoolData& pool,
                                    const QVector<RacePicks>& picks);

// Entry window, results: stores the official results with `race` as the race
// saved. Saving the race after LastResultRace extends the raced range; saving
// an earlier race never lowers it (later races keep their results). A race
// beyond LastResultRace + 1 is refused.
ChangeOutcome saveResults(PoolFolder& folder, PoolData& pool, int race,
                          const SeasonEntries& results);

// Drivers dialog OK. `names` is the new list in display order; `origin[i]` is
// the position driver i held in the current DriverName list, -1 for a driver
// added in the dialog. Every stored pick and result follows its driver; a
// deleted driver's become "(none)"; "(none)" stays "(none)" at the new count.
// An OK that moves no position rewrites no prediction file.
ChangeOutcome saveDriverList(PoolFolder& folder, PoolData& pool, const QStringList& names,
                             const QVector<int>& origin);

// Where driver `driver` is named in what is stored, for the question asked
// before deleting the driver: the raced races whose results name the driver,
// ascending, and how many members' picks do.
struct DriverUse {
    QVector<int> racesWithResults;
    int membersWithPicks = 0;
    explicit operator bool() const { return !racesWithResults.isEmpty() || membersWithPicks > 0; }
};
DriverUse driverUse(const PoolData& pool, int driver);

// Schedule dialog OK. `origin[i]` is the race position race i held before
// (-1 for a race added in the dialog). The results and every member's picks
// of a kept race move with it; LastResultRace counts the raced races that
// remain.
struct ScheduleEntry {
    QString name;
    QString dateText;
    int origin = -1;
};
ChangeOutcome saveSchedule(PoolFolder& folder, PoolData& pool, const QDate& season,
                           const QVector<ScheduleEntry>& races);
// What deleting race `race` takes with it, for the question asked first:
// whether it has results, and how many members have picks stored for it.
struct RaceContents {
    bool hasResults = false;
    int membersWithPicks = 0;
    explicit operator bool() const { return hasResults || membersWithPicks > 0; }
};
RaceContents raceContents(const PoolData& pool, int race);

// Members dialog OK. `origin` is the position the member held when editing
// began, -1 for a new member. Every member keeps its own picks; the files of
// removed members are archived (X files). Each member's e-mail address
// (addresses.dat) moves with the member in the same commit; an entry with
// `address` set stores that address instead (empty clears it).
struct MemberListEntry {
    MemberListEntry() = default;
    MemberListEntry(QString entryName, int entryOrigin = -1,
                    std::optional<QString> typedAddress = std::nullopt)
        : name(std::move(entryName))
        , origin(entryOrigin)
        , address(std::move(typedAddress)) {}
    QString name;
    int origin = -1;
    std::optional<QString> address;
};
ChangeOutcome saveMemberList(PoolFolder& folder, PoolData& pool,
                             const QVector<MemberListEntry>& entries, int defaultMember);
// How many of the members' prediction files are on disk, for the question
// asked before Members Clear is applied.
int predictionFilesOnDisk(PoolFolder& folder, const PoolData& pool);

// The picks page's links: made for members without one, or renewed (New
// Link). Written owner-only; memory keeps no copy, the page reads the file.
ChangeOutcome savePickLinks(PoolFolder& folder, const PickLinks& links);

// One member's new e-mail address (empty: none), as an import gives it.
struct MemberAddress {
    int member = 0;
    QString address;
};
// Stores the addresses of many members in one commit (addresses import);
// every other member keeps theirs. Refused when an address cannot be stored.
ChangeOutcome saveMemberAddresses(PoolFolder& folder, const PoolData& pool,
                                  const QVector<MemberAddress>& changes);

// Pool profile OK: the points of the ten places and the three categories.
ChangeOutcome saveScoring(PoolFolder& folder, PoolData& pool, const ScoringSettings& settings);

} // namespace tallomo
