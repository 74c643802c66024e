#pragma once

// Pools built in code for tests, and small file helpers.

#include "core/pooldata.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace tallomo::test {

// A pool as start-up would leave it: `drivers` drivers "Driver 1".., `races`
// races "Race 1".. dated weekly from Sunday Feb 18 1996, `members` members
// "Member 1".., default place points 100..10, every prediction and result
// unset, LastResultRace -1, StandingsBuilt clear.
std::unique_ptr<PoolData> makePool(int drivers, int races, int members);

// Writes every data file of the pool into dir (drivers, schedule, members,
// pool, results and one prediction file per member). Fails the test on error.
void writePoolFiles(const QString& dir, const PoolData& pool);

// The lines joined with CR LF, each line ended.
QByteArray crlf(const QStringList& lines);
QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);
// Copies a file as QFile::copy does (refused when `to` exists, permissions
// kept) but without flushing the copy to the disk, which no fixture needs.
bool copyFile(const QString& from, const QString& to);

} // namespace tallomo::test
