/*
 * Builds pools whose picks and results follow from a member or race number, then loads pools back
 * and reads folders for comparison. fillPool stores what ownPicks and ownResult compute; both are
 * fixed formulas, so a test can call them again to get the values it expects. loadFrom returns a
 * separate pool read from disk, and contents reads the bytes of the names that filesIn lists.
 */
#include "poolchecks.h"

#include "poolbuilder.h"

#include "core/loader.h"
#include "core/poolfolder.h"
#include "core/poolrules.h"

#include <QDir>

#include <utility>

namespace tallomo::test {

SeasonEntries ownPicks(const PoolData& pool, int identity) {
    const int drivers = pool.DriverCount;
    SeasonEntries season = emptySeason(NoDriver(pool));
    for (int r = 0; r < MaxRaces; ++r) {
        RaceEntry& e = season[static_cast<size_t>(r)];
        // The loop stops one short of ScoredPlaces, so the last place keeps what emptySeason put
        // there. With 4 drivers, identity 1 and race 0 the places start (3 + 0 + p) % 4 = 3, 0, 1,
        // 2.
        for (int p = 0; p + 1 < ScoredPlaces; ++p)
            e.places[static_cast<size_t>(p)] =
                static_cast<qint16>(drivers > 0 ? (identity * 3 + r + p) % drivers : 0);
        // The race adds thousandths: identity 1 in race 2 predicts 101.002.
        e.speed = 100 + identity + r / 1000.0;
        // Odd identities take the index just past the last driver, which stands for no driver;
        // even ones take a real driver when the pool has drivers.
        e.halfWay =
            static_cast<qint16>(identity % 2 || drivers == 0 ? drivers : (identity + r) % drivers);
        e.lapLeader = static_cast<qint16>(drivers > 0 ? (identity * 2 + r) % drivers : 0);
        e.leadLap = static_cast<qint16>(identity % 50 + r);
    }
    return season;
}

RaceEntry ownResult(const PoolData& pool, int identity) {
    const int drivers = pool.DriverCount;
    RaceEntry e = emptyEntry(pool);
    for (int p = 0; p < ScoredPlaces - 1 && drivers > 0; ++p)
        e.places[static_cast<size_t>(p)] = static_cast<qint16>((identity * 2 + p) % drivers);
    e.speed = 150 + identity;
    e.halfWay = static_cast<qint16>(drivers > 0 ? identity % drivers : 0);
    e.lapLeader = NoDriver(pool);
    e.leadLap = static_cast<qint16>(10 + identity);
    return e;
}

void fillPool(PoolData& pool, int lastResultRace) {
    for (int m = 0; m < pool.MemberCount; ++m)
        storePicks(pool, m, ownPicks(pool, m));
    pool.LastResultRace = static_cast<qint16>(lastResultRace);
    for (int r = 0; r <= lastResultRace; ++r)
        storeResult(pool, r, ownResult(pool, r));
}

std::unique_ptr<PoolData> loadFrom(const QString& dir, std::shared_ptr<FileSystem> fs,
                                   QStringList* messages) {
    auto pool = std::make_unique<PoolData>();
    RecordingLoadObserver observer;
    PoolFolder folder(dir, std::move(fs));
    loadPool(folder, *pool, observer);
    if (messages)
        *messages = observer.messages;
    return pool;
}

QString driverAt(const PoolData& pool, qint16 index) {
    // The limit is the slot count, not DriverCount, so the "(none)" entry just past the drivers
    // stays readable.
    if (index < 0 || index >= DriverSlots)
        return QStringLiteral("?");
    return pool.DriverName[static_cast<size_t>(index)];
}

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

QVector<MemberListEntry> keptMembers(const PoolData& pool, const QVector<int>& origins) {
    // Origins {2, -1} give member 2's name with origin 2, then "Newcomer 2" with origin -1.
    QVector<MemberListEntry> entries;
    for (int i = 0; i < origins.size(); ++i)
        entries.push_back({origins[i] >= 0 ? pool.MemberName[static_cast<size_t>(origins[i])]
                                           : QStringLiteral("Newcomer %1").arg(i + 1),
                           origins[i]});
    return entries;
}

QMap<QString, QByteArray> contents(const QString& dir) {
    QMap<QString, QByteArray> bytes;
    for (const QString& name : filesIn(dir))
        bytes[name] = readBytes(QDir(dir).filePath(name));
    return bytes;
}

} // namespace tallomo::test
