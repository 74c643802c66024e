/*
 * Drives the main window on temporary pool folders and checks what a user would see: title,
 * buttons, hints, gauge, messages, pictures and the windows it opens. The usual path is to fill
 * the folder from a fixture, call open(), then click, hover or store a change and read the widgets
 * or the recorders back. Files have to be in the folder before the window loads, because load() is
 * what reads them. Two loading tests instead put a log that watches paint events in the place of
 * the message service, so paints and messages fall into one ordered list. Tests that open a modal
 * window register a callback before the click and read the window from there.
 */
#include "core/loader.h"
#include "core/poolchanges.h"
#include "core/poolstate.h"
#include "fixtures.h"
#include "platform/doclauncher.h"
#include "platform/framethrottle.h"
#include "platform/messageservice.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "printing/recordingprinter.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/entry/resultspredict.h"
#include "ui/main/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <memory>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// The macro has to be defined by the build as a plain string literal, because QStringLiteral
// accepts nothing else. It is the root of the core and demo folders.
const QString FixtureDir = QStringLiteral(TALLOMO_FIXTURES_DIR);

// Copies the files lying directly in one folder. entryList with QDir::Files does not descend, so
// core/damaged stays behind and loading() brings in its damaged files one by one.
void copyPool(const QString& from, const QString& to) {
    const QDir source(from);
    for (const QString& name : source.entryList(QDir::Files)) {
        // Scripts lying beside the fixture files are no part of a pool, so they are kept out of
        // the test folder.
        if (name.endsWith(QLatin1String(".py")))
            continue;
        copyFile(source.filePath(name), QDir(to).filePath(name));
    }
}

// A main window on a pool folder, with recorded messages and documents.
struct Fixture : WindowFixture {
    // An empty pool in memory: the window loads it from the folder.
    Fixture()
        : WindowFixture(std::make_unique<PoolData>()) {
        // By the time this body runs, printer and launcher are constructed, so the context gets
        // the addresses of live objects. They must be in place before open(), which hands the
        // context to the window.
        context.printers = &printer;
        context.launcher = &launcher;
    }
    // The exit handler goes in before the window is shown, so that Exit or a close adds to the
    // counter and does not end the test program's event loop. show() comes before load() because
    // loading is meant to be seen on the screen. A test that needs these steps apart builds the
    // window itself.
    void open() {
        window = std::make_unique<MainWindow>(context);
        window->setExitHandler([this] { ++exits; });
        window->show();
        window->load();
    }
    // Takes the window down while the context and the recorders it uses still exist. Objects given
    // to deleteLater() would otherwise wait for an event loop that may not run between tests;
    // flushing them here keeps their widgets out of the next test, where a search of the top-level
    // widgets by name could find them.
    ~Fixture() {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Searches below the window, so open() has to come first. Without a template argument the
    // result is a plain QWidget, which is enough for geometry, visibility and the enabled state.
    template <typename T = QWidget> T* find(const QString& name) const {
        return child<T>(window.get(), name);
    }

    RecordingDocumentLauncher launcher;
    RecordingPrinter printer;
    // Declared after the launcher and the printer: members are destroyed in reverse order, so the
    // window goes before the objects its context points to.
    std::unique_ptr<MainWindow> window;
    // Counts calls of the exit handler. The handler captures this, so a Fixture must stay where it
    // was built while the window lives.
    int exits = 0;
};

// Moves the pointer onto the widget's centre the way the window system does:
// the window decides which control is under it.
void pointThroughWindow(QWidget* window, const QWidget* widget) {
    // The first move stops one pixel short in both directions, so the second is a real movement
    // even if the pointer was already on the centre. For a 100 by 40 child at (10, 20) the centre
    // is (49, 19) in the child and (59, 39) in the window; the pointer goes to (58, 38), then to
    // (59, 39).
    const QPoint centre = widget->mapTo(window, widget->rect().center());
    QTest::mouseMove(window, centre - QPoint(1, 1));
    QTest::mouseMove(window, centre);
}

// Records what the status line and the gauge showed, each time they were
// painted, and when a message came up: the loading as the user sees it.
class LoadingLog final : public QObject, public MessageService {
public:
    // A filter on the application sees events before the widgets they are meant for, so the log
    // needs no access to the window under test. It has to be removed again on destruction, and the
    // log must outlive the window it watches.
    LoadingLog() { qApp->installEventFilter(this); }
    ~LoadingLog() override { qApp->removeEventFilter(this); }

    // Adds the message to the same list as the paints, which fixes its place among the loading
    // steps. The title is ignored here. A wrong cursor adds an entry of its own, so a comparison
    // with an exact list fails on it.
    void information(const QString& text, const QString&) override {
        entries << QStringLiteral("message ") + text;
        // Loading goes on under the hourglass while the user reads each message.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("Main") &&
                top->cursor().shape() != Qt::WaitCursor)
                entries << QStringLiteral("no hourglass");
    }
    void exclamation(const QString& text, const QString&) override {
        entries << QStringLiteral("exclamation ") + text;
    }
    void beep() override {}

    // One list for paints and messages in the order they happened. Tests compare it whole or
    // search it for positions.
    QStringList entries;

protected:
    // Reads the widget at the moment its paint event arrives, just before it draws. A value that
    // was set and replaced without a paint in between therefore leaves no entry, which is what
    // makes the log match the screen.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        // A repaint showing what the widget showed last time adds nothing.
        if (watched->objectName() == QLatin1String("activityBox")) {
            // The cast relies on the object name alone, so the name must belong to a QLabel; the
            // same holds for the gauge and the notice below. An empty or hidden status line is no
            // step of the loading and is left out.
            const auto* label = static_cast<QLabel*>(watched);
            if (label->isVisible() && !label->text().isEmpty())
                add(QStringLiteral("status ") + label->text(), lastStatus_);
        } else if (watched->objectName() == QLatin1String("dataGauge")) {
            add(QStringLiteral("gauge %1").arg(static_cast<QProgressBar*>(watched)->value()),
                lastGauge_);
        } else if (watched->objectName() == QLatin1String("CopyBox")) {
            add(QStringLiteral("notice ") + static_cast<QLabel*>(watched)->text(), lastNotice_);
        }
        // False lets the event go on to the widget. True would swallow the paint and leave the
        // window undrawn.
        return false;
    }

private:
    // Drops an entry equal to the last one of the same widget and keeps a return to an earlier
    // value. Gauge paints of 5, 5, 20 give two entries, while 100, 55, 100 give three. The string
    // is passed by reference, so the caller's memory of that widget is updated here.
    void add(const QString& entry, QString& last) {
        if (entry == last)
            return;
        last = entry;
        entries << entry;
    }
    // One memory for each watched widget. With a shared one, a status painted between two paints
    // of the same gauge value would make the second gauge paint look new. They start empty, so the
    // first paint of the gauge at 0 is logged too.
    QString lastStatus_;
    QString lastGauge_;
    QString lastNotice_;
};

} // namespace

// Qt Test calls the private slots in the order of declaration and uses a slot ending in _data to
// fill the table for the slot of the same name. The tests build their own folder and window, so
// the state they share is what initTestCase() sets for the whole process: the style and the clock.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        applyTestStyle();
        // Every step takes a frame, so each one is painted.
        FrameThrottle::setClock([]() -> qint64 {
            // Each reading is one frame later than the one before: FrameMs, then twice FrameMs,
            // then three times. The throttle thus finds its frame time passed however fast the
            // test runs, and no loading step is skipped as too early. The value is static because
            // the lambda captures nothing, and it keeps rising from test to test.
            static qint64 now = 0;
            return now += FrameThrottle::FrameMs;
        });
    }

    void controls();
    void geometry_data();
    void geometry();
    void loading_data();
    void loading();
    void loadingShowsEachStepInOrder();
    void buildShowAndLoadAreSeparateSteps();
    void gaugeNeverPassesItsEnd();
    void demoPoolIsTheSeasonItDescribes();
    void hints_data();
    void hints();
    void standingsHintFollowsTheButtonState();
    void panelHidesTheStatusLine();
    void storedChangesUpdateTheButtons();
    void aPoolReadAgainIsFollowed();
    void firstSeasonWithoutRestart();
    void halfDoneSaveStopsSaving();
    void animationTimerCyclesTheFrames();
    void picturesTimerExchangesThePictures();
    void picturesTimerIntervalStaysInRange();
    void buttonsOpenTheirWindows_data();
    void buttonsOpenTheirWindows();
    void standingsShowsTheHourglass();
    void exitEndsAtOnce();
    void helpMenu();
    void documentationFailureIsAMessage();
    void screenshots();
};

// Checks the fixed parts of the window on a loaded pool: the buttons with caption and icon, the
// named controls, the notice panel's layout and the Help menu. The expected names are the object
// names that other tests use to find the controls.
void TestMainWindow::controls() {
    Fixture f;
    copyPool(FixtureDir + QStringLiteral("/demo"), f.dir.path());
    f.open();
    QCOMPARE(f.window->objectName(), QStringLiteral("Main"));
    const QList<QPair<QString, QString>> buttons = {
        {"cmdMembers", "Members"}, {"cmdPoolProfile", "Pool"},         {"cmdPredict", "Picks"},
        {"cmdResults", "Results"}, {"cmdSchedule", "Schedule"},        {"cmdDrivers", "Drivers"},
        {"cmdPrint", "Print"},     {"cmdStandings", "Pool Standings"}, {"cmdExit", "Exit"}};
    // Starts at -1 so that a first button at x = 0 would pass. QRect::right() is left + width - 1,
    // so buttons that touch are allowed: one at 10 with width 50 has right 59, and the next may
    // start at 60 but not at 59.
    int lastRight = -1;
    for (const auto& [name, caption] : buttons) {
        auto* button = f.find<QToolButton>(name);
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->text(), caption);
        QVERIFY2(!button->icon().isNull(), qPrintable(name));
        // Left to right, no overlap, and the caption fits the button.
        QVERIFY2(button->x() > lastRight, qPrintable(name));
        lastRight = button->geometry().right();
        QVERIFY2(button->fontMetrics().horizontalAdvance(caption) + 4 <= button->width(),
                 qPrintable(name));
    }
    for (const char* name : {"frmMain", "pnlAnimation", "pnlInfo", "pnlLogo", "CopyBox",
                             "dataGauge", "activityBox", "imgLogo", "pichold", "fball0", "fball1",
                             "fball2", "picSmall0", "picSmall1", "picSmall2"})
        QVERIFY2(f.find(QString::fromLatin1(name)), name);
    // Every control lies inside the window.
    const QRect client = f.find(QStringLiteral("frmMain"))->rect();
    // geometry() is measured in the parent, so comparing it with the rectangle of frmMain makes
    // sense for controls placed directly in frmMain. Only the outer panels and the last button are
    // tested; what lies on the panels is measured against those.
    for (const char* name : {"pnlAnimation", "pnlInfo", "pnlLogo", "cmdExit"}) {
        QWidget* w = f.find(QString::fromLatin1(name));
        QVERIFY2(client.contains(w->geometry()), name);
    }
    QCOMPARE(f.find<QLabel>(QStringLiteral("imgLogo"))->pixmap().isNull(), false);
    // Gauge and status panel share one width on the notice panel, one above the other.
    auto* gauge = f.find(QStringLiteral("dataGauge"));
    auto* status = f.find(QStringLiteral("activityBox"));
    // The gauge ends at 336 + 252 = 588 twips and the status line starts at 624, which leaves 36
    // between them. The status line ends at 624 + 876 = 1500, still inside the notice panel's
    // height of 1572.
    QCOMPARE(gauge->geometry().top(), twips(336));
    QCOMPARE(gauge->geometry().size(), twipsSize(5724, 252));
    QCOMPARE(status->geometry().top(), twips(624));
    QCOMPARE(status->geometry().size(), twipsSize(5724, 876));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(f.find(QStringLiteral("picSmall%1").arg(i))->size(), twipsSize(372, 372));

    auto* menu = f.window->findChild<QMenu*>(QStringLiteral("hlpFile"));
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("&Help"));
    // Joining name and text into one list lets a single comparison check the number of entries,
    // their order, their object names and their mnemonics. helpMenu() finds the actions by these
    // same object names.
    QStringList entries;
    for (QAction* a : menu->actions())
        entries << a->objectName() + QLatin1Char('=') + a->text();
    QCOMPARE(entries, QStringList({QStringLiteral("helpAbout=&About Tallomo - Stock Car"),
                                   QStringLiteral("helpView=&View Documentation")}));
    // It says what it opens: the manual installed with Tallomo, not a page on line.
    QCOMPARE(menu->actions().last()->statusTip(),
             QStringLiteral("Opens Tallomo's manual, installed with it, in the help window"));
}

// Positions are in twips, 1440 to the inch. The numbers line up on the right: Exit ends at 7008 +
// 540 = 7548, the picture panel at 96 + 7452 = 7548 and the logo panel at 6000 + 1548 = 7548.
// Moving one control means checking its neighbours: Members ends at 846 and Pool starts at 864.
void TestMainWindow::geometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twipsRect"); // left, top, width, height in its container
    const QList<QPair<const char*, QRect>> controls = {
        {"cmdMembers", {96, 144, 750, 900}},    {"cmdPoolProfile", {864, 144, 750, 900}},
        {"cmdPredict", {1632, 144, 750, 900}},  {"cmdResults", {2400, 144, 750, 900}},
        {"cmdSchedule", {3168, 144, 750, 900}}, {"cmdDrivers", {3936, 144, 750, 900}},
        {"cmdPrint", {4704, 144, 750, 900}},    {"cmdStandings", {5520, 144, 1416, 900}},
        {"cmdExit", {7008, 144, 540, 900}},     {"pnlAnimation", {96, 1056, 7452, 3132}},
        {"pnlInfo", {96, 4224, 5868, 1572}},    {"pnlLogo", {6000, 4224, 1548, 1548}},
    };
    for (const auto& [name, rect] : controls)
        QTest::newRow(name) << QString::fromLatin1(name) << rect;
}

void TestMainWindow::geometry() {
    QFETCH(QString, name);
    QFETCH(QRect, twipsRect);
    Fixture f;
    // The folder is empty here on purpose: the places of the controls must not depend on the pool
    // that is loaded.
    f.open();
    QWidget* control = f.find(name);
    QVERIFY(control);
    // The local variable hides the function of the same name, hence the namespace in front. The
    // expected pixels come from the shared conversion, so the test holds whatever number of pixels
    // a twip works out to.
    QCOMPARE(control->geometry(), tallomo::twipsRect(twipsRect.x(), twipsRect.y(),
                                                     twipsRect.width(), twipsRect.height()));
}

// The three flags follow from what was read. Picks needs races and members, Results needs races,
// Standings needs logged results. So without members.dat just Picks is off, and without
// schedule.dat Picks and Results are off while Standings stays on.
void TestMainWindow::loading_data() {
    QTest::addColumn<QString>("base");        // fixture folder copied first, "" for none
    QTest::addColumn<QStringList>("changes"); // "file=fixture" replaces, "-file" removes
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("picks");
    QTest::addColumn<bool>("results");
    QTest::addColumn<bool>("standings");

    const QString season96 = QStringLiteral("Tallomo - Stock Car (1996 Season)");
    // The names follow after the trailing space, one on each new line, so the expected text is
    // this string plus a line break before every missing member.
    const QString missing =
        QStringLiteral("The following member(s) do not have their predictions on file: ");
    QTest::newRow("first run, no files")
        << QString() << QStringList() << QStringLiteral("Tallomo - Stock Car")
        << QStringList{QStringLiteral("No schedule file available!")} << false << false << false;
    QTest::newRow("core pool") << QStringLiteral("core") << QStringList() << season96
                               << QStringList() << true << true << true;
    QTest::newRow("demo pool") << QStringLiteral("demo") << QStringList()
                               << QStringLiteral("Tallomo - Stock Car (2026 Season)")
                               << QStringList() << true << true << true;
    // A schedule may hold a season and no races. The title still takes the year, 1998, but Picks
    // and Results stay off because there is no race to enter anything for.
    QTest::newRow("schedule with season only")
        << QStringLiteral("core")
        << QStringList{QStringLiteral("schedule.dat=core/damaged/schedule-seasononly.dat")}
        << QStringLiteral("Tallomo - Stock Car (1998 Season)")
        << QStringList{QStringLiteral("No races on schedule !")} << false << false << true;
    QTest::newRow("no schedule file")
        << QStringLiteral("core") << QStringList{QStringLiteral("-schedule.dat")}
        << QStringLiteral("Tallomo - Stock Car")
        << QStringList{QStringLiteral("No schedule file available!")} << false << false << true;
    // The files are numbered from 0 in the order of the member list. Alice comes first and keeps
    // her file, so removing 00000001 and 00000002 names the second and third members. Picks stays
    // on: a member without predictions can still enter them.
    QTest::newRow("two prediction files missing")
        << QStringLiteral("core")
        << QStringList{QStringLiteral("-00000001.PRD"), QStringLiteral("-00000002.PRD")} << season96
        << QStringList{missing + QStringLiteral("\nBob, Jr.\nZoë")} << true << true << true;
    QTest::newRow("results -1 only")
        << QStringLiteral("core")
        << QStringList{QStringLiteral("results.dat=core/damaged/results-minus1.dat")} << season96
        << QStringList() << true << true << false;
    QTest::newRow("empty results file")
        << QStringLiteral("core")
        << QStringList{QStringLiteral("results.dat=core/damaged/results-empty.dat")} << season96
        << QStringList() << true << true << false;
    QTest::newRow("no members file")
        << QStringLiteral("core") << QStringList{QStringLiteral("-members.dat")} << season96
        << QStringList() << false << true << true;
}

// Prepares the folder row by row, loads it once and then checks title, messages, buttons and the
// state after loading. The changes are applied to a copy, so the fixture folders stay as they are.
void TestMainWindow::loading() {
    QFETCH(QString, base);
    QFETCH(QStringList, changes);
    QFETCH(QString, title);
    QFETCH(QStringList, messages);
    QFETCH(bool, picks);
    QFETCH(bool, results);
    QFETCH(bool, standings);

    Fixture f;
    if (!base.isEmpty())
        copyPool(FixtureDir + QLatin1Char('/') + base, f.dir.path());
    const QDir dir(f.dir.path());
    for (const QString& change : changes) {
        // A leading minus removes: "-schedule.dat" becomes "schedule.dat", and the file must have
        // been there. Otherwise the part before the equals sign is the file in the pool folder and
        // the part after it is the source below the fixture folder.
        if (change.startsWith(QLatin1Char('-'))) {
            QVERIFY(QFile::remove(dir.filePath(change.mid(1))));
        } else {
            const QStringList parts = change.split(QLatin1Char('='));
            // The old file goes first so that the copy does not meet an existing target. Its
            // result is not checked, since the base folder need not contain the file being put in.
            QFile::remove(dir.filePath(parts[0]));
            QVERIFY(copyFile(FixtureDir + QLatin1Char('/') + parts[1], dir.filePath(parts[0])));
        }
    }
    f.open();

    QCOMPARE(f.window->windowTitle(), title);
    // The whole list is compared, so an extra message fails the row as much as a missing one. Rows
    // with an empty list demand a silent start.
    QCOMPARE(f.messages.texts(), messages);
    for (const auto& m : f.messages.messages) {
        QCOMPARE(m.title, QStringLiteral("Tallomo Message"));
        QVERIFY(m.icon == RecordingMessageService::Icon::Information);
    }
    QCOMPARE(f.find(QStringLiteral("cmdPredict"))->isEnabled(), picks);
    QCOMPARE(f.find(QStringLiteral("cmdResults"))->isEnabled(), results);
    QCOMPARE(f.find(QStringLiteral("cmdStandings"))->isEnabled(), standings);
    for (const char* name :
         {"cmdMembers", "cmdPoolProfile", "cmdSchedule", "cmdDrivers", "cmdPrint", "cmdExit"})
        QVERIFY2(f.find(QString::fromLatin1(name))->isEnabled(), name);

    // Loading is over: gauge and status are gone, the notice shows.
    QVERIFY(f.window->isVisible());
    QVERIFY(!f.find(QStringLiteral("dataGauge"))->isVisible());
    QVERIFY(!f.find(QStringLiteral("activityBox"))->isVisible());
    QCOMPARE(f.find<QLabel>(QStringLiteral("CopyBox"))->text(), MainWindow::noticeText());
    QCOMPARE(f.pool->VersionText, QStringLiteral("Version 1.0"));
    // Loading reads results but does not work out the standings; the flag must still say that they
    // have not been built.
    QCOMPARE(f.standings->StandingsBuilt, FlagFalse);
    QCOMPARE(f.window->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(f.window->animationTimer()->isActive());
    QVERIFY(f.window->picturesTimer()->isActive());

    // Deriving the states again from the loaded pool changes nothing.
    f.window->followPool();
    QCOMPARE(f.window->windowTitle(), title);
    QCOMPARE(f.find(QStringLiteral("cmdPredict"))->isEnabled(), picks);
    QCOMPARE(f.find(QStringLiteral("cmdResults"))->isEnabled(), results);
    QCOMPARE(f.find(QStringLiteral("cmdStandings"))->isEnabled(), standings);
}

// Compares the complete run of a loading, paints and messages together. One prediction file is
// removed so that a message comes up in the middle and its place between the last prediction file
// and results.dat is fixed as well.
void TestMainWindow::loadingShowsEachStepInOrder() {
    QTemporaryDir tmp;
    copyPool(FixtureDir + QStringLiteral("/core"), tmp.path());
    QFile::remove(QDir(tmp.path()).filePath(QStringLiteral("00000002.PRD")));
    // The log is both the message service and the paint watcher. It is declared before the pool
    // context and the window because both use it, and locals are destroyed in reverse order.
    LoadingLog log;
    PoolContext pool(tmp.path(), log);
    MainWindow window(pool.context);
    window.show();
    window.load();
    window.repaint(); // what the user sees once loading is over

    // The list must match exactly, so an entry about the hourglass or an exclamation would fail
    // the test too. A step that leaves the gauge where it was has no gauge line: between pool.dat
    // and members.dat it stays at 5, and after Alice's file it still shows 20.
    const QStringList expected = {
        QStringLiteral("notice           Loading ...."),
        QStringLiteral("gauge 0"),
        QStringLiteral("status Reading: drivers.dat"),
        QStringLiteral("gauge 5"),
        QStringLiteral("status Reading: pool.dat"),
        QStringLiteral("status Reading: schedule.dat"),
        QStringLiteral("status Reading: members.dat"),
        QStringLiteral("gauge 20"),
        QStringLiteral("status Reading: Alice's prediction file"),
        QStringLiteral("status Reading: Bob, Jr.'s prediction file"),
        QStringLiteral("gauge 21"),
        QStringLiteral("status Reading: Zoë's prediction file"),
        QStringLiteral("message The following member(s) do not have their predictions on "
                       "file: \nZoë"),
        QStringLiteral("status Reading: results.dat"),
        QStringLiteral("gauge 55"),
        QStringLiteral("gauge 100"),
        QStringLiteral("notice ") + MainWindow::noticeText(),
    };
    QCOMPARE(log.entries, expected);
}

// Building the window neither shows it nor reads a file; load() reads the pool
// into the window that is on screen.
void TestMainWindow::buildShowAndLoadAreSeparateSteps() {
    Fixture f;
    copyPool(FixtureDir + QStringLiteral("/core"), f.dir.path());
    // Does by hand what open() does in one go, so the state can be checked between the steps. The
    // files are already in the folder, which is why an empty pool after show() proves that nothing
    // was read yet.
    f.window = std::make_unique<MainWindow>(f.context);
    QVERIFY(!f.window->isVisible());
    f.window->show();
    QCOMPARE(f.pool->DriverCount, qint16(0));
    QCOMPARE(f.pool->VersionText, QString());
    QCOMPARE(f.window->windowTitle(), DefaultTitle);
    QVERIFY(f.messages.messages.isEmpty());
    QVERIFY(!f.window->animationTimer()->isActive());

    f.window->load();
    QVERIFY(f.pool->DriverCount > 0);
    QCOMPARE(f.pool->VersionText, QStringLiteral("Version 1.0"));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Tallomo - Stock Car (1996 Season)"));
    QVERIFY(f.window->animationTimer()->isActive());
}

void TestMainWindow::gaugeNeverPassesItsEnd() {
    // 300 members carry the running value past 100; the gauge holds there, then shows 55 and 100.
    QTemporaryDir tmp;
    auto source = makePool(4, 2, 300);
    writePoolFiles(tmp.path(), *source);
    LoadingLog log;
    PoolContext pool(tmp.path(), log);
    MainWindow window(pool.context);
    window.show();
    window.load();
    QStringList gauges = log.entries.filter(QRegularExpression(QStringLiteral("^gauge ")));
    // Guards the loop below, which would pass without testing anything if no gauge paint had been
    // logged.
    QVERIFY(gauges.size() > 10);
    // mid(6) cuts off "gauge " with its space, so "gauge 55" gives 55.
    for (const QString& entry : gauges)
        QVERIFY2(entry.mid(6).toInt() <= 100, qPrintable(entry));
    // The log keeps the step back from 100 to 55 because it drops only repeats of the last value.
    // Finding "gauge 100" here also makes the search below meaningful: indexOf returns the first
    // match, and -1 for an entry that is not there, which would pass as earlier.
    QCOMPARE(gauges.mid(gauges.size() - 2),
             QStringList({QStringLiteral("gauge 55"), QStringLiteral("gauge 100")}));
    // 100 was reached while the prediction files were read, before results.dat.
    QVERIFY(log.entries.indexOf(QStringLiteral("gauge 100")) <
            log.entries.indexOf(QStringLiteral("status Reading: Member 300's prediction file")));
    QVERIFY(!window.findChild<QWidget*>(QStringLiteral("dataGauge"))->isVisible());
}

void TestMainWindow::demoPoolIsTheSeasonItDescribes() {
    Fixture f;
    copyPool(FixtureDir + QStringLiteral("/demo"), f.dir.path());
    f.open();
    QCOMPARE(f.pool->RaceCount, qint16{36});
    QCOMPARE(f.pool->DriverCount, qint16{43});
    QCOMPARE(f.pool->MemberCount, qint16{12});
    // Race numbers count from 0, so 7 means that eight races have been raced. That is why the loop
    // below runs to 8 and why the hint on this pool names race 8.
    QCOMPARE(f.pool->LastResultRace, qint16{7});
    // Every raced race has ten different finishers, all real drivers.
    for (size_t r = 0; r < 8; ++r) {
        // A set drops duplicates, so a driver placed twice in one race would leave fewer than ten
        // entries. The range check excludes 43, which is one past the last driver index of 42.
        QSet<qint16> finishers;
        for (size_t p = 0; p < ScoredPlaces; ++p) {
            QVERIFY(f.pool->ResultPlace[r][p] >= 0 && f.pool->ResultPlace[r][p] < 43);
            finishers.insert(f.pool->ResultPlace[r][p]);
        }
        QCOMPARE(finishers.size(), 10);
    }
    // Picks for the raced races and the coming one; none later.
    for (size_t m = 0; m < 12; ++m) {
        // Index 8 is the ninth race, the one still to come, and holds real driver indexes. At
        // index 9 the first pick is 43, the driver count, which marks a place without a pick.
        // Adding drivers to the demo pool would change that number.
        QVERIFY(f.pool->PredPlace[8][0][m] < 43);
        QCOMPARE(f.pool->PredPlace[9][0][m], qint16{43});
    }
}

void TestMainWindow::hints_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hint");
    QTest::newRow("members") << "cmdMembers"
                             << "Pool members";
    QTest::newRow("pool") << "cmdPoolProfile"
                          << "Pool race points";
    QTest::newRow("picks") << "cmdPredict"
                           << "Enter predictions";
    QTest::newRow("results") << "cmdResults"
                             << "Enter results";
    QTest::newRow("schedule") << "cmdSchedule"
                              << "View racing schedule.";
    QTest::newRow("drivers") << "cmdDrivers"
                             << "Add/Edit/Delete Drivers.";
    QTest::newRow("print") << "cmdPrint"
                           << "Print options";
    QTest::newRow("standings, eight races raced") << "cmdStandings"
                                                  << "View your pool's standings as of race 8.";
    QTest::newRow("exit") << "cmdExit"
                          << "Exit Tallomo";
}

void TestMainWindow::hints() {
    QFETCH(QString, button);
    QFETCH(QString, hint);
    Fixture f;
    copyPool(FixtureDir + QStringLiteral("/demo"), f.dir.path());
    f.open();
    auto* status = f.find<QLabel>(QStringLiteral("activityBox"));
    // The status line is hidden once loading is over, so its being visible afterwards is the work
    // of the pointer and not a leftover.
    QVERIFY(!status->isVisible());
    hover(f.find(button));
    QVERIFY(status->isVisible());
    QCOMPARE(status->text(), hint);
}

// Checks both texts of one hint, first with no results file and then after results have been
// announced. The window has to make the text from the current pool, since the window is not loaded
// again in between.
void TestMainWindow::standingsHintFollowsTheButtonState() {
    Fixture f;
    copyPool(FixtureDir + QStringLiteral("/core"), f.dir.path());
    QFile::remove(QDir(f.dir.path()).filePath(QStringLiteral("results.dat")));
    f.open();
    auto* standings = f.find(QStringLiteral("cmdStandings"));
    auto* status = f.find<QLabel>(QStringLiteral("activityBox"));
    // Qt does not pass mouse moves to the handlers of a disabled widget, so the pointer is moved
    // through the window below, and the hint has to come by that way.
    QVERIFY(!standings->isEnabled());
    // A disabled button still explains itself.
    pointThroughWindow(f.window.get(), standings);
    QVERIFY(status->isVisible());
    QCOMPARE(status->text(), QStringLiteral("Available if there are logged results."));

    // Results for races 1 to 5 stored: the hint names race 5.
    f.pool->LastResultRace = 4;
    // The pool is changed directly in memory and announced by hand, without storing a file. The
    // announced race is the index 4, which the hint shows as race 5. The field has to be set
    // before the signal, because listeners read the pool when it arrives.
    Q_EMIT f.folder->announcer().resultsChanged(4);
    // The pointer leaves for Exit first, so that coming back to Standings is a new arrival and the
    // old text cannot simply remain.
    hover(f.find(QStringLiteral("cmdExit")));
    hover(standings);
    QCOMPARE(status->text(), QStringLiteral("View your pool's standings as of race 5."));
}

void TestMainWindow::panelHidesTheStatusLine() {
    Fixture f;
    copyPool(FixtureDir + QStringLiteral("/demo"), f.dir.path());
    f.open();
    auto* status = f.find(QStringLiteral("activityBox"));
    hover(f.find(QStringLiteral("cmdMembers")));
    QVERIFY(status->isVisible());
    hover(f.find(QStringLiteral("pnlAnimation")));
    QVERIFY(!status->isVisible());
    hover(f.find(QStringLiteral("cmdPrint")));
    QVERIFY(status->isVisible());
    // The pictures on the panel count as the panel: the pointer reaches them through the window.
    for (const char* picture : {"pichold", "picSmall1", "lblTitle"}) {
        // Brings the status line back before each picture. Without it the line would still be
        // hidden from the picture before, and the check would pass whatever this one does.
        hover(f.find(QStringLiteral("cmdPrint")));
        QVERIFY(status->isVisible());
        QWidget* w = f.find(QString::fromLatin1(picture));
        QVERIFY2(w, picture);
        pointThroughWindow(f.window.get(), w);
        QVERIFY2(!status->isVisible(), picture);
    }
}

// Whoever stores a change, the buttons follow what is stored.
void TestMainWindow::storedChangesUpdateTheButtons() {
    Fixture f;
    copyPool(FixtureDir + QStringLiteral("/core"), f.dir.path());
    QFile::remove(QDir(f.dir.path()).filePath(QStringLiteral("results.dat")));
    f.open();
    auto* picks = f.find(QStringLiteral("cmdPredict"));
    auto* standings = f.find(QStringLiteral("cmdStandings"));
    QVERIFY(picks->isEnabled());
    QVERIFY(!standings->isEnabled());
    QVERIFY(f.changes->saveMemberList({}, 0).ok); // the last member was deleted
    QVERIFY(!picks->isEnabled());
    // In this call and in the other lists stored here, an entry that was not in the pool before
    // carries -1.
    QVERIFY(f.changes->saveMemberList({{QStringLiteral("Wren Abernethy"), -1}}, 0).ok);
    QVERIFY(picks->isEnabled());
    QVERIFY(f.changes->saveResults(0, resultsOf(*f.pool)).ok); // first results saved
    QVERIFY(standings->isEnabled());
    QVERIFY(f.changes->saveDriverList({QStringLiteral("Cass Orlinder")}, {-1}).ok);
    QVERIFY(picks->isEnabled());
    QVERIFY(standings->isEnabled());

    // A change stored after the window closed reaches nobody.
    f.window.reset();
    // If the window were still registered as a listener, this store would call into a deleted
    // object. Resetting it first makes the test cover that.
    QVERIFY(f.changes->saveMemberList({}, 0).ok);
}

// Drivers OK in the drivers dialog renumbers every pick; its renames fail
// half-way and so does putting the old files back. The notice says that
// nothing more is saved until Tallomo is started again, and the next OK is
// refused with that message.
void TestMainWindow::halfDoneSaveStopsSaving() {
    Fixture f;
    copyPool(FixtureDir + QStringLiteral("/demo"), f.dir.path());
    f.open();
    bool broken = false;
    // Called for each file operation; 0 lets it through and an error number makes it fail. The
    // flag latches: the first rename of a .PRD file sets it and fails, and from then on renames
    // and appends fail as well, including those meant to put the old files back. Renames before
    // that one succeed, which is what leaves the save half done.
    f.fs->fault = [&](const QString& op, const QString& path) {
        if (op == QLatin1String("rename") && path.endsWith(QLatin1String(".PRD")))
            broken = true;
        return broken && (op == QLatin1String("rename") || op == QLatin1String("append")) ? EIO : 0;
    };
    // Adds one driver the way a user does. The drivers window is not modal, so the click returns
    // with it open and it is looked up among the top-level widgets. The visibility check passes
    // over an earlier one that is closed but not yet deleted. The field is cleared first because
    // typed keys are added to what it holds.
    auto addDriverAndOk = [&](const QString& name) {
        QTest::mouseClick(f.find(QStringLiteral("cmdDrivers")), Qt::LeftButton);
        QWidget* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("cardrivers") && w->isVisible())
                dialog = w;
        QVERIFY(dialog);
        auto* input = child<QLineEdit>(dialog, QStringLiteral("nameInput"));
        QVERIFY(input);
        input->clear();
        QTest::keyClicks(input, name);
        QTest::mouseClick(child<QToolButton>(dialog, QStringLiteral("cmdAdd")), Qt::LeftButton);
        QTest::mouseClick(child<QToolButton>(dialog, QStringLiteral("cmdOK")), Qt::LeftButton);
    };
    auto* notice = f.find<QLabel>(QStringLiteral("CopyBox"));
    QVERIFY(!notice->text().contains(MainWindow::StoppedText));
    // Messages are counted from here, so the test does not depend on what loading may have shown.
    const int before = f.messages.messages.size();
    addDriverAndOk(QStringLiteral("Aaron Able"));
    QVERIFY(broken);
    QCOMPARE(f.messages.messages.size(), before + 1);
    QCOMPARE(notice->text(), MainWindow::StoppedText);

    // With the fault gone, the refusal below can only come from the program remembering the failed
    // save.
    f.fs->fault = nullptr; // the disk works again; memory still does not match it
    const auto files = f.snapshot();
    addDriverAndOk(QStringLiteral("Bea Bright"));
    QCOMPARE(f.messages.messages.size(), before + 2);
    QVERIFY2(f.messages.texts().last().contains(QLatin1String("start it again")),
             qPrintable(f.messages.texts().last()));
    // The refused OK must not have touched the folder: the files are the same as just before it.
    QCOMPARE(f.snapshot(), files);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("cardrivers"))
            w->close();
}

// The whole pool read again from its files (as a restore does): title and
// buttons follow it without the window's own start-up.
void TestMainWindow::aPoolReadAgainIsFollowed() {
    Fixture f;
    f.open();
    QCOMPARE(f.window->windowTitle(), DefaultTitle);
    QVERIFY(!f.find(QStringLiteral("cmdPredict"))->isEnabled());
    copyPool(FixtureDir + QStringLiteral("/demo"), f.dir.path());
    SilentLoadObserver quiet;
    // Loads through the change service with an observer in place of the window's own display. The
    // window gets no call from the test, so a changed title and changed buttons show that it
    // listens.
    f.changes->load(quiet);
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Tallomo - Stock Car (2026 Season)"));
    QVERIFY(f.find(QStringLiteral("cmdPredict"))->isEnabled());
    QVERIFY(f.find(QStringLiteral("cmdResults"))->isEnabled());
    QVERIFY(f.find(QStringLiteral("cmdStandings"))->isEnabled());
}

// A new user's first season from an empty folder: once the schedule and the
// members are stored, the window follows without a restart.
void TestMainWindow::firstSeasonWithoutRestart() {
    Fixture f;
    f.open();
    auto* picks = f.find(QStringLiteral("cmdPredict"));
    auto* results = f.find(QStringLiteral("cmdResults"));
    auto* standings = f.find(QStringLiteral("cmdStandings"));
    QCOMPARE(f.window->windowTitle(), DefaultTitle);
    QVERIFY(!picks->isEnabled());
    QVERIFY(!results->isEnabled());

    // Schedule OK: the dialog stores the schedule; the main window hears of it.
    const ChangeOutcome schedule = saveSchedule(
        *f.folder, *f.pool, QDate(2027, 1, 1),
        {{QStringLiteral("Harrowgate Oval"), QStringLiteral("Sunday, Feb 14 2027"), -1}});
    // If storing fails, the outcome's message is printed, which says more than a bare false.
    QVERIFY2(schedule.ok, qPrintable(schedule.message));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Tallomo - Stock Car (2027 Season)"));
    QVERIFY(results->isEnabled());
    QVERIFY(!picks->isEnabled()); // no members yet
    QVERIFY(!standings->isEnabled());

    // Members OK.
    const ChangeOutcome members =
        saveMemberList(*f.folder, *f.pool, {{QStringLiteral("Wren Abernethy"), -1}}, 0);
    QVERIFY2(members.ok, qPrintable(members.message));
    QVERIFY(picks->isEnabled());
    QVERIFY(results->isEnabled());

    // Results opens on the new race.
    QString opened;
    // A modal window runs its own event loop inside the click, and the click returns after it has
    // closed. The callback therefore has to be registered first, and it leaves what it saw in a
    // local variable for the check afterwards.
    whenModalOpens([&](QWidget* modal) { opened = modal->objectName(); });
    QTest::mouseClick(results, Qt::LeftButton);
    QCOMPARE(opened, QStringLiteral("ResultsPredict"));
}

void TestMainWindow::animationTimerCyclesTheFrames() {
    Fixture f;
    f.open();
    QCOMPARE(f.window->animationTimer()->interval(), 333);
    QCOMPARE(f.window->frameCounter(), qint16{0});
    auto* pichold = f.find<QLabel>(QStringLiteral("pichold"));
    // Copies of a QPixmap share their cache key until one is changed, so equal keys mean the same
    // picture without comparing pixels. This works only while the three frames have different
    // keys, which is checked next.
    const auto frameKey = [&](int i) {
        return f.find<QLabel>(QStringLiteral("fball%1").arg(i))->pixmap().cacheKey();
    };
    QVERIFY(frameKey(0) != frameKey(1) && frameKey(1) != frameKey(2));
    // The counter goes up first, wraps after 2, and the frame with the new number is shown: 0 to
    // 1, 1 to 2, 2 to 0, 0 to 1. The fourth tick shows that the cycle goes on after the wrap. The
    // slot is called directly, so the test does not wait for the timer.
    const int shown[] = {1, 2, 0, 1};
    const qint16 counter[] = {1, 2, 0, 1};
    for (int tick = 0; tick < 4; ++tick) {
        f.window->onAnimationTimer();
        QCOMPARE(pichold->pixmap().cacheKey(), frameKey(shown[tick]));
        QCOMPARE(f.window->frameCounter(), counter[tick]);
    }
}

void TestMainWindow::picturesTimerExchangesThePictures() {
    Fixture f;
    f.open();
    QCOMPARE(f.window->picturesTimer()->interval(), 600);
    // Reads the name that each label keeps in its "picture" property, which tells the pictures
    // apart without looking at pixels.
    const auto pictures = [&] {
        QStringList out;
        for (int i = 0; i < 3; ++i)
            out << f.find(QStringLiteral("picSmall%1").arg(i))->property("picture").toString();
        return out;
    };
    const QStringList start = pictures();
    QCOMPARE(start.size(), 3);
    QCOMPARE(QSet<QString>(start.begin(), start.end()).size(), 3);
    // 0 and 1 exchange; 2 ends with 1's new picture (the old 0).
    f.window->onPicturesTimer();
    // With A, B, C at the start, the first tick swaps to B, A and gives the third label the new
    // second picture: B, A, A. The next tick gives A, B, B. C is gone after the first tick, so the
    // third label must be set after the swap.
    QCOMPARE(pictures(), QStringList({start[1], start[0], start[0]}));
    f.window->onPicturesTimer();
    QCOMPARE(pictures(), QStringList({start[0], start[1], start[1]}));
    auto* zero = f.find<QLabel>(QStringLiteral("picSmall0"));
    auto* two = f.find<QLabel>(QStringLiteral("picSmall2"));
    QCOMPARE(zero->property("picture"), QVariant(start[0]));
    QVERIFY(!two->pixmap().isNull());
}

void TestMainWindow::picturesTimerIntervalStaysInRange() {
    Fixture f;
    f.open();
    // Both start outside the possible range, so the first reading replaces them. The interval is
    // read after the tick because the starting value of 600 lies outside the range that is drawn.
    int lowest = 10000;
    int highest = -1;
    // From 200 to 599 there are 400 values, and 20 of them lie below 220. If the draw is even,
    // 4000 ticks miss those 20 with a chance of 0.95 to the power 4000, which is practically nil,
    // so the checks on the ends do not fail by luck.
    for (int tick = 0; tick < 4000; ++tick) {
        f.window->onPicturesTimer();
        lowest = std::min(lowest, f.window->picturesTimer()->interval());
        highest = std::max(highest, f.window->picturesTimer()->interval());
    }
    QVERIFY2(lowest >= 200 && highest <= 599,
             qPrintable(QStringLiteral("%1..%2").arg(lowest).arg(highest)));
    // The draw covers its range rather than sticking to one value.
    QVERIFY(lowest < 220);
    QVERIFY(highest > 580);
}

// An empty title and an entry mode of -1 mean that the row does not check them. Picks and Results
// open the same kind of window, so the mode tells them apart: 0 for predictions, 1 for results.
void TestMainWindow::buttonsOpenTheirWindows_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title"); // checked when given
    QTest::addColumn<int>("entryMode");
    QTest::newRow("members") << "cmdMembers"
                             << "LeagueMembers"
                             << "" << -1;
    QTest::newRow("pool profile") << "cmdPoolProfile"
                                  << "RoundPoints"
                                  << "" << -1;
    QTest::newRow("picks") << "cmdPredict"
                           << "ResultsPredict"
                           << "Member Predictions" << 0;
    QTest::newRow("results") << "cmdResults"
                             << "ResultsPredict"
                             << "Race Results" << 1;
    QTest::newRow("print") << "cmdPrint"
                           << "PrintWindow"
                           << "" << -1;
    QTest::newRow("standings") << "cmdStandings"
                               << "LeagueStandings"
                               << "Pool Standings" << -1;
}

void TestMainWindow::buttonsOpenTheirWindows() {
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(QString, title);
    QFETCH(int, entryMode);
    Fixture f;
    copyPool(FixtureDir + QStringLiteral("/demo"), f.dir.path());
    f.open();
    QString opened;
    QString openedTitle;
    // Stays at -1 if the window is not a ResultsPredict, so a row that expects 0 or 1 fails in
    // that case too.
    int modeSeen = -1;
    whenModalOpens([&](QWidget* modal) {
        opened = modal->objectName();
        openedTitle = modal->windowTitle();
        if (const auto* entry = qobject_cast<ResultsPredict*>(modal))
            modeSeen = entry->mode() == EntryMode::Predictions ? 0 : 1;
    });
    QTest::mouseClick(f.find(button), Qt::LeftButton);
    QCOMPARE(opened, window);
    if (!title.isEmpty())
        QCOMPARE(openedTitle, title);
    if (entryMode >= 0)
        QCOMPARE(modeSeen, entryMode);
    QVERIFY(f.window->isVisible());
}

void TestMainWindow::standingsShowsTheHourglass() {
    Fixture f;
    copyPool(FixtureDir + QStringLiteral("/demo"), f.dir.path());
    f.open();
    Qt::CursorShape during = Qt::ArrowCursor;
    // The cursor has to be read while the standings window is open, since it is back to an arrow
    // once the click returns. The variable starts as an arrow, so the test also fails if no window
    // opened.
    whenModalOpens([&](QWidget*) { during = f.window->cursor().shape(); });
    QTest::mouseClick(f.find(QStringLiteral("cmdStandings")), Qt::LeftButton);
    QCOMPARE(during, Qt::WaitCursor);
    QCOMPARE(f.window->cursor().shape(), Qt::ArrowCursor);
}

void TestMainWindow::exitEndsAtOnce() {
    Fixture f;
    f.open();
    // Loading the empty folder has shown its message about the missing schedule; it is cleared so
    // that the check below sees only what Exit does.
    f.messages.clear();
    QTest::mouseClick(f.find(QStringLiteral("cmdExit")), Qt::LeftButton);
    // The handler just counts and leaves the window alive, which is why the same window can be
    // closed afterwards for the second count.
    QCOMPARE(f.exits, 1);
    QVERIFY(f.messages.messages.isEmpty());
    // Closing the window is the same as Exit.
    f.window->close();
    QCOMPARE(f.exits, 2);
}

void TestMainWindow::helpMenu() {
    Fixture f;
    copyPool(FixtureDir + QStringLiteral("/demo"), f.dir.path());
    f.open();
    auto* about = f.window->findChild<QAction*>(QStringLiteral("helpAbout"));
    auto* view = f.window->findChild<QAction*>(QStringLiteral("helpView"));
    QString caption;
    whenModalOpens([&](QWidget* modal) { caption = modal->windowTitle(); });
    about->trigger();
    QCOMPARE(caption, QStringLiteral("About Tallomo - Stock Car  Version 1.0"));

    // Without talsc.wri the installed manual opens in the help window, and
    // twice is still one window; with it, talsc.wri in the viewer, twice two viewers.
    view->trigger();
    // Searches again on each call, so a second help window would be noticed.
    const auto helpWindows = [&f] {
        return f.window->findChildren<QDialog*>(QStringLiteral("HelpWindow"));
    };
    QCOMPARE(helpWindows().size(), 1);
    QVERIFY(helpWindows().first()->isVisible());
    view->trigger();
    QCOMPARE(helpWindows().size(), 1);
    QVERIFY(f.launcher.opened.isEmpty());
    const QString wri = QDir(f.dir.path()).filePath(QStringLiteral("talsc.wri"));
    // The file is written after the window has loaded, so this also checks that the menu entry
    // looks for it when it is chosen and not once at the start.
    writeBytes(wri, "notes");
    view->trigger();
    view->trigger();
    QCOMPARE(f.launcher.opened, QStringList({wri, wri}));
    QVERIFY(f.messages.messages.isEmpty());
    helpWindows().first()->close();
}

void TestMainWindow::documentationFailureIsAMessage() {
    Fixture f;
    f.open();
    f.messages.clear();
    f.launcher.succeeds = false;
    writeBytes(QDir(f.dir.path()).filePath(QStringLiteral("talsc.wri")), "notes");
    f.window->findChild<QAction*>(QStringLiteral("helpView"))->trigger();
    // The recorder notes the attempt even when it reports failure, which shows that the viewer was
    // tried before the message came up.
    QCOMPARE(f.launcher.opened.size(), 1);
    QCOMPARE(f.messages.messages.size(), 1);
    QVERIFY(
        f.messages.messages[0].text.contains(QLatin1String("No document viewer could be started")));
    QVERIFY(f.window->isVisible());
}

// Pictures for the README and the manual, when TALLOMO_SCREENSHOTS names a
// folder: the main window on the demo season, and a first run in an empty
// folder at the moment its first message comes up over the loading display.
void TestMainWindow::screenshots() {
    const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the pictures");
    {
        Fixture f;
        copyPool(FixtureDir + QStringLiteral("/demo"), f.dir.path());
        f.open();
        // grab() needs a window that is really on the screen and laid out; the short wait after it
        // gives pending paints time to finish.
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QTest::qWait(100);
        QVERIFY(f.window->grab().save(QDir(out).filePath(QStringLiteral("main-window.png"))));
    }
    // Grabs the main window when the first message comes up.
    class GrabOnMessage final : public MessageService {
    public:
        explicit GrabOnMessage(QString file)
            : file_(std::move(file)) {}
        void information(const QString&, const QString&) override { grab(); }
        void exclamation(const QString&, const QString&) override { grab(); }
        void beep() override {}
        bool saved = false;

    private:
        // Takes one picture, at the first message. The flag is set from the result of saving, so
        // after a failed save the next message tries again, and the final check fails if none
        // succeeded.
        void grab() {
            if (saved)
                return;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("Main"))
                    saved = top->grab().save(file_);
        }
        QString file_;
    };
    QTemporaryDir tmp;
    GrabOnMessage messages(QDir(out).filePath(QStringLiteral("loading.png")));
    PoolContext pool(tmp.path(), messages);
    MainWindow window(pool.context);
    // An empty handler, so that closing this window does not end the test program's event loop.
    window.setExitHandler([] {});
    window.show();
    // The window must be on the screen before load(), because the picture is taken from inside
    // load() when the first message arrives.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.load();
    QVERIFY(messages.saved);
}

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// meta-object code of the test class, which has to be compiled here because the class is declared
// in a source file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
