// The print options dialog, driven through its widgets with a recording printer.

#include "core/loader.h"
#include "fixtures.h"
#include "platform/messageservice.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "printing/printerservice.h"
#include "printing/recordingprinter.h"
#include "printing/reports.h"
#include "scoring/standings.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/print/previewwindow.h"
#include "ui/print/printwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tallomo;
using tallomo::test::child;

namespace {

// Collects a label's text each time it is painted, and whether its window
// showed the hourglass then.
class PaintedTexts : public QObject {
public:
    // The label becomes the filter's QObject parent as well as the watched object, so the filter
    // is deleted together with the label. That is why a test can create it with new and not delete
    // it, and why label_ stays valid for as long as the filter lives.
    explicit PaintedTexts(QLabel* label)
        : QObject(label)
        , label_(label) {
        label->installEventFilter(this);
    }
    QStringList texts;
    // Entry i belongs to entry i of texts, because eventFilter() appends to both lists in the same
    // branch. Clearing texts alone breaks that pairing, so compare busy before doing so, as
    // standingsBuiltOnceBeforePrinting() does.
    QList<bool> busy;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Repaints of an unchanged text are dropped, so the lists record changes of text and not
        // the number of paints. The isEmpty() test has to come first, since last() must not be
        // called on an empty list.
        if (event->type() == QEvent::Paint && (texts.isEmpty() || texts.last() != label_->text())) {
            texts << label_->text();
            const QWidget* window = label_->window();
            // WA_SetCursor is set while a widget has a cursor of its own. Once the window's cursor
            // is unset the flag is cleared, and the paint counts as not busy.
            busy << (window->testAttribute(Qt::WA_SetCursor) &&
                     window->cursor().shape() == Qt::WaitCursor);
        }
        // The event is passed on, not swallowed: returning true here would keep the label from
        // painting itself.
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel* label_;
};

// Puts a recording printer with three devices behind the dialog, so jobs, current printer and
// orientation can be read back without printing anything. A window built from the context has to
// be declared after the fixture, so that it is destroyed before the pool and printer it uses.
struct Fixture : test::WindowFixture {
    explicit Fixture(int races = 6, int members = 3)
        : WindowFixture(4, races, members)
        , printer({QStringLiteral("Office Laser"), QStringLiteral("Label Printer"),
                   QStringLiteral("Back Room")}) {
        // The context takes the printer's address. It is set in the constructor body because the
        // base class, which owns the context, is built before the printer member.
        context.printers = &printer;
    }
    RecordingPrinter printer;
};

// Clicks a button; an option button on its round indicator, where it takes clicks.
void clickOn(QWidget* widget) {
    // Inside a helper QVERIFY records the failure and returns from the helper alone; the calling
    // test carries on with its next line. It keeps a null widget from reaching the mouse calls
    // below.
    QVERIFY(widget);
    // Without a position QTest clicks the middle of the widget, and on a wide option button that
    // can lie past the caption. Eight pixels from the left edge at half height lands on the
    // indicator.
    if (qobject_cast<QRadioButton*>(widget))
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(8, widget->height() / 2));
    else
        QTest::mouseClick(widget, Qt::LeftButton);
}

// Finds the copies control by its object name. The tests click its upButton() or downButton() and
// not the control itself, as the two arrows are separate widgets.
SpinButton* spin(QWidget* window) {
    return child<SpinButton>(window, QStringLiteral("copiesSpin"));
}

} // namespace

// The tests work the dialog as a user would, finding controls by object name, and then read the
// outcome from the labels, the recorded jobs and the recorded messages. A slot ending in _data
// fills the table for the slot of the same name, which then runs once per row with a fresh window.
class TestPrintWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this once before the first test function, so the style is in place before any
    // dialog is built.
    void initTestCase() { test::applyTestStyle(); }
    void opens_data();
    void opens();
    void layout_data();
    void layout();
    void optionGroupMovesRaceList();
    void eachReportOpensOnItsRace_data();
    void eachReportOpensOnItsRace();
    void copiesStayWithinLimits();
    void selectWithoutSelection();
    void selectTakesPrinterAndOrientation();
    void printsOneJobPerCopy();
    void standingsBuiltOnceBeforePrinting();
    void nothingToPrint_data();
    void nothingToPrint();
    void printerErrorIsReported();
    void pdfPrinterSaysWhereFilesWent();
    void previewShowsPages();
    void copiesArrowsAreEasyToHit();
    void opensOnTheCurrentPrinter();
    void acceptedJobsAreConfirmed();
    void previewPrintsAndFitsTheScreen();
    void screenshots();
    void reportScreenshots();
};

void TestPrintWindow::opens_data() {
    QTest::addColumn<int>("races");
    // LastResultRace counts from 0, with -1 for no results yet, so 4 means race 5. The selected
    // race is an index in the combo box, where -1 means that nothing is selected.
    QTest::addColumn<int>("lastResultRace");
    QTest::addColumn<int>("selectedRace");
    QTest::newRow("no results: the first race") << 6 << -1 << 0;
    QTest::newRow("results up to race 5: race 5") << 6 << 4 << 4;
    QTest::newRow("empty schedule: no race") << 0 << -1 << -1;
    // With 3 races the valid indexes are 0 to 2. A last result of 5 lies past them, so the dialog
    // has to settle on 2 instead of leaving the list without a selection.
    QTest::newRow("results past a shortened schedule: its last race") << 3 << 5 << 2;
}

void TestPrintWindow::opens() {
    QFETCH(int, races);
    QFETCH(int, lastResultRace);
    QFETCH(int, selectedRace);
    Fixture f(races);
    // Pool and printer are prepared before the window is constructed, because the checks below
    // look at the dialog as it first appears, before any click.
    f.pool->LastResultRace = static_cast<qint16>(lastResultRace);
    f.printer.setCurrentPrinter(1);
    PrintWindow window(f.context);
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Tallomo Print Options"));

    auto* races_ = child<QComboBox>(&window, QStringLiteral("cmbRaces"));
    QVERIFY(races_);
    QCOMPARE(races_->count(), races);
    QCOMPARE(races_->currentIndex(), selectedRace);
    if (races > 0)
        QCOMPARE(races_->itemText(races - 1), QStringLiteral("Race %1").arg(races));
    // The list is filled and has its race chosen while still hidden; it comes up when a report
    // that needs a race is picked. This check means something only after show(), since a child of
    // a hidden window is not visible either.
    QVERIFY(!races_->isVisible());
    QVERIFY(!child<QWidget>(&window, QStringLiteral("infoPanel"))->isVisible());
    QCOMPARE(child<QLabel>(&window, QStringLiteral("copiesPanel"))->text(), QStringLiteral("1"));
    // No report is preselected, so pressing Print straight away has nothing to print; the first
    // row of nothingToPrint_data() covers that case.
    for (const char* name :
         {"pairOption", "optEntry", "prdOption", "rsltOption", "standOption", "optOrientation1"}) {
        auto* option = child<QRadioButton>(&window, QString::fromLatin1(name));
        QVERIFY2(option && !option->isChecked(), name);
    }
    // The current printer's orientation is shown: portrait.
    QVERIFY(child<QRadioButton>(&window, QStringLiteral("optOrientation0"))->isChecked());
    QCOMPARE(child<QRadioButton>(&window, QStringLiteral("pairOption"))->text(),
             QStringLiteral(" Schedule/Driver Index"));

    auto* printers = child<QListWidget>(&window, QStringLiteral("lstPrinters"));
    QVERIFY(printers);
    QCOMPARE(printers->count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(printers->item(i)->text(), f.printer.deviceName(i));
        // Each entry carries its device's position in the printer service. Select goes by this
        // number, which selectTakesPrinterAndOrientation() proves by changing it.
        QCOMPARE(printers->item(i)->data(Qt::UserRole).toInt(), i);
    }
    // The current printer's entry is selected, as it looks.
    QCOMPARE(printers->selectedItems(), QList<QListWidgetItem*>{printers->item(1)});
    auto* current = child<QLabel>(&window, QStringLiteral("lblSelectedPrinter"));
    QCOMPARE(current->text(), QStringLiteral("Label Printer"));
    // White on blue in a single border.
    QCOMPARE(current->frameShape(), QFrame::Box);
    QCOMPARE(current->lineWidth(), 1);
    // Qt fills a child label with its palette's Window colour when autoFillBackground is on.
    // Without it the blue would be set in the palette but not show behind the white text.
    QVERIFY(current->autoFillBackground());
    QCOMPARE(current->palette().color(QPalette::WindowText), QColor(Qt::white));
    const QColor back = current->palette().color(QPalette::Window);
    // Accepts a range of strong blues in place of one exact shade: (0, 0, 128) passes, while (64,
    // 0, 128) fails on its red part.
    QVERIFY(back.blue() > 127 && back.red() < 64 && back.green() < 64);
    QVERIFY(f.messages.messages.isEmpty());
}

void TestPrintWindow::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // A twip is 1/1440 of an inch. layout() converts each rectangle with twipsRect() before
    // comparing it with the widget's geometry in pixels.
    QTest::addColumn<QRect>(
        "twipsGeometry"); // within frmReports, or frmOrientation for the orientation
    QTest::addColumn<bool>("centred");
    // The control's name serves as the row's tag too, so a failing row tells which control is off.
    // The caption is compared exactly, including the leading space of the report options; centred
    // is looked at for labels alone.
    auto row = [](const char* name, const char* caption, int left, int top, int width, int height,
                  bool centred = false) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption)
                            << QRect(left, top, width, height) << centred;
    };
    row("lblChooseOptions", "Choose Print Option(s)", 120, 120, 5796, 252, true);
    row("pairOption", " Schedule/Driver Index", 200, 384, 2796, 252);
    row("optEntry", " Entry Form", 200, 684, 2796, 252);
    row("prdOption", " Predictions Listing", 200, 972, 2196, 252);
    row("rsltOption", " Results Listing", 204, 1260, 2292, 252);
    row("standOption", " Pool Standings", 204, 1548, 2292, 252);
    // The top of 972 is that of prdOption, the place where the hidden list rests when the dialog
    // opens. Choosing a report moves it to that report's row, as optionGroupMovesRaceList()
    // checks.
    row("cmbRaces", "", 2160, 972, 3720, 288);
    row("linOptions", "", 0, 1824, 5940, 0);
    row("lblCopies", "Copies:", 216, 2100, 732, 252);
    row("copiesPanel", "1", 360, 2340, 372, 252, true);
    row("copiesSpin", "", 360, 2580, 372, 504);
    row("frmOrientation", "Orientation", 1056, 2064, 1788, 876);
    row("optOrientation0", "Portrait", 192, 288, 1452, 252);
    row("optOrientation1", "Landscape", 192, 576, 1452, 252);
    row("lblSelectPrinter", "Select Printer", 2880, 1872, 2028, 252, true);
    row("lstPrinters", "", 2880, 2160, 2028, 816);
    row("cmdSelect", "Select", 4944, 2400, 876, 300);
    row("infoPanel", "", 48, 3120, 5868, 492, true);
    row("lblCurrentPrinter", "Current Printer", 1632, 3648, 2652, 252, true);
    // The caption is the name of the fixture's first device, since this test leaves the current
    // printer as the fixture sets it up.
    row("lblSelectedPrinter", "Office Laser", 1632, 3984, 2652, 300, true);
    row("cmdPrint", "Print", 48, 3696, 852, 900);
    row("cmdCancel", "Cancel", 5040, 3672, 852, 900);
}

void TestPrintWindow::layout() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twipsGeometry);
    QFETCH(bool, centred);
    Fixture f;
    PrintWindow window(f.context);
    window.show();
    auto* control = child<QWidget>(&window, name);
    QVERIFY(control);
    // The two orientation buttons sit inside frmOrientation and the other controls in frmReports.
    // The expected rectangles are relative to these parents, so a control under the wrong parent
    // could match its numbers and still appear elsewhere.
    const QString parent = name.startsWith(QStringLiteral("optOrientation"))
                               ? QStringLiteral("frmOrientation")
                               : QStringLiteral("frmReports");
    QCOMPARE(control->parentWidget()->objectName(), parent);
    const QRect expected = twipsRect(twipsGeometry.x(), twipsGeometry.y(), twipsGeometry.width(),
                                     twipsGeometry.height());
    if (twipsGeometry.height() == 0) {
        // A line: where it starts and how long it is; it needs a pixel or two to show.
        QCOMPARE(control->x(), expected.x());
        QCOMPARE(control->y(), expected.y());
        QCOMPARE(control->width(), expected.width());
    } else {
        QCOMPARE(control->geometry(), expected);
    }
    // QAbstractButton covers both the option buttons and the tool buttons. Controls of other
    // kinds, such as the race list and the printer list, have no caption to compare and pass
    // through with their empty one unread.
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), caption);
        // Masking the alignment gives a flags value, while QCOMPARE wants two operands of one
        // type; hence the conversion to bool.
        QCOMPARE(bool(label->alignment() & Qt::AlignHCenter), centred);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QCOMPARE(button->text(), caption);
    } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
        QCOMPARE(frame->title(), caption);
    }

    // The frame under the controls fills the window.
    auto* frame = child<QWidget>(&window, QStringLiteral("frmReports"));
    // As the frame starts at the window's top left corner and has its size, positions within
    // frmReports are also positions within the window.
    QCOMPARE(frame->geometry(), window.rect());
    // Every control shows whole inside its frame.
    QVERIFY(control->parentWidget()->rect().contains(control->geometry()));
}

void TestPrintWindow::copiesArrowsAreEasyToHit() {
    Fixture f;
    PrintWindow window(f.context);
    window.show();
    // The casts give both arrows the same pointer type, so that the braced list can be looped
    // over. Both are measured in the shown window, after the layout has given them their final
    // size.
    for (QWidget* arrow : {static_cast<QWidget*>(spin(&window)->upButton()),
                           static_cast<QWidget*>(spin(&window)->downButton())}) {
        QVERIFY2(arrow->height() >= 16 && arrow->width() >= 16,
                 qPrintable(QStringLiteral("%1 x %2").arg(arrow->width()).arg(arrow->height())));
    }
}

void TestPrintWindow::opensOnTheCurrentPrinter() {
    // The printer keeps landscape from an earlier opening of the dialog.
    Fixture f;
    f.printer.setCurrentPrinter(2);
    // Orientation 1 is portrait and 2 is landscape. It is set after the printer, because a change
    // of printer can bring another orientation with it, as selectTakesPrinterAndOrientation()
    // shows.
    f.printer.setOrientation(2);
    PrintWindow window(f.context);
    window.show();
    QVERIFY(child<QRadioButton>(&window, QStringLiteral("optOrientation1"))->isChecked());
    QVERIFY(!child<QRadioButton>(&window, QStringLiteral("optOrientation0"))->isChecked());
    // Select takes the entry that looks selected, without a click on it.
    clickOn(child<QToolButton>(&window, QStringLiteral("cmdSelect")));
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(f.printer.currentPrinter(), 2);
    // Selecting the printer that is already current must leave its landscape setting alone and not
    // fall back to portrait.
    QCOMPARE(f.printer.orientation(), 2);
    QCOMPARE(child<QLabel>(&window, QStringLiteral("lblSelectedPrinter"))->text(),
             QStringLiteral("Back Room"));
}

void TestPrintWindow::eachReportOpensOnItsRace_data() {
    QTest::addColumn<int>("races");
    // The two expected columns are indexes in the race list. The listings use the last result
    // itself and the entry form the race after it, both kept within the schedule: with 6 races and
    // a last result of 1, the listings open on 1 and the form on 2. With a last result of 5 the
    // form would need 6, so it stays on 5; with -1 the listings are raised to 0.
    QTest::addColumn<int>("lastResultRace");
    QTest::addColumn<int>("entryForm");
    QTest::addColumn<int>("listings");
    QTest::newRow("no results: the first race for both") << 6 << -1 << 0 << 0;
    QTest::newRow("results up to race 2: the form for race 3") << 6 << 1 << 2 << 1;
    QTest::newRow("season complete: its last race for both") << 6 << 5 << 5 << 5;
    QTest::newRow("results past a shortened schedule: its last race") << 3 << 5 << 2 << 2;
}

// The entry form is for the race members are about to pick, the listings for
// the race last run; a race the user chose stays chosen.
void TestPrintWindow::eachReportOpensOnItsRace() {
    QFETCH(int, races);
    QFETCH(int, lastResultRace);
    QFETCH(int, entryForm);
    QFETCH(int, listings);
    Fixture f(races);
    f.pool->LastResultRace = static_cast<qint16>(lastResultRace);
    PrintWindow window(f.context);
    window.show();
    auto* list = child<QComboBox>(&window, QStringLiteral("cmbRaces"));
    auto* entry = child<QRadioButton>(&window, QStringLiteral("optEntry"));
    auto* results = child<QRadioButton>(&window, QStringLiteral("rsltOption"));
    auto* predictions = child<QRadioButton>(&window, QStringLiteral("prdOption"));
    QVERIFY(list && entry && results && predictions);
    // Until the user picks a race, the list has to follow the report back and forth. The return to
    // the entry form at the end shows that the dialog's own moves of the list are not taken for a
    // choice by the user.
    clickOn(entry);
    QCOMPARE(list->currentIndex(), entryForm);
    clickOn(results);
    QCOMPARE(list->currentIndex(), listings);
    clickOn(predictions);
    QCOMPARE(list->currentIndex(), listings);
    clickOn(entry);
    QCOMPARE(list->currentIndex(), entryForm);

    list->setFocus();
    // A key press reaches the list the way a user's choice does, which setCurrentIndex() would
    // not. In the row with results up to race 2, the reports would open on 2 and 1, so finding 0
    // after both clicks shows that the choice was kept.
    QTest::keyClick(list, Qt::Key_Home);
    clickOn(results);
    QCOMPARE(list->currentIndex(), 0);
    clickOn(entry);
    QCOMPARE(list->currentIndex(), 0);
}

void TestPrintWindow::optionGroupMovesRaceList() {
    Fixture f;
    PrintWindow window(f.context);
    window.show();
    auto* races = child<QComboBox>(&window, QStringLiteral("cmbRaces"));
    auto* entry = child<QRadioButton>(&window, QStringLiteral("optEntry"));
    auto* results = child<QRadioButton>(&window, QStringLiteral("rsltOption"));
    auto* predictions = child<QRadioButton>(&window, QStringLiteral("prdOption"));
    auto* standings = child<QRadioButton>(&window, QStringLiteral("standOption"));
    auto* schedule = child<QRadioButton>(&window, QStringLiteral("pairOption"));
    QVERIFY(races && entry && results && predictions && standings && schedule);
    // Remembered to show later that the list moves up and down with the chosen report but keeps
    // its horizontal place.
    const int left = races->x();

    clickOn(entry);
    QVERIFY(races->isVisible());
    // The two y values can be compared directly because the list and the option buttons share the
    // parent frmReports.
    QCOMPARE(races->y(), entry->y());
    // The user's own choice, by keys on the closed list.
    races->setFocus();
    // Home first makes the outcome independent of the race the list opened on: from index 0, three
    // Down keys lead to index 3.
    QTest::keyClick(races, Qt::Key_Home);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(races, Qt::Key_Down);
    QCOMPARE(races->currentIndex(), 3);

    clickOn(results);
    QVERIFY(!entry->isChecked() && results->isChecked());
    QVERIFY(races->isVisible());
    QCOMPARE(races->y(), results->y());
    QCOMPARE(races->x(), left);
    QCOMPARE(races->currentIndex(), 3);

    clickOn(predictions);
    QCOMPARE(races->y(), predictions->y());

    // The standings need no race, so the list disappears. Its index has to survive being hidden:
    // the entry form chosen next must show index 3 again.
    clickOn(standings);
    QVERIFY(!races->isVisible());
    QVERIFY(standings->isChecked() && !results->isChecked() && !predictions->isChecked());

    clickOn(entry);
    QVERIFY(races->isVisible());
    QCOMPARE(races->y(), entry->y());
    QCOMPARE(races->currentIndex(), 3);

    clickOn(schedule);
    QVERIFY(!races->isVisible());
    QVERIFY(schedule->isChecked() && !entry->isChecked());
}

void TestPrintWindow::copiesStayWithinLimits() {
    Fixture f;
    PrintWindow window(f.context);
    window.show();
    auto* panel = child<QLabel>(&window, QStringLiteral("copiesPanel"));
    SpinButton* copies = spin(&window);
    QVERIFY(panel && copies);

    // The count starts at its lower limit of 1, so the first click down changes nothing. Fourteen
    // clicks up then reach the upper limit, 1 + 14 = 15.
    clickOn(copies->downButton());
    QCOMPARE(window.CopyCount, qint16(1));
    QCOMPARE(panel->text(), QStringLiteral("1"));
    for (int i = 0; i < 14; ++i)
        clickOn(copies->upButton());
    QCOMPARE(window.CopyCount, qint16(15));
    QCOMPARE(panel->text(), QStringLiteral("15"));
    clickOn(copies->upButton());
    clickOn(copies->upButton());
    QCOMPARE(window.CopyCount, qint16(15));
    QCOMPARE(panel->text(), QStringLiteral("15"));
    // A single click down has to show 14 at once. If the two clicks beyond the limit had been
    // counted behind the display, the count would go from 17 to 16 and the panel would not move.
    clickOn(copies->downButton());
    QCOMPARE(panel->text(), QStringLiteral("14"));
    QCOMPARE(window.CopyCount, qint16(14));
}

void TestPrintWindow::selectWithoutSelection() {
    Fixture f;
    // Starting on the last printer makes a wrong fallback visible: had Select taken the first
    // entry for want of a selection, the current printer would now be 0.
    f.printer.setCurrentPrinter(2);
    PrintWindow window(f.context);
    window.show();
    // clearSelection() leaves the list's current item where it was. Select therefore has to go by
    // the selection, or it would take an entry that no longer looks chosen.
    child<QListWidget>(&window, QStringLiteral("lstPrinters"))->clearSelection();
    clickOn(child<QToolButton>(&window, QStringLiteral("cmdSelect")));
    QCOMPARE(f.messages.messages.size(), 1);
    const auto& message = f.messages.messages.first();
    QCOMPARE(message.icon, RecordingMessageService::Icon::Exclamation);
    QCOMPARE(message.title, QStringLiteral("Select Printer !"));
    QCOMPARE(message.text,
             QStringLiteral("Select a printer from the list before pressing Select !"));
    QCOMPARE(f.printer.currentPrinter(), 2);
    QCOMPARE(child<QLabel>(&window, QStringLiteral("lblSelectedPrinter"))->text(),
             QStringLiteral("Back Room"));
    QCOMPARE(f.printer.orientation(), 1);
}

void TestPrintWindow::selectTakesPrinterAndOrientation() {
    Fixture f;
    // Gives the second printer landscape while another is current. Selecting it has to bring that
    // orientation into the option buttons as well.
    f.printer.setPrinterOrientation(1, 2);
    PrintWindow window(f.context);
    window.show();
    auto* list = child<QListWidget>(&window, QStringLiteral("lstPrinters"));
    auto* select = child<QToolButton>(&window, QStringLiteral("cmdSelect"));
    auto* portrait = child<QRadioButton>(&window, QStringLiteral("optOrientation0"));
    auto* landscape = child<QRadioButton>(&window, QStringLiteral("optOrientation1"));
    auto* current = child<QLabel>(&window, QStringLiteral("lblSelectedPrinter"));

    // An item view takes its mouse events on the viewport, and visualItemRect() is given in the
    // viewport's coordinates, so both the target and the position have to refer to it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    clickOn(select);
    QCOMPARE(f.printer.currentPrinter(), 1);
    QCOMPARE(current->text(), QStringLiteral("Label Printer"));
    QVERIFY(landscape->isChecked() && !portrait->isChecked());
    QCOMPARE(f.printer.orientation(), 2);

    // The orientation buttons act on the current printer at once, with no further press of Select.
    clickOn(portrait);
    QCOMPARE(f.printer.orientation(), 1);
    QVERIFY(!landscape->isChecked());
    clickOn(landscape);
    QCOMPARE(f.printer.orientation(), 2);
    // Later jobs go to that printer in that orientation.
    clickOn(child<QRadioButton>(&window, QStringLiteral("pairOption")));
    clickOn(child<QToolButton>(&window, QStringLiteral("cmdPrint")));
    QCOMPARE(f.printer.jobs.size(), 1);
    QCOMPARE(f.printer.jobs.first().printer, QStringLiteral("Label Printer"));
    QCOMPARE(f.printer.jobs.first().orientation, 2);

    // The entry's stored position chooses the printer, not its row.
    list->item(2)->setData(Qt::UserRole, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(2)).center());
    clickOn(select);
    QCOMPARE(f.printer.currentPrinter(), 0);
    QCOMPARE(current->text(), QStringLiteral("Office Laser"));
    QVERIFY(portrait->isChecked());
    QVERIFY(f.messages.messages.isEmpty());
}

void TestPrintWindow::printsOneJobPerCopy() {
    Fixture f;
    PrintWindow window(f.context);
    window.show();
    auto* info = child<QLabel>(&window, QStringLiteral("infoPanel"));
    QStringList captions;
    // The hook runs as a job ends, while Print is still busy with its copies. It is the moment to
    // see which caption the panel shows for that copy, since the panel is hidden again once
    // printing is over.
    f.printer.onEndDoc = [&](const PrintJob&) {
        captions << (info->isVisible() ? info->text() : QStringLiteral("(hidden)"));
    };
    clickOn(child<QRadioButton>(&window, QStringLiteral("optEntry")));
    // The race is set after the report is chosen, because choosing a report can itself move the
    // list to that report's default race.
    child<QComboBox>(&window, QStringLiteral("cmbRaces"))->setCurrentIndex(1);
    clickOn(spin(&window)->upButton());
    clickOn(spin(&window)->upButton());
    clickOn(child<QToolButton>(&window, QStringLiteral("cmdPrint")));

    QCOMPARE(f.printer.jobs.size(), 3);
    QCOMPARE(captions, (QStringList{QStringLiteral("Now printing copy 1 of 3"),
                                    QStringLiteral("Now printing copy 2 of 3"),
                                    QStringLiteral("Now printing copy 3 of 3")}));
    for (int k = 0; k < 3; ++k) {
        const PrintJob& job = f.printer.jobs.at(k);
        QVERIFY(job.ended);
        QCOMPARE(job.textLines().at(0),
                 QStringLiteral("                 1996 Stock Car Entry Form"));
        QVERIFY(job.textLines().at(2).endsWith(
            QStringLiteral("Predictions for Race 2 - Sunday, Feb 25 1996")));
        // The title gives the race's number followed by its name. In this pool the name of the
        // second race is also "Race 2", so the text appears twice. Copies are counted from 1,
        // hence k + 1.
        QCOMPARE(job.title, QStringLiteral("Entry Form - Race 2 Race 2 - copy %1 of 3").arg(k + 1));
        QCOMPARE(job.printer, QStringLiteral("Office Laser"));
    }
    // This printer reports no job numbers, so the panel has nothing left to say and is hidden.
    // With numbers it stays up, as in acceptedJobsAreConfirmed().
    QVERIFY(!info->isVisible());
    // The dialog stays open with all its settings.
    QVERIFY(window.isVisible());
    QCOMPARE(window.CopyCount, qint16(3));
    QCOMPARE(child<QLabel>(&window, QStringLiteral("copiesPanel"))->text(), QStringLiteral("3"));
    QVERIFY(child<QRadioButton>(&window, QStringLiteral("optEntry"))->isChecked());
    auto* races = child<QComboBox>(&window, QStringLiteral("cmbRaces"));
    QVERIFY(races->isVisible());
    QCOMPARE(races->currentIndex(), 1);
    QVERIFY(f.messages.messages.isEmpty());
}

void TestPrintWindow::standingsBuiltOnceBeforePrinting() {
    Fixture f(6, 3);
    f.pool->LastResultRace = 1;
    // Marks the standings table as not built, so the first Print has to build it. With the flag
    // already true the sorting step, and its message, would not come up.
    f.standings->StandingsBuilt = FlagFalse;
    PrintWindow window(f.context);
    window.show();
    auto* info = child<QLabel>(&window, QStringLiteral("infoPanel"));
    // Paint events come to a window that is on screen. Waiting here keeps the event filter from
    // missing the first texts because the window was not exposed yet.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* painted = new PaintedTexts(info);
    clickOn(child<QRadioButton>(&window, QStringLiteral("standOption")));
    clickOn(spin(&window)->upButton());
    clickOn(child<QToolButton>(&window, QStringLiteral("cmdPrint")));
    QCOMPARE(f.standings->StandingsBuilt, FlagTrue);
    // The sorting text appears once although two copies are printed, so the table is built ahead
    // of the loop over the copies. The texts are taken from paints, which proves that each one
    // reached the screen before the work it announces was over.
    QCOMPARE(painted->texts, (QStringList{QStringLiteral("Sorting pool members ..."),
                                          QStringLiteral("Now printing copy 1 of 2"),
                                          QStringLiteral("Now printing copy 2 of 2")}));
    // The hourglass while the table is built, the normal pointer again for the copies.
    QCOMPARE(painted->busy, (QList<bool>{true, false, false}));
    QCOMPARE(f.printer.jobs.size(), 2);
    // As of the last raced race: race 2 of 6, so a centred race title.
    QVERIFY(f.printer.jobs.at(0).textLines().at(2).endsWith(
        QStringLiteral("Race # 2 : Race 2 - Sunday, Feb 25 1996")));
    // One line for each of the fixture's 3 members, and 7 other lines on the page.
    QCOMPARE(f.printer.jobs.at(0).pages.at(0).lines.size(), 7 + 3);

    // The first run's sorting text has to go, or the check below would find it again. The second
    // Print uses the table already built and adds its two copies, which makes 2 + 2 = 4 jobs.
    painted->texts.clear();
    clickOn(child<QToolButton>(&window, QStringLiteral("cmdPrint")));
    QVERIFY(!painted->texts.contains(QStringLiteral("Sorting pool members ...")));
    QCOMPARE(f.printer.jobs.size(), 4);
}

void TestPrintWindow::nothingToPrint_data() {
    QTest::addColumn<int>("races");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("message"); // the start of the message, empty for none
    QTest::newRow("no option chosen") << 6 << QString() << QString();
    // This row relies on the fixture's pool starting without results, as nothingToPrint() does not
    // set LastResultRace.
    QTest::newRow("standings before any results")
        << 6 << QStringLiteral("standOption") << QStringLiteral("No race has results yet");
    QTest::newRow("entry form without a schedule")
        << 0 << QStringLiteral("optEntry") << QStringLiteral("The schedule has no races yet");
    QTest::newRow("predictions without a schedule")
        << 0 << QStringLiteral("prdOption") << QStringLiteral("The schedule has no races yet");
    QTest::newRow("results without a schedule")
        << 0 << QStringLiteral("rsltOption") << QStringLiteral("The schedule has no races yet");
}

void TestPrintWindow::nothingToPrint() {
    QFETCH(int, races);
    QFETCH(QString, option);
    QFETCH(QString, message);
    Fixture f(races);
    PrintWindow window(f.context);
    window.show();
    if (!option.isEmpty())
        clickOn(child<QRadioButton>(&window, option));
    clickOn(child<QToolButton>(&window, QStringLiteral("cmdPrint")));
    // The two checks differ: the first would catch a finished job, the second one that was begun
    // and left open. The dialog has to find out that there is nothing to print before it starts a
    // job.
    QVERIFY(f.printer.jobs.isEmpty());
    QVERIFY(!f.printer.jobOpen());
    QVERIFY(!child<QWidget>(&window, QStringLiteral("infoPanel"))->isVisible());
    if (message.isEmpty()) {
        QVERIFY(f.messages.messages.isEmpty());
    } else {
        QCOMPARE(f.messages.messages.size(), 1);
        QVERIFY2(f.messages.messages.first().text.startsWith(message),
                 qPrintable(f.messages.messages.first().text));
        QCOMPARE(f.messages.messages.first().title, MessageTitle);
    }
    QVERIFY(window.isVisible());
}

void TestPrintWindow::printerErrorIsReported() {
    Fixture f;
    f.printer.failWith = QStringLiteral("The printer \"Office Laser\" is not ready.");
    PrintWindow window(f.context);
    window.show();
    int attempts = 0;
    f.printer.onEndDoc = [&](const PrintJob&) { ++attempts; };
    clickOn(child<QRadioButton>(&window, QStringLiteral("pairOption")));
    // Two clicks ask for three copies, so a dialog that went on after the failure would leave more
    // than one message.
    for (int i = 0; i < 2; ++i)
        clickOn(spin(&window)->upButton());
    clickOn(child<QToolButton>(&window, QStringLiteral("cmdPrint")));
    // The first failing copy stops the rest.
    QCOMPARE(f.messages.messages.size(), 1);
    QCOMPARE(f.messages.messages.first().icon, RecordingMessageService::Icon::Exclamation);
    QCOMPARE(f.messages.messages.first().text, f.printer.failWith);
    QVERIFY(f.printer.jobs.isEmpty());
    QVERIFY(!child<QWidget>(&window, QStringLiteral("infoPanel"))->isVisible());
    QVERIFY(window.isVisible());

    // With the fault gone, the same dialog prints all three copies: the failure neither reset the
    // count nor left a job open that blocks the next one. The messages are emptied so that the
    // last check sees just this run.
    f.printer.failWith.clear();
    f.messages.clear();
    clickOn(child<QToolButton>(&window, QStringLiteral("cmdPrint")));
    QCOMPARE(f.printer.jobs.size(), 3);
    QVERIFY(f.messages.messages.isEmpty());
}

void TestPrintWindow::pdfPrinterSaysWhereFilesWent() {
    QTemporaryDir dir;
    Fixture f;
    f.context.dir = dir.path();
    auto service = createQtPrinterService(dir.path());
    // The printer service is exchanged before the window is built, because the dialog reads its
    // printer list when it opens. The window is declared after the service and so is destroyed
    // first.
    f.context.printers = service.get();
    PrintWindow window(f.context);
    window.show();
    auto* list = child<QListWidget>(&window, QStringLiteral("lstPrinters"));
    // The PDF printer is looked up by name, since its row depends on what other printers the
    // service lists.
    const auto found = list->findItems(PdfPrinterName, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    // In a list with single selection this also selects the entry, which is what Select looks at.
    list->setCurrentItem(found.first());
    clickOn(child<QToolButton>(&window, QStringLiteral("cmdSelect")));
    QCOMPARE(child<QLabel>(&window, QStringLiteral("lblSelectedPrinter"))->text(), PdfPrinterName);

    clickOn(child<QRadioButton>(&window, QStringLiteral("pairOption")));
    clickOn(child<QToolButton>(&window, QStringLiteral("cmdPrint")));
    // The messages show paths the way the platform writes them, so the expected text is converted
    // as well; on Windows the slashes become backslashes.
    const QString folder =
        QDir::toNativeSeparators(QDir(dir.path()).filePath(QStringLiteral("Printouts")));
    const QString one = QDir::toNativeSeparators(
        folder + QStringLiteral("/Schedule and Driver Index - copy 1 of 1.pdf"));
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("The printout was saved as a PDF file:\n\n") + one});
    QVERIFY(QFileInfo::exists(one));

    f.messages.clear();
    clickOn(child<QRadioButton>(&window, QStringLiteral("rsltOption")));
    clickOn(spin(&window)->upButton());
    clickOn(child<QToolButton>(&window, QStringLiteral("cmdPrint")));
    // A single file is named with its full path. For several, the folder is given once and the
    // bare file names follow, one to a line, in the order of the copies.
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("The printouts were saved as PDF files in the folder\n") +
                         folder +
                         QStringLiteral(":\n\nResults Listing - Race 1 Race 1 - copy 1 of 2.pdf\n"
                                        "Results Listing - Race 1 Race 1 - copy 2 of 2.pdf")});
}

void TestPrintWindow::previewShowsPages() {
    Fixture f(6, 120);
    f.pool->LastResultRace = 0;
    PrintWindow window(f.context);
    window.show();
    clickOn(child<QRadioButton>(&window, QStringLiteral("standOption")));
    // Stays at -1 if the preview does not open, so the page check fails in that case instead of
    // passing on a plausible number.
    int pages = -1;
    QStringList shown;
    // Has to be set up before Preview is clicked: the click runs the preview's modal loop and
    // returns once the preview is closed, so what happens inside the preview must come from this
    // callback.
    test::whenModalOpens([&](QWidget* modal) {
        auto* preview = qobject_cast<PreviewWindow*>(modal);
        QVERIFY(preview);
        pages = preview->pageCount();
        auto* label = child<QLabel>(preview, QStringLiteral("lblPage"));
        shown << label->text();
        clickOn(child<QToolButton>(preview, QStringLiteral("cmdNext")));
        shown << label->text();
        // From page 2 the first of these clicks reaches page 3 and the second has nowhere to go.
        // Previous then leads to page 2, which shows that the extra click was not counted.
        clickOn(child<QToolButton>(preview, QStringLiteral("cmdNext")));
        clickOn(child<QToolButton>(preview, QStringLiteral("cmdNext")));
        shown << label->text();
        clickOn(child<QToolButton>(preview, QStringLiteral("cmdPrevious")));
        shown << label->text();
    });
    clickOn(child<QToolButton>(&window, QStringLiteral("cmdPreview")));
    QCOMPARE(pages, 3); // 120 members: 50, 50 and 20 lines
    QCOMPARE(shown, (QStringList{QStringLiteral("Page 1 of 3"), QStringLiteral("Page 2 of 3"),
                                 QStringLiteral("Page 3 of 3"), QStringLiteral("Page 2 of 3")}));
    // The preview builds the standings table just as Print does, and leaves it ready for later.
    QCOMPARE(f.standings->StandingsBuilt, FlagTrue);
    // Nothing went to the printer.
    QVERIFY(f.printer.jobs.isEmpty());
    QVERIFY(!f.printer.jobOpen());

    // Without a report chosen there is nothing to show, and the user is told so.
    PrintWindow fresh(f.context);
    fresh.show();
    bool opened = false;
    test::whenModalOpens([&](QWidget*) { opened = true; }, 300);
    clickOn(child<QToolButton>(&fresh, QStringLiteral("cmdPreview")));
    QCOMPARE(
        f.messages.texts(),
        QStringList{QStringLiteral("Choose the report to preview from the print options first.")});
    // The wait is longer than the 300 passed to whenModalOpens() above, so a preview that came up
    // late would still set opened before it is checked. It also keeps opened alive while the
    // callback may yet run.
    QTest::qWait(350);
    QVERIFY(!opened);
}

void TestPrintWindow::acceptedJobsAreConfirmed() {
    Fixture f;
    f.printer.acceptAsJob = 42; // a queue that numbers the jobs it takes from 42 on
    PrintWindow window(f.context);
    window.show();
    clickOn(child<QRadioButton>(&window, QStringLiteral("pairOption")));
    clickOn(child<QToolButton>(&window, QStringLiteral("cmdPrint")));
    auto* info = child<QLabel>(&window, QStringLiteral("infoPanel"));
    QVERIFY(info->isVisible());
    QCOMPARE(info->text(), QStringLiteral("Sent to Office Laser as job 42"));
    QVERIFY(f.messages.messages.isEmpty());

    // The count goes from 1 to 3, and the queue continues after 42, which gives 43, 44 and 45.
    // Several jobs are listed with commas and a final "and".
    clickOn(spin(&window)->upButton());
    clickOn(spin(&window)->upButton());
    clickOn(child<QToolButton>(&window, QStringLiteral("cmdPrint")));
    QCOMPARE(info->text(), QStringLiteral("Sent to Office Laser as jobs 43, 44 and 45"));
}

void TestPrintWindow::previewPrintsAndFitsTheScreen() {
    Fixture f;
    PrintWindow window(f.context);
    window.show();
    clickOn(child<QRadioButton>(&window, QStringLiteral("pairOption")));
    QRect previewFrame;
    QRect screen;
    test::whenModalOpens([&](QWidget* modal) {
        // Geometry and screen are copied out while the preview exists; after the click on
        // cmdPreview returns it may be gone. The frame geometry includes the title bar, and the
        // available geometry leaves out areas such as a taskbar.
        previewFrame = modal->frameGeometry();
        screen = modal->screen()->availableGeometry();
        clickOn(child<QToolButton>(modal, QStringLiteral("cmdPrint")));
    });
    clickOn(child<QToolButton>(&window, QStringLiteral("cmdPreview")));
    // If the callback had not run, both rectangles would still be null, and contains() is false
    // for null rectangles, so the test cannot pass without a preview.
    QVERIFY2(screen.contains(previewFrame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                           .arg(previewFrame.x())
                                                           .arg(previewFrame.y())
                                                           .arg(previewFrame.width())
                                                           .arg(previewFrame.height())));
    // Print in the preview prints the report the preview showed, once.
    QCOMPARE(f.printer.jobs.size(), 1);
    QCOMPARE(f.printer.jobs.first().title,
             QStringLiteral("Schedule and Driver Index - copy 1 of 1"));
}

// Pictures of the dialog and its preview, when TALLOMO_SCREENSHOTS names a
// folder: invented printers and races.
void TestPrintWindow::screenshots() {
    const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the pictures");
    auto pool = test::makePool(4, 6, 3);
    pool->RaceName[2] = QStringLiteral("Sandy Point Showdown");
    RecordingMessageService messages;
    // The shared fixture has its own device names, so the pool, printer and context are put
    // together here by hand. The context is given references to them, so they are declared ahead
    // of it and of the window.
    RecordingPrinter printers(
        {QStringLiteral("Office Laser"), QStringLiteral("Back Room Inkjet"), PdfPrinterName});
    printers.acceptAsJob = 17;
    StandingsCache standings;
    AppContext context{*pool, standings, QDir::tempPath(), messages};
    context.printers = &printers;
    PrintWindow window(context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    clickOn(child<QRadioButton>(&window, QStringLiteral("prdOption")));
    child<QComboBox>(&window, QStringLiteral("cmbRaces"))->setCurrentIndex(2);
    // One printout sent, so the panel under the options says where it went.
    clickOn(child<QToolButton>(&window, QStringLiteral("cmdPrint")));
    QVERIFY(child<QLabel>(&window, QStringLiteral("infoPanel"))->isVisible());
    QVERIFY(window.grab().save(QDir(out).filePath(QStringLiteral("print-options.png"))));
    // A QVERIFY inside the callback would return from the callback alone. The result is carried
    // out in this variable instead, and remains false if the preview does not open.
    bool saved = false;
    test::whenModalOpens([&](QWidget* preview) {
        // Lets the event loop run for a tenth of a second, so that pending layout and painting are
        // done before the picture is taken.
        QTest::qWait(100);
        saved = preview->grab().save(QDir(out).filePath(QStringLiteral("print-preview.png")));
    });
    clickOn(child<QToolButton>(&window, QStringLiteral("cmdPreview")));
    QVERIFY(saved);
}

// Two reports of the demo season as PDF files, when TALLOMO_SCREENSHOTS names
// a folder: report-entry-form.pdf and report-standings.pdf, drawn by the PDF
// printer exactly as a printout; the manual shows their first pages as PNG
// (pdftoppm -r 72 -png -singlefile).
void TestPrintWindow::reportScreenshots() {
    const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the pictures");
    auto pool = std::make_unique<PoolData>();
    SilentLoadObserver silent;
    loadPool(QStringLiteral(TALLOMO_FIXTURES_DIR) + QStringLiteral("/demo"), *pool, silent);
    // Stops here if the demo pool was not loaded as expected, before pictures are made from an
    // empty or partial pool.
    QCOMPARE(pool->MemberCount, qint16{12});
    auto table = std::make_unique<StandingsCache>();
    // No dialog is involved here to build the table on demand, so this has to be done before
    // PrintStandings() reads it.
    BuildStandings(*pool, *table);
    QTemporaryDir dir;
    auto service = createQtPrinterService(dir.path());
    for (int p = 0; p < service->printerCount(); ++p)
        if (service->deviceName(p) == PdfPrinterName)
            service->setCurrentPrinter(p);
    // Without a PDF printer in the list the loop changes nothing and another device stays current.
    // This check stops the test before a report could be sent to it.
    QCOMPARE(service->deviceName(service->currentPrinter()), PdfPrinterName);
    // Expects exactly one new file per report. The list has to be taken after each print, since
    // files left from the first report would make the second call see two.
    const auto saveAs = [&](const QString& name) {
        const QStringList files = service->takeSavedFiles();
        if (files.size() != 1)
            return false;
        const QString target = QDir(out).filePath(name);
        // QFile::copy() does not overwrite, so a picture from an earlier run has to be removed
        // first. The file is copied because its original lies in the temporary folder, which is
        // deleted at the end of the test.
        QFile::remove(target);
        return QFile::copy(files.first(), target);
    };
    // The entry form is for the race after the last one with results, while the standings below
    // are as of that last race. Adding 1 turns the qint16 into an int, hence the cast back.
    PrintEntryForm(*pool, *service, static_cast<qint16>(pool->LastResultRace + 1));
    QVERIFY(saveAs(QStringLiteral("report-entry-form.pdf")));
    PrintStandings(*pool, *table, *service, pool->LastResultRace);
    QVERIFY(saveAs(QStringLiteral("report-standings.pdf")));
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestPrintWindow)
#include "tst_printwindow.moc"
