/*
 * Builds a table of functions that each make one window of the program over a fixture, so that a
 * test can run the same check on all of them. addEveryWindow fills the table with makers; a test
 * takes one from its row and hands it to SeasonFixture::show, which runs it on the season pool.
 * Nothing is built while the table is filled. The recorded print jobs and the picks server live in
 * static variables and so outlast a single row.
 */
#include "everywindow.h"

#include "core/arrayindex.h"
#include "printing/recordingprinter.h"
#include "printing/reports.h"
#include "serve/picksserver.h"
#include "support/poolbuilder.h"
#include "ui/chart/seasonchartwindow.h"
#include "ui/entry/resultspredict.h"
#include "ui/exchange/exportdialog.h"
#include "ui/exchange/importdialog.h"
#include "ui/help/aboutwindow.h"
#include "ui/help/documentation.h"
#include "ui/help/helpwindow.h"
#include "ui/history/historywindow.h"
#include "ui/history/restorewindow.h"
#include "ui/main/mainwindow.h"
#include "ui/print/previewwindow.h"
#include "ui/print/printwindow.h"
#include "ui/serve/pickspagedialog.h"
#include "ui/setup/driversdialog.h"
#include "ui/setup/membersdialog.h"
#include "ui/setup/poolprofiledialog.h"
#include "ui/setup/scheduledialog.h"
#include "ui/standings/leaguestandings.h"

#include <QTest>

namespace tallomo::test {

namespace {

// Serves the windows whose constructor takes the context and nothing else. T has to derive from
// QWidget, since std::function converts the returned pointer.
template <typename T> WindowMaker plain() {
    return [](WindowFixture& f) { return std::make_unique<T>(f.context); };
}

// The mode is captured by value because the maker runs long after this call has returned.
WindowMaker entry(EntryMode mode) {
    return [mode](WindowFixture& f) { return std::make_unique<ResultsPredict>(f.context, mode); };
}

} // namespace

std::unique_ptr<PoolData> seasonPool() {
    auto pool = makePool(43, 12, 30);
    for (int race = 0; race < 2; ++race)
        for (int place = 0; place < ScoredPlaces; ++place) {
            // Driver index equals place in both races, so member 0, who picks driver m + place,
            // has every place right. Member 5 starts at driver 5 and is off by five throughout.
            // The modulo keeps the index within the 43 drivers.
            pool->ResultPlace[at(race)][at(place)] = static_cast<qint16>(place);
            for (int m = 0; m < 30; ++m)
                pool->PredPlace[at(race)][at(place)][at(m)] = static_cast<qint16>((m + place) % 43);
        }
    // The index of the last race filled above, so it has to change along with the loop's limit.
    pool->LastResultRace = 1;
    pool->HalfWayPoints = 25;
    pool->LapLeaderPoints = 25;
    pool->LeadLapPoints = 25;
    return pool;
}

RecordingPrinter& printedJobs() {
    static RecordingPrinter recorder;
    // The recorder is kept for the whole process; the pool it printed from is gone once the call
    // returns.
    if (recorder.jobs.isEmpty())
        PrintScheduleAndDriverIndex(*seasonPool(), recorder);
    return recorder;
}

// The context keeps pointers to this object's own members, so the fixture has to stay where it was
// built.
SeasonFixture::SeasonFixture()
    : WindowFixture(seasonPool()) {
    writeFiles();
    context.printers = &printers;
    context.launcher = &launcher;
    messages.answer = true;
}

// The window works on the fixture's context, so the caller has to destroy it before the fixture.
std::unique_ptr<QWidget> SeasonFixture::show(const WindowMaker& make) {
    std::unique_ptr<QWidget> window = make(*this);
    window->show();
    return window;
}

void addEveryWindow(const QStringList& leaveOut) {
    QTest::addColumn<WindowMaker>("make");
    // The name has to match in full, capitals included; a misspelt entry in leaveOut leaves its
    // window in the table.
    const auto row = [&leaveOut](const char* name, const WindowMaker& make) {
        if (!leaveOut.contains(QLatin1String(name)))
            QTest::newRow(name) << make;
    };
    row("main window", plain<MainWindow>());
    row("picks", entry(EntryMode::Predictions));
    row("results", entry(EntryMode::Results));
    row("drivers", plain<DriversDialog>());
    row("members", plain<MembersDialog>());
    row("schedule", plain<ScheduleDialog>());
    row("pool profile", plain<PoolProfileDialog>());
    row("print options", plain<PrintWindow>());
    row("print preview", WindowMaker([](WindowFixture&) -> std::unique_ptr<QWidget> {
            // first() needs at least one job, which printedJobs provides by printing on its first
            // call.
            return std::make_unique<PreviewWindow>(printedJobs().jobs.first(), printedJobs());
        }));
    row("standings", plain<LeagueStandings>());
    row("season chart", plain<SeasonChartWindow>());
    row("export", plain<ExportDialog>());
    row("import", plain<ImportDialog>());
    row("history", plain<HistoryWindow>());
    row("restore", plain<RestoreWindow>());
    row("picks page", WindowMaker([](WindowFixture& f) -> std::unique_ptr<QWidget> {
            // The server outlives the dialog, as the main window's does.
            static std::unique_ptr<PicksServer> server;
            server = std::make_unique<PicksServer>(*f.changes);
            return std::make_unique<PicksPageDialog>(f.context, *server);
        }));
    row("about", WindowMaker([](WindowFixture& f) -> std::unique_ptr<QWidget> {
            auto about = std::make_unique<TalHelp>(f.context);
            // The about window is a TalHelp like any other until this call sets it up.
            prepareAboutWindow(*about);
            return about;
        }));
    row("help", WindowMaker([](WindowFixture& f) -> std::unique_ptr<QWidget> {
            return std::make_unique<HelpWindow>(f.context, installedManual());
        }));
}

} // namespace tallomo::test
