#pragma once

// How the standings moved over the season: every member's place and total
// after each race with results, taken from the program's own standings table.

#include "core/pooldata.h"
#include "scoring/standingscache.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace tallomo {

struct ChartLine {
    int member = 0; // position in MemberName
    QString name;
    std::vector<int> places;    // place (1 = best) after each charted race
    std::vector<double> totals; // total points after each charted race
};

struct SeasonChartData {
    QStringList races;            // "1) Race name" for each charted race
    std::vector<ChartLine> lines; // ordered by place after the last charted race
    int memberCount() const { return static_cast<int>(lines.size()); }
    int raceCount() const { return static_cast<int>(races.size()); }
};

// Races 0..lastRace (at most LastResultRace; -1 means LastResultRace). Builds
// the standings first when they are out of date.
SeasonChartData seasonChartData(const PoolData& pool, StandingsCache& standings, int lastRace = -1);

// The chart as a standalone SVG drawing: the first `leaders` members and the
// `chosen` ones (indexes into data.lines) as coloured lines with a legend
// (names cut with an ellipsis, the whole name as the entry's tooltip), the
// rest as thin grey lines, or as one light band when there are many.
QByteArray seasonChartSvg(const SeasonChartData& data, int leaders = 3,
                          const std::vector<int>& chosen = {});

// The places the y axis marks: 1, every step of 1, 2 or 5 times a power of
// ten (at most eight steps), and the last place.
QList<int> placeTicks(int members);

// The colour of the n-th highlighted line, shared by the window and the SVG.
QString chartColour(int n);

} // namespace tallomo
