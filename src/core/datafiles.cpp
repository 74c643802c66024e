/*
 * Converts between the pool's in-memory data and the value sequence of each data file, without
 * opening or saving any file itself. Readers pull values from a ValueReader straight into
 * PoolData, while the byte builders take separate lists, settings or entries and return a
 * QByteArray. Values are told apart by position alone, so a reader and its builder must keep the
 * same order, and a change to one needs the same change in the other. Limits such as MemberLimit
 * must be in PoolData before reading starts.
 */
#include "datafiles.h"

#include "core/arrayindex.h"
#include "filebytes.h"
#include "filesystem.h"
#include "poolrules.h"
#include "raceblock.h"
#include "valuefile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <type_traits>

namespace tallomo {

namespace {

// The block holds pointers into PoolData, so each read lands directly in the pool. The order has
// to match writeEntry, since results and predictions both pass through this pair.
void readBlock(ValueReader& in, const RaceBlock<PoolData>& b) {
    for (qint16* place : b.places)
        in.readDriverIndex(*place);
    in.readDouble(*b.speed);
    in.readDriverIndex(*b.halfWay);
    in.readDriverIndex(*b.lapLeader);
    in.readInt16(*b.leadLap);
}

void writeEntry(ValueWriter& out, const RaceEntry& e) {
    for (const qint16 place : e.places)
        out.integer(place);
    out.real(e.speed).integer(e.halfWay).integer(e.lapLeader).integer(e.leadLap);
}

} // namespace

void readDrivers(ValueReader& in, PoolData& pool) {
    int count = 0;
    // The limit is tested before the read, so a full table stops the loop before at(count) could
    // index past its end.
    while (count < MaxDrivers && in.readText(pool.DriverName[at(count)]))
        ++count;
    pool.DriverCount = static_cast<qint16>(count);
}

QByteArray driversBytes(const QStringList& names) {
    ValueWriter out;
    for (const QString& name : names)
        out.text(name);
    return out.bytes();
}

void readSchedule(ValueReader& in, PoolData& pool) {
    in.readDate(pool.SeasonDate);
    int count = 0;
    while (count < MaxRaces && in.readText(pool.RaceName[at(count)])) {
        // Only the name decides whether a race counts; one whose date text cannot be read is still
        // counted.
        in.readText(pool.RaceDateText[at(count)]);
        ++count;
    }
    pool.RaceCount = static_cast<qint16>(count);
}

QByteArray scheduleBytes(const QDate& season, const QStringList& names,
                         const QStringList& dateTexts) {
    ValueWriter out;
    out.date(season);
    // A race without a date text still gets an empty one, because a skipped value would shift
    // every later name/date pair.
    for (int r = 0; r < names.size(); ++r)
        out.text(names.at(r)).text(r < dateTexts.size() ? dateTexts.at(r) : QString());
    return out.bytes();
}

void readMembers(ValueReader& in, PoolData& pool) {
    qint16 count = pool.MemberCount;
    in.readInt16(count);
    // The clamp also covers the preset count kept when the read fails. With a MemberLimit of 20,
    // below MaxMembers, a stored 25 becomes 20 and -3 becomes 0.
    count = std::clamp<qint16>(count, 0, std::min<qint16>(pool.MemberLimit, MaxMembers));
    pool.MemberCount = count;
    for (int m = 0; m < count; ++m)
        in.readText(pool.MemberName[at(m)]);
    // A negative default member becomes 0; one past the member slots is not
    // a position at all and keeps the default.
    qint16 defaultMember = pool.DefaultMember;
    if (in.readInt16(defaultMember) && defaultMember < MaxMembers)
        pool.DefaultMember = std::max<qint16>(defaultMember, 0);
}

QByteArray membersBytes(const QStringList& names, int defaultMember) {
    ValueWriter out;
    out.integer(names.size());
    for (const QString& name : names)
        out.text(name);
    out.integer(std::max(0, defaultMember));
    return out.bytes();
}

void readPool(ValueReader& in, PoolData& pool) {
    for (size_t p = 0; p < ScoredPlaces; ++p)
        in.readInt32(pool.PlacePoints[p]);
    in.readInt32(pool.HalfWayPoints);
    in.readInt32(pool.LapLeaderPoints);
    in.readInt32(pool.LeadLapPoints);
}

QByteArray poolBytes(const ScoringSettings& settings) {
    ValueWriter out;
    for (const qint32 points : settings.PlacePoints)
        out.integer(points);
    out.integer(settings.HalfWayPoints)
        .integer(settings.LapLeaderPoints)
        .integer(settings.LeadLapPoints);
    return out.bytes();
}

void readResults(ValueReader& in, PoolData& pool) {
    // Starting at -1 means a failed read leaves no results, and the loop below then reads no
    // block.
    qint16 last = -1;
    in.readInt16(last);
    pool.LastResultRace = std::clamp<qint16>(last, -1, MaxRaces - 1);
    for (int r = 0; r <= pool.LastResultRace; ++r)
        readBlock(in, resultBlock(pool, at(r)));
}

QByteArray resultsBytes(const SeasonEntries& results, int lastResultRace) {
    // The number written is the clamped one, so it agrees with the blocks that follow: 2 is
    // followed by three blocks, -1 by none.
    const int last = std::clamp(lastResultRace, -1, MaxRaces - 1);
    ValueWriter out;
    out.integer(last);
    for (int r = 0; r <= last; ++r)
        writeEntry(out, results[at(r)]);
    return out.bytes();
}

void readPredictions(ValueReader& in, PoolData& pool, int member) {
    if (member < 0 || member >= MaxMembers)
        return;
    // No race count is stored here, so all MaxRaces blocks are read whatever RaceCount says.
    for (size_t r = 0; r < MaxRaces; ++r)
        readBlock(in, predictionBlock(pool, r, at(member)));
}

QByteArray predictionsBytes(const SeasonEntries& picks) {
    ValueWriter out;
    for (const RaceEntry& entry : picks)
        writeEntry(out, entry);
    return out.bytes();
}

QByteArray archiveBytes(const SeasonEntries& picks, int raceCount) {
    ValueWriter out;
    // The count itself is not written. With ten places and a speed per race, a raceCount of 3
    // gives 33 values.
    const int races = std::clamp(raceCount, 0, MaxRaces);
    for (int r = 0; r < races; ++r) {
        for (const qint16 place : picks[at(r)].places)
            out.integer(place);
        out.real(picks[at(r)].speed);
    }
    return out.bytes();
}

} // namespace tallomo
