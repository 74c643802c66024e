#pragma once

// The main window: the row of picture buttons, their hints, the Help menu and
// the decorative animation. It starts in three steps: built, shown, then
// load() reads the pool from the working directory with the progress in its
// status panel and gauge.

#include "core/loader.h"
#include "platform/framethrottle.h"
#include "ui/appcontext.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace tallomo {

class EditMenu;
class Frame3D;
class Gauge;
class Panel3D;
class PictureButton;
class PicksServer;

class MainWindow final : public QMainWindow, public LoadObserver {
    Q_OBJECT
public:
    // Builds the controls and follows every change the pool announces.
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Reads the pool into memory with its progress on the window, which must
    // have been shown; starts the animation when done.
    void load();

    // The schedule, the member list or the results were stored, by any
    // window or from elsewhere: title and commands follow the pool by the
    // rules of start-up.
    void followPool();

    // Button row.
    void onMembers();
    void onPoolProfile();
    void onPredict();
    void onResults();
    void onSchedule();
    void onDrivers();
    void onPrint();
    void onStandings();
    void onExit();
    // File menu: the picks page members enter their own picks on.
    void onPicksPage();
    // The picks page's server, made when first needed; it runs while the window lives.
    PicksServer& picksServer();
    // Help menu.
    void onAbout();
    void onViewDocumentation();
    // Animation.
    void onAnimationTimer();
    void onPicturesTimer();

    // The hint shown for a button of the row (empty for anything else).
    QString hintFor(const QWidget* button) const;
    // What Exit does; the program's default ends the event loop at once.
    void setExitHandler(std::function<void()> handler) { exitHandler_ = std::move(handler); }

    qint16 frameCounter() const { return frameCounter_; }
    QTimer* animationTimer() const { return tmrAnimation; }
    QTimer* picturesTimer() const { return tmrPictures; }

    // The text of the program notice in CopyBox.
    static QString noticeText();
    // For a pool not set up yet, the set-up steps with their counts and the
    // next one to take; empty once every step is done.
    QString stepsText() const;
    // What CopyBox shows once a save could neither finish nor undo.
    inline static const QString StoppedText =
        QStringLiteral("Nothing more can be saved: a save was left half-done.\n"
                       "Quit Tallomo and start it again to make the pool whole.");

    // Start-up loading, shown on the window.
    void loadStatus(const QString& text) override;
    void loadGauge(int value) override;
    void loadMessage(const QString& text) override;
    void loadTitle(const QString& title) override;
    void loadPicksEnabled(bool enabled) override;
    void loadResultsEnabled(bool enabled) override;
    void loadStandingsEnabled(bool enabled) override;
    void loadFinished() override;

protected:
    // Closing the main window ends the program like Exit, even with a modeless dialog open.
    void closeEvent(QCloseEvent* event) override;
    // Back from another window: the hint of the button that opened it goes,
    // and the set-up steps follow what that window stored.
    void changeEvent(QEvent* event) override;

private:
    void waitUntilShown();
    void buildControls();
    void buildButtonRow();
    void buildStatusPanel();
    void showNotice(const QString& text);
    bool mayExit();
    void buildAnimation(QWidget* panel);
    void buildTitle(QWidget* panel);
    void buildMenu();
    void showHint(const QWidget* button);
    void showSteps();
    // Why a disabled Picks or Results button is off; empty when it is on.
    QString offReason(const QWidget* button) const;
    // Puts the latest status and gauge value on screen when a frame has
    // passed since the last time, or at once when `now`.
    void showLoadState(bool now);
    // The status panel's line while the picks page runs.
    void showPicksPageState();

    AppContext& context_;
    std::function<void()> exitHandler_;
    // Start-up loading sets the commands itself, step by step.
    bool loading_ = false;
    std::unique_ptr<PicksServer> picksServer_;
    QLabel* lblPicksPage = nullptr;

    Frame3D* frmMain = nullptr;
    PictureButton* cmdMembers = nullptr;
    PictureButton* cmdPoolProfile = nullptr;
    PictureButton* cmdPredict = nullptr;
    PictureButton* cmdResults = nullptr;
    PictureButton* cmdSchedule = nullptr;
    PictureButton* cmdDrivers = nullptr;
    PictureButton* cmdPrint = nullptr;
    PictureButton* cmdStandings = nullptr;
    PictureButton* cmdExit = nullptr;
    Panel3D* pnlAnimation = nullptr;
    Panel3D* pnlInfo = nullptr;
    Panel3D* pnlLogo = nullptr;
    QLabel* CopyBox = nullptr;
    // Over the notice's blank first lines: what a new pool still needs.
    QLabel* lblSteps = nullptr;
    Gauge* dataGauge = nullptr;
    Panel3D* activityBox = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* pichold = nullptr;
    std::array<QLabel*, 3> fball{};
    std::array<QLabel*, 3> picSmall{};
    QTimer* tmrAnimation = nullptr;
    QTimer* tmrPictures = nullptr;
    QMenu* hlpFile = nullptr;
    QAction* helpAbout = nullptr;
    QAction* helpView = nullptr;
    EditMenu* editMenu_ = nullptr;

    qint16 frameCounter_ = 0;
    // Start-up's latest status text and gauge value (-1: none yet), put on
    // screen at most once per frame.
    QString loadStatus_;
    int loadGauge_ = -1;
    FrameThrottle loadFrames_;
    bool loaded_ = false;
    bool leaving_ = false; // Exit was answered: the window closes without asking again
};

} // namespace tallomo
