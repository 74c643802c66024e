// Every window on a screen of a given size and scale (set before the
// application starts, so each size is a program of its own): it fits the
// screen's free area, and each of its controls can be reached, scrolled into
// view where the window scrolls.

#include "core/arrayindex.h"
#include "platform/doclauncher.h"
#include "platform/screenfit.h"
#include "printing/recordingprinter.h"
#include "printing/reports.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/chart/seasonchartwindow.h"
#include "ui/entry/resultspredict.h"
#include "ui/exchange/exportdialog.h"
#include "ui/exchange/importdialog.h"
#include "ui/help/aboutwindow.h"
#include "ui/help/documentation.h"
#include "ui/help/helpwindow.h"
#include "ui/main/mainwindow.h"
#include "ui/print/previewwindow.h"
#include "ui/print/printwindow.h"
#include "ui/setup/driversdialog.h"
#include "ui/setup/membersdialog.h"
#include "ui/setup/poolprofiledialog.h"
#include "ui/setup/scheduledialog.h"
#include "ui/standings/leaguestandings.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#ifndef TEST_SCREEN_WIDTH
// Used when the build sets no size: 1024x768 physical pixels at scale 2 leave 512x384 for the
// windows. One guard covers all three macros, so a build that defines the width has to define the
// height and the scale as well. The scale is a string because it goes into an environment
// variable.
#define TEST_SCREEN_WIDTH 1024
#define TEST_SCREEN_HEIGHT 768
#define TEST_SCREEN_SCALE "2"
#endif

using namespace tallomo;
using namespace tallomo::test;

namespace {

using WindowMaker = std::function<std::unique_ptr<QWidget>(WindowFixture&)>;

// A season under way: drivers, races with results for the first two,
// members with picks, so that every window has something to show.
std::unique_ptr<PoolData> seasonPool() {
    // The 43 and the 30 come back below as the modulus and the member loop; change them together,
    // or the picks no longer match the pool.
    auto pool = makePool(43, 12, 30);
    for (int race = 0; race < 2; ++race)
        for (int place = 0; place < ScoredPlaces; ++place) {
            pool->ResultPlace[at(race)][at(place)] = static_cast<qint16>(place);
            // Member m picks driver m for place 0, m + 1 for place 1 and so on, wrapping at 43:
            // member 5 picks 5, 6, 7 and onwards.
            for (int m = 0; m < 30; ++m)
                pool->PredPlace[at(race)][at(place)][at(m)] = static_cast<qint16>((m + place) % 43);
        }
    // Races count from 0, so 1 says that races 0 and 1 have results, just the two the loop filled.
    pool->LastResultRace = 1;
    return pool;
}

// One recorder for the whole run: initTestCase() prints into it, and the print preview row takes
// its first job as the thing to show.
RecordingPrinter& printer() {
    static RecordingPrinter recorder;
    return recorder;
}

// Returns a recipe, not a window: the test runs it later on its own fixture. T must be
// constructible from the context alone.
template <typename T> WindowMaker plain() {
    return [](WindowFixture& f) { return std::make_unique<T>(f.context); };
}

WindowMaker entry(EntryMode mode) {
    return [mode](WindowFixture& f) { return std::make_unique<ResultsPredict>(f.context, mode); };
}

// Whether `control` lies, after scrolling to it where it scrolls, inside what
// the window shows of it.
bool reachable(QWidget* window, QWidget* control, QString* where) {
    QWidget* shownIn = window;
    for (QWidget* p = control->parentWidget(); p && p != window; p = p->parentWidget()) {
        // QScrollArea has to be asked for before its base class QAbstractScrollArea. The other way
        // round, a control in a scroll area would count as reachable without being measured.
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(control, 0, 0);
            shownIn = area->viewport();
            break;
        }
        // Controls inside the window's own lists and tables scroll with them.
        if (qobject_cast<QAbstractScrollArea*>(p))
            return true;
    }
    // Both rectangles are brought into the window's coordinates, since the control and the
    // viewport may have different parents.
    const QRect seen(shownIn->mapTo(window, QPoint(0, 0)), shownIn->size());
    const QRect at(control->mapTo(window, QPoint(0, 0)), control->size());
    *where = QStringLiteral("%1 at %2,%3 %4x%5 outside %6,%7 %8x%9")
                 .arg(control->objectName())
                 .arg(at.x())
                 .arg(at.y())
                 .arg(at.width())
                 .arg(at.height())
                 .arg(seen.x())
                 .arg(seen.y())
                 .arg(seen.width())
                 .arg(seen.height());
    // The viewport may itself stick out of the window, so only the part inside counts: with a
    // viewport 500 high in a window 300 high, a control at y 350 is not reachable. The control
    // must lie inside completely.
    return seen.intersected(window->rect()).contains(at);
}

} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void screenIsTheOneAskedFor();
    void everyWindowFitsAndEveryControlIsReachable_data();
    void everyWindowFitsAndEveryControlIsReachable();

private:
    // Each fixture's context points to this launcher, which outlives them as a member of the test
    // object.
    RecordingDocumentLauncher launcher_;
};

void TestScreenFit::initTestCase() {
    applyTestStyle();
    // Has to run before the preview row, whose maker calls jobs.first() and so needs at least one
    // recorded job.
    PrintScheduleAndDriverIndex(*seasonPool(), printer());
}

// Proves that the configuration file and the scale set in main() took effect; without that the
// size checks below would measure some other screen.
void TestScreenFit::screenIsTheOneAskedFor() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Qt reports the geometry in scaled pixels, so 1024x768 at scale 2 must come back as 512x384.
    const double scale = QByteArray(TEST_SCREEN_SCALE).toDouble();
    QCOMPARE(screen->geometry().size(),
             QSize(qRound(TEST_SCREEN_WIDTH / scale), qRound(TEST_SCREEN_HEIGHT / scale)));
}

void TestScreenFit::everyWindowFitsAndEveryControlIsReachable_data() {
    QTest::addColumn<WindowMaker>("make");
    QTest::newRow("main window") << plain<MainWindow>();
    QTest::newRow("picks") << entry(EntryMode::Predictions);
    QTest::newRow("results") << entry(EntryMode::Results);
    QTest::newRow("drivers") << plain<DriversDialog>();
    QTest::newRow("members") << plain<MembersDialog>();
    QTest::newRow("schedule") << plain<ScheduleDialog>();
    QTest::newRow("pool profile") << plain<PoolProfileDialog>();
    QTest::newRow("print options") << plain<PrintWindow>();
    QTest::newRow("print preview") << WindowMaker([](WindowFixture&) -> std::unique_ptr<QWidget> {
        return std::make_unique<PreviewWindow>(printer().jobs.first(), printer());
    });
    QTest::newRow("standings") << plain<LeagueStandings>();
    QTest::newRow("season chart") << plain<SeasonChartWindow>();
    QTest::newRow("export") << plain<ExportDialog>();
    QTest::newRow("import") << plain<ImportDialog>();
    QTest::newRow("about") << WindowMaker([](WindowFixture& f) -> std::unique_ptr<QWidget> {
        auto about = std::make_unique<TalHelp>(f.context);
        prepareAboutWindow(*about);
        return about;
    });
    QTest::newRow("help") << WindowMaker([](WindowFixture& f) -> std::unique_ptr<QWidget> {
        return std::make_unique<HelpWindow>(f.context, installedManual());
    });
}

void TestScreenFit::everyWindowFitsAndEveryControlIsReachable() {
    QFETCH(WindowMaker, make);
    WindowFixture f(seasonPool());
    f.writeFiles();
    // Kept apart from printer(), so that nothing a window prints here mixes with the job the
    // preview row shows. Declared before the window, so it is still there when the window goes.
    RecordingPrinter printers;
    f.context.printers = &printers;
    f.context.launcher = &launcher_;
    f.messages.answer = true; // closing asks nothing that could keep a window open
    std::unique_ptr<QWidget> window = make(f);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const QRect free = window->screen()->availableGeometry();
    QVERIFY2(window->width() <= free.width() && window->height() <= free.height(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(window->width())
                            .arg(window->height())
                            .arg(free.width())
                            .arg(free.height())));
    // A window can be small enough and still hang over an edge: 400 wide at x 200 passes the size
    // check on a 512 wide screen but fails here.
    QVERIFY(free.contains(window->geometry()));

    // Counts the controls that were measured, so that a window in which the filter below finds
    // none fails instead of passing unchecked.
    int checked = 0;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const bool isControl = qobject_cast<QAbstractButton*>(control) ||
                               qobject_cast<QComboBox*>(control) ||
                               qobject_cast<QLineEdit*>(control);
        // Leaves out controls on hidden pages, and the unnamed or "qt_" widgets that Qt builds
        // inside its own controls.
        if (!isControl || control->objectName().isEmpty() || !control->isVisibleTo(window.get()) ||
            control->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QString where;
        QVERIFY2(reachable(window.get(), control, &where), qPrintable(where));
        ++checked;
    }
    QVERIFY(checked > 0);

    // No caption or text is cut off: each label holds its text.
    QStringList clipped;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window.get()) || label->text().isEmpty() ||
            label->objectName().isEmpty() || label->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // contentsRect() still includes the label's margin, so it is taken off on both sides:
        // 100x20 with margin 2 leaves 96x16.
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                          -label->margin(), -label->margin());
        // A wrapped text needs its lines; a line of its own needs room for its glyphs.
        const QFontMetrics metrics = label->fontMetrics();
        // Wrapped text is laid out in the room's width and needs its full line heights. A single
        // line is measured by its glyphs' height, because a low label may cut empty line spacing
        // without cutting a letter.
        QRect needed;
        if (label->wordWrap() || label->text().contains(QLatin1Char('\n')))
            needed = metrics.boundingRect(room, Qt::TextWordWrap | int(label->alignment()),
                                          label->text());
        else
            needed = QRect(0, 0, metrics.horizontalAdvance(label->text()),
                           metrics.tightBoundingRect(label->text()).height());
        // One pixel over is tolerated: in a room 100 wide, 101 passes and 102 is reported.
        if (needed.width() > room.width() + 1 || needed.height() > room.height() + 1)
            clipped << QStringLiteral("%1 (%2x%3 in %4x%5)")
                           .arg(label->objectName())
                           .arg(needed.width())
                           .arg(needed.height())
                           .arg(room.width())
                           .arg(room.height());
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
    window->close();
    settle();
}

// Written out instead of using QTEST_MAIN, because Qt reads both environment variables while the
// QApplication is constructed, so they must be set before it.
int main(int argc, char** argv) {
    // The screen: a configuration file for the offscreen platform, and the scale.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, "
                              "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                              "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(TEST_SCREEN_WIDTH)
                   .arg(TEST_SCREEN_HEIGHT)
                   .toUtf8());
    // Closing writes out what QFile still buffers, before the platform plugin reads the file.
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", TEST_SCREEN_SCALE);
    QApplication app(argc, argv);
    TestScreenFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "screenfit_test.moc"
