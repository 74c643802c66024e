// The five reports, line by line with their fonts, on the recording printer.

#include "core/arrayindex.h"
#include "platform/textformat.h"
#include "printing/recordingprinter.h"
#include "printing/reports.h"
#include "support/poolbuilder.h"

#include <QTest>

using namespace tallomo;

namespace {

// Gives an empty string for 0, so titles that start in column 1 need no case of their own.
QString sp(int n) {
    return QString(n, QLatin1Char(' '));
}

// The braces hold the font of the text that follows, as markedLines() writes it; textLines() gives
// the same line without them. The 14 spaces are part of the expected text, since reports indent
// this line themselves.
const QString Product = QStringLiteral("{16}              Tallomo - Stock Car Version 1.0");

// The one job the printer holds, every run in "Courier New".
const PrintJob* onlyJob(const RecordingPrinter& printer) {
    // A job still open counts as a failure, as does a second job on the same printer. Tests that
    // print twice therefore need a fresh printer for each report.
    if (printer.jobs.size() != 1 || printer.jobOpen())
        return nullptr;
    // The returned pointer refers into printer.jobs, so the printer must outlive it and print
    // nothing more while it is in use.
    const PrintJob& job = printer.jobs.first();
    for (const PrintedPage& page : job.pages) {
        for (const PrintedLine& line : page.lines) {
            for (const PrintRun& run : line.runs) {
                // The font name is checked here because the expected lines do not carry it. One
                // run in another font turns the whole job into nullptr.
                if (run.font.name != QStringLiteral("Courier New"))
                    return nullptr;
            }
        }
    }
    return &job;
}

// Places 1 to 9 with two leading spaces, 10 to 99 with one, 100 and up with none.
QString placeCell(int place) {
    // The cell is four characters wide up to place 999: 7 gives "  7 ", 50 gives " 50 " and 500
    // gives "500 ".
    const QString digits = QString::number(place);
    return sp(place < 10 ? 2 : place < 100 ? 1 : 0) + digits + QLatin1Char(' ');
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot with the suffix _data fills the
// table for the slot of the same name without it, which then runs once per row, so both names must
// change together. Each test builds its own pool and printer, and no state passes between them.
class TestReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void centredIndent_data();
    void centredIndent();
    void scheduleAndDriverIndex();
    void scheduleEdgeCases();
    void entryForm();
    void entryFormWidePoints();
    void entryFormNothingScored();
    void predictionsListing();
    void predictionsWithoutMembers();
    void resultsListing();
    void resultsOfUnracedRace();
    void centredTitles_data();
    void centredTitles();
    void standings();
    void standingsEndOfSeason();
    void standingsPages_data();
    void standingsPages();
    void noRaceNoJob();
    void namesCountAsRead_data();
    void namesCountAsRead();
};

// The indent is (80 - length) / 2 with halves going to the even number, and never below 0. Length
// 33 gives 23.5 and so 24, while 35 gives 22.5 and so 22. Plain integer division would give 23 for
// the first, and rounding halves up would give 23 for the second.
void TestReports::centredIndent_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("indent");
    QTest::newRow("33 characters, half rounds up to even") << 33 << 24;
    QTest::newRow("35 characters, half rounds down to even") << 35 << 22;
    QTest::newRow("even length") << 44 << 18;
    QTest::newRow("empty title") << 0 << 40;
    // Short lengths follow the same rounding: 1 gives 39.5 and so 40, 3 gives 38.5 and so 38.
    QTest::newRow("one character") << 1 << 40;
    QTest::newRow("three characters") << 3 << 38;
    QTest::newRow("full line") << 80 << 0;
    // 81 gives -0.5, which rounds to 0 by itself; 82 gives -1 and needs the lower limit.
    QTest::newRow("81 characters") << 81 << 0;
    QTest::newRow("82 characters, no negative indent") << 82 << 0;
    QTest::newRow("120 characters") << 120 << 0;
}

void TestReports::centredIndent() {
    QFETCH(int, length);
    QFETCH(int, indent);
    QCOMPARE(centredTitleIndent(length), indent);
    const QString title(length, QLatin1Char('x'));
    // Checks that the title text uses the same indent as the number above. For length 0 the result
    // is 40 spaces, not an empty string.
    QCOMPARE(centredTitle(title), sp(indent) + title);
}

void TestReports::scheduleAndDriverIndex() {
    // The arguments are the numbers of drivers, races and members. The pool comes with names such
    // as "Driver 1" and "Race 1" and with race dates one week apart from Sunday, Feb 18 1996,
    // which the expected lines rely on.
    auto pool = test::makePool(3, 2, 1);
    // Indexes count from 0 and the printed numbers from 1, so this race appears as 02.
    pool->RaceName[1] = QStringLiteral("Juniper 500");
    RecordingPrinter printer;
    PrintScheduleAndDriverIndex(*pool, printer);
    const PrintJob* job = onlyJob(printer);
    // QVERIFY leaves the test when it fails, so a null job is not dereferenced below.
    QVERIFY(job);
    QCOMPARE(job->pages.size(), 2);
    const QStringList expected = {
        QStringLiteral("{16b}               1996 Stock Car Racing Schedule"),
        Product,
        QStringLiteral("{12b}"),
        QStringLiteral("{12b}##           Race                      Date"),
        QStringLiteral("{12b}____________________________|_________________________"),
        QStringLiteral("{12}01 Race 1                   - Sunday, Feb 18 1996"),
        QStringLiteral("{12}02 Juniper 500              - Sunday, Feb 25 1996"),
        NewPageMark,
        QStringLiteral("{16b}                   1996 Stock Car Drivers"),
        Product,
        QStringLiteral("{12b}"),
        QStringLiteral("{12b}Index        Driver"),
        QStringLiteral("{12b}________________________________________________________"),
        QStringLiteral("{12}01 Driver 1"),
        QStringLiteral("{12}02 Driver 2"),
        QStringLiteral("{12}03 Driver 3"),
    };
    // One comparison covers text, fonts, line order and the page break, because markedLines() puts
    // NewPageMark between the lines of two pages.
    QCOMPARE(job->markedLines(), expected);
    // The number and its space take 3 characters, the name 25 and "- " 2, so the date starts at
    // index 30 whatever the length of the name.
    QCOMPARE(job->textLines().at(5).indexOf(QStringLiteral("Sunday")), 30); // column 31
}

void TestReports::scheduleEdgeCases() {
    auto pool = test::makePool(2, 3, 1);
    // A name of exactly 25 characters fills its column, so the dash follows with no space between.
    pool->RaceName[0] = QStringLiteral("Exactly Twenty-Five Chars");
    pool->RaceName[1] = QStringLiteral("A Race Name Far Longer Than Its Column");
    // A race without a name keeps its row, with 25 spaces in the name column.
    pool->RaceName[2] = QString();
    RecordingPrinter printer;
    PrintScheduleAndDriverIndex(*pool, printer);
    const PrintJob* job = onlyJob(printer);
    QVERIFY(job);
    const QStringList lines = job->textLines();
    // Rows start at index 5, after the title, the product line, an empty line, the column heading
    // and the rule.
    QCOMPARE(lines.at(5), QStringLiteral("01 Exactly Twenty-Five Chars- Sunday, Feb 18 1996"));
    // A longer name is cut at its 25 columns so that the dates stay in one column.
    QCOMPARE(lines.at(6), QStringLiteral("02 A Race Name Far Longer Th- Sunday, Feb 25 1996"));
    QCOMPARE(lines.at(7), QStringLiteral("03 ") + sp(25) + QStringLiteral("- Sunday, Mar 3 1996"));

    // An empty schedule still prints its page and the driver index after it.
    pool->RaceCount = 0;
    // A second printer is needed, since onlyJob() would return nullptr for one that holds two
    // jobs.
    RecordingPrinter empty;
    PrintScheduleAndDriverIndex(*pool, empty);
    job = onlyJob(empty);
    QVERIFY(job);
    QCOMPARE(job->pages.size(), 2);
    // Five lines are the heading alone, with no row under it.
    QCOMPARE(job->pages.at(0).lines.size(), 5);
    QCOMPARE(job->pages.at(1).lines.last().text(), QStringLiteral("02 Driver 2"));
}

void TestReports::entryForm() {
    auto pool = test::makePool(3, 2, 1);
    // The pool starts with points for all ten places. Clearing them first makes the places set
    // below the only scored ones, and the form has a line only for a scored place.
    pool->PlacePoints = {};
    pool->PlacePoints[0] = 10;
    // Index 2 is the 3rd place. Index 1 stays at 0, so the expected form goes from 1st straight to
    // 3rd.
    pool->PlacePoints[2] = 5;
    pool->HalfWayPoints = 5;
    pool->LapLeaderPoints = 7;
    pool->LeadLapPoints = 12;
    RecordingPrinter printer;
    // The last argument is the race index from 0, so 1 prints the form for Race 2.
    PrintEntryForm(*pool, printer, 1);
    const PrintJob* job = onlyJob(printer);
    QVERIFY(job);
    const QString blank(32, QLatin1Char('_'));
    const QStringList expected = {
        QStringLiteral("{16b}                 1996 Stock Car Entry Form"),
        Product,
        // "Predictions for Race 2 - Sunday, Feb 25 1996" is 44 characters.
        QStringLiteral("{12b}                  Predictions for Race 2 - Sunday, Feb 25 1996"),
        QStringLiteral("{12b}"),
        QStringLiteral("{12b}Name :_______________________________________"),
        QStringLiteral("{12b}"),
        QStringLiteral("{12b}Phone:_______________________________________"),
        QStringLiteral("{12b}"),
        QStringLiteral("{12b}Other:_______________________________________"),
        QStringLiteral("{12b}"),
        QStringLiteral("{12b}"),
        QStringLiteral("{12b}1st Place :________________________________   10 Pts"),
        QStringLiteral("{12b}"),
        QStringLiteral("{12b}3rd Place :________________________________    5 Pts"),
        QStringLiteral("{12b}"),
        QStringLiteral("{12b}Half Way Leader:       ________________________________  5 Pts"),
        QStringLiteral("{12b}"),
        QStringLiteral("{12b}Race Lap Leader:       ________________________________  7 Pts"),
        QStringLiteral("{12b}"),
        QStringLiteral("{12b}# Of Cars On Lead Lap: ________________________________  12 Pts"),
        QStringLiteral("{12b}"),
        QStringLiteral("{12b}Ave. Winning Speed (tiebreaker): [___.___]"),
    };
    QCOMPARE(job->markedLines(), expected);
    const QStringList lines = job->textLines();
    // The label takes 6 characters and the underscores 39.
    QCOMPARE(lines.at(4).size(), 45);
    // The label takes 11 characters, the underscores 32, and "   10 Pts" the last 9.
    QCOMPARE(lines.at(11).size(), 52);
    // Place points are aligned to the right, but these extra points start at a fixed column: 23
    // characters of label, 32 underscores and 2 spaces make index 57. The two-digit 12 below
    // starts at the same index.
    QCOMPARE(lines.at(15).indexOf(QLatin1Char('5')), 57); // column 58
    QCOMPARE(lines.at(19).indexOf(QStringLiteral("12 Pts")), 57);
}

void TestReports::entryFormWidePoints() {
    auto pool = test::makePool(3, 1, 1);
    pool->PlacePoints = {};
    pool->PlacePoints[0] = 100;
    // Points are two spaces and then a number padded to three characters. 7 gives "    7" and 100
    // gives "  100", while 1000 is printed in full and makes the line one character longer.
    pool->PlacePoints[1] = 1000;
    pool->PlacePoints[9] = 7;
    RecordingPrinter printer;
    PrintEntryForm(*pool, printer, 0);
    const PrintJob* job = onlyJob(printer);
    QVERIFY(job);
    const QStringList lines = job->textLines();
    const QString blank(32, QLatin1Char('_'));
    QCOMPARE(lines.at(11), QStringLiteral("1st Place :") + blank + QStringLiteral("  100 Pts"));
    QCOMPARE(lines.at(13), QStringLiteral("2nd Place :") + blank + QStringLiteral("  1000 Pts"));
    // "10th Place:" has no space before its colon, which keeps the label at the 11 characters of
    // "1st Place :" and the underscores in line.
    QCOMPARE(lines.at(15), QStringLiteral("10th Place:") + blank + QStringLiteral("    7 Pts"));
    // The speed line comes right after the last place, because the half way, lap leader and lead
    // lap lines are left out when they carry no points. The pool starts with none for them.
    QCOMPARE(lines.at(17), QStringLiteral("Ave. Winning Speed (tiebreaker): [___.___]"));
}

void TestReports::entryFormNothingScored() {
    auto pool = test::makePool(3, 1, 1);
    pool->PlacePoints = {};
    RecordingPrinter printer;
    PrintEntryForm(*pool, printer, 0);
    const PrintJob* job = onlyJob(printer);
    QVERIFY(job);
    const QStringList lines = job->textLines();
    // Eleven heading lines and the speed line remain. Both empty lines after "Other" stay even
    // with nothing scored.
    QCOMPARE(lines.size(), 12);
    QCOMPARE(lines.at(8), QStringLiteral("Other:_______________________________________"));
    QCOMPARE(lines.at(9), QString());
    QCOMPARE(lines.at(10), QString());
    QCOMPARE(lines.at(11), QStringLiteral("Ave. Winning Speed (tiebreaker): [___.___]"));
}

void TestReports::predictionsListing() {
    // Three drivers: a pick never made is "(none)", number 4.
    auto pool = test::makePool(3, 2, 3);
    // The name column is 13 wide. The first name fills it exactly, the second loses its last
    // letter and the third is padded.
    pool->MemberName[0] = QStringLiteral("Thirteen Char");
    pool->MemberName[1] = QStringLiteral("Fourteen Chars");
    pool->MemberName[2] = QStringLiteral("Al");
    // Only the first three places get points; the other seven columns stay in the table and show
    // n/a for each member.
    pool->PlacePoints = {};
    pool->PlacePoints[0] = 10;
    pool->PlacePoints[1] = 8;
    pool->PlacePoints[2] = 6;
    pool->HalfWayPoints = 5;
    pool->LapLeaderPoints = 4;
    pool->LeadLapPoints = 3;
    const size_t r = 1;
    // The indexes are race, place and member, and the value is a driver index from 0 that is
    // printed plus 1. Member 0 picks driver 0 for 1st, shown as 1, and driver 2 for 3rd, shown as
    // 3. The 2nd place is left unset and shows 4, one past the three drivers.
    pool->PredPlace[r][0][0] = 0;
    pool->PredPlace[r][2][0] = 2;
    pool->PredHalfWay[r][0] = 1;
    // This is a number of cars and not a driver index, so it is printed as entered: 12 stays 12,
    // and a member without an entry shows 0.
    pool->PredLeadLap[r][0] = 12;
    pool->PredSpeed[r][0] = 145.678;
    pool->PredPlace[r][0][1] = 1;
    pool->PredPlace[r][1][1] = 0;
    pool->PredPlace[r][2][1] = 2;
    pool->PredLapLeader[r][1] = 2;
    // Three digits do not fit the cell, which grows to " 150" and moves the rest of that row one
    // character to the right.
    pool->PredLeadLap[r][1] = 150;
    // The speed has two decimals and no padding or closing bar: 145.678 gives 145.68, 150 gives
    // 150.00 and no entry gives 0.00.
    pool->PredSpeed[r][1] = 150;
    RecordingPrinter printer;
    PrintPredictionsListing(*pool, printer, 1);
    const PrintJob* job = onlyJob(printer);
    QVERIFY(job);
    const QStringList expected = {
        QStringLiteral("{16b}             1996 Stock Car Member Predictions"),
        Product,
        QStringLiteral("{12b}                  Predictions for Race 2 - Sunday, Feb 25 1996"),
        QStringLiteral("{12b}"),
        QStringLiteral(
            "{12b}Member       |1st|2nd|3rd|4th|5th|6th|7th|8th|9th|10t|1/2|LAP|CAR|MPH|"),
        QStringLiteral(
            "{12b}----------------------------------------------------------------------"),
        QStringLiteral(
            "{12}Thirteen Char|  1|  4|  3|n/a|n/a|n/a|n/a|n/a|n/a|n/a|  2|  4| 12|145.68"),
        QStringLiteral(
            "{12}Fourteen Char|  2|  1|  3|n/a|n/a|n/a|n/a|n/a|n/a|n/a|  4|  3| 150|150.00"),
        QStringLiteral(
            "{12}Al           |  4|  4|  4|n/a|n/a|n/a|n/a|n/a|n/a|n/a|  4|  4|  0|0.00"),
        QStringLiteral("{12}"),
        QStringLiteral("{12}"),
        QStringLiteral("{8}Values represents the driver index.  Please refer to the driver index "
                       "to determine picks."),
    };
    QCOMPARE(job->markedLines(), expected);
    // Every row is printed cell by cell: name, ten places, three extras, speed.
    QCOMPARE(job->pages.at(0).lines.at(6).runs.size(), 15);
    QCOMPARE(job->pages.size(), 1);
}

void TestReports::predictionsWithoutMembers() {
    auto pool = test::makePool(3, 1, 0);
    RecordingPrinter printer;
    PrintPredictionsListing(*pool, printer, 0);
    const PrintJob* job = onlyJob(printer);
    QVERIFY(job);
    const QStringList lines = job->textLines();
    // Six heading lines, two empty lines and the note about driver indexes are left when there are
    // no members.
    QCOMPARE(lines.size(), 9);
    // The rule is as wide as the column heading: 14 characters for the name and its bar, then 14
    // cells of 4.
    QCOMPARE(lines.at(5), QString(70, QLatin1Char('-')));
    QCOMPARE(lines.at(8).left(19), QStringLiteral("Values represents t"));
}

void TestReports::resultsListing() {
    auto pool = test::makePool(3, 2, 1);
    pool->PlacePoints = {};
    pool->PlacePoints[0] = 10;
    pool->PlacePoints[1] = 8;
    pool->PlacePoints[2] = 6;
    // The indexes are race and place, and the value is the driver index: index 1 wins, so "Driver
    // 2" is 1st. The 3rd place is left unset but still gets its line with (none), because it
    // carries points.
    pool->ResultPlace[0][0] = 1;
    pool->ResultPlace[0][1] = 0;
    // The pool has no points for the extras here, yet their lines are expected. Unlike the entry
    // form, this report prints them in any case.
    pool->ResultHalfWay[0] = 2;
    pool->ResultLeadLap[0] = 17;
    // The speed is printed with only the decimals it needs, 145.5 here and 150 in the next test,
    // not with the fixed two of the predictions listing.
    pool->ResultSpeed[0] = 145.5;
    RecordingPrinter printer;
    PrintResultsListing(*pool, printer, 0);
    const PrintJob* job = onlyJob(printer);
    QVERIFY(job);
    const QStringList expected = {
        QStringLiteral("{16b}                1996 Stock Car Race Results"),
        Product,
        QStringLiteral("{12b}                               Results for Race 1"),
        QStringLiteral("{12b}"),
        QStringLiteral("{12b}1st Place : {12}Driver 2"),
        QStringLiteral("{12}"),
        QStringLiteral("{12b}2nd Place : {12}Driver 1"),
        QStringLiteral("{12}"),
        QStringLiteral("{12b}3rd Place : {12}(none)"),
        QStringLiteral("{12}"),
        QStringLiteral("{12b}Half Way Leader:       {12}Driver 3"),
        QStringLiteral("{12}"),
        QStringLiteral("{12b}Race Lap Leader:       {12}(none)"),
        QStringLiteral("{12}"),
        QStringLiteral("{12b}# Of Cars On Lead Lap: {12}17"),
        QStringLiteral("{12}"),
        QStringLiteral("{12b}Ave. Winning Speed   : {12}145.5 MPH"),
    };
    // Label and value are on one line in two fonts, hence the second mark within it. The title has
    // no date, unlike those of the entry form and the predictions.
    QCOMPARE(job->markedLines(), expected);
}

void TestReports::resultsOfUnracedRace() {
    // Every place scored, nothing entered for the race but a speed.
    auto pool = test::makePool(5, 2, 1);
    // Race index 1 has no drivers and no car count, so the listing must show (none) for each
    // driver and 0 for the cars.
    pool->ResultSpeed[1] = 150;
    RecordingPrinter printer;
    PrintResultsListing(*pool, printer, 1);
    const PrintJob* job = onlyJob(printer);
    QVERIFY(job);
    const QStringList expected = {
        QStringLiteral("                1996 Stock Car Race Results"),
        QStringLiteral("              Tallomo - Stock Car Version 1.0"),
        QStringLiteral("                               Results for Race 2"),
        QString(),
        QStringLiteral("1st Place : (none)"),
        QString(),
        QStringLiteral("2nd Place : (none)"),
        QString(),
        QStringLiteral("3rd Place : (none)"),
        QString(),
        QStringLiteral("4th Place : (none)"),
        QString(),
        QStringLiteral("5th Place : (none)"),
        QString(),
        QStringLiteral("6th Place : (none)"),
        QString(),
        QStringLiteral("7th Place : (none)"),
        QString(),
        QStringLiteral("8th Place : (none)"),
        QString(),
        QStringLiteral("9th Place : (none)"),
        QString(),
        QStringLiteral("10th Place: (none)"),
        QString(),
        QStringLiteral("Half Way Leader:       (none)"),
        QString(),
        QStringLiteral("Race Lap Leader:       (none)"),
        QString(),
        QStringLiteral("# Of Cars On Lead Lap: 0"),
        QString(),
        QStringLiteral("Ave. Winning Speed   : 150 MPH"),
    };
    QCOMPARE(job->textLines(), expected);
}

void TestReports::centredTitles_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("raceName");
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<QString>("titleLine");
    // The lengths are those of the whole title: "Predictions for " has 16 characters, "Brackton"
    // 8, " - " 3 and "June 2" 6, together 33.
    QTest::newRow("entry form, 33 characters: 23.5 goes up to 24")
        << QStringLiteral("entry") << QStringLiteral("Brackton") << QStringLiteral("June 2")
        << sp(24) + QStringLiteral("Predictions for Brackton - June 2");
    QTest::newRow("entry form, 35 characters: 22.5 goes down to 22")
        << QStringLiteral("entry") << QStringLiteral("Fenley Bend") << QStringLiteral("May 5")
        << sp(22) + QStringLiteral("Predictions for Fenley Bend - May 5");
    QTest::newRow("predictions, 33 characters")
        << QStringLiteral("predictions") << QStringLiteral("Brackton") << QStringLiteral("June 2")
        << sp(24) + QStringLiteral("Predictions for Brackton - June 2");
    QTest::newRow("predictions, 35 characters")
        << QStringLiteral("predictions") << QStringLiteral("Hollowmere") << QStringLiteral("Feb 25")
        << sp(22) + QStringLiteral("Predictions for Hollowmere - Feb 25");
    // The date is still set in the pool for the results rows, which shows that it stays out of the
    // title. "Results for " and the 21 characters of the name make 33.
    QTest::newRow("results, 33 characters, no date")
        << QStringLiteral("results") << QStringLiteral("Coca-Cola 600 (Night)")
        << QStringLiteral("May 26") << sp(24) + QStringLiteral("Results for Coca-Cola 600 (Night)");
    QTest::newRow("results, 35 characters, no date")
        << QStringLiteral("results") << QStringLiteral("Winston Select 500 1996")
        << QStringLiteral("May 19")
        << sp(22) + QStringLiteral("Results for Winston Select 500 1996");
    QTest::newRow("standings, 39 characters: 20.5 goes down to 20")
        << QStringLiteral("standings") << QStringLiteral("Bristol")
        << QStringLiteral("Sunday, Mar 3 1996")
        << sp(20) + QStringLiteral("Race # 3 : Bristol - Sunday, Mar 3 1996");
    QTest::newRow("standings, 37 characters: 21.5 goes up to 22")
        << QStringLiteral("standings") << QStringLiteral("Elsby")
        << QStringLiteral("Sunday, Mar 3 1996")
        << sp(22) + QStringLiteral("Race # 3 : Elsby - Sunday, Mar 3 1996");
    // The title has 95 characters and is neither indented nor cut to the 80 of the line.
    QTest::newRow("a title longer than the line starts in column 1")
        << QStringLiteral("entry") << QString(70, QLatin1Char('N')) << QStringLiteral("June 2")
        << QStringLiteral("Predictions for ") + QString(70, QLatin1Char('N')) +
               QStringLiteral(" - June 2");
}

void TestReports::centredTitles() {
    QFETCH(QString, report);
    QFETCH(QString, raceName);
    QFETCH(QString, dateText);
    QFETCH(QString, titleLine);
    // Race index 2 must not be the last of the season, or the standings would replace the race
    // title with the end of season text. Five races keep it clear of that.
    auto pool = test::makePool(3, 5, 1);
    auto table = std::make_unique<StandingsCache>();
    pool->RaceName[2] = raceName;
    pool->RaceDateText[2] = dateText;
    // Standings are printed only for a race that has results, so the race under test is marked as
    // the last one with results.
    pool->LastResultRace = 2;
    table->StandingTable[2][0] = StandingRow{0, 0, 0, 0};
    RecordingPrinter printer;
    if (report == QStringLiteral("entry"))
        PrintEntryForm(*pool, printer, 2);
    else if (report == QStringLiteral("predictions"))
        PrintPredictionsListing(*pool, printer, 2);
    else if (report == QStringLiteral("results"))
        PrintResultsListing(*pool, printer, 2);
    else
        PrintStandings(*pool, *table, printer, 2);
    const PrintJob* job = onlyJob(printer);
    QVERIFY(job);
    // The centred title is the third line in all four reports, after the report name and the
    // product line.
    QCOMPARE(job->textLines().at(2), titleLine);
}

void TestReports::standings() {
    auto pool = test::makePool(3, 30, 3);
    auto table = std::make_unique<StandingsCache>();
    pool->MemberName[0] = QStringLiteral("Fourteen Chars");
    pool->LastResultRace = 2;
    auto& rows = table->StandingTable[2];
    // The values in use are the member index first, the race points second and the total last. The
    // third one does not appear in the printed row.
    rows[0] = StandingRow{1, 45, 1, 123};
    rows[1] = StandingRow{0, 0, 0, 0};
    // The totals 123, 0 and 12345 are out of order on purpose of the check: ranks 1 to 3 follow
    // the order of the table, and the report does not sort. Race points of 1000 and a total of
    // 12345 also overflow their cells, so this row is two characters longer.
    rows[2] = StandingRow{2, 1000, 2, 12345};
    RecordingPrinter printer;
    PrintStandings(*pool, *table, printer, 2);
    const PrintJob* job = onlyJob(printer);
    QVERIFY(job);
    const QStringList expected = {
        QStringLiteral("{16b}                   1996 Stock Car Racing"),
        QStringLiteral("{16}            Tallomo - Stock Car  Pool Standings"),
        // "Race # 3 : Race 3 - Sunday, Mar 3 1996" is 38 characters.
        QStringLiteral("{12}                     Race # 3 : Race 3 - Sunday, Mar 3 1996"),
        QStringLiteral("{12b}"),
        QStringLiteral("{12b}Rank       Race->|Race 3                   |Total|"),
        QStringLiteral("{12b}### Name         |       Race Points       | Pts |"),
        QStringLiteral("{12b}--------------------------------------------------"),
        QStringLiteral("{12}  1 Member 2     |             45          | 123 |"),
        QStringLiteral("{12}  2 Fourteen Char|              0          |   0 |"),
        QStringLiteral("{12}  3 Member 3     |            1000          |12345 |"),
    };
    QCOMPARE(job->markedLines(), expected);
    const QStringList lines = job->textLines();
    // The rank takes 4 characters, the name 13, the points 25, the total 5 and the three bars 3.
    QCOMPARE(lines.at(7).size(), 50);
    // Index 6 is left out because the rule has no bars.
    for (int i : {4, 5, 7, 8, 9})
        QCOMPARE(lines.at(i).indexOf(QLatin1Char('|')), 17); // column 18
}

void TestReports::standingsEndOfSeason() {
    // With four races, index 3 is the last one, which changes the title. It has 29 characters, so
    // the indent of 25.5 goes up to 26.
    auto pool = test::makePool(3, 4, 1);
    auto table = std::make_unique<StandingsCache>();
    pool->RaceName[3] = QStringLiteral("The Very Long Season Finale 1996");
    pool->LastResultRace = 3;
    // Totals are printed as whole numbers, rounded and not cut: 99.6 becomes 100.
    table->StandingTable[3][0] = StandingRow{0, 7, 0, 99.6};
    RecordingPrinter printer;
    PrintStandings(*pool, *table, printer, 3);
    const PrintJob* job = onlyJob(printer);
    QVERIFY(job);
    const QStringList lines = job->markedLines();
    QCOMPARE(lines.at(2),
             QStringLiteral("{12}") + sp(26) + QStringLiteral("Standings as of end of season"));
    // The race cell takes 25 characters of a longer name.
    QCOMPARE(lines.at(4),
             QStringLiteral("{12b}Rank       Race->|The Very Long Season Fina|Total|"));
    QCOMPARE(lines.at(7), QStringLiteral("{12}  1 Member 1     |              7          | 100 |"));
}

void TestReports::standingsPages_data() {
    QTest::addColumn<int>("members");
    QTest::addColumn<QList<int>>("rowsPerPage");
    QTest::newRow("49 members, one page") << 49 << QList<int>{49};
    // A new page starts after each 50th row, whether or not more rows follow. A multiple of 50
    // therefore ends with a page of 0 rows, and 500 members take 11 pages.
    QTest::newRow("exactly 50, a last page with the heading only") << 50 << QList<int>{50, 0};
    QTest::newRow("120 members") << 120 << QList<int>{50, 50, 20};
    QTest::newRow("500 members") << 500 << QList<int>{50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 0};
}

void TestReports::standingsPages() {
    QFETCH(int, members);
    QFETCH(QList<int>, rowsPerPage);
    auto pool = test::makePool(3, 10, members);
    auto table = std::make_unique<StandingsCache>();
    pool->RaceName[4] = QStringLiteral("Darlington");
    pool->LastResultRace = 4;
    // Members are stored in rank order, so the row for place n must show "Member n". The cast is
    // needed because braces do not accept a narrowing conversion from int.
    for (int i = 0; i < members; ++i)
        table->StandingTable[4][at(i)] = StandingRow{static_cast<qint16>(i), 5, 0, 1000.0 - i};
    RecordingPrinter printer;
    PrintStandings(*pool, *table, printer, 4);
    const PrintJob* job = onlyJob(printer);
    QVERIFY(job);
    QCOMPARE(job->pages.size(), rowsPerPage.size());
    const QStringList continuation = {
        QStringLiteral("{12b}"),
        QStringLiteral("{12b}Rank       Race->|            Darlington               |           "
                       "|Total|"),
        QStringLiteral("{12b}### Name         |       Race Points       | Pts |"),
        QStringLiteral("{12b}"),
    };
    // The 5 taken off is the length of the mark "{12b}". The heading on later pages is 74
    // characters wide, against 50 on the first page.
    QCOMPARE(continuation.at(1).size() - 5, 74);
    // Counts on across the pages, since ranks do not start again at 1 on a new page.
    int place = 0;
    for (int p = 0; p < job->pages.size(); ++p) {
        const QVector<PrintedLine>& lines = job->pages.at(p).lines;
        // The first page has the three title lines and four lines of table heading; later pages
        // have just four lines.
        const int headingLines = p == 0 ? 7 : 4;
        QCOMPARE(lines.size(), headingLines + rowsPerPage.at(p));
        if (p > 0) {
            for (int h = 0; h < 4; ++h)
                QCOMPARE(lines.at(h).marked(), continuation.at(h));
        }
        for (int row = headingLines; row < lines.size(); ++row) {
            ++place;
            const QString expected =
                placeCell(place) + QStringLiteral("Member %1").arg(place).leftJustified(13);
            // Rank and name fill the first 17 characters; the points after them are left to the
            // other tests.
            QCOMPARE(lines.at(row).text().left(17), expected);
        }
    }
    QCOMPARE(place, members);
}

void TestReports::noRaceNoJob() {
    auto pool = test::makePool(3, 2, 2);
    auto table = std::make_unique<StandingsCache>();
    pool->LastResultRace = -1;
    RecordingPrinter printer;
    // The pool has races 0 and 1, so 2 is the first index past the end. The calls share one
    // printer, so a job started by any of them shows up in the checks below.
    PrintEntryForm(*pool, printer, 2);
    PrintEntryForm(*pool, printer, -1);
    PrintPredictionsListing(*pool, printer, 2);
    PrintResultsListing(*pool, printer, 5);
    PrintStandings(*pool, *table, printer, -1);
    // This race exists, but with LastResultRace at -1 it has no results to rank.
    PrintStandings(*pool, *table, printer, 0); // not raced yet
    QVERIFY(printer.jobs.isEmpty());
    QVERIFY(!printer.jobOpen());
}

void TestReports::namesCountAsRead_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cell");
    // U+1D400 and U+1D401 are one character each but two UTF-16 units.
    const QString bold = QString::fromUtf8("\xF0\x9D\x90\x80\xF0\x9D\x90\x81");
    // Four characters as read need 9 spaces to reach 13. Counted in UTF-16 units the name has 6,
    // and the padding would come out as 7.
    QTest::newRow("short astral name padded to 13")
        << bold + QStringLiteral("ob") << bold + QStringLiteral("ob") + sp(9);
    // The expected cell has 13 characters in 15 units. A cut at 13 units would lose the second
    // bold letter.
    QTest::newRow("long astral name cut at 13, not inside a letter")
        << QStringLiteral("Abcdefghijk") + bold + QStringLiteral("z")
        << QStringLiteral("Abcdefghijk") + bold;
    // The e and its combining accent are two code points but one letter as read, so the name
    // counts as 6 and gets 7 spaces.
    QTest::newRow("accented letter made of two code points")
        << QString::fromUtf8("Ame\xCC\x81lie") << QString::fromUtf8("Ame\xCC\x81lie") + sp(7);
}

void TestReports::namesCountAsRead() {
    QFETCH(QString, name);
    QFETCH(QString, cell);
    auto pool = test::makePool(3, 2, 1);
    auto table = std::make_unique<StandingsCache>();
    pool->MemberName[0] = name;
    pool->RaceName[0] = name; // the standings heading's race cell is 25 wide
    pool->LastResultRace = 0;
    table->StandingTable[0][0] = StandingRow{0, 7, 0, 7};

    RecordingPrinter listing;
    PrintPredictionsListing(*pool, listing, 0);
    QVERIFY(onlyJob(listing));
    const QString row = onlyJob(listing)->textLines().at(6);
    // size() counts UTF-16 units in both strings, so this takes exactly the expected cell, and the
    // next unit must be the bar.
    QCOMPARE(row.left(cell.size()), cell);
    QCOMPARE(row.mid(cell.size(), 1), QStringLiteral("|"));

    RecordingPrinter standings;
    PrintStandings(*pool, *table, standings, 0);
    QVERIFY(onlyJob(standings));
    const QStringList lines = onlyJob(standings)->textLines();
    QCOMPARE(lines.at(7), QStringLiteral("  1 ") + cell + QStringLiteral("|") + sp(14) +
                              QStringLiteral("7          |   7 |"));
    QVERIFY(lines.at(4).endsWith(QStringLiteral("|Total|")));
    // visibleLength() is needed here, because size() counts more units than there are letters for
    // these names and would not give 50.
    QCOMPARE(visibleLength(lines.at(4)), 50);
}

QTEST_GUILESS_MAIN(TestReports)
#include "tst_reports.moc"
