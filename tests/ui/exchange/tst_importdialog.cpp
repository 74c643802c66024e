// The Import Picks dialog, driven through its widgets.

#include "core/filesystem.h"
#include "core/loader.h"
#include "core/poolfolder.h"
#include "core/poolrules.h"
#include "exchange/importfixture.h"
#include "fixtures.h"
#include "platform/filechooser.h"
#include "platform/messageservice.h"
#include "support/modal.h"
#include "support/windowfixture.h"
#include "ui/exchange/importdialog.h"
#include "ui/main/mainwindow.h"
#include "ui/windows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// The import pool with its context, and a file of picks.
struct DialogFixture : WindowFixture {
    // Writes the pool out as soon as it is built, so each test starts with files that match
    // memory. Fields a test sets on the pool afterwards, such as LastResultRace, are changed in
    // memory only.
    DialogFixture()
        : WindowFixture(makeImportPool()) {
        writeFiles();
    }

    // Each call uses the one path from filePath(); the path it returns is what the file chooser is
    // told to answer with.
    QString writeFile(const QByteArray& bytes) {
        const QString file = filePath();
        writeBytes(file, bytes);
        return file;
    }

    // Opens the dialog and chooses the file through its Choose File button.
    std::unique_ptr<ImportDialog> open(const QByteArray& bytes) {
        // The answer has to be set before the click, because the dialog asks the chooser while the
        // click is being handled.
        fileChooser.openAnswer = writeFile(bytes);
        // The caller owns the dialog. The tests declare it after the fixture, so it is destroyed
        // before the context it was built on.
        auto dialog = std::make_unique<ImportDialog>(context);
        dialog->show();
        // mouseClick() delivers the click directly, so the file has been read and the rows filled
        // by the time open() returns; callers check them without waiting.
        QTest::mouseClick(child<QPushButton>(dialog.get(), QStringLiteral("cmdBrowse")),
                          Qt::LeftButton);
        return dialog;
    }

    // The picks file lies outside the pool's folder, as a download would.
    QString filePath() const { return QDir(outside.path()).filePath(QStringLiteral("picks.csv")); }

    // Deletes itself, with the picks file in it, when the fixture goes.
    QTemporaryDir outside;
};

// Every rename fails, as on a full or failing disk.
class FailingRename final : public FileSystem {
public:
    // Fails without touching either path, so whatever stood at the target stays there. Only rename
    // is overridden; the other file operations are the inherited ones.
    FsStatus rename(const QString&, const QString&) override {
        ++renames;
        return FsStatus::failure(QStringLiteral("the disk failed"));
    }
    // Lets a test prove that a commit really got as far as the disk and was not turned down
    // earlier.
    int renames = 0;
};

// Gathers one row as text, so a test compares all its cells at once: line, member, race, changes,
// problems. A cell without an item reads as empty text, the same as an item with no text.
QStringList tableRow(QTableWidget* table, int row) {
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c)
        cells.append(table->item(row, c) ? table->item(row, c)->text() : QString());
    return cells;
}

const QByteArray ThreeMembers = exportHeader() +
                                "1,Ada Quill,Ike Dubecq,,,,,,,,,,,,,\r\n"
                                "1,benno strack,Tessa Marlow,Okonkwo,,,,,,,,,,,,150\r\n"
                                "1,Cleo Varga,,,,,,,,,,,,,,\r\n";

} // namespace

// Each test builds its own pool, files and message recorder, so nothing stored or shown in one
// carries over to the next.
class TestImportDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once, before the first test, so the style is in place before any window is
    // made.
    void initTestCase() { applyTestStyle(); }

    // Every row shows its member, race and what changes; picks that replace
    // stored ones say so. Import stores them and closes the dialog.
    void showsRowsAndImportsOnConfirm() {
        DialogFixture f;
        // Gives Ada Quill (member 0) a stored pick for race 1 (race 0) to be replaced: driver 5,
        // Tessa Marlow, in 1st place. In this pool 8 stands for a place with no driver. It has to
        // be stored before the dialog opens, since the rows are compared with what the pool holds.
        storePicks(*f.folder, *f.pool, 0, 0, raceEntry({5, 8, 8, 8, 8, 8, 8, 8, 8, 8}, 8, 8, 0, 0));
        const auto dialog = f.open(ThreeMembers);
        auto* grdRows = child<QTableWidget>(dialog.get(), QStringLiteral("grdRows"));
        QVERIFY(grdRows);
        QCOMPARE(child<QLineEdit>(dialog.get(), QStringLiteral("txtFile"))->text(), f.filePath());
        QCOMPARE(grdRows->rowCount(), 3);
        QCOMPARE(tableRow(grdRows, 0),
                 (QStringList{"2", "Ada Quill", "1 - Harbor 300",
                              "Replaces stored picks: 1st: Ike Dubecq (was Tessa Marlow)", ""}));
        // The names appear as the pool spells them, not as the file does. Only filled-in columns
        // are listed, so the empty places between 2nd and the speed are left out.
        QCOMPARE(tableRow(grdRows, 1),
                 (QStringList{"3", "Benno Strack", "1 - Harbor 300",
                              "New picks: 1st: Tessa Marlow; 2nd: Bram Okonkwo; Ave. Winning "
                              "Speed: 150",
                              ""}));
        // Cleo Varga's row is blank and she has no picks stored, so the two are equal and the row
        // changes nothing.
        QCOMPARE(tableRow(grdRows, 2), (QStringList{"4", "Cleo Varga", "1 - Harbor 300",
                                                    "No change: stored already", ""}));
        // All three members are counted, but only Ada's and Benno's rows differ from the pool.
        QCOMPARE(child<QLabel>(dialog.get(), QStringLiteral("lblSummary"))->text(),
                 QStringLiteral("3 members' picks for race 1: 2 change what is stored. Import "
                                "stores them."));
        auto* cmdImport = child<QPushButton>(dialog.get(), QStringLiteral("cmdImport"));
        QVERIFY(cmdImport->isEnabled());
        // Taken after Ada's earlier pick was stored, so any difference later comes from the import
        // alone.
        const auto before = f.snapshot();

        QTest::mouseClick(cmdImport, Qt::LeftButton);
        QCOMPARE(
            f.messages.texts(),
            QStringList{"3 members' picks for race 1 imported (2 changed, 1 stored already)."});
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!dialog->isVisible());
        // Driver 4 is Ike Dubecq, who takes the place of driver 5.
        QCOMPARE(predictionOf(*f.pool, 0, 0).places[0], qint16(4));
        // Tessa Marlow is 5, Bram Okonkwo is 3, the eight blank places are 8, and the speed of 150
        // comes last.
        QCOMPARE(predictionOf(*f.pool, 0, 1),
                 raceEntry({5, 3, 8, 8, 8, 8, 8, 8, 8, 8}, 8, 8, 0, 150));
        const auto after = f.snapshot();
        // Only members whose picks change get a new file; the unchanged member's file must stay
        // exactly as it was.
        QVERIFY(after.value(memberFileName(0)) != before.value(memberFileName(0)));
        QVERIFY(after.value(memberFileName(1)) != before.value(memberFileName(1)));
        QCOMPARE(after.value(memberFileName(2)), before.value(memberFileName(2)));
    }

    // A column Tallomo cannot read blocks the import until it is unticked;
    // a column that is no pick is never read; both are listed as ignored.
    void columnsCanBeIgnored() {
        DialogFixture f;
        // Three kinds of heading beside the name: "Timestamp" is no pick at all, "[1st]" is a
        // pick, and "[11th]" looks like one although an entry has only ten places. The file has no
        // Race column, so the dialog supplies race 1.
        const auto dialog = f.open("Timestamp,Name,Top ten [1st],Top ten [11th]\n"
                                   "today,Ada Quill,Ike Dubecq,Dag Lindqvist\n");
        // There is a box for every column of the file, numbered from 0 in file order, so
        // chkColumn3 belongs to the "[11th]" heading.
        QCOMPARE(dialog->chkColumn.size(), std::size_t{4});
        auto* timestamp = child<QCheckBox>(dialog.get(), QStringLiteral("chkColumn0"));
        auto* eleventh = child<QCheckBox>(dialog.get(), QStringLiteral("chkColumn3"));
        QCOMPARE(timestamp->text(), QStringLiteral("Timestamp"));
        // The box is off and cannot be ticked, since there is nothing in the column that could be
        // read as a pick.
        QVERIFY(!timestamp->isEnabled());
        QVERIFY(!timestamp->isChecked());
        // A ticked box means the column is to be read, so this heading counts as the one problem
        // that keeps Import off.
        QVERIFY(eleventh->isChecked());
        auto* cmdImport = child<QPushButton>(dialog.get(), QStringLiteral("cmdImport"));
        auto* lblSummary = child<QLabel>(dialog.get(), QStringLiteral("lblSummary"));
        QVERIFY(!cmdImport->isEnabled());
        QVERIFY(lblSummary->text().startsWith(QStringLiteral("1 problem")));

        // The file is checked again within the click: the problem goes and the summary is
        // rewritten at once.
        QTest::mouseClick(eleventh, Qt::LeftButton);
        QVERIFY(!eleventh->isChecked());
        QVERIFY(cmdImport->isEnabled());
        QCOMPARE(lblSummary->text(),
                 QStringLiteral("1 member's picks for race 1: 1 change what is stored. Import "
                                "stores them. Columns ignored: \"Timestamp\", \"Top ten "
                                "[11th]\"."));
        // Unticking a column Tallomo reads keeps what is stored for it.
        auto* first = child<QCheckBox>(dialog.get(), QStringLiteral("chkColumn2"));
        // Column 2 holds the only pick still being read. Without it Ada's row leaves her stored
        // entry as it is, and an import with no change cannot be started.
        QTest::mouseClick(first, Qt::LeftButton);
        QVERIFY(!cmdImport->isEnabled()); // nothing changes any more
        // Ticking the box again brings the pick back and turns Import on. Without this the next
        // click would land on a disabled button and do nothing.
        QTest::mouseClick(first, Qt::LeftButton);
        QTest::mouseClick(cmdImport, Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(predictionOf(*f.pool, 0, 0).places[0], qint16(4));
        // Dag Lindqvist stood in the ignored column, so he must not turn up in 2nd place or
        // anywhere near it.
        QCOMPARE(predictionOf(*f.pool, 0, 0).places[1], NoDriver(*f.pool));
    }

    // Picks of a race with results are stored only when the user says so,
    // told which race and how many members' standings change.
    void racedRaceAsksFirst() {
        DialogFixture f;
        // Makes race 1 a race with results. LastResultRace counts from 0, so 0 means that the
        // first race has been run.
        f.pool->ResultPlace[0][0] = 4;
        f.pool->LastResultRace = 0;
        const auto dialog = f.open(ThreeMembers);
        auto* cmdImport = child<QPushButton>(dialog.get(), QStringLiteral("cmdImport"));
        const auto before = f.snapshot();
        // The reply is set up first because the question is asked, and answered, inside the click.
        f.messages.answers = {false};
        QTest::mouseClick(cmdImport, Qt::LeftButton);
        // The two counts are separate: two members' picks change, Ada's and Benno's, while the
        // standings of all three move.
        const QString question =
            QStringLiteral("Race 1 \"Harbor 300\" has results; the import changes 2 members' "
                           "picks for it and the standings of 3 members.\n\nImport the picks "
                           "anyway?");
        // The question is the only message, so a refusal is not followed by a report of an import.
        QCOMPARE(f.messages.texts(), QStringList{question});
        QCOMPARE(f.messages.messages.front().icon, RecordingMessageService::Icon::Question);
        QVERIFY(dialog->isVisible());
        // Refusing leaves the files alone and the dialog open, which is what lets the second click
        // below ask again.
        QCOMPARE(f.snapshot(), before);

        // Forgets the first question, so that message 0 below is the one asked by the second
        // click. An accepted import may add its own message after it, hence only the first text is
        // compared.
        f.messages.clear();
        f.messages.answers = {true};
        QTest::mouseClick(cmdImport, Qt::LeftButton);
        QCOMPARE(f.messages.texts().value(0), question);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(predictionOf(*f.pool, 0, 0).places[0], qint16(4));
    }

    // Picks stored elsewhere while the dialog is open: its rows are checked
    // against them, so what is stored already is not stored again.
    void rowsFollowPicksStoredMeanwhile() {
        DialogFixture f;
        const auto dialog = f.open(ThreeMembers);
        auto* import = child<QPushButton>(dialog.get(), QStringLiteral("cmdImport"));
        QVERIFY(import->isEnabled());
        // Reads the same bytes outside the dialog and stores them through the pool's folder, so
        // the dialog has to learn of the change without being touched.
        const PicksImport same = readPicksImport(ThreeMembers, *f.pool, 0);
        QVERIFY(storePicksImport(*f.folder, *f.pool, same).ok);
        settle(); // read again once the event loop is free
        // The opening count comes from the import just stored. The rows in the file are the same,
        // so the count stays and only the ending says that nothing is left to do.
        QCOMPARE(child<QLabel>(dialog.get(), QStringLiteral("lblSummary"))->text(),
                 same.countText() + QStringLiteral(": every one is stored already, nothing "
                                                   "changes."));
        // Import is off although the file has no problems: there is nothing left to store.
        QVERIFY(!import->isEnabled());
        QVERIFY(dialog->import().changedPicks().isEmpty());
    }

    // A commit that fails shows the change's message; memory and every file
    // stay as they were and the dialog stays open on its rows.
    void failedWriteKeepsEverything() {
        DialogFixture f;
        auto failing = std::make_shared<FailingRename>();
        // A second folder object over the same directory, differing only in its failing file
        // system, so the commit works on the real files.
        PoolFolder folder(f.dir.path(), failing);
        PoolEditor changes(folder, *f.pool);
        // Has to be in place before the dialog opens, so that its import goes through the failing
        // folder. The dialog is declared after all of these and is therefore destroyed first.
        f.context.changes = &changes;
        const auto dialog = f.open(ThreeMembers);
        const auto before = f.snapshot();
        // A freshly built pool has the same contents as the fixture's had at the start, so it
        // serves as the expected state of memory.
        const auto untouched = makeImportPool();
        QTest::mouseClick(child<QPushButton>(dialog.get(), QStringLiteral("cmdImport")),
                          Qt::LeftButton);
        // Without this the test would also pass if the import stopped before it tried to write
        // anything.
        QVERIFY(failing->renames > 0);
        QCOMPARE(f.messages.messages.size(), 1);
        QCOMPARE(f.messages.messages[0].icon, RecordingMessageService::Icon::Exclamation);
        // The message has to name a member file, so the user can tell what could not be written.
        QVERIFY2(f.messages.messages[0].text.contains(QStringLiteral(".PRD")),
                 qPrintable(f.messages.messages[0].text));
        QVERIFY(dialog->isVisible());
        QCOMPARE(child<QTableWidget>(dialog.get(), QStringLiteral("grdRows"))->rowCount(), 3);
        // Import stays on, since the rows still hold changes and the user may try again once the
        // disk is in order.
        QVERIFY(child<QPushButton>(dialog.get(), QStringLiteral("cmdImport"))->isEnabled());
        QCOMPARE(f.snapshot(), before);
        for (int m = 0; m < 3; ++m)
            QCOMPARE(predictionOf(*f.pool, 0, m), predictionOf(*untouched, 0, m));
    }

    // A row with problems shows them beside its line; Import stays off and
    // nothing is stored, whatever is clicked.
    void problemsBlockTheImport() {
        DialogFixture f;
        const auto before = f.snapshot();
        // The first row is good and the second has two faults, a misspelt member and a misspelt
        // driver. The good row must not be imported on its own.
        const auto dialog = f.open(exportHeader() + "1,Ada Quill,Ike Dubecq,,,,,,,,,,,,,\r\n"
                                                    "1,Ada Quil,,,Rolo Vantasel,,,,,,,,,,,\r\n");
        auto* grdRows = child<QTableWidget>(dialog.get(), QStringLiteral("grdRows"));
        QCOMPARE(grdRows->rowCount(), 2);
        // With no member found, the cell shows the name as the file has it and the changes stay
        // empty. Both problems share one cell, joined by a semicolon, each with its column and the
        // nearest known name.
        QCOMPARE(tableRow(grdRows, 1),
                 (QStringList{"3", "Ada Quil", "1 - Harbor 300", "",
                              "column \"Member\": no member named \"Ada Quil\" (did you mean "
                              "\"Ada Quill\"?); column \"3rd\": no driver named \"Rolo "
                              "Vantasel\" (did you mean \"Rollo Vantassel\"?)"}));
        QCOMPARE(child<QLabel>(dialog.get(), QStringLiteral("lblSummary"))->text(),
                 QStringLiteral("2 problems: nothing can be imported until the file is "
                                "corrected."));
        auto* cmdImport = child<QPushButton>(dialog.get(), QStringLiteral("cmdImport"));
        QVERIFY(!cmdImport->isEnabled());
        // A disabled button ignores the click; the checks after Cancel show that nothing was
        // stored or said.
        QTest::mouseClick(cmdImport, Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(dialog.get(), QStringLiteral("cmdCancel")),
                          Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(f.snapshot(), before);
        QCOMPARE(predictionOf(*f.pool, 0, 0), predictionOf(*makeImportPool(), 0, 0));
    }

    // A file without a Race column is read for the race members pick next;
    // choosing another race reads it again for that one.
    void raceChosenForAFileWithoutRaces() {
        DialogFixture f;
        // Race 1 now has results, so the race members pick next is race 2, and the dialog starts
        // on it.
        f.pool->LastResultRace = 0;
        // Also a file unlike Tallomo's own export: semicolons between the cells and "P1" as the
        // heading for 1st place.
        const auto dialog = f.open("Name;P1\nCleo Varga;Juno Perrault\n");
        auto* lstRace = child<QComboBox>(dialog.get(), QStringLiteral("lstRace"));
        auto* grdRows = child<QTableWidget>(dialog.get(), QStringLiteral("grdRows"));
        QCOMPARE(lstRace->currentText(), QStringLiteral("2 - Pine Ridge 400"));
        QCOMPARE(grdRows->item(0, 2)->text(), QStringLiteral("2 - Pine Ridge 400"));

        lstRace->setFocus();
        QTest::keyClick(lstRace, Qt::Key_Down);
        QCOMPARE(lstRace->currentText(), QStringLiteral("3 - Dunmore 500"));
        QCOMPARE(grdRows->item(0, 2)->text(), QStringLiteral("3 - Dunmore 500"));
        // The first entry of the list leaves the race to the file. This file names none, so there
        // is no row to show, only a problem that carries its own line number.
        QTest::keyClick(lstRace, Qt::Key_Home);
        QCOMPARE(lstRace->currentText(), QStringLiteral("Race as in the file"));
        QCOMPARE(
            tableRow(grdRows, 0),
            (QStringList{"", "", "", "", "line 1: no \"Race\" column, and no race was given"}));
        QVERIFY(!child<QPushButton>(dialog.get(), QStringLiteral("cmdImport"))->isEnabled());

        // The list ends with race 3, so End chooses that race and Import has something to store
        // again.
        QTest::keyClick(lstRace, Qt::Key_End);
        QTest::mouseClick(child<QPushButton>(dialog.get(), QStringLiteral("cmdImport")),
                          Qt::LeftButton);
        // Driver 6 is Juno Perrault, stored for race 3 (index 2). Race 2, which the dialog showed
        // first, must still have no driver, which is 8.
        QCOMPARE(predictionOf(*f.pool, 2, 2).places[0], qint16(6));
        QCOMPARE(predictionOf(*f.pool, 1, 2).places[0], qint16(8));
    }

    // File > Import Picks… asks for the file first: cancelling it opens
    // nothing; a chosen file opens the dialog on its rows.
    void fileMenuAsksForTheFileFirst() {
        DialogFixture f;
        PoolContext loaded(f.dir.path(), f.messages);
        // Watches the pool the window works on; it belongs to the loaded context and is not the
        // fixture's own pool.
        const PoolData* pool = loaded.pool.get();
        // The window has to be given the recorded chooser before it is built, or the command would
        // not reach it.
        loaded.context.fileChooser = &f.fileChooser;
        MainWindow window(loaded.context);
        window.show();
        window.load();
        auto* action = window.findChild<QAction*>(QStringLiteral("mnuImportPicks"));
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("&Import Picks\u2026"));
        QVERIFY(window.findChild<QMenu*>(QStringLiteral("mnuFile"))->actions().contains(action));

        // A cleared answer plays the user cancelling the chooser.
        f.fileChooser.openAnswer.clear();
        action->trigger();
        // The chooser was asked exactly once, starting in the pool's folder, and no dialog
        // followed.
        QCOMPARE(f.fileChooser.openStartDirs, QStringList{f.dir.path()});
        QCOMPARE(f.fileChooser.openCaptions, QStringList{"Import Picks"});
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        f.fileChooser.openAnswer = f.writeFile(ThreeMembers);
        QString title;
        // Stays at -1 if no dialog opens or it has no table, which tells that case from an empty
        // table.
        int rows = -1;
        // Has to be set up before the command is triggered: the dialog is modal, so what it shows
        // can be recorded only from inside this callback.
        whenModalOpens([&](QWidget* modal) {
            title = modal->windowTitle();
            if (auto* grid = modal->findChild<QTableWidget*>(QStringLiteral("grdRows")))
                rows = grid->rowCount();
        });
        action->trigger();
        QCOMPARE(title, QStringLiteral("Import Picks"));
        QCOMPARE(rows, 3);
        // Opening the dialog on a file stores nothing by itself; Benno's picks are still those the
        // pool was built with.
        QCOMPARE(predictionOf(*pool, 0, 1), predictionOf(*makeImportPool(), 0, 1));
    }

    // The picture for the manual, when TALLOMO_SCREENSHOTS names a folder: the
    // demo season's coming race, one member's picks replaced and two rows
    // with problems.
    void screenshot() {
        const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
        // A variable that is not set reads as empty too, so ordinary runs skip this.
        if (out.isEmpty())
            QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the picture");
        // Works on a copy, so the demo files among the fixtures are never written to.
        QTemporaryDir dir;
        const QDir demo(QStringLiteral(TALLOMO_FIXTURES_DIR "/demo"));
        for (const QString& name :
             demo.entryList({QStringLiteral("*.dat"), QStringLiteral("*.PRD")}))
            QVERIFY(QFile::copy(demo.filePath(name), QDir(dir.path()).filePath(name)));
        auto pool = std::make_unique<PoolData>();
        SilentLoadObserver silent;
        loadPool(dir.path(), *pool, silent);
        // Counts from 0, so 7 means race 8 has results and race 9 is the coming one. The picks
        // below are all for race 9; if the demo season moves on, they have to move with it.
        QCOMPARE(pool->LastResultRace, qint16{7});
        PoolFolder folder(dir.path());
        PoolEditor changes(folder, *pool);
        StandingsCache standings(folder.announcer());
        RecordingMessageService messages;
        // Put together by hand because the pool comes from the demo files. The dialog is declared
        // after everything the context refers to, so it is destroyed first.
        AppContext context{*pool, standings, dir.path(), messages};
        context.changes = &changes;

        QTemporaryDir downloads;
        const QString file = QDir(downloads.path()).filePath(QStringLiteral("race-9-picks.csv"));
        // Bernie Quist's 1st place is spelt "Gus Brumfit", although the same row has "Gus
        // Brumfitt" further on, and Carla Mendel's row ends in 1000 where the others have about
        // 141.
        writeBytes(file,
                   exportHeader() +
                       "9,Alma Pruett,Ace Ashcombe,Bo Hartwick,Cal Oakenfold,Dex Vantongeren,"
                       "Eli Fenwright,Finn Ormsby,Gus Brumfitt,Hank Gravelle,Ike Northcott,"
                       "Jax Underhill,Bo Hartwick,Ace Ashcombe,14,141.25\r\n"
                       "9,Bernie Quist,Gus Brumfit,Fay Kestrell,Jo Jessop,Kit Quarrington,"
                       "Kip Draycott,Ace Ashcombe,Cleo Kettleby,Ulf Larkspur,Val Wexley,"
                       "Cal Oakenfold,Gus Brumfitt,Gus Brumfitt,13,141.14\r\n"
                       "9,Carla Mendel,Jo Jessop,Gus Brumfitt,Wes Birchall,Zeke Lindqvist,"
                       "Cleo Kettleby,Liv Yarrowbee,Ace Ashcombe,Dex Vantongeren,Otis Marlowe,"
                       "Quin Colvane,Wes Birchall,Wes Birchall,20,1000\r\n");
        RecordingFileChooser chooser;
        chooser.openAnswer = file;
        context.fileChooser = &chooser;
        ImportDialog dialog(context);
        // A fixed size keeps the picture's proportions the same each time it is taken.
        dialog.resize(900, 380);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("cmdBrowse")), Qt::LeftButton);
        QCOMPARE(child<QTableWidget>(&dialog, QStringLiteral("grdRows"))->rowCount(), 3);
        // Makes sure the picture shows what the manual describes: rows with problems and Import
        // turned off.
        QVERIFY(!child<QPushButton>(&dialog, QStringLiteral("cmdImport"))->isEnabled());
        // The file as it lies in a user's downloads, not in the test's folder.
        child<QLineEdit>(&dialog, QStringLiteral("txtFile"))
            ->setText(QStringLiteral("/home/pat/Downloads/race-9-picks.csv"));
        // Gives the event loop time to finish layout and painting, the replaced path included,
        // before the window is grabbed.
        QTest::qWait(100);
        QVERIFY(dialog.grab().save(QDir(out).filePath(QStringLiteral("import-picks.png"))));
    }
};

// Supplies main() with an application object. The .moc file has to be included after it because
// the test class, with its Q_OBJECT, is declared in this source file.
QTEST_MAIN(TestImportDialog)
#include "tst_importdialog.moc"
