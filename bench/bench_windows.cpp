// Times what the user waits for at full capacity (64 drivers, 40 races, 500
// members with every prediction file, results for all 40 races): opening each
// window and printing each report, to the recorder and through the real Qt
// printer to PDF files in a temporary folder.
//
// Prints the median, minimum and maximum of several runs of each, and for
// each window its first (cold) opening; then the peak resident memory.
// An opening is the window built, shown, on screen and painted, then closed
// and destroyed; the main window's includes the start-up loading it does, the
// standings window's builds the standings from scratch, Restore from Backup's
// lists 20 backups and works out what restoring the newest would change.
//
//   QT_QPA_PLATFORM=offscreen tallomo_bench_ui [RUNS [FIGURE]]   FIGURE alone: open-main, ...

#include "fullpool.h"

#include "core/backups.h"
#include "core/loader.h"
#include "core/pooleditor.h"
#include "core/poolrules.h"
#include "core/raceentry.h"
#include "platform/appstyle.h"
#include "platform/messageservice.h"
#include "printing/printerservice.h"
#include "printing/recordingprinter.h"
#include "printing/reports.h"
#include "scoring/standings.h"
#include "ui/appcontext.h"
#include "ui/chart/seasonchartwindow.h"
#include "ui/entry/resultspredict.h"
#include "ui/history/restorewindow.h"
#include "ui/main/mainwindow.h"
#include "ui/print/printwindow.h"
#include "ui/setup/driversdialog.h"
#include "ui/setup/membersdialog.h"
#include "ui/setup/poolprofiledialog.h"
#include "ui/setup/scheduledialog.h"
#include "ui/standings/leaguestandings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace tallomo;
using namespace tallomo::bench;

namespace {

// Lets queued events run and closed windows be destroyed.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Shows the window, waits until the window system has it on screen and it
// has painted, then closes it.
void showAndClose(QWidget& window) {
    window.show();
    QElapsedTimer clock;
    clock.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) &&
           clock.elapsed() < 1000) {
        QCoreApplication::processEvents();
        if (!(window.windowHandle() && window.windowHandle()->isExposed()))
            QThread::usleep(200);
    }
    QCoreApplication::processEvents();
    window.close();
}

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

struct Figure {
    QString name;
    Timing timing;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    applyAppStyle(app);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    auto wanted = [&](const QString& figure) { return only.isEmpty() || only == figure; };

    QTemporaryDir tmp;
    if (!tmp.isValid())
        fail("cannot create a temporary directory");
    const QString dir = tmp.path();
    if (!writeAll(dir, *fullPool()))
        return 1;

    auto pool = std::make_unique<PoolData>();
    SilentLoadObserver observer;
    loadPool(dir, *pool, observer);
    if (pool->MemberCount != MaxMembers || pool->LastResultRace != MaxRaces - 1)
        fail("the loaded pool is not the full pool");

    RecordingMessageService messages;
    const std::unique_ptr<PrinterService> printers = createQtPrinterService(dir);
    auto standings = std::make_unique<StandingsCache>();
    AppContext context{*pool, *standings, dir, messages, printers.get()};

    std::vector<Figure> figures;
    auto measure = [&](const QString& name, const std::function<void()>& prepare,
                       const std::function<void()>& work) {
        if (!wanted(name))
            return;
        figures.push_back({name, timeRuns(runs, prepare, work)});
        if (!messages.messages.isEmpty())
            std::fprintf(stderr, "%s showed: %s\n", qPrintable(name),
                         qPrintable(messages.texts().join(QStringLiteral(" | "))));
        messages.clear();
    };
    auto noPrep = [] {};

    // The main window loads its own pool record, as at start-up.
    auto mainPool = std::make_unique<PoolData>();
    RecordingMessageService mainMessages;
    PoolFolder mainFolder(dir);
    PoolEditor mainChanges(mainFolder, *mainPool);
    auto mainStandings = std::make_unique<StandingsCache>(mainFolder.announcer());
    AppContext mainContext{*mainPool, *mainStandings, dir, mainMessages, printers.get()};
    mainContext.changes = &mainChanges;
    measure(
        QStringLiteral("open-main"), [&] { *mainPool = PoolData(); },
        [&] {
            MainWindow window(mainContext);
            window.setExitHandler([] {});
            window.show();
            window.load();
            showAndClose(window);
        });
    settle();
    if (wanted(QStringLiteral("open-main")) &&
        (mainPool->MemberCount != MaxMembers || !mainMessages.messages.isEmpty()))
        fail("the main window did not load the full pool quietly");

    measure(
        QStringLiteral("open-standings"), [&] { standings->invalidate(); },
        [&] {
            LeagueStandings window(context);
            showAndClose(window);
        });
    const struct {
        const char* name;
        EntryMode mode;
    } entryModes[] = {{"open-entry-predictions", EntryMode::Predictions},
                      {"open-entry-results", EntryMode::Results}};
    for (const auto& entry : entryModes) {
        measure(QString::fromLatin1(entry.name), noPrep, [&] {
            ResultsPredict window(context, entry.mode);
            showAndClose(window);
        });
    }
    measure(QStringLiteral("open-members"), noPrep, [&] {
        MembersDialog window(context);
        showAndClose(window);
    });
    measure(QStringLiteral("open-pool-profile"), noPrep, [&] {
        PoolProfileDialog window(context);
        showAndClose(window);
    });
    measure(QStringLiteral("open-drivers"), noPrep, [&] {
        DriversDialog window(context);
        showAndClose(window);
    });
    measure(QStringLiteral("open-schedule"), noPrep, [&] {
        ScheduleDialog window(context);
        showAndClose(window);
    });
    measure(QStringLiteral("open-print"), noPrep, [&] {
        PrintWindow window(context);
        showAndClose(window);
    });
    // The chart opens from the standings window, which has built the standings.
    measure(
        QStringLiteral("open-chart"), [&] { BuildStandings(*pool, *standings); },
        [&] {
            SeasonChartWindow window(context);
            showAndClose(window);
        });
    settle();

    // Restore from Backup over 20 backups, the newest (shown first, with
    // what restoring it would change) that of a Members OK of 500 members.
    QTemporaryDir backed;
    if (!backed.isValid() || !writeAll(backed.path(), *pool))
        fail("cannot write the pool with backups");
    auto backedPool = std::make_unique<PoolData>();
    PoolFolder backedFolder(backed.path());
    PoolEditor backedChanges(backedFolder, *backedPool);
    backedChanges.load(observer);
    for (int m = 0; m < KeptBackups - 1; ++m) {
        if (!backedChanges.savePredictions(m, picksOf(*backedPool, m + 1)))
            fail("cannot save picks for the backups");
    }
    QVector<MemberListEntry> lessFirst;
    for (int m = 1; m < MaxMembers; ++m)
        lessFirst.push_back({backedPool->MemberName[static_cast<size_t>(m)], m});
    if (!backedChanges.saveMemberList(lessFirst, 0))
        fail("cannot store the Members OK for the backups");
    AppContext backedContext{*backedPool, *standings, backed.path(), messages, printers.get()};
    backedContext.changes = &backedChanges;
    measure(QStringLiteral("open-restore-backup"), noPrep, [&] {
        RestoreWindow window(backedContext);
        showAndClose(window);
    });
    settle();

    // The reports, each for the last race (all 40 have results).
    BuildStandings(*pool, *standings);
    const qint16 race = MaxRaces - 1;
    const PoolData& data = *pool;
    const struct {
        const char* name;
        QString title;
        std::function<void(PrinterService&)> print;
    } reports[] = {
        {"schedule", QStringLiteral("Schedule and Driver Index"),
         [&](PrinterService& p) { PrintScheduleAndDriverIndex(data, p); }},
        {"entry", QStringLiteral("Entry Form"),
         [&](PrinterService& p) { PrintEntryForm(data, p, race); }},
        {"predictions", QStringLiteral("Predictions Listing"),
         [&](PrinterService& p) { PrintPredictionsListing(data, p, race); }},
        {"results", QStringLiteral("Results Listing"),
         [&](PrinterService& p) { PrintResultsListing(data, p, race); }},
        {"standings", QStringLiteral("Pool Standings"),
         [&](PrinterService& p) { PrintStandings(data, *standings, p, race); }},
    };

    RecordingPrinter recorder;
    int pdfPrinter = -1;
    for (int i = 0; i < printers->printerCount(); ++i) {
        if (printers->deviceName(i) == PdfPrinterName)
            pdfPrinter = i;
    }
    if (pdfPrinter < 0)
        fail("the PDF printer is not listed");
    printers->setCurrentPrinter(pdfPrinter);

    QStringList sizes;
    for (const auto& report : reports) {
        const QString name = QString::fromLatin1(report.name);
        const QString toRecorder = QStringLiteral("print-%1-recorder").arg(name);
        measure(
            toRecorder, [&] { recorder.jobs.clear(); }, [&] { report.print(recorder); });
        if (wanted(toRecorder)) {
            if (recorder.jobs.size() != 1 || !recorder.takeError().isEmpty())
                fail("a report did not print one job to the recorder");
            sizes << QStringLiteral("%1 %2 lines")
                         .arg(name)
                         .arg(recorder.jobs.first().textLines().size());
        }

        const QString toPdf = QStringLiteral("print-%1-pdf").arg(name);
        QStringList written;
        measure(
            toPdf,
            [&] {
                for (const QString& file : written)
                    QFile::remove(file);
                printers->setDocumentName(report.title);
            },
            [&] {
                report.print(*printers);
                written = printers->takeSavedFiles();
            });
        if (wanted(toPdf)) {
            const QString error = printers->takeError();
            if (!error.isEmpty() || written.size() != 1 || QFileInfo(written.first()).size() == 0)
                fail(qPrintable(QStringLiteral("a report did not print to PDF: ") + error));
        }
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("windows and reports on the full pool in %s; %d runs each\n", qPrintable(dir),
                runs);
    if (!sizes.isEmpty())
        std::printf("reports: %s\n", qPrintable(sizes.join(QStringLiteral(", "))));
    for (const Figure& figure : figures) {
        printFigure(qPrintable(figure.name), figure.timing);
        // A window's first opening (fonts, styles and pictures loaded for the
        // first time) beside its repeats.
        if (figure.name.startsWith(QLatin1String("open-")))
            std::printf("%s-first: %.2f ms\n", qPrintable(figure.name), figure.timing.first);
    }
    std::printf("peak-rss-ui: %ld MB\n", (usage.ru_maxrss + 1023) / 1024);
    return 0;
}
