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
// and each place (down, 1 at the top) falls in the box. The legend sits
// below the race numbers, two entries a row, and the drawing grows with it.
struct ChartFrame {
    static constexpr double Width = 760, PlotHeight = 420;
    static constexpr double Left = 48, Right = 24, Top = 20, Bottom = 56;
    static constexpr double PlotW = Width - Left - Right, PlotH = PlotHeight - Top - Bottom;
    static constexpr int LegendColumns = 2;
    static constexpr double LegendRow = 18, LegendSlot = PlotW / LegendColumns;
    int races = 0;
    int members = 0;
    int legendEntries = 0;

    int legendRows() const { return (legendEntries + LegendColumns - 1) / LegendColumns; }
    double height() const { return PlotHeight + std::max(0, legendRows() - 1) * LegendRow; }
    double xAt(int race) const {
        return races <= 1 ? Left + PlotW / 2 : Left + PlotW * race / (races - 1);
    }
    double yAt(int place) const {
        return members <= 1 ? Top + PlotH / 2 : Top + PlotH * (place - 1) / (members - 1);
    }
};

// More members than this are drawn as one light band of thin lines, not as
// lines of their own.
constexpr int BandFrom = 30;

// The opening tag and the plot's white box.
QString plotBox(const ChartFrame& frame) {
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" "
                                 "viewBox=\"0 0 %1 %2\" width=\"%1\" height=\"%2\" role=\"img\" "
                                 "aria-label=\"Place after each race\">\n")
                      .arg(ChartFrame::Width)
                      .arg(frame.height());
    svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#ffffff\" "
                          "stroke=\"#808080\"/>\n")
               .arg(ChartFrame::Left)
               .arg(ChartFrame::Top)
               .arg(ChartFrame::PlotW)
               .arg(ChartFrame::PlotH);
    return svg;
}

} // namespace

QList<int> placeTicks(int members) {
    if (members <= 0)
        return {};
    // The smallest step of 1, 2, 5 times a power of ten that gives at most
    // eight steps down the axis.
    int step = 1;
    for (int power = 1; step * 8 < members; power *= 10) {
        for (int factor : {1, 2, 5}) {
            step = factor * power;
            if (step * 8 >= members)
                break;
        }
    }
    QList<int> ticks{1};
    for (int place = step; place < members; place += step)
        if (place > 1 && members - place >= step / 2)
            ticks << place;
    if (members > 1)
        ticks << members;
    return ticks;
}

namespace {

// Race marks below the plot; the place scale on the left with light lines across.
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
               .arg(number(ChartFrame::PlotHeight - 22));
    svg += QStringLiteral("<g class=\"ticks\">\n");
    for (int place : placeTicks(frame.members)) {
        const double y = frame.yAt(place);
        svg += QStringLiteral("<line x1=\"%1\" x2=\"%2\" y1=\"%3\" y2=\"%3\" stroke=\"#ececec\"/>"
                              "<text x=\"%4\" y=\"%5\" font-size=\"11\" text-anchor=\"end\">"
                              "%6</text>\n")
                   .arg(number(ChartFrame::Left))
                   .arg(number(ChartFrame::Left + ChartFrame::PlotW))
                   .arg(number(y))
                   .arg(number(ChartFrame::Left - 6))
                   .arg(number(y + 4))
                   .arg(place);
    }
    svg += QStringLiteral("</g>\n");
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

// A member's place after each race as dots of one colour.
QString dots(const ChartFrame& frame, const ChartLine& line, const QString& colour, double radius) {
    QString svg =
        QStringLiteral("<g fill=\"%1\"><title>%2</title>").arg(colour, line.name.toHtmlEscaped());
    for (int r = 0; r < frame.races && r < static_cast<int>(line.places.size()); ++r)
        svg +=
            QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\"/>")
                .arg(number(frame.xAt(r)), number(frame.yAt(line.places[at(r)])), number(radius));
    return svg + QStringLiteral("</g>\n");
}

// The field first, so the highlighted members draw over it: a thin grey
// line each, or with many members one light band of all their lines.
QString fieldLines(const ChartFrame& frame, const SeasonChartData& data,
                   const std::vector<int>& highlighted) {
    QString svg;
    const bool band = frame.members > BandFrom;
    QString path;
    int inBand = 0;
    for (int k = frame.members - 1; k >= 0; --k) {
        if (std::find(highlighted.begin(), highlighted.end(), k) != highlighted.end())
            continue;
        const ChartLine& line = data.lines[at(k)];
        if (band) {
            // After one race a line is a point: a round cap on a zero-length step shows it.
            path += QLatin1Char('M') +
                    points(frame, line).replace(QLatin1Char(' '), QStringLiteral(" L")) +
                    (frame.races == 1 ? QStringLiteral("h0") : QString());
            ++inBand;
            continue;
        }
        if (frame.races == 1)
            svg += dots(frame, line, QStringLiteral("#c8c8c8"), 1.5);
        else
            svg += QStringLiteral("<polyline fill=\"none\" stroke=\"#c8c8c8\" "
                                  "stroke-width=\"1\" points=\"%1\"><title>%2</title></polyline>\n")
                       .arg(points(frame, line), line.name.toHtmlEscaped());
    }
    if (band && inBand > 0)
        svg += QStringLiteral("<path class=\"field\" fill=\"none\" stroke=\"#9db0c8\" "
                              "stroke-opacity=\"0.3\" stroke-width=\"0.75\" "
                              "stroke-linecap=\"round\" d=\"%1\">"
                              "<title>The rest of the field: %2 members</title></path>\n")
                   .arg(path)
                   .arg(inBand);
    return svg;
}

// The highlighted members in their colours, the first drawn last, on top.
QString leaderLines(const ChartFrame& frame, const SeasonChartData& data,
                    const std::vector<int>& highlighted) {
    QString svg;
    for (auto it = highlighted.rbegin(); it != highlighted.rend(); ++it) {
        const ChartLine& line = data.lines[at(*it)];
        svg += QStringLiteral("<polyline fill=\"none\" stroke=\"%1\" stroke-width=\"2.5\" "
                              "points=\"%2\"><title>%3</title></polyline>\n")
                   .arg(chartColour(*it), points(frame, line), line.name.toHtmlEscaped());
        // A dot at each race, as the window draws them: after one race the dot is the line.
        svg += dots(frame, line, chartColour(*it), 3);
    }
    return svg;
}

// The characters a legend entry shows: its slot's width over the widest
// letter of the 12-pixel face, so that no name, however wide its letters,
// reaches the next entry.
constexpr int LegendChars = static_cast<int>((ChartFrame::LegendSlot - 30) / (12 * 0.95));

// "1. Name" cut to the slot with an ellipsis; the whole name in its tooltip.
QString legend(const ChartFrame& frame, const SeasonChartData& data,
               const std::vector<int>& highlighted) {
    QString svg = QStringLiteral("<g class=\"legend\">\n");
    for (int i = 0; i < static_cast<int>(highlighted.size()); ++i) {
        const int k = highlighted[at(i)];
        const double x =
            ChartFrame::Left + (i % ChartFrame::LegendColumns) * ChartFrame::LegendSlot;
        const double y =
            ChartFrame::PlotHeight - 6 + (i / ChartFrame::LegendColumns) * ChartFrame::LegendRow;
        const QString full = QString::number(k + 1) + QStringLiteral(". ") + data.lines[at(k)].name;
        const QString shown = visibleLength(full) > LegendChars
                                  ? visibleLeft(full, LegendChars - 1) + QChar(0x2026)
                                  : full;
        svg += QStringLiteral("<g><title>%7</title><rect x=\"%1\" y=\"%2\" width=\"14\" "
                              "height=\"4\" fill=\"%3\"/><text x=\"%4\" y=\"%5\" "
                              "font-size=\"12\">%6</text></g>\n")
                   .arg(number(x))
                   .arg(number(y - 6))
                   .arg(chartColour(k))
                   .arg(number(x + 18))
                   .arg(number(y))
                   .arg(shown.toHtmlEscaped(), full.toHtmlEscaped());
    }
    svg += QStringLiteral("</g>\n");
    Q_UNUSED(frame);
    return svg;
}

} // namespace

QByteArray seasonChartSvg(const SeasonChartData& data, int leaders,
                          const std::vector<int>& chosen) {
    std::vector<int> highlighted;
    for (int k = 0; k < std::min(leaders, data.memberCount()); ++k)
        highlighted.push_back(k);
    for (int k : chosen)
        if (k >= 0 && k < data.memberCount() &&
            std::find(highlighted.begin(), highlighted.end(), k) == highlighted.end())
            highlighted.push_back(k);
    const ChartFrame frame{data.raceCount(), data.memberCount(),
                           static_cast<int>(highlighted.size())};
    QString svg = plotBox(frame);
    svg += axes(frame);
    svg += fieldLines(frame, data, highlighted);
    svg += leaderLines(frame, data, highlighted);
    svg += legend(frame, data, highlighted);
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

} // namespace tallomo
