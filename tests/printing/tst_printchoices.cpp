// The print options dialog's keyboard and its word after a PDF: the arrow
// keys choose in the report list, and the PDF confirmation offers to open
// the file or show its folder.

#include "platform/doclauncher.h"
#include "platform/filechooser.h"
#include "platform/messageservice.h"
#include "platform/widgets3d.h"
#include "printing/printerservice.h"
#include "printing/recordingprinter.h"
#include "support/modal.h"
#include "support/windowfixture.h"
#include "ui/print/printwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Chooses a report option with the mouse, on its round indicator, where it takes clicks.
void chooseReport(QWidget* window, const char* name) {
    auto* option = child<QRadioButton>(window, QString::fromLatin1(name));
    // A failed check here returns from this helper only; the calling test is marked as failed but
    // goes on to its next line.
    QVERIFY(option);
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
}

// In the order the Down key walks through them. The tests use the position as the report's number,
// and positions 1 to 3 are the reports that show the race list, so a new option changes the steps,
// the loop in chosen() and the raceReport range.
const char* const Reports[] = {"pairOption", "optEntry", "prdOption", "rsltOption", "standOption"};

} // namespace

class TestPrintChoices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests, so the style is in place before a window is built.
    void initTestCase() { applyTestStyle(); }
    void arrowKeysChooseTheReport();
    void pdfConfirmationOffersOpenAndShowInFolder_data();
    void pdfConfirmationOffersOpenAndShowInFolder();
};

void TestPrintChoices::arrowKeysChooseTheReport() {
    WindowFixture f(4, 6, 3);
    RecordingPrinter printer;
    f.context.printers = &printer;
    PrintWindow window(f.context);
    window.show();
    QApplication::setActiveWindow(&window);
    // Keys are sent to the application's focus widget, which is null while no window is active, so
    // the test waits for activation before it presses any.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    chooseReport(&window, "pairOption");
    // Gives the position in Reports of the checked option, or -1 when none is checked.
    const auto chosen = [&window] {
        for (int i = 0; i < 5; ++i)
            if (child<QRadioButton>(&window, QString::fromLatin1(Reports[i]))->isChecked())
                return i;
        return -1;
    };
    auto* races = child<QComboBox>(&window, QStringLiteral("cmbRaces"));
    // Each step starts where the last one ended, beginning at position 0, so their order matters.
    // Right moves like Down and Left like Up: 0, 1, 2, 3, 4. The second Down at 4 stays there,
    // which shows that the choice does not wrap round to the top.
    const struct {
        Qt::Key key;
        int report;
    } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Right, 3}, {Qt::Key_Down, 4},
                 {Qt::Key_Down, 4}, {Qt::Key_Up, 3},   {Qt::Key_Left, 2}};
    for (const auto& step : steps) {
        // The focus widget is asked for anew at each step, because the focus moves along with the
        // choice.
        QTest::keyClick(QApplication::focusWidget(), step.key);
        QCOMPARE(chosen(), step.report);
        QCOMPARE(QApplication::focusWidget()->objectName(),
                 QString::fromLatin1(Reports[step.report]));
        // Choosing by key does what the click does: the race list follows its row.
        const bool raceReport = step.report >= 1 && step.report <= 3;
        QCOMPARE(races->isVisible(), raceReport);
        if (raceReport)
            QCOMPARE(races->y(),
                     child<QRadioButton>(&window, QString::fromLatin1(Reports[step.report]))->y());
    }
}

// choice is a position in the offered buttons, and starts says whether opening the file or folder
// succeeds. Two copies make two files, so only the folder is offered and position 0 then means
// "Show in Folder" instead of "Open".
void TestPrintChoices::pdfConfirmationOffersOpenAndShowInFolder_data() {
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("choice"); // -1 OK
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QStringList>("offered");
    const QStringList both{"Open", "Show in Folder"};
    QTest::newRow("OK") << 1 << -1 << true << both;
    QTest::newRow("Open") << 1 << 0 << true << both;
    QTest::newRow("Show in Folder") << 1 << 1 << true << both;
    QTest::newRow("Open, no viewer") << 1 << 0 << false << both;
    QTest::newRow("two copies: the folder") << 2 << 0 << true << QStringList{"Show in Folder"};
}

void TestPrintChoices::pdfConfirmationOffersOpenAndShowInFolder() {
    QFETCH(int, copies);
    QFETCH(int, choice);
    QFETCH(bool, starts);
    QFETCH(QStringList, offered);
    QTemporaryDir dir;
    WindowFixture f(4, 6, 3);
    // The dialog and the printer service get the same folder, which is where the Printouts folder
    // is expected below.
    f.context.dir = dir.path();
    auto service = createQtPrinterService(dir.path());
    f.context.printers = service.get();
    RecordingDocumentLauncher launcher;
    launcher.succeeds = starts;
    f.context.launcher = &launcher;
    f.folderOpener.succeeds = starts;
    // The answer is set before printing, since the confirmation is asked for during the click on
    // Print.
    f.messages.choices = {choice};
    PrintWindow window(f.context);
    window.show();
    auto* list = child<QListWidget>(&window, QStringLiteral("lstPrinters"));
    list->setCurrentItem(list->findItems(PdfPrinterName, Qt::MatchExactly).value(0));
    // Highlighting a row in the list does not choose the printer; the Select button does.
    click(child<QToolButton>(&window, QStringLiteral("cmdSelect")));
    chooseReport(&window, "pairOption");
    // The count starts at 1, so two copies take one click.
    for (int c = 1; c < copies; ++c)
        click(child<SpinButton>(&window, QStringLiteral("copiesSpin"))->upButton());
    click(child<QToolButton>(&window, QStringLiteral("cmdPrint")));

    QCOMPARE(f.messages.offered, QList<QStringList>{offered});
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("Printouts"));
    // The name a single copy gets. The row with two copies never compares it, as its only button
    // opens the folder.
    const QString file = folder + QStringLiteral("/Schedule and Driver Index - copy 1 of 1.pdf");
    // The button is looked up by its text because its position differs between rows. OK gives an
    // empty action, so neither launcher may have been called.
    const QString action = choice < 0 ? QString() : offered.at(choice);
    QCOMPARE(launcher.opened, action == QLatin1String("Open") ? QStringList{file} : QStringList{});
    QCOMPARE(f.folderOpener.opened,
             action == QLatin1String("Show in Folder") ? QStringList{folder} : QStringList{});
    // When the chosen action fails, a second message follows the confirmation and gives the file's
    // path, so the user can still find it. In the other rows the confirmation stands alone.
    if (!starts && !action.isEmpty()) {
        QCOMPARE(f.messages.messages.size(), 2);
        QVERIFY2(f.messages.messages.last().text.contains(QDir::toNativeSeparators(file)),
                 qPrintable(f.messages.messages.last().text));
    } else {
        QCOMPARE(f.messages.messages.size(), 1);
    }
}

QTEST_MAIN(TestPrintChoices)
#include "tst_printchoices.moc"
