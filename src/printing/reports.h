#pragma once

// The five printed reports. Each call is one complete print job on the
// current printer: it sets its fonts, prints its lines and ends the document.
// The reports only read the pool; a race outside the schedule (or, for the
// standings, outside the raced races) prints nothing.

#include "core/pickfields.h"
#include "core/pooldata.h"
#include "scoring/standingscache.h"

#include <QString>

#include <array>

namespace tallomo {

class PrinterService;

// The leading spaces that centre a title on an 80-character line: (80 - length) / 2,
// an exact half rounded to the even neighbour, never below 0.
int centredTitleIndent(int length);
QString centredTitle(const QString& title);

// The report header: the season year line (16 points, bold), the product line
// (16 points), then 12 points for what follows.
void printReportHeader(const PoolData& pool, PrinterService& printer, int spaces,
                       const QString& title, const QString& secondLine);

void PrintScheduleAndDriverIndex(const PoolData& pool, PrinterService& printer);
void PrintEntryForm(const PoolData& pool, PrinterService& printer, qint16 race);
void PrintPredictionsListing(const PoolData& pool, PrinterService& printer, qint16 race);
void PrintResultsListing(const PoolData& pool, PrinterService& printer, qint16 race);
// The standings as of a race whose rows BuildStandings has ranked.
void PrintStandings(const PoolData& pool, const StandingsCache& standings, PrinterService& printer,
                    qint16 asOfRace);

} // namespace tallomo
