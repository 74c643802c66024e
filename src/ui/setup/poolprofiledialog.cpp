#include "poolprofiledialog.h"

#include "core/datafiles.h"
#include "core/poolrules.h"
#include "dialogparts.h"
#include "platform/busycursor.h"
#include "platform/messageservice.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "ui/windows.h"

#include <QLabel>
#include <QScrollBar>

#include <algorithm>

namespace tallomo {

namespace {

constexpr int MaxPoints = 100;

const QString PlaceCheckText = QStringLiteral("Select finishing positions to predict.");
const QString PlacePanelText =
    QStringLiteral("Points awarded for correct prediction of finishing position.");
const QString HalfWayText =
    QStringLiteral("Points awarded for correct prediction of Half-Way point leader.");
const QString LapLeaderText =
    QStringLiteral("Points awareded for correct prediction of race lap leader.");
const QString LeadLapText =
    QStringLiteral("Points awarded for correct prediction of number of cars in lead lap.");

QString placeCaption(int place) {
    static const char* const ordinals[] = {"1st", "2nd", "3rd", "4th", "5th",
                                           "6th", "7th", "8th", "9th", "10th"};
    return QString::fromLatin1(ordinals[place]) + QStringLiteral(" Place points:");
}

// A hand-edited pool.dat may hold any number; the sliders show it held to 0..100.
int sliderPoints(qint32 stored) {
    return std::clamp<qint32>(stored, 0, MaxPoints);
}

QScrollBar* pointsSlider(QWidget* parent) {
    auto* slider = new QScrollBar(Qt::Horizontal, parent);
    slider->setRange(0, MaxPoints);
    slider->setSingleStep(1);
    slider->setPageStep(10);
    // A scroll bar inverts its keys by default (Left would add); a points slider
    // goes up with Right and Page Up like any other slider.
    slider->setInvertedControls(false);
    return slider;
}

QLabel* valueLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    QPalette blue = label->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(blue);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* categoryCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

PoolProfileDialog::PoolProfileDialog(AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | SetupTitleBar)
    , context_(context)
    , frame_(new Frame3D(QString(), this))
    , halfCaption_(categoryCaption(QStringLiteral("Half-Way Leader Points"), frame_))
    , halfSlider_(pointsSlider(frame_))
    , halfValue_(valueLabel(frame_))
    , lapCaption_(categoryCaption(QStringLiteral("Race Lap Leader Points"), frame_))
    , lapSlider_(pointsSlider(frame_))
    , lapValue_(valueLabel(frame_))
    , carsCaption_(categoryCaption(QStringLiteral("Number Of Cars In Lead Lap Points"), frame_))
    , carsSlider_(pointsSlider(frame_))
    , carsValue_(valueLabel(frame_))
    , description_(new Panel3D(QString(), frame_, Panel3D::Bevel::Inset))
    , okButton_(pictureButton(QStringLiteral("Save/OK"), QStyle::SP_DialogSaveButton, frame_))
    , cancelButton_(
          pictureButton(QStringLiteral("Cancel"), QStyle::SP_DialogCancelButton, frame_)) {
    setObjectName(QStringLiteral("RoundPoints"));
    setWindowTitle(QStringLiteral("Pool Profile"));
    setModal(true);
    sizeWindowTwips(this, 5460, 7440);

    frame_->setObjectName(QStringLiteral("playoffFrame"));
    placeTwips(frame_, 60, 0, 5220, 7020);

    // Ten place rows: check box, slider, value panel.
    for (int i = 0; i < ScoredPlaces; ++i) {
        const auto slot = static_cast<size_t>(i);
        auto* check = new Check3D(placeCaption(i), frame_);
        auto* slider = pointsSlider(frame_);
        auto* panel = new Panel3D(QStringLiteral("0"), frame_, Panel3D::Bevel::Inset);
        check->setObjectName(QStringLiteral("chkPlace%1").arg(i));
        slider->setObjectName(QStringLiteral("scrPlacePts%1").arg(i));
        panel->setObjectName(QStringLiteral("pnlPlacePts%1").arg(i));
        const int top = 240 + 345 * i;
        placeTwips(check, 180, top, 1860, 285);
        placeTwips(slider, 2100, top + 15, 2400, 255);
        placeTwips(panel, 4620, top, 480, 285);
        placeChecks_[slot] = check;
        placeSliders_[slot] = slider;
        placePanels_[slot] = panel;

        connect(slider, &QScrollBar::valueChanged, this,
                [this, i](int value) { onPlaceChanged(i, value); });
        connect(check, &QCheckBox::clicked, this,
                [this, i](bool checked) { onPlaceClicked(i, checked); });
        onMouseMove(check, [this] { describe(PlaceCheckText); });
        onMouseMove(panel, [this] { describe(PlacePanelText); });
    }

    // The three other categories: caption, slider, blue value label.
    struct Category {
        QLabel* caption;
        QScrollBar* slider;
        QLabel* value;
        const char* captionName;
        const char* sliderName;
        const char* valueName;
        const QString& text;
    };
    const Category categories[] = {
        {halfCaption_, halfSlider_, halfValue_, "Label1", "scrHalfPts", "lblHalfPts", HalfWayText},
        {lapCaption_, lapSlider_, lapValue_, "Label2", "scrLapPts", "lblLapPts", LapLeaderText},
        {carsCaption_, carsSlider_, carsValue_, "Label3", "scrCarsPts", "lblCarsPts", LeadLapText},
    };
    int top = 3780;
    for (const Category& c : categories) {
        c.caption->setObjectName(QString::fromLatin1(c.captionName));
        c.slider->setObjectName(QString::fromLatin1(c.sliderName));
        c.value->setObjectName(QString::fromLatin1(c.valueName));
        placeTwips(c.caption, 180, top, 1860, 450);
        placeTwips(c.slider, 2100, top + 97, 2400, 255);
        placeTwips(c.value, 4620, top + 82, 480, 285);
        QLabel* value = c.value;
        connect(c.slider, &QScrollBar::valueChanged, value,
                [value](int points) { value->setText(QString::number(points)); });
        const QString text = c.text;
        onMouseMove(value, [this, text] { describe(text); });
        top += 540;
    }

    description_->setObjectName(QStringLiteral("desBox"));
    description_->setWordWrap(true);
    description_->setMargin(4);
    placeTwips(description_, 180, 5460, 4920, 600);

    okButton_->setObjectName(QStringLiteral("cmdOk"));
    cancelButton_->setObjectName(QStringLiteral("cmdCancel"));
    placeTwips(okButton_, 1380, 6180, 1200, 660);
    placeTwips(cancelButton_, 2700, 6180, 1200, 660);
    connect(okButton_, &QToolButton::clicked, this, &PoolProfileDialog::onSave);
    connect(cancelButton_, &QToolButton::clicked, this, &PoolProfileDialog::onCancel);

    onOpen();
}

void PoolProfileDialog::onOpen() {
    BusyCursor busy(this);
    const PoolData& pool = context_.pool;
    for (int i = 0; i < ScoredPlaces; ++i) {
        const int points = sliderPoints(pool.PlacePoints[static_cast<size_t>(i)]);
        placeSliders_[static_cast<size_t>(i)]->setValue(points);
        onPlaceChanged(i, points); // also when the value equals the slider's start
    }
    halfSlider_->setValue(sliderPoints(pool.HalfWayPoints));
    lapSlider_->setValue(sliderPoints(pool.LapLeaderPoints));
    carsSlider_->setValue(sliderPoints(pool.LeadLapPoints));
    halfValue_->setText(QString::number(halfSlider_->value()));
    lapValue_->setText(QString::number(lapSlider_->value()));
    carsValue_->setText(QString::number(carsSlider_->value()));
}

// The check box follows the slider. Setting it here does not run the check box
// rule (that runs only on a click), so the two rules never set each other off.
void PoolProfileDialog::onPlaceChanged(int place, int value) {
    const auto slot = static_cast<size_t>(place);
    placePanels_[slot]->setText(QString::number(value));
    placeChecks_[slot]->setChecked(value > 0);
}

void PoolProfileDialog::onPlaceClicked(int place, bool checked) {
    const auto slot = static_cast<size_t>(place);
    placeSliders_[slot]->setValue(checked ? sliderPoints(context_.pool.PlacePoints[slot]) : 0);
}

void PoolProfileDialog::describe(const QString& text) {
    description_->setText(text);
}

void PoolProfileDialog::onSave() {
    ScoringSettings settings;
    for (int i = 0; i < ScoredPlaces; ++i) {
        const auto slot = static_cast<size_t>(i);
        settings.PlacePoints[slot] = placeSliders_[slot]->value();
    }
    settings.HalfWayPoints = halfSlider_->value();
    settings.LapLeaderPoints = lapSlider_->value();
    settings.LeadLapPoints = carsSlider_->value();

    WriteStatus status;
    {
        BusyCursor busy(this);
        status = writePool(context_.dir, settings);
    }
    if (!status) {
        context_.messages.exclamation(status.message());
        return;
    }
    applyScoring(context_.pool, settings);
    invalidateStandings(context_.pool);
    accept();
}

void PoolProfileDialog::onCancel() {
    reject();
}

void showPoolProfileDialog(AppContext& context, QWidget* parent) {
    PoolProfileDialog dialog(context, parent);
    dialog.exec();
}

} // namespace tallomo
