#include "resultspredict.h"

#include "core/arrayindex.h"
#include "core/entryrules.h"
#include "core/pickfields.h"
#include "core/pooleditor.h"
#include "core/poolrules.h"
#include "platform/accessiblenames.h"
#include "platform/busycursor.h"
#include "platform/messageservice.h"
#include "platform/textformat.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "scoring/standings.h"
#include "ui/readonly.h"
#include "ui/windows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <vector>

namespace tallomo {

namespace {

constexpr int RowTop = 204;
constexpr int RowStep = 396;
// The status line lies under the tenth place with room for its longest text
// (a change stored elsewhere, a driver picked twice and every place still to
// choose: five lines), and the commands under it.
constexpr int StatusTop = 4176;
constexpr int StatusHeight = 1200;
constexpr int CommandsTop = StatusTop + StatusHeight + 72;

// The number boxes take only what they can store: a speed of 0 to 999.999
// with up to three decimals (a comma stands for the decimal point), and a
// whole number of cars from 0 to 99. Keys that would make anything else are
// refused as they are typed.
const QRegularExpression SpeedPattern(QStringLiteral("[0-9]{0,3}([.,][0-9]{0,3})?"));
const QRegularExpression CarsPattern(QStringLiteral("[0-9]{0,2}"));

QString speedRefusal() {
    return QStringLiteral("The %1 box takes a speed from 0 to 999.999, with at most three "
                          "decimals.")
        .arg(pickCategory(PickCategory::Speed).caption);
}

QString carsRefusal() {
    return QStringLiteral("The %1 box takes a whole number of cars from 0 to 99.")
        .arg(pickCategory(PickCategory::LeadLap).caption);
}

const QString DiscardQuestion = QStringLiteral("Discard the changes made in this window?");

// Whether a name, or one of its later words, begins with the typed letters.
bool typedMatches(const QString& name, const QString& typed) {
    if (name.startsWith(typed, Qt::CaseInsensitive))
        return true;
    for (int i = 1; i < name.size(); ++i)
        if ((name[i - 1] == QLatin1Char(' ') || name[i - 1] == QLatin1Char('-')) &&
            QStringView(name).mid(i).startsWith(typed, Qt::CaseInsensitive))
            return true;
    return false;
}

int rowTop(int position) {
    return RowTop + RowStep * position;
}

// Whether the whole text of a box matches its pattern.
bool fullyMatches(const QRegularExpression& pattern, const QString& text) {
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern.pattern()));
    return whole.match(text).hasMatch();
}

// The number a box holds; a decimal comma reads as the decimal point, an
// empty box as 0.
double typedNumber(const QString& text) {
    QString number = text;
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    return leadingNumber(number);
}

void fillDrivers(QComboBox* list, const PoolData& pool) {
    const int last = driverSpan(pool);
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

// A closed list chooses the entry that begins with the letters typed on it in
// quick succession. Letters typed before, on another place or another list,
// must not count: an empty search forgets them.
void startNewSearch(QComboBox* list) {
    list->view()->keyboardSearch(QString());
}

QLabel* plainLabel(QLabel* label) {
    label->setTextFormat(Qt::PlainText); // names are shown as typed, never as markup
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

ResultsPredict::ResultsPredict(AppContext& context, EntryMode mode, QWidget* parent)
    : QDialog(parent)
    , context_(context)
    , mode_(mode)
    , pool_(context.pool) {
    setObjectName(QStringLiteral("ResultsPredict"));
    setWindowTitle(titleFor(mode));
    setModal(true);
    setFixedSize(twipsSize(5412, CommandsTop + 2256));

    buildUpperBand();
    buildLowerArea();
    fillLists();
    openOnFirstRace();
    connectHandlers();
    followAnnouncements();
    showRaceNumber();
    ShowPicks();
    showStatus(QString());
}

QString ResultsPredict::titleFor(EntryMode mode) {
    return mode == EntryMode::Predictions ? QStringLiteral("Member Predictions")
                                          : QStringLiteral("Race Results");
}

// Member, race and the way through the schedule.
void ResultsPredict::buildUpperBand() {
    frmMember = placeControl<Frame3D>(this, "frmMember", {0, 0, 5424, 1356}, QString());
    memlabelBox = placeControl<Panel3D>(frmMember, "memlabelBox", {336, 144, 876, 252},
                                        QStringLiteral("Member"));
    lstMembers = placeControl<QComboBox>(frmMember, "lstMembers", {1248, 144, 3180, 288});
    // The usual job is every member for one race: the members in turn, one click each.
    const QStyle* look = style();
    cmdPreviousMember =
        placeControl<QToolButton>(frmMember, "cmdPreviousMember", {4476, 144, 360, 288});
    cmdPreviousMember->setIcon(look->standardIcon(QStyle::SP_ArrowUp));
    cmdPreviousMember->setToolTip(QStringLiteral("Previous member (Ctrl+Page Up)"));
    cmdNextMember = placeControl<QToolButton>(frmMember, "cmdNextMember", {4872, 144, 360, 288});
    cmdNextMember->setIcon(look->standardIcon(QStyle::SP_ArrowDown));
    cmdNextMember->setToolTip(QStringLiteral("Next member (Ctrl+Page Down)"));
    cmdPreviousMember->setAccessibleName(QStringLiteral("Previous member"));
    cmdNextMember->setAccessibleName(QStringLiteral("Next member"));
    // The keyboard has the keys in the tooltips; Tab keeps its way through the form.
    cmdPreviousMember->setFocusPolicy(Qt::NoFocus);
    cmdNextMember->setFocusPolicy(Qt::NoFocus);
    pnlRaceCaption = placeControl<Panel3D>(frmMember, "pnlRaceCaption", {528, 480, 684, 252},
                                           QStringLiteral("Race"));
    lstRaces = placeControl<QComboBox>(frmMember, "lstRaces", {1248, 480, 3180, 288});
    nameByCaption(lstMembers, memlabelBox);
    nameByCaption(lstRaces, pnlRaceCaption);
    lblRaceNum = plainLabel(placeControl<QLabel>(frmMember, "lblRaceNum", {1248, 768, 3180, 252}));
    cmdPrevious = placeControl<PictureButton>(frmMember, "cmdPrevious", {1248, 1056, 1308, 252},
                                              QStringLiteral("<<< Previous"), QIcon());
    cmdNext = placeControl<PictureButton>(frmMember, "cmdNext", {3120, 1056, 1308, 252},
                                          QStringLiteral("Next >>>"), QIcon());
}

// The ten places, the other categories, the status line and the commands.
void ResultsPredict::buildLowerArea() {
    frmPicks =
        placeControl<Frame3D>(this, "frmPicks", {0, 1344, 5424, CommandsTop + 924}, QString());
    buildPlaces();
    buildNumberBoxes();
    pnlHalf = placeControl<Panel3D>(frmPicks, "pnlHalf", {2844, 1116, 2244, 336},
                                    pickCategory(PickCategory::HalfWay).caption);
    lstHalf = placeControl<QComboBox>(frmPicks, "lstHalf", {2952, 1404, 1956, 288});
    nameByCaption(lstHalf, pnlHalf);
    pnlLap = placeControl<Panel3D>(frmPicks, "pnlLap", {2880, 2016, 2244, 336},
                                   pickCategory(PickCategory::LapLeader).caption);
    lstLap = placeControl<QComboBox>(frmPicks, "lstLap", {2952, 2340, 1956, 288});
    nameByCaption(lstLap, pnlLap);
    // Created after the lists so that the keyboard reaches the cars after the leaders.
    pnlLeadLap = placeControl<Panel3D>(frmPicks, "pnlLeadLap", {2844, 3060, 2244, 336},
                                       pickCategory(PickCategory::LeadLap).caption);
    txtCars = placeControl<QLineEdit>(frmPicks, "txtCars", {3636, 3420, 552, 336});
    txtCars->setValidator(new QRegularExpressionValidator(CarsPattern, txtCars));
    nameByCaption(txtCars, pnlLeadLap);
    // Under the places, across the window: room for what Save still needs.
    lblStatus = plainLabel(
        placeControl<QLabel>(frmPicks, "lblStatus", {252, StatusTop, 5076, StatusHeight}));
    lblStatus->setWordWrap(true);

    const QStyle* look = style();
    cmdClear = placeControl<PictureButton>(frmPicks, "cmdClear", {96, CommandsTop, 1500, 852},
                                           QStringLiteral("Clear Picks"),
                                           look->standardIcon(QStyle::SP_DialogResetButton));
    cmdSave = placeControl<PictureButton>(frmPicks, "cmdSave", {1632, CommandsTop, 1500, 852},
                                          QStringLiteral("Save"),
                                          look->standardIcon(QStyle::SP_DialogSaveButton));
    cmdOK = placeControl<PictureButton>(frmPicks, "cmdOK", {3828, CommandsTop - 48, 732, 852},
                                        QStringLiteral("OK"),
                                        look->standardIcon(QStyle::SP_DialogOkButton));
    cmdCancel = placeControl<PictureButton>(
        frmPicks, "cmdCancel", {4596, CommandsTop - 48, 732, 852}, QStringLiteral("Cancel"),
        look->standardIcon(QStyle::SP_DialogCancelButton));
    // Every command is reachable with Tab and pressed with Space.
    for (PictureButton* b : {cmdPrevious, cmdNext, cmdClear, cmdSave, cmdOK, cmdCancel})
        b->setFocusPolicy(Qt::StrongFocus);
}

// The ten places: a caption and the pick's label each, and the one drivers
// list that sits on the place being picked.
void ResultsPredict::buildPlaces() {
    for (int k = 0; k < ScoredPlaces; ++k) {
        const TwipsBox panel{252, rowTop(k), 444, 372};
        const TwipsBox label{720, rowTop(k), 1956, 372};
        pnlPosition[at(k)] = placeControl<Panel3D>(
            frmPicks, ("pnlPosition" + std::to_string(k)).c_str(), panel, placeOrdinal(k));
        lblDriver[at(k)] = plainLabel(
            placeControl<QLabel>(frmPicks, ("lblDriver" + std::to_string(k)).c_str(), label));
        lblDriver[at(k)]->setIndent(twips(60));
        onMouseMove(lblDriver[at(k)], [this, k] { onDriverRowHovered(k); });
    }
    // Created after the labels so that it covers the row it sits on.
    lstDrivers = placeControl<QComboBox>(frmPicks, "lstDrivers", {720, rowTop(0), 1956, 288});
}

void ResultsPredict::buildNumberBoxes() {
    pnlSpeedCaption = placeControl<Panel3D>(frmPicks, "pnlSpeedCaption", {2808, 204, 2244, 336},
                                            pickCategory(PickCategory::Speed).caption);
    txtSpeed = placeControl<QLineEdit>(frmPicks, "txtSpeed", {3456, 528, 1056, 372});
    txtSpeed->setValidator(new QRegularExpressionValidator(SpeedPattern, txtSpeed));
    nameByCaption(txtSpeed, pnlSpeedCaption);
}

// The lists hold drivers, races and members in the pool's order, so that an
// entry's index is the driver, race or member index.
void ResultsPredict::fillLists() {
    for (QComboBox* list : {lstMembers, lstRaces, lstDrivers, lstHalf, lstLap}) {
        list->setEditable(false);
        list->setMaxVisibleItems(16);
        list->installEventFilter(this);
    }
    fillListEntries();
}

void ResultsPredict::fillListEntries() {
    fillDrivers(lstDrivers, pool_);
    fillDrivers(lstHalf, pool_);
    fillDrivers(lstLap, pool_);
    const int races = std::clamp<int>(pool_.RaceCount, 0, MaxRaces);
    QStringList raceNames;
    for (int r = 0; r < races; ++r)
        raceNames << pool_.RaceName[at(r)];
    lstRaces->addItems(raceNames);
    if (!predictionsMode())
        return;
    const int members = std::clamp<int>(pool_.MemberCount, 0, MaxMembers);
    QStringList memberNames;
    for (int m = 0; m < members; ++m)
        memberNames << pool_.MemberName[at(m)];
    lstMembers->addItems(memberNames);
}

// Chooses the member and race the window opens on and starts editing from
// what is stored for them.
void ResultsPredict::openOnFirstRace() {
    if (predictionsMode()) {
        const int members = lstMembers->count();
        if (members > 0)
            lstMembers->setCurrentIndex(std::clamp<int>(pool_.DefaultMember, 0, members - 1));
        currentMember_ = static_cast<qint16>(std::max(0, lstMembers->currentIndex()));
    } else {
        memlabelBox->hide();
        lstMembers->hide();
        cmdPreviousMember->hide();
        cmdNextMember->hide();
    }
    // Both open on the coming race: the first race without results, or the
    // last race once the season is complete. Picks are keyed before a race,
    // its result after it.
    const int next = pool_.LastResultRace + 1;
    selectRace(next <= lstRaces->count() - 1 ? next : pool_.LastResultRace);
    cmdClear->show();
    startEditing();
    moveDriversList(std::max(0, nextShownPlace(-1, 1)));
}

void ResultsPredict::connectHandlers() {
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
    connect(cmdPreviousMember, &QToolButton::clicked, this, &ResultsPredict::onPreviousMember);
    connect(cmdNextMember, &QToolButton::clicked, this, &ResultsPredict::onNextMember);
    if (!predictionsMode())
        return;
    const auto key = [this](const QKeySequence& keys, auto handler) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, handler);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_PageDown), &ResultsPredict::onNextMember);
    key(QKeySequence(Qt::CTRL | Qt::Key_PageUp), &ResultsPredict::onPreviousMember);
    key(QKeySequence(Qt::ALT | Qt::Key_M),
        [this] { lstMembers->setFocus(Qt::ShortcutFocusReason); });
}

QString ResultsPredict::refusal(const PoolData& pool, EntryMode mode) {
    if (pool.RaceCount <= 0)
        return QStringLiteral(
            "The race schedule holds no races yet. Add the season's races with Schedule first.");
    if (mode == EntryMode::Predictions && pool.MemberCount <= 0)
        return QStringLiteral(
            "The pool has no members yet. Add them with Members before entering their picks.");
    return {};
}

bool ResultsPredict::readOnly() const {
    return poolReadOnly(context_);
}

bool ResultsPredict::predictionsMode() const {
    return mode_ == EntryMode::Predictions;
}

int ResultsPredict::selectedRace() const {
    const int race = lstRaces->currentIndex();
    return race >= 0 && race < MaxRaces ? race : -1;
}

RaceEntry* ResultsPredict::shownEntry() {
    const int race = selectedRace();
    if (race < 0)
        return nullptr;
    if (predictionsMode() &&
        (currentMember_ < 0 || currentMember_ >= pool_.MemberCount || currentMember_ >= MaxMembers))
        return nullptr;
    return &entries_[at(race)];
}

SeasonEntries ResultsPredict::storedEntries() const {
    if (!predictionsMode())
        return resultsOf(pool_);
    if (currentMember_ < 0 || currentMember_ >= pool_.MemberCount || currentMember_ >= MaxMembers)
        return {};
    return picksOf(pool_, currentMember_);
}

void ResultsPredict::startEditing() {
    entries_ = storedEntries();
    stored_ = entries_;
    changedElsewhere_.clear();
}

void ResultsPredict::followAnnouncements() {
    if (!context_.changes)
        return;
    PoolAnnouncer& announcer = context_.changes->announcer();
    connect(&announcer, &PoolAnnouncer::picksChanged, this, [this](int member) {
        if (predictionsMode() && member == currentMember_)
            followStored();
    });
    connect(&announcer, &PoolAnnouncer::resultsChanged, this, [this] {
        if (!predictionsMode())
            followStored();
    });
    // The lists, the places shown and every stored position may have moved.
    for (auto changed : {&PoolAnnouncer::driversChanged, &PoolAnnouncer::scheduleChanged,
                         &PoolAnnouncer::membersChanged, &PoolAnnouncer::scoringChanged,
                         &PoolAnnouncer::poolReloaded})
        connect(&announcer, changed, this, &ResultsPredict::followPool);
}

void ResultsPredict::followPool() {
    if (announcesOwnChange(context_, this))
        return;
    const int race = selectedRace();
    // What the window's values name, by the lists it showed until now.
    QStringList drivers;
    for (int i = 0; i < lstDrivers->count(); ++i)
        drivers << lstDrivers->itemText(i);
    const QString member = lstMembers->itemText(currentMember_);
    const int members = lstMembers->count();
    for (QComboBox* list : {lstMembers, lstRaces, lstDrivers, lstHalf, lstLap}) {
        const QSignalBlocker blocker(list);
        list->clear();
    }
    fillListEntries();
    selectRace(race);
    // The driver positions held here follow their drivers, as the stored ones did.
    followDrivers(entries_, drivers);
    followDrivers(stored_, drivers);
    if (predictionsMode()) {
        // The member shown stays shown wherever the list moved it; one renamed
        // where it stood keeps its place.
        const int moved = lstMembers->findText(member, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (moved >= 0) {
            currentMember_ = static_cast<qint16>(moved);
        } else if ((lstMembers->count() < members || currentMember_ >= lstMembers->count()) &&
                   lstMembers->count() > 0) {
            currentMember_ =
                static_cast<qint16>(std::clamp<int>(currentMember_, 0, lstMembers->count() - 1));
            startEditing();
            showStatus(member + QStringLiteral(" was removed elsewhere; the picks shown are ") +
                       lstMembers->itemText(currentMember_) + QStringLiteral("'s."));
        }
        quietlySelect(lstMembers, currentMember_);
    }
    showRaceNumber();
    if (!isShownPlace(currentPosition_))
        moveDriversList(std::max(0, nextShownPlace(-1, 1)));
    followStored();
    ShowPicks();
}

void ResultsPredict::followDrivers(SeasonEntries& season, const QStringList& before) const {
    const int none = static_cast<int>(before.size()) - 1; // the list ends with "(none)"
    const int count = std::clamp<int>(pool_.DriverCount, 0, MaxDrivers);
    std::vector<qint16> now(static_cast<size_t>(std::max(none, 0)), static_cast<qint16>(count));
    // A name listed twice (a hand-edited file) matches its occurrences in turn.
    std::vector<bool> taken(static_cast<size_t>(count), false);
    bool same = none == count;
    for (int d = 0; d < none; ++d) {
        for (int n = 0; n < count; ++n) {
            if (!taken[at(n)] && pool_.DriverName[at(n)] == before.at(d)) {
                now[at(d)] = static_cast<qint16>(n);
                taken[at(n)] = true;
                break;
            }
        }
        same = same && now[at(d)] == d;
    }
    if (same)
        return;
    const auto follow = [&](qint16& v) {
        v = v >= 0 && v < none ? now[at(v)] : static_cast<qint16>(count);
    };
    for (RaceEntry& entry : season) {
        for (qint16& place : entry.places)
            follow(place);
        follow(entry.halfWay);
        follow(entry.lapLeader);
    }
}

void ResultsPredict::followStored() {
    if (announcesOwnChange(context_, this))
        return;
    const SeasonEntries now = storedEntries();
    QVector<int> shown;
    QVector<int> kept;
    for (int r = 0; r < MaxRaces; ++r) {
        const size_t i = at(r);
        if (now[i] == stored_[i])
            continue;
        if (entries_[i] == stored_[i]) {
            entries_[i] = now[i]; // nothing edited here: show what is stored now
            shown << r;
        } else if (entries_[i] != now[i]) {
            changedElsewhere_.insert(r, QTime::currentTime());
            kept << r;
        }
    }
    stored_ = now;
    if (shown.isEmpty() && kept.isEmpty())
        return;
    ShowPicks();
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    if (kept.isEmpty())
        showStatus(QStringLiteral("%1 were changed elsewhere at %2 and are shown.")
                       .arg(changedSubject(shown), time));
    else
        showStatus(QStringLiteral("%1 were changed elsewhere at %2; the edits here are kept "
                                  "until you save.")
                       .arg(changedSubject(kept), time));
}

QString ResultsPredict::changedSubject(const QVector<int>& races) const {
    QStringList numbers;
    for (int r : races)
        numbers << QString::number(r + 1);
    QString list = numbers.constLast();
    if (numbers.size() > 1)
        list = numbers.mid(0, numbers.size() - 1).join(QStringLiteral(", ")) +
               QStringLiteral(" and ") + list;
    const QString race = numbers.size() > 1 ? QStringLiteral("races ") : QStringLiteral("race ");
    if (predictionsMode())
        return pool_.MemberName[at(currentMember_)] + QStringLiteral("'s picks for ") + race + list;
    return QStringLiteral("The results of ") + race + list;
}

bool ResultsPredict::mayReplaceChangedElsewhere() {
    QVector<int> races;
    QTime when;
    for (auto it = changedElsewhere_.cbegin(); it != changedElsewhere_.cend(); ++it) {
        if (entries_[at(it.key())] == stored_[at(it.key())])
            continue; // the edit was undone by hand, or matches what is stored
        races << it.key();
        when = std::max(when, it.value());
    }
    changedElsewhere_.clear();
    if (races.isEmpty())
        return true;
    const QString subject = changedSubject(races);
    if (context_.messages.question(
            QStringLiteral("%1 were changed elsewhere at %2. Replace them with the %3 shown here?")
                .arg(subject, when.toString(QStringLiteral("HH:mm")),
                     predictionsMode() ? QStringLiteral("picks") : QStringLiteral("results"))))
        return true;
    // Kept as stored: the window shows those races as they are stored now.
    for (int r : races)
        entries_[at(r)] = stored_[at(r)];
    ShowPicks();
    showStatus(subject + QStringLiteral(" are shown as stored elsewhere; nothing was saved."));
    return false;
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

// A place is shown, and can be picked, when it scores points.
bool ResultsPredict::isShownPlace(int position) const {
    return position >= 0 && position < ScoredPlaces && pool_.PlacePoints[at(position)] > 0;
}

// The first shown place after `from` in the direction of `step`; -1 when none.
int ResultsPredict::nextShownPlace(int from, int step) const {
    for (int k = from + step; k >= 0 && k < ScoredPlaces; k += step)
        if (isShownPlace(k))
            return k;
    return -1;
}

// Puts the drivers list over the place's label, showing the place's pick.
void ResultsPredict::moveDriversList(int position) {
    const QRect row = lblDriver[at(position)]->geometry();
    lstDrivers->move(row.left(), row.top());
    lstDrivers->raise();
    // Named by the place it sits on, which alone leads to it.
    for (Panel3D* place : pnlPosition)
        place->setBuddy(nullptr);
    nameByCaption(lstDrivers, pnlPosition[at(position)]);
    currentPosition_ = static_cast<qint16>(position);
    if (const RaceEntry* shown = shownEntry())
        quietlySelect(lstDrivers, listIndexOf(shown->places[at(position)]));
    startNewSearch(lstDrivers);
    typed_.clear();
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

// An empty text clears what the last store did, except that a read-only pool always says so.
void ResultsPredict::showStatus(const QString& text) {
    storeStatus_ = text;
    refreshStatus();
}

void ResultsPredict::refreshStatus() {
    QStringList parts;
    if (storeStatus_.isEmpty() && readOnly())
        parts << QStringLiteral("The pool is open read-only: nothing is saved.");
    else if (!storeStatus_.isEmpty())
        parts << storeStatus_;
    for (const QString& part : {twice_, needs_})
        if (!part.isEmpty())
            parts << part;
    lblStatus->setText(parts.join(QLatin1Char(' ')));
    lblStatus->setToolTip(lblStatus->text());
}

// Save lights when there is something complete to store; OK stores only what
// changed and otherwise just closes.
void ResultsPredict::showSaveState() {
    if (readOnly()) {
        markReadOnly(context_, this, {cmdSave, cmdOK});
        return;
    }
    cmdSave->setEnabled(complete_ && changed());
    cmdOK->setEnabled(complete_);
}

bool ResultsPredict::changed() const {
    if (predictionsMode() &&
        (currentMember_ < 0 || currentMember_ >= pool_.MemberCount || currentMember_ >= MaxMembers))
        return false;
    return entries_ != stored_;
}

void ResultsPredict::ShowPicks() {
    if (predictionsMode() && lstMembers->currentIndex() < 0 && lstMembers->count() > 0) {
        quietlySelect(lstMembers, std::clamp<int>(pool_.DefaultMember, 0, lstMembers->count() - 1));
        currentMember_ = static_cast<qint16>(lstMembers->currentIndex());
        startEditing();
    }
    if (lstRaces->currentIndex() < 0 && lstRaces->count() > 0) {
        quietlySelect(lstRaces, 0);
        showRaceNumber();
    }

    const RaceEntry* shown = shownEntry();
    if (!shown) {
        showNothing();
        return;
    }

    bool complete = true;
    bool anyScored = false;
    for (int k = 0; k < ScoredPlaces; ++k) {
        const size_t p = at(k);
        const bool scored = isShownPlace(k);
        pnlPosition[p]->setVisible(scored);
        lblDriver[p]->setVisible(scored);
        if (!scored)
            continue;
        anyScored = true;
        const qint16 value = shown->places[p];
        lblDriver[p]->setText(driverText(value));
        if (k == currentPosition_)
            quietlySelect(lstDrivers, listIndexOf(value));
        if (!isDriver(value))
            complete = false;
    }
    lstDrivers->setVisible(anyScored);

    txtSpeed->setEnabled(true);
    quietlySetText(txtSpeed, plainNumber(shown->speed));

    if (!showLeader(pnlHalf, lstHalf, pool_.HalfWayPoints, shown->halfWay))
        complete = false;
    if (!showLeader(pnlLap, lstLap, pool_.LapLeaderPoints, shown->lapLeader))
        complete = false;

    const bool carsScored = pool_.LeadLapPoints > 0;
    pnlLeadLap->setVisible(carsScored);
    txtCars->setVisible(carsScored);
    if (carsScored)
        quietlySetText(txtCars, QString::number(shown->leadLap));

    cmdClear->setEnabled(selectedRace() == pool_.LastResultRace);

    // A member's picks cleared on purpose are stored as "no picks".
    const bool cleared =
        predictionsMode() && *shown == emptyEntry(pool_) && *shown != stored_[at(selectedRace())];
    complete_ = complete || cleared;
    showSaveState();
    needs_ = cleared ? QStringLiteral("Save stores no picks for this race.")
                     : missingPicksText(missingPicks(pool_, *shown));
    const std::optional<TwicePicked> twice = twicePicked(pool_, *shown);
    twice_ = twice ? twicePickedText(pool_, *twice, entryPath()) : QString();
    refreshStatus();
}

// No race on the schedule or no member to predict for: nothing to edit or store.
void ResultsPredict::showNothing() {
    for (int k = 0; k < ScoredPlaces; ++k) {
        pnlPosition[at(k)]->hide();
        lblDriver[at(k)]->hide();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{lstDrivers, pnlHalf, lstHalf, pnlLap, lstLap,
                                                      pnlLeadLap, txtCars})
        w->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{cmdSave, cmdOK, cmdClear, txtSpeed})
        w->setEnabled(false);
    complete_ = false;
    needs_.clear();
    twice_.clear();
    refreshStatus();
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

void ResultsPredict::onDriverRowHovered(int position) {
    if (!isShownPlace(position) || !lblDriver[at(position)]->isVisible())
        return;
    const bool onRow = lstDrivers->y() == lblDriver[at(position)]->y();
    if (position == currentPosition_ && onRow)
        return; // the pointer moves within the row the list already covers
    moveDriversList(position);
}

bool ResultsPredict::eventFilter(QObject* watched, QEvent* event) {
    // Only focus that comes by Tab: when a list's popup closes, the list takes
    // the focus back before it reports the entry clicked, which a search
    // started then would move.
    auto* list = qobject_cast<QComboBox*>(watched);
    if (list && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            startNewSearch(list);
            typed_.clear();
        }
    }
    if (list && list != lstRaces && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
            typeAhead(list, key->text()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool ResultsPredict::focusNextPrevChild(bool next) {
    if (focusWidget() == lstDrivers) {
        const int to = nextShownPlace(currentPosition_, next ? 1 : -1);
        if (to >= 0) {
            moveDriversList(to);
            return true;
        }
    }
    const bool moved = QDialog::focusNextPrevChild(next);
    if (moved && focusWidget() == lstDrivers) {
        // Coming from the controls before the places starts on the first place;
        // coming back from those after them, on the last.
        const int to = next ? nextShownPlace(-1, 1) : nextShownPlace(ScoredPlaces, -1);
        if (to >= 0)
            moveDriversList(to);
    }
    return moved;
}

bool ResultsPredict::typeAhead(QComboBox* list, const QString& text) {
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (list != typedList_ || now - typedAt_ > QApplication::keyboardInputInterval())
        typed_.clear();
    // A space that starts nothing opens the list, as it always does.
    if (typed_.isEmpty() && text == QStringLiteral(" "))
        return false;
    typedList_ = list;
    typedAt_ = now;
    typed_ += text;
    int found = -1;
    // The same letter again steps to the next name that begins with it, as
    // in any list, unless a name begins with the letters as typed.
    const QString letter = typed_.left(1);
    const int count = list->count();
    bool spelled = false;
    for (int i = 0; i < count && !spelled; ++i)
        spelled = list->itemText(i).startsWith(typed_, Qt::CaseInsensitive);
    if (!spelled && typed_.size() > 1 &&
        typed_.count(letter, Qt::CaseInsensitive) == typed_.size()) {
        for (int step = 1; step <= count && found < 0; ++step) {
            const int i = (std::max(list->currentIndex(), 0) + step) % count;
            if (list->itemText(i).startsWith(letter, Qt::CaseInsensitive))
                found = i;
        }
    }
    if (found < 0 && list->currentIndex() >= 0 && typedMatches(list->currentText(), typed_))
        found = list->currentIndex();
    for (int i = 0; found < 0 && i < list->count(); ++i)
        if (list->itemText(i).startsWith(typed_, Qt::CaseInsensitive))
            found = i;
    for (int i = 0; found < 0 && i < list->count(); ++i)
        if (typedMatches(list->itemText(i), typed_))
            found = i;
    if (found >= 0 && found != list->currentIndex())
        chooseFromList(list, found);
    return true;
}

// A type-ahead choice acts as the user's choice of that entry.
void ResultsPredict::chooseFromList(QComboBox* list, int index) {
    quietlySelect(list, index);
    if (list == lstDrivers)
        onDriverChosen(index);
    else if (list == lstHalf)
        onHalfChosen(index);
    else if (list == lstLap)
        onLapChosen(index);
    else if (list == lstMembers)
        onMemberChosen(index);
}

// Keeps a driver list's choice ("(none)" included) in the working copy and refreshes.
void ResultsPredict::storeDriverPick(qint16* pick, int index) {
    if (index < 0 || index > pool_.DriverCount)
        return;
    *pick = static_cast<qint16>(index);
    showStatus(QString());
    ShowPicks();
}

void ResultsPredict::onDriverChosen(int index) {
    if (RaceEntry* shown = shownEntry())
        storeDriverPick(&shown->places[at(currentPosition_)], index);
}

void ResultsPredict::onHalfChosen(int index) {
    if (RaceEntry* shown = shownEntry())
        storeDriverPick(&shown->halfWay, index);
}

void ResultsPredict::onLapChosen(int index) {
    if (RaceEntry* shown = shownEntry())
        storeDriverPick(&shown->lapLeader, index);
}

void ResultsPredict::onSpeedEdited(const QString& text) {
    if (RaceEntry* shown = shownEntry()) {
        shown->speed = typedNumber(text);
        showStatus(QString());
        showSaveState();
    }
}

void ResultsPredict::onCarsEdited(const QString& text) {
    if (RaceEntry* shown = shownEntry()) {
        shown->leadLap = roundToInt16(typedNumber(text));
        showStatus(QString());
        showSaveState();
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

// Changing the member stores the shown member's edits first, exactly as Save
// would; edits Save would refuse are kept or discarded as the user says.
// Nothing edited, nothing stored: the switch only shows the other member.
void ResultsPredict::onMemberChosen(int index) {
    if (index < 0 || index >= lstMembers->count())
        return;
    if (index != currentMember_) {
        // The status says what became of the edits left behind; with none it says nothing.
        const bool editsLeft = !readOnly() && changed();
        if (editsLeft && !leaveMember(index)) {
            // The shown member's edits stay: so does the member.
            quietlySelect(lstMembers, currentMember_);
            return;
        }
        currentMember_ = static_cast<qint16>(index);
        startEditing();
        if (!editsLeft)
            showStatus(QString());
    }
    ShowPicks();
}

bool ResultsPredict::leaveMember(int index) {
    const QString& name = pool_.MemberName[at(currentMember_)];
    const QString refusal = refusalOfEdits();
    if (refusal.isEmpty()) {
        const QString saved = name + QStringLiteral("'s picks were saved before showing ") +
                              pool_.MemberName[at(index)] + QStringLiteral("'s.");
        return numbersAccepted() && store(saved);
    }
    if (!context_.messages.question(
            QStringLiteral("%1's picks are not saved: %2 Discard the changes to them and show "
                           "%3's picks?")
                .arg(name, refusal, pool_.MemberName[at(index)])))
        return false;
    showStatus(name + QStringLiteral("'s changes were discarded before showing ") +
               pool_.MemberName[at(index)] + QStringLiteral("'s."));
    return true;
}

EntryPath ResultsPredict::entryPath() const {
    return predictionsMode() ? EntryPath::OrganiserPicks : EntryPath::OfficialResult;
}

QString ResultsPredict::refusalOfEdits() const {
    const int shown = selectedRace();
    // The shown race first: it is the one the user is looking at.
    QVector<int> races;
    if (shown >= 0)
        races << shown;
    for (int r = 0; r < MaxRaces; ++r)
        if (r != shown)
            races << r;
    for (int r : races) {
        if (entries_[at(r)] == stored_[at(r)])
            continue;
        const EntryVerdict verdict = judgeEntry(pool_, entries_[at(r)], entryPath());
        if (verdict.storable())
            continue;
        if (r == shown)
            return verdict.refusals.first();
        return QStringLiteral("race %1 \"%2\": %3")
            .arg(QString::number(r + 1), pool_.RaceName[at(r)], verdict.refusals.first());
    }
    return {};
}

void ResultsPredict::onNextMember() {
    if (predictionsMode() && currentMember_ + 1 < lstMembers->count()) {
        quietlySelect(lstMembers, currentMember_ + 1);
        onMemberChosen(currentMember_ + 1);
    }
}

void ResultsPredict::onPreviousMember() {
    if (predictionsMode() && currentMember_ > 0 && lstMembers->count() > 0) {
        quietlySelect(lstMembers, currentMember_ - 1);
        onMemberChosen(currentMember_ - 1);
    }
}

void ResultsPredict::onClear() {
    RaceEntry* shown = shownEntry();
    if (!shown || selectedRace() != pool_.LastResultRace)
        return;
    *shown = emptyEntry(pool_);
    showStatus(QString());
    txtSpeed->clear();
    ShowPicks();
}

bool ResultsPredict::numbersAccepted() {
    const auto refuse = [this](QLineEdit* box, const QString& text) {
        context_.messages.refuse(text);
        box->setFocus();
        box->selectAll();
        return false;
    };
    if (!fullyMatches(SpeedPattern, txtSpeed->text()))
        return refuse(txtSpeed, speedRefusal());
    if (txtCars->isVisibleTo(this) && !fullyMatches(CarsPattern, txtCars->text()))
        return refuse(txtCars, carsRefusal());
    return true;
}

bool ResultsPredict::onSave() {
    const RaceEntry* shown = shownEntry();
    if (!shown || !numbersAccepted())
        return false;
    // What the shown race lacks, or a driver an official result holds twice,
    // is refused; so is an incomplete edit of another race.
    const EntryVerdict verdict = judgeEntry(pool_, *shown, entryPath());
    const QString refusal = verdict.storable() ? refusalOfEdits() : verdict.refusals.first();
    if (!refusal.isEmpty()) {
        context_.messages.refuse(refusal);
        return false;
    }
    const QString saved =
        predictionsMode()
            ? pool_.MemberName[at(currentMember_)] + QStringLiteral("'s picks are saved.")
            : QStringLiteral("The results of race %1 are saved.").arg(selectedRace() + 1);
    return store(saved);
}

bool ResultsPredict::store(const QString& savedText) {
    ChangeOutcome outcome;
    if (!context_.changes) {
        outcome.ok = false;
        outcome.message = QStringLiteral("The pool's folder is not open; nothing was saved.");
    } else {
        if (!mayReplaceChangedElsewhere() || !mayChangeRacedPicks())
            return false;
        // The hourglass covers the store and what follows from it; the pointer
        // is normal again before any message shows.
        const BusyCursor busy(this);
        outcome = predictionsMode()
                      ? context_.changes->savePredictions(currentMember_, entries_, this)
                      : context_.changes->saveResults(selectedRace(), entries_, this);
    }
    if (!outcome) {
        showStatus(QStringLiteral("Not saved."));
        context_.messages.exclamation(outcome.message);
        return false;
    }
    stored_ = storedEntries();
    changedElsewhere_.clear();
    if (!outcome.diskProblem.isEmpty()) {
        // Stored, but the disk failed a sync after it: said as it happened.
        QString text = savedText;
        text.chop(1);
        text += QStringLiteral(", but ") + outcome.diskProblem;
        showStatus(text);
        context_.messages.exclamation(text);
    } else {
        showStatus(savedText);
    }
    ShowPicks();
    return true;
}

bool ResultsPredict::mayChangeRacedPicks() {
    if (!predictionsMode())
        return true;
    const int raced = std::min<int>(pool_.LastResultRace, raceSpan(pool_) - 1);
    QStringList races;
    for (int r = 0; r <= raced; ++r)
        if (entries_[at(r)] != stored_[at(r)])
            races << QStringLiteral("race %1 \"%2\"").arg(r + 1).arg(pool_.RaceName[at(r)]);
    if (races.isEmpty())
        return true;
    // The member's standing after the last raced race, as stored and as it would be.
    auto after = std::make_unique<PoolData>(pool_);
    storePicks(*after, currentMember_, entries_);
    const auto standing = [this, raced](const PoolData& pool) {
        auto table = std::make_unique<StandingsCache>();
        BuildStandings(pool, *table);
        const auto& rows = table->StandingTable[at(raced)];
        for (int k = 0; k < memberSpan(pool); ++k)
            if (rows[at(k)].Member == currentMember_)
                return std::make_pair(k + 1, rows[at(k)].TotalPoints);
        return std::make_pair(0, 0.0);
    };
    const auto was = standing(pool_);
    const auto now = standing(*after);
    const QString& name = pool_.MemberName[at(currentMember_)];
    const QString change =
        was == now ? QStringLiteral("%1's standing after race %2 stays %3 with %4 points.")
                         .arg(name, QString::number(raced + 1), standingOrdinal(was.first),
                              plainNumber(was.second))
                   : QStringLiteral("%1's standing after race %2 changes from %3 with %4 points "
                                    "to %5 with %6 points.")
                         .arg(name, QString::number(raced + 1), standingOrdinal(was.first),
                              plainNumber(was.second), standingOrdinal(now.first),
                              plainNumber(now.second));
    const QString which = capitalised(spokenList(races));
    if (context_.messages.question(
            QStringLiteral("%1 already %2 results. Saving these picks rewrites standings that "
                           "may have been shared: %3 Save them anyway?")
                .arg(which, races.size() == 1 ? QStringLiteral("has") : QStringLiteral("have"),
                     change)))
        return true;
    showStatus(QStringLiteral("Not saved: the picks of a race with results are kept as stored."));
    return false;
}

void ResultsPredict::onOk() {
    if (!changed() || onSave())
        accept();
}

// Nothing the window holds is stored: the pool stays as it was saved.
void ResultsPredict::onCancel() {
    reject();
}

void ResultsPredict::reject() {
    if (changed() && !context_.messages.question(DiscardQuestion))
        return;
    QDialog::reject();
}

void showEntryWindow(AppContext& context, QWidget* parent, EntryMode mode) {
    const QString why = ResultsPredict::refusal(context.pool, mode);
    if (!why.isEmpty()) {
        context.messages.refuse(why);
        return;
    }
    ResultsPredict window(context, mode, parent);
    window.exec();
}

} // namespace tallomo
