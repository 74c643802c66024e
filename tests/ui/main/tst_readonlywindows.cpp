// A pool open read-only (another Tallomo holds it) is in sight in every
// window: "(read-only)" in the title, and the commands that would store
// disabled, their tooltip saying who holds the pool.

#include "platform/doclauncher.h"
#include "printing/recordingprinter.h"
#include "scoring/standings.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/chart/seasonchartwindow.h"
#include "ui/entry/resultspredict.h"
#include "ui/help/aboutwindow.h"
#include "ui/help/documentation.h"
#include "ui/help/helpwindow.h"
#include "ui/main/mainwindow.h"
#include "ui/print/printwindow.h"
#include "ui/setup/driversdialog.h"
#include "ui/setup/membersdialog.h"
#include "ui/setup/poolprofiledialog.h"
#include "ui/setup/scheduledialog.h"
#include "ui/standings/leaguestandings.h"

#include <QAbstractButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace tallomo;
using namespace tallomo::test;

namespace {

using WindowMaker = std::function<std::unique_ptr<QWidget>(WindowFixture&)>;

// Serves the windows whose constructor takes nothing but the context. The others spell out their
// own lambda, because they need an entry mode, a manual or some preparation after construction.
template <typename T> WindowMaker plain() {
    return [](WindowFixture& f) { return std::make_unique<T>(f.context); };
}

const QString Holder = QStringLiteral("This pool is open read-only because another Tallomo "
                                      "holds it: ann on desk-7 since 2026-12-21 05:01 (process "
                                      "4711).");

} // namespace

class TestReadOnlyWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }
    // Qt Test runs this first and then calls everyWindowSaysReadOnly() once for each row it adds.
    void everyWindowSaysReadOnly_data();
    void everyWindowSaysReadOnly();
};

// Titles are written in their read-only form, and the test derives the writable form from them. An
// empty storing list means that just the title is checked for that window.
void TestReadOnlyWindows::everyWindowSaysReadOnly_data() {
    QTest::addColumn<WindowMaker>("make");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("storing"); // the commands that would store
    // The main window takes its pool from the files, so it is shown and loaded before it is handed
    // over. The test's own show() then finds it visible.
    QTest::newRow("main window") << WindowMaker([](WindowFixture& f) -> std::unique_ptr<QWidget> {
        auto main = std::make_unique<MainWindow>(f.context);
        main->show();
        main->load();
        return main;
    }) << "Tallomo - Stock Car (1996 Season) (read-only)"
                                 << QStringList{};
    QTest::newRow("picks") << WindowMaker([](WindowFixture& f) -> std::unique_ptr<QWidget> {
        return std::make_unique<ResultsPredict>(f.context, EntryMode::Predictions);
    }) << "Member Predictions (read-only)"
                           << QStringList{"cmdSave", "cmdOK"};
    QTest::newRow("results") << WindowMaker([](WindowFixture& f) -> std::unique_ptr<QWidget> {
        return std::make_unique<ResultsPredict>(f.context, EntryMode::Results);
    }) << "Race Results (read-only)"
                             << QStringList{"cmdSave", "cmdOK"};
    QTest::newRow("drivers") << plain<DriversDialog>() << "Stock Car Drivers (read-only)"
                             << QStringList{"cmdOK"};
    QTest::newRow("members") << plain<MembersDialog>() << "Pool Members (read-only)"
                             << QStringList{"cmdOK"};
    QTest::newRow("schedule") << plain<ScheduleDialog>() << "Schedule (read-only)"
                              << QStringList{"cmdOK"};
    // The button is spelt cmdOk here, unlike the cmdOK of the other dialogs. The test looks it up
    // by this string and fails the row if nothing is found.
    QTest::newRow("pool profile") << plain<PoolProfileDialog>() << "Pool Profile (read-only)"
                                  << QStringList{"cmdOk"};
    QTest::newRow("print options")
        << plain<PrintWindow>() << "Tallomo Print Options (read-only)" << QStringList{};
    QTest::newRow("standings") << plain<LeagueStandings>() << "Pool Standings (read-only)"
                               << QStringList{};
    QTest::newRow("season chart") << plain<SeasonChartWindow>() << "Season Chart (read-only)"
                                  << QStringList{};
    // The "Version 1.0" in the expected title is the VersionText the test puts into the pool
    // before it calls the maker.
    QTest::newRow("about") << WindowMaker([](WindowFixture& f) -> std::unique_ptr<QWidget> {
        auto about = std::make_unique<TalHelp>(f.context);
        prepareAboutWindow(*about);
        return about;
    }) << "About Tallomo - Stock Car  Version 1.0 (read-only)"
                           << QStringList{};
    QTest::newRow("help") << WindowMaker([](WindowFixture& f) -> std::unique_ptr<QWidget> {
        return std::make_unique<HelpWindow>(f.context, installedManual());
    }) << "Tallomo Help (read-only)"
                          << QStringList{};
}

void TestReadOnlyWindows::everyWindowSaysReadOnly() {
    QFETCH(WindowMaker, make);
    QFETCH(QString, title);
    QFETCH(QStringList, storing);
    // The writable pass is the control: it shows that the suffix and the tooltip come from the
    // flag. Each pass builds its own fixture, so no state carries over.
    for (bool readOnly : {false, true}) {
        WindowFixture f(8, 4, 3);
        f.pool->VersionText = QStringLiteral("Version 1.0");
        f.pool->LastResultRace = 0;
        BuildStandings(*f.pool, *f.standings);
        // Written after the pool is set up and before the maker runs, because the main window's
        // load() reads these files.
        f.writeFiles();
        RecordingPrinter printers;
        RecordingDocumentLauncher launcher;
        // The context keeps plain pointers to these two locals. The window is declared after them
        // and so is destroyed before them.
        f.context.printers = &printers;
        f.context.launcher = &launcher;
        // Set before the window is made, so its constructor already meets the final state. The
        // holder's text is passed in the writable pass too, where the tooltips must still be
        // empty.
        f.folder->setReadOnly(readOnly, Holder);
        std::unique_ptr<QWidget> window = make(f);
        window->show();
        QString expected = title;
        // The suffix is 12 characters with its leading space, so the 24 of "Race Results
        // (read-only)" become the 12 of "Race Results".
        if (!readOnly)
            expected.chop(QStringLiteral(" (read-only)").size());
        QCOMPARE(window->windowTitle(), expected);
        for (const QString& name : storing) {
            auto* command = find<QAbstractButton>(window.get(), name);
            QVERIFY(command);
            if (!readOnly) {
                QVERIFY(command->toolTip().isEmpty());
                continue;
            }
            QVERIFY2(!command->isEnabled(), qPrintable(name));
            QCOMPARE(command->toolTip(), Holder + QStringLiteral(" Nothing can be saved."));
        }
        // Any question raised by closing gets a Yes, and settle() lets pending events run before
        // the window and the fixture are destroyed.
        f.messages.answer = true;
        window->close();
        settle();
    }
}

QTEST_MAIN(TestReadOnlyWindows)
#include "tst_readonlywindows.moc"
