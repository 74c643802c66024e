#pragma once

// The one wording of a race number that the schedule lacks, shared by the
// exports, the picks import and every command.

#include <QString>

namespace tallomo {

// "there is no race 4; the schedule has 3 races" ("has 1 race", "has no races").
QString noSuchRaceText(const QString& raceNumber, int raceCount);

} // namespace tallomo
