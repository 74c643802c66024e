#pragma once

// How the standings moved over the season: every member's place and total
// after each race with results, taken from the program's own standings table.

#include "core/pooldata.h"
#include "scoring/standingscache.h"

#include <QByteArray>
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

// The chart as a standalone SVG drawing: every member as a thin grey line,
// the first `leaders` members as coloured lines with a legend.
QByteArray seasonChartSvg(const SeasonChartData& data, int leaders = 3);

// The colour of the n-th highlighted line, shared by the window and the SVG.
QString chartColour(int n);

} // namespace tallomo
