#include "seasonchart.h"

#include "core/arrayindex.h"
#include "core/poolrules.h"
#include "platform/textformat.h"
#include "scoring/standings.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace tallomo {

namespace {
QString number(double value) {
    return QString::number(value, 'f', 1);
}
} // namespace

QString chartColour(int n) {
    static const std::array<const char*, 10> colours = {"#c0392b", "#1f63b4", "#2e8b3a", "#d4820f",
                                                        "#7b3fa0", "#138d90", "#b03a78", "#5d6d1e",
                                                        "#8c5a2b", "#34495e"};
    return QLatin1String(colours[at(std::abs(n) % static_cast<int>(colours.size()))]);
}

SeasonChartData seasonChartData(const PoolData& pool, StandingsCache& standings, int lastRace) {
    SeasonChartData data;
    BuildStandings(pool, standings);
    const int last =
        lastRace < 0 ? pool.LastResultRace : std::min<int>(lastRace, pool.LastResultRace);
    const int members = memberSpan(pool);
    if (last < 0 || last >= MaxRaces || members == 0)
        return data;
    const int races = last + 1;
    for (int r = 0; r < races; ++r)
        data.races << formatNumber(r + 1, QStringLiteral("#0")) + QStringLiteral(") ") +
                          pool.RaceName[at(r)];

    // One line per member, filled race by race from the ranked rows.
    std::vector<ChartLine> byMember(at(members));
    for (int m = 0; m < members; ++m) {
        byMember[at(m)].member = m;
        byMember[at(m)].name = pool.MemberName[at(m)];
        byMember[at(m)].places.assign(at(races), 0);
        byMember[at(m)].totals.assign(at(races), 0.0);
    }
    for (int r = 0; r < races; ++r) {
        for (int k = 0; k < members; ++k) {
            const StandingRow& row = standings.StandingTable[at(r)][at(k)];
            if (row.Member < 0 || row.Member >= members)
                continue;
            ChartLine& line = byMember[at(row.Member)];
            line.places[at(r)] = k + 1;
            line.totals[at(r)] = row.TotalPoints;
        }
    }
    data.lines.reserve(at(members));
    for (int k = 0; k < members; ++k) {
        const qint16 m = standings.StandingTable[at(last)][at(k)].Member;
        if (m >= 0 && m < members)
            data.lines.push_back(byMember[at(m)]);
    }
    return data;
}

namespace {

// The drawing's size and the plot box inside it, and where each race (across)
// and each place (down, 1 at the top) falls in the box.
struct ChartFrame {
    static constexpr double Width = 760, Height = 420;
    static constexpr double Left = 48, Right = 24, Top = 20, Bottom = 56;
    static constexpr double PlotW = Width - Left - Right, PlotH = Height - Top - Bottom;
    int races = 0;
    int members = 0;

    double xAt(int race) const {
        return races <= 1 ? Left + PlotW / 2 : Left + PlotW * race / (races - 1);
    }
    double yAt(int place) const {
        return members <= 1 ? Top + PlotH / 2 : Top + PlotH * (place - 1) / (members - 1);
    }
};

// The opening tag and the plot's white box.
QString plotBox() {
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" "
                                 "viewBox=\"0 0 %1 %2\" width=\"%1\" height=\"%2\" role=\"img\" "
                                 "aria-label=\"Place after each race\">\n")
                      .arg(ChartFrame::Width)
                      .arg(ChartFrame::Height);
    svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#ffffff\" "
                          "stroke=\"#808080\"/>\n")
               .arg(ChartFrame::Left)
               .arg(ChartFrame::Top)
               .arg(ChartFrame::PlotW)
               .arg(ChartFrame::PlotH);
    return svg;
}

// Race marks below the plot; the place scale on the left.
QString axes(const ChartFrame& frame) {
    QString svg;
    for (int r = 0; r < frame.races; ++r) {
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"11\" text-anchor=\"middle\">"
                              "%3</text>\n")
                   .arg(number(frame.xAt(r)))
                   .arg(number(ChartFrame::Top + ChartFrame::PlotH + 16))
                   .arg(r + 1);
    }
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"12\" text-anchor=\"middle\">Race"
                          "</text>\n")
               .arg(number(ChartFrame::Left + ChartFrame::PlotW / 2))
               .arg(number(ChartFrame::Height - 22));
    if (frame.members > 0) {
        QList<int> marks{1};
        if (frame.members > 1)
            marks << frame.members;
        for (int place : marks)
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"11\" text-anchor=\"end\">"
                                  "%3</text>\n")
                       .arg(number(ChartFrame::Left - 6))
                       .arg(number(frame.yAt(place) + 4))
                       .arg(place);
    }
    svg += QStringLiteral("<text x=\"12\" y=\"%1\" font-size=\"12\" text-anchor=\"middle\" "
                          "transform=\"rotate(-90 12 %1)\">Place</text>\n")
               .arg(number(ChartFrame::Top + ChartFrame::PlotH / 2));
    return svg;
}

// A member's place after each race as polyline points.
QString points(const ChartFrame& frame, const ChartLine& line) {
    QStringList xy;
    for (int r = 0; r < frame.races && r < static_cast<int>(line.places.size()); ++r)
        xy << number(frame.xAt(r)) + QLatin1Char(',') + number(frame.yAt(line.places[at(r)]));
    return xy.join(QLatin1Char(' '));
}

// The field first, thin and grey, so the leaders draw over it.
QString fieldLines(const ChartFrame& frame, const SeasonChartData& data, int shown) {
    QString svg;
    for (int k = frame.members - 1; k >= shown; --k) {
        const ChartLine& line = data.lines[at(k)];
        svg += QStringLiteral("<polyline fill=\"none\" stroke=\"#c8c8c8\" stroke-width=\"1\" "
                              "points=\"%1\"><title>%2</title></polyline>\n")
                   .arg(points(frame, line), line.name.toHtmlEscaped());
    }
    return svg;
}

// The highlighted members in their colours, the first drawn last, on top.
QString leaderLines(const ChartFrame& frame, const SeasonChartData& data, int shown) {
    QString svg;
    for (int k = shown - 1; k >= 0; --k) {
        const ChartLine& line = data.lines[at(k)];
        svg += QStringLiteral("<polyline fill=\"none\" stroke=\"%1\" stroke-width=\"2.5\" "
                              "points=\"%2\"><title>%3</title></polyline>\n")
                   .arg(chartColour(k), points(frame, line), line.name.toHtmlEscaped());
    }
    return svg;
}

// Legend of the highlighted members under the race numbers.
QString legend(const SeasonChartData& data, int shown) {
    QString svg;
    for (int k = 0; k < shown; ++k) {
        const double x = ChartFrame::Left + k * 180.0;
        const double y = ChartFrame::Height - 6;
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"14\" height=\"4\" fill=\"%3\"/>"
                              "<text x=\"%4\" y=\"%5\" font-size=\"12\">%6</text>\n")
                   .arg(number(x))
                   .arg(number(y - 6))
                   .arg(chartColour(k))
                   .arg(number(x + 18))
                   .arg(number(y))
                   .arg(QString::number(k + 1) + QStringLiteral(". ") +
                        data.lines[at(k)].name.toHtmlEscaped());
    }
    return svg;
}

} // namespace

QByteArray seasonChartSvg(const SeasonChartData& data, int leaders) {
    const ChartFrame frame{data.raceCount(), data.memberCount()};
    const int shown = std::min(leaders, frame.members);
    QString svg = plotBox();
    svg += axes(frame);
    svg += fieldLines(frame, data, shown);
    svg += leaderLines(frame, data, shown);
    svg += legend(data, shown);
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

} // namespace tallomo
