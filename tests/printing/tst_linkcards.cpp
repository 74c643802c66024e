// The "Link cards" report: a card per member with a link, its QR code in
// blocks, three cards a page; and the print dialog's option for it.

#include "core/picklinks.h"
#include "printing/linkcards.h"
#include "printing/printerservice.h"
#include "printing/recordingprinter.h"
#include "serve/picklinkmaker.h"
#include "serve/picksmemory.h"
#include "serve/qrcode.h"
#include "support/windowfixture.h"
#include "ui/print/printwindow.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// One dark module is two full blocks side by side and a light one is two spaces, so a module takes
// two text columns and one line. The column sums in these tests therefore multiply by 2.
const QString Block = QStringLiteral("\u2588\u2588");

// The base makes the pool and its folder first; the links are then made from the files written
// there, so writeFiles() has to come before ensurePickLinks(). The context points at the fixture's
// own printer, so the fixture has to outlive each window opened on that context.
struct CardFixture : WindowFixture {
    explicit CardFixture(int members)
        : WindowFixture(4, 2, members) {
        writeFiles();
        PickLinks made;
        QVERIFY(ensurePickLinks(*folder, *pool, made).ok);
        links = made;
        context.printers = &printer;
    }
    // Counts members from 0, so linkOf(0) belongs to "Member 1". The base address here has no
    // slash at its end.
    QString linkOf(int m) const {
        return memberLink(QStringLiteral("http://192.0.2.7:8080"), links.tokenOf(*pool, m));
    }
    PickLinks links;
    RecordingPrinter printer;
};

} // namespace

class TestLinkCards : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void qrLinesDrawTheCode();
    void oneCardPerMemberWithALink();
    void threeCardsAPage();
    void printDialogOffersTheCards();
    void printDialogSaysWhenThereAreNoLinks();
    void screenshot();
};

void TestLinkCards::qrLinesDrawTheCode() {
    const QString text = QStringLiteral("http://192.0.2.7:8080/p/AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    const QrCode code = makeQrCode(text);
    // 21 modules a side is the smallest QR code there is, so a smaller size means that no code was
    // made.
    QVERIFY(code.size >= 21);
    const QStringList lines = qrCodeLines(text);
    // A quiet border of four modules all round.
    QCOMPARE(lines.size(), code.size + 8);
    // A line covers the code and both borders at two columns a module: a code of 21 modules gives
    // 29 lines of 58 characters.
    const QString blank(2 * (code.size + 8), QLatin1Char(' '));
    QCOMPARE(lines.first(), blank);
    QCOMPARE(lines.last(), blank);
    // The finder patterns' top edges: seven dark modules in the two top corners.
    const QString top = lines[4];
    // Four light modules at two characters each.
    const QString quiet(8, QLatin1Char(' '));
    // The two spaces after the seven dark modules are the light module that separates the finder
    // pattern from the rest of the code.
    QVERIFY(top.startsWith(quiet + Block.repeated(7) + QStringLiteral("  ")));
    QVERIFY(top.endsWith(Block.repeated(7) + quiet));
    for (int y = 0; y < code.size; ++y) {
        for (int x = 0; x < code.size; ++x)
            QCOMPARE(lines[y + 4].mid(2 * (x + 4), 2) == Block, code.isDark(x, y));
    }
}

void TestLinkCards::oneCardPerMemberWithALink() {
    CardFixture f(3);
    // A member whose link the file does not know (changed elsewhere) gets no card.
    f.pool->MemberName[1] = QStringLiteral("Someone Else");
    // The address ends in a slash here but not in linkOf(), so the checks below also show that the
    // slash is not doubled in the links.
    PrintLinkCards(*f.pool, f.printer, f.links, QStringLiteral("http://192.0.2.7:8080/"));
    QCOMPARE(f.printer.jobs.size(), 1);
    const QStringList lines = f.printer.jobs.first().textLines();
    QCOMPARE(lines.count(QStringLiteral("Member 1")), 1);
    QCOMPARE(lines.count(QStringLiteral("Member 3")), 1);
    QVERIFY(!lines.contains(QStringLiteral("Someone Else")));
    QCOMPARE(lines.count(f.linkOf(0)), 1);
    QCOMPARE(lines.count(f.linkOf(2)), 1);
    // A card runs name, introduction, link, code. The checks count from the name's line, so the
    // code starts at card + 3.
    const int card = static_cast<int>(lines.indexOf(QStringLiteral("Member 1")));
    QCOMPARE(lines[card + 1], QStringLiteral("Your picks page for the 1996 season:"));
    QCOMPARE(lines[card + 2], f.linkOf(0));
    const QStringList code = qrCodeLines(f.linkOf(0));
    QCOMPARE(lines.mid(card + 3, code.size()), code);
    // The name is bold, the code small.
    const QStringList marked = f.printer.jobs.first().markedLines();
    QCOMPARE(marked[card], QStringLiteral("{12b}Member 1"));
    QVERIFY2(marked[card + 3].startsWith(QStringLiteral("{4}")), qPrintable(marked[card + 3]));
}

// Seven members fill two pages of three and leave one card for the third, so the pages open with
// members 1, 4 and 7.
void TestLinkCards::threeCardsAPage() {
    CardFixture f(7);
    PrintLinkCards(*f.pool, f.printer, f.links, QStringLiteral("http://192.0.2.7:8080"));
    const PrintJob& job = f.printer.jobs.first();
    QCOMPARE(job.pages.size(), 3);
    QCOMPARE(job.pages[0].lines.first().text(), QStringLiteral("Member 1"));
    QCOMPARE(job.pages[1].lines.first().text(), QStringLiteral("Member 4"));
    QCOMPARE(job.pages[2].lines.first().text(), QStringLiteral("Member 7"));
}

void TestLinkCards::printDialogOffersTheCards() {
    CardFixture f(2);
    PicksMemory memory;
    memory.options.address = QHostAddress(QStringLiteral("192.0.2.7"));
    // The address has to be stored before the report is printed, as the dialog is given none
    // directly. No port is set here, so the remembered default has to match the one in linkOf().
    QVERIFY(rememberPicksPage(f.dir.path(), memory));
    PrintWindow window(f.context);
    window.show();
    auto* option = find<QRadioButton>(&window, QStringLiteral("optLinkCards"));
    QCOMPARE(option->text(), QStringLiteral(" Link cards"));
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
    QVERIFY(option->isChecked());
    QTest::mouseClick(find<QToolButton>(&window, QStringLiteral("cmdPrint")), Qt::LeftButton);
    QCOMPARE(f.printer.jobs.size(), 1);
    // The links point where the page listens.
    QVERIFY(f.printer.jobs.first().textLines().contains(f.linkOf(1)));
}

// Uses the plain fixture, because CardFixture would make the links. No job may reach the printer,
// and comparing the whole list of texts also proves that the message came once.
void TestLinkCards::printDialogSaysWhenThereAreNoLinks() {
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

// A card printed to PDF for the manual, when TALLOMO_SCREENSHOTS names a folder.
void TestLinkCards::screenshot() {
    const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the picture");
    CardFixture f(1);
    f.pool->MemberName[0] = QStringLiteral("Alma Pruett");
    PickLinks links = f.links;
    // A card needs the link's name to match the pool's, so the renamed member has to be renamed
    // here as well or the report would leave the card out.
    links.name[0] = f.pool->MemberName[0];
    QTemporaryDir dir;
    auto service = createQtPrinterService(dir.path());
    for (int p = 0; p < service->printerCount(); ++p)
        if (service->deviceName(p) == PdfPrinterName)
            service->setCurrentPrinter(p);
    PrintLinkCards(*f.pool, *service, links, QStringLiteral("http://192.168.1.20:8080"));
    const QStringList files = service->takeSavedFiles();
    QCOMPARE(files.size(), 1);
    const QString target = QDir(out).filePath(QStringLiteral("report-link-card.pdf"));
    // QFile::copy() does not overwrite, so a picture from an earlier run has to go first. The PDF
    // is copied because the temporary folder is deleted with its object.
    QFile::remove(target);
    QVERIFY(QFile::copy(files.first(), target));
}

QTEST_MAIN(TestLinkCards)
#include "tst_linkcards.moc"
