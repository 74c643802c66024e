// The "Link cards" report: a card per member with a link, its QR code drawn
// as squares, three cards a page; the cards printed to PDF and read back
// with a QR reader at the resolutions printers print at; and the print
// dialog's option for it.

#include "core/picklinks.h"
#include "printing/linkcards.h"
#include "printing/pagewriter.h"
#include "printing/printerservice.h"
#include "printing/recordingprinter.h"
#include "serve/picklinkmaker.h"
#include "serve/picksmemory.h"
#include "serve/qrcode.h"
#include "support/windowfixture.h"
#include "ui/print/printwindow.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// The default base of linkOf. It ends without a slash, while oneCardPerMemberWithALink prints with
// one at the end and still expects these links, so the printed link must come out the same either
// way.
const QString ListeningBase = QStringLiteral("http://192.0.2.7:8080");

// A pool written to its folder, the links made for its members, and a recording printer that the
// context points to. The fixture owns that printer, so a PrintWindow built on the context has to
// be declared after the fixture and so destroyed before it.
struct CardFixture : WindowFixture {
    explicit CardFixture(int members)
        : WindowFixture(4, 2, members) {
        writeFiles();
        PickLinks made;
        QVERIFY(ensurePickLinks(*folder, *pool, made).ok);
        links = made;
        context.printers = &printer;
    }
    // The expected link of member m, counted from 0: linkOf(0) belongs to "Member 1". The token
    // comes from the links file as read in the constructor, matched against the pool as it is now.
    QString linkOf(int m, const QString& base = ListeningBase) const {
        return memberLink(base, links.tokenOf(*pool, m));
    }
    PickLinks links;
    RecordingPrinter printer;
};

// Runs a tool to its end; whether it ended well.
bool runTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    // waitForFinished is false both when the tool cannot start and when it runs past 60 seconds.
    // The exit code is looked at last, since it means nothing after a crash.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The PDF's pages rendered at `dpi` in `dir`, each read by zbarimg: the
// texts of the QR codes found on every page, sorted.
QVector<QStringList> scanPages(const QString& pdf, int dpi, const QString& dir) {
    // The resolution is part of the file name, so the pattern below picks up the images of this
    // run and leaves out the PDF, which lies in the same folder.
    const QString prefix = QDir(dir).filePath(QStringLiteral("page-%1").arg(dpi));
    // A failed rendering gives no pages at all, which the caller notices by its page count.
    if (!runTool(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                  QStringLiteral("-png"), pdf, prefix}))
        return {};
    QVector<QStringList> pages;
    QStringList images = QDir(dir).entryList({QStringLiteral("page-%1-*.png").arg(dpi)});
    // The index in the result is taken as the page number. With the four pages printed here the
    // numbers have one digit, so the order of the names is the order of the pages.
    images.sort();
    for (const QString& image : images) {
        // zbarimg ends with 4 when it found no code at all.
        QProcess zbar;
        // Every symbology is switched off first and QR alone switched on again, so that nothing
        // else on the card can be read as a bar code. Raw output leaves out the type before the
        // text, and the lines can be compared with links directly.
        zbar.start(QStringLiteral("zbarimg"),
                   {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                    QStringLiteral("-Sqrcode.enable"), QDir(dir).filePath(image)});
        // The exit code is not tested: a page without codes adds an empty list, which keeps the
        // later pages at their own index and makes the comparison fail on the right page.
        zbar.waitForFinished(60000);
        QStringList codes = QString::fromUtf8(zbar.readAllStandardOutput())
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The reader reports codes in an order of its own. Sorting here and in the caller compares
        // which codes share a page, not where they stand on it.
        codes.sort();
        pages << codes;
    }
    return pages;
}

// The PDF printer of the Qt printer service, writing into `dir`.
std::unique_ptr<PrinterService> pdfPrinter(const QString& dir) {
    // The printer is chosen by its name and not by a fixed index, because the list also holds
    // whatever printers the machine has.
    auto service = createQtPrinterService(dir);
    for (int p = 0; p < service->printerCount(); ++p)
        if (service->deviceName(p) == PdfPrinterName)
            service->setCurrentPrinter(p);
    return service;
}

} // namespace

// Drives PrintLinkCards directly for the layout of the cards, and through PrintWindow for the
// option that starts it. The slots share no state: those that print build a fixture of their own.
// A slot ending in _data supplies the rows for the slot of the same name.
class TestLinkCards : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codeIsDrawnAsSquares();
    void oneCardPerMemberWithALink();
    void loopbackLinksAreWarnedOf_data();
    void loopbackLinksAreWarnedOf();
    void printedCardsScan_data();
    void printedCardsScan();
    void threeCardsAPage();
    void printDialogOffersTheCards();
    void printDialogSaysWhenThereAreNoLinks();
    void printDialogAsksBeforeCardsOnlyThisMachineOpens_data();
    void printDialogAsksBeforeCardsOnlyThisMachineOpens();
    void screenshot();
};

// The code of each card is a square of modules 40 mm wide, with a quiet
// zone of four modules, on a line of its own after the link.
void TestLinkCards::codeIsDrawnAsSquares() {
    CardFixture f(1);
    PrintLinkCards(*f.pool, f.printer, f.links, ListeningBase);
    const PrintJob& job = f.printer.jobs.first();
    const QVector<PrintedLine>& lines = job.pages.first().lines;
    // Name, heading, link, code, the advice to keep the card, and one more line that is not looked
    // at here. The indexes below rest on this order.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[2].text(), f.linkOf(0));
    const PrintedLine& drawn = lines[3];
    QVERIFY(drawn.isModules());
    QVERIFY(drawn.runs.isEmpty());
    const QrCode code = makeQrCode(f.linkOf(0));
    // 21 modules is the side of the smallest QR code. Without this check two empty codes would
    // compare equal below and the test would pass with nothing drawn.
    QVERIFY(code.size >= 21);
    QCOMPARE(drawn.modules.code.size, code.size);
    QCOMPARE(drawn.modules.code.dark, code.dark);
    QCOMPARE(drawn.modules.quietModules, 4);
    // 40 mm are 40 * 72 / 25.4 = 113.39 points, so a code of 29 modules has squares of 3.91
    // points. The quiet zone comes on top of the 40 mm. QCOMPARE allows for the rounding of the
    // division.
    QCOMPARE(drawn.modules.modulePoints * code.size, 40 * 72 / 25.4);
    QVERIFY(!lines[4].isModules());
    QCOMPARE(lines[4].text(),
             QStringLiteral("Keep this card to yourself: the link opens your own picks."));
}

void TestLinkCards::oneCardPerMemberWithALink() {
    CardFixture f(3);
    // A member whose link the file does not know (changed elsewhere) gets no card.
    f.pool->MemberName[1] = QStringLiteral("Someone Else");
    // The trailing slash is on purpose: the lines are compared below with links built on the base
    // without it.
    PrintLinkCards(*f.pool, f.printer, f.links, QStringLiteral("http://192.0.2.7:8080/"));
    QCOMPARE(f.printer.jobs.size(), 1);
    const QStringList lines = f.printer.jobs.first().textLines();
    QCOMPARE(lines.count(QStringLiteral("Member 1")), 1);
    QCOMPARE(lines.count(QStringLiteral("Member 3")), 1);
    QVERIFY(!lines.contains(QStringLiteral("Someone Else")));
    QCOMPARE(lines.count(f.linkOf(0)), 1);
    QCOMPARE(lines.count(f.linkOf(2)), 1);
    const int card = static_cast<int>(lines.indexOf(QStringLiteral("Member 1")));
    QCOMPARE(lines[card + 1], QStringLiteral("Your picks page for the 1996 season:"));
    QCOMPARE(lines[card + 2], f.linkOf(0));
    // The name is bold, the code drawn after the link.
    const QStringList marked = f.printer.jobs.first().markedLines();
    // markedLines puts size and weight before the text, and the index found in textLines is used
    // for it too, so both lists must have one entry for each printed line.
    QCOMPARE(marked[card], QStringLiteral("{12b}Member 1"));
    const QrCode code = makeQrCode(f.linkOf(0));
    // The size of a square is written with three significant digits: a code of 29 modules gives
    // "<modules 29x29 of 3.91 pt, quiet 4>".
    QCOMPARE(marked[card + 3], QStringLiteral("<modules %1x%1 of %2 pt, quiet 4>")
                                   .arg(code.size)
                                   .arg(40 * 72 / 25.4 / code.size, 0, 'g', 3));
}

void TestLinkCards::loopbackLinksAreWarnedOf_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("warning");
    // The warning names the bare host: the port is dropped, and so are the brackets around an IPv6
    // address.
    const QString cannot =
        QStringLiteral("%1 is this machine's own address: other machines cannot open links to it.");
    QTest::newRow("127.0.0.1") << "http://127.0.0.1:8080" << cannot.arg("127.0.0.1");
    QTest::newRow("elsewhere in 127/8") << "http://127.4.3.2:9000" << cannot.arg("127.4.3.2");
    QTest::newRow("::1") << "https://[::1]:8443" << cannot.arg("::1");
    QTest::newRow("localhost") << "http://localhost:8080" << cannot.arg("localhost");
    QTest::newRow("network address") << "http://192.0.2.7:8080" << QString();
    QTest::newRow("host name") << "https://picks.example.org" << QString();
}

// A card whose link only this machine opens says so under the link; the
// member list and the code stay as on any card.
void TestLinkCards::loopbackLinksAreWarnedOf() {
    QFETCH(QString, base);
    QFETCH(QString, warning);
    CardFixture f(1);
    QCOMPARE(loopbackLinkWarning(f.linkOf(0, base)), warning);
    PrintLinkCards(*f.pool, f.printer, f.links, base);
    const QStringList marked = f.printer.jobs.first().markedLines();
    // The link stands at index 2 with or without a warning. A warning takes index 3 and moves the
    // code to index 4.
    QCOMPARE(marked[2], QStringLiteral("{9}") + f.linkOf(0, base));
    if (warning.isEmpty()) {
        QVERIFY2(marked[3].startsWith(QStringLiteral("<modules ")), qPrintable(marked[3]));
    } else {
        QCOMPARE(marked[3], QStringLiteral("{9b}") + warning);
        QVERIFY2(marked[4].startsWith(QStringLiteral("<modules ")), qPrintable(marked[4]));
    }
}

void TestLinkCards::printedCardsScan_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("replayed");
    // 40 mm at 150 dpi are 236 pixels, so a code of 29 modules gets about 8 pixels a square. That
    // is the coarsest reading tried.
    for (int dpi : {150, 300, 600})
        QTest::addRow("printed, read at %d dpi", dpi) << dpi << false;
    // The preview draws a recorded job through the same page writer.
    QTest::newRow("replayed from the recording, read at 300 dpi") << 300 << true;
}

// A pool of 12 printed to PDF, rendered as a printer would at each
// resolution: every card's code reads back as exactly that member's link,
// three cards a page in the members' order.
void TestLinkCards::printedCardsScan() {
    QFETCH(int, dpi);
    QFETCH(bool, replayed);
    // A missing tool fails the case instead of skipping it, so the scan cannot drop out of a test
    // run unnoticed.
    for (const char* tool : {"pdftoppm", "zbarimg"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                 qPrintable(QStringLiteral("%1 is not installed: scripts/bootstrap installs it")
                                .arg(QString::fromLatin1(tool))));
    CardFixture f(12);
    const QString base = QStringLiteral("http://192.168.1.20:8080");
    QTemporaryDir out;
    QString pdf;
    if (replayed) {
        PrintLinkCards(*f.pool, f.printer, f.links, base);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        pdf = QDir(out.path()).filePath(QStringLiteral("replayed.pdf"));
        printer.setOutputFileName(pdf);
        PageWriter writer(printer);
        // begin and end enclose the replay, and end is checked before the file is read. The
        // printer itself also goes out of scope before scanPages opens the PDF.
        QVERIFY(writer.begin());
        RecordingPrinter::replay(f.printer.jobs.first(), writer);
        QVERIFY(writer.end());
    } else {
        auto service = pdfPrinter(out.path());
        PrintLinkCards(*f.pool, *service, f.links, base);
        QCOMPARE(service->takeError(), QString());
        const QStringList files = service->takeSavedFiles();
        QCOMPARE(files.size(), 1);
        pdf = files.first();
    }
    const QVector<QStringList> pages = scanPages(pdf, dpi, out.path());
    // Twelve cards at three a page make four pages. Page index 1, for example, must hold the links
    // of members 3, 4 and 5, which are "Member 4" to "Member 6".
    QCOMPARE(pages.size(), 4);
    for (int p = 0; p < pages.size(); ++p) {
        QStringList expected;
        for (int m = 3 * p; m < 3 * p + 3; ++m)
            expected << f.linkOf(m, base);
        expected.sort();
        QCOMPARE(pages[p], expected);
    }
}

void TestLinkCards::threeCardsAPage() {
    CardFixture f(7);
    PrintLinkCards(*f.pool, f.printer, f.links, QStringLiteral("http://192.0.2.7:8080"));
    const PrintJob& job = f.printer.jobs.first();
    // Seven cards fill two pages and leave one card for the third, so the pages start with members
    // 1, 4 and 7.
    QCOMPARE(job.pages.size(), 3);
    QCOMPARE(job.pages[0].lines.first().text(), QStringLiteral("Member 1"));
    QCOMPARE(job.pages[1].lines.first().text(), QStringLiteral("Member 4"));
    QCOMPARE(job.pages[2].lines.first().text(), QStringLiteral("Member 7"));
}

void TestLinkCards::printDialogOffersTheCards() {
    CardFixture f(2);
    PicksMemory memory;
    // An address other machines can reach, so the dialog prints without asking first. The port
    // keeps its default, which has to agree with ListeningBase for the link check at the end.
    memory.options.address = QHostAddress(QStringLiteral("192.0.2.7"));
    QVERIFY(rememberPicksPage(f.dir.path(), memory));
    PrintWindow window(f.context);
    window.show();
    auto* option = find<QRadioButton>(&window, QStringLiteral("optLinkCards"));
    QCOMPARE(option->text(), QStringLiteral(" Link cards"));
    // The click goes near the left edge, onto the round indicator. A radio button ignores clicks
    // beyond its label, so the middle of a wide one could miss.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
    QVERIFY(option->isChecked());
    QTest::mouseClick(find<QToolButton>(&window, QStringLiteral("cmdPrint")), Qt::LeftButton);
    QCOMPARE(f.printer.jobs.size(), 1);
    // The links point where the page listens.
    QVERIFY(f.printer.jobs.first().textLines().contains(f.linkOf(1)));
}

void TestLinkCards::printDialogSaysWhenThereAreNoLinks() {
    // A plain WindowFixture writes the pool's files but makes no links, which is the state under
    // test. The printer is declared before the window because the window uses it through the
    // context.
    WindowFixture f(4, 2, 2);
    f.writeFiles();
    RecordingPrinter printer;
    f.context.printers = &printer;
    PrintWindow window(f.context);
    window.show();
    auto* option = find<QRadioButton>(&window, QStringLiteral("optLinkCards"));
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
    QTest::mouseClick(find<QToolButton>(&window, QStringLiteral("cmdPrint")), Qt::LeftButton);
    QCOMPARE(printer.jobs.size(), 0);
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("The members have no links to the picks page yet.\nStart "
                                        "the picks page once (File > Picks Page…) to make them.")});
}

void TestLinkCards::printDialogAsksBeforeCardsOnlyThisMachineOpens_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("printed anyway") << true;
    QTest::newRow("not printed") << false;
}

void TestLinkCards::printDialogAsksBeforeCardsOnlyThisMachineOpens() {
    QFETCH(bool, answer);
    CardFixture f(2);
    PicksMemory memory; // the page listens on 127.0.0.1
    QVERIFY(rememberPicksPage(f.dir.path(), memory));
    // The answer has to be in place before the click, because the question is put while the click
    // on Print is being handled.
    f.messages.answers = {answer};
    PrintWindow window(f.context);
    window.show();
    auto* option = find<QRadioButton>(&window, QStringLiteral("optLinkCards"));
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
    QTest::mouseClick(find<QToolButton>(&window, QStringLiteral("cmdPrint")), Qt::LeftButton);
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("127.0.0.1 is this machine's own address: other machines "
                                        "cannot open links to it.\nPrint the link cards anyway?")});
    QCOMPARE(f.printer.jobs.size(), answer ? 1 : 0);
}

// A card printed to PDF for the manual, when TALLOMO_SCREENSHOTS names a folder.
void TestLinkCards::screenshot() {
    const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the picture");
    CardFixture f(1);
    f.pool->MemberName[0] = QStringLiteral("Alma Pruett");
    // A renamed member without a matching name in the links gets no card, so the name is changed
    // in a copy of the links as well as in the pool.
    PickLinks links = f.links;
    links.name[0] = f.pool->MemberName[0];
    QTemporaryDir dir;
    auto service = pdfPrinter(dir.path());
    PrintLinkCards(*f.pool, *service, links, QStringLiteral("http://192.168.1.20:8080"));
    const QStringList files = service->takeSavedFiles();
    QCOMPARE(files.size(), 1);
    const QString target = QDir(out).filePath(QStringLiteral("report-link-card.pdf"));
    // QFile::copy does not overwrite, so a picture from an earlier run has to go first. The copy
    // is needed because the temporary folder is deleted with its PDF at the end.
    QFile::remove(target);
    QVERIFY(QFile::copy(files.first(), target));
}

// The window tests need widgets, so this main sets up a full QApplication.
QTEST_MAIN(TestLinkCards)
#include "tst_linkcards.moc"
