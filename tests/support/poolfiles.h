#pragma once

// Each data file written and read on its own, by name in a folder: what the
// tests need to set up a pool file by file and to read one back. The program
// itself reads a whole pool through loadPool and stores every change through
// the change functions.

#include "core/datafiles.h"
#include "core/pooldata.h"
#include "core/scoringsettings.h"
#include "core/writestatus.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace tallomo::test {

// Each writer replaces its file atomically, as one commit of that file.
WriteStatus writeDrivers(const QString& dir, const QStringList& names);
WriteStatus writeSchedule(const QString& dir, const QDate& season, const QStringList& names,
                          const QStringList& dateTexts);
WriteStatus writeMembers(const QString& dir, const QStringList& names, int defaultMember);
WriteStatus writePool(const QString& dir, const ScoringSettings& settings);
// Races 0..lastResultRace of the results held in pool.
WriteStatus writeResults(const QString& dir, const PoolData& pool, int lastResultRace);
// The predictions held for `sourceMember`, into the file of position `filePosition`.
WriteStatus writePredictions(const QString& dir, const PoolData& pool, int sourceMember,
                             int filePosition);
WriteStatus writePredictions(const QString& dir, const PoolData& pool, int member);
// The archive of a deleted member: per scheduled race the ten place picks and the speed.
WriteStatus writeArchive(const QString& dir, const PoolData& pool, int sourceMember,
                         int filePosition);

// Each reader reads its file into the pool by the files' reading rules;
// false when the file cannot be opened.
bool readDrivers(const QString& dir, PoolData& pool);
bool readSchedule(const QString& dir, PoolData& pool);
bool readMembers(const QString& dir, PoolData& pool);
bool readPool(const QString& dir, PoolData& pool);
bool readResults(const QString& dir, PoolData& pool);
bool readPredictions(const QString& dir, PoolData& pool, int member);

// Whether the prediction file of position `member` is a regular file.
bool predictionFileExists(const QString& dir, int member);

} // namespace tallomo::test
