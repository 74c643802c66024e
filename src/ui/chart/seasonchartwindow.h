#pragma once

// The season chart window: how every member's place moved over the races
// with results, the leaders highlighted, any member chosen from the list,
// and the chart saved as a PNG image or an SVG drawing.

#include "ui/appcontext.h"

#include <QByteArray>
#include <QDialog>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tallomo {

class SeasonChartView;

class SeasonChartWindow final : public QDialog {
    Q_OBJECT
public:
    // How many members are highlighted when the window opens.
    static constexpr int Leaders = 3;

    explicit SeasonChartWindow(AppContext& context, QWidget* parent = nullptr);

    void onLeaders();
    void onNone();
    void onSave();
    void onOk();
    void onMemberChecked(QListWidgetItem* item);

    // The chart as saved files hold it.
    QByteArray pngBytes() const;
    QByteArray svgBytes() const;

private:
    void buildControls();
    void fillMembers();
    void showSelection();
    // A change was stored: the chart follows the pool, the same members highlighted.
    void followPool();

    AppContext& context_;
    SeasonChartView* picChart = nullptr;
    QLabel* lblMembers = nullptr;
    QListWidget* lstMembers = nullptr;
    QPushButton* cmdLeaders = nullptr;
    QPushButton* cmdNone = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdOK = nullptr;
};

// Opens the window modally on the pool's standings.
void showSeasonChart(AppContext& context, QWidget* parent);

} // namespace tallomo
