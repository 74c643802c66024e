#pragma once

// One read and one write function per data file of the pool.
//
// Readers fill PoolData from a file in the working directory (or from its
// bytes already read, the ValueReader overloads). The caller sets
// the defaults first; a value that cannot be read keeps its default and
// reading goes on. A reader returns false only when the file cannot be opened.
//
// Writers build the whole file in memory and replace the old file atomically.
// They never touch PoolData: the caller stores the new values only after the
// write succeeded, so memory and disk never disagree half-way.

#include "pooldata.h"
#include "scoringsettings.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

namespace tallomo {

class ValueReader;

// File names in the working directory.
namespace files {
inline const QString Drivers = QStringLiteral("drivers.dat");
inline const QString Schedule = QStringLiteral("schedule.dat");
inline const QString Members = QStringLiteral("members.dat");
inline const QString Pool = QStringLiteral("pool.dat");
inline const QString Results = QStringLiteral("results.dat");
} // namespace files

// Outcome of a write. On failure fileName names the file and message() is the
// text shown to the user.
struct WriteStatus {
    bool ok = true;
    QString fileName;
    QString reason;
    // What is on disk when a failed change could not put every file back;
    // empty when nothing was changed.
    QString onDisk;

    explicit operator bool() const { return ok; }
    QString message() const;
    static WriteStatus failure(const QString& fileName, const QString& reason);
};

// drivers.dat: DriverName 0.. and DriverCount (at most 64 names are kept).
bool readDrivers(const QString& dir, PoolData& pool);
void readDrivers(ValueReader& in, PoolData& pool);
WriteStatus writeDrivers(const QString& dir, const QStringList& names);

// schedule.dat: SeasonDate, then name/date pairs (at most 40 races are kept).
// readSchedule returns false when the file cannot be opened.
bool readSchedule(const QString& dir, PoolData& pool);
void readSchedule(ValueReader& in, PoolData& pool);
WriteStatus writeSchedule(const QString& dir, const QDate& season, const QStringList& names,
                          const QStringList& dateTexts);

// members.dat: count (cut to MemberLimit), names, DefaultMember (never negative).
bool readMembers(const QString& dir, PoolData& pool);
void readMembers(ValueReader& in, PoolData& pool);
WriteStatus writeMembers(const QString& dir, const QStringList& names, int defaultMember);

// pool.dat: the 13 scoring values.
bool readPool(const QString& dir, PoolData& pool);
void readPool(ValueReader& in, PoolData& pool);
WriteStatus writePool(const QString& dir, const ScoringSettings& settings);

// results.dat: LastResultRace, then one 14-line block per race 0..LastResultRace.
// An empty or unreadable file means no results (LastResultRace = -1).
bool readResults(const QString& dir, PoolData& pool);
// The same from an opened file.
void readResults(ValueReader& in, PoolData& pool);
// Writes races 0..lastResultRace of the results held in pool.
WriteStatus writeResults(const QString& dir, const PoolData& pool, int lastResultRace);

// Prediction file of member position `member` (00000000.PRD ...): 40 blocks of 14 lines.
bool readPredictions(const QString& dir, PoolData& pool, int member);
void readPredictions(ValueReader& in, PoolData& pool, int member);
// Writes the predictions held for `sourceMember` into the prediction file of
// position `filePosition` (the same member unless the member list is being re-ordered).
WriteStatus writePredictions(const QString& dir, const PoolData& pool, int sourceMember,
                             int filePosition);
WriteStatus writePredictions(const QString& dir, const PoolData& pool, int member);

// Archive file of a deleted member (X0000000.PRD ...): per scheduled race the
// ten place picks and the speed.
WriteStatus writeArchive(const QString& dir, const PoolData& pool, int sourceMember,
                         int filePosition);

// Whether the prediction file of position `member` can be opened for reading.
bool predictionFileExists(const QString& dir, int member);

} // namespace tallomo
