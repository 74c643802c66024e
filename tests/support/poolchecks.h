#pragma once

// Pools whose every member holds picks of its own, and the checks that a
// change kept them with their members, in memory and on disk.

#include "core/filesystem.h"
#include "core/loader.h"
#include "core/poolchanges.h"
#include "core/pooldata.h"
#include "core/raceentry.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace tallomo::test {

// Picks only member `identity` has: every value differs between members
// (the speed of every race is 100 + identity), "(none)" included at place 10.
SeasonEntries ownPicks(const PoolData& pool, int identity);
// Results only race `identity` has.
RaceEntry ownResult(const PoolData& pool, int identity);

// Gives every member its own picks and races 0..lastResultRace their own results.
void fillPool(PoolData& pool, int lastResultRace);

// Keeps the messages a load shows, and nothing else of it.
class RecordingLoadObserver final : public LoadObserver {
public:
    void loadStatus(const QString&) override {}
    void loadGauge(int) override {}
    void loadMessage(const QString& text) override { messages << text; }
    void loadTitle(const QString&) override {}
    void loadPicksEnabled(bool) override {}
    void loadResultsEnabled(bool) override {}
    void loadStandingsEnabled(bool) override {}
    void loadFinished() override {}
    QStringList messages;
};

// Loads dir the way start-up does; through fs when given (a FaultyFileSystem
// that fails nothing loads without waiting for the disk). The messages the
// load showed go to `messages` when given.
std::unique_ptr<PoolData> loadFrom(const QString& dir, std::shared_ptr<FileSystem> fs = nullptr,
                                   QStringList* messages = nullptr);

// The name a stored driver index stands for: "(none)" at DriverCount.
QString driverAt(const PoolData& pool, qint16 index);

// Names of the files in dir (not folders), sorted.
QStringList filesIn(const QString& dir);
// The member list a Members OK gets when position i keeps the member that
// held origins[i] (-1: a newcomer, "Newcomer i+1").
QVector<MemberListEntry> keptMembers(const PoolData& pool, const QVector<int>& origins);

// The bytes of every file in dir (not of its folders), by name.
QMap<QString, QByteArray> contents(const QString& dir);

} // namespace tallomo::test
