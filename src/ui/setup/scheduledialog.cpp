#include "scheduledialog.h"

#include "core/pooleditor.h"
#include "core/poolrules.h"
#include "core/poolstate.h"
#include "dialogparts.h"
#include "platform/accessiblenames.h"
#include "platform/busycursor.h"
#include "platform/messageservice.h"
#include "platform/textformat.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "ui/readonly.h"
#include "ui/windows.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace tallomo {

namespace {

// Yellow text on black, as the date and year displays show it.
void showAsDisplay(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::yellow);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
}

// Years stay four digits wide, as the year display and the files show them.
constexpr int FirstYear = 1000;
constexpr int LastYear = 9999;

} // namespace

ScheduleDialog::ScheduleDialog(AppContext& context, QWidget* parent)
    : SetupWindow(context, parent, Qt::Window | SetupTitleBar) {
    setObjectName(QStringLiteral("Schedule"));
    setWindowTitle(QStringLiteral("Schedule"));
    sizeWindowTwips(this, 7320, 5940);
    buildControls();
    joinLists();

    lblYearCaption->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    showAsDisplay(dateInput);
    showAsDisplay(lblYear);

    scrollDate->setRange(0, 366);
    scrollDate->setSingleStep(1);
    scrollDate->setPageStep(7);
    // Reachable by Tab, Right and Up moving to later days (a horizontal scroll
    // bar inverts its keys by default); a click leaves the focus in the name box.
    scrollDate->setFocusPolicy(Qt::TabFocus);
    scrollDate->setInvertedControls(false);
    connect(scrollDate, &QScrollBar::valueChanged, this, &ScheduleDialog::onDaySlider);
    connect(spinYear, &SpinButton::spinUp, this, &ScheduleDialog::onYearUp);
    connect(spinYear, &SpinButton::spinDown, this, &ScheduleDialog::onYearDown);
    connect(dtpRaceDate, &QDateEdit::dateChanged, this, &ScheduleDialog::onDateChosen);
    if (context_.changes)
        connect(&context_.changes->announcer(), &PoolAnnouncer::scheduleChanged, this,
                &ScheduleDialog::followSchedule);

    connect(nameInput, &QLineEdit::returnPressed, this, &ScheduleDialog::onAdd);
    connectButtons<ScheduleDialog>({{cmdAdd, &ScheduleDialog::onAdd},
                                    {cmdEdit, &ScheduleDialog::onEdit},
                                    {cmdDelete, &ScheduleDialog::onDelete},
                                    {cmdOK, &ScheduleDialog::onOk}},
                                   cmdCancel);

    onOpen();
    markReadOnly(context_, this, {cmdOK});
}

// What a screen reader says for each control: the caption above or beside it.
void ScheduleDialog::nameControls() {
    nameByCaption(lstTracks, pnlRacesCaption);
    nameByCaption(lstDates, pnlDatesCaption);
    nameByCaption(nameInput, pnlNameCaption);
    nameByCaption(dtpRaceDate, pnlDateCaption);
    scrollDate->setAccessibleName(QStringLiteral("Date of Race, a day at a time"));
    nameByCaption(lblYear, lblYearCaption);
}

void ScheduleDialog::buildControls() {
    frmSchedule = placeControl<Frame3D>(this, "frmSchedule", {60, 0, 7080, 5460}, QString());
    QWidget* f = frmSchedule;
    pnlRacesCaption =
        placeControl<Panel3D>(f, "pnlRacesCaption", {180, 240, 2700, 330}, QStringLiteral("Races"));
    pnlDatesCaption = placeControl<Panel3D>(f, "pnlDatesCaption", {2940, 240, 2700, 330},
                                            QStringLiteral("Races Dates"));
    lstTracks = placeControl<QListWidget>(f, "lstTracks", {180, 600, 2700, 2880});
    lstDates = placeControl<QListWidget>(f, "lstDates", {2940, 600, 2700, 2880});
    pnlNameCaption = placeControl<Panel3D>(f, "pnlNameCaption", {180, 3660, 2700, 330},
                                           QStringLiteral("Name Of Race"));
    pnlDateCaption = placeControl<Panel3D>(f, "pnlDateCaption", {2940, 3660, 2700, 330},
                                           QStringLiteral("Date of Race"));
    nameInput = placeControl<QLineEdit>(f, "nameInput", {180, 4020, 2700, 345});
    dateInput = placeControl<QLabel>(f, "dateInput", {2940, 4020, 2700, 345});
    scrollDate = placeControl<QScrollBar>(f, "scrollDate", {2940, 4440, 1380, 255}, Qt::Horizontal);
    dtpRaceDate = placeControl<QDateEdit>(f, "dtpRaceDate", {4380, 4410, 1260, 315});
    dtpRaceDate->setCalendarPopup(true);
    dtpRaceDate->setDisplayFormat(QStringLiteral("MMM d yyyy"));
    dtpRaceDate->setToolTip(QStringLiteral("The race's date: type it, or open the calendar"));
    pnlCountCaption = placeControl<Panel3D>(f, "pnlCountCaption", {180, 4920, 1860, 360},
                                            QStringLiteral("Number Of Races"));
    nofrPanel = placeControl<Panel3D>(f, "nofrPanel", {2100, 4920, 780, 360}, QString());
    nofrPanel->setBevel(Panel3D::Bevel::Inset);
    lblYearCaption =
        placeControl<QLabel>(f, "lblYearCaption", {2940, 4920, 540, 360}, QStringLiteral("Year"));
    lblYear = placeControl<QLabel>(f, "lblYear", {3480, 4920, 900, 360});
    lblYear->setFocusPolicy(Qt::StrongFocus);
    lblYear->setToolTip(QStringLiteral("Type the season's year, or step it with the arrows"));
    lblYear->installEventFilter(this);
    spinYear = placeControl<SpinButton>(f, "spinYear", {4440, 4860, 300, 480}, Qt::Vertical);
    nameControls();
    placeButtons(f, {
                        {&cmdAdd, "cmdAdd", "Add", {5820, 240, 1080, 420}},
                        {&cmdEdit, "cmdEdit", "Edit", {5820, 720, 1080, 420}},
                        {&cmdDelete, "cmdDelete", "Delete", {5820, 1200, 1080, 420}},
                        {&cmdOK, "cmdOK", "OK", {5820, 1980, 1080, 660}, QStyle::SP_DialogOkButton},
                        {&cmdCancel,
                         "cmdCancel",
                         "Cancel",
                         {5820, 2820, 1080, 660},
                         QStyle::SP_DialogCancelButton},
                    });
}

// The two lists are one table: same rows, same row height, one selected row
// and one scroll position, whatever changed them.
void ScheduleDialog::joinLists() {
    for (QListWidget* list : {lstTracks, lstDates}) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        list->setUniformItemSizes(true);
        list->setTextElideMode(Qt::ElideRight);
        connect(list, &QListWidget::currentRowChanged, this, &ScheduleDialog::selectRow);
        connect(list, &QListWidget::itemDoubleClicked, this, &ScheduleDialog::onEdit);
        // A list lays out its rows some time after they change; the scroll range
        // of one may change before the other's.
        connect(list->verticalScrollBar(), &QScrollBar::rangeChanged, this,
                &ScheduleDialog::alignRows);
    }
    connect(lstTracks->verticalScrollBar(), &QScrollBar::valueChanged,
            lstDates->verticalScrollBar(), &QScrollBar::setValue);
    connect(lstDates->verticalScrollBar(), &QScrollBar::valueChanged,
            lstTracks->verticalScrollBar(), &QScrollBar::setValue);
}

void ScheduleDialog::onOpen() {
    BusyCursor busy(this);
    const PoolData& pool = context_.pool;
    season_ = pool.SeasonDate;
    // A new pool's season is this year's: the stored default year stays for
    // a folder that is only read, and a first OK stores this one.
    const bool newSchedule = context_.changes && !scheduleStored(context_.changes->folder()) &&
                             raceSpan(pool) == 0 && !poolReadOnly(context_);
    if (!season_.isValid() || newSchedule)
        season_ = QDate(QDate::currentDate().year(), 1, 1);
    showYear();
    const int count = raceSpan(pool);
    for (int r = 0; r < count; ++r) {
        auto* race = new QListWidgetItem(pool.RaceName[static_cast<size_t>(r)]);
        race->setData(OriginRole, r);
        lstTracks->addItem(race);
        const QString& text = pool.RaceDateText[static_cast<size_t>(r)];
        const QDate date = readRaceDate(text);
        lstDates->addItem(date.isValid() ? formatDate(date, RaceDateFormat) : text);
    }
    scrollDate->setValue(1);
    onDaySlider(scrollDate->value());
    pendingEdit_ = -1;
    showCount();
    seasonAtOpen_ = season_;
    namesAtOpen_ = raceNames();
    datesAtOpen_ = raceDates();
    nameInput->setFocus();
}

void ScheduleDialog::followSchedule() {
    if (announcesOwnChange(context_, this))
        return;
    if (changed()) {
        storedElsewhere_ = QTime::currentTime();
        return;
    }
    lstTracks->clear();
    lstDates->clear();
    deleted_.clear();
    onOpen();
}

QStringList ScheduleDialog::raceNames() const {
    return listTexts(lstTracks);
}

QStringList ScheduleDialog::raceDates() const {
    return listTexts(lstDates);
}

void ScheduleDialog::selectRow(int row) {
    if (selecting_)
        return;
    selecting_ = true;
    // The row is chosen in both lists without either scrolling on its own: a
    // scroll in the middle of a mouse press would move another row under the
    // pointer, and the press would select that row in one list only. The
    // list that has the focus still brings its row into view, and the other
    // follows its scroll bar.
    for (QListWidget* list : {lstTracks, lstDates}) {
        const bool autoScroll = list->hasAutoScroll();
        list->setAutoScroll(false);
        if (row < 0) {
            list->setCurrentRow(-1);
            list->clearSelection();
        } else {
            list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        }
        list->setAutoScroll(autoScroll);
    }
    selecting_ = false;
    alignRows();
}

// Puts the date list's rows beside the name list's.
void ScheduleDialog::alignRows() {
    lstDates->verticalScrollBar()->setValue(lstTracks->verticalScrollBar()->value());
    lstTracks->verticalScrollBar()->setValue(lstDates->verticalScrollBar()->value());
}

void ScheduleDialog::showDate(const QDate& date) {
    shownDate_ = date;
    dateInput->setText(formatDate(date, RaceDateFormat));
    {
        const QSignalBlocker quiet(dtpRaceDate);
        dtpRaceDate->setDate(date);
    }
    // The slider stands on the shown date when it can reach it.
    const qint64 days = season_.daysTo(date);
    if (days >= scrollDate->minimum() && days <= scrollDate->maximum()) {
        const QSignalBlocker quiet(scrollDate);
        scrollDate->setValue(static_cast<int>(days));
    }
}

void ScheduleDialog::onDaySlider(int days) {
    showDate(season_.addDays(days));
}

void ScheduleDialog::onDateChosen(const QDate& date) {
    if (date.isValid())
        showDate(date);
}

bool ScheduleDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lblYear)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        typedYear_.clear();
        showYear();
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            typedYear_.clear();
            moveYear(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
        if (key->key() == Qt::Key_Backspace && !typedYear_.isEmpty()) {
            typedYear_.chop(1);
            lblYear->setText(typedYear_.isEmpty() ? formatDate(season_, QStringLiteral("yyyy"))
                                                  : typedYear_);
            return true;
        }
        const QString text = key->text();
        if (text.size() == 1 && text.at(0).isDigit()) {
            typedYear_ += text;
            if (typedYear_.size() < 4) {
                lblYear->setText(typedYear_);
                return true;
            }
            const int year = typedYear_.toInt();
            typedYear_.clear();
            if (year < FirstYear || year > LastYear)
                context_.messages.beep();
            else
                moveYear(year - season_.year());
            showYear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ScheduleDialog::showYear() {
    lblYear->setText(formatDate(season_, QStringLiteral("yyyy")));
}

// The season moves by whole years, keeping day and month, and the shown date
// moves into the season's new year.
void ScheduleDialog::moveYear(int years) {
    const int year = season_.year() + years;
    if (year < FirstYear || year > LastYear)
        return;
    season_ = season_.addYears(years);
    showYear();
    if (shownDate_.isValid())
        showDate(shownDate_.addYears(season_.year() - shownDate_.year()));
    else
        onDaySlider(scrollDate->value());
}

void ScheduleDialog::onYearUp() {
    moveYear(1);
}

void ScheduleDialog::onYearDown() {
    moveYear(-1);
}

void ScheduleDialog::showCount() {
    nofrPanel->setText(QString::number(lstTracks->count()));
}

bool ScheduleDialog::changed() const {
    return season_ != seasonAtOpen_ || raceNames() != namesAtOpen_ || raceDates() != datesAtOpen_ ||
           entriesMoved(lstTracks);
}

void ScheduleDialog::onAdd() {
    const QString name = typedName(nameInput);
    if (name.isEmpty())
        return;
    if (!storableText(name)) {
        context_.messages.refuse(QStringLiteral("A race name cannot contain a double quote (\")."));
        nameInput->setFocus();
        return;
    }
    // Every race gets a date: the shown one, or the slider's when nothing is shown.
    QString date = dateInput->text();
    if (date.trimmed().isEmpty())
        date = formatDate(season_.addDays(scrollDate->value()), RaceDateFormat);
    if (pendingEdit_ >= 0 && pendingEdit_ < lstTracks->count()) {
        // Renaming a race: no duplicate scan, and the race keeps its origin.
        lstTracks->item(pendingEdit_)->setText(name);
        lstDates->item(pendingEdit_)->setText(date);
        pendingEdit_ = -1;
        emptyAndFocus(nameInput);
        return;
    }
    pendingEdit_ = -1;
    if (listHolds(lstTracks, name)) {
        context_.messages.refuse(alreadyExistsText(name));
        emptyAndFocus(nameInput);
        return;
    }
    if (lstTracks->count() >= MaxRaces) {
        context_.messages.refuse(
            QStringLiteral("A season holds at most %1 races; no more can be added.").arg(MaxRaces));
        nameInput->setFocus();
        return;
    }
    auto* race = new QListWidgetItem(name);
    race->setData(OriginRole, -1);
    lstTracks->addItem(race);
    lstDates->addItem(date);
    // The next race is most likely a week later.
    const QDate added = readRaceDate(date);
    if (added.isValid())
        showDate(added.addDays(7));
    lstTracks->scrollToBottom();
    alignRows();
    showCount();
    emptyAndFocus(nameInput);
}

void ScheduleDialog::onEdit() {
    const int row = editSelected(lstTracks, nameInput);
    if (row >= 0) {
        const QString text = lstDates->item(row)->text();
        const QDate date = readRaceDate(text);
        if (date.isValid()) {
            showDate(date);
        } else {
            shownDate_ = QDate();
            dateInput->setText(text);
        }
    }
    pendingEdit_ = row;
}

namespace {
// "its official results and the picks of 2 members"
QString contentsText(const RaceContents& contents) {
    QStringList parts;
    if (contents.hasResults)
        parts << QStringLiteral("its official results");
    if (contents.membersWithPicks == 1)
        parts << QStringLiteral("the picks of 1 member");
    else if (contents.membersWithPicks > 1)
        parts << QStringLiteral("the picks of %1 members").arg(contents.membersWithPicks);
    return parts.join(QStringLiteral(" and "));
}
} // namespace

// A race that has results or stored picks is deleted only when the user agrees.
bool ScheduleDialog::mayDelete(int row) {
    const int origin = lstTracks->item(row)->data(OriginRole).toInt();
    if (origin < 0)
        return true;
    const RaceContents contents = raceContents(context_.pool, origin);
    if (contents &&
        !context_.messages.question(QStringLiteral("Delete the race %1? OK will also delete %2.")
                                        .arg(lstTracks->item(row)->text(), contentsText(contents))))
        return false;
    deleted_.insert(origin, {lstTracks->item(row)->text(), contents});
    return true;
}

bool ScheduleDialog::mayDeleteStoredMeanwhile() {
    for (auto it = deleted_.cbegin(); it != deleted_.cend(); ++it) {
        const RaceContents agreed = it.value().second;
        const RaceContents now = raceContents(context_.pool, it.key());
        if ((now.hasResults && !agreed.hasResults) ||
            now.membersWithPicks > agreed.membersWithPicks) {
            if (!context_.messages.question(
                    QStringLiteral("Since the race %1 was deleted here, %2 were stored for it. OK "
                                   "will delete them too. Go on?")
                        .arg(it.value().first, contentsText(now))))
                return false;
        }
    }
    return true;
}

void ScheduleDialog::onDelete() {
    const int row = selectedRow(lstTracks);
    if (row < 0 || !mayDelete(row))
        return;
    delete lstTracks->takeItem(row);
    delete lstDates->takeItem(row);
    selectRow(-1);
    // The rows below moved up: a pending edit would now name another race.
    pendingEdit_ = -1;
    showCount();
    // The date display shows the slider's date again, ready for the next race.
    onDaySlider(scrollDate->value());
    emptyAndFocus(nameInput);
}

void ScheduleDialog::onOk() {
    if (storedElsewhere_.isValid()) {
        context_.messages.exclamation(storedElsewhereText(
            QStringLiteral("schedule"), storedElsewhere_, QStringLiteral("Schedule")));
        return;
    }
    if (!mayDeleteStoredMeanwhile())
        return;
    QVector<ScheduleEntry> races;
    const QVector<int> origins = listOrigins(lstTracks);
    for (int row = 0; row < lstTracks->count(); ++row)
        races.push_back(
            {lstTracks->item(row)->text(), lstDates->item(row)->text(), origins.at(row)});
    ChangeOutcome outcome;
    {
        BusyCursor busy(this);
        outcome = context_.changes->saveSchedule(season_, races, this);
    }
    if (!outcome) {
        context_.messages.exclamation(outcome.message);
        return;
    }
    finish();
}

// Nothing shared was touched while the dialog was open: leaving without OK
// only drops the lists.
void ScheduleDialog::keepEditing() {
    nameInput->setFocus();
}

void showScheduleDialog(AppContext& context, QWidget* parent) {
    showSingleModeless<ScheduleDialog>(context, parent);
}

} // namespace tallomo
