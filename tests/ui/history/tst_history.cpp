// The Edit menu, the History window and Restore from Backup, driven through
// their widgets on the main window.

#include "core/arrayindex.h"
#include "core/backups.h"
#include "core/loader.h"
#include "core/poolchanges.h"
#include "core/pooleditor.h"
#include "core/poolfolder.h"
#include "core/poolrules.h"
#include "fixtures.h"
#include "support/poolchecks.h"
#include "support/windowfixture.h"
#include "ui/entry/resultspredict.h"
#include "ui/history/editmenu.h"
#include "ui/history/historywindow.h"
#include "ui/history/restorewindow.h"
#include "ui/main/mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTime>
#include <QTreeWidget>

#include <memory>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Four drivers, five races (0..2 with results), `members` members with their
// own picks, all on file.
struct HistoryFixture : WindowFixture {
    explicit HistoryFixture(int members = 4)
        : WindowFixture(4, 5, members) {
        fillPool(*pool, 2);
        writeFiles();
    }
    ChangeOutcome deleteFirstMember() {
        QVector<MemberListEntry> entries;
        for (int m = 1; m < pool->MemberCount; ++m)
            entries.push_back({pool->MemberName[at(m)], m});
        return saveMemberList(*folder, *pool, entries, 0);
    }
    ChangeOutcome savePicks(int member, int identity) {
        return savePredictions(*folder, *pool, member, ownPicks(*pool, identity));
    }
};

QStringList rowTexts(QTreeWidget* list, int column) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

QString withoutTimes(QString text) {
    return text.replace(QRegularExpression(QStringLiteral("\\b\\d\\d:\\d\\d\\b")),
                        QStringLiteral("HH:MM"));
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }
    void editMenuUndoesAndRedoesByKey();
    void historyUndoesTheChosenChange();
    void entryWindowFollowsAnUndo();
    void restoreWindowPutsABackupBack();
    void restoreWindowSaysWhatAWipeRemoves();
    void unrestorableBackupIsShownAsSuch_data();
    void unrestorableBackupIsShownAsSuch();
    void backupFilesInFewWords_data();
    void backupFilesInFewWords();
    void screenshots();
};

// Edit sits between File and Help; Ctrl+Z undoes the Members OK it names,
// and the main window's title and commands follow the pool read again;
// Ctrl+Shift+Z puts it back.
void TestHistory::editMenuUndoesAndRedoesByKey() {
    HistoryFixture f;
    const QMap<QString, QByteArray> before = f.snapshot();
    MainWindow window(f.context);
    window.show();
    window.load();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QStringList menus;
    for (QAction* action : window.menuBar()->actions())
        menus << action->text();
    QCOMPARE(menus, (QStringList{"&File", "&Edit", "&Help"}));
    auto* undo = window.findChild<QAction*>(QStringLiteral("mnuUndo"));
    auto* redo = window.findChild<QAction*>(QStringLiteral("mnuRedo"));
    QVERIFY(undo && redo);
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->text(), QStringLiteral("&Undo"));
    QCOMPARE(undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(redo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    auto* files = window.findChild<QMenu*>(QStringLiteral("mnuFile"));
    QVERIFY(files->actions().contains(window.findChild<QAction*>(QStringLiteral("mnuRestore"))));

    // Every member deleted but one leaves Picks on; deleting all would not.
    QVERIFY(f.deleteFirstMember().ok);
    const QMap<QString, QByteArray> after = f.snapshot();
    QCOMPARE(undo->text(), QStringLiteral("&Undo Members OK (deleted Member 1)"));
    QVERIFY(undo->isEnabled());

    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.snapshot(), before);
    QCOMPARE(f.pool->MemberCount, 4);
    QCOMPARE(f.pool->MemberName[0], QStringLiteral("Member 1"));
    QVERIFY(picksOf(*f.pool, 0) == ownPicks(*f.pool, 0));
    QCOMPARE(undo->text(), QStringLiteral("&Undo"));
    QCOMPARE(redo->text(), QStringLiteral("&Redo Members OK (deleted Member 1)"));
    QCOMPARE(f.messages.texts(), QStringList());

    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.snapshot(), after);
    QCOMPARE(f.pool->MemberCount, 3);
    QCOMPARE(undo->text(), QStringLiteral("&Undo Members OK (deleted Member 1)"));
    QVERIFY(!redo->isEnabled());
}

// History lists every change with its time and what it changed; undoing an
// older change that a later save depends on is refused with the reason;
// undone changes stay listed until a new change is stored.
void TestHistory::historyUndoesTheChosenChange() {
    HistoryFixture f;
    const QByteArray first = f.bytes(memberFileName(1));
    QVERIFY(f.savePicks(1, 20).ok);
    QVERIFY(f.savePicks(1, 21).ok);
    QVERIFY(f.savePicks(2, 22).ok);
    HistoryWindow window(f.context);
    window.show();
    QTreeWidget* list = find<QTreeWidget>(&window, QStringLiteral("lstHistory"));
    QCOMPARE(rowTexts(list, 1), (QStringList{"Save picks of Member 3", "Save picks of Member 2",
                                             "Save picks of Member 2"}));
    QCOMPARE(rowTexts(list, 3), (QStringList{"In effect", "In effect", "In effect"}));
    QVERIFY2(rowTexts(list, 2).first().startsWith(QLatin1String("Member 3's picks: Races 1 to 40")),
             qPrintable(rowTexts(list, 2).first()));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                .match(list->topLevelItem(0)->text(0))
                .hasMatch());

    // The oldest save: a later save of the same member stands in its way.
    list->setCurrentItem(list->topLevelItem(2));
    const QMap<QString, QByteArray> files = f.snapshot();
    click(find<QPushButton>(&window, QStringLiteral("cmdUndo")));
    QCOMPARE(f.messages.messages.size(), 1);
    QCOMPARE(withoutTimes(f.messages.messages.first().text),
             QStringLiteral("Member 2's picks were saved again at HH:MM; undo that first."));
    QCOMPARE(f.snapshot(), files);

    // Member 3's save is independent: it is undone alone, the others stay.
    list->setCurrentItem(list->topLevelItem(0));
    click(find<QPushButton>(&window, QStringLiteral("cmdUndo")));
    QCOMPARE(rowTexts(list, 3), (QStringList{"In effect", "In effect", "Undone"}));
    QVERIFY(picksOf(*f.pool, 1) == ownPicks(*f.pool, 21));
    // Then both saves of Member 2, newest first.
    list->setCurrentItem(list->topLevelItem(0));
    click(find<QPushButton>(&window, QStringLiteral("cmdUndo")));
    list->setCurrentItem(list->topLevelItem(0));
    click(find<QPushButton>(&window, QStringLiteral("cmdUndo")));
    QCOMPARE(f.bytes(memberFileName(1)), first);
    QCOMPARE(rowTexts(list, 3), (QStringList{"Undone", "Undone", "Undone"}));
    QVERIFY(!find<QPushButton>(&window, QStringLiteral("cmdUndo"))->isEnabled());

    click(find<QPushButton>(&window, QStringLiteral("cmdRedo")));
    QVERIFY(picksOf(*f.pool, 1) == ownPicks(*f.pool, 20));
    QCOMPARE(rowTexts(list, 3), (QStringList{"In effect", "Undone", "Undone"}));
    QCOMPARE(f.messages.messages.size(), 1);
}

// The entry window open on a member whose picks an undo puts back shows
// them, as it shows any change made elsewhere.
void TestHistory::entryWindowFollowsAnUndo() {
    HistoryFixture f;
    QVERIFY(f.savePicks(1, 20).ok);
    ResultsPredict window(f.context, EntryMode::Predictions);
    window.show();
    keyTo(find<QComboBox>(&window, QStringLiteral("lstMembers")), 1);
    QCOMPARE(window.currentMember(), 1);
    QVERIFY(undoFromWindow(f.context, 0));
    QVERIFY(picksOf(*f.pool, 1) == ownPicks(*f.pool, 1));
    const QString status = find<QLabel>(&window, QStringLiteral("lblStatus"))->text();
    QVERIFY2(status.startsWith(QLatin1String("Member 2's picks for races 1, ")),
             qPrintable(status));
    QVERIFY2(status.contains(QLatin1String("were changed elsewhere at ") +
                             QTime::currentTime().toString(QStringLiteral("HH:mm")) +
                             QLatin1String(" and are shown.")),
             qPrintable(status));
}

// The Members OK's backup is listed with its date, action and files; the
// window says who comes back with picks; Restore asks, puts it back in one commit
// and lists the backup of what it replaced.
void TestHistory::restoreWindowPutsABackupBack() {
    HistoryFixture f;
    const QMap<QString, QByteArray> before = f.snapshot();
    QVERIFY(f.deleteFirstMember().ok);
    RestoreWindow window(f.context);
    window.show();
    QTreeWidget* list = find<QTreeWidget>(&window, QStringLiteral("lstBackups"));
    QCOMPARE(rowTexts(list, 1), QStringList{"Members OK (deleted Member 1)"});
    QCOMPARE(rowTexts(list, 2), QStringList{"members.dat and 4 prediction files"});
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                .match(list->topLevelItem(0)->text(0))
                .hasMatch());
    const QString effects = find<QLabel>(&window, QStringLiteral("lblEffects"))->text();
    QVERIFY2(effects.contains(QStringLiteral("The member list goes back to 4 members (now 3).")),
             qPrintable(effects));
    QVERIFY(
        effects.contains(QStringLiteral("These members come back with their picks: Member 1.")));

    f.messages.answers = {false};
    click(find<QPushButton>(&window, QStringLiteral("cmdRestore")));
    QCOMPARE(f.pool->MemberCount, 3);
    click(find<QPushButton>(&window, QStringLiteral("cmdRestore")));
    QCOMPARE(f.snapshot(), before);
    QCOMPARE(f.pool->MemberCount, 4);
    QVERIFY(picksOf(*f.pool, 0) == ownPicks(*f.pool, 0));
    QVERIFY(f.messages.texts().last().endsWith(
        QLatin1String("(Members OK (deleted Member 1)) is restored.")));
    QCOMPARE(list->topLevelItemCount(), 2);
    QVERIFY(list->topLevelItem(0)->text(1).startsWith(QLatin1String("Restore from Backup ")));
}

// The backup of a save made when the member had no picks holds a file of
// "(none)": the window says that restoring it removes the picks of each
// race, and after a Schedule OK that it goes back by race name.
void TestHistory::restoreWindowSaysWhatAWipeRemoves() {
    HistoryFixture f;
    QVERIFY(savePredictions(*f.folder, *f.pool, 1, emptySeason(f.pool->DriverCount)).ok);
    QVERIFY(f.savePicks(1, 20).ok);
    QVector<ScheduleEntry> races;
    for (const int o : {0, 1, 2, 4, 3})
        races.push_back({f.pool->RaceName[at(o)], f.pool->RaceDateText[at(o)], o});
    QVERIFY(saveSchedule(*f.folder, *f.pool, f.pool->SeasonDate, races).ok);
    RestoreWindow window(f.context);
    window.show();
    QTreeWidget* list = find<QTreeWidget>(&window, QStringLiteral("lstBackups"));
    const QStringList actions = rowTexts(list, 1);
    const auto row = actions.indexOf(QStringLiteral("Save picks of Member 2"));
    QVERIFY(row >= 0);
    list->setCurrentItem(list->topLevelItem(static_cast<int>(row)));
    QCOMPARE(find<QLabel>(&window, QStringLiteral("lblEffects"))->text(),
             QStringLiteral("Restoring it changes:\n"
                            "It was made under another schedule: its picks and results are put "
                            "back by race name.\n"
                            "Member 2's picks for Race 1, Race 2, Race 3, Race 5 and Race 4 are "
                            "removed."));
    click(find<QPushButton>(&window, QStringLiteral("cmdRestore")));
    QVERIFY(picksOf(*f.pool, 1) == emptySeason(f.pool->DriverCount));
}

void TestHistory::unrestorableBackupIsShownAsSuch_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("action"); // the list's Action column
    QTest::addColumn<QString>("problem");
    const QString cutShort = QStringLiteral(
        "It has no record of what it holds: it may have been cut short, or made by hand.");
    const QString earlier =
        QStringLiteral("It was made by an earlier Tallomo and has no record of what it holds; "
                       "its files can be copied back by hand.");
    QTest::newRow("a folder cut short") << "2001-01-01 00.00.00 members"
                                        << "Damaged: " + cutShort << cutShort;
    QTest::newRow("an earlier Tallomo's folder, whole but without a record")
        << "2001-01-01 00.00.00"
        << "No record: " + earlier << earlier;
}

// A folder without its record is listed as such; choosing it explains why
// it cannot be restored and offers no Restore.
void TestHistory::unrestorableBackupIsShownAsSuch() {
    QFETCH(QString, folder);
    QFETCH(QString, action);
    QFETCH(QString, problem);
    HistoryFixture f;
    QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("Backups/") + folder));
    writeBytes(f.path(QStringLiteral("Backups/%1/members.dat").arg(folder)),
               "1\r\n\"Member 1\"\r\n0\r\n");
    RestoreWindow window(f.context);
    window.show();
    QTreeWidget* list = find<QTreeWidget>(&window, QStringLiteral("lstBackups"));
    QCOMPARE(rowTexts(list, 1), QStringList{action});
    QCOMPARE(rowTexts(list, 2), QStringList{"members.dat"});
    QCOMPARE(find<QLabel>(&window, QStringLiteral("lblEffects"))->text(),
             QStringLiteral("This backup cannot be restored. ") + problem);
    QVERIFY(!find<QPushButton>(&window, QStringLiteral("cmdRestore"))->isEnabled());
}

void TestHistory::backupFilesInFewWords_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("text");
    QTest::newRow("one file") << QStringList{"pool.dat"} << "pool.dat";
    QTest::newRow("one prediction file") << QStringList{"00000003.PRD"} << "1 prediction file";
    QTest::newRow("a Members OK") << QStringList{"members.dat", "00000000.PRD", "00000001.PRD",
                                                 "X0000000.PRD"}
                                  << "members.dat, 2 prediction files and 1 archive file";
    QTest::newRow("nothing") << QStringList{} << "";
}

void TestHistory::backupFilesInFewWords() {
    QFETCH(QStringList, files);
    QFETCH(QString, text);
    QCOMPARE(backupFilesText(files), text);
}

// The pictures for the manual, when TALLOMO_SCREENSHOTS names a folder: the
// demo season after a Members OK that deleted a member and two saves, in the
// History window and in Restore from Backup.
void TestHistory::screenshots() {
    const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the pictures");
    auto demo = std::make_unique<PoolData>();
    WindowFixture f(std::move(demo));
    const QDir source(QStringLiteral(TALLOMO_FIXTURES_DIR "/demo"));
    for (const QString& name : source.entryList({QStringLiteral("*.dat"), QStringLiteral("*.PRD")}))
        QVERIFY(QFile::copy(source.filePath(name), f.path(name)));
    SilentLoadObserver silent;
    f.changes->load(silent);
    QVector<MemberListEntry> entries;
    for (int m = 0; m < f.pool->MemberCount; ++m) {
        if (m != 3)
            entries.push_back({f.pool->MemberName[at(m)], m});
    }
    QVERIFY(f.changes->saveMemberList(entries, 0).ok);
    QVERIFY(f.changes->savePredictions(1, picksOf(*f.pool, 2)).ok);
    // A winning speed corrected.
    SeasonEntries results = resultsOf(*f.pool);
    results[at(f.pool->LastResultRace)].speed = 141.307;
    QVERIFY(f.changes->saveResults(f.pool->LastResultRace, results).ok);

    HistoryWindow history(f.context);
    history.resize(760, 260);
    history.show();
    QVERIFY(QTest::qWaitForWindowExposed(&history));
    QTest::qWait(50);
    QVERIFY(history.grab().save(QDir(out).filePath(QStringLiteral("history.png"))));

    RestoreWindow restore(f.context);
    restore.resize(760, 340);
    restore.show();
    QVERIFY(QTest::qWaitForWindowExposed(&restore));
    QTreeWidget* list = find<QTreeWidget>(&restore, QStringLiteral("lstBackups"));
    list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
    QTest::qWait(50);
    QVERIFY(restore.grab().save(QDir(out).filePath(QStringLiteral("restore-backup.png"))));
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
