/*
 * Drives the stock car drivers dialog through mouse and keyboard and checks what it does to its
 * own list, to drivers.dat and to the shared pool. Each test builds a Fixture with a pool in
 * memory, opens the dialog, acts on its controls, and then compares three views: the rows shown,
 * the pool's table and the bytes on disk. The dialog works on a copy, so the table may change only
 * after OK succeeds. Stored picks and results are positions in that table, with the driver count
 * standing for "(none)", so many cases check that these positions still name the same driver after
 * the list changes.
 */
#include "controltable.h"
#include "core/datafiles.h"
#include "core/filebytes.h"
#include "core/poolrules.h"
#include "modelessfixture.h"
#include "ui/setup/driversdialog.h"
#include "ui/windows.h"

#include <QFile>
#include <QLabel>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// A pool with these drivers, in memory and (unless told otherwise) in drivers.dat.
struct Fixture : ModelessFixture<DriversDialog> {
    // Names go into the table in the order given, not sorted, so a test can tell the stored order
    // from the sorted order the dialog shows.
    explicit Fixture(const QStringList& drivers, bool writeFile = true)
        : ModelessFixture(makePool(0, 3, 2), &showDriversDialog, QStringLiteral("cardrivers")) {
        for (int i = 0; i < drivers.size(); ++i)
            pool->DriverName[static_cast<size_t>(i)] = drivers.at(i);
        // The count must be set before markNoDriver, because the "(none)" entry belongs at the
        // index equal to the count: with two drivers it is DriverName[2].
        pool->DriverCount = static_cast<qint16>(drivers.size());
        markNoDriver(*pool);
        // Starts as built, so a test can see whether an action marked the standings for rebuilding
        // or left them alone.
        standings->StandingsBuilt = FlagTrue;
        if (writeFile)
            writeBytes(path(files::Drivers), driversBytes(drivers));
    }

    QListWidget* list() const { return find<QListWidget>("lstDrivers"); }
    QString countShown() const { return find<QLabel>("nofdPanel")->text(); }
    void selectRow(int row) const { keyToRow(list(), row); }
    QStringList shown() const { return rows(list()); }
    // The names stored in the pool, in stored order and without the "(none)" entry after them.
    // Compare with shown(), which reads the dialog's working list; the two differ while changes
    // are unsaved.
    QStringList table() const {
        QStringList out;
        for (int i = 0; i < pool->DriverCount; ++i)
            out << pool->DriverName[static_cast<size_t>(i)];
        return out;
    }
    QString filePath() const { return QDir(dir.path()).filePath(files::Drivers); }
};

// The exact bytes expected in drivers.dat: one name per line, each in double quotes. The quotes
// keep a name such as "Lindqvar, T." whole despite its comma. Names are not escaped, so they must
// hold no double quote themselves.
QByteArray quotedLines(const QStringList& names) {
    QStringList lines;
    for (const QString& n : names)
        lines << QLatin1Char('"') + n + QLatin1Char('"');
    return crlf(lines);
}

// The driver a stored position names: "(none)" at the count.
QString driverAt(const PoolData& pool, qint16 position) {
    // The count is tested first because it is a valid position that names nobody. With two
    // drivers, 0 and 1 give names, 2 gives "(none)", and 3 or -1 gives "out of range" instead of
    // reading a wrong entry.
    if (position == pool.DriverCount)
        return QStringLiteral("(none)");
    if (position < 0 || position > pool.DriverCount)
        return QStringLiteral("out of range");
    return pool.DriverName[static_cast<size_t>(position)];
}

// Compared with the whole message text, so it must match the dialog's wording exactly.
const QString DiscardQuestion = QStringLiteral("Discard the changes made in this window?");

} // namespace

// Qt Test runs the private slots as tests and pairs each one with the slot of the same name ending
// in _data, running it once per row. A renamed test therefore needs its _data slot renamed too, or
// QFETCH finds no data.
class TestDriversDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so the style is in place before any dialog is created.
    void initTestCase() { applyTestStyle(); }
    void cleanup();

    void controls_data();
    void controls();
    void controlsDoNotOverlap();
    void opensSortedWithCount_data();
    void opensSortedWithCount();
    void addTakesAlphabeticalPlace_data();
    void addTakesAlphabeticalPlace();
    void okWritesFileAndTable();
    void okWithoutChangeKeepsStandings();
    void duplicateIsReportedOnce_data();
    void duplicateIsReportedOnce();
    void emptyNameDoesNothing();
    void editReplacesInPlace();
    void deleteEndsPendingEdit();
    void editWithoutSelectionClearsPendingEdit();
    void refusals_data();
    void refusals();
    void fullListStillAcceptsEdit();
    void sharedTableUntouchedWhileOpen();
    void cancelLeavesTheStoredList_data();
    void cancelLeavesTheStoredList();
    void cancelWithoutFileKeepsTableOfOpen();
    void closingWindowIsCancel_data();
    void closingWindowIsCancel();
    void writeFailureKeepsEverything();
    void picksFollowTheirDrivers_data();
    void picksFollowTheirDrivers();
    void deletingANamedDriverAsksFirst_data();
    void deletingANamedDriverAsksFirst();
    void namesAreTrimmed_data();
    void namesAreTrimmed();
    void untouchedListClosesUnasked_data();
    void untouchedListClosesUnasked();
    void openingAgainRaisesTheOpenDialog();
    void screenshot();
};

// Runs after every test row, even one that a failed check ended early. By then the test's Fixture
// is gone; a window left behind would be found by the next test's open() and windowsOpen(), which
// search by this same name.
void TestDriversDialog::cleanup() {
    closeWindows(QStringLiteral("cardrivers"));
}

void TestDriversDialog::controls_data() {
    controlTableColumns();
    controlRow("frmDrivers", "3-D frame");
    controlRow("pnlCountCaption", "3-D panel", "Number Of Stock Car Drivers");
    // The caption is the driver count, so it depends on controls() opening the dialog with exactly
    // two drivers.
    controlRow("nofdPanel", "3-D panel", "2");
    controlRow("pnlNameCaption", "3-D panel", "Name Of Driver");
    // With no caption given, the row also demands that the name box opens empty. For the list box
    // the caption is not read from the widget, so it has to stay empty here.
    controlRow("nameInput", "text box");
    controlRow("lstDrivers", "list box");
    nameListButtonRows();
}

// The dialog has to be open first: the overlap check looks only at visible controls, and would
// pass without checking anything on a hidden window.
void TestDriversDialog::controlsDoNotOverlap() {
    Fixture f({"Pellory", "Brackley"});
    QVERIFY(f.open());
    QCOMPARE(overlappingControls(f.dialog), QString());
}

// Opens a new dialog for each row of the control table, so one wrong control fails its own row and
// the others are still checked.
void TestDriversDialog::controls() {
    Fixture f({"Pellory", "Brackley"});
    QVERIFY(f.open());
    QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Stock Car Drivers"));
    checkControlRow(f.dialog);
}

void TestDriversDialog::opensSortedWithCount_data() {
    QTest::addColumn<QStringList>("drivers");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("no drivers") << QStringList{} << QStringList{};
    // A plain character order would put "Zed Z" before "adam A", as capitals come first there.
    // "Bob B" and "bob b" are equal once case is folded, and are expected in their file order.
    QTest::newRow("file order is sorted, letter case folded")
        << QStringList{"Zed Z", "adam A", "Bob B", "bob b"}
        << QStringList{"adam A", "Bob B", "bob b", "Zed Z"};
}

void TestDriversDialog::opensSortedWithCount() {
    QFETCH(QStringList, drivers);
    QFETCH(QStringList, shown);
    Fixture f(drivers);
    QVERIFY(f.open());
    QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Stock Car Drivers"));
    QCOMPARE(f.shown(), shown);
    // Taken from the input list, so the empty pool must show "0" and not a blank panel.
    QCOMPARE(f.countShown(), QString::number(drivers.size()));
    QCOMPARE(f.find<QLabel>("pnlCountCaption")->text(),
             QStringLiteral("Number Of Stock Car Drivers"));
    QCOMPARE(f.find<QLabel>("pnlNameCaption")->text(), QStringLiteral("Name Of Driver"));
    QVERIFY(f.nameInput()->text().isEmpty());
}

void TestDriversDialog::addTakesAlphabeticalPlace_data() {
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("shown");
    const QStringList base{"Brackley", "Emberton", "Pellory"};
    QTest::newRow("first, by button")
        << false << "Ashgrove" << QStringList{"Ashgrove", "Brackley", "Emberton", "Pellory"};
    QTest::newRow("middle, by Enter")
        << true << "Jessamy" << QStringList{"Brackley", "Emberton", "Jessamy", "Pellory"};
    QTest::newRow("last, lower case")
        << true << "wendmoor" << QStringList{"Brackley", "Emberton", "Pellory", "wendmoor"};
    // The comma must not split the name into two entries, neither in the list nor in its sorting.
    QTest::newRow("comma in name")
        << false << "Lindqvar, T."
        << QStringList{"Brackley", "Emberton", "Lindqvar, T.", "Pellory"};
}

void TestDriversDialog::addTakesAlphabeticalPlace() {
    QFETCH(bool, byEnter);
    QFETCH(QString, name);
    QFETCH(QStringList, shown);
    // Given out of order on purpose: the new name has to find its place in the sorted list on
    // screen, not in the stored order.
    Fixture f({"Pellory", "Brackley", "Emberton"});
    QVERIFY(f.open());
    f.type(name);
    if (byEnter)
        QTest::keyClick(f.nameInput(), Qt::Key_Return);
    else
        f.click("cmdAdd");
    QCOMPARE(f.shown(), shown);
    QCOMPARE(f.countShown(), QStringLiteral("4"));
    QVERIFY(f.nameInput()->text().isEmpty());
    // The focus returns to the name box, also after a click on the button, so several names can be
    // typed in a row.
    QCOMPARE(f.dialog->focusWidget(), f.nameInput());
    QVERIFY(f.messages.messages.isEmpty());
}

// OK stores the working list in the order shown, so the drivers change position: Pellory moves
// from 0 to 3 and Brackley from 0-based position 1 to 1 again, with Ashgrove before it. File and
// table must end up in the same order.
void TestDriversDialog::okWritesFileAndTable() {
    Fixture f({"Pellory", "Brackley"});
    // A result naming "no driver" (index 2) now, before the list grows.
    f.pool->ResultHalfWay[0] = 2;
    QVERIFY(f.open());
    f.add(QStringLiteral("Ashgrove"));
    f.add(QStringLiteral("Lindqvar, T."));
    f.click("cmdOK");
    settle();
    // The fixture's pointer turns null only when the dialog is destroyed, so this asks for more
    // than a hidden window.
    QVERIFY(!f.dialog);
    const QStringList expected{"Ashgrove", "Brackley", "Lindqvar, T.", "Pellory"};
    QCOMPARE(readBytes(f.filePath()), quotedLines(expected));
    QCOMPARE(f.table(), expected);
    QCOMPARE(f.pool->DriverCount, qint16(4));
    QCOMPARE(f.pool->DriverName[4], QStringLiteral("(none)"));
    // The list changed, so standings computed before OK no longer count as built.
    QCOMPARE(f.standings->StandingsBuilt, FlagFalse);
    // A result of "no driver" stays "no driver" at the new count.
    QCOMPARE(f.pool->ResultHalfWay[0], qint16(4));
    QVERIFY(f.messages.messages.isEmpty());
}

void TestDriversDialog::okWithoutChangeKeepsStandings() {
    // Already in alphabetical order, so the order shown equals the stored order and OK has no
    // change to store.
    Fixture f({"Brackley", "Pellory"});
    QVERIFY(f.open());
    f.click("cmdOK");
    settle();
    QVERIFY(!f.dialog);
    QCOMPARE(readBytes(f.filePath()), quotedLines({"Brackley", "Pellory"}));
    QCOMPARE(f.standings->StandingsBuilt, FlagTrue);
}

void TestDriversDialog::duplicateIsReportedOnce_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("duplicate");
    QTest::newRow("same text") << "Pellory" << true;
    // Sorting folds letter case but the duplicate check does not, so this name is accepted as a
    // new entry beside "Pellory".
    QTest::newRow("other letter case") << "PELLORY" << false;
    QTest::newRow("blanks around a listed name") << " Pellory  " << true;
}

void TestDriversDialog::duplicateIsReportedOnce() {
    QFETCH(QString, name);
    QFETCH(bool, duplicate);
    // The name is listed twice, so a scan that did not empty the box would report twice.
    Fixture f({"Brackley", "Pellory", "Pellory"});
    QVERIFY(f.open());
    f.type(name);
    // Key_Enter is the key on the number pad; other tests press Key_Return, so both keys are
    // covered.
    QTest::keyClick(f.nameInput(), Qt::Key_Enter);
    QVERIFY(f.nameInput()->text().isEmpty());
    if (duplicate) {
        QCOMPARE(f.messages.beeps, 1);
        // The message quotes the name without its surrounding blanks, which shows that trimming
        // comes before the comparison.
        QCOMPARE(f.messages.texts(), QStringList{name.trimmed() + " already exists !"});
        QCOMPARE(f.messages.messages.first().title, QStringLiteral("Tallomo Message"));
        QVERIFY(f.messages.messages.first().icon == RecordingMessageService::Icon::Information);
        // Still three rows: the two equal names that came with the pool are both kept, and only
        // the typed one is turned away.
        QCOMPARE(f.list()->count(), 3);
    } else {
        QCOMPARE(f.messages.beeps, 0);
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(f.list()->count(), 4);
    }
}

// Tries both ways of adding, the Return key and the button, since each must ignore an empty box
// without a beep or a message.
void TestDriversDialog::emptyNameDoesNothing() {
    Fixture f({"Brackley"});
    QVERIFY(f.open());
    QTest::keyClick(f.nameInput(), Qt::Key_Return);
    f.click("cmdAdd");
    QCOMPARE(f.shown(), QStringList{"Brackley"});
    QCOMPARE(f.messages.beeps, 0);
    QVERIFY(f.messages.messages.isEmpty());
}

void TestDriversDialog::editReplacesInPlace() {
    Fixture f({"Ashgrove", "Brackley", "Emberton"});
    QVERIFY(f.open());
    DriversDialog* dlg = f.dialog;
    QVERIFY(dlg);
    f.selectRow(1);
    f.click("cmdEdit");
    QCOMPARE(f.nameInput()->text(), QStringLiteral("Brackley"));
    // The pending edit is the row that the next Add will replace; -1 means there is none and Add
    // inserts a new entry.
    QCOMPARE(dlg->pendingEdit(), 1);

    // Unchanged text is a duplicate; the edit stays pending.
    f.click("cmdAdd");
    // The duplicate check also covers the entry being edited, so adding it back unchanged is
    // reported instead of ending the edit quietly.
    QCOMPARE(f.messages.texts(), QStringList{"Brackley already exists !"});
    QCOMPARE(f.messages.beeps, 1);
    QCOMPARE(dlg->pendingEdit(), 1);
    QCOMPARE(f.shown(), (QStringList{"Ashgrove", "Brackley", "Emberton"}));

    // A new text replaces that entry where it stands; the list is not re-sorted.
    f.add(QStringLiteral("Wendmoor"));
    QCOMPARE(f.shown(), (QStringList{"Ashgrove", "Wendmoor", "Emberton"}));
    QCOMPARE(dlg->pendingEdit(), -1);
    QCOMPARE(f.countShown(), QStringLiteral("3"));
    f.click("cmdOK");
    settle();
    // The file takes the order on screen, with Wendmoor between Ashgrove and Emberton, so
    // drivers.dat need not be sorted.
    QCOMPARE(readBytes(f.filePath()), quotedLines({"Ashgrove", "Wendmoor", "Emberton"}));

    // The next opening shows it in its alphabetical place, and a double
    // click edits an entry.
    QVERIFY(f.open());
    QCOMPARE(f.shown(), (QStringList{"Ashgrove", "Emberton", "Wendmoor"}));
    // The first dialog was destroyed after OK, so the old pointer must be replaced before it is
    // used again.
    dlg = f.dialog;
    // A real double click: a click, then the double-click event.
    Fixture::clickRow(f.list(), 1);
    QTest::mouseDClick(f.list()->viewport(), Qt::LeftButton, {},
                       f.list()->visualItemRect(f.list()->item(1)).center());
    QCOMPARE(dlg->pendingEdit(), 1);
    QCOMPARE(f.nameInput()->text(), QStringLiteral("Emberton"));
}

void TestDriversDialog::deleteEndsPendingEdit() {
    Fixture f({"Ashgrove", "Brackley", "Emberton"});
    QVERIFY(f.open());
    DriversDialog* dlg = f.dialog;
    // The edit is pending on the last row while another row is deleted. Left at 2, the stored row
    // would point past the end of the two entries that remain.
    f.selectRow(2);
    f.click("cmdEdit");
    QCOMPARE(dlg->pendingEdit(), 2);
    f.selectRow(0);
    f.click("cmdDelete");
    QCOMPARE(dlg->pendingEdit(), -1);
    QCOMPARE(f.shown(), (QStringList{"Brackley", "Emberton"}));
    QCOMPARE(f.countShown(), QStringLiteral("2"));
    // The box held "Emberton" from the edit. It is emptied with the edit, so a following Add
    // cannot insert that text by accident.
    QVERIFY(f.nameInput()->text().isEmpty());
    // Add now adds; it replaces nothing.
    f.add(QStringLiteral("Pellory"));
    QCOMPARE(f.shown(), (QStringList{"Brackley", "Emberton", "Pellory"}));
    // Nothing is selected after a delete, so a second Delete does nothing.
    f.click("cmdDelete");
    QCOMPARE(f.list()->count(), 3);
}

void TestDriversDialog::editWithoutSelectionClearsPendingEdit() {
    Fixture f({"Ashgrove", "Brackley"});
    QVERIFY(f.open());
    DriversDialog* dlg = f.dialog;
    f.selectRow(0);
    f.click("cmdEdit");
    QCOMPARE(dlg->pendingEdit(), 0);
    f.list()->clearSelection();
    // Edit with nothing selected has to drop the earlier edit of row 0; otherwise the next Add
    // would overwrite Ashgrove instead of inserting Corvane.
    f.click("cmdEdit");
    QCOMPARE(dlg->pendingEdit(), -1);
    f.add(QStringLiteral("Corvane"));
    QCOMPARE(f.shown(), (QStringList{"Ashgrove", "Brackley", "Corvane"}));
}

void TestDriversDialog::refusals_data() {
    QTest::addColumn<int>("drivers");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // Names are stored between double quotes in drivers.dat, so a quote inside one would break its
    // line.
    QTest::newRow("double quote") << 3 << "Bram \"Rocket\" Olwen"
                                  << "A driver's name cannot contain a double quote (\").";
    QTest::newRow("64 drivers") << 64 << "Driver 65"
                                << "The pool holds at most 64 drivers; no more can be added.";
}

// A refusal differs from a duplicate: both beep and report, but here the typed text stays in the
// box. OK afterwards must store the old list and not pick up the refused text.
void TestDriversDialog::refusals() {
    QFETCH(int, drivers);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QStringList names;
    for (int i = 0; i < drivers; ++i)
        names << QStringLiteral("Driver %1").arg(i + 1, 2, 10, QLatin1Char('0'));
    Fixture f(names);
    QVERIFY(f.open());
    const QStringList before = f.shown();
    f.add(name);
    QCOMPARE(f.messages.beeps, 1);
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.shown(), before);
    QCOMPARE(f.countShown(), QString::number(drivers));
    // The text stays for the user to correct.
    QCOMPARE(f.nameInput()->text(), name);
    f.click("cmdOK");
    settle();
    QCOMPARE(f.pool->DriverCount, qint16(drivers));
    // With 64 drivers this reads index 64, so the table needs one entry more than the most drivers
    // it can hold.
    QCOMPARE(f.pool->DriverName[static_cast<size_t>(drivers)], QStringLiteral("(none)"));
    QCOMPARE(readBytes(f.filePath()), quotedLines(before));
}

void TestDriversDialog::fullListStillAcceptsEdit() {
    QStringList names;
    for (int i = 0; i < MaxDrivers; ++i)
        names << QStringLiteral("Driver %1").arg(i + 1, 2, 10, QLatin1Char('0'));
    Fixture f(names);
    QVERIFY(f.open());
    // Row 63 is the last of 64. Replacing it leaves the count alone, so the limit that stops an
    // added driver must not stop an edit.
    f.selectRow(63);
    f.click("cmdEdit");
    f.add(QStringLiteral("Zyndar"));
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(f.list()->item(63)->text(), QStringLiteral("Zyndar"));
    QCOMPARE(f.countShown(), QStringLiteral("64"));
}

void TestDriversDialog::sharedTableUntouchedWhileOpen() {
    // Other windows stay usable while this one is open: they must not see a
    // count that does not match the names and the "(none)" entry.
    Fixture f({"Brackley", "Pellory"});
    QVERIFY(f.open());
    f.add(QStringLiteral("Ashgrove"));
    // Sorted, the rows are Ashgrove, Brackley, Pellory, so this removes Pellory. The working count
    // is back at 2 with different names, and the table check below would show a leak that the
    // count alone would hide.
    f.selectRow(2);
    f.click("cmdDelete");
    QCOMPARE(f.countShown(), QStringLiteral("2"));
    QCOMPARE(f.table(), (QStringList{"Brackley", "Pellory"}));
    QCOMPARE(f.pool->DriverName[2], QStringLiteral("(none)"));
    QCOMPARE(f.standings->StandingsBuilt, FlagTrue);
}

void TestDriversDialog::cancelLeavesTheStoredList_data() {
    QTest::addColumn<QStringList>("fileNames");
    QTest::newRow("file as in memory") << QStringList{"Brackley", "Pellory"};
    // A list read again on Cancel would move NoDriver and every stored pick
    // with it; the pool keeps the list its picks were stored against.
    QTest::newRow("file changed by hand since start")
        << QStringList{"Ashgrove", "Corvane", "Emberton"};
    QTest::newRow("empty file") << QStringList{};
}

void TestDriversDialog::cancelLeavesTheStoredList() {
    QFETCH(QStringList, fileNames);
    Fixture f({"Brackley", "Pellory"});
    // Replaces the file the fixture wrote, so file and pool can differ. After Cancel each must
    // still hold its own list: nothing is read into the pool and nothing is written to the file.
    writeBytes(f.filePath(), quotedLines(fileNames));
    QVERIFY(f.open());
    f.add(QStringLiteral("Wendmoor"));
    f.selectRow(0);
    f.click("cmdDelete");
    f.click("cmdCancel");
    settle();
    QVERIFY(!f.dialog);
    QCOMPARE(f.table(), (QStringList{"Brackley", "Pellory"}));
    QCOMPARE(f.pool->DriverName[2], QStringLiteral("(none)"));
    QCOMPARE(f.standings->StandingsBuilt, FlagTrue);
    QCOMPARE(readBytes(f.filePath()), quotedLines(fileNames));
}

void TestDriversDialog::cancelWithoutFileKeepsTableOfOpen() {
    Fixture f({"Brackley", "Pellory"}, false);
    QVERIFY(f.open());
    f.add(QStringLiteral("Ashgrove"));
    f.click("cmdCancel");
    settle();
    QVERIFY(!f.dialog);
    QCOMPARE(f.table(), (QStringList{"Brackley", "Pellory"}));
    QCOMPARE(f.pool->DriverName[2], QStringLiteral("(none)"));
    QCOMPARE(f.standings->StandingsBuilt, FlagTrue);
    // Cancel must not create the file as a side effect.
    QVERIFY(!QFile::exists(f.filePath()));
    // The only message asked whether to throw the added driver away.
    QCOMPARE(f.messages.texts(), QStringList{DiscardQuestion});
}

void TestDriversDialog::closingWindowIsCancel_data() {
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("window closed") << false;
    QTest::newRow("Escape key") << true;
}

void TestDriversDialog::closingWindowIsCancel() {
    QFETCH(bool, byEscape);
    Fixture f({"Brackley", "Pellory"});
    // A different name on disk exposes both mistakes: rereading the file would bring Corvane into
    // the table, and saving would remove it from the file.
    writeBytes(f.filePath(), quotedLines({"Corvane"}));
    QVERIFY(f.open());
    f.add(QStringLiteral("Ashgrove"));
    if (byEscape) {
        // A window shortcut answers only in the active window.
        f.dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.dialog));
        QTest::keyClick(f.nameInput(), Qt::Key_Escape);
    } else
        f.dialog->close();
    settle();
    QVERIFY(!f.dialog);
    QCOMPARE(f.table(), (QStringList{"Brackley", "Pellory"}));
    QCOMPARE(f.pool->DriverName[2], QStringLiteral("(none)"));
    QCOMPARE(readBytes(f.filePath()), quotedLines({"Corvane"}));
}

void TestDriversDialog::writeFailureKeepsEverything() {
    Fixture f({"Brackley", "Pellory"});
    // Blocked before the dialog opens, so the write on OK is bound to fail.
    const QString notAFolder = f.blockWorkingFolder();
    QVERIFY(f.open());
    f.add(QStringLiteral("Ashgrove"));
    f.click("cmdOK");
    settle();
    // After a failed write the dialog stays open with its working list, so the added name is not
    // lost and OK can be tried again. The pool must still match the list from before, with names,
    // "(none)" entry and standings unchanged.
    QVERIFY(f.dialog);
    QVERIFY(f.dialog->isVisible());
    QCOMPARE(f.messages.messages.size(), 1);
    QVERIFY(f.messages.texts().first().contains(QStringLiteral("drivers.dat")));
    QVERIFY(f.messages.messages.first().icon == RecordingMessageService::Icon::Exclamation);
    QCOMPARE(f.table(), (QStringList{"Brackley", "Pellory"}));
    QCOMPARE(f.pool->DriverName[2], QStringLiteral("(none)"));
    QCOMPARE(f.standings->StandingsBuilt, FlagTrue);
    QCOMPARE(f.shown(), (QStringList{"Ashgrove", "Brackley", "Pellory"}));
    QCOMPARE(readBytes(notAFolder), QByteArray("x"));

    // Once the folder is usable again, OK goes through.
    f.unblockWorkingFolder();
    f.click("cmdOK");
    settle();
    QVERIFY(!f.dialog);
    QCOMPARE(f.table(), (QStringList{"Ashgrove", "Brackley", "Pellory"}));
}

// Every stored pick and result "(none)" at the pool's driver count.
void clearStoredEntries(PoolData& pool) {
    // Call this after the drivers are in the pool, as "(none)" depends on their count, and before
    // setting single picks or results, which it would wipe.
    resetResults(pool);
    for (int m = 0; m < pool.MemberCount; ++m)
        resetPredictions(pool, m);
}

void TestDriversDialog::picksFollowTheirDrivers_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("pick");
    QTest::addColumn<QString>("result");
    // The list becomes Ashgrove 0, Brackley 1, Pellory 2. The pick must move from 0 to 2 to go on
    // naming Pellory, while the result stays at 1.
    QTest::newRow("a driver added that sorts first") << "add"
                                                     << "Pellory"
                                                     << "Brackley";
    // A rename keeps the link, so the result for Brackley now names Corvane. It moves from 1 to 0
    // at the first OK, then back to 1 when Abbotsley takes the first place.
    QTest::newRow("renamed in place, reopened, one added") << "rename"
                                                           << "Pellory"
                                                           << "Corvane";
    // Only Brackley is left, at 0, and "(none)" moves to 1. The pick goes to "(none)" and the
    // result follows Brackley from 1 to 0.
    QTest::newRow("the picked driver deleted") << "delete"
                                               << "(none)"
                                               << "Brackley";
}

void TestDriversDialog::picksFollowTheirDrivers() {
    QFETCH(QString, action);
    QFETCH(QString, pick);
    QFETCH(QString, result);
    // Stored in file order: Pellory 0, Brackley 1; "(none)" is 2.
    Fixture f({"Pellory", "Brackley"});
    clearStoredEntries(*f.pool);
    // Picks are Pellory (0) and "(none)" (2), and the result is Brackley (1): one entry to follow,
    // one that must stay empty, and one in the results.
    f.pool->PredPlace[0][0][0] = 0;
    f.pool->PredPlace[0][1][0] = 2;
    f.pool->ResultPlace[0][0] = 1;
    f.pool->LastResultRace = 0;
    writePoolFiles(f.dir.path(), *f.pool);
    QVERIFY(f.open());
    // Shown sorted: Brackley, Pellory.
    if (action == QLatin1String("add")) {
        f.add(QStringLiteral("Ashgrove"));
    } else if (action == QLatin1String("rename")) {
        f.selectRow(0);
        f.click("cmdEdit");
        f.add(QStringLiteral("Corvane"));
        f.click("cmdOK");
        settle();
        QVERIFY(!f.dialog);
        QVERIFY(f.open());
        f.add(QStringLiteral("Abbotsley"));
    } else {
        f.selectRow(1);
        f.click("cmdDelete");
    }
    f.click("cmdOK");
    settle();
    QVERIFY(!f.dialog);
    // Deleting a driver that stored picks name asks first (answered Yes here).
    QCOMPARE(f.messages.texts(),
             action == QLatin1String("delete")
                 ? QStringList{QStringLiteral("Delete the driver Pellory? The picks of 1 member "
                                              "name this driver; OK will change them to "
                                              "\"(none)\", which scores no points.")}
                 : QStringList());
    // Compared by name, because the numbers are expected to change whenever the list is reordered.
    QCOMPARE(driverAt(*f.pool, f.pool->PredPlace[0][0][0]), pick);
    QCOMPARE(driverAt(*f.pool, f.pool->PredPlace[0][1][0]), QStringLiteral("(none)"));
    QCOMPARE(driverAt(*f.pool, f.pool->ResultPlace[0][0]), result);
}

// A driver named in stored results or picks goes only when the user agrees,
// told which races and how many members; No keeps the driver listed.
void TestDriversDialog::deletingANamedDriverAsksFirst_data() {
    QTest::addColumn<int>("row"); // shown sorted: Ashgrove, Brackley, Corvane
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    const QString both = QStringLiteral(
        "Delete the driver Brackley? The results of races 1 \"Race 1\" and 3 \"Race 3\" and the "
        "picks of 2 members name this driver; OK will change them to \"(none)\", which scores no "
        "points.");
    QTest::newRow("results and picks, No") << 1 << false << both;
    QTest::newRow("results and picks, Yes") << 1 << true << both;
    // Ashgrove is stored at 1 and named only by the lap leader result at race index 1, which the
    // question calls race 2. No pick names it, so the part about members is left out.
    QTest::newRow("a raced result only")
        << 0 << true
        << QStringLiteral("Delete the driver Ashgrove? The results of race 2 \"Race 2\" name this "
                          "driver; OK will change them to \"(none)\", which scores no points.");
    QTest::newRow("named nowhere: no question") << 2 << true << QString();
}

void TestDriversDialog::deletingANamedDriverAsksFirst() {
    QFETCH(int, row);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    Fixture f({"Brackley", "Ashgrove", "Corvane"}); // in file order: Brackley 0, Ashgrove 1
    clearStoredEntries(*f.pool);
    f.pool->RaceCount = 3;
    f.pool->LastResultRace = 2;
    // Races are indexed from 0, so Brackley's results at 0 and 2 read as races 1 and 3. They sit
    // in different result tables, and its two picks in different pick tables, so the question must
    // search them all. The picks belong to different members, hence "2 members".
    f.pool->ResultHalfWay[0] = 0;
    f.pool->ResultPlace[2][9] = 0;
    f.pool->ResultLapLeader[1] = 1;
    f.pool->PredPlace[1][3][0] = 0;
    f.pool->PredLapLeader[2][1] = 0;
    writePoolFiles(f.dir.path(), *f.pool);
    QVERIFY(f.open());
    const QStringList before = f.shown();
    // Queues the reply to a single question. Where no question is asked it goes unused, and the
    // fixture's destructor clears it before agreeing to discard the changes.
    f.messages.answers = {yes};
    f.selectRow(row);
    f.click("cmdDelete");
    QCOMPARE(f.messages.texts(), question.isEmpty() ? QStringList() : QStringList{question});
    QStringList expected = before;
    if (yes)
        expected.removeAt(row);
    QCOMPARE(f.shown(), expected);
}

void TestDriversDialog::namesAreTrimmed_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("blanks at both ends") << "  Ashgrove \t" << QStringList{"Ashgrove", "Brackley"};
    // Trimming leaves nothing, so this must act like an empty box: no entry and no message.
    QTest::newRow("only blanks") << "    " << QStringList{"Brackley"};
}

void TestDriversDialog::namesAreTrimmed() {
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    Fixture f({"Brackley"});
    QVERIFY(f.open());
    f.type(typed);
    QTest::keyClick(f.nameInput(), Qt::Key_Return);
    QCOMPARE(f.shown(), shown);
    QCOMPARE(f.countShown(), QString::number(shown.size()));
    QVERIFY(f.messages.messages.isEmpty());
    f.click("cmdOK");
    settle();
    QCOMPARE(f.table(), shown);
}

void TestDriversDialog::untouchedListClosesUnasked_data() {
    Fixture::leaveRows();
}

void TestDriversDialog::untouchedListClosesUnasked() {
    QFETCH(QString, how);
    Fixture f({"Brackley", "Pellory"});
    QVERIFY(f.open());
    // Selecting and a pending edit are no change of the list.
    f.selectRow(1);
    // Edit also copies the name into the box, so the dialog must judge changes by its list and not
    // by text waiting there.
    f.click("cmdEdit");
    f.leaveBy(how);
    QVERIFY(!f.dialog);
    QVERIFY(f.messages.messages.isEmpty());
}

void TestDriversDialog::openingAgainRaisesTheOpenDialog() {
    Fixture f({"Brackley"});
    QWidget* first = f.open();
    QVERIFY(first);
    // An unsaved name marks this dialog: one built anew from the pool would list only Brackley.
    f.add(QStringLiteral("Pellory"));
    QWidget* second = f.open();
    QCOMPARE(second, first);
    // Counts hidden windows as well, so a second dialog that was created but not shown would still
    // be noticed.
    QCOMPARE(f.windowsOpen(), 1);
    // Its working list was kept.
    QCOMPARE(f.shown(), (QStringList{"Brackley", "Pellory"}));
}

// The picture for the manual, when TALLOMO_SCREENSHOTS names a folder.
void TestDriversDialog::screenshot() {
    const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the picture");
    // Invented drivers, none of them a real person.
    Fixture f({"Tate Wexford", "Abel Marsh", "Cody Renner", "Bo Lindqvist", "Dane Holloway",
               "Eli Strand", "Gus Tavener", "Hank Oduya", "Ivo Petrak", "Jory Kell",
               "Lars Brennick", "Milo Fairhurst", "Nash Quillon", "Reed Calloway"});
    QVERIFY(f.open());
    f.selectRow(2);
    f.type(QStringLiteral("Wes Dunmore"));
    // Gives the event loop time to paint the selection and the typed text before the picture is
    // taken.
    QTest::qWait(100);
    // Saving reports failure when the folder does not exist, so a wrong path fails the test
    // instead of leaving no picture unnoticed.
    QVERIFY(f.dialog->grab().save(QDir(out).filePath(QStringLiteral("drivers.png"))));
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestDriversDialog)
#include "tst_driversdialog.moc"
