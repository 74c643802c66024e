#pragma once

// The bytes each data file's writer stores, for changes that commit several
// files at once (see poolchanges.h).

#include "raceentry.h"
#include "scoringsettings.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>

namespace tallomo {

// The bytes each writer stores, for commits that write several files at once.
QByteArray driversBytes(const QStringList& names);
QByteArray scheduleBytes(const QDate& season, const QStringList& names,
                         const QStringList& dateTexts);
QByteArray membersBytes(const QStringList& names, int defaultMember);
QByteArray poolBytes(const ScoringSettings& settings);
// Races 0..lastResultRace of results.
QByteArray resultsBytes(const SeasonEntries& results, int lastResultRace);
QByteArray predictionsBytes(const SeasonEntries& picks);
// Races 0..raceCount-1: the ten place picks and the speed.
QByteArray archiveBytes(const SeasonEntries& picks, int raceCount);

} // namespace tallomo
