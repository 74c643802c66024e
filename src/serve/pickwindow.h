#pragma once

// When a race's picks close: at the race's date, at the close time of the
// machine's local time (12:00 unless the organiser sets another). A race
// with results is never open, whatever its date; nor is a race whose date
// text cannot be read as a date: picks for it could otherwise be changed for
// good, after the race too. The organiser's dialog says why it is closed.

#include "core/pooldata.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace tallomo {

inline const QTime DefaultCloseTime(12, 0);

// The date a race's date text names: "Sunday, Feb 18 1996" as the schedule
// writes it, or the numeric forms older files hold ("02/18/1996", "1996-02-18").
std::optional<QDate> raceDate(const QString& dateText);

// The moment the race's picks close; none when its date cannot be read.
std::optional<QDateTime> closeMoment(const PoolData& pool, int race, const QTime& closeTime);

// Why races without results are closed by their dates, one sentence each:
// "Picks for Race 2 are closed: its date "soon" cannot be read. ..."
QStringList unreadableDateNotes(const PoolData& pool);

// "HH:MM" (24-hour) as a time; invalid when the text is not one.
QTime parseCloseTime(const QString& text);

// "Sun, Feb 18 1996 12:00", in English as the schedule is.
QString momentText(const QDateTime& moment);

// "Picks close Sunday 12:00 (in 2 h 14 min)": the weekday within the coming
// week, the whole moment (as momentText) beyond it.
QString closesText(const QDateTime& close, const QDateTime& now);

} // namespace tallomo
