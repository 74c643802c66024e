/*
 * Puts the race number in as the text the caller gives, and words the count separately for zero,
 * one and other values.
 */
#include "racewords.h"

namespace tallomo {

QString noSuchRaceText(const QString& raceNumber, int raceCount) {
    const QString has = raceCount == 0   ? QStringLiteral("no races")
                        : raceCount == 1 ? QStringLiteral("1 race")
                                         : QStringLiteral("%1 races").arg(raceCount);
    return QStringLiteral("there is no race %1; the schedule has %2").arg(raceNumber).arg(has);
}

} // namespace tallomo
