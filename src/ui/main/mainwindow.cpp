/*
 * Builds the fixed-size main window, shows the pool's load on it, and opens the other windows from
 * its buttons and menus. load() passes this object to the pool editor, which reports status,
 * gauge, title and button states through the load methods. While loading_ is set, followPool()
 * stays out of the way; later it derives title and buttons from the pool whenever the pool signals
 * a change. loaded_ turns on the set-up steps once the load is finished. Both ways out, Exit and
 * closing the window, pass through mayExit(), and leaving_ keeps the question from coming twice.
 */
#include "mainwindow.h"

#include "core/filenames.h"
#include "core/pooleditor.h"
#include "core/poolfolder.h"
#include "core/poolstate.h"
#include "platform/busycursor.h"
#include "platform/messageservice.h"
#include "platform/textformat.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "serve/picksserver.h"
#include "ui/exchange/filemenu.h"
#include "ui/help/aboutwindow.h"
#include "ui/help/documentation.h"
#include "ui/history/editmenu.h"
#include "ui/pictures.h"
#include "ui/readonly.h"
#include "ui/serve/pickspagedialog.h"
#include "ui/windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <string>

namespace tallomo {

namespace {

// The window's outer size of 7608 x 5844 twips leaves a client area smaller
// than the controls it holds; the frame is sized to show every control with a
// 96-twip margin around it.
constexpr int FrameWidth = 7644;
// The animation panel ends at 96 + 7452 = 7548 and the status panel at 4224 + 1572 = 5796; 96 more
// gives 7644 and 5892. A control placed beyond these edges needs a larger frame.
constexpr int FrameHeight = 5892;

constexpr int AnimationInterval = 333;
// This is only the first wait, in milliseconds; onPicturesTimer() picks a new one at each tick.
constexpr int PicturesFirstInterval = 600;

const QString LoadingText = QStringLiteral("          Loading ....");

// Entry i goes to fball[i], and onAnimationTimer() counts modulo 3, so another number of frames
// means changing both.
const std::array<const char*, 3> FrameImages = {"animation/wheel0.svg", "animation/wheel1.svg",
                                                "animation/wheel2.svg"};
const std::array<const char*, 3> SmallImages = {
    "animation/flag-green.svg", "animation/flag-yellow.svg", "animation/flag-checkered.svg"};

// With TALLOMO_REPORT_PAINTED set (the start-up benchmark), the program
// prints one line once the loaded window has painted, and ends.
class PaintedReporter final : public QObject {
public:
    explicit PaintedReporter(QWidget* window)
        : QObject(window)
        , window_(window) {
        // The filter sits on the application because a paint goes to the single child widget, not
        // only to the window. The window owns this object, so the two end together.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* widget = qobject_cast<QWidget*>(watched);
        // A paint of any widget inside the window counts; those of other windows do not.
        if (event->type() == QEvent::Paint && !reported_ && widget && widget->window() == window_) {
            // Set before the timer is started, so further paints in the meantime do not print the
            // line again.
            reported_ = true;
            // After this paint has reached the screen.
            QTimer::singleShot(0, watched, [] {
                std::fputs("tallomo: loaded and painted\n", stdout);
                // Output to a pipe is buffered, and the reader waits for this line.
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        // The filter only watches; returning true would keep events from their widgets throughout
        // the program.
        return false;
    }

private:
    QWidget* window_;
    bool reported_ = false;
};

} // namespace

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent)
    , context_(context)
    , exitHandler_([] { QCoreApplication::exit(0); }) {
    initResources();
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(DefaultTitle);
    setWindowIcon(pictureIcon(QStringLiteral("logo.svg")));
    buildControls();
    buildMenu();
    // Taken after the controls and the menu are built, so the hint includes both the frame's fixed
    // size and the menu bar.
    setFixedSize(sizeHint());
    if (context_.changes) {
        PoolAnnouncer& announcer = context_.changes->announcer();
        // The braces need member pointers of one type, so a signal with other parameters has to be
        // connected on its own.
        for (auto changed : {&PoolAnnouncer::scheduleChanged, &PoolAnnouncer::membersChanged,
                             &PoolAnnouncer::poolReloaded})
            connect(&announcer, changed, this, &MainWindow::followPool);
        connect(&announcer, &PoolAnnouncer::resultsChanged, this, &MainWindow::followPool);
        // The set-up steps count the drivers and see the pool profile stored.
        for (auto changed : {&PoolAnnouncer::driversChanged, &PoolAnnouncer::scoringChanged})
            connect(&announcer, changed, this, &MainWindow::showSteps);
    }
}

void MainWindow::load() {
    // The steps of the load are seen on the window: wait until it is on
    // screen, then paint it whole before the first step.
    waitUntilShown();
    // repaint() draws at once, while update() would wait for the event loop, which does not run
    // again before the load starts.
    repaint();
    if (context_.changes) {
        // A save that could neither finish nor undo stops the pool: the
        // notice says so for as long as the run lasts.
        context_.changes->folder().setStopHandler(
            [this](const QString&) { showNotice(StoppedText); });
        const BusyCursor busy(this);
        // The load sets the title and buttons itself through the load methods. Without this flag,
        // a pool signal sent on the way would make followPool() overwrite them from a half-read
        // pool.
        loading_ = true;
        context_.changes->load(*this);
        loading_ = false;
    }
    // The timers are built idle and start only here, so the pictures stand still during the load.
    tmrAnimation->start(AnimationInterval);
    tmrPictures->start(PicturesFirstInterval);
    // The picks page runs again when it ran at the last exit.
    if (context_.changes && !context_.changes->folder().readOnly())
        resumePicksPage(context_, picksServer());
}

// The server is made on first use and kept until the window goes. It needs the pool editor, so
// callers test context_.changes before they call.
PicksServer& MainWindow::picksServer() {
    if (!picksServer_) {
        picksServer_ = std::make_unique<PicksServer>(*context_.changes);
        // The status line follows the server's own signal, so it is right however the page was
        // started or stopped.
        connect(picksServer_.get(), &PicksServer::runningChanged, this,
                &MainWindow::showPicksPageState);
    }
    return *picksServer_;
}

void MainWindow::onPicksPage() {
    // Tested before picksServer() is called, so a read-only pool does not get a server through
    // this command.
    if (!context_.changes || context_.changes->folder().readOnly()) {
        context_.messages.exclamation(
            QStringLiteral("The picks page stores picks, so it needs the pool to itself; this "
                           "pool is open read-only."));
        return;
    }
    showPicksPageDialog(context_, picksServer(), this);
}

// Without a server, or with an empty status, the text is empty and the label hides, leaving its
// room blank.
void MainWindow::showPicksPageState() {
    const QString text = picksServer_ ? picksPageStatus(*picksServer_) : QString();
    lblPicksPage->setText(text);
    lblPicksPage->setVisible(!text.isEmpty());
}

void MainWindow::followPool() {
    if (loading_)
        return;
    // Whether the schedule is stored is asked of the folder, since the pool in memory does not
    // tell; commandStates() takes both.
    const bool scheduleOnFile = context_.changes && scheduleStored(context_.changes->folder());
    const PoolCommandStates states = commandStates(context_.pool, scheduleOnFile);
    setWindowTitle(readOnlyTitle(context_, states.title));
    cmdPredict->setEnabled(states.picks);
    cmdResults->setEnabled(states.results);
    cmdStandings->setEnabled(states.standings);
    // The steps show counts from the same pool, so they are renewed together with the buttons.
    showSteps();
}

MainWindow::~MainWindow() {
    picksServer_.reset(); // while the status line it reports to is there
    // The handler holds a pointer to this window, and the folder belongs to the context, which can
    // outlive it.
    if (context_.changes)
        context_.changes->folder().setStopHandler(nullptr);
}

void MainWindow::waitUntilShown() {
    // The window system maps the window in its own time; the steps of the
    // load are only seen once it has. Input waits until loading is over.
    QElapsedTimer clock;
    clock.start();
    do {
        // User input is held back, not dropped: clicks made now are delivered when the event loop
        // runs normally.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // There is no window handle until the native window exists, so it is tested first.
        if (windowHandle() && windowHandle()->isExposed())
            break;
        // The short sleep keeps the loop from using a whole processor. The limit of 1000 ms lets
        // the load go on where the window is never reported as exposed.
        QThread::msleep(5);
    } while (clock.elapsed() < 1000);
}

QString MainWindow::noticeText() {
    return QStringLiteral("Tallomo - Stock Car  Version 1.0\n"
                          "An office pool manager for stock-car races.\n"
                          "Help is in the Help menu.");
}

void MainWindow::buildControls() {
    frmMain = new Frame3D(QString(), this);
    frmMain->setObjectName(QStringLiteral("frmMain"));
    frmMain->setFixedSize(twipsSize(FrameWidth, FrameHeight));
    setCentralWidget(frmMain);
    buildButtonRow();

    pnlAnimation =
        placeControl<Panel3D>(frmMain, "pnlAnimation", {96, 1056, 7452, 3132}, QString());
    // Has to run before the loop below, which marks only the children that exist by then.
    buildAnimation(pnlAnimation);
    // The pictures on the panel are decoration: the pointer over them is over the panel.
    for (QWidget* picture : pnlAnimation->findChildren<QWidget*>())
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Moving from a button onto the panel takes away the hint that showHint() put up.
    onMouseMove(pnlAnimation, [this] { activityBox->setVisible(false); });

    buildStatusPanel();

    pnlLogo = placeControl<Panel3D>(frmMain, "pnlLogo", {6000, 4224, 1548, 1548}, QString());
    imgLogo = placeControl<QLabel>(pnlLogo, "imgLogo", {84, 84, 1380, 1380});
    imgLogo->setAlignment(Qt::AlignCenter);
    // boundedTo() takes the smaller value for width and height separately, so the logo is at most
    // 120 by 120 pixels even in a larger label.
    imgLogo->setPixmap(picturePixmap(QStringLiteral("logo.svg"),
                                     imgLogo->size().boundedTo(QSize(120, 120)), this));

    tmrAnimation = new QTimer(this);
    tmrAnimation->setObjectName(QStringLiteral("tmrAnimation"));
    connect(tmrAnimation, &QTimer::timeout, this, &MainWindow::onAnimationTimer);
    tmrPictures = new QTimer(this);
    tmrPictures->setObjectName(QStringLiteral("tmrPictures"));
    connect(tmrPictures, &QTimer::timeout, this, &MainWindow::onPicturesTimer);
}

void MainWindow::buildButtonRow() {
    struct ButtonRow {
        // The address of the member that receives the button; hintFor(), offReason() and
        // followPool() later tell the buttons apart by these members.
        PictureButton** target;
        const char* name;
        int left;
        int width;
        const char* caption;
        const char* picture;
        void (MainWindow::*handler)();
    };
    // Left edges and widths are in twips. Members ends at 96 + 750 = 846 and Pool starts at 864, a
    // gap of 18; Exit ends at 7008 + 540 = 7548, in line with the panel below. Widening a button
    // means moving those to its right.
    const ButtonRow buttons[] = {
        {&cmdMembers, "cmdMembers", 96, 750, "Members", "icons/members.svg",
         &MainWindow::onMembers},
        {&cmdPoolProfile, "cmdPoolProfile", 864, 750, "Pool", "icons/pool.svg",
         &MainWindow::onPoolProfile},
        {&cmdPredict, "cmdPredict", 1632, 750, "Picks", "icons/picks.svg", &MainWindow::onPredict},
        {&cmdResults, "cmdResults", 2400, 750, "Results", "icons/results.svg",
         &MainWindow::onResults},
        {&cmdSchedule, "cmdSchedule", 3168, 750, "Schedule", "icons/schedule.svg",
         &MainWindow::onSchedule},
        {&cmdDrivers, "cmdDrivers", 3936, 750, "Drivers", "icons/drivers.svg",
         &MainWindow::onDrivers},
        {&cmdPrint, "cmdPrint", 4704, 750, "Print", "icons/print.svg", &MainWindow::onPrint},
        {&cmdStandings, "cmdStandings", 5520, 1416, "Pool Standings", "icons/standings.svg",
         &MainWindow::onStandings},
        {&cmdExit, "cmdExit", 7008, 540, "Exit", "icons/exit.svg", &MainWindow::onExit},
    };
    for (const ButtonRow& row : buttons) {
        auto* button = placeControl<PictureButton>(
            frmMain, row.name, {row.left, 144, row.width, 900}, QString::fromLatin1(row.caption),
            pictureIcon(QString::fromLatin1(row.picture)));
        connect(button, &PictureButton::clicked, this, row.handler);
        // The button is captured by value because the lambda outlives this loop.
        onMouseMove(button, [this, button] { showHint(button); });
        *row.target = button;
    }
}

// While the pool loads the loading notice fills the panel, with the gauge and
// the status line over it. Then each text has a room of its own, one under the
// other: the set-up steps (three lines: the steps, wrapped, and the next one),
// the program notice and the picks page's address.
namespace {
// The rooms must not overlap: the steps end at 24 + 630 = 654 and the notice starts at 672; the
// notice ends at 1302 and the address starts at 1320. The last one ends at 1548, inside the
// panel's 1572.
constexpr TwipsBox StepsRoom{72, 24, 5724, 630};
constexpr TwipsBox NoticeRoom{72, 672, 5724, 630};
constexpr TwipsBox PicksPageRoom{72, 1320, 5724, 228};
} // namespace

void MainWindow::buildStatusPanel() {
    pnlInfo = placeControl<Panel3D>(frmMain, "pnlInfo", {96, 4224, 5868, 1572}, QString());

    // Built first because later siblings lie above earlier ones: the gauge and the activity box
    // have to cover this label, which fills the panel until showNotice() shrinks it.
    CopyBox = placeControl<QLabel>(pnlInfo, "CopyBox", {72, 36, 5724, 1500}, LoadingText);
    CopyBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSteps = placeControl<QLabel>(pnlInfo, "lblSteps", StepsRoom);
    lblSteps->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSteps->setTextFormat(Qt::PlainText);
    lblSteps->setWordWrap(true);
    lblSteps->setStyleSheet(QStringLiteral("color: #8b1a10;"));
    // Hidden until loaded_ is set, since its room overlaps the gauge's.
    lblSteps->hide();

    dataGauge = placeControl<Gauge>(pnlInfo, "dataGauge", {72, 336, 5724, 252});
    dataGauge->setAutoFillBackground(true); // opaque: a step repaints the gauge alone

    activityBox = placeControl<Panel3D>(pnlInfo, "activityBox", {72, 624, 5724, 876}, QString());
    activityBox->setBevel(Panel3D::Bevel::Inset);
    activityBox->setWordWrap(true);
    activityBox->setAutoFillBackground(true); // covers the notice while it shows

    // Built after the activity box, so it lies above it where they overlap, from 1320 to 1500
    // twips.
    lblPicksPage = placeControl<QLabel>(pnlInfo, "lblPicksPage", PicksPageRoom, QString());
    // Lets the user select the address with the mouse and copy it.
    lblPicksPage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblPicksPage->setVisible(false);
}

// The notice once loading is over, in its own room under the steps.
void MainWindow::showNotice(const QString& text) {
    // Placing the label again at the same spot changes nothing, so this can be called repeatedly,
    // also by the folder's stop handler.
    placeTwips(CopyBox, NoticeRoom.left, NoticeRoom.top, NoticeRoom.width, NoticeRoom.height);
    CopyBox->setText(text);
}

void MainWindow::buildAnimation(QWidget* panel) {
    // The three frames lie stacked, hidden, where the animation plays; pichold shows one.
    for (size_t i = 0; i < fball.size(); ++i) {
        // The string is kept in a variable so that the pointer from c_str() stays valid during the
        // call.
        const std::string name = "fball" + std::to_string(i);
        QLabel* image = placeControl<QLabel>(panel, name.c_str(), {360, 300, 1500, 1500});
        image->setPixmap(picturePixmap(QString::fromLatin1(FrameImages[i]), image->size(), this));
        // A label knows its pixmap but not which picture it is; the name is kept beside it, and
        // the timers copy both.
        image->setProperty("picture", QString::fromLatin1(FrameImages[i]));
        image->hide();
        fball[i] = image;
    }
    pichold = placeControl<QLabel>(panel, "pichold", {360, 300, 1500, 1500});
    pichold->setPixmap(fball[0]->pixmap());

    buildTitle(panel);

    for (size_t i = 0; i < picSmall.size(); ++i) {
        const std::string name = "picSmall" + std::to_string(i);
        // The boxes start at 5460, 6060 and 6660; the last ends at 7032, inside the panel's width
        // of 7452.
        const int left = 5460 + 600 * static_cast<int>(i);
        QLabel* box = placeControl<QLabel>(panel, name.c_str(), {left, 2460, 372, 372});
        box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        box->setAlignment(Qt::AlignCenter);
        // contentsRect() leaves out the frame, so the frame style has to be set before the picture
        // is sized.
        box->setPixmap(
            picturePixmap(QString::fromLatin1(SmallImages[i]), box->contentsRect().size(), this));
        box->setProperty("picture", QString::fromLatin1(SmallImages[i]));
        picSmall[i] = box;
    }
}

// The program's name in large letters over two racing stripes.
void MainWindow::buildTitle(QWidget* panel) {
    auto* title =
        placeControl<QLabel>(panel, "lblTitle", {2280, 300, 4800, 960}, QStringLiteral("Tallomo"));
    QFont titleFont = title->font();
    // Scaling the label's own font keeps the title in proportion to the desktop's: 10 points
    // become 35.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 3.5);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: #8b1a10;"));

    auto* subtitle = placeControl<QLabel>(panel, "lblSubtitle", {2340, 1260, 4800, 420},
                                          QStringLiteral("The office pool on stock-car races"));
    QFont subtitleFont = subtitle->font();
    subtitleFont.setPointSizeF(subtitleFont.pointSizeF() * 1.5);
    subtitleFont.setItalic(true);
    subtitle->setFont(subtitleFont);

    // The first stripe ends at 2040 + 72 = 2112 and the second starts at 2160, which leaves 48
    // twips between them.
    const std::array<std::pair<int, const char*>, 2> stripes = {
        {{2040, "#8b1a10"}, {2160, "#f2c230"}}};
    for (const auto& [top, colour] : stripes) {
        auto* stripe = placeControl<QFrame>(panel, "", {240, top, 6972, 72});
        stripe->setFrameStyle(QFrame::NoFrame);
        stripe->setAutoFillBackground(true);
        stripe->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(colour)));
    }
}

void MainWindow::buildMenu() {
    QMenu* file = addFileMenu(menuBar(), context_, this);
    addRestoreAction(file, context_, this);
    QAction* picksPage = file->addAction(QStringLiteral("Picks &Page…"));
    picksPage->setObjectName(QStringLiteral("mnuPicksPage"));
    connect(picksPage, &QAction::triggered, this, &MainWindow::onPicksPage);
    // Menus appear in the order they are added, so this stands before Help to give File, Edit,
    // Help.
    editMenu_ = new EditMenu(menuBar(), context_, this);
    hlpFile = menuBar()->addMenu(QStringLiteral("&Help"));
    hlpFile->setObjectName(QStringLiteral("hlpFile"));
    helpAbout = hlpFile->addAction(QStringLiteral("&About Tallomo - Stock Car"));
    helpAbout->setObjectName(QStringLiteral("helpAbout"));
    connect(helpAbout, &QAction::triggered, this, &MainWindow::onAbout);
    // The manual is the one installed with Tallomo, shown in its own help window.
    helpView = hlpFile->addAction(QStringLiteral("&View Documentation"));
    helpView->setObjectName(QStringLiteral("helpView"));
    helpView->setStatusTip(QStringLiteral("Opens Tallomo's manual, installed with it, in the help "
                                          "window"));
    helpView->setToolTip(helpView->statusTip());
    connect(helpView, &QAction::triggered, this, &MainWindow::onViewDocumentation);
}

QString MainWindow::hintFor(const QWidget* button) const {
    if (button == cmdMembers)
        return QStringLiteral("Pool members");
    if (button == cmdPoolProfile)
        return QStringLiteral("Pool race points");
    if (button == cmdPredict)
        return QStringLiteral("Enter predictions");
    if (button == cmdResults)
        return QStringLiteral("Enter results");
    if (button == cmdSchedule)
        return QStringLiteral("View racing schedule.");
    if (button == cmdDrivers)
        return QStringLiteral("Add/Edit/Delete Drivers.");
    if (button == cmdPrint)
        return QStringLiteral("Print options");
    if (button == cmdStandings) {
        if (!cmdStandings->isEnabled())
            return QStringLiteral("Available if there are logged results.");
        // LastResultRace counts from zero, so a value of 4 is shown as race 5.
        return QStringLiteral("View your pool's standings as of race ") +
               formatNumber(context_.pool.LastResultRace + 1, QStringLiteral("0")) +
               QStringLiteral(".");
    }
    if (button == cmdExit)
        return QStringLiteral("Exit Tallomo");
    // A button without a case here gives an empty hint, so a new button needs one.
    return {};
}

void MainWindow::showHint(const QWidget* button) {
    activityBox->setVisible(true);
    // The reason a button is off comes before its usual hint, which would promise something it
    // cannot do now.
    const QString why = offReason(button);
    activityBox->setText(why.isEmpty() ? hintFor(button) : why);
}

QString MainWindow::offReason(const QWidget* button) const {
    // Only Picks and Results have a reason here. Standings words its own in hintFor().
    if (button->isEnabled() || (button != cmdPredict && button != cmdResults))
        return {};
    const bool races = context_.pool.RaceCount > 0;
    // Results depend on races alone, so missing members matter only for Picks. With no races and
    // no members, Results names just the races and Picks names both. An empty answer makes
    // showHint() use the usual hint.
    if (button == cmdResults || context_.pool.MemberCount > 0)
        return races ? QString() : QStringLiteral("Add races in Schedule first.");
    return races ? QStringLiteral("Add members in Members first.")
                 : QStringLiteral("Add races in Schedule and members in Members first.");
}

QString MainWindow::stepsText() const {
    const PoolData& pool = context_.pool;
    // Looks at the disk on each call, so the step follows the file itself; a folder of that name
    // does not count.
    const auto onFile = [this](const QString& name) {
        return QFileInfo(QDir(context_.dir).filePath(name)).isFile();
    };
    struct Step {
        bool done;
        QString shown;
        QString next;
    };
    // The order is the order in which the steps are suggested, since the first one not done
    // becomes the next. Each needs a text for next, because an empty one would read as nothing
    // left to do.
    const Step steps[] = {
        {pool.DriverCount > 0, QStringLiteral("Drivers %1").arg(pool.DriverCount),
         QStringLiteral("add the season's drivers in Drivers.")},
        {pool.RaceCount > 0, QStringLiteral("Schedule %1 races").arg(pool.RaceCount),
         QStringLiteral("add races in Schedule.")},
        {pool.MemberCount > 0, QStringLiteral("Members %1").arg(pool.MemberCount),
         QStringLiteral("add members in Members.")},
        {onFile(files::Pool),
         onFile(files::Pool) ? QStringLiteral("Pool Profile saved")
                             : QStringLiteral("Pool Profile not saved"),
         QStringLiteral("set the points in Pool, then Save/OK.")},
    };
    QStringList shown;
    QString next;
    for (const Step& step : steps) {
        shown << step.shown + (step.done ? QStringLiteral(" ✓") : QString());
        // With 40 drivers, no races, 5 members and no profile, the first line ticks Drivers and
        // Members, and the second says to add races in Schedule; the profile waits its turn.
        if (!step.done && next.isEmpty())
            next = step.next;
    }
    // Once every step is done the text is empty, and showSteps() hides the label.
    if (next.isEmpty())
        return {};
    return QStringLiteral("Setting up: ") + shown.join(QStringLiteral(" · ")) +
           QStringLiteral("\nNext: ") + next;
}

void MainWindow::showSteps() {
    // Driver and scoring signals reach this method during the load too; loaded_ keeps the steps
    // off the gauge until then.
    const QString steps = loaded_ ? stepsText() : QString();
    lblSteps->setText(steps);
    lblSteps->setVisible(!steps.isEmpty());
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The window becomes active again when one of its dialogs closes. That is the moment to drop a
    // hint left from before and to look again at the counts and the profile file.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && loaded_) {
        activityBox->setVisible(false);
        showSteps();
    }
}

void MainWindow::onMembers() {
    showMembersDialog(context_, this);
}

void MainWindow::onPoolProfile() {
    showPoolProfileDialog(context_, this);
}

void MainWindow::onPredict() {
    showEntryWindow(context_, this, EntryMode::Predictions);
}

void MainWindow::onResults() {
    showEntryWindow(context_, this, EntryMode::Results);
}

void MainWindow::onSchedule() {
    showScheduleDialog(context_, this);
}

void MainWindow::onDrivers() {
    showDriversDialog(context_, this);
}

void MainWindow::onPrint() {
    showPrintDialog(context_, this);
}

void MainWindow::onStandings() {
    // Shows the busy cursor until the standings window's function returns.
    BusyCursor busy(this);
    showStandingsWindow(context_, this);
}

// The picks page lives in this program: closing it takes the page away from
// the members, so Exit asks first while the page is on. Default No.
bool MainWindow::mayExit() {
    // leaving_ is set once the user has agreed, so the second pass from closeEvent() into onExit()
    // does not ask again. A server that was made but is not running needs no question.
    if (leaving_ || !picksServer_ || !picksServer_->running())
        return true;
    return context_.messages.question(
        QStringLiteral("The picks page is on at %1. Members cannot save their picks while "
                       "Tallomo is closed.\n\nExit Tallomo and stop the picks page?")
            .arg(picksServer_->pageAddress()));
}

void MainWindow::onExit() {
    if (!mayExit())
        return;
    // Set before the handler runs, so closing the window as part of the exit finds the question
    // already answered.
    leaving_ = true;
    if (exitHandler_)
        exitHandler_();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!mayExit()) {
        // An ignored close event leaves the window open and the picks page running.
        event->ignore();
        return;
    }
    leaving_ = true;
    QMainWindow::closeEvent(event);
    // Closing the window has to end the program as Exit does, so it goes through the same handler.
    onExit();
}

void MainWindow::onAbout() {
    showAboutWindow(context_, this);
}

void MainWindow::onViewDocumentation() {
    viewDocumentation(context_, this);
}

void MainWindow::onAnimationTimer() {
    // frameCounter_ is the frame on show, from 0 to 2. From 2 the next is (2 + 1) % 3 = 0, and the
    // counter below returns to 0 with it.
    const size_t next = static_cast<size_t>((frameCounter_ + 1) % 3);
    pichold->setPixmap(fball[next]->pixmap());
    pichold->setProperty("picture", fball[next]->property("picture"));
    frameCounter_ = frameCounter_ >= 2 ? qint16{0} : static_cast<qint16>(frameCounter_ + 1);
}

void MainWindow::onPicturesTimer() {
    // Entry 2 is the spare: 0 and 1 exchange their images through it.
    const auto copy = [](QLabel* from, QLabel* to) {
        to->setPixmap(from->pixmap());
        to->setProperty("picture", from->property("picture"));
    };
    // The order matters: entry 0 is saved before it is overwritten. From green, yellow and
    // checkered, the first tick gives yellow, green, green and the second green, yellow, yellow.
    copy(picSmall[0], picSmall[2]);
    copy(picSmall[1], picSmall[0]);
    copy(picSmall[2], picSmall[1]);
    // bounded(400) gives 0 to 399, so the next swap comes after 200 to 599 ms and the flags change
    // unevenly.
    tmrPictures->setInterval(200 + QRandomGenerator::global()->bounded(400));
}

void MainWindow::loadStatus(const QString& text) {
    loadStatus_ = text;
    showLoadState(false);
}

void MainWindow::loadGauge(int value) {
    loadGauge_ = value;
    showLoadState(false);
}

// Paints the latest status and gauge value. Calls that come too soon after the last paint return
// at once, so a load of many small steps is not slowed by drawing; their values stay in the fields
// and the next paint shows them. Passing true paints regardless of the time.
void MainWindow::showLoadState(bool now) {
    if (!now && !loadFrames_.due())
        return;
    loadFrames_.painted();
    // The status first, then the gauge: the order in which each step sets them.
    if (!loadStatus_.isEmpty() &&
        (activityBox->text() != loadStatus_ || !activityBox->isVisible())) {
        activityBox->setText(loadStatus_);
        activityBox->setVisible(true);
        // Drawn at once, because the load holds the thread and a queued paint would come too late.
        activityBox->repaint();
    }
    // A negative value means no gauge value to show, and the gauge is left as it is.
    if (loadGauge_ >= 0) {
        dataGauge->setVisible(true);
        dataGauge->setGaugeValue(loadGauge_);
    }
}

void MainWindow::loadMessage(const QString& text) {
    showLoadState(true); // the message comes up over the step that raised it
    context_.messages.information(text);
}

void MainWindow::loadTitle(const QString& title) {
    setWindowTitle(readOnlyTitle(context_, title));
}

// This and the next two set the buttons directly during the load, while followPool() is held back.
void MainWindow::loadPicksEnabled(bool enabled) {
    cmdPredict->setEnabled(enabled);
}

void MainWindow::loadResultsEnabled(bool enabled) {
    cmdResults->setEnabled(enabled);
}

void MainWindow::loadStandingsEnabled(bool enabled) {
    cmdStandings->setEnabled(enabled);
}

void MainWindow::loadFinished() {
    // Paints the last values even when their own calls came too soon after a paint.
    showLoadState(true);
    // Made after the forced paint above, so it does not count that one. The changes below only
    // queue paints, and the first of those shows the loaded window.
    if (qEnvironmentVariableIsSet("TALLOMO_REPORT_PAINTED"))
        new PaintedReporter(this);
    dataGauge->setVisible(false);
    activityBox->setVisible(false);
    showNotice(noticeText());
    // Has to be set before showSteps(), which shows nothing without it.
    loaded_ = true;
    showSteps();
}

} // namespace tallomo
