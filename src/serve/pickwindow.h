#pragma once

// When a race's picks close: at the race's date, at the close time of the
// machine's local time (12:00 unless the organiser sets another). A race
// with results is never open, whatever its date; a race whose date text
// cannot be read as a date stays open until its results are in.

#include "core/pooldata.h"

#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

namespace tallomo {

inline const QTime DefaultCloseTime(12, 0);

// The date a race's date text names: "Sunday, Feb 18 1996" as the schedule
// writes it, or the numeric forms older files hold ("02/18/1996", "1996-02-18").
std::optional<QDate> raceDate(const QString& dateText);

// The moment the race's picks close; none when its date cannot be read.
std::optional<QDateTime> closeMoment(const PoolData& pool, int race, const QTime& closeTime);

// Whether members may still change their picks for the race at `now`.
bool raceOpen(const PoolData& pool, int race, const QTime& closeTime, const QDateTime& now);

// The first race open at `now`; -1 when none is.
int nextOpenRace(const PoolData& pool, const QTime& closeTime, const QDateTime& now);

// "HH:MM" (24-hour) as a time; invalid when the text is not one.
QTime parseCloseTime(const QString& text);

// "Sun, Feb 18 1996 12:00", in English as the schedule is.
QString momentText(const QDateTime& moment);

} // namespace tallomo
