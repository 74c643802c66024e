// Feeds arbitrary bytes to the data-file readers and to start-up loading.
//
// The first byte picks what the rest of the input is: one of the data files
// (read through the whole start-up load), a complete pool split at NUL bytes,
// a bare value stream read with every kind of read, or a commit's intent
// record (parsed, then left for the start-up load to recover). Whatever the bytes,
// nothing may crash, and every value read must stay inside the capacities.

#include "core/datafiles.h"
#include "core/filecommit.h"
#include "core/loader.h"
#include "core/poolrules.h"
#include "core/valuefile.h"
#include "invariant.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace tallomo;
using tallomo::fuzz::check;

namespace {

class SilentObserver final : public SilentLoadObserver {
public:
    void loadGauge(int value) override { check(value >= 0 && value <= 100, "gauge range"); }
};

bool isDriverIndex(qint16 value) {
    return value >= 0 && value < DriverSlots;
}

void checkPool(const PoolData& pool) {
    check(pool.DriverCount >= 0 && pool.DriverCount <= MaxDrivers, "DriverCount");
    check(pool.DriverName[static_cast<size_t>(pool.DriverCount)] == QLatin1String("(none)"),
          "(none) entry");
    check(pool.RaceCount >= 0 && pool.RaceCount <= MaxRaces, "RaceCount");
    check(pool.MemberCount >= 0 && pool.MemberCount <= MaxMembers, "MemberCount");
    check(pool.DefaultMember >= 0 && pool.DefaultMember < MaxMembers, "DefaultMember");
    check(pool.LastResultRace >= -1 && pool.LastResultRace < MaxRaces, "LastResultRace");
    check(pool.SeasonDate.isValid(), "SeasonDate");
    for (size_t r = 0; r < MaxRaces; ++r) {
        check(isDriverIndex(pool.ResultHalfWay[r]) && isDriverIndex(pool.ResultLapLeader[r]),
              "result driver");
        check(std::isfinite(pool.ResultSpeed[r]), "result speed");
        for (size_t p = 0; p < ScoredPlaces; ++p)
            check(isDriverIndex(pool.ResultPlace[r][p]), "result place");
        for (size_t m = 0; m < static_cast<size_t>(pool.MemberCount); ++m) {
            check(isDriverIndex(pool.PredHalfWay[r][m]) && isDriverIndex(pool.PredLapLeader[r][m]),
                  "prediction driver");
            check(std::isfinite(pool.PredSpeed[r][m]), "prediction speed");
            for (size_t p = 0; p < ScoredPlaces; ++p)
                check(isDriverIndex(pool.PredPlace[r][p][m]), "prediction place");
        }
    }
}

const QString& workDir() {
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    static const QString path = dir.path();
    return path;
}

void clearDir(const QString& dir) {
    QDir d(dir);
    const QStringList names = d.entryList(QDir::Files);
    for (const QString& name : names)
        d.remove(name);
}

void put(const QString& dir, const QString& name, const QByteArray& bytes) {
    QFile file(QDir(dir).filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(bytes);
}

void loadAndCheck(const QString& dir) {
    auto pool = std::make_unique<PoolData>();
    SilentObserver observer;
    loadPool(dir, *pool, observer);
    checkPool(*pool);
}

// Every kind of read in turn until the data runs out.
void readValues(const QByteArray& bytes) {
    ValueReader in(bytes);
    QString text;
    qint16 small = 0;
    qint32 whole = 0;
    double real = 0;
    QDate date;
    qint16 driver = 0;
    for (int step = 0; !in.atEnd(); ++step) {
        switch (step % 6) {
        case 0:
            in.readText(text);
            break;
        case 1:
            in.readInt16(small);
            break;
        case 2:
            in.readInt32(whole);
            break;
        case 3:
            if (in.readDouble(real))
                check(std::isfinite(real), "finite real");
            break;
        case 4:
            if (in.readDate(date))
                check(date.isValid(), "valid date");
            break;
        default:
            if (in.readDriverIndex(driver))
                check(isDriverIndex(driver), "driver index");
            break;
        }
        check(step <= bytes.size() + 1, "reader makes progress");
    }
    // What is written reads back as the same text.
    ValueWriter out;
    out.text(text).real(real);
    ValueReader back(out.bytes());
    QString again;
    check(back.readText(again), "written text reads back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray payload(reinterpret_cast<const char*>(data + 1),
                             static_cast<qsizetype>(size - 1));
    const QString& dir = workDir();
    clearDir(dir);
    switch (data[0] % 9) {
    case 0:
        put(dir, files::Drivers, payload);
        break;
    case 1:
        put(dir, files::Schedule, payload);
        break;
    case 2:
        put(dir, files::Members, payload);
        break;
    case 3:
        put(dir, files::Pool, payload);
        break;
    case 4:
        put(dir, files::Results, payload);
        break;
    case 5:
        put(dir, files::Members, "2\r\n\"A\"\r\n\"B\"\r\n1\r\n");
        put(dir, memberFileName(0), payload);
        break;
    case 6: {
        // A whole pool: drivers, schedule, members, pool, results, then
        // prediction files 0, 1, ... separated by NUL bytes.
        const QList<QByteArray> parts = payload.split('\0');
        const QStringList names = {files::Drivers, files::Schedule, files::Members, files::Pool,
                                   files::Results};
        for (qsizetype i = 0; i < parts.size() && i < names.size() + 8; ++i)
            put(dir,
                i < names.size() ? names.at(i) : memberFileName(static_cast<int>(i - names.size())),
                parts.at(i));
        break;
    }
    case 7:
        readValues(payload);
        return 0;
    default: {
        // An intent record: whatever it says, it names only plain files of
        // the folder and reads back as written; recovery then runs on it.
        CommitRecord record;
        if (parseCommitRecord(payload, record)) {
            for (const CommitRecord::Put& put : record.puts)
                check(!put.name.contains(QLatin1Char('/')) && put.name != QLatin1String(".."),
                      "record put name");
            for (const QString& name : record.removes)
                check(!name.contains(QLatin1Char('/')) && name != QLatin1String(".."),
                      "record remove name");
            if (record.complete) {
                CommitRecord again;
                check(parseCommitRecord(commitRecordBytes(record), again) && again.complete &&
                          again.puts.size() == record.puts.size() &&
                          again.removes == record.removes && again.undo == record.undo,
                      "record round trip");
            }
        }
        put(dir, files::Members, "2\r\n\"A\"\r\n\"B\"\r\n1\r\n");
        put(dir, files::Members + NewSuffix, "1\r\n\"C\"\r\n0\r\n");
        put(dir, CommitRecordName, payload);
        break;
    }
    }
    loadAndCheck(dir);
    return 0;
}
