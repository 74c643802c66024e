#pragma once

// The pool profile dialog ("Pool Profile"): the points of each finishing place
// and of the three other categories. The sliders hold the working values;
// Save/OK stores them in the pool and pool.dat, Cancel drops them.

#include "core/scoringsettings.h"
#include "setupwindow.h"

#include <QDialog>

#include <array>

class QLabel;
class QScrollBar;

namespace tallomo {

class Check3D;
class Frame3D;
class Panel3D;
class PictureButton;

class PoolProfileDialog : public SetupWindow<QDialog> {
    Q_OBJECT
public:
    PoolProfileDialog(AppContext& context, QWidget* parent = nullptr);

    void onPlaceChanged(int place, int value);
    void onPlaceClicked(int place, bool checked);
    void onSave();

private:
    void buildPlaceRows();
    void buildCategoryRows();
    void buildButtons();
    void onOpen();
    void describe(const QString& text);
    ScoringSettings shownSettings() const;
    bool changed() const override;
    // The scoring was stored elsewhere: every slider the user has not moved
    // shows the stored value; a moved one keeps the user's.
    void followScoring();

    // The stored values as the sliders showed them when last read.
    ScoringSettings read_;

    Frame3D* playoffFrame = nullptr;
    std::array<Check3D*, ScoredPlaces> chkPlace{};
    std::array<QScrollBar*, ScoredPlaces> scrPlacePts{};
    std::array<Panel3D*, ScoredPlaces> pnlPlacePts{};
    QLabel* lblHalfPtsCaption = nullptr;
    QScrollBar* scrHalfPts = nullptr;
    QLabel* lblHalfPts = nullptr;
    QLabel* lblLapPtsCaption = nullptr;
    QScrollBar* scrLapPts = nullptr;
    QLabel* lblLapPts = nullptr;
    QLabel* lblCarsPtsCaption = nullptr;
    QScrollBar* scrCarsPts = nullptr;
    QLabel* lblCarsPts = nullptr;
    Panel3D* desBox = nullptr;
    PictureButton* cmdOk = nullptr;
    PictureButton* cmdCancel = nullptr;
};

} // namespace tallomo
