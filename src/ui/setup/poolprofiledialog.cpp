/*
 * Lets the user edit the points given for each finishing place and for three further categories,
 * using one slider per value. The constructor builds the controls, loads the pool's values into
 * the sliders and then listens for scoring changes announced from elsewhere. From then on the
 * sliders are the working copy: their valueChanged signals drive the panels, labels and check
 * boxes, and saving collects the points from the sliders alone. Stored numbers pass through the
 * same 0..100 clamp wherever they are loaded or compared. The last values read are kept in read_,
 * so that a change made elsewhere can be told apart from the user's own edits.
 */
#include "poolprofiledialog.h"

#include "core/pickfields.h"
#include "core/pooleditor.h"
#include "core/poolrules.h"
#include "dialogparts.h"
#include "platform/accessiblenames.h"
#include "platform/busycursor.h"
#include "platform/messageservice.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "ui/readonly.h"
#include "ui/windows.h"

#include <QLabel>
#include <QScrollBar>

#include <algorithm>

namespace tallomo {

namespace {

// Both the clamp in sliderPoints and the slider range use this limit, and they must agree. If the
// clamp let 120 through while the slider stopped at 100, changed() would report an edit nobody
// made.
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
    return placeOrdinal(place) + QStringLiteral(" Place points:");
}

// A hand-edited pool.dat may hold any number; the sliders show it held to 0..100.
int sliderPoints(qint32 stored) {
    // A stored 250 becomes 100 and a stored -5 becomes 0; values in between pass unchanged.
    return std::clamp<qint32>(stored, 0, MaxPoints);
}

// The stored values as the sliders show them.
ScoringSettings sliderSettings(const PoolData& pool) {
    // Works on a copy, so clamping for display leaves the pool's own numbers alone.
    ScoringSettings settings = scoringOf(pool);
    for (qint32& points : settings.PlacePoints)
        points = sliderPoints(points);
    settings.HalfWayPoints = sliderPoints(settings.HalfWayPoints);
    settings.LapLeaderPoints = sliderPoints(settings.LapLeaderPoints);
    settings.LeadLapPoints = sliderPoints(settings.LeadLapPoints);
    return settings;
}

// A points slider: 0..100 in steps of 1.
void makePointsSlider(QScrollBar* slider) {
    // Reached with Tab or a click; only then does the wheel change the points.
    slider->setFocusPolicy(Qt::StrongFocus);
    // The range has to be set before any value is loaded, because a scroll bar clamps setValue to
    // the range it has at that moment.
    slider->setRange(0, MaxPoints);
    slider->setSingleStep(1);
    slider->setPageStep(10);
    // A scroll bar inverts its keys by default (Left would add); a points slider
    // goes up with Right and Page Up like any other slider.
    slider->setInvertedControls(false);
}

// A value label: blue, centred.
void makeValueLabel(QLabel* label) {
    // The palette is changed as a copy and takes effect only when it is handed back with
    // setPalette.
    QPalette blue = label->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(blue);
    label->setAlignment(Qt::AlignCenter);
}

} // namespace

PoolProfileDialog::PoolProfileDialog(AppContext& context, QWidget* parent)
    : SetupWindow(context, parent, Qt::Dialog | SetupTitleBar) {
    setObjectName(QStringLiteral("RoundPoints"));
    setWindowTitle(QStringLiteral("Pool Profile"));
    setModal(true);
    sizeWindowTwips(this, 5460, 7440);

    // The frame comes first because it is the parent of the rows, the description box and the
    // buttons built below.
    playoffFrame = placeControl<Frame3D>(this, "playoffFrame", {60, 0, 5220, 7020}, QString());
    buildPlaceRows();
    buildCategoryRows();
    desBox = placeControl<Panel3D>(playoffFrame, "desBox", {180, 5460, 4920, 600}, QString());
    desBox->setBevel(Panel3D::Bevel::Inset);
    desBox->setWordWrap(true);
    desBox->setMargin(4);
    buildButtons();

    // Loading needs every slider, panel and label in place, so it runs after the build steps.
    onOpen();
    // cmdOk is null until buildButtons has run, so this call cannot move above it.
    markReadOnly(context_, this, {cmdOk});
    // The announcer is reached through context_.changes, which may be null; the dialog then opens
    // without following changes made elsewhere.
    if (context_.changes)
        connect(&context_.changes->announcer(), &PoolAnnouncer::scoringChanged, this,
                &PoolProfileDialog::followScoring);
}

// Ten place rows: check box, slider, value panel.
void PoolProfileDialog::buildPlaceRows() {
    for (int i = 0; i < ScoredPlaces; ++i) {
        const auto slot = static_cast<size_t>(i);
        // Rows are 345 twips apart: row 0 starts at 240 and row 9 at 3345, ending at 3630, just
        // above the first category row at 3780.
        const int top = 240 + 345 * i;
        const QByteArray check = QByteArrayLiteral("chkPlace") + QByteArray::number(i);
        const QByteArray slider = QByteArrayLiteral("scrPlacePts") + QByteArray::number(i);
        const QByteArray panel = QByteArrayLiteral("pnlPlacePts") + QByteArray::number(i);
        chkPlace[slot] = placeControl<Check3D>(playoffFrame, check.constData(),
                                               {180, top, 1860, 285}, placeCaption(i));
        scrPlacePts[slot] = placeControl<QScrollBar>(playoffFrame, slider.constData(),
                                                     {2100, top + 15, 2400, 255}, Qt::Horizontal);
        pnlPlacePts[slot] = placeControl<Panel3D>(playoffFrame, panel.constData(),
                                                  {4620, top, 480, 285}, QStringLiteral("0"));
        pnlPlacePts[slot]->setBevel(Panel3D::Bevel::Inset);
        makePointsSlider(scrPlacePts[slot]);
        scrPlacePts[slot]->setAccessibleName(spokenCaption(placeCaption(i)));

        // The row number is captured by value, since i is gone by the time the signal arrives.
        connect(scrPlacePts[slot], &QScrollBar::valueChanged, this,
                [this, i](int value) { onPlaceChanged(i, value); });
        connect(chkPlace[slot], &QCheckBox::clicked, this,
                [this, i](bool checked) { onPlaceClicked(i, checked); });
        onMouseMove(chkPlace[slot], [this] { describe(PlaceCheckText); });
        onMouseMove(pnlPlacePts[slot], [this] { describe(PlacePanelText); });
    }
}

// The three other categories: caption, slider, blue value label.
void PoolProfileDialog::buildCategoryRows() {
    // Each entry holds the addresses of the member pointers, so the loop below can create the
    // controls and store them in the right members.
    const struct {
        QLabel** caption;
        QScrollBar** slider;
        QLabel** value;
        const char* captionName;
        const char* sliderName;
        const char* valueName;
        const QString& captionText;
        const QString& description;
    } categories[] = {
        {&lblHalfPtsCaption, &scrHalfPts, &lblHalfPts, "lblHalfPtsCaption", "scrHalfPts",
         "lblHalfPts", pickCategory(PickCategory::HalfWay).pointsCaption, HalfWayText},
        {&lblLapPtsCaption, &scrLapPts, &lblLapPts, "lblLapPtsCaption", "scrLapPts", "lblLapPts",
         pickCategory(PickCategory::LapLeader).pointsCaption, LapLeaderText},
        {&lblCarsPtsCaption, &scrCarsPts, &lblCarsPts, "lblCarsPtsCaption", "scrCarsPts",
         "lblCarsPts", pickCategory(PickCategory::LeadLap).pointsCaption, LeadLapText},
    };
    int top = 3780;
    for (const auto& c : categories) {
        QLabel* caption =
            placeControl<QLabel>(playoffFrame, c.captionName, {180, top, 1860, 450}, c.captionText);
        caption->setWordWrap(true);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The offsets centre the lower controls on the 450 high caption: (450 - 255) / 2 gives 97
        // for the slider, and (450 - 285) / 2 gives 82 for the value label.
        QScrollBar* slider = placeControl<QScrollBar>(playoffFrame, c.sliderName,
                                                      {2100, top + 97, 2400, 255}, Qt::Horizontal);
        makePointsSlider(slider);
        nameByCaption(slider, caption);
        QLabel* value = placeControl<QLabel>(playoffFrame, c.valueName, {4620, top + 82, 480, 285});
        makeValueLabel(value);
        connect(slider, &QScrollBar::valueChanged, value,
                [value](int points) { value->setText(QString::number(points)); });
        // The handler outlives the local table, so it captures its own copy of the text and not
        // the entry.
        const QString text = c.description;
        onMouseMove(value, [this, text] { describe(text); });
        *c.caption = caption;
        *c.slider = slider;
        *c.value = value;
        // The rows start at 3780, 4320 and 4860; the last caption ends at 5310, above the
        // description box at 5460.
        top += 540;
    }
}

void PoolProfileDialog::buildButtons() {
    placeButtons(
        playoffFrame,
        {
            {&cmdOk, "cmdOk", "Save/OK", {1380, 6180, 1200, 660}, QStyle::SP_DialogSaveButton},
            {&cmdCancel,
             "cmdCancel",
             "Cancel",
             {2700, 6180, 1200, 660},
             QStyle::SP_DialogCancelButton},
        });
    // Must follow placeButtons, which is given the addresses of cmdOk and cmdCancel to fill in.
    connectButtons<PoolProfileDialog>({{cmdOk, &PoolProfileDialog::onSave}}, cmdCancel);
}

void PoolProfileDialog::onOpen() {
    BusyCursor busy(this);
    const PoolData& pool = context_.pool;
    for (int i = 0; i < ScoredPlaces; ++i) {
        const int points = sliderPoints(pool.PlacePoints[static_cast<size_t>(i)]);
        scrPlacePts[static_cast<size_t>(i)]->setValue(points);
        onPlaceChanged(i, points); // also when the value equals the slider's start
    }
    scrHalfPts->setValue(sliderPoints(pool.HalfWayPoints));
    scrLapPts->setValue(sliderPoints(pool.LapLeaderPoints));
    scrCarsPts->setValue(sliderPoints(pool.LeadLapPoints));
    // The labels are written directly because a slider already at 0 sends no valueChanged when it
    // is set to 0.
    lblHalfPts->setText(QString::number(scrHalfPts->value()));
    lblLapPts->setText(QString::number(scrLapPts->value()));
    lblCarsPts->setText(QString::number(scrCarsPts->value()));
    // Taken from the same clamped values the sliders were just given, so each untouched slider
    // equals its entry in read_.
    read_ = sliderSettings(pool);
}

void PoolProfileDialog::followScoring() {
    // Leaves the sliders and read_ alone when the announcement stems from this window's own save.
    if (announcesOwnChange(context_, this))
        return;
    const ScoringSettings now = sliderSettings(context_.pool);
    // A slider counts as untouched while it still shows the value last read. With 10 read and 20
    // now stored, a slider at 10 moves to 20, while one the user set to 15 stays at 15. Moving it
    // through setValue also updates its panel or label and, for a place, its check box.
    const auto follow = [](QScrollBar* slider, qint32 before, qint32 stored) {
        if (slider->value() == before)
            slider->setValue(stored);
    };
    for (size_t slot = 0; slot < ScoredPlaces; ++slot)
        follow(scrPlacePts[slot], read_.PlacePoints[slot], now.PlacePoints[slot]);
    follow(scrHalfPts, read_.HalfWayPoints, now.HalfWayPoints);
    follow(scrLapPts, read_.LapLeaderPoints, now.LapLeaderPoints);
    follow(scrCarsPts, read_.LeadLapPoints, now.LeadLapPoints);
    // Updated for moved sliders too, so the next announcement is compared with this one and not
    // with the values at opening.
    read_ = now;
}

// The check box follows the slider. Setting it here does not run the check box
// rule (that runs only on a click), so the two rules never set each other off.
void PoolProfileDialog::onPlaceChanged(int place, int value) {
    const auto slot = static_cast<size_t>(place);
    pnlPlacePts[slot]->setText(QString::number(value));
    chkPlace[slot]->setChecked(value > 0);
}

void PoolProfileDialog::onPlaceClicked(int place, bool checked) {
    const auto slot = static_cast<size_t>(place);
    // Unticking sets the points to 0, and ticking brings back the stored points, not the slider's
    // last position. With 25 stored and the slider at 40, unticking and ticking again gives 25.
    scrPlacePts[slot]->setValue(checked ? sliderPoints(context_.pool.PlacePoints[slot]) : 0);
}

void PoolProfileDialog::describe(const QString& text) {
    desBox->setText(text);
}

ScoringSettings PoolProfileDialog::shownSettings() const {
    ScoringSettings settings;
    // The values come from the sliders, so they lie within 0..100; a stored 250 that was never
    // touched is passed on as 100 when the user saves.
    for (size_t slot = 0; slot < ScoredPlaces; ++slot)
        settings.PlacePoints[slot] = scrPlacePts[slot]->value();
    settings.HalfWayPoints = scrHalfPts->value();
    settings.LapLeaderPoints = scrLapPts->value();
    settings.LeadLapPoints = scrCarsPts->value();
    return settings;
}

// Compared with the stored values as the sliders can show them: a stored
// value outside 0..100 that the user did not touch is no change.
bool PoolProfileDialog::changed() const {
    // The comparison is with the pool as it is now, not with read_. If the user chose 15 and 15
    // has since been stored elsewhere, that slider no longer counts as changed.
    const ScoringSettings shown = shownSettings();
    const PoolData& pool = context_.pool;
    for (size_t slot = 0; slot < ScoredPlaces; ++slot) {
        if (shown.PlacePoints[slot] != sliderPoints(pool.PlacePoints[slot]))
            return true;
    }
    return shown.HalfWayPoints != sliderPoints(pool.HalfWayPoints) ||
           shown.LapLeaderPoints != sliderPoints(pool.LapLeaderPoints) ||
           shown.LeadLapPoints != sliderPoints(pool.LeadLapPoints);
}

void PoolProfileDialog::onSave() {
    ChangeOutcome outcome;
    {
        // The inner block ends the busy cursor before a failure message can appear. Passing this
        // window along lets followScoring recognise the resulting announcement as its own.
        BusyCursor busy(this);
        outcome = context_.changes->saveScoring(shownSettings(), this);
    }
    // On failure the dialog stays open with the sliders as they were, so the user can try again or
    // cancel.
    if (!outcome) {
        context_.messages.exclamation(outcome.message);
        return;
    }
    finish();
}

void showPoolProfileDialog(AppContext& context, QWidget* parent) {
    // The dialog lives on the stack, which works because exec returns only once it has been
    // closed.
    PoolProfileDialog dialog(context, parent);
    dialog.exec();
}

} // namespace tallomo
