/*
 * Lays out the pool's reports as lines of text and sends them to a printer service: schedule with
 * driver index, entry form, predictions, results and standings. A Print function writes its
 * header, then its rows, and finishes with endDoc, so one call makes one job. Size and weight are
 * state held by the printer, so each step inherits what the previous one left set. Columns come
 * from padding with spaces to fixed character counts, which means headings and rows must be
 * changed together. Races, drivers and members are indexed from 0 in the pool but numbered from 1
 * on paper.
 */
#include "reports.h"

#include "core/arrayindex.h"
#include "core/poolrules.h"
#include "platform/textformat.h"
#include "printerservice.h"

#include <algorithm>
#include <cstddef>

namespace tallomo {

namespace {

QString spaces(int count) {
    return QString(std::max(0, count), QLatin1Char(' '));
}

// Cut to `width` characters as a reader counts them, or padded with spaces to it.
QString cell(const QString& text, int width) {
    return fitToWidth(text, width);
}

bool isScheduled(const PoolData& pool, int race) {
    return race >= 0 && race < raceSpan(pool);
}

// An index outside the driver table gives an empty name, so a result without a valid driver prints
// as a label with nothing after it.
QString driverName(const PoolData& pool, int driver) {
    return driver >= 0 && driver < DriverSlots ? pool.DriverName[at(driver)] : QString();
}

QString productLine(const PoolData& pool) {
    return spaces(14) + QStringLiteral("Tallomo - Stock Car ") + pool.VersionText;
}

// " @@": a space and the number right-aligned in two positions.
QString pick(int number) {
    // 7 gives "|  7" and 12 gives "| 12", four characters like the "|n/a" of an unscored column,
    // so the columns stay aligned.
    return QStringLiteral("|") + QLatin1Char(' ') + alignRight(QString::number(number), 2);
}
const QString NotScored = QStringLiteral("|n/a");

QString raceTitle(const PoolData& pool, int race) {
    return pool.RaceName[at(race)] + QStringLiteral(" - ") + pool.RaceDateText[at(race)];
}

} // namespace

int centredTitleIndent(int length) {
    // Lines are taken as 80 characters wide: a title of 30 leaves 50 and is indented by 25.
    const int room = 80 - length;
    int indent = room / 2; // exact when even
    // Length 31 leaves 49, between 24 and 25, and gives 24; length 33 leaves 47, between 23 and
    // 24, and also gives 24. Division truncates toward zero, so a negative room needs the extra -1
    // to reach its lower neighbour.
    if (room % 2 != 0) {
        // An exact half: of the two neighbours, the even one.
        const int below = room > 0 ? room / 2 : room / 2 - 1;
        indent = below % 2 == 0 ? below : below + 1;
    }
    // A title wider than the line starts at the left edge.
    return std::max(0, indent);
}

QString centredTitle(const QString& title) {
    return spaces(centredTitleIndent(visibleLength(title))) + title;
}

// Sets name, size and weight itself, so nothing left over from an earlier report shows. It leaves
// the printer at 12 points, not bold, and callers turn bold on again for their column headings.
// The title follows the year directly, so it has to begin with its own space.
void printReportHeader(const PoolData& pool, PrinterService& printer, int leading,
                       const QString& title, const QString& secondLine) {
    printer.setFontName(ReportFontName);
    printer.setFontSize(16);
    printer.setFontBold(true);
    printer.printLine(spaces(leading) + formatDate(pool.SeasonDate, QStringLiteral("yyyy")) +
                      title);
    printer.setFontBold(false);
    printer.printLine(secondLine);
    printer.setFontSize(12);
}

namespace {

// The opening the three race reports share: the report header, the title
// centred in 12-point bold, an empty line. Bold stays on.
void printRaceReportOpening(const PoolData& pool, PrinterService& printer, int leading,
                            const QString& reportTitle, const QString& title) {
    printReportHeader(pool, printer, leading, reportTitle, productLine(pool));
    printer.setFontSize(12);
    printer.setFontBold(true);
    printer.printLine(centredTitle(title));
    printer.printEmptyLine();
}

} // namespace

void PrintScheduleAndDriverIndex(const PoolData& pool, PrinterService& printer) {
    printReportHeader(pool, printer, 15, QStringLiteral(" Stock Car Racing Schedule"),
                      productLine(pool));
    printer.setFontBold(true);
    printer.printEmptyLine();
    printer.printLine(QStringLiteral("##           Race                      Date"));
    printer.printLine(QString(28, QLatin1Char('_')) + QLatin1Char('|') +
                      QString(25, QLatin1Char('_')));
    printer.setFontBold(false);
    for (int i = 0; i < raceSpan(pool); ++i) {
        // A name longer than its 25 columns is cut, so the dates stay in one column.
        printer.printLine(formatNumber(i + 1, QStringLiteral("00 ")) +
                          cell(pool.RaceName[at(i)], 25) + QStringLiteral("- ") +
                          pool.RaceDateText[at(i)]);
    }
    // A page break rather than endDoc, so the schedule and the driver index come out as a single
    // job.
    printer.newPage();

    printReportHeader(pool, printer, 19, QStringLiteral(" Stock Car Drivers"), productLine(pool));
    printer.setFontBold(true);
    printer.printEmptyLine();
    printer.printLine(QStringLiteral("Index        Driver"));
    printer.printLine(QString(56, QLatin1Char('_')));
    printer.setFontBold(false);
    // The number printed here is the one the predictions listing shows for a pick, so both must
    // keep counting from 1 in the same driver order.
    for (int i = 0; i < driverSpan(pool); ++i)
        printer.printLine(formatNumber(i + 1, QStringLiteral("00 ")) + pool.DriverName[at(i)]);
    printer.endDoc();
}

void PrintEntryForm(const PoolData& pool, PrinterService& printer, qint16 race) {
    // Returns before any output, so an unscheduled race opens no job.
    if (!isScheduled(pool, race))
        return;
    // The opening leaves bold on and nothing below turns it off, so the whole form prints in bold.
    printRaceReportOpening(pool, printer, 17, QStringLiteral(" Stock Car Entry Form"),
                           QStringLiteral("Predictions for ") + raceTitle(pool, race));
    printer.setFontSize(12);

    const QString field = QString(39, QLatin1Char('_'));
    printer.printLine(QStringLiteral("Name :") + field);
    printer.printEmptyLine();
    printer.printLine(QStringLiteral("Phone:") + field);
    printer.printEmptyLine();
    printer.printLine(QStringLiteral("Other:") + field);
    printer.printEmptyLine();
    printer.printEmptyLine();

    const QString blank = QString(32, QLatin1Char('_'));
    for (int i = 0; i < ScoredPlaces; ++i) {
        const qint32 points = pool.PlacePoints[at(i)];
        // A place worth no points gets no line on the form.
        if (points > 0) {
            printer.printLine(PlaceLabel[at(i)] + QLatin1Char(':') + blank + QStringLiteral("  ") +
                              alignRight(QString::number(points), 3) + QStringLiteral(" Pts"));
            printer.printEmptyLine();
        }
    }
    // The extra picks follow the same rule as the places: a category appears only when it is worth
    // points. Their labels are printed without an added colon, unlike the place labels above.
    const struct {
        QString label;
        qint32 points;
    } extras[] = {
        {pickCategory(PickCategory::HalfWay).printedLabel, pool.HalfWayPoints},
        {pickCategory(PickCategory::LapLeader).printedLabel, pool.LapLeaderPoints},
        {pickCategory(PickCategory::LeadLap).printedLabel, pool.LeadLapPoints},
    };
    for (const auto& extra : extras) {
        if (extra.points > 0) {
            printer.printLine(extra.label + blank + QStringLiteral("  ") +
                              QString::number(extra.points) + QStringLiteral(" Pts"));
            printer.printEmptyLine();
        }
    }
    // The speed has no points condition, so its line is on every form.
    printer.printLine(pickCategory(PickCategory::Speed).caption +
                      QStringLiteral(" (tiebreaker): [___.___]"));
    printer.endDoc();
}

void PrintPredictionsListing(const PoolData& pool, PrinterService& printer, qint16 race) {
    if (!isScheduled(pool, race))
        return;
    const std::size_t r = at(race);
    printRaceReportOpening(pool, printer, 13, QStringLiteral(" Stock Car Member Predictions"),
                           QStringLiteral("Predictions for ") + raceTitle(pool, race));
    // The name takes 13 characters, and each place heading is cut to 3 plus a bar, which matches
    // the four characters that pick and NotScored print per column.
    QString heads = QStringLiteral("Member       |");
    for (int i = 0; i < ScoredPlaces; ++i)
        heads += placeOrdinal(i).left(3) + QLatin1Char('|');
    for (const PickCategoryNames& category : pickCategories())
        heads += category.listingHead + QLatin1Char('|');
    printer.printLine(heads);
    printer.printLine(QString(70, QLatin1Char('-')));
    printer.setFontBold(false);

    for (int m = 0; m < memberSpan(pool); ++m) {
        const std::size_t mi = at(m);
        // printText keeps the line open, so the name and all picks share one line until printLine
        // adds the speed and ends it.
        printer.printText(cell(pool.MemberName[mi], 13));
        for (int i = 0; i < ScoredPlaces; ++i) {
            // Picks are stored as driver indexes from 0; a stored 6 prints as 7, the number in the
            // driver index.
            printer.printText(pool.PlacePoints[at(i)] > 0 ? pick(pool.PredPlace[r][at(i)][mi] + 1)
                                                          : NotScored);
        }
        printer.printText(pool.HalfWayPoints > 0 ? pick(pool.PredHalfWay[r][mi] + 1) : NotScored);
        printer.printText(pool.LapLeaderPoints > 0 ? pick(pool.PredLapLeader[r][mi] + 1)
                                                   : NotScored);
        // This value is a plain number and not a driver index, so it is printed without the + 1 of
        // the other picks.
        printer.printText(pool.LeadLapPoints > 0 ? pick(pool.PredLeadLap[r][mi]) : NotScored);
        printer.printLine(QStringLiteral("|") +
                          formatNumber(pool.PredSpeed[r][mi], QStringLiteral("##0.00")));
    }
    printer.printEmptyLine();
    printer.printEmptyLine();
    // The small size stays set after the job; the next report's header replaces it.
    printer.setFontSize(8);
    printer.printLine(QStringLiteral("Values represents the driver index.  Please refer to the "
                                     "driver index to determine picks."));
    printer.endDoc();
}

void PrintResultsListing(const PoolData& pool, PrinterService& printer, qint16 race) {
    if (!isScheduled(pool, race))
        return;
    const std::size_t r = at(race);
    printRaceReportOpening(pool, printer, 16, QStringLiteral(" Stock Car Race Results"),
                           QStringLiteral("Results for ") + pool.RaceName[r]);
    printer.setFontSize(12);

    // Prints the label in bold and the value in normal weight on one line, because printText does
    // not end it. Each call sets both weights, so it does not matter what was set before.
    auto item = [&printer](const QString& label, const QString& value) {
        printer.setFontBold(true);
        printer.printText(label);
        printer.setFontBold(false);
        printer.printLine(value);
    };
    for (int i = 0; i < ScoredPlaces; ++i) {
        if (pool.PlacePoints[at(i)] > 0) {
            item(PlaceLabel[at(i)] + QStringLiteral(": "),
                 driverName(pool, pool.ResultPlace[r][at(i)]));
            printer.printEmptyLine();
        }
    }
    // From here on the items are printed whatever they score, while the places above are left out
    // when worth no points.
    item(pickCategory(PickCategory::HalfWay).printedLabel, driverName(pool, pool.ResultHalfWay[r]));
    printer.printEmptyLine();
    item(pickCategory(PickCategory::LapLeader).printedLabel,
         driverName(pool, pool.ResultLapLeader[r]));
    printer.printEmptyLine();
    item(pickCategory(PickCategory::LeadLap).printedLabel,
         formatNumber(pool.ResultLeadLap[r], QStringLiteral("0")));
    printer.printEmptyLine();
    item(pickCategory(PickCategory::Speed).printedLabel,
         plainNumber(pool.ResultSpeed[r]) + QStringLiteral(" MPH"));
    printer.endDoc();
}

void PrintStandings(const PoolData& pool, const StandingsCache& standings, PrinterService& printer,
                    qint16 asOfRace) {
    // Only a raced race has ranked rows (and a name for the heading).
    if (asOfRace < 0 || asOfRace > pool.LastResultRace || asOfRace >= RaceSlots)
        return;
    const std::size_t r = at(asOfRace);
    printReportHeader(pool, printer, 19, QStringLiteral(" Stock Car Racing"),
                      spaces(12) + QStringLiteral("Tallomo - Stock Car  Pool Standings"));
    // With a RaceCount of 36, index 34 is headed "Race # 35", while index 35, the last race, gets
    // the end of season line.
    if (asOfRace < pool.RaceCount - 1) {
        printer.printLine(centredTitle(QStringLiteral("Race # ") +
                                       formatNumber(asOfRace + 1, QStringLiteral("#0")) +
                                       QStringLiteral(" : ") + raceTitle(pool, asOfRace)));
    } else {
        printer.printLine(spaces(26) + QStringLiteral("Standings as of end of season"));
    }
    // Fixed at 25 characters, the width of the Race Points column below it.
    const QString raceCell = cell(pool.RaceName[r], 25);
    const QString heading2 = QStringLiteral("### Name         |       Race Points       | Pts |");
    printer.setFontBold(true);
    printer.printEmptyLine();
    printer.printLine(QStringLiteral("Rank       Race->|") + raceCell + QStringLiteral("|Total|"));
    printer.printLine(heading2);
    printer.printLine(QString(50, QLatin1Char('-')));
    printer.setFontBold(false);

    // The rank is simply the row's position in the table, so members with equal points still get
    // different numbers.
    for (int i = 0; i < memberSpan(pool); ++i) {
        const StandingRow& row = standings.StandingTable[r][at(i)];
        // A row whose member index is outside the table keeps its rank and points but shows an
        // empty name.
        const QString name = row.Member >= 0 && row.Member < MemberSlots
                                 ? pool.MemberName[at(row.Member)]
                                 : QString();
        // The parts add up to the 50 dashes of the rule: 4 for the rank, 13 for the name, a bar,
        // 12 + 3 + 10 for the race points, a bar, and 6 for the total, whose closing bar is part
        // of its number format.
        printer.printLine(alignRight(formatNumber(i + 1, QStringLiteral("##0 ")), 4) +
                          cell(name, 13) + QLatin1Char('|') + spaces(12) +
                          alignRight(formatNumber(row.RacePoints, QStringLiteral("##0")), 3) +
                          spaces(10) + QLatin1Char('|') +
                          alignRight(formatNumber(row.TotalPoints, QStringLiteral("###0 |")), 6));
        // Breaks after rows 50, 100 and so on. The column headings are repeated in bold, but not
        // the report header, and bold goes off again before the next row.
        if ((i + 1) % 50 == 0) {
            printer.newPage();
            printer.setFontBold(true);
            printer.printEmptyLine();
            printer.printLine(QStringLiteral("Rank       Race->|") + spaces(12) + raceCell +
                              QLatin1Char('|') + spaces(11) + QStringLiteral("|Total|"));
            printer.printLine(heading2);
            printer.printEmptyLine();
            printer.setFontBold(false);
        }
    }
    printer.endDoc();
}

} // namespace tallomo
