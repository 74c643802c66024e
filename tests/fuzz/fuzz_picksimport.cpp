// Feeds arbitrary bytes to the picks import, as a file chosen by the user.
//
// The first byte chooses the race given by the caller (none, or one of the
// pool's races); the rest is the file. Whatever the bytes, nothing may
// crash, every problem must name a line, and every row found good must hold
// only values the pool can store: drivers from the list or "(none)", a
// speed of 0..999.999 and 0..99 cars, a member and a race that exist.

#include "core/poolrules.h"
#include "exchange/csvreader.h"
#include "exchange/picksimport.h"
#include "invariant.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace tallomo;
using tallomo::fuzz::check;

namespace {

// Drivers that share surnames and accents, so that every matching step runs.
std::unique_ptr<PoolData> makePool() {
    auto pool = std::make_unique<PoolData>();
    const char* drivers[] = {"Rollo Vantassel", "Mira Vantassel", "Zo\xC3\xAB \xC3\x81vila",
                             "Bram Okonkwo",    "Ike Dubecq",     "Tessa Marlow"};
    pool->DriverCount = 6;
    for (size_t i = 0; i < 6; ++i)
        pool->DriverName[i] = QString::fromUtf8(drivers[i]);
    markNoDriver(*pool);
    pool->RaceCount = 3;
    pool->RaceName[0] = QStringLiteral("Harbor 300");
    pool->RaceName[1] = QStringLiteral("Pine Ridge 400");
    pool->RaceName[2] = QStringLiteral("Harbor 300");
    pool->MemberCount = 3;
    pool->MemberName[0] = QStringLiteral("Ada Quill");
    pool->MemberName[1] = QStringLiteral("Benno Strack");
    pool->MemberName[2] = QStringLiteral("ada quill");
    for (int m = 0; m < 3; ++m)
        resetPredictions(*pool, m);
    return pool;
}

bool storable(qint16 driver, const PoolData& pool) {
    return driver >= 0 && driver <= pool.DriverCount;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::unique_ptr<PoolData> pool = makePool();
    if (size == 0)
        return 0;
    const int race = static_cast<int>(data[0] % 4) - 1; // -1, 0, 1 or 2
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1),
                           static_cast<qsizetype>(size - 1));

    const CsvTable table = readCsv(bytes);
    int lastLine = 0;
    for (const CsvRecord& record : table.records) {
        check(record.line > lastLine, "records in line order");
        check(!record.fields.isEmpty(), "a record has a field");
        lastLine = record.line;
    }

    const PicksImport import = readPicksImport(bytes, *pool, race);
    for (const QString& problem : import.problems())
        check(problem.startsWith(QLatin1String("line ")) ||
                  problem.startsWith(QLatin1String("the file")),
              "a problem names its line");
    for (const ImportRow& row : import.rows) {
        check(row.line >= 2, "a row follows the header");
        if (!row.good())
            continue;
        check(row.member >= 0 && row.member < pool->MemberCount, "member");
        check(row.race >= 0 && row.race < pool->RaceCount, "race");
        check(race < 0 || row.race == race, "the race given");
        for (qint16 place : row.picks.places)
            check(storable(place, *pool), "place pick");
        check(storable(row.picks.halfWay, *pool) && storable(row.picks.lapLeader, *pool),
              "leader picks");
        check(row.picks.speed >= 0 && row.picks.speed <= 999.999, "speed");
        check(row.picks.leadLap >= 0 && row.picks.leadLap <= 99, "cars");
    }
    const QVector<RacePicks> changed = import.changedPicks();
    check(changed.size() <= import.rows.size(), "changed rows");
    return 0;
}
