/*
 * Turns a race's date text and the organiser's close time into the moment picks close, and words
 * that moment for people. Dates are read and written in US English, so the machine's language does
 * not change the result.
 */
#include "pickwindow.h"

#include "core/arrayindex.h"
#include "core/poolrules.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace tallomo {

std::optional<QDate> raceDate(const QString& dateText) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString text = dateText.simplified();
    // The first format that fits wins. Slashed dates are month first: "02/03/1996" is February 3.
    for (const char* format :
         {"dddd, MMM d yyyy", "ddd, MMM d yyyy", "dddd, MMMM d yyyy", "MMM d yyyy", "MMMM d yyyy",
          "MM/dd/yyyy", "M/d/yyyy", "yyyy-MM-dd"}) {
        const QDate date = english.toDate(text, QString::fromLatin1(format));
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

std::optional<QDateTime> closeMoment(const PoolData& pool, int race, const QTime& closeTime) {
    if (race < 0 || race >= raceSpan(pool))
        return std::nullopt;
    const std::optional<QDate> date = raceDate(pool.RaceDateText[at(race)]);
    if (!date)
        return std::nullopt;
    return QDateTime(*date, closeTime.isValid() ? closeTime : DefaultCloseTime, Qt::LocalTime);
}

QStringList unreadableDateNotes(const PoolData& pool) {
    QStringList notes;
    // Starts after the last race with results; the check for r >= 0 keeps a lower LastResultRace
    // from indexing before the arrays.
    for (int r = pool.LastResultRace + 1; r < raceSpan(pool); ++r) {
        if (r >= 0 && !raceDate(pool.RaceDateText[at(r)]))
            notes << QStringLiteral("Picks for %1 are closed: its date \"%2\" cannot be read. "
                                    "Correct it in the schedule to open them.")
                         .arg(pool.RaceName[at(r)], pool.RaceDateText[at(r)]);
    }
    return notes;
}

QTime parseCloseTime(const QString& text) {
    // A single-digit hour is accepted, so "9:05" is valid while "24:00" and "9:5" are not.
    static const QRegularExpression pattern(QStringLiteral("^([01]?[0-9]|2[0-3]):([0-5][0-9])$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return QTime();
    return QTime(m.captured(1).toInt(), m.captured(2).toInt());
}

QString momentText(const QDateTime& moment) {
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(moment, QStringLiteral("ddd, MMM d yyyy HH:mm"));
}

QString closesText(const QDateTime& close, const QDateTime& now) {
    // Whole minutes, rounded down: 2 h 14 min 50 s is 134 minutes, shown as "2 h 14 min". A close
    // already past counts as 0 and reads "less than a minute".
    const qint64 minutes = std::max<qint64>(0, now.secsTo(close) / 60);
    const qint64 days = minutes / (24 * 60);
    const qint64 hours = minutes / 60 % 24;
    QString left;
    if (minutes < 1)
        left = QStringLiteral("less than a minute");
    else if (minutes < 60)
        left = QStringLiteral("%1 min").arg(minutes);
    else if (days == 0)
        left = QStringLiteral("%1 h %2 min").arg(hours).arg(minutes % 60);
    else
        left = QStringLiteral("%1 d %2 h").arg(days).arg(hours);
    // The limit is 6 days, not 7, because from Monday 13:00 a close 6 d 23 h away falls on the
    // next Monday, and the bare weekday could be taken for today.
    const QString when = days < 6 ? QLocale(QLocale::English, QLocale::UnitedStates)
                                        .toString(close, QStringLiteral("dddd HH:mm"))
                                  : momentText(close);
    return QStringLiteral("Picks close %1 (in %2)").arg(when, left);
}

} // namespace tallomo
