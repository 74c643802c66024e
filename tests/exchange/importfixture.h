#pragma once

// A small pool with people's names, on disk, for the picks import tests.

#include "core/poolchanges.h"
#include "core/poolrules.h"
#include "support/poolbuilder.h"

#include <QDir>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tallomo::test {

// Drivers 0..7, members 0..2, races 0..2; two drivers share the surname
// Vantassel, one name carries accents.
inline std::unique_ptr<PoolData> makeImportPool() {
    auto pool = makePool(8, 3, 3);
    const QStringList drivers = {
        QStringLiteral("Rollo Vantassel"),     QStringLiteral("Mira Vantassel"),
        QStringLiteral("Zo\u00EB \u00C1vila"), QStringLiteral("Bram Okonkwo"),
        QStringLiteral("Ike Dubecq"),          QStringLiteral("Tessa Marlow"),
        QStringLiteral("Juno Perrault"),       QStringLiteral("Dag Lindqvist")};
    for (int i = 0; i < drivers.size(); ++i)
        pool->DriverName[static_cast<size_t>(i)] = drivers[i];
    const QStringList members = {QStringLiteral("Ada Quill"), QStringLiteral("Benno Strack"),
                                 QStringLiteral("Cleo Varga")};
    for (int m = 0; m < members.size(); ++m)
        pool->MemberName[static_cast<size_t>(m)] = members[m];
    const QStringList races = {QStringLiteral("Harbor 300"), QStringLiteral("Pine Ridge 400"),
                               QStringLiteral("Dunmore 500")};
    for (int r = 0; r < races.size(); ++r)
        pool->RaceName[static_cast<size_t>(r)] = races[r];
    pool->HalfWayPoints = 20;
    pool->LapLeaderPoints = 20;
    pool->LeadLapPoints = 10;
    return pool;
}

// One race's values: ten drivers, half-way leader, lap leader, cars, speed.
inline RaceEntry raceEntry(std::initializer_list<int> places, int halfWay, int lapLeader,
                           int leadLap, double speed) {
    RaceEntry entry;
    size_t k = 0;
    for (int place : places)
        entry.places[k++] = static_cast<qint16>(place);
    entry.halfWay = static_cast<qint16>(halfWay);
    entry.lapLeader = static_cast<qint16>(lapLeader);
    entry.leadLap = static_cast<qint16>(leadLap);
    entry.speed = speed;
    return entry;
}

// Stores one member's picks of one race through the folder, as an import does.
inline void storePicks(PoolFolder& folder, PoolData& pool, int member, int race,
                       const RaceEntry& entry) {
    const ChangeOutcome outcome =
        savePredictionsOfMany(folder, pool, {RacePicks{member, race, entry}});
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
}

// The pool's files in a temporary folder, and the folder they are committed through.
struct ImportFixture {
    ImportFixture()
        : pool(makeImportPool()) {
        writePoolFiles(dir.path(), *pool);
        folder = std::make_unique<PoolFolder>(dir.path());
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Every file under the pool folder with its content.
    QMap<QString, QByteArray> snapshot() const {
        QMap<QString, QByteArray> files;
        QDir root(dir.path());
        for (const QString& name : root.entryList(QDir::Files))
            files.insert(name, readBytes(root.filePath(name)));
        return files;
    }

    void store(int member, int race, const RaceEntry& entry) {
        storePicks(*folder, *pool, member, race, entry);
    }

    QTemporaryDir dir;
    std::unique_ptr<PoolData> pool;
    std::unique_ptr<PoolFolder> folder;
};

// The header of the picks export.
inline QByteArray exportHeader() {
    return QByteArrayLiteral("Race,Member,1st,2nd,3rd,4th,5th,6th,7th,8th,9th,10th,Half Way "
                             "Leader,Race Lap Leader,Cars In Lead Lap,Ave. Winning Speed\r\n");
}

} // namespace tallomo::test
