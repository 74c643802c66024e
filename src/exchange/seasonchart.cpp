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

SeasonChartData seasonChartData(PoolData& pool, int lastRace) {
    SeasonChartData data;
    BuildStandings(pool);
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
            const StandingRow& row = pool.StandingTable[at(r)][at(k)];
            if (row.Member < 0 || row.Member >= members)
                continue;
            ChartLine& line = byMember[at(row.Member)];
            line.places[at(r)] = k + 1;
            line.totals[at(r)] = row.TotalPoints;
        }
    }
    data.lines.reserve(at(members));
    for (int k = 0; k < members; ++k) {
        const qint16 m = pool.StandingTable[at(last)][at(k)].Member;
        if (m >= 0 && m < members)
            data.lines.push_back(byMember[at(m)]);
    }
    return data;
}

QByteArray seasonChartSvg(const SeasonChartData& data, int leaders) {
    const double width = 760, height = 420;
    const double left = 48, right = 24, top = 20, bottom = 56;
    const double plotW = width - left - right, plotH = height - top - bottom;
    const int races = data.raceCount();
    const int members = data.memberCount();
    const auto xAt = [&](int race) {
        return races <= 1 ? left + plotW / 2 : left + plotW * race / (races - 1);
    };
    const auto yAt = [&](int place) {
        return members <= 1 ? top + plotH / 2 : top + plotH * (place - 1) / (members - 1);
    };

    QString svg;
    svg += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" "
                          "viewBox=\"0 0 %1 %2\" width=\"%1\" height=\"%2\" role=\"img\" "
                          "aria-label=\"Place after each race\">\n")
               .arg(width)
               .arg(height);
    svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#ffffff\" "
                          "stroke=\"#808080\"/>\n")
               .arg(left)
               .arg(top)
               .arg(plotW)
               .arg(plotH);
    // Race marks below the plot; the place scale on the left.
    for (int r = 0; r < races; ++r) {
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"11\" text-anchor=\"middle\">"
                              "%3</text>\n")
                   .arg(number(xAt(r)))
                   .arg(number(top + plotH + 16))
                   .arg(r + 1);
    }
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"12\" text-anchor=\"middle\">Race"
                          "</text>\n")
               .arg(number(left + plotW / 2))
               .arg(number(height - 22));
    if (members > 0) {
        QList<int> marks{1};
        if (members > 1)
            marks << members;
        for (int place : marks)
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"11\" text-anchor=\"end\">"
                                  "%3</text>\n")
                       .arg(number(left - 6))
                       .arg(number(yAt(place) + 4))
                       .arg(place);
    }
    svg += QStringLiteral("<text x=\"12\" y=\"%1\" font-size=\"12\" text-anchor=\"middle\" "
                          "transform=\"rotate(-90 12 %1)\">Place</text>\n")
               .arg(number(top + plotH / 2));

    const int shown = std::min(leaders, members);
    const auto points = [&](const ChartLine& line) {
        QStringList xy;
        for (int r = 0; r < races && r < static_cast<int>(line.places.size()); ++r)
            xy << number(xAt(r)) + QLatin1Char(',') + number(yAt(line.places[at(r)]));
        return xy.join(QLatin1Char(' '));
    };
    // The field first, thin and grey, so the leaders draw over it.
    for (int k = members - 1; k >= shown; --k) {
        const ChartLine& line = data.lines[at(k)];
        svg += QStringLiteral("<polyline fill=\"none\" stroke=\"#c8c8c8\" stroke-width=\"1\" "
                              "points=\"%1\"><title>%2</title></polyline>\n")
                   .arg(points(line), line.name.toHtmlEscaped());
    }
    for (int k = shown - 1; k >= 0; --k) {
        const ChartLine& line = data.lines[at(k)];
        svg += QStringLiteral("<polyline fill=\"none\" stroke=\"%1\" stroke-width=\"2.5\" "
                              "points=\"%2\"><title>%3</title></polyline>\n")
                   .arg(chartColour(k), points(line), line.name.toHtmlEscaped());
    }
    // Legend of the highlighted members under the race numbers.
    for (int k = 0; k < shown; ++k) {
        const double x = left + k * 180.0;
        const double y = height - 6;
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
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

} // namespace tallomo
