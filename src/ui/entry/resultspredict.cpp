#include "resultspredict.h"

#include "core/datafiles.h"
#include "core/poolrules.h"
#include "platform/busycursor.h"
#include "platform/messageservice.h"
#include "platform/textformat.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "ui/windows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

namespace tallomo {

namespace {

constexpr int RowTop = 204;
constexpr int RowStep = 396;

size_t at(int index) {
    return static_cast<size_t>(index);
}

int rowTop(int position) {
    return RowTop + RowStep * position;
}

QComboBox* makeList(const QString& name, QWidget* parent, int left, int top, int width,
                    int height) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(false);
    list->setMaxVisibleItems(16);
    placeTwips(list, left, top, width, height);
    return list;
}

Panel3D* makePanel(const QString& name, const QString& caption, QWidget* parent, int left, int top,
                   int width, int height) {
    auto* panel = new Panel3D(caption, parent);
    panel->setObjectName(name);
    placeTwips(panel, left, top, width, height);
    return panel;
}

PictureButton* makeButton(const QString& name, const QString& caption, const QIcon& picture,
                          QWidget* parent, int left, int top, int width, int height) {
    auto* button = new PictureButton(caption, picture, parent);
    button->setObjectName(name);
    placeTwips(button, left, top, width, height);
    return button;
}

QLineEdit* makeTextBox(const QString& name, QWidget* parent, int left, int top, int width,
                       int height) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    placeTwips(box, left, top, width, height);
    return box;
}

void fillDrivers(QComboBox* list, const PoolData& pool) {
    const int last = std::clamp<int>(pool.DriverCount, 0, MaxDrivers);
    QStringList names;
    names.reserve(last + 1);
    for (int d = 0; d <= last; ++d)
        names << pool.DriverName[at(d)];
    list->addItems(names);
}

// Selects an entry without letting the change act as a user's choice.
void quietlySelect(QComboBox* list, int index) {
    if (list->currentIndex() == index)
        return;
    const QSignalBlocker blocker(list);
    list->setCurrentIndex(index);
}

void quietlySetText(QLineEdit* box, const QString& text) {
    if (box->text() == text)
        return;
    const QSignalBlocker blocker(box);
    box->setText(text);
}

const QString PositionCaptions[10] = {
    QStringLiteral("1st"), QStringLiteral("2nd"), QStringLiteral("3rd"), QStringLiteral("4th"),
    QStringLiteral("5th"), QStringLiteral("6th"), QStringLiteral("7th"), QStringLiteral("8th"),
    QStringLiteral("9th"), QStringLiteral("10th")};

} // namespace

ResultsPredict::ResultsPredict(AppContext& context, const QString& title, QWidget* parent)
    : QDialog(parent)
    , context_(context)
    , pool_(context.pool) {
    setObjectName(QStringLiteral("ResultsPredict"));
    setWindowTitle(title);
    setModal(true);
    setFixedSize(twipsSize(5412, 6672));

    const QStyle* look = style();

    // Upper band: member, race and the way through the schedule.
    Frame3D4 = new Frame3D(QString(), this);
    Frame3D4->setObjectName(QStringLiteral("Frame3D4"));
    placeTwips(Frame3D4, 0, 0, 5424, 1356);
    memlabelBox = makePanel(QStringLiteral("memlabelBox"), QStringLiteral("Member"), Frame3D4, 336,
                            144, 876, 252);
    lstMembers = makeList(QStringLiteral("lstMembers"), Frame3D4, 1248, 144, 3180, 288);
    Panel3D1 =
        makePanel(QStringLiteral("Panel3D1"), QStringLiteral("Race"), Frame3D4, 528, 480, 684, 252);
    lstRaces = makeList(QStringLiteral("lstRaces"), Frame3D4, 1248, 480, 3180, 288);
    lblRaceNum = new QLabel(Frame3D4);
    lblRaceNum->setTextFormat(Qt::PlainText);
    lblRaceNum->setObjectName(QStringLiteral("lblRaceNum"));
    lblRaceNum->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    placeTwips(lblRaceNum, 1248, 768, 3180, 252);
    cmdPrevious = makeButton(QStringLiteral("cmdPrevious"), QStringLiteral("<<< Previous"), QIcon(),
                             Frame3D4, 1248, 1056, 1308, 252);
    cmdNext = makeButton(QStringLiteral("cmdNext"), QStringLiteral("Next >>>"), QIcon(), Frame3D4,
                         3120, 1056, 1308, 252);

    // Lower area: the ten positions, the other categories and the commands.
    Frame3D1 = new Frame3D(QString(), this);
    Frame3D1->setObjectName(QStringLiteral("Frame3D1"));
    placeTwips(Frame3D1, 0, 1344, 5424, 5340);
    for (int k = 0; k < 10; ++k) {
        pnlPosition[at(k)] = makePanel(QStringLiteral("pnlPosition%1").arg(k), PositionCaptions[k],
                                       Frame3D1, 252, rowTop(k), 444, 372);
        auto* label = new QLabel(Frame3D1);
        label->setTextFormat(Qt::PlainText); // names are shown as typed, never as markup
        label->setObjectName(QStringLiteral("lblDriver%1").arg(k));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setIndent(twips(60));
        placeTwips(label, 720, rowTop(k), 1956, 372);
        lblDriver[at(k)] = label;
        onMouseMove(label, [this, k] { onDriverRowHovered(k); });
    }
    // Created after the labels so that it covers the row it sits on.
    lstDrivers = makeList(QStringLiteral("lstDrivers"), Frame3D1, 720, rowTop(0), 1956, 288);
    SSPanel1 = makePanel(QStringLiteral("SSPanel1"), QStringLiteral("Ave. Winning Speed"), Frame3D1,
                         2808, 204, 2244, 336);
    txtSpeed = makeTextBox(QStringLiteral("txtSpeed"), Frame3D1, 3456, 528, 1056, 372);
    pnlHalf = makePanel(QStringLiteral("pnlHalf"), QStringLiteral("Half Way Leader"), Frame3D1,
                        2844, 1116, 2244, 336);
    lstHalf = makeList(QStringLiteral("lstHalf"), Frame3D1, 2952, 1404, 1956, 288);
    pnlLap = makePanel(QStringLiteral("pnlLap"), QStringLiteral("Race Lap Leader"), Frame3D1, 2880,
                       2016, 2244, 336);
    lstLap = makeList(QStringLiteral("lstLap"), Frame3D1, 2952, 2340, 1956, 288);
    pnlLeadLap = makePanel(QStringLiteral("pnlLeadLap"), QStringLiteral("Cars In Lead Lap"),
                           Frame3D1, 2844, 3060, 2244, 336);
    txtCars = makeTextBox(QStringLiteral("txtCars"), Frame3D1, 3636, 3420, 552, 336);
    cmdClear =
        makeButton(QStringLiteral("cmdClear"), QStringLiteral("Clear Picks"),
                   look->standardIcon(QStyle::SP_DialogResetButton), Frame3D1, 96, 4416, 1500, 852);
    cmdSave = makeButton(QStringLiteral("cmdSave"), QStringLiteral("Save"),
                         look->standardIcon(QStyle::SP_DialogSaveButton), Frame3D1, 1632, 4416,
                         1500, 852);
    cmdOK =
        makeButton(QStringLiteral("cmdOK"), QStringLiteral("OK"),
                   look->standardIcon(QStyle::SP_DialogOkButton), Frame3D1, 3828, 4368, 732, 852);
    cmdCancel = makeButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"),
                           look->standardIcon(QStyle::SP_DialogCancelButton), Frame3D1, 4596, 4368,
                           732, 852);

    // Opening: fill the lists, choose member and race, show the picks.
    fillDrivers(lstDrivers, pool_);
    fillDrivers(lstHalf, pool_);
    fillDrivers(lstLap, pool_);
    const int races = std::clamp<int>(pool_.RaceCount, 0, MaxRaces);
    QStringList raceNames;
    for (int r = 0; r < races; ++r)
        raceNames << pool_.RaceName[at(r)];
    lstRaces->addItems(raceNames);

    if (predictionsMode()) {
        const int members = std::clamp<int>(pool_.MemberCount, 0, MaxMembers);
        QStringList memberNames;
        for (int m = 0; m < members; ++m)
            memberNames << pool_.MemberName[at(m)];
        lstMembers->addItems(memberNames);
        if (members > 0)
            lstMembers->setCurrentIndex(std::clamp<int>(pool_.DefaultMember, 0, members - 1));
        CurrentMember = static_cast<qint16>(std::max(0, lstMembers->currentIndex()));
        // The predictions open on the last race that has results.
        selectRace(std::max<int>(pool_.LastResultRace, 0));
    } else {
        memlabelBox->hide();
        lstMembers->hide();
        // The results open on the first race without results, or on the last race.
        const int next = pool_.LastResultRace + 1;
        selectRace(next <= races - 1 ? next : pool_.LastResultRace);
    }
    cmdClear->show();

    CurrentPosition = static_cast<qint16>(firstScoredPosition());
    placeDriversList(CurrentPosition);

    // Only the user's own choices act; programmatic selections stay quiet.
    connect(lstDrivers, &QComboBox::activated, this, &ResultsPredict::onDriverChosen);
    connect(lstHalf, &QComboBox::activated, this, &ResultsPredict::onHalfChosen);
    connect(lstLap, &QComboBox::activated, this, &ResultsPredict::onLapChosen);
    connect(lstRaces, &QComboBox::activated, this, &ResultsPredict::onRaceChosen);
    connect(lstMembers, &QComboBox::activated, this, &ResultsPredict::onMemberChosen);
    connect(txtSpeed, &QLineEdit::textEdited, this, &ResultsPredict::onSpeedEdited);
    connect(txtCars, &QLineEdit::textEdited, this, &ResultsPredict::onCarsEdited);
    connect(cmdPrevious, &QToolButton::clicked, this, &ResultsPredict::onPrevious);
    connect(cmdNext, &QToolButton::clicked, this, &ResultsPredict::onNext);
    connect(cmdClear, &QToolButton::clicked, this, &ResultsPredict::onClear);
    connect(cmdSave, &QToolButton::clicked, this, [this] { onSave(); });
    connect(cmdOK, &QToolButton::clicked, this, &ResultsPredict::onOk);
    connect(cmdCancel, &QToolButton::clicked, this, &ResultsPredict::onCancel);

    showRaceNumber();
    ShowPicks();
}

QString ResultsPredict::refusal(const PoolData& pool) {
    if (pool.RaceCount <= 0)
        return QStringLiteral(
            "The race schedule holds no races yet. Add the season's races with Schedule first.");
    if (pool.EntryMode == 0 && pool.MemberCount <= 0)
        return QStringLiteral(
            "The pool has no members yet. Add them with Members before entering their picks.");
    return {};
}

bool ResultsPredict::predictionsMode() const {
    return pool_.EntryMode == 0;
}

int ResultsPredict::selectedRace() const {
    const int race = lstRaces->currentIndex();
    return race >= 0 && race < MaxRaces ? race : -1;
}

ResultsPredict::Values ResultsPredict::shownValues() {
    const int race = selectedRace();
    if (race < 0)
        return {};
    if (!predictionsMode())
        return resultBlock(pool_, at(race));
    if (CurrentMember < 0 || CurrentMember >= pool_.MemberCount || CurrentMember >= MaxMembers)
        return {};
    return predictionBlock(pool_, at(race), at(CurrentMember));
}

// A real driver of the current list; NoDriver and any index the driver list no
// longer holds count as "no driver".
bool ResultsPredict::isDriver(qint16 value) const {
    return value >= 0 && value < pool_.DriverCount;
}

int ResultsPredict::listIndexOf(qint16 value) const {
    return isDriver(value) ? value : std::clamp<int>(pool_.DriverCount, 0, MaxDrivers);
}

QString ResultsPredict::driverText(qint16 value) const {
    return pool_.DriverName[at(listIndexOf(value))];
}

int ResultsPredict::firstScoredPosition() const {
    for (int k = 0; k < 10; ++k)
        if (pool_.PlacePoints[at(k)] > 0)
            return k;
    return 0;
}

void ResultsPredict::placeDriversList(int position) {
    const QRect row = lblDriver[at(position)]->geometry();
    lstDrivers->move(row.left(), row.top());
    lstDrivers->raise();
}

void ResultsPredict::selectRace(int race) {
    if (lstRaces->count() == 0)
        return;
    quietlySelect(lstRaces, std::clamp(race, 0, lstRaces->count() - 1));
}

void ResultsPredict::showRaceNumber() {
    const int race = selectedRace();
    lblRaceNum->setText(race < 0 ? QString()
                                 : QString::number(race + 1) + QStringLiteral(" - ") +
                                       pool_.RaceDateText[at(race)]);
}

void ResultsPredict::ShowPicks() {
    if (predictionsMode() && lstMembers->currentIndex() < 0 && lstMembers->count() > 0) {
        quietlySelect(lstMembers, std::clamp<int>(pool_.DefaultMember, 0, lstMembers->count() - 1));
        CurrentMember = static_cast<qint16>(lstMembers->currentIndex());
    }
    if (lstRaces->currentIndex() < 0 && lstRaces->count() > 0) {
        quietlySelect(lstRaces, 0);
        showRaceNumber();
    }

    const Values v = shownValues();
    if (!v) {
        // Nothing to show: no race on the schedule or no member to predict for.
        for (int k = 0; k < 10; ++k) {
            pnlPosition[at(k)]->hide();
            lblDriver[at(k)]->hide();
        }
        for (QWidget* w : std::initializer_list<QWidget*>{lstDrivers, pnlHalf, lstHalf, pnlLap,
                                                          lstLap, pnlLeadLap, txtCars})
            w->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{cmdSave, cmdOK, cmdClear, txtSpeed})
            w->setEnabled(false);
        return;
    }

    bool complete = true;
    bool anyScored = false;
    for (int k = 0; k < 10; ++k) {
        const size_t p = at(k);
        const bool scored = pool_.PlacePoints[p] > 0;
        pnlPosition[p]->setVisible(scored);
        lblDriver[p]->setVisible(scored);
        if (!scored)
            continue;
        anyScored = true;
        const qint16 value = *v.places[p];
        lblDriver[p]->setText(driverText(value));
        if (k == CurrentPosition)
            quietlySelect(lstDrivers, listIndexOf(value));
        if (!isDriver(value))
            complete = false;
    }
    lstDrivers->setVisible(anyScored);

    txtSpeed->setEnabled(true);
    quietlySetText(txtSpeed, plainNumber(*v.speed));

    if (!showLeader(pnlHalf, lstHalf, pool_.HalfWayPoints, *v.halfWay))
        complete = false;
    if (!showLeader(pnlLap, lstLap, pool_.LapLeaderPoints, *v.lapLeader))
        complete = false;

    const bool carsScored = pool_.LeadLapPoints > 0;
    pnlLeadLap->setVisible(carsScored);
    txtCars->setVisible(carsScored);
    if (carsScored)
        quietlySetText(txtCars, QString::number(*v.leadLap));

    cmdClear->setEnabled(selectedRace() == pool_.LastResultRace);
    cmdSave->setEnabled(complete);
    cmdOK->setEnabled(complete);
}

// Shows a leader category when it is scored, with its pick selected; false when
// a scored category still holds no driver.
bool ResultsPredict::showLeader(QWidget* panel, QComboBox* leaders, qint32 points, qint16 value) {
    const bool scored = points > 0;
    panel->setVisible(scored);
    leaders->setVisible(scored);
    if (!scored)
        return true;
    quietlySelect(leaders, listIndexOf(value));
    return isDriver(value);
}

// Every stored edit makes the standings out of date, saved or not: Cancel
// keeps the edits in memory, and the standings must not show the old picks.
void ResultsPredict::valuesChanged() {
    invalidateStandings(pool_);
}

void ResultsPredict::onDriverRowHovered(int position) {
    if (position < 0 || position >= 10 || !lblDriver[at(position)]->isVisible())
        return;
    const bool onRow = lstDrivers->y() == lblDriver[at(position)]->y();
    if (position == CurrentPosition && onRow)
        return; // the pointer moves within the row the list already covers
    placeDriversList(position);
    CurrentPosition = static_cast<qint16>(position);
    if (const Values v = shownValues())
        quietlySelect(lstDrivers, listIndexOf(*v.places[at(position)]));
}

// Stores a driver list's choice ("(none)" included) as a pick and refreshes;
// the position's label, when given, shows the choice at once.
void ResultsPredict::storeDriverPick(qint16* pick, int index, QLabel* label) {
    if (index < 0 || index > pool_.DriverCount)
        return;
    if (label)
        label->setText(pool_.DriverName[at(index)]);
    *pick = static_cast<qint16>(index);
    valuesChanged();
    ShowPicks();
}

void ResultsPredict::onDriverChosen(int index) {
    if (const Values v = shownValues())
        storeDriverPick(v.places[at(CurrentPosition)], index, lblDriver[at(CurrentPosition)]);
}

void ResultsPredict::onHalfChosen(int index) {
    if (const Values v = shownValues())
        storeDriverPick(v.halfWay, index);
}

void ResultsPredict::onLapChosen(int index) {
    if (const Values v = shownValues())
        storeDriverPick(v.lapLeader, index);
}

void ResultsPredict::onSpeedEdited(const QString& text) {
    if (const Values v = shownValues()) {
        *v.speed = leadingNumber(text);
        valuesChanged();
    }
}

void ResultsPredict::onCarsEdited(const QString& text) {
    if (const Values v = shownValues()) {
        *v.leadLap = roundToInt16(leadingNumber(text));
        valuesChanged();
    }
}

void ResultsPredict::onPrevious() {
    const int race = selectedRace();
    if (race > 0) {
        selectRace(race - 1);
        onRaceChosen(race - 1);
    }
}

void ResultsPredict::onNext() {
    const int race = selectedRace();
    if (race >= 0 && race < lstRaces->count() - 1) {
        selectRace(race + 1);
        onRaceChosen(race + 1);
    }
}

void ResultsPredict::onRaceChosen(int index) {
    // Results are keyed in race order, without gaps.
    const int next = pool_.LastResultRace + 1;
    if (!predictionsMode() && index > next)
        selectRace(next);
    showRaceNumber();
    ShowPicks();
}

void ResultsPredict::onMemberChosen(int index) {
    if (index < 0 || index >= lstMembers->count())
        return;
    if (index != CurrentMember && onSave() == false) {
        // The shown member's picks could not be written: stay with that member.
        quietlySelect(lstMembers, CurrentMember);
        return;
    }
    CurrentMember = static_cast<qint16>(index);
    ShowPicks();
}

void ResultsPredict::onClear() {
    const Values v = shownValues();
    if (!v || selectedRace() != pool_.LastResultRace)
        return;
    const qint16 none = NoDriver(pool_);
    for (qint16* place : v.places)
        *place = none;
    *v.halfWay = none;
    *v.lapLeader = none;
    *v.speed = 0;
    *v.leadLap = 0;
    valuesChanged();
    txtSpeed->clear();
    ShowPicks();
}

bool ResultsPredict::onSave() {
    if (!shownValues())
        return false;
    WriteStatus status;
    {
        // The hourglass covers the write and what follows from it; the pointer
        // is normal again before any message shows.
        const BusyCursor busy(this);
        if (predictionsMode()) {
            status = writePredictions(context_.dir, pool_, CurrentMember);
        } else {
            // Saving the race after the last one extends the raced range; saving
            // an earlier race keeps the later races' results.
            const int race = selectedRace();
            const int last = race == pool_.LastResultRace + 1 ? race : pool_.LastResultRace;
            status = writeResults(context_.dir, pool_, last);
            if (status)
                pool_.LastResultRace = static_cast<qint16>(last);
        }
        if (status) {
            invalidateStandings(pool_);
            if (pool_.LastResultRace >= 0 && context_.mainCommands)
                context_.mainCommands->setStandingsEnabled(true);
        }
    }
    if (!status) {
        context_.messages.exclamation(status.message());
        return false;
    }
    ShowPicks();
    return true;
}

void ResultsPredict::onOk() {
    if (onSave())
        accept();
}

void ResultsPredict::onCancel() {
    reject();
}

void showEntryWindow(AppContext& context, QWidget* parent, const QString& title) {
    const QString why = ResultsPredict::refusal(context.pool);
    if (!why.isEmpty()) {
        context.messages.refuse(why);
        return;
    }
    ResultsPredict window(context, title, parent);
    window.exec();
}

} // namespace tallomo
