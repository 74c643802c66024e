#pragma once

// The pool profile dialog ("Pool Profile"): the points of each finishing place
// and of the three other categories. The sliders hold the working values;
// Save/OK stores them in the pool and pool.dat, Cancel drops them.

#include "core/appcontext.h"

#include <QDialog>

#include <array>

class QLabel;
class QScrollBar;

namespace tallomo {

class Check3D;
class Frame3D;
class Panel3D;
class PictureButton;

class PoolProfileDialog : public QDialog {
    Q_OBJECT
public:
    PoolProfileDialog(AppContext& context, QWidget* parent = nullptr);

    void onPlaceChanged(int place, int value);
    void onPlaceClicked(int place, bool checked);
    void onSave();
    void onCancel();

private:
    void onOpen();
    void describe(const QString& text);

    AppContext& context_;

    Frame3D* frame_;
    std::array<Check3D*, 10> placeChecks_{};
    std::array<QScrollBar*, 10> placeSliders_{};
    std::array<Panel3D*, 10> placePanels_{};
    QLabel* halfCaption_;
    QScrollBar* halfSlider_;
    QLabel* halfValue_;
    QLabel* lapCaption_;
    QScrollBar* lapSlider_;
    QLabel* lapValue_;
    QLabel* carsCaption_;
    QScrollBar* carsSlider_;
    QLabel* carsValue_;
    Panel3D* description_;
    PictureButton* okButton_;
    PictureButton* cancelButton_;
};

} // namespace tallomo
