// The Qt printer service: the report font, the PDF printer and its files, and
// the reports printed through the real drawing path and read back as text.

#include "printing/pagewriter.h"
#include "printing/printerservice.h"
#include "printing/recordingprinter.h"
#include "printing/reports.h"
#include "support/poolbuilder.h"
#include "ui/print/previewwindow.h"

#include <QApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>

#include <sys/resource.h>

using namespace tallomo;

namespace {

// Runs a poppler tool and returns its standard output.
QString runTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    // A tool that does not finish within 30 seconds, or ends with an error code, gives an empty
    // string. The callers then find no lines or no match, so the test fails on its own check.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of a PDF in fixed character columns of `charWidth` points; pages
// are separated by form feeds.
QStringList fixedText(const QString& pdf, double charWidth) {
    // The final "-" makes pdftotext write to standard output, where runTool() reads it.
    const QString text =
        runTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-fixed"), QString::number(charWidth), pdf, QStringLiteral("-")});
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // Trailing spaces carry no meaning in the reports, and removing them lets lines be
        // compared exactly.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
    }
    return lines;
}

int pageCount(const QString& pdf) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // -1 stands for no answer, including a failed tool, and cannot be mistaken for a real count.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Width and height in points as pdfinfo words them, such as "612 x 792", or an empty string when
// the line is missing.
QString pageSize(const QString& pdf) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+ x [0-9.]+)")).match(info);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Returns -1 when the PDF printer is not listed, a position that setCurrentPrinter() ignores.
int pdfPosition(const PrinterService& printers) {
    for (int i = 0; i < printers.printerCount(); ++i) {
        if (printers.deviceName(i) == PdfPrinterName)
            return i;
    }
    return -1;
}

// The non-empty lines, without the form feeds between pages and without the
// columns of the left margin (those before the leftmost text).
QStringList contentLines(const QStringList& lines) {
    QStringList content;
    int margin = -1;
    for (QString line : lines) {
        // The form feed stands before the first text of a new page. It has to go before the indent
        // is measured, or the pattern for leading spaces would not match there.
        line.remove(QLatin1Char('\f'));
        if (line.trimmed().isEmpty())
            continue;
        // The indent is the length lost by removing the leading spaces: "   abc" has 6 characters,
        // 3 without them, so 3.
        const int indent = static_cast<int>(
            line.size() - QString(line).remove(QRegularExpression(QStringLiteral("^ +"))).size());
        margin = margin < 0 ? indent : std::min(margin, indent);
        content << line;
    }
    // The same number of columns is cut from every line, so centred headings keep their indent
    // relative to the leftmost text.
    for (QString& line : content)
        line.remove(0, margin);
    return content;
}

} // namespace

class TestPrinterService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void reportFontIsFixedPitch_data();
    void reportFontIsFixedPitch();
    void pdfPrinterAlwaysListed();
    void standingsReadBack();
    void predictionsReadBack();
    void longTextContinuesOnNewPages();
    void fileNamesTellTheJob();
    void landscapePages();
    void unwritableFolderIsReported();
    void previewPagesMatchPrintedPages();
    void longNamesFitTheFileSystem_data();
    void longNamesFitTheFileSystem();
    void shortWriteIsReported();

private:
    // These two stand outside the slots section, so Qt Test does not run them as tests.
    std::unique_ptr<PrinterService> pdfService(const QString& dir);
    QString printOne(PrinterService& printers);
};

// Skipping here skips the whole test program, including the tests that do not use the tools.
void TestPrinterService::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
}

// The last two rows ask for a face that is missing and for one that is proportional. Both still
// have to yield a fixed-pitch font, because the reports line up their columns with spaces.
void TestPrinterService::reportFontIsFixedPitch_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("bold");
    QTest::newRow("Courier New 16 bold") << QStringLiteral("Courier New") << 16.0 << true;
    QTest::newRow("Courier New 12") << QStringLiteral("Courier New") << 12.0 << false;
    QTest::newRow("Courier New 8") << QStringLiteral("Courier New") << 8.0 << false;
    QTest::newRow("a face that does not exist")
        << QStringLiteral("No Such Face Tallomo") << 12.0 << false;
    QTest::newRow("a proportional face") << QStringLiteral("DejaVu Sans") << 12.0 << true;
}

void TestPrinterService::reportFontIsFixedPitch() {
    QFETCH(QString, face);
    QFETCH(double, size);
    QFETCH(bool, bold);
    const QFont font = reportFont(face, size, bold);
    // QFontInfo describes the font that was really found, while the QFont itself only repeats what
    // was asked for.
    QVERIFY2(QFontInfo(font).fixedPitch(), qPrintable(QFontInfo(font).family()));
    QCOMPARE(font.pointSizeF(), size);
    QCOMPARE(font.bold(), bold);
    const QFontMetricsF metrics(font);
    // Ten narrow letters have to be as wide as ten wide ones, which measures the pitch instead of
    // relying on the font's own flag.
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiiiiiiiii")),
             metrics.horizontalAdvance(QStringLiteral("MMMMMMMMMM")));
}

std::unique_ptr<PrinterService> TestPrinterService::pdfService(const QString& dir) {
    auto printers = createQtPrinterService(dir);
    printers->setCurrentPrinter(pdfPosition(*printers));
    return printers;
}

// The one file the jobs since the last call wrote.
QString TestPrinterService::printOne(PrinterService& printers) {
    const QString error = printers.takeError();
    const QStringList files = printers.takeSavedFiles();
    // Anything but one file without an error gives an empty string, which the callers check for.
    // The warning puts the reason into the test log.
    if (!error.isEmpty() || files.size() != 1) {
        qWarning() << "error:" << error << "files:" << files;
        return QString();
    }
    return files.first();
}

void TestPrinterService::pdfPrinterAlwaysListed() {
    QTemporaryDir dir;
    auto printers = createQtPrinterService(dir.path());
    const int pdf = pdfPosition(*printers);
    QVERIFY(pdf >= 0);
    // The PDF printer comes after all the others, however many real printers the machine has.
    QCOMPARE(pdf, printers->printerCount() - 1);
    // A printer is current from the start, before any is chosen.
    QVERIFY(printers->currentPrinter() >= 0 &&
            printers->currentPrinter() < printers->printerCount());
    // Out-of-range positions leave the current printer as it was.
    printers->setCurrentPrinter(pdf);
    // Positions run from 0 to printerCount() - 1, so this one is just past the end.
    printers->setCurrentPrinter(printers->printerCount());
    printers->setCurrentPrinter(-1);
    QCOMPARE(printers->currentPrinter(), pdf);
    QCOMPARE(printers->currentDeviceName(), PdfPrinterName);
    // 1 is portrait, the default, and 2 is landscape. The 7 below is ignored and leaves 2 in
    // place.
    QCOMPARE(printers->orientation(), 1);
    printers->setOrientation(2);
    printers->setOrientation(7);
    QCOMPARE(printers->orientation(), 2);
}

void TestPrinterService::standingsReadBack() {
    QTemporaryDir dir;
    auto printers = pdfService(dir.path());
    auto pool = test::makePool(3, 30, 60);
    auto table = std::make_unique<StandingsCache>();
    pool->MemberName[0] = QStringLiteral("A Rather Long Member Name");
    // Races count from 0, so 2 is the race printed as "Race # 3".
    pool->LastResultRace = 2;
    // Place i + 1 goes to member i with 60 - i race points and a total of 1200 - 7 * i. Place 50
    // therefore reads 11 and 857, place 51 reads 10 and 850, and place 60 reads 1 and 787.
    for (int i = 0; i < 60; ++i) {
        table->StandingTable[2][static_cast<size_t>(i)] =
            StandingRow{static_cast<qint16>(i), static_cast<qint16>(60 - i), 0, 1200.0 - 7 * i};
    }
    PrintStandings(*pool, *table, *printers, 2);
    const QString pdf = printOne(*printers);
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(pageCount(pdf), 2);
    // The 16-point header: 9.6 points a character.
    const QStringList large = contentLines(fixedText(pdf, 9.6));
    QVERIFY(large.contains(QStringLiteral("                   1996 Stock Car Racing")));
    QVERIFY(large.contains(QStringLiteral("            Tallomo - Stock Car  Pool Standings")));

    // 12-point Courier is 7.2 points a character.
    const QStringList lines = contentLines(fixedText(pdf, 7.2));
    const int first = static_cast<int>(lines.indexOf(
        QStringLiteral("                     Race # 3 : Race 3 - Sunday, Mar 3 1996")));
    QVERIFY2(first >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
    // The name column holds 13 characters, so "A Rather Long Member Name" is cut to "A Rather
    // Long".
    const QStringList expected = {
        QStringLiteral("                     Race # 3 : Race 3 - Sunday, Mar 3 1996"),
        QStringLiteral("Rank       Race->|Race 3                   |Total|"),
        QStringLiteral("### Name         |       Race Points       | Pts |"),
        QStringLiteral("--------------------------------------------------"),
        QStringLiteral("  1 A Rather Long|             60          |1200 |"),
        QStringLiteral("  2 Member 2     |             59          |1193 |"),
    };
    QCOMPARE(lines.mid(first, expected.size()), expected);
    // The last place on the first page, which takes 50 of the 60 members.
    QVERIFY(lines.contains(QStringLiteral(" 50 Member 50    |             11          | 857 |")));
    // The second page starts with the wide continuation heading, then place 51.
    const int continuation = static_cast<int>(lines.indexOf(QStringLiteral(
        "Rank       Race->|            Race 3                   |           |Total|")));
    // Coming later than the first heading shows that this one belongs to the second page.
    QVERIFY(continuation > first);
    QCOMPARE(lines.at(continuation + 1),
             QStringLiteral("### Name         |       Race Points       | Pts |"));
    QCOMPARE(lines.at(continuation + 2),
             QStringLiteral(" 51 Member 51    |             10          | 850 |"));
    QCOMPARE(lines.last(), QStringLiteral(" 60 Member 60    |              1          | 787 |"));
}

void TestPrinterService::predictionsReadBack() {
    QTemporaryDir dir;
    auto printers = pdfService(dir.path());
    auto pool = test::makePool(12, 2, 3);
    pool->MemberName[1] = QStringLiteral("Fourteen Chars");
    pool->HalfWayPoints = 5;
    pool->LeadLapPoints = 2;
    // A place worth no points is not predicted, so the tenth column prints "n/a" although a pick
    // is stored for it below.
    pool->PlacePoints[9] = 0;
    // Picks are stored counting from 0 and printed counting from 1: place 1 holds 2 and prints 3,
    // place 9 holds 10 and prints 11.
    for (size_t p = 0; p < ScoredPlaces; ++p)
        pool->PredPlace[0][p][0] = static_cast<qint16>(p + 2);
    // The halfway pick is an index too, so 10 prints as 11. The lead lap value is a plain number
    // and prints unchanged as 14 under CAR, and the speed is rounded to 145.68.
    pool->PredHalfWay[0][0] = 10;
    pool->PredLeadLap[0][0] = 14;
    pool->PredSpeed[0][0] = 145.678;
    PrintPredictionsListing(*pool, *printers, 0);
    const QString pdf = printOne(*printers);
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(pageCount(pdf), 1);
    const QStringList lines = contentLines(fixedText(pdf, 7.2));
    const int heading = static_cast<int>(lines.indexOf(
        QStringLiteral("Member       |1st|2nd|3rd|4th|5th|6th|7th|8th|9th|10t|1/2|LAP|CAR|MPH|")));
    QVERIFY2(heading >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(lines.at(heading - 1),
             QStringLiteral("                  Predictions for Race 1 - Sunday, Feb 18 1996"));
    // Only the first member gets predictions here; the other two rows show how the values that
    // makePool() left are printed. "Fourteen Chars" loses its last letter to the 13-character name
    // column.
    const QStringList expected = {
        QStringLiteral("----------------------------------------------------------------------"),
        QStringLiteral("Member 1     |  3|  4|  5|  6|  7|  8|  9| 10| 11|n/a| 11|n/a| 14|145.68"),
        QStringLiteral("Fourteen Char| 13| 13| 13| 13| 13| 13| 13| 13| 13|n/a| 13|n/a|  0|0.00"),
        QStringLiteral("Member 3     | 13| 13| 13| 13| 13| 13| 13| 13| 13|n/a| 13|n/a|  0|0.00"),
    };
    QCOMPARE(lines.mid(heading + 1, expected.size()), expected);
    // The closing note is in 8 points: 4.8 points a character.
    const QStringList small = contentLines(fixedText(pdf, 4.8));
    QVERIFY(
        small.contains(QStringLiteral("Values represents the driver index.  Please refer to the "
                                      "driver index to determine picks.")));
}

void TestPrinterService::longTextContinuesOnNewPages() {
    QTemporaryDir dir;
    auto printers = pdfService(dir.path());
    printers->setFontName(ReportFontName);
    printers->setFontSize(12);
    // Even lines are printed in two calls: printText() leaves the line open and printLine() adds
    // to it and ends it. A page break must not come between the two halves.
    for (int i = 1; i <= 200; ++i) {
        if (i % 2 == 0) {
            printers->printText(QStringLiteral("Line %1").arg(i));
            printers->printLine(QStringLiteral(" continued"));
        } else {
            printers->printLine(QStringLiteral("Line %1").arg(i));
        }
    }
    // No report function is used here, so the test has to end the job itself before it asks for
    // the file.
    printers->endDoc();
    const QString pdf = printOne(*printers);
    QVERIFY(!pdf.isEmpty());
    const QStringList raw = fixedText(pdf, 7.2);
    // fixedText() splits by line, so the lines are joined again and then split at the form feeds
    // to get the pages.
    QStringList pages = raw.join(QLatin1Char('\n')).split(QLatin1Char('\f'));
    // The form feed after the last page leaves an empty piece, which is not a page.
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    QVERIFY(pages.size() >= 3);
    QCOMPARE(pageCount(pdf), pages.size());
    // The number of the next line due. It runs on across the pages and ends at 201, so a line that
    // is lost, doubled or out of order at a page break fails the test.
    int expected = 1;
    int firstPageLines = -1;
    for (int p = 0; p < pages.size(); ++p) {
        // The left margin is worked out for each page on its own.
        const QStringList lines = contentLines(pages.at(p).split(QLatin1Char('\n')));
        if (p == 0)
            firstPageLines = static_cast<int>(lines.size());
        else if (p < pages.size() - 1)
            QCOMPARE(lines.size(), firstPageLines); // every full page holds as many lines
        for (const QString& line : lines) {
            const QString text = expected % 2 == 0
                                     ? QStringLiteral("Line %1 continued").arg(expected)
                                     : QStringLiteral("Line %1").arg(expected);
            QCOMPARE(line, text);
            ++expected;
        }
    }
    QCOMPARE(expected, 201);
    // A US Letter page with quarter-inch margins holds about 55 lines of 12 points.
    QVERIFY2(firstPageLines > 45 && firstPageLines < 65,
             qPrintable(QString::number(firstPageLines)));
}

void TestPrinterService::fileNamesTellTheJob() {
    QTemporaryDir dir;
    auto printers = pdfService(dir.path());
    auto pool = test::makePool(3, 2, 1);
    // Both jobs carry the same name, so the second file has to get " (2)" instead of replacing the
    // first.
    for (int copy = 0; copy < 2; ++copy) {
        // The slash and the colon cannot stay in a file name on every system; each becomes an
        // underscore.
        printers->setDocumentName(
            QStringLiteral("Entry Form - Race 2 Rock/Roll: 400 - copy 1 of 1"));
        PrintEntryForm(*pool, *printers, 1);
    }
    QCOMPARE(printers->takeError(), QString());
    // Files collect over several jobs, in the order printed, until they are taken. Taking them
    // empties the list, as the last check shows.
    const QStringList files = printers->takeSavedFiles();
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("Printouts"));
    QCOMPARE(
        files,
        (QStringList{
            folder + QStringLiteral("/Entry Form - Race 2 Rock_Roll_ 400 - copy 1 of 1.pdf"),
            folder + QStringLiteral("/Entry Form - Race 2 Rock_Roll_ 400 - copy 1 of 1 (2).pdf")}));
    for (const QString& file : files)
        QCOMPARE(pageCount(file), 1);
    QVERIFY(printers->takeSavedFiles().isEmpty());
}

void TestPrinterService::landscapePages() {
    QTemporaryDir dir;
    auto printers = pdfService(dir.path());
    auto pool = test::makePool(3, 2, 1);
    printers->setOrientation(2);
    PrintScheduleAndDriverIndex(*pool, *printers);
    const QString landscape = printOne(*printers);
    QVERIFY(!landscape.isEmpty());
    // US Letter is 612 by 792 points, so landscape has the two numbers swapped.
    QCOMPARE(pageSize(landscape), QStringLiteral("792 x 612"));
    QCOMPARE(pageCount(landscape), 2);
    // The same service is used again, so this also shows that a change of orientation reaches the
    // next job.
    printers->setOrientation(1);
    PrintScheduleAndDriverIndex(*pool, *printers);
    const QString portrait = printOne(*printers);
    QCOMPARE(pageSize(portrait), QStringLiteral("612 x 792"));
}

void TestPrinterService::unwritableFolderIsReported() {
    QTemporaryDir dir;
    // A file where the Printouts folder would go: the folder cannot be made.
    test::writeBytes(QDir(dir.path()).filePath(QStringLiteral("Printouts")), "not a folder");
    auto printers = pdfService(dir.path());
    auto pool = test::makePool(3, 2, 1);
    PrintEntryForm(*pool, *printers, 0);
    const QString error = printers->takeError();
    // The message has to name the folder, so the user knows what stands in the way.
    QVERIFY2(error.contains(QStringLiteral("Printouts")), qPrintable(error));
    QVERIFY(printers->takeSavedFiles().isEmpty());
    // The next job is tried afresh and fails the same way, without a crash.
    PrintEntryForm(*pool, *printers, 0);
    QVERIFY(!printers->takeError().isEmpty());
}

void TestPrinterService::longNamesFitTheFileSystem_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("suffix");
    // 20 characters but 24 bytes in UTF-8, so twelve of them take 288 bytes, more than the 255 a
    // file name may have, although they are only 240 characters.
    const QString accented = QString::fromUtf8("Grand Prix de l\xE2\x80\x99\xC3\x89t\xC3\xA9 ");
    QTest::newRow("accented race name, copy 3 of 12")
        << QStringLiteral("Predictions Listing - Race 7 ") + accented.repeated(12) +
               QStringLiteral(" - copy 3 of 12")
        << QStringLiteral(" - copy 3 of 12");
    // Each of the 90 signs takes four bytes in UTF-8 and two QChars, so a cut counted in QChars
    // could split one in half.
    QTest::newRow("letters outside the BMP")
        << QStringLiteral("Entry Form - Race 1 ") +
               QString::fromUtf8("\xF0\x9F\x8F\x81").repeated(90) + QStringLiteral(" - copy 1 of 2")
        << QStringLiteral(" - copy 1 of 2");
    QTest::newRow("short name untouched")
        << QStringLiteral("Pool Standings - Race 3 Oval - copy 2 of 2")
        << QStringLiteral(" - copy 2 of 2");
}

void TestPrinterService::longNamesFitTheFileSystem() {
    QFETCH(QString, title);
    QFETCH(QString, suffix);
    const QString base = pdfFileBaseName(title);
    // The shortening takes from the middle and keeps the copy number at the end, so the copies of
    // a long title can still be told apart.
    QVERIFY(base.endsWith(suffix));
    // The limit is counted in bytes because the file system counts a name that way.
    QVERIFY(base.toUtf8().size() <= PdfBaseNameBytes);
    // Cut on a character boundary: the name reads back as itself.
    QCOMPARE(QString::fromUtf8(base.toUtf8()), base);
    // What stands before the suffix has to be the unchanged beginning of the title. A space left
    // at the cut does not matter.
    QVERIFY(title.startsWith(base.left(base.size() - suffix.size()).trimmed()));
    if (title.toUtf8().size() <= PdfBaseNameBytes)
        QCOMPARE(base, title);

    // The printer writes it: the file exists under that name, twice over.
    QTemporaryDir dir;
    auto printers = pdfService(dir.path());
    auto pool = test::makePool(3, 2, 1);
    // The second round makes the longest name: the same base with " (2)" and ".pdf" added, 8 bytes
    // more, which still has to fit into 255.
    for (int i = 0; i < 2; ++i) {
        printers->setDocumentName(title);
        PrintEntryForm(*pool, *printers, 0);
    }
    QCOMPARE(printers->takeError(), QString());
    const QStringList files = printers->takeSavedFiles();
    QCOMPARE(files.size(), 2);
    for (const QString& file : files) {
        QVERIFY(QFileInfo(file).fileName().toUtf8().size() <= 255);
        // Not endsWith(), because " (2)" and the extension may follow the suffix.
        QVERIFY(QFileInfo(file).fileName().contains(suffix));
        QCOMPARE(pageCount(file), 1);
    }
}

void TestPrinterService::shortWriteIsReported() {
    // Files may grow to 4 KiB only, as on a disk that fills up: the PDF is cut short.
    QTemporaryDir dir;
    auto printers = pdfService(dir.path());
    auto pool = test::makePool(3, 2, 1);
    printers->setDocumentName(QStringLiteral("Entry Form - copy 1 of 1"));
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a file passes the limit. Ignored, it lets the
    // write fail with an error that the printer service can report, so it has to be set before the
    // limit is lowered.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Starts from the old values so that the hard limit stays as it is. Only the soft limit is
    // lowered, which a process without special rights can raise again.
    rlimit small = old;
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    PrintEntryForm(*pool, *printers, 0);
    // Restored before the first check, since a failed check leaves the function and the small
    // limit would then hold for the later tests and their log. The handler goes back after the
    // limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    const QString error = printers->takeError();
    QVERIFY2(error.contains(QStringLiteral("could not be written completely")), qPrintable(error));
    // The message names the file, so the user knows which copy is missing.
    QVERIFY(error.contains(QStringLiteral("Entry Form - copy 1 of 1.pdf")));
    // A file that was cut short must not be listed as saved.
    QVERIFY(printers->takeSavedFiles().isEmpty());
    // No cut-off file is left behind for the user to find.
    QVERIFY(QDir(QDir(dir.path()).filePath(QStringLiteral("Printouts")))
                .entryList(QDir::Files)
                .isEmpty());
    // With room again, the next job is saved whole.
    PrintEntryForm(*pool, *printers, 0);
    QCOMPARE(printers->takeError(), QString());
    const QStringList saved = printers->takeSavedFiles();
    QCOMPARE(saved.size(), 1);
    // A file in the list and no error are the service's own word; this looks at the finished PDF
    // itself.
    QVERIFY(pdfFileComplete(saved.first()));
}

void TestPrinterService::previewPagesMatchPrintedPages() {
    // 120 members overflow the first page by themselves: the preview, drawn
    // from a recording, breaks its pages where the printed job does.
    QTemporaryDir dir;
    auto printers = pdfService(dir.path());
    auto pool = test::makePool(12, 2, 120);
    PrintPredictionsListing(*pool, *printers, 0);
    const QString pdf = printOne(*printers);
    QVERIFY(!pdf.isEmpty());
    const int printed = pageCount(pdf);
    // With a single page, the comparison below would hold even if the preview never broke a page.
    QVERIFY(printed >= 2);

    RecordingPrinter recorder;
    // The same report and race as above go to the recorder, so the two page counts can differ only
    // through the way the pages are broken.
    PrintPredictionsListing(*pool, recorder, 0);
    QCOMPARE(recorder.jobs.size(), 1);
    QCOMPARE(recorder.jobs.first().pages.size(), 1); // no page break of its own
    // The preview gets the PDF printer that printed the job, so both page counts are for the same
    // printer.
    PreviewWindow preview(recorder.jobs.first(), *printers);
    QCOMPARE(preview.pageCount(), printed);
}

QTEST_MAIN(TestPrinterService)
#include "tst_printerservice.moc"
