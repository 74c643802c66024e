#include "exports.h"

#include "entrytemplate.h"

#include "core/arrayindex.h"
#include "core/pickfields.h"
#include "core/poolrules.h"
#include "core/poolstate.h"
#include "csv.h"
#include "platform/textformat.h"
#include "scoring/standings.h"
#include "seasonchart.h"

#include <algorithm>
#include <vector>

namespace tallomo {

namespace {

// A driver by name; "no driver" (and anything outside the list) is empty.
QString driverField(const PoolData& pool, qint16 driver) {
    if (driver < 0 || driver >= pool.DriverCount || driver >= MaxDrivers)
        return QString();
    return pool.DriverName[at(driver)];
}

// Speeds and car counts use 0 for "not entered", written as an empty field.
QString countField(qint16 value) {
    return value == 0 ? QString() : QString::number(value);
}

QString speedField(double value) {
    return value == 0 ? QString() : plainNumber(value);
}

QString raceNumber(int race) {
    return QString::number(race + 1);
}

// Where each member stands in a race's ranked rows (-1 for a member not found).
std::vector<int> rowOfMember(const PoolData& pool, const StandingsCache& standings, int race) {
    std::vector<int> rows(at(memberSpan(pool)), -1);
    for (int k = 0; k < memberSpan(pool); ++k) {
        const qint16 m = standings.StandingTable[at(race)][at(k)].Member;
        if (m >= 0 && m < memberSpan(pool))
            rows[at(m)] = k;
    }
    return rows;
}

QString memberName(const PoolData& pool, qint16 member) {
    return member >= 0 && member < MemberSlots ? pool.MemberName[at(member)] : QString();
}

QString totalText(double total) {
    return formatNumber(total, QStringLiteral("####0"));
}

QString htmlStyle() {
    return QStringLiteral(
        "body{font-family:\"Liberation Sans\",Arial,Helvetica,sans-serif;color:#1a1a1a;"
        "margin:2em auto;max-width:60em;padding:0 1em}\n"
        "h1{font-size:1.5em;margin-bottom:0.2em}\n"
        "h2{font-size:1.2em;margin-top:1.6em}\n"
        "p.asof{margin-top:0;color:#444}\n"
        "table.standings{border-collapse:collapse;min-width:28em}\n"
        "table.standings th,table.standings td{border:1px solid #b4b4b4;padding:0.2em 0.6em}\n"
        "table.standings th{background:#e6e6e6;text-align:left}\n"
        "table.standings td.number,table.standings th.number{text-align:right}\n"
        "table.standings tbody tr:nth-child(even){background:#f4f4f4}\n"
        "svg.chart{max-width:100%;height:auto;border:0}\n"
        "p.made{color:#666;font-size:0.85em;margin-top:2em}\n"
        "@media print{body{margin:0;max-width:none;font-size:10pt}"
        "table.standings tbody tr:nth-child(even){background:none}"
        "table.standings thead{display:table-header-group}"
        "tr{page-break-inside:avoid}figure{page-break-inside:avoid}"
        "h2{page-break-after:avoid}}\n");
}
} // namespace

QString exportKindName(ExportKind kind) {
    switch (kind) {
    case ExportKind::Standings:
        return QStringLiteral("standings");
    case ExportKind::Picks:
        return QStringLiteral("picks");
    case ExportKind::Results:
        return QStringLiteral("results");
    case ExportKind::Schedule:
        return QStringLiteral("schedule");
    case ExportKind::EntryTemplate:
        return QStringLiteral("entry-template");
    }
    return QString();
}

std::optional<ExportKind> exportKindFromName(const QString& name) {
    for (ExportKind kind : {ExportKind::Standings, ExportKind::Picks, ExportKind::Results,
                            ExportKind::Schedule, ExportKind::EntryTemplate})
        if (exportKindName(kind) == name)
            return kind;
    return std::nullopt;
}

bool exportSupports(ExportKind kind, ExportFormat format) {
    return format == ExportFormat::Csv || kind == ExportKind::Standings;
}

QString defaultExportFileName(ExportKind kind, ExportFormat format) {
    return exportKindName(kind) +
           (format == ExportFormat::Html ? QStringLiteral(".html") : QStringLiteral(".csv"));
}

QStringList resultsHeader() {
    return QStringList{QStringLiteral("Race"), QStringLiteral("Race name"),
                       QStringLiteral("Date")} +
           pickColumnHeads();
}

QByteArray standingsCsv(const PoolData& pool, const StandingsCache& standings, int race) {
    QList<QStringList> records;
    QStringList header{QStringLiteral("Place"), QStringLiteral("Member"), QStringLiteral("Total"),
                       QStringLiteral("Speed difference")};
    for (int r = 0; r <= race; ++r)
        header << pool.RaceName[at(r)];
    records << header;

    std::vector<std::vector<int>> rows;
    for (int r = 0; r <= race; ++r)
        rows.push_back(rowOfMember(pool, standings, r));
    for (int k = 0; k < memberSpan(pool); ++k) {
        const StandingRow& row = standings.StandingTable[at(race)][at(k)];
        QStringList record{QString::number(k + 1), memberName(pool, row.Member),
                           totalText(row.TotalPoints)};
        const bool known = row.Member >= 0 && row.Member < memberSpan(pool);
        const qint16 diff =
            known ? speedDiff(pool.ResultSpeed[at(race)], pool.PredSpeed[at(race)][at(row.Member)])
                  : qint16{0};
        record << QString::number(diff);
        for (int r = 0; r <= race; ++r) {
            const int k2 = known ? rows[at(r)][at(row.Member)] : -1;
            record << (k2 < 0 ? QString()
                              : QString::number(standings.StandingTable[at(r)][at(k2)].RacePoints));
        }
        records << record;
    }
    return csvDocument(records);
}

QByteArray picksCsv(const PoolData& pool, int race) {
    QList<QStringList> records{picksHeader()};
    const int first = race < 0 ? 0 : race;
    const int last = race < 0 ? raceSpan(pool) - 1 : race;
    for (int r = first; r <= last; ++r) {
        for (int m = 0; m < memberSpan(pool); ++m) {
            QStringList record{raceNumber(r), pool.MemberName[at(m)]};
            for (int p = 0; p < ScoredPlaces; ++p)
                record << driverField(pool, pool.PredPlace[at(r)][at(p)][at(m)]);
            record << driverField(pool, pool.PredHalfWay[at(r)][at(m)])
                   << driverField(pool, pool.PredLapLeader[at(r)][at(m)])
                   << countField(pool.PredLeadLap[at(r)][at(m)])
                   << speedField(pool.PredSpeed[at(r)][at(m)]);
            records << record;
        }
    }
    return csvDocument(records);
}

QByteArray resultsCsv(const PoolData& pool, int race) {
    QList<QStringList> records{resultsHeader()};
    const int first = race < 0 ? 0 : race;
    const int last = race < 0 ? std::min<int>(pool.LastResultRace, MaxRaces - 1) : race;
    for (int r = first; r <= last; ++r) {
        QStringList record{raceNumber(r), pool.RaceName[at(r)], pool.RaceDateText[at(r)]};
        for (int p = 0; p < ScoredPlaces; ++p)
            record << driverField(pool, pool.ResultPlace[at(r)][at(p)]);
        record << driverField(pool, pool.ResultHalfWay[at(r)])
               << driverField(pool, pool.ResultLapLeader[at(r)])
               << countField(pool.ResultLeadLap[at(r)]) << speedField(pool.ResultSpeed[at(r)]);
        records << record;
    }
    return csvDocument(records);
}

QByteArray scheduleCsv(const PoolData& pool, int race) {
    QList<QStringList> records{
        {QStringLiteral("Race"), QStringLiteral("Race name"), QStringLiteral("Date")}};
    const int first = race < 0 ? 0 : race;
    const int last = race < 0 ? raceSpan(pool) - 1 : race;
    for (int r = first; r <= last; ++r)
        records << QStringList{raceNumber(r), pool.RaceName[at(r)], pool.RaceDateText[at(r)]};
    return csvDocument(records);
}

QByteArray standingsHtml(const PoolData& pool, StandingsCache& standings, int race) {
    BuildStandings(pool, standings);
    const QString title = seasonTitle(pool.SeasonDate);
    const QString asOf = QStringLiteral("Standings as of race ") +
                         formatNumber(race + 1, QStringLiteral("#0")) + QStringLiteral(") ") +
                         pool.RaceName[at(race)];
    QString html;
    html +=
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n");
    html +=
        QStringLiteral("<title>%1 - %2</title>\n").arg(title.toHtmlEscaped(), asOf.toHtmlEscaped());
    html +=
        QStringLiteral("<style>\n") + htmlStyle() + QStringLiteral("</style>\n</head>\n<body>\n");
    html += QStringLiteral("<h1>%1</h1>\n").arg(title.toHtmlEscaped());
    html += QStringLiteral("<p class=\"asof\">%1 &ndash; %2</p>\n")
                .arg(asOf.toHtmlEscaped(), pool.RaceDateText[at(race)].toHtmlEscaped());
    html += QStringLiteral("<table class=\"standings\">\n<thead><tr><th class=\"number\">Place</th>"
                           "<th>Member</th><th class=\"number\">Race points</th>"
                           "<th class=\"number\">Total</th></tr></thead>\n<tbody>\n");
    for (int k = 0; k < memberSpan(pool); ++k) {
        const StandingRow& row = standings.StandingTable[at(race)][at(k)];
        html += QStringLiteral("<tr><td class=\"number\">%1</td><td>%2</td>"
                               "<td class=\"number\">%3</td><td class=\"number\">%4</td></tr>\n")
                    .arg(QString::number(k + 1), memberName(pool, row.Member).toHtmlEscaped(),
                         QString::number(row.RacePoints), totalText(row.TotalPoints));
    }
    html += QStringLiteral("</tbody>\n</table>\n");
    html += QStringLiteral("<h2>Place after each race</h2>\n<figure>\n");
    html += QString::fromUtf8(seasonChartSvg(seasonChartData(pool, standings, race)));
    html += QStringLiteral("</figure>\n");
    html += QStringLiteral("<p class=\"made\">Made with Tallomo %1</p>\n</body>\n</html>\n")
                .arg(pool.VersionText.toHtmlEscaped());
    return html.toUtf8();
}

ExportResult makeExport(const PoolData& pool, StandingsCache& standings,
                        const ExportRequest& request) {
    ExportResult result;
    const auto fail = [&](const QString& text) {
        result.ok = false;
        result.message = text;
        return result;
    };
    if (!exportSupports(request.kind, request.format))
        return fail(
            QStringLiteral("the %1 can only be exported as CSV").arg(exportKindName(request.kind)));
    const int races = raceSpan(pool);
    const int raced = std::min<int>(pool.LastResultRace, races - 1);
    if (request.race >= 0 && request.race >= races)
        return fail(races == 0
                        ? QStringLiteral("the schedule has no races")
                        : QStringLiteral("there is no race %1; the schedule has races 1 to %2")
                              .arg(request.race + 1)
                              .arg(races));
    const bool needsResults =
        request.kind == ExportKind::Standings || request.kind == ExportKind::Results;
    if (needsResults && raced < 0)
        return fail(QStringLiteral("no race has results yet"));
    if (needsResults && request.race > raced)
        return fail(QStringLiteral("race %1 has no results yet").arg(request.race + 1));

    switch (request.kind) {
    case ExportKind::Standings: {
        BuildStandings(pool, standings);
        const int race = request.race < 0 ? raced : request.race;
        result.bytes = request.format == ExportFormat::Html ? standingsHtml(pool, standings, race)
                                                            : standingsCsv(pool, standings, race);
        break;
    }
    case ExportKind::Picks:
        result.bytes = picksCsv(pool, request.race);
        break;
    case ExportKind::Results:
        result.bytes = resultsCsv(pool, request.race < 0 ? -1 : request.race);
        break;
    case ExportKind::Schedule:
        result.bytes = scheduleCsv(pool, request.race);
        break;
    case ExportKind::EntryTemplate:
        if (races == 0)
            return fail(QStringLiteral("the schedule has no races"));
        result.bytes =
            entryTemplateCsv(pool, request.race < 0 ? nextRaceToPick(pool) : request.race);
        break;
    }
    return result;
}

} // namespace tallomo
