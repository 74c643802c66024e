// The CSV and HTML exports on a small pool, checked against exact text, the
// printed standings and a real HTML parser.

#include "exchange/csv.h"
#include "exchange/exports.h"
#include "exchange/outputfile.h"
#include "exchange/seasonchart.h"
#include "printing/recordingprinter.h"
#include "printing/reports.h"
#include "scoring/standings.h"
#include "support/poolbuilder.h"
#include "support/sharepool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tallomo;
using namespace tallomo::test;

namespace {
// The fourteen headings that the picks, results and entry template headers have in common; the
// expected lines put their own first columns in front.
const QString PlaceHeads =
    QStringLiteral("1st,2nd,3rd,4th,5th,6th,7th,8th,9th,10th,Half Way Leader,Race Lap Leader,"
                   "Cars In Lead Lap,Ave. Winning Speed");

// Exports with a fresh standings cache per call, so a test may change the pool beforehand without
// stale standings showing up. The race counts from 0, and -1 names no particular race. A refused
// export is logged and its bytes handed back, so the caller's comparison fails with the reason in
// the log.
QByteArray exported(PoolData& pool, ExportKind kind, int race,
                    ExportFormat format = ExportFormat::Csv) {
    StandingsCache table;
    const ExportResult result = makeExport(pool, table, {kind, race, format});
    if (!result.ok)
        qWarning("export failed: %s", qPrintable(result.message));
    return result.bytes;
}

// What Python's HTML parser reads from the page.
QJsonObject parseHtml(const QString& path) {
    // Runs the reader script that the build names in TALLOMO_HTML_READER and takes its standard
    // output as JSON. An empty object stands for any failure, output that is not JSON included, so
    // a caller has to check for it first.
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral(TALLOMO_HTML_READER), path});
    // waitForFinished() is also false when python3 could not be started. The exit code is asked
    // for after it, as it means nothing before the process has ended.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        qWarning("%s", python.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}
} // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. Tests that need a pool build their own, so they are free to change it. Some slots are named
// like the function they test and hide it inside the class, which is why those calls are written
// with tallomo:: in front.
class TestExports : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void csvField_data();
    void csvField();
    void csvDocumentEndsRecordsWithCrLf();
    void csvText_data();
    void csvText();
    void distinctNames_data();
    void distinctNames();
    void styleFollowsTheLocale_data();
    void styleFollowsTheLocale();
    void standingsHeaderNumbersRepeatedRaces();
    void isoDateOnlyForADate();
    void exactCsv_data();
    void exactCsv();
    void refusals_data();
    void refusals();
    void standingsMatchPrintedStandings_data();
    void standingsMatchPrintedStandings();
    void htmlParsesAndShowsTheStandings();
    void chartDataFollowsTheTable();
    void placeTicks_data();
    void placeTicks();
    void chartLegendCutsLongNames();
    void chartOfManyMembersShowsTheLeadersOverABand();
    void chartAfterOneRaceShowsDots_data();
    void chartAfterOneRaceShowsDots();
    void outputFileReplacesWholeOrNotAtAll();
};

// An empty delimiter column stands for the comma.
void TestExports::csvField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("delimiter");
    QTest::newRow("plain text stays bare") << "Harbor 200"
                                           << "Harbor 200"
                                           << "";
    QTest::newRow("empty stays empty") << ""
                                       << ""
                                       << "";
    QTest::newRow("comma is quoted") << "Mesa, Night"
                                     << "\"Mesa, Night\""
                                     << "";
    QTest::newRow("quote is doubled and quoted") << "the \"Ace\""
                                                 << "\"the \"\"Ace\"\"\""
                                                 << "";
    QTest::newRow("line feed is quoted") << "two\nlines"
                                         << "\"two\nlines\""
                                         << "";
    QTest::newRow("carriage return is quoted") << "a\rb"
                                               << "\"a\rb\""
                                               << "";
    // Blanks at either end are kept without quotes; the same text is quoted further down, once the
    // semicolon is the delimiter.
    QTest::newRow("semicolon and blanks stay bare") << " a; b "
                                                    << " a; b "
                                                    << "";
    QTest::newRow("accents stay as typed")
        << QStringLiteral("Zoë Ågren") << QStringLiteral("Zoë Ågren") << "";
    QTest::newRow("semicolon is quoted with a semicolon delimiter") << " a; b "
                                                                    << "\" a; b \""
                                                                    << ";";
    // What needs quotes depends on the delimiter in use: the comma that forced them above is plain
    // text here.
    QTest::newRow("comma stays bare with a semicolon delimiter") << "Mesa, Night"
                                                                 << "Mesa, Night"
                                                                 << ";";
    QTest::newRow("tab is quoted with a tab delimiter") << "a\tb"
                                                        << "\"a\tb\""
                                                        << "\t";
}

void TestExports::csvField() {
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QString, delimiter);
    // Without the qualification the name would find this slot, which takes no arguments.
    QCOMPARE(tallomo::csvField(text, delimiter.isEmpty() ? QLatin1Char(',') : delimiter.at(0)),
             field);
}

void TestExports::csvDocumentEndsRecordsWithCrLf() {
    const QByteArray bytes =
        csvDocument({{QStringLiteral("a"), QStringLiteral("b,c")}, {QStringLiteral("Zoë"), {}}});
    // The empty last field leaves its comma before the line end, and the last record is closed
    // with CR LF like the first. The text goes out as UTF-8, so the accented letter becomes C3 AB.
    QCOMPARE(bytes, QByteArray("a,\"b,c\"\r\nZo\xc3\xab,\r\n"));
}

// The test runs both ways: text to cell as the export writes it, and cell back to text. So the
// cells must be unambiguous as well as harmless to a spreadsheet.
void TestExports::csvText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    QTest::newRow("=") << "=1+2"
                       << "'=1+2";
    QTest::newRow("+") << "+SUM(A1)"
                       << "'+SUM(A1)";
    QTest::newRow("-") << "-1+1"
                       << "'-1+1";
    QTest::newRow("@") << "@cmd"
                       << "'@cmd";
    QTest::newRow("tab") << "\tx"
                         << "'\tx";
    QTest::newRow("carriage return") << "\rx"
                                     << "'\rx";
    // A second quote is needed for the way back. Written unchanged, '=x would be read as a guarded
    // =x and lose the quote that belongs to the name.
    QTest::newRow("a quote before a formula") << "'=x"
                                              << "''=x";
    // The quote is followed by a letter and not by a formula sign, so it is neither doubled on
    // writing nor taken off on reading.
    QTest::newRow("a quote of its own stays") << "'Tis"
                                              << "'Tis";
    QTest::newRow("a sign inside stays") << "Mesa = Night"
                                         << "Mesa = Night";
    QTest::newRow("empty") << ""
                           << "";
}

void TestExports::csvText() {
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QCOMPARE(tallomo::csvText(text), cell);
    // Reading must undo writing exactly, or a name exported and imported again would no longer
    // match the pool's.
    QCOMPARE(csvTextRead(cell), text);
}

void TestExports::distinctNames_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("distinct");
    QTest::newRow("all different") << QStringList{"A", "B"} << QStringList{"A", "B"};
    // The first use of a name stays as it is and the repeats count from 2, in the order of the
    // list.
    QTest::newRow("three times") << QStringList{"A", "B", "A", "A"}
                                 << QStringList{"A", "B", "A (2)", "A (3)"};
    // The repeat would become "A (2)", which another race already has, so the count goes on to 3.
    QTest::newRow("a race already called A (2)")
        << QStringList{"A", "A (2)", "A"} << QStringList{"A", "A (2)", "A (3)"};
}

void TestExports::distinctNames() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, distinct);
    QCOMPARE(tallomo::distinctNames(names), distinct);
}

// The two style columns go together: where the decimal sign is a comma, the fields are separated
// by semicolons, so that numbers need no quotes.
void TestExports::styleFollowsTheLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<bool>("decimalComma");
    QTest::newRow("English") << "en_US"
                             << "," << false;
    QTest::newRow("German") << "de_DE"
                            << ";" << true;
    QTest::newRow("French") << "fr_FR"
                            << ";" << true;
    // The decimal sign decides and not the language: Swiss German writes a point and so gets the
    // comma as delimiter, unlike de_DE.
    QTest::newRow("Swiss German, a decimal point") << "de_CH"
                                                   << "," << false;
}

void TestExports::styleFollowsTheLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, delimiter);
    QFETCH(bool, decimalComma);
    // The locale is built from its name, so the result does not depend on the environment the
    // tests run in.
    const CsvStyle style = csvStyleForLocale(QLocale(locale));
    // The delimiter is turned into a string because QCOMPARE wants the same type on both sides.
    QCOMPARE(QString(style.delimiter), delimiter);
    QCOMPARE(style.decimalComma, decimalComma);
}

// Two columns with one heading could not be told apart, so the second race gets a number. With -1
// the standings reach the last race with results, which brings in both races.
void TestExports::standingsHeaderNumbersRepeatedRaces() {
    auto pool = makeSharePool();
    pool->RaceName[1] = pool->RaceName[0];
    const QString header = QString::fromUtf8(exported(*pool, ExportKind::Standings, -1))
                               .section(QStringLiteral("\r\n"), 0, 0);
    QCOMPARE(header,
             QStringLiteral("Place,Member,Total,Speed difference,Harbor 200,Harbor 200 (2)"));
}

// Race dates are free text. The schedule writes the text as it is and fills the ISO column when it
// can be read as a date; here neither can, so both lines end in an empty field.
void TestExports::isoDateOnlyForADate() {
    auto pool = makeSharePool();
    pool->RaceDateText[0] = QStringLiteral("some Sunday");
    pool->RaceDateText[1] = QStringLiteral("=TODAY()");
    const QStringList lines =
        QString::fromUtf8(exported(*pool, ExportKind::Schedule, -1)).split(QStringLiteral("\r\n"));
    // The second date is guarded like any text that looks like a formula, and the guarded cell is
    // put in quotes although it holds no comma. mid(1, 2) passes over the header.
    QCOMPARE(lines.mid(1, 2),
             (QStringList{"1,Harbor 200,some Sunday,", "2,\"Mesa, Night 300\",\"'=TODAY()\","}));
}

// The race column counts from 0, with -1 for none named, while the row names and the exported Race
// column count from 1.
void TestExports::exactCsv_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("race");
    QTest::addColumn<QStringList>("lines");
    // The enum travels as an int, which QTest can store without the enum being declared as a
    // meta-type; the test casts it back.
    const auto k = [](ExportKind kind) { return static_cast<int>(kind); };
    // Race columns run from the oldest to the newest and add up to the total: 155 + 350 = 505. The
    // speed difference belongs to the as-of race alone and is not summed: Alma picked 139.4
    // against 140, and 0.6 is shown as 1.
    QTest::newRow("standings as of the last race with results")
        << k(ExportKind::Standings) << -1
        << QStringList{"Place,Member,Total,Speed difference,Harbor 200,\"Mesa, Night 300\"",
                       "1,<b>Mike</b>,505,140,155,350", "2,Alma Pruett,460,1,285,175",
                       "3,Nils Oduya,100,140,100,0"};
    // The winner's speed was 150.5. Alma's 151 is off by 0.5, shown as 0; Mike's 149 by 1.5, shown
    // as 2; Nils has no speed, which counts as 0, so he is off by 150.5, shown as 150. Rounding
    // halves upward would give 1, 2 and 151.
    QTest::newRow("standings as of race 1, speed ties at half even")
        << k(ExportKind::Standings) << 0
        << QStringList{"Place,Member,Total,Speed difference,Harbor 200", "1,Alma Pruett,285,0,285",
                       "2,<b>Mike</b>,155,2,155", "3,Nils Oduya,100,150,100"};
    // Picks go out as stored: Alma has Ann Rook both 1st and 4th. The speed Nils lacks is an empty
    // field here, although the standings reckon with it as 0.
    QTest::newRow("picks of race 1, no pick as an empty field")
        << k(ExportKind::Picks) << 0
        << QStringList{
               "Race,Member," + PlaceHeads,
               "1,Alma Pruett,Ann Rook,Bo Tarn,Cy Vale,Ann Rook,,,,,,,Bo Tarn,Ann Rook,12,151",
               "1,<b>Mike</b>,Bo Tarn,Ann Rook,Cy Vale,Di Wren,,,,,,,Ann Rook,Ann Rook,11,149",
               "1,Nils Oduya,Ann Rook,,,,,,,,,,,,,"};
    // Each race gives a line per member, in the pool's member order, whether or not the member has
    // picked or the race has been run: 3 races by 3 members make 9 lines.
    QTest::newRow("picks of every race on the schedule")
        << k(ExportKind::Picks) << -1
        << QStringList{
               "Race,Member," + PlaceHeads,
               "1,Alma Pruett,Ann Rook,Bo Tarn,Cy Vale,Ann Rook,,,,,,,Bo Tarn,Ann Rook,12,151",
               "1,<b>Mike</b>,Bo Tarn,Ann Rook,Cy Vale,Di Wren,,,,,,,Ann Rook,Ann Rook,11,149",
               "1,Nils Oduya,Ann Rook,,,,,,,,,,,,,",
               "2,Alma Pruett,Cy Vale,Bo Tarn,Ann Rook,Di Wren,,,,,,,,Cy Vale,,139.4",
               "2,<b>Mike</b>,Cy Vale,Ann Rook,Bo Tarn,Di Wren,,,,,,,Cy Vale,Ann Rook,20,",
               "2,Nils Oduya,,,,,,,,,,,,,,",
               "3,Alma Pruett,,,,,,,,,,,,,,",
               "3,<b>Mike</b>,,,,,,,,,,,,,,",
               "3,Nils Oduya,,,,,,,,,,,,,,"};
    // Race 3 has no results and is left out rather than written as an empty line. Speeds carry no
    // needless decimals: 150.5, but 140.
    QTest::newRow("results of every race with results")
        << k(ExportKind::Results) << -1
        << QStringList{
               "Race,Race name,Date,Date (ISO)," + PlaceHeads,
               "1,Harbor 200,\"Sunday, Feb 18 1996\",1996-02-18,Ann Rook,Bo Tarn,Cy Vale,Di "
               "Wren,,,,,,,"
               "Bo Tarn,Ann Rook,12,150.5",
               "2,\"Mesa, Night 300\",\"Sunday, Feb 25 1996\",1996-02-25,Cy Vale,Ann Rook,Bo Tarn,"
               "Di Wren,,,,,,,Cy Vale,Cy Vale,20,140"};
    QTest::newRow("results of race 2")
        << k(ExportKind::Results) << 1
        << QStringList{
               "Race,Race name,Date,Date (ISO)," + PlaceHeads,
               "2,\"Mesa, Night 300\",\"Sunday, Feb 25 1996\",1996-02-25,Cy Vale,Ann Rook,Bo Tarn,"
               "Di Wren,,,,,,,Cy Vale,Cy Vale,20,140"};
    // Unlike the results, the schedule lists race 3 too. The ISO date pads month and day to two
    // digits: Mar 3 becomes 03-03.
    QTest::newRow("schedule") << k(ExportKind::Schedule) << -1
                              << QStringList{
                                     "Race,Race name,Date,Date (ISO)",
                                     "1,Harbor 200,\"Sunday, Feb 18 1996\",1996-02-18",
                                     "2,\"Mesa, Night 300\",\"Sunday, Feb 25 1996\",1996-02-25",
                                     "3,Pine 400,\"Sunday, Mar 3 1996\",1996-03-03"};
    // With no race named, the template is for the one after the last race with results, here race
    // 3.
    QTest::newRow("entry template for the race members pick next")
        << k(ExportKind::EntryTemplate) << -1
        << QStringList{"Race,Member," + PlaceHeads, "3,Alma Pruett,,,,,,,,,,,,,,",
                       "3,<b>Mike</b>,,,,,,,,,,,,,,", "3,Nils Oduya,,,,,,,,,,,,,,"};
    // The template stays blank even for a race with stored picks; nothing of Alma's picks of race
    // 1 appears.
    QTest::newRow("entry template for race 1, picks stored or not")
        << k(ExportKind::EntryTemplate) << 0
        << QStringList{"Race,Member," + PlaceHeads, "1,Alma Pruett,,,,,,,,,,,,,,",
                       "1,<b>Mike</b>,,,,,,,,,,,,,,", "1,Nils Oduya,,,,,,,,,,,,,,"};
}

void TestExports::exactCsv() {
    QFETCH(int, kind);
    QFETCH(int, race);
    QFETCH(QStringList, lines);
    auto pool = makeSharePool();
    // Both sides are turned into text so that a failure prints readable lines.
    QCOMPARE(QString::fromUtf8(exported(*pool, static_cast<ExportKind>(kind), race)),
             QString::fromUtf8(crlf(lines)));
}

// Messages name the race as the user counts it: index 2 becomes "race 3". The noResults column has
// the test empty the season before it exports.
void TestExports::refusals_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("race");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("noResults");
    QTest::addColumn<QString>("error");
    const auto k = [](ExportKind kind) { return static_cast<int>(kind); };
    const int csv = static_cast<int>(ExportFormat::Csv);
    const int html = static_cast<int>(ExportFormat::Html);
    // Race 3 is on the schedule, so the refusal is about its missing results and not about its
    // number.
    QTest::newRow("standings as of a race without results")
        << k(ExportKind::Standings) << 2 << csv << false << "race 3 has no results yet";
    QTest::newRow("standings before any results")
        << k(ExportKind::Standings) << -1 << html << true << "no race has results yet";
    QTest::newRow("results before any results")
        << k(ExportKind::Results) << -1 << csv << true << "no race has results yet";
    // Index 3 is the first one past a schedule of three, the nearest wrong value.
    QTest::newRow("picks of a race past the schedule")
        << k(ExportKind::Picks) << 3 << csv << false
        << "there is no race 4; the schedule has 3 races";
    QTest::newRow("schedule as html") << k(ExportKind::Schedule) << -1 << html << false
                                      << "the schedule can only be exported as CSV";
    QTest::newRow("entry template past the schedule")
        << k(ExportKind::EntryTemplate) << 3 << csv << false
        << "there is no race 4; the schedule has 3 races";
}

void TestExports::refusals() {
    QFETCH(int, kind);
    QFETCH(int, race);
    QFETCH(int, format);
    QFETCH(bool, noResults);
    QFETCH(QString, error);
    auto pool = makeSharePool();
    // The index of the last race with results; -1 means that there is none.
    if (noResults)
        pool->LastResultRace = -1;
    StandingsCache table;
    const ExportResult result = makeExport(
        *pool, table, {static_cast<ExportKind>(kind), race, static_cast<ExportFormat>(format)});
    QVERIFY(!result.ok);
    // A refusal must carry no bytes, so a caller cannot write half an export to a file.
    QVERIFY(result.bytes.isEmpty());
    QCOMPARE(result.message, error);
}

// With three members the loop that adds more does nothing, so the first two rows check the pool as
// it comes. The third fills it up with copies to bring about ties and a second page.
void TestExports::standingsMatchPrintedStandings_data() {
    QTest::addColumn<int>("members");
    QTest::addColumn<int>("race");
    QTest::newRow("small pool, last race") << 3 << 1;
    QTest::newRow("small pool, first race") << 3 << 0;
    QTest::newRow("sixty members over two pages, ties everywhere") << 60 << 1;
}

void TestExports::standingsMatchPrintedStandings() {
    QFETCH(int, members);
    QFETCH(int, race);
    auto pool = makeSharePool();
    // More members share the first two's picks, so equal totals are ranked by speed.
    for (int m = 3; m < members; ++m) {
        const auto s = static_cast<std::size_t>(m);
        pool->MemberName[s] = QStringLiteral("Extra %1").arg(m);
        for (std::size_t r = 0; r < 2; ++r) {
            // Even members copy member 0 and odd ones member 1, so their points for places are
            // equal. Speeds repeat every 17 members, so members 34 apart match in both: 3 and 37
            // share member 1's places and the speed 133. Export and printout must then order full
            // ties alike.
            for (std::size_t p = 0; p < ScoredPlaces; ++p)
                pool->PredPlace[r][p][s] = pool->PredPlace[r][p][s % 2];
            pool->PredSpeed[r][s] = 130 + m % 17;
        }
    }
    pool->MemberCount = static_cast<qint16>(members);
    // The text ends in CR LF, which would leave an empty last part; without it there is one line
    // per member and the header.
    const QStringList csv = QString::fromUtf8(exported(*pool, ExportKind::Standings, race))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(csv.size(), members + 1);

    RecordingPrinter printer;
    StandingsCache table;
    // The printout gets standings built separately from those of the export, so the two paths meet
    // only in the comparison.
    BuildStandings(*pool, table);
    PrintStandings(*pool, table, printer, static_cast<qint16>(race));
    QCOMPARE(printer.jobs.size(), 1);
    QStringList printedRows;
    for (const QString& line : printer.jobs.first().textLines()) {
        // Member lines: place, name cut to 13, race points, total between bars.
        const QStringList cells = line.split(QLatin1Char('|'));
        // Three bars make four cells. The heading lines can have as many, so they are told apart
        // by how they begin.
        if (cells.size() == 4 && !line.startsWith(QStringLiteral("###")) &&
            !line.startsWith(QStringLiteral("Rank")))
            printedRows << line;
    }
    // Checked before the loop, which takes the rows by index.
    QCOMPARE(printedRows.size(), members);
    for (int i = 0; i < members; ++i) {
        // A plain split is enough: the names used here hold no comma, and the quoted race name
        // stands in the header, which i + 1 passes over.
        const QStringList fields = csv[i + 1].split(QLatin1Char(','));
        const QStringList cells = printedRows[i].split(QLatin1Char('|'));
        QCOMPARE(cells[0].left(4).trimmed(), fields[0]);
        // The CSV has the full name, so it is cut to the printed width of 13. Both sides are
        // trimmed because the printout pads its columns.
        QCOMPARE(cells[0].mid(4).trimmed(), fields[1].left(13).trimmed());
        // The CSV's race columns stop at the as-of race, so its points are in the last field.
        QCOMPARE(cells[1].trimmed(), fields.last()); // points in the as-of race
        QCOMPARE(cells[2].trimmed(), fields[2]);     // total
    }
}

// The page goes through a file because the parser runs as a process of its own. The table is
// compared with standings built here, and the rest with fixed values of the sample pool.
void TestExports::htmlParsesAndShowsTheStandings() {
    auto pool = makeSharePool();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standings.html"));
    QVERIFY(
        writeFileAtomically(path, exported(*pool, ExportKind::Standings, -1, ExportFormat::Html)));
    const QJsonObject page = parseHtml(path);
    // parseHtml() answers every failure with an empty object; without this check the later
    // comparisons would fail without pointing at the parser.
    QVERIFY(!page.isEmpty());
    QCOMPARE(page[QStringLiteral("h1")].toString(),
             QStringLiteral("Tallomo - Stock Car (1996 Season)"));
    QVERIFY(page[QStringLiteral("title")].toString().contains(
        QStringLiteral("Standings as of race 2: Mesa, Night 300")));
    // The page puts the newest race first after the total, where the CSV runs from the oldest on.
    QCOMPARE(page[QStringLiteral("head")].toArray().toVariantList(),
             QVariantList({"Place", "Member", "Total", "Race 2", "Race 1"}));
    const QJsonArray rows = page[QStringLiteral("rows")].toArray();
    QCOMPARE(rows.size(), 3);
    StandingsCache table;
    BuildStandings(*pool, table);
    for (int k = 0; k < 3; ++k) {
        // The first index is the race, counted from 0, and the second the rank after it, so row k
        // has place k + 1.
        const StandingRow& row = table.StandingTable[1][static_cast<std::size_t>(k)];
        const QJsonArray cells = rows[k].toArray();
        QCOMPARE(cells.size(), 5);
        QCOMPARE(cells[0].toString(), QString::number(k + 1));
        QCOMPARE(cells[1].toString(), pool->MemberName[static_cast<std::size_t>(row.Member)]);
        QCOMPARE(cells[2].toString(), QString::number(row.TotalPoints));
        QCOMPARE(cells[3].toString(), QString::number(row.RacePoints));
        // Each race has its own order, so the member has to be looked up: Mike is first after race
        // 2 but second after race 1, where row 0 is Alma's.
        for (const StandingRow& first : table.StandingTable[0])
            if (first.Member == row.Member) {
                QCOMPARE(cells[4].toString(), QString::number(first.RacePoints));
                break;
            }
    }
    // The markup in a name is text on the page, never a tag.
    QCOMPARE(rows[0].toArray()[1].toString(), QStringLiteral("<b>Mike</b>"));
    // No scripts and no outside resources: the page has to work as a single file that is passed
    // on.
    QCOMPARE(page[QStringLiteral("scripts")].toInt(), 0);
    QCOMPARE(page[QStringLiteral("external")].toArray().size(), 0);
    QCOMPARE(page[QStringLiteral("svg")].toInt(), 1);
    // One line per member in the page's single chart.
    QCOMPARE(page[QStringLiteral("polylines")].toInt(), 3);
    QVERIFY(page[QStringLiteral("printStyle")].toBool());
    QCOMPARE(page[QStringLiteral("viewport")].toString(),
             QStringLiteral("width=device-width, initial-scale=1"));
    QCOMPARE(page[QStringLiteral("subtitle")].toString(),
             QStringLiteral("Standings as of race 2: Mesa, Night 300 \u2013 Sunday, Feb 25 1996"));
    // The reader lists the tags it found left open.
    QCOMPARE(page[QStringLiteral("unclosed")].toArray().size(), 0);
}

// The chart takes its lines from the same standings as the exports, so the values here can be
// checked against exactCsv_data(): 155 after race 1 and 505 after race 2 for Mike.
void TestExports::chartDataFollowsTheTable() {
    auto pool = makeSharePool();
    StandingsCache table;
    const SeasonChartData data = seasonChartData(*pool, table);
    QCOMPARE(data.races, QStringList({"1) Harbor 200", "2) Mesa, Night 300"}));
    QCOMPARE(data.memberCount(), 3);
    // Ordered by place after the last race; places and totals race by race.
    QCOMPARE(data.lines[0].name, QStringLiteral("<b>Mike</b>"));
    // One entry per race, the oldest first: second after race 1, first after race 2.
    QCOMPARE(data.lines[0].places, std::vector<int>({2, 1}));
    QCOMPARE(data.lines[0].totals, std::vector<double>({155, 505}));
    QCOMPARE(data.lines[1].places, std::vector<int>({1, 2}));
    QCOMPARE(data.lines[2].places, std::vector<int>({3, 3}));
    // The third argument is the index of the last race to chart, so 0 leaves race 1 alone.
    QCOMPARE(seasonChartData(*pool, table, 0).raceCount(), 1);
    pool->LastResultRace = -1;
    // The cache was filled while two races had results. It has to be told of the change, or the
    // chart could still be drawn from those standings.
    table.invalidate();
    QCOMPARE(seasonChartData(*pool, table).raceCount(), 0);
    // Without any race there is still a well-begun SVG, so a page can embed the chart without a
    // special case.
    QVERIFY(seasonChartSvg(seasonChartData(*pool, table)).startsWith("<svg"));
}

// Ticks are multiples of a step that grows with the field, with place 1 and the last place added.
// The step is 1 for three members, 2 for twelve, 10 for sixty and 100 for five hundred.
void TestExports::placeTicks_data() {
    QTest::addColumn<int>("members");
    QTest::addColumn<QList<int>>("ticks");
    QTest::newRow("one member") << 1 << QList<int>{1};
    QTest::newRow("three members, every place") << 3 << QList<int>{1, 2, 3};
    QTest::newRow("twelve, every second") << 12 << QList<int>{1, 2, 4, 6, 8, 10, 12};
    QTest::newRow("sixty, every tenth") << 60 << QList<int>{1, 10, 20, 30, 40, 50, 60};
    // The step of 10 would mark 40 as well, but its label would stand right beside 41, so the last
    // place takes over.
    QTest::newRow("a last place close to a step is marked alone")
        << 41 << QList<int>{1, 10, 20, 30, 41};
    QTest::newRow("five hundred, every hundredth") << 500 << QList<int>{1, 100, 200, 300, 400, 500};
}

void TestExports::placeTicks() {
    QFETCH(int, members);
    QFETCH(QList<int>, ticks);
    QCOMPARE(tallomo::placeTicks(members), ticks);
}

// A long name is cut with an ellipsis to its legend slot, the whole name in
// the entry's tooltip; a short one is shown whole.
void TestExports::chartLegendCutsLongNames() {
    auto pool = makeSharePool();
    const QString longName = QStringLiteral("Wilhelmina Marguerite Vandersloot"); // 33
    // Member 1 leads after race 2, so the long name is in the first legend entry, numbered 1.
    pool->MemberName[1] = longName;
    StandingsCache table;
    const QString svg = QString::fromUtf8(seasonChartSvg(seasonChartData(*pool, table)));
    QVERIFY(svg.contains(QStringLiteral("<title>1. ") + longName + QStringLiteral("</title>")));
    // The closing text tag matters: the whole name is allowed in the title element and is ruled
    // out just for the visible label.
    QVERIFY2(!svg.contains(QStringLiteral(">1. ") + longName + QStringLiteral("</text>")),
             qPrintable(svg));
    // Of the 33 characters 23 are left, followed by the ellipsis.
    QVERIFY(svg.contains(QStringLiteral(">1. Wilhelmina Marguerite V\u2026</text>")));
    QVERIFY(svg.contains(QStringLiteral(">2. Alma Pruett</text>")));
}

void TestExports::chartOfManyMembersShowsTheLeadersOverABand() {
    auto pool = makeSharePool();
    for (int m = 3; m < 500; ++m) {
        pool->MemberName[static_cast<std::size_t>(m)] = QStringLiteral("Member %1").arg(m);
        pool->PredSpeed[0][static_cast<std::size_t>(m)] = m;
    }
    pool->MemberCount = 500;
    StandingsCache table;
    const SeasonChartData data = seasonChartData(*pool, table);
    // Three leaders and the member at index 250 get lines of their own.
    const QString svg = QString::fromUtf8(seasonChartSvg(data, 3, {250}));
    // The leaders and the chosen member as lines of their own, the other 496
    // as one band.
    QCOMPARE(svg.count(QStringLiteral("<polyline")), 4);
    QCOMPARE(svg.count(QStringLiteral("<path class=\"field\"")), 1);
    QVERIFY(svg.contains(QStringLiteral("<title>The rest of the field: 496 members</title>")));
    // Indexes count from 0 and places from 1, so index 250 is labelled 251.
    QVERIFY(svg.contains(QStringLiteral(">251. ") + data.lines[250].name));
    // The labels of the place axis follow placeTicks(): for 500 members 300 and 500 are among the
    // ticks.
    QVERIFY(svg.contains(QStringLiteral(">500</text>")));
    QVERIFY(svg.contains(QStringLiteral(">300</text>")));
}

// The sizes take the three ways of drawing a field: 3 members are all highlighted, 8 leave five
// thin lines beside the leaders, and 500 are past the limit for a band.
void TestExports::chartAfterOneRaceShowsDots_data() {
    QTest::addColumn<int>("members");
    QTest::newRow("three members, each a line of its own") << 3;
    QTest::newRow("many members, the field as a band") << 500;
    QTest::newRow("a field of thin lines besides the leaders") << 8;
}

// After the first race each line is one point, which a line does not draw:
// every member charted shows as a dot, as in the window's chart.
void TestExports::chartAfterOneRaceShowsDots() {
    QFETCH(int, members);
    auto pool = makeSharePool();
    for (int m = 3; m < members; ++m)
        pool->MemberName[static_cast<std::size_t>(m)] = QStringLiteral("Member %1").arg(m);
    pool->MemberCount = static_cast<qint16>(members);
    // Leaves race 1 as the only one with results, so each line has a single point.
    pool->LastResultRace = 0;
    StandingsCache table;
    const SeasonChartData data = seasonChartData(*pool, table);
    const QString svg = QString::fromUtf8(seasonChartSvg(data));
    // Matches a group made of a title and a circle, one per dot, and captures the member's name.
    // Stopping at "<" is enough because names are escaped in the SVG. The pattern follows the
    // exact order of the attributes and has to change with the drawing code.
    const QRegularExpression dot(
        QStringLiteral("<g fill=\"[^\"]+\"><title>([^<]+)</title><circle cx=\"[0-9.]+\" "
                       "cy=\"[0-9.]+\" r=\"[0-9.]+\"/></g>"));
    QStringList dotted;
    for (auto it = dot.globalMatch(svg); it.hasNext();)
        dotted << it.next().captured(1);
    // With no count passed to seasonChartSvg(), three leaders are highlighted, or fewer in a
    // smaller field.
    const int highlighted = std::min(members, 3);
    const bool band = members > 30; // the field as one band from 31 members on
    // In a band only the highlighted members have a titled circle; otherwise all members do, the
    // thin lines included.
    QCOMPARE(dotted.size(), band ? highlighted : members);
    for (int i = 0; i < highlighted; ++i)
        QVERIFY2(dotted.contains(data.lines[static_cast<std::size_t>(i)].name.toHtmlEscaped()),
                 qPrintable(svg));
    if (band) {
        // The rest of a band are zero-length strokes, h0 in the path, which show as dots only
        // because their caps are round. With 500 members there must be 497 of them.
        QVERIFY(svg.contains(QStringLiteral("stroke-linecap=\"round\"")));
        QCOMPARE(svg.count(QStringLiteral("h0")), members - highlighted);
    }
}

void TestExports::outputFileReplacesWholeOrNotAtAll() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    // The first write creates the file and the second replaces it; nothing of the old text may
    // remain.
    QVERIFY(writeFileAtomically(path, "old\r\n"));
    QVERIFY(writeFileAtomically(path, "new\r\n"));
    QCOMPARE(readBytes(path), QByteArray("new\r\n"));

    // A folder where the file should go, or a file where its folder should
    // be, makes the write fail, even for root: the error is told and nothing
    // else in the folder changes.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.csv")));
    for (const QString& target :
         {dir.filePath(QStringLiteral("taken.csv")), path + QStringLiteral("/inside.csv")}) {
        // The first target is itself a folder; the second would need out.csv to be one.
        const Outcome written = writeFileAtomically(target, "x");
        QVERIFY(!written);
        QVERIFY(!written.message.isEmpty());
    }
    // The second failure went through the path of out.csv, so its content is checked again. The
    // listing then shows that no partly written file was left beside it; entryList() sorts by
    // name, which fixes the order.
    QCOMPARE(readBytes(path), QByteArray("new\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList({"out.csv", "taken.csv"}));
}

// The charts are checked as SVG text and the printout through a recording printer, so no display
// is needed.
QTEST_GUILESS_MAIN(TestExports)
#include "tst_exports.moc"
