// The File menu of the main window and the Export dialog through their widgets.

#include "core/poolchanges.h"
#include "core/raceentry.h"
#include "exchange/exports.h"
#include "platform/doclauncher.h"
#include "platform/filechooser.h"
#include "platform/messageservice.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/sharepool.h"
#include "support/windowfixture.h"
#include "ui/exchange/exportdialog.h"
#include "ui/exchange/filemenu.h"
#include "ui/main/mainwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tallomo;
using namespace tallomo::test;

namespace {
struct Fixture : WindowFixture {
    Fixture()
        : WindowFixture(makeSharePool()) {
        dialog = std::make_unique<ExportDialog>(context);
        dialog->show();
    }
    template <typename T> T* find(const QString& name) const {
        return child<T>(dialog.get(), name);
    }
    QComboBox* kind() const { return find<QComboBox>(QStringLiteral("cboKind")); }
    QComboBox* race() const { return find<QComboBox>(QStringLiteral("cboRace")); }
    QStringList items(QComboBox* box) const {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // Selects a kind with the arrow keys, down to the end and then up, as a user would. From
    // "Entry template" to "Picks" the first loop has nowhere to go and the second steps up three
    // times. The index limits end both loops; a caption that isn't in the list leaves the first
    // entry selected.
    void chooseKind(const QString& caption) {
        kind()->setFocus();
        while (kind()->currentText() != caption && kind()->currentIndex() < kind()->count() - 1)
            QTest::keyClick(kind(), Qt::Key_Down);
        while (kind()->currentText() != caption && kind()->currentIndex() > 0)
            QTest::keyClick(kind(), Qt::Key_Up);
    }
    void clickExport() {
        QTest::mouseClick(find<QPushButton>(QStringLiteral("cmdExport")), Qt::LeftButton);
    }

    // Members of the derived struct are destroyed before its base, so the dialog is gone before
    // the context it was built with.
    std::unique_ptr<ExportDialog> dialog;
};
} // namespace

class TestExportDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }
    void racesFollowTheKind_data();
    void racesFollowTheKind();
    void racesFollowResultsStoredMeanwhile();
    void exportWritesTheChosenFile_data();
    void exportWritesTheChosenFile();
    void cancelledChooserWritesNothing();
    void csvStyleFollowsTheLocale_data();
    void csvStyleFollowsTheLocale();
    void withoutChooserOrOpenerNothingHappens();
    void failedWriteNamesTheFile();
    void fifoIsWrittenOnlyWithAReader();
    void nothingToExportIsRefused();
    void poolFilesAreNeverReplaced_data();
    void poolFilesAreNeverReplaced();
    void fileMenuBesideHelp();
    void openPoolFolder();
    void screenshot();
};

// Standings need one race with results and offer no entry for all; the latest such race is
// preselected. The template also needs a single race, but any on the schedule, and starts on the
// one after the last raced. Only standings can be written as HTML.
void TestExportDialog::racesFollowTheKind_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("races");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("html");
    QTest::newRow("standings: races with results, the latest first chosen")
        << "Standings" << QStringList{"1) Harbor 200", "2) Mesa, Night 300"} << "2) Mesa, Night 300"
        << true;
    QTest::newRow("picks: every race on the schedule")
        << "Picks"
        << QStringList{"Every race", "1) Harbor 200", "2) Mesa, Night 300", "3) Pine 400"}
        << "Every race" << false;
    QTest::newRow("results: races with results")
        << "Results"
        << QStringList{"Every race with results", "1) Harbor 200", "2) Mesa, Night 300"}
        << "Every race with results" << false;
    QTest::newRow("schedule") << "Schedule"
                              << QStringList{"Every race", "1) Harbor 200", "2) Mesa, Night 300",
                                             "3) Pine 400"}
                              << "Every race" << false;
    QTest::newRow("entry template: one race, the race members pick next")
        << "Entry template" << QStringList{"1) Harbor 200", "2) Mesa, Night 300", "3) Pine 400"}
        << "3) Pine 400" << false;
}

void TestExportDialog::racesFollowTheKind() {
    QFETCH(QString, kind);
    QFETCH(QStringList, races);
    QFETCH(QString, current);
    QFETCH(bool, html);
    Fixture f;
    QCOMPARE(f.items(f.kind()),
             QStringList({"Standings", "Picks", "Results", "Schedule", "Entry template"}));
    // HTML is switched on while the first kind, Standings, still allows it. Without this the check
    // for the return to CSV would pass without anything having changed.
    f.find<QRadioButton>(QStringLiteral("optHtml"))->setChecked(true);
    f.chooseKind(kind);
    QCOMPARE(f.kind()->currentText(), kind);
    QCOMPARE(f.items(f.race()), races);
    QCOMPARE(f.race()->currentText(), current);
    auto* optHtml = f.find<QRadioButton>(QStringLiteral("optHtml"));
    QCOMPARE(optHtml->isEnabled(), html);
    // CSV comes back when HTML is not offered.
    QCOMPARE(f.find<QRadioButton>(QStringLiteral("optCsv"))->isChecked(), !html);
}

// raceRow is the row in the race list, and race is the pool's index that the export should
// receive. Picks and results start with an entry for every race, so row 3 means race 2 and row 0
// means -1. Standings and templates have no such entry, so there the two numbers agree.
void TestExportDialog::exportWritesTheChosenFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("raceRow");
    QTest::addColumn<bool>("html");
    QTest::addColumn<int>("exportKind");
    QTest::addColumn<int>("race");
    QTest::addColumn<QString>("suggested");
    QTest::newRow("standings as of race 1")
        << "Standings" << 0 << false << static_cast<int>(ExportKind::Standings) << 0
        << "standings.csv";
    QTest::newRow("standings page")
        << "Standings" << 1 << true << static_cast<int>(ExportKind::Standings) << 1
        << "standings.html";
    QTest::newRow("picks of race 3")
        << "Picks" << 3 << false << static_cast<int>(ExportKind::Picks) << 2 << "picks.csv";
    QTest::newRow("every result") << "Results" << 0 << false
                                  << static_cast<int>(ExportKind::Results) << -1 << "results.csv";
    QTest::newRow("entry template for race 2")
        << "Entry template" << 1 << false << static_cast<int>(ExportKind::EntryTemplate) << 1
        << "entry-template.csv";
}

void TestExportDialog::exportWritesTheChosenFile() {
    QFETCH(QString, kind);
    QFETCH(int, raceRow);
    QFETCH(bool, html);
    QFETCH(int, exportKind);
    QFETCH(int, race);
    QFETCH(QString, suggested);
    Fixture f;
    f.chooseKind(kind);
    f.race()->setCurrentIndex(raceRow);
    // The format comes after the kind, because choosing a kind without HTML puts the format back
    // to CSV.
    if (html)
        QTest::mouseClick(f.find<QRadioButton>(QStringLiteral("optHtml")), Qt::LeftButton);
    // The name's ending fits neither format, so the bytes compared below show that the format
    // follows the option and not the file name.
    const QString path = f.dir.filePath(QStringLiteral("out.file"));
    f.fileChooser.answer = path;
    f.clickExport();
    // The chooser must have been asked exactly once, with a name in the pool's folder that suits
    // the kind and the format.
    QCOMPARE(f.fileChooser.suggested, QStringList{f.dir.filePath(suggested)});
    QVERIFY(f.dialog->result() == QDialog::Accepted);
    // The expected bytes come from a fresh pool and an empty standings cache, so nothing the
    // dialog did to its own pool can hide a difference.
    auto expected = makeSharePool();
    StandingsCache table;
    const ExportResult wanted = makeExport(
        *expected, table,
        {static_cast<ExportKind>(exportKind), race, html ? ExportFormat::Html : ExportFormat::Csv});
    QVERIFY(wanted.ok);
    QCOMPARE(readBytes(path), wanted.bytes);
    // The template's message is in the singular, so it can't be made from the sentence used for
    // the other kinds.
    const QString done = static_cast<ExportKind>(exportKind) == ExportKind::EntryTemplate
                             ? QStringLiteral("The entry template was exported to %1.").arg(path)
                             : QStringLiteral("The %1 were exported to %2.")
                                   .arg(exportKindName(static_cast<ExportKind>(exportKind)), path);
    QCOMPARE(f.messages.texts(), QStringList{done});
}

void TestExportDialog::csvStyleFollowsTheLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<bool>("decimalComma");
    // The cell begins with its delimiter, which the test also takes from here to check the header
    // line.
    QTest::addColumn<QString>("speedCell");
    QTest::newRow("English: commas and points") << "en_US"
                                                << "Comma (,)" << false << ",150.5";
    QTest::newRow("German: semicolons and decimal commas") << "de_DE"
                                                           << "Semicolon (;)" << true << ";150,5";
}

// The locale's choice is preselected and written; the user may change it.
void TestExportDialog::csvStyleFollowsTheLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, delimiter);
    QFETCH(bool, decimalComma);
    QFETCH(QString, speedCell);
    // The default locale belongs to the whole process. It is changed only while the dialog is
    // built and restored before the first check, since a failed check returns at once and would
    // leave it changed for later tests.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    Fixture f;
    QLocale::setDefault(before);
    auto* cboDelimiter = f.find<QComboBox>(QStringLiteral("cboDelimiter"));
    auto* chkDecimalComma = f.find<QCheckBox>(QStringLiteral("chkDecimalComma"));
    QCOMPARE(f.items(cboDelimiter), QStringList({"Comma (,)", "Semicolon (;)", "Tab"}));
    QCOMPARE(cboDelimiter->currentText(), delimiter);
    QCOMPARE(chkDecimalComma->isChecked(), decimalComma);

    f.chooseKind(QStringLiteral("Results"));
    const QString path = f.dir.filePath(QStringLiteral("results.csv"));
    f.fileChooser.answer = path;
    f.clickExport();
    const QByteArray bytes = readBytes(path);
    // The speed is the last field of its line, so the line end directly after it is part of the
    // search.
    QVERIFY2(bytes.contains((speedCell + QStringLiteral("\r\n")).toUtf8()), bytes.constData());
    // With semicolons the text fields are quoted, so that a spreadsheet's guess finds them.
    const QString second =
        decimalComma ? QStringLiteral("\"Race name\"") : QStringLiteral("Race name");
    // The header starts Race,Race name with commas and Race;"Race name" with semicolons.
    QVERIFY(bytes.startsWith(QStringLiteral("Race%1%2").arg(speedCell.at(0), second).toUtf8()));

    // Tabs and points, chosen by hand.
    Fixture g;
    auto* tab = g.find<QComboBox>(QStringLiteral("cboDelimiter"));
    tab->setFocus();
    // End selects the last entry, which is Tab.
    QTest::keyClick(tab, Qt::Key_End);
    auto* comma = g.find<QCheckBox>(QStringLiteral("chkDecimalComma"));
    // This dialog was built under the machine's own locale, so the box may start either way; it is
    // clicked only when it is checked.
    if (comma->isChecked())
        QTest::mouseClick(comma, Qt::LeftButton);
    g.chooseKind(QStringLiteral("Results"));
    g.fileChooser.answer = path;
    g.clickExport();
    QVERIFY(readBytes(path).contains("\t150.5\r\n"));

    // A page has neither.
    Fixture h;
    QTest::mouseClick(h.find<QRadioButton>(QStringLiteral("optHtml")), Qt::LeftButton);
    QVERIFY(!h.find<QComboBox>(QStringLiteral("cboDelimiter"))->isEnabled());
    QVERIFY(!h.find<QCheckBox>(QStringLiteral("chkDecimalComma"))->isEnabled());
}

void TestExportDialog::cancelledChooserWritesNothing() {
    Fixture f;
    // An empty answer is how the chooser reports that the user cancelled.
    f.fileChooser.answer.clear();
    f.clickExport();
    // The chooser must have been asked; otherwise the empty folder would prove nothing about
    // cancelling.
    QCOMPARE(f.fileChooser.captions, QStringList{"Export Standings"});
    QVERIFY(f.dialog->isVisible());
    QVERIFY(f.messages.messages.isEmpty());
    // The folder holds no files before the click, since the pool lives in memory, so any entry
    // would come from the export.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// A context without the desktop's services asks nothing and writes nothing,
// as when the user cancels, instead of crashing.
void TestExportDialog::withoutChooserOrOpenerNothingHappens() {
    Fixture f;
    // The services are taken away after the dialog was built, so it has to look at the context at
    // the time of the click.
    f.context.fileChooser = nullptr;
    f.context.folderOpener = nullptr;
    f.clickExport();
    QVERIFY(f.dialog->isVisible());
    // The name is qualified because inside this class openPoolFolder alone means the test slot.
    tallomo::openPoolFolder(f.context);
    QVERIFY(f.messages.messages.isEmpty());
    QVERIFY(f.fileChooser.captions.isEmpty());
    QVERIFY(f.folderOpener.opened.isEmpty());
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestExportDialog::failedWriteNamesTheFile() {
    Fixture f;
    const QString path = f.dir.filePath(QStringLiteral("taken.csv"));
    // A folder with the chosen name makes the write fail whatever rights the test runs with.
    QVERIFY(QDir().mkdir(path));
    f.fileChooser.answer = path;
    f.clickExport();
    QCOMPARE(f.messages.messages.size(), 1);
    QCOMPARE(f.messages.messages.first().icon, RecordingMessageService::Icon::Exclamation);
    // Only the beginning is compared; what follows the path is left open.
    QVERIFY(f.messages.texts().first().startsWith(
        QStringLiteral("The export could not be written to ") + path));
    QVERIFY(f.dialog->isVisible());
}

// A named pipe is written as it is while something reads it; without a
// reader the window says so at once instead of hanging.
void TestExportDialog::fifoIsWrittenOnlyWithAReader() {
    Fixture f;
    const QString path = f.dir.filePath(QStringLiteral("pipe"));
    // mkfifo and open take the name as bytes in the file system's encoding.
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    f.fileChooser.answer = path;
    f.clickExport();
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("The export could not be written to %1. Nothing reads "
                                        "from it.")
                             .arg(path)});
    QVERIFY(f.dialog->isVisible());

    f.messages.clear();
    // Opened without O_NONBLOCK, this call would wait for a writer, and the writer is the click
    // further down in the same thread.
    const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    f.clickExport();
    // Nothing is read until the click has returned, so the whole export has to fit into the pipe's
    // buffer. A single read then fetches it.
    QByteArray got(65536, '\0');
    const ssize_t n = ::read(reader, got.data(), static_cast<size_t>(got.size()));
    ::close(reader);
    auto expected = makeSharePool();
    StandingsCache table;
    // A failed read counts as no bytes and so fails the comparison. Race 1 is expected because it
    // is the latest with results and therefore preselected.
    QCOMPARE(got.left(n < 0 ? 0 : n),
             makeExport(*expected, table, {ExportKind::Standings, 1, ExportFormat::Csv}).bytes);
    // The path must still be a pipe; writing a new file and moving it over the name would have
    // replaced it.
    QVERIFY(QFileInfo(path).isFile() == false);
}

// Results stored elsewhere while the dialog is open: the race they are for
// can be chosen, and the race chosen stays chosen.
void TestExportDialog::racesFollowResultsStoredMeanwhile() {
    Fixture f;
    f.chooseKind(QStringLiteral("Results"));
    QCOMPARE(f.items(f.race()).size(), 3); // every race with results, races 1 and 2
    // Row 1 is race 0, because row 0 stands for every race with results.
    keyTo(f.race(), 1);
    // The results are stored through the pool and the dialog isn't touched, so it has to notice
    // the change by itself.
    QVERIFY(saveResults(*f.folder, *f.pool, 2, resultsOf(*f.pool)).ok);
    QCOMPARE(f.items(f.race()).size(), 4);
    QCOMPARE(f.items(f.race()).last(), QStringLiteral("3) ") + f.pool->RaceName[2]);
    // Each entry carries its race index as data. The choice is checked through that, so it holds
    // even if the rows were filled anew.
    QCOMPARE(f.race()->currentData().toInt(), 0);
}

void TestExportDialog::nothingToExportIsRefused() {
    Fixture f;
    f.pool->LastResultRace = -1;
    // The standings were built from results that no longer count, so they are marked as not built.
    f.standings->StandingsBuilt = FlagFalse;
    // The first dialog filled its list while two races still had results, so a new one is made
    // from the changed pool.
    f.dialog = std::make_unique<ExportDialog>(f.context);
    f.dialog->show();
    QCOMPARE(f.race()->count(), 0);
    f.clickExport();
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Nothing to export: no race has results yet.")});
    QCOMPARE(f.messages.beeps, 1);
    // The refusal has to come before the user is asked for a file name.
    QVERIFY(f.fileChooser.captions.isEmpty());
}

// The names cover each sort of file the pool keeps in its folder. The one in capitals shows that
// the letter case makes no difference.
void TestExportDialog::poolFilesAreNeverReplaced_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("members file") << "members.dat";
    QTest::newRow("results file in capitals") << "RESULTS.DAT";
    QTest::newRow("prediction file") << "00000002.PRD";
    QTest::newRow("archive file") << "X0000001.PRD";
    QTest::newRow("record of an unfinished save") << "tallomo-commit.record";
    QTest::newRow("lock of a running program") << "tallomo.lock";
}

void TestExportDialog::poolFilesAreNeverReplaced() {
    QFETCH(QString, name);
    Fixture f;
    const QString path = f.dir.filePath(name);
    // The file gets a known content first, so that an overwritten or emptied file would be noticed
    // at the end.
    writeBytes(path, "kept\r\n");
    f.fileChooser.answer = path;
    f.clickExport();
    QCOMPARE(f.messages.texts(),
             QStringList{path + QStringLiteral(" is one of the pool's own files. Choose another "
                                               "name for the export.")});
    QCOMPARE(readBytes(path), QByteArray("kept\r\n"));
    QVERIFY(f.dialog->isVisible());
}

void TestExportDialog::fileMenuBesideHelp() {
    QTemporaryDir tmp;
    writePoolFiles(tmp.path(), *makeSharePool());
    // The pool handed to the window is empty; the share pool exists only as files in the folder.
    auto pool = std::make_unique<PoolData>();
    RecordingMessageService messages;
    RecordingDocumentLauncher launcher;
    RecordingFolderOpener folders;
    StandingsCache standings;
    AppContext context{*pool, standings, tmp.path(), messages, nullptr, &launcher};
    context.folderOpener = &folders;
    // The window is declared last and so destroyed first, while the pool, the services and the
    // context still exist.
    MainWindow window(context);
    QStringList menus;
    for (QAction* action : window.menuBar()->actions())
        menus << action->text();
    QCOMPARE(menus, QStringList({"&File", "&Edit", "&Help"}));
    auto* file = window.findChild<QMenu*>(QStringLiteral("mnuFile"));
    QVERIFY(file);
    QStringList items;
    for (QAction* action : file->actions())
        items << action->text();
    QCOMPARE(items, QStringList({"&Export…", "&Import Picks…", "&Restore from Backup…",
                                 "&Open Pool Folder", "Picks &Page…"}));

    QString opened;
    // trigger() opens the dialog as a modal one, so the callback has to be set up before it. A
    // different window would leave the title empty and fail the comparison.
    whenModalOpens([&](QWidget* modal) {
        if (qobject_cast<ExportDialog*>(modal))
            opened = modal->windowTitle();
    });
    window.findChild<QAction*>(QStringLiteral("mnuExport"))->trigger();
    QCOMPARE(opened, QStringLiteral("Export"));

    window.findChild<QAction*>(QStringLiteral("mnuOpenFolder"))->trigger();
    QCOMPARE(folders.opened, QStringList{tmp.path()});
}

void TestExportDialog::openPoolFolder() {
    Fixture f;
    // The opener is told to fail, so that the call and the message about the failure are both
    // covered.
    f.folderOpener.succeeds = false;
    tallomo::openPoolFolder(f.context);
    QCOMPARE(f.folderOpener.opened, QStringList{f.dir.path()});
    QCOMPARE(f.messages.texts(),
             QStringList{
                 QStringLiteral("Tallomo could not open the pool folder %1.").arg(f.dir.path())});
}

// The picture for the manual, when TALLOMO_SCREENSHOTS names a folder.
void TestExportDialog::screenshot() {
    const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the picture");
    Fixture f;
    QTest::mouseClick(f.find<QRadioButton>(QStringLiteral("optHtml")), Qt::LeftButton);
    // The picture is taken only after the window system has shown the dialog, and the short wait
    // after that leaves time for pending painting.
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    QTest::qWait(100);
    QVERIFY(f.dialog->grab().save(QDir(out).filePath(QStringLiteral("export-dialog.png"))));
}

QTEST_MAIN(TestExportDialog)
#include "tst_exportdialog.moc"
