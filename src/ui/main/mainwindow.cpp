#include "mainwindow.h"

#include "pictures.h"
#include "platform/busycursor.h"
#include "platform/messageservice.h"
#include "platform/textformat.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "ui/exchange/filemenu.h"
#include "ui/help/aboutwindow.h"
#include "ui/help/documentation.h"
#include "ui/windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QWindow>

namespace tallomo {

namespace {

// The design's client area is smaller than the controls it holds; the frame
// is sized to show every control with the design's 96-twip margin around it.
constexpr int FrameWidth = 7644;
constexpr int FrameHeight = 5892;

constexpr int Timer1Interval = 333;
constexpr int Timer2FirstInterval = 600;

const QString LoadingText = QStringLiteral("          Loading ....");

const std::array<const char*, 3> FrameImages = {"animation/wheel0.svg", "animation/wheel1.svg",
                                                "animation/wheel2.svg"};
const std::array<const char*, 3> SmallImages = {
    "animation/flag-green.svg", "animation/flag-yellow.svg", "animation/flag-checkered.svg"};

} // namespace

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent)
    , context_(context)
    , exitHandler_([] { QCoreApplication::exit(0); }) {
    initResources();
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(DesignTitle);
    setWindowIcon(pictureIcon(QStringLiteral("logo.svg")));
    buildControls();
    buildMenu();
    setFixedSize(sizeHint());
    context_.mainCommands = this;

    // Loading happens while the window is on screen; every step repaints.
    show();
    waitUntilShown();
    repaint();
    {
        BusyCursor busy(this);
        loadPool(context_.dir, context_.pool, *this);
    }

    timer1_->start(Timer1Interval);
    timer2_->start(Timer2FirstInterval);
}

MainWindow::~MainWindow() {
    if (context_.mainCommands == this)
        context_.mainCommands = nullptr;
}

void MainWindow::waitUntilShown() {
    // The window system maps the window in its own time; the steps of the
    // load are only seen once it has. Input waits until loading is over.
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (windowHandle() && windowHandle()->isExposed())
            break;
        QThread::msleep(5);
    } while (clock.elapsed() < 1000);
}

QString MainWindow::noticeText() {
    return QStringLiteral("Tallomo - Stock Car  Version 1.0\n"
                          "An office pool manager for stock-car races.\n"
                          "Help is in the Help menu.");
}

void MainWindow::buildControls() {
    frame_ = new Frame3D(QString(), this);
    frame_->setObjectName(QStringLiteral("Frame3D1"));
    frame_->setFixedSize(twipsSize(FrameWidth, FrameHeight));
    setCentralWidget(frame_);

    struct ButtonRow {
        PictureButton** target;
        const char* name;
        int left;
        int width;
        const char* caption;
        const char* picture;
        void (MainWindow::*handler)();
    };
    const ButtonRow buttons[] = {
        {&cmdMembers_, "cmdMembers", 96, 750, "Members", "icons/members.svg",
         &MainWindow::onMembers},
        {&cmdPoolProfile_, "cmdPoolProfile", 864, 750, "Pool", "icons/pool.svg",
         &MainWindow::onPoolProfile},
        {&cmdPredict_, "cmdPredict", 1632, 750, "Picks", "icons/picks.svg", &MainWindow::onPredict},
        {&cmdResults_, "cmdResults", 2400, 750, "Results", "icons/results.svg",
         &MainWindow::onResults},
        {&cmdSchedule_, "cmdSchedule", 3168, 750, "Schedule", "icons/schedule.svg",
         &MainWindow::onSchedule},
        {&cmdDrivers_, "cmdDrivers", 3936, 750, "Drivers", "icons/drivers.svg",
         &MainWindow::onDrivers},
        {&cmdPrint_, "cmdPrint", 4704, 750, "Print", "icons/print.svg", &MainWindow::onPrint},
        {&cmdStandings_, "cmdStandings", 5520, 1416, "Pool Standings", "icons/standings.svg",
         &MainWindow::onStandings},
        {&cmdExit_, "cmdExit", 7008, 540, "Exit", "icons/exit.svg", &MainWindow::onExit},
    };
    for (const ButtonRow& row : buttons) {
        auto* button = new PictureButton(QString::fromLatin1(row.caption),
                                         pictureIcon(QString::fromLatin1(row.picture)), frame_);
        button->setObjectName(QString::fromLatin1(row.name));
        placeTwips(button, row.left, 144, row.width, 900);
        connect(button, &PictureButton::clicked, this, row.handler);
        onMouseMove(button, [this, button] { showHint(button); });
        *row.target = button;
    }

    panel5_ = new Panel3D(QString(), frame_);
    panel5_->setObjectName(QStringLiteral("Panel3D5"));
    placeTwips(panel5_, 96, 1056, 7452, 3132);
    buildAnimation(panel5_);
    // The pictures on the panel are decoration: the pointer over them is over the panel.
    for (QWidget* picture : panel5_->findChildren<QWidget*>())
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    onMouseMove(panel5_, [this] { activityBox_->setVisible(false); });

    auto* panel1 = new Panel3D(QString(), frame_);
    panel1->setObjectName(QStringLiteral("Panel3D1"));
    placeTwips(panel1, 96, 4224, 5868, 1572);

    // The notice fills the panel; gauge and status line lie over it while loading.
    copyBox_ = new QLabel(LoadingText, panel1);
    copyBox_->setObjectName(QStringLiteral("CopyBox"));
    copyBox_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeTwips(copyBox_, 72, 36, 5724, 1500);

    dataGauge_ = new Gauge(panel1);
    dataGauge_->setObjectName(QStringLiteral("dataGauge"));
    dataGauge_->setAutoFillBackground(true); // opaque: a step repaints the gauge alone
    placeTwips(dataGauge_, 72, 336, 5724, 252);

    activityBox_ = new Panel3D(QString(), panel1, Panel3D::Bevel::Inset);
    activityBox_->setObjectName(QStringLiteral("activityBox"));
    activityBox_->setWordWrap(true);
    activityBox_->setAutoFillBackground(true); // covers the notice while it shows
    placeTwips(activityBox_, 72, 624, 5724, 876);

    auto* panel7 = new Panel3D(QString(), frame_);
    panel7->setObjectName(QStringLiteral("Panel3D7"));
    placeTwips(panel7, 6000, 4224, 1548, 1548);
    image1_ = new QLabel(panel7);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setAlignment(Qt::AlignCenter);
    placeTwips(image1_, 84, 84, 1380, 1380);
    image1_->setPixmap(picturePixmap(QStringLiteral("logo.svg"),
                                     image1_->size().boundedTo(QSize(120, 120)), this));

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    connect(timer1_, &QTimer::timeout, this, &MainWindow::onTimer1);
    timer2_ = new QTimer(this);
    timer2_->setObjectName(QStringLiteral("Timer2"));
    connect(timer2_, &QTimer::timeout, this, &MainWindow::onTimer2);
}

void MainWindow::buildAnimation(QWidget* panel) {
    // The three frames lie stacked, hidden, where the animation plays; pichold shows one.
    for (size_t i = 0; i < fball_.size(); ++i) {
        auto* image = new QLabel(panel);
        image->setObjectName(QStringLiteral("fball%1").arg(i));
        placeTwips(image, 360, 300, 1500, 1500);
        image->setPixmap(picturePixmap(QString::fromLatin1(FrameImages[i]), image->size(), this));
        image->setProperty("picture", QString::fromLatin1(FrameImages[i]));
        image->hide();
        fball_[i] = image;
    }
    pichold_ = new QLabel(panel);
    pichold_->setObjectName(QStringLiteral("pichold"));
    placeTwips(pichold_, 360, 300, 1500, 1500);
    pichold_->setPixmap(fball_[0]->pixmap());

    auto* title = new QLabel(QStringLiteral("Tallomo"), panel);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 3.5);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: #8b1a10;"));
    placeTwips(title, 2280, 300, 4800, 960);

    auto* subtitle = new QLabel(QStringLiteral("The office pool on stock-car races"), panel);
    subtitle->setObjectName(QStringLiteral("lblSubtitle"));
    QFont subtitleFont = subtitle->font();
    subtitleFont.setPointSizeF(subtitleFont.pointSizeF() * 1.5);
    subtitleFont.setItalic(true);
    subtitle->setFont(subtitleFont);
    placeTwips(subtitle, 2340, 1260, 4800, 420);

    // Racing stripes under the title.
    const std::array<std::pair<int, const char*>, 2> stripes = {
        {{2040, "#8b1a10"}, {2160, "#f2c230"}}};
    for (const auto& [top, colour] : stripes) {
        auto* stripe = new QFrame(panel);
        stripe->setFrameStyle(QFrame::NoFrame);
        stripe->setAutoFillBackground(true);
        stripe->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(colour)));
        placeTwips(stripe, 240, top, 6972, 72);
    }

    for (size_t i = 0; i < picture4_.size(); ++i) {
        auto* box = new QLabel(panel);
        box->setObjectName(QStringLiteral("Picture4%1").arg(i));
        box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        box->setAlignment(Qt::AlignCenter);
        placeTwips(box, 5460 + 600 * static_cast<int>(i), 2460, 372, 372);
        box->setPixmap(
            picturePixmap(QString::fromLatin1(SmallImages[i]), box->contentsRect().size(), this));
        box->setProperty("picture", QString::fromLatin1(SmallImages[i]));
        picture4_[i] = box;
    }
}

void MainWindow::buildMenu() {
    addFileMenu(menuBar(), context_, this);
    hlpFile_ = menuBar()->addMenu(QStringLiteral("&Help"));
    hlpFile_->setObjectName(QStringLiteral("hlpFile"));
    helpAbout_ = hlpFile_->addAction(QStringLiteral("&About Tallomo - Stock Car"));
    helpAbout_->setObjectName(QStringLiteral("helpAbout"));
    connect(helpAbout_, &QAction::triggered, this, &MainWindow::onAbout);
    helpView_ = hlpFile_->addAction(QStringLiteral("&View On-Line Documentation"));
    helpView_->setObjectName(QStringLiteral("helpView"));
    connect(helpView_, &QAction::triggered, this, &MainWindow::onViewDocumentation);
}

QString MainWindow::hintFor(const QWidget* button) const {
    if (button == cmdMembers_)
        return QStringLiteral("Pool members");
    if (button == cmdPoolProfile_)
        return QStringLiteral("Pool race points");
    if (button == cmdPredict_)
        return QStringLiteral("Enter predictions");
    if (button == cmdResults_)
        return QStringLiteral("Enter results");
    if (button == cmdSchedule_)
        return QStringLiteral("View racing schedule.");
    if (button == cmdDrivers_)
        return QStringLiteral("Add/Edit/Delete Drivers.");
    if (button == cmdPrint_)
        return QStringLiteral("Print options");
    if (button == cmdStandings_) {
        if (!cmdStandings_->isEnabled())
            return QStringLiteral("Available if there are logged results.");
        return QStringLiteral("View your pool's standings as of race ") +
               formatNumber(context_.pool.LastResultRace + 1, QStringLiteral("0")) +
               QStringLiteral(".");
    }
    if (button == cmdExit_)
        return QStringLiteral("Exit Tallomo");
    return {};
}

void MainWindow::showHint(const QWidget* button) {
    activityBox_->setVisible(true);
    activityBox_->setText(hintFor(button));
}

void MainWindow::setPicksEnabled(bool enabled) {
    cmdPredict_->setEnabled(enabled);
}

void MainWindow::setStandingsEnabled(bool enabled) {
    cmdStandings_->setEnabled(enabled);
}

void MainWindow::onMembers() {
    showMembersDialog(context_, this);
}

void MainWindow::onPoolProfile() {
    showPoolProfileDialog(context_, this);
}

void MainWindow::onPredict() {
    context_.pool.EntryMode = 0;
    showEntryWindow(context_, this, QStringLiteral("Member Predictions"));
}

void MainWindow::onResults() {
    context_.pool.EntryMode = 1;
    showEntryWindow(context_, this, QStringLiteral("Race Results"));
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
    BusyCursor busy(this);
    showStandingsWindow(context_, this);
}

void MainWindow::onExit() {
    if (exitHandler_)
        exitHandler_();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    onExit();
}

void MainWindow::onAbout() {
    showAboutWindow(context_, this);
}

void MainWindow::onViewDocumentation() {
    viewDocumentation(context_);
}

void MainWindow::onTimer1() {
    const size_t next = static_cast<size_t>((frameCounter_ + 1) % 3);
    pichold_->setPixmap(fball_[next]->pixmap());
    pichold_->setProperty("picture", fball_[next]->property("picture"));
    frameCounter_ = frameCounter_ >= 2 ? qint16{0} : static_cast<qint16>(frameCounter_ + 1);
}

void MainWindow::onTimer2() {
    // Entry 2 is the spare: 0 and 1 exchange their images through it.
    const auto copy = [](QLabel* from, QLabel* to) {
        to->setPixmap(from->pixmap());
        to->setProperty("picture", from->property("picture"));
    };
    copy(picture4_[0], picture4_[2]);
    copy(picture4_[1], picture4_[0]);
    copy(picture4_[2], picture4_[1]);
    timer2_->setInterval(200 + QRandomGenerator::global()->bounded(400));
}

void MainWindow::loadStatus(const QString& text) {
    activityBox_->setText(text);
    activityBox_->setVisible(true);
    activityBox_->repaint();
}

void MainWindow::loadGauge(int value) {
    dataGauge_->setVisible(true);
    dataGauge_->setGaugeValue(value);
}

void MainWindow::loadMessage(const QString& text) {
    context_.messages.information(text);
}

void MainWindow::loadTitle(const QString& title) {
    setWindowTitle(title);
}

void MainWindow::loadPicksEnabled(bool enabled) {
    cmdPredict_->setEnabled(enabled);
}

void MainWindow::loadResultsEnabled(bool enabled) {
    cmdResults_->setEnabled(enabled);
}

void MainWindow::loadStandingsEnabled(bool enabled) {
    cmdStandings_->setEnabled(enabled);
}

void MainWindow::loadFinished() {
    dataGauge_->setVisible(false);
    activityBox_->setVisible(false);
    copyBox_->setText(QStringLiteral("\n\n") + noticeText());
}

} // namespace tallomo
