#pragma once

// A file for members to fill in: the picks export's header and one row per
// member for one race, with every pick empty. A spreadsheet or an online
// form fills it in, and the picks import reads it back.

#include "core/pooldata.h"

#include <QByteArray>
#include <QChar>
#include <QStringList>

namespace tallomo {

// The picks export's header: "Race", "Member", then a column per pick field.
QStringList picksHeader();

// Race index from 0, within the schedule.
QByteArray entryTemplateCsv(const PoolData& pool, int race, QChar delimiter = QLatin1Char(','));

// The race members pick next: the first race without results, or the last
// race once every race has them; -1 with an empty schedule.
int nextRaceToPick(const PoolData& pool);

} // namespace tallomo
