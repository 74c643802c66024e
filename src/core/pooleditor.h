#pragma once

// The one path by which a window changes the pool: it holds the pool's
// record for writing and the folder the changes commit through, and offers
// the actions of poolchanges.h (and loading) on them. Windows receive the
// record for reading only; whatever they store goes through here and is
// announced by the folder's PoolAnnouncer. A window passes itself as the
// requester of the changes it asks for, and the announcement names it
// (PoolAnnouncer::requester), so the window knows its own change.

#include "loader.h"
#include "poolchanges.h"
#include "undochanges.h"

namespace tallomo {

class PoolEditor {
public:
    PoolEditor(PoolFolder& folder, PoolData& pool)
        : folder_(folder)
        , pool_(pool) {}
    PoolEditor(const PoolEditor&) = delete;
    PoolEditor& operator=(const PoolEditor&) = delete;

    const PoolData& pool() const { return pool_; }
    PoolFolder& folder() const { return folder_; }
    PoolAnnouncer& announcer() const { return folder_.announcer(); }

    // Start-up: reads the whole pool from the folder (announced as poolReloaded).
    void load(LoadObserver& observer) { loadPool(folder_, pool_, observer); }

    ChangeOutcome savePredictions(int member, const SeasonEntries& picks,
                                  const QObject* requester = nullptr) {
        const PoolAnnouncer::Request request(announcer(), requester);
        return tallomo::savePredictions(folder_, pool_, member, picks);
    }
    ChangeOutcome savePredictionsOfMany(const QVector<RacePicks>& picks) {
        return tallomo::savePredictionsOfMany(folder_, pool_, picks);
    }
    ChangeOutcome saveResults(int race, const SeasonEntries& results,
                              const QObject* requester = nullptr) {
        const PoolAnnouncer::Request request(announcer(), requester);
        return tallomo::saveResults(folder_, pool_, race, results);
    }
    ChangeOutcome saveDriverList(const QStringList& names, const QVector<int>& origin,
                                 const QObject* requester = nullptr) {
        const PoolAnnouncer::Request request(announcer(), requester);
        return tallomo::saveDriverList(folder_, pool_, names, origin);
    }
    ChangeOutcome saveSchedule(const QDate& season, const QVector<ScheduleEntry>& races,
                               const QObject* requester = nullptr) {
        const PoolAnnouncer::Request request(announcer(), requester);
        return tallomo::saveSchedule(folder_, pool_, season, races);
    }
    ChangeOutcome saveMemberList(const QVector<MemberListEntry>& entries, int defaultMember,
                                 const QObject* requester = nullptr) {
        const PoolAnnouncer::Request request(announcer(), requester);
        return tallomo::saveMemberList(folder_, pool_, entries, defaultMember);
    }
    ChangeOutcome saveMemberAddresses(const QVector<MemberAddress>& changes) {
        return tallomo::saveMemberAddresses(folder_, pool_, changes);
    }
    ChangeOutcome saveScoring(const ScoringSettings& settings, const QObject* requester = nullptr) {
        const PoolAnnouncer::Request request(announcer(), requester);
        return tallomo::saveScoring(folder_, pool_, settings);
    }

    // Undo of the change folder().history().undoable()[index], redo of the
    // last one undone, and restoring a folder of Backups/ (undochanges.h).
    ChangeOutcome undoChange(int index = 0) { return tallomo::undoChange(folder_, pool_, index); }
    ChangeOutcome redoChange() { return tallomo::redoChange(folder_, pool_); }
    ChangeOutcome restoreBackup(const QString& backup) {
        return tallomo::restoreBackup(folder_, pool_, backup);
    }

private:
    PoolFolder& folder_;
    PoolData& pool_;
};

} // namespace tallomo
