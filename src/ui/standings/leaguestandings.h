#pragma once

// The standings window (LeagueStandings): the standings as of one race with
// results at a time, 25 members to a screen, best first.

#include "ui/appcontext.h"

#include <QDialog>

#include <array>

class QScrollBar;

namespace tallomo {

class Frame3D;
class Panel3D;
class PictureButton;
class SpinButton;

class LeagueStandings final : public QDialog {
    Q_OBJECT
public:
    static constexpr int ScreenRows = 25;

    // Opening: builds the standings and shows the latest race with results.
    explicit LeagueStandings(AppContext& context, QWidget* parent = nullptr);

    // Fills the race fields and the visible rows for race r.
    void ShowStandings(qint16 race);

    void onSpinUp();
    void onSpinDown();
    void onScroll(int value);
    void onOk();
    // Opens the season chart beside the race arrows.
    void onChart();

    qint16 asOfRace() const { return AsOfRace; }
    qint16 firstRow() const { return FirstRow; }
    qint16 lastRow() const { return LastRow; }

protected:
    // The wheel over the rows scrolls the members.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildRows(QWidget* frame);
    void buildRaceControls(QWidget* frame);
    // Opening: hides the rows without a member, builds the standings and
    // shows the latest race with results from the top.
    void onOpen();
    // Shows the rows of the members there are, builds the standings and sets
    // the scroll bar's range.
    void layOutRows();
    // A change was stored: the standings follow the pool, as of the same race
    // (the latest again when they showed the latest) and from the same row
    // while they still exist.
    void followPool();

    AppContext& context_;
    qint16 AsOfRace = 0;
    qint16 FirstRow = 0;
    qint16 LastRow = -1;
    // The latest race with results when the standings were last shown.
    qint16 lastRaced_ = -1;

    std::array<Panel3D*, ScreenRows> PlaceBox{}; // the row's place, 1 for the best
    std::array<Panel3D*, ScreenRows> MemBox{};
    std::array<Panel3D*, ScreenRows> tieBox{};
    std::array<Panel3D*, ScreenRows> RPtsBox{};
    std::array<Panel3D*, ScreenRows> PtsBox{};
    QScrollBar* MemScroll = nullptr;
    Panel3D* AsOfWeekBox = nullptr;
    Panel3D* pnlDate = nullptr;
    SpinButton* AsOfWeekSpin = nullptr;
    PictureButton* cmdChart = nullptr;
    PictureButton* cmdOK = nullptr;
};

} // namespace tallomo
