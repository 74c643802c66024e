#pragma once

// The results and predictions window: one member's picks for a race
// (EntryMode 0) or a race's official result (EntryMode 1), keyed straight into
// the pool data; Save writes the member's prediction file or results.dat.

#include "core/appcontext.h"
#include "core/raceblock.h"

#include <QDialog>
#include <QString>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tallomo {

class Frame3D;
class Panel3D;
class PictureButton;

class ResultsPredict : public QDialog {
    Q_OBJECT
public:
    ResultsPredict(AppContext& context, const QString& title, QWidget* parent = nullptr);

    // Why the window cannot open on this pool (empty schedule, or no members
    // to predict for); empty when it can.
    static QString refusal(const PoolData& pool);

    // Brings every control in line with the selected race and member.
    void ShowPicks();

    // User actions.
    void onDriverRowHovered(int position);
    void onDriverChosen(int index);
    void onHalfChosen(int index);
    void onLapChosen(int index);
    void onSpeedEdited(const QString& text);
    void onCarsEdited(const QString& text);
    void onPrevious();
    void onNext();
    void onRaceChosen(int index);
    void onMemberChosen(int index);
    void onClear();
    // Writes the shown member's prediction file or results.dat; false when the
    // write failed (the user has been told which file).
    bool onSave();
    void onOk();
    void onCancel();

    qint16 currentPosition() const { return CurrentPosition; }
    qint16 currentMember() const { return CurrentMember; }

private:
    // Where the shown values live: the member's picks or the race's result.
    using Values = RaceBlock<PoolData>;

    bool predictionsMode() const;
    int selectedRace() const;
    Values shownValues();
    bool isDriver(qint16 value) const;
    int listIndexOf(qint16 value) const;
    QString driverText(qint16 value) const;
    void selectRace(int race);
    void showRaceNumber();
    void placeDriversList(int position);
    bool showLeader(QWidget* panel, QComboBox* leaders, qint32 points, qint16 value);
    void storeDriverPick(qint16* pick, int index, QLabel* label = nullptr);
    int firstScoredPosition() const;
    void valuesChanged();

    AppContext& context_;
    PoolData& pool_;

    qint16 CurrentPosition = 0;
    qint16 CurrentMember = 0;

    Frame3D* Frame3D4;
    Panel3D* memlabelBox;
    QComboBox* lstMembers;
    Panel3D* Panel3D1;
    QComboBox* lstRaces;
    QLabel* lblRaceNum;
    PictureButton* cmdPrevious;
    PictureButton* cmdNext;

    Frame3D* Frame3D1;
    std::array<Panel3D*, 10> pnlPosition{};
    std::array<QLabel*, 10> lblDriver{};
    QComboBox* lstDrivers;
    Panel3D* SSPanel1;
    QLineEdit* txtSpeed;
    Panel3D* pnlHalf;
    QComboBox* lstHalf;
    Panel3D* pnlLap;
    QComboBox* lstLap;
    Panel3D* pnlLeadLap;
    QLineEdit* txtCars;
    PictureButton* cmdClear;
    PictureButton* cmdSave;
    PictureButton* cmdOK;
    PictureButton* cmdCancel;
};

} // namespace tallomo
