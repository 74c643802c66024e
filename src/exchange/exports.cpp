/*
 * Turns a pool into the bytes of an export: CSV for every kind, and an HTML page for the
 * standings. makeExport checks the request and passes a race index, counted from 0, to one writer;
 * a negative index means the whole season for picks, results and schedule, while for standings and
 * the entry template makeExport chooses a single race. The CSV writers prepare cells with csvText
 * and csvNumber and leave quoting to the CSV code. Both standings writers read the StandingsCache,
 * which BuildStandings must have filled first.
 */
#include "exports.h"

#include "entrytemplate.h"
#include "racewords.h"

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
// These heads name the four cells of raceFields and must keep their order.
const QStringList RaceHeads = {QStringLiteral("Race"), QStringLiteral("Race name"),
                               QStringLiteral("Date"), QStringLiteral("Date (ISO)")};

// A driver by name; "no driver" (and anything outside the list) is empty.
QString driverField(const PoolData& pool, qint16 driver) {
    // MaxDrivers limits the index as well, so a DriverCount above it does not let a higher index
    // through to the names.
    if (driver < 0 || driver >= pool.DriverCount || driver >= MaxDrivers)
        return QString();
    return csvText(pool.DriverName[at(driver)]);
}

// Speeds and car counts use 0 for "not entered", written as an empty field.
QString countField(qint16 value) {
    return value == 0 ? QString() : QString::number(value);
}

QString speedField(double value, const CsvStyle& style) {
    // The number is first written with a point and then given the style's separator: 187.5 becomes
    // 187,5 where decimalComma is set.
    return value == 0 ? QString() : csvNumber(plainNumber(value), style);
}

// The race's date as spreadsheets sort it (yyyy-mm-dd); empty when the
// schedule's text is no date.
QString isoDateField(const PoolData& pool, int race) {
    // The text as shown has a column of its own, so a date that cannot be read empties only this
    // cell.
    const QDate date = readRaceDate(pool.RaceDateText[at(race)]);
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

// Race number, name, the date as shown and as yyyy-mm-dd.
QStringList raceFields(const PoolData& pool, int race) {
    return {QString::number(race + 1), csvText(pool.RaceName[at(race)]),
            csvText(pool.RaceDateText[at(race)]), isoDateField(pool, race)};
}

QString raceNumber(int race) {
    return QString::number(race + 1);
}

// Where each member stands in a race's ranked rows (-1 for a member not found).
std::vector<int> rowOfMember(const PoolData& pool, const StandingsCache& standings, int race) {
    // The standings table leads from a place to a member; this turns it round, so that a member's
    // row in any race is found in one step. If row 0 holds member 3, rows[3] is 0.
    std::vector<int> rows(at(memberSpan(pool)), -1);
    for (int k = 0; k < memberSpan(pool); ++k) {
        const qint16 m = standings.StandingTable[at(race)][at(k)].Member;
        // A row without a valid member is passed over, since its number would index outside the
        // vector.
        if (m >= 0 && m < memberSpan(pool))
            rows[at(m)] = k;
    }
    return rows;
}

QString memberName(const PoolData& pool, qint16 member) {
    // The limit here is MemberSlots, whereas the standings writers test against memberSpan before
    // they look up points, so the name and the points of a row are guarded separately.
    return member >= 0 && member < MemberSlots ? pool.MemberName[at(member)] : QString();
}

QString totalText(double total) {
    return formatNumber(total, QStringLiteral("####0"));
}

// The widths and left offsets of the three held columns depend on each other: place is 4em wide,
// so member starts at 4em, and its 9em put total at 13em. On wide screens member takes 16em, which
// moves total to 20em. Changing one width means changing the offsets after it, or the columns
// overlap or leave a gap while scrolling.
QString htmlStyle() {
    // The border-box sizing keeps padding and borders inside those widths; without it the offsets
    // would fall short of the real column edges.
    return QStringLiteral(
        "body{font-family:\"Liberation Sans\",Arial,Helvetica,sans-serif;color:#1a1a1a;"
        "margin:2em auto;max-width:60em;padding:0 1em}\n"
        "h1{font-size:1.5em;margin-bottom:0.2em}\n"
        "h2{font-size:1.2em;margin-top:1.6em}\n"
        "p.asof{margin-top:0;color:#444}\n"
        // The table scrolls sideways inside its own box rather than widening
        // the page; place, member and total come first, so they stay in view.
        "div.scroll{overflow-x:auto;max-width:100%}\n"
        // It takes the keyboard's focus to scroll with the arrow keys, and shows it.
        "div.scroll:focus-visible{outline:2px solid #1a5fb4;outline-offset:2px}\n"
        "table.standings{border-collapse:separate;border-spacing:0}\n"
        "table.standings th,table.standings td{border:solid #b4b4b4;border-width:0 1px 1px 0;"
        "padding:0.2em 0.6em;background:#fff;box-sizing:border-box}\n"
        "table.standings tr>:first-child{border-left-width:1px}\n"
        "table.standings thead th{border-top-width:1px;background:#e6e6e6;text-align:left}\n"
        "table.standings td.number,table.standings th.number{text-align:right;"
        "white-space:nowrap}\n"
        "table.standings tbody tr:nth-child(even) td{background:#f4f4f4}\n"
        // The first three columns stay put while the races scroll beneath them.
        "table.standings .place,table.standings .member,table.standings .total{position:sticky;"
        "z-index:1}\n"
        "table.standings .place{left:0;width:4em;min-width:4em}\n"
        "table.standings .member{left:4em;width:9em;min-width:9em;max-width:9em;"
        "overflow-wrap:anywhere}\n"
        "table.standings .total{left:13em;width:4em;min-width:4em}\n"
        "@media (min-width:40em){table.standings .member{width:16em;min-width:16em;"
        "max-width:16em}table.standings .total{left:20em}}\n"
        "figure{margin:0}\n"
        "svg.chart{max-width:100%;height:auto;border:0}\n"
        "p.made{color:#666;font-size:0.85em;margin-top:2em}\n"
        "@media (max-width:30em){body{margin:1em auto;padding:0 0.5em}"
        "table.standings th,table.standings td{padding:0.2em 0.35em}}\n"
        "@media print{body{margin:0;max-width:none;font-size:10pt}"
        "table.standings tbody tr:nth-child(even) td{background:none}"
        "table.standings thead{display:table-header-group}"
        "tr{page-break-inside:avoid}figure{page-break-inside:avoid}"
        "h2{page-break-after:avoid}}\n");
}
} // namespace

// These names are also read back by exportKindFromName and begin the default file names, so
// changing one changes both.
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
    // Reached only by a value outside the cases above. The switch has no default, which lets a
    // compiler warn when a new kind is left out.
    return QString();
}

std::optional<ExportKind> exportKindFromName(const QString& name) {
    // The kinds are listed by hand: one missing here has a name that is never read back. The match
    // is exact, including upper and lower case.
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
    // resultsCsv must add its cells in this order, the race's own first and the pick columns after
    // them.
    return RaceHeads + pickColumnHeads();
}

// Only reads the cache, so BuildStandings has to run before it, and race must be a valid index
// from 0; makeExport sees to both.
QByteArray standingsCsv(const PoolData& pool, const StandingsCache& standings, int race,
                        const CsvStyle& style) {
    QList<QStringList> records;
    QStringList header{QStringLiteral("Place"), QStringLiteral("Member"), QStringLiteral("Total"),
                       QStringLiteral("Speed difference")};
    QStringList races;
    for (int r = 0; r <= race; ++r)
        races << pool.RaceName[at(r)];
    // Names are made distinct before csvText guards them, so the suffix is worked out on the plain
    // names. With race 2 the header has four fixed columns and three for races 0 to 2.
    for (const QString& name : distinctNames(races))
        header << csvText(name);
    records << header;

    // Members stand in a different order after each race, so row k of one race says nothing about
    // row k of another; each race needs its own lookup.
    std::vector<std::vector<int>> rows;
    for (int r = 0; r <= race; ++r)
        rows.push_back(rowOfMember(pool, standings, r));
    for (int k = 0; k < memberSpan(pool); ++k) {
        const StandingRow& row = standings.StandingTable[at(race)][at(k)];
        // The place is simply the row's position, so members with equal totals still get different
        // numbers.
        QStringList record{QString::number(k + 1), csvText(memberName(pool, row.Member)),
                           csvNumber(totalText(row.TotalPoints), style)};
        const bool known = row.Member >= 0 && row.Member < memberSpan(pool);
        // This is the difference for the chosen race alone, not a sum over the season. A row
        // without a valid member gets 0, because there is no prediction to read.
        const qint16 diff =
            known ? speedDiff(pool.ResultSpeed[at(race)], pool.PredSpeed[at(race)][at(row.Member)])
                  : qint16{0};
        record << QString::number(diff);
        for (int r = 0; r <= race; ++r) {
            const int k2 = known ? rows[at(r)][at(row.Member)] : -1;
            // A member not found in that race gets an empty cell rather than none, which keeps the
            // later columns under their heads.
            record << (k2 < 0 ? QString()
                              : QString::number(standings.StandingTable[at(r)][at(k2)].RacePoints));
        }
        records << record;
    }
    return csvDocument(records, style.delimiter);
}

QByteArray picksCsv(const PoolData& pool, int race, const CsvStyle& style) {
    // A season is 20,000 rows of 16 fields: each name is written once, and
    // the rows go straight into the bytes.
    CsvWriter writer(style.delimiter);
    for (const QString& head : picksHeader())
        writer.add(head);
    writer.endRecord();
    const int drivers = std::clamp<int>(pool.DriverCount, 0, MaxDrivers);
    // Cells start out empty and only those of listed drivers are filled, so any other slot number
    // is written as an empty field without a further test.
    std::vector<QByteArray> driverCells(DriverSlots); // "(none)" and beyond the list: empty
    for (int d = 0; d < drivers; ++d)
        driverCells[at(d)] = writer.cell(driverField(pool, static_cast<qint16>(d)));
    // The views point into driverCells, which must therefore not be changed or resized while rows
    // are being written.
    const auto driverCell = [&driverCells](qint16 driver) {
        return driver >= 0 && driver < DriverSlots ? QByteArrayView(driverCells[at(driver)])
                                                   : QByteArrayView();
    };
    std::vector<QByteArray> memberCells;
    // These cells are made for a place after the first, which fits the member's column; used to
    // open a record they could carry quotes that a first field does not get.
    for (int m = 0; m < memberSpan(pool); ++m)
        memberCells.push_back(writer.cell(csvText(pool.MemberName[at(m)])));
    const int first = race < 0 ? 0 : race;
    // With an empty schedule last becomes -1, the loop does not run and only the header is
    // written.
    const int last = race < 0 ? raceSpan(pool) - 1 : race;
    // An estimate of 256 bytes a row, so 100 members and one race reserve 25,600; longer rows
    // still fit, as the bytes grow. The conversion comes first so that the product is worked out
    // in qsizetype and not in int.
    writer.reserve(qsizetype(last - first + 1) * memberSpan(pool) * 256);
    for (int r = first; r <= last; ++r) {
        // Made as a first cell because it opens the record, and made once per race since every
        // member's row repeats it.
        const QByteArray number = writer.cell(raceNumber(r), true);
        for (int m = 0; m < memberSpan(pool); ++m) {
            writer.addCell(number);
            writer.addCell(memberCells[at(m)]);
            // The cells from here to the speed must follow the column order of picksHeader.
            // Predictions are indexed by race, then place, then member.
            for (int p = 0; p < ScoredPlaces; ++p)
                writer.addCell(driverCell(pool.PredPlace[at(r)][at(p)][at(m)]));
            writer.addCell(driverCell(pool.PredHalfWay[at(r)][at(m)]));
            writer.addCell(driverCell(pool.PredLapLeader[at(r)][at(m)]));
            // Lead laps and speeds are each member's own figures, so they are formatted row by row
            // instead of being kept as ready cells.
            writer.add(countField(pool.PredLeadLap[at(r)][at(m)]));
            writer.add(speedField(pool.PredSpeed[at(r)][at(m)], style));
            writer.endRecord();
        }
    }
    return writer.take();
}

QByteArray resultsCsv(const PoolData& pool, int race, const CsvStyle& style) {
    QList<QStringList> records{resultsHeader()};
    const int first = race < 0 ? 0 : race;
    // LastResultRace is an index, so 4 gives five rows, and a negative one gives the header alone.
    // The cap keeps the loop within MaxRaces whatever the pool holds.
    const int last = race < 0 ? std::min<int>(pool.LastResultRace, MaxRaces - 1) : race;
    for (int r = first; r <= last; ++r) {
        QStringList record = raceFields(pool, r);
        for (int p = 0; p < ScoredPlaces; ++p)
            record << driverField(pool, pool.ResultPlace[at(r)][at(p)]);
        record << driverField(pool, pool.ResultHalfWay[at(r)])
               << driverField(pool, pool.ResultLapLeader[at(r)])
               << countField(pool.ResultLeadLap[at(r)])
               << speedField(pool.ResultSpeed[at(r)], style);
        records << record;
    }
    return csvDocument(records, style.delimiter);
}

QByteArray scheduleCsv(const PoolData& pool, int race, const CsvStyle& style) {
    QList<QStringList> records{RaceHeads};
    const int first = race < 0 ? 0 : race;
    // Unlike the results, the whole schedule runs to raceSpan and so includes races that have not
    // been run.
    const int last = race < 0 ? raceSpan(pool) - 1 : race;
    for (int r = first; r <= last; ++r)
        records << raceFields(pool, r);
    return csvDocument(records, style.delimiter);
}

QString standingsHtmlStyle() {
    return QStringLiteral("\n") + htmlStyle();
}

QByteArray standingsHtml(const PoolData& pool, StandingsCache& standings, int race) {
    // Filled here too, so the page can be made without going through makeExport, which has already
    // made this call on its own path.
    BuildStandings(pool, standings);
    const QString title = seasonTitle(pool.SeasonDate);
    // Kept as plain text and escaped where it is used; escaping it here as well would show a race
    // name's & as &amp; on the page.
    const QString asOf =
        QStringLiteral("Standings as of race %1: %2")
            .arg(formatNumber(race + 1, QStringLiteral("#0")), pool.RaceName[at(race)]);
    QString html;
    html += QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
    html +=
        QStringLiteral("<title>%1 - %2</title>\n").arg(title.toHtmlEscaped(), asOf.toHtmlEscaped());
    html += QStringLiteral("<style>") + standingsHtmlStyle() +
            QStringLiteral("</style>\n</head>\n<body>\n");
    // Everything but the line on what made the page is its main part.
    html += QStringLiteral("<main>\n<h1>%1</h1>\n").arg(title.toHtmlEscaped());
    html += QStringLiteral("<p class=\"asof\">%1 &ndash; %2</p>\n")
                .arg(asOf.toHtmlEscaped(), pool.RaceDateText[at(race)].toHtmlEscaped());
    // Place, member and total first and held in view; each race's points
    // after them, the latest first, scrolling sideways beneath them. The
    // box that scrolls is a named region the keyboard reaches.
    html += QStringLiteral("<div class=\"scroll\" tabindex=\"0\" role=\"region\" "
                           "aria-label=\"Standings table\">\n<table class=\"standings\">\n"
                           "<thead><tr>"
                           "<th class=\"number place\">Place</th><th class=\"member\">Member</th>"
                           "<th class=\"number total\">Total</th>");
    // The heads run from the latest race back to the first, and the loop over the cells below must
    // run the same way or points land under the wrong race.
    for (int r = race; r >= 0; --r)
        html += QStringLiteral("<th class=\"number\" title=\"%1\">Race %2</th>")
                    .arg(pool.RaceName[at(r)].toHtmlEscaped())
                    .arg(r + 1);
    html += QStringLiteral("</tr></thead>\n<tbody>\n");
    std::vector<std::vector<int>> rows;
    // Filled from race 0 upwards, although the columns run backwards, so that rows[r] belongs to
    // race r.
    for (int r = 0; r <= race; ++r)
        rows.push_back(rowOfMember(pool, standings, r));
    for (int k = 0; k < memberSpan(pool); ++k) {
        const StandingRow& row = standings.StandingTable[at(race)][at(k)];
        const bool known = row.Member >= 0 && row.Member < memberSpan(pool);
        // All three values go in through one arg call, which fills the places in a single pass, so
        // a member name containing %3 is shown as typed.
        html += QStringLiteral("<tr><td class=\"number place\">%1</td><td class=\"member\">%2</td>"
                               "<td class=\"number total\">%3</td>")
                    .arg(QString::number(k + 1), memberName(pool, row.Member).toHtmlEscaped(),
                         totalText(row.TotalPoints));
        for (int r = race; r >= 0; --r) {
            // As in the CSV, -1 leaves the cell empty but still writes it, so the row keeps its
            // full number of columns.
            const int k2 = known ? rows[at(r)][at(row.Member)] : -1;
            html +=
                QStringLiteral("<td class=\"number\">%1</td>")
                    .arg(k2 < 0
                             ? QString()
                             : QString::number(standings.StandingTable[at(r)][at(k2)].RacePoints));
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody>\n</table>\n</div>\n");
    html += QStringLiteral("<h2>Place after each race</h2>\n<figure>\n");
    // The chart is markup already and goes in unescaped; it is drawn for the same race as the
    // table.
    html += QString::fromUtf8(seasonChartSvg(seasonChartData(pool, standings, race)));
    html += QStringLiteral("</figure>\n</main>\n");
    html +=
        QStringLiteral("<footer>\n<p class=\"made\">Made with Tallomo %1</p>\n</footer>\n</body>\n"
                       "</html>\n")
            .arg(pool.VersionText.toHtmlEscaped());
    // The encoding has to agree with the charset named in the page's head.
    return html.toUtf8();
}

ExportResult makeExport(const PoolData& pool, StandingsCache& standings,
                        const ExportRequest& request) {
    ExportResult result;
    // Fills the shared result and returns a copy of it, so each check can end the export in one
    // statement, before any bytes are made.
    const auto fail = [&](const QString& text) {
        result.ok = false;
        result.message = text;
        return result;
    };
    if (!exportSupports(request.kind, request.format))
        return fail(
            QStringLiteral("the %1 can only be exported as CSV").arg(exportKindName(request.kind)));
    const int races = raceSpan(pool);
    // The last race with results, held within the schedule: a LastResultRace of 9 with 8 races
    // gives 7. With no races it is at most -1, which the results check below turns into a message.
    const int raced = std::min<int>(pool.LastResultRace, races - 1);
    // A negative index passes, since it asks for no particular race. Indexes count from 0 but
    // messages from 1, so index 8 in a schedule of 8 is reported as race 9.
    if (request.race >= 0 && request.race >= races)
        return fail(noSuchRaceText(QString::number(request.race + 1), races));
    const bool needsResults =
        request.kind == ExportKind::Standings || request.kind == ExportKind::Results;
    if (needsResults && raced < 0)
        return fail(QStringLiteral("no race has results yet"));
    // Comes after the check for no results at all, so raced is at least 0 here and a negative
    // request always passes.
    if (needsResults && request.race > raced)
        return fail(QStringLiteral("race %1 has no results yet").arg(request.race + 1));

    switch (request.kind) {
    case ExportKind::Standings: {
        // Needed for standingsCsv, which does not fill the cache itself.
        BuildStandings(pool, standings);
        // Without a chosen race the standings are those after the latest race with results.
        const int race = request.race < 0 ? raced : request.race;
        result.bytes = request.format == ExportFormat::Html
                           ? standingsHtml(pool, standings, race)
                           : standingsCsv(pool, standings, race, request.csv);
        break;
    }
    case ExportKind::Picks:
        // A negative race is passed on as it is; the writer takes it as every race.
        result.bytes = picksCsv(pool, request.race, request.csv);
        break;
    case ExportKind::Results:
        result.bytes = resultsCsv(pool, request.race < 0 ? -1 : request.race, request.csv);
        break;
    case ExportKind::Schedule:
        result.bytes = scheduleCsv(pool, request.race, request.csv);
        break;
    case ExportKind::EntryTemplate:
        // Only a request without a race can get here with an empty schedule, as a chosen one has
        // failed above. nextRaceToPick would then give -1, which is no race to make a template
        // for.
        if (races == 0)
            return fail(QStringLiteral("the schedule has no races"));
        // Only the delimiter is handed over: the template's picks are empty, so there is no speed
        // for a decimal separator to apply to.
        result.bytes = entryTemplateCsv(
            pool, request.race < 0 ? nextRaceToPick(pool) : request.race, request.csv.delimiter);
        break;
    }
    return result;
}

} // namespace tallomo
