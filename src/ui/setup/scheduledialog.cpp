#include "scheduledialog.h"

#include "core/datafiles.h"
#include "core/poolrules.h"
#include "dialogparts.h"
#include "platform/busycursor.h"
#include "platform/messageservice.h"
#include "platform/textformat.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "ui/windows.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollBar>

#include <algorithm>

namespace tallomo {

namespace {

// Month 1..12 for an English month name or its first three letters, 0 otherwise.
int monthNumber(const QString& word) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (int m = 1; m <= 12; ++m) {
        const QString full = english.monthName(m, QLocale::LongFormat);
        if (word.compare(full, Qt::CaseInsensitive) == 0 ||
            (word.size() >= 3 && full.startsWith(word, Qt::CaseInsensitive)))
            return m;
    }
    return 0;
}

bool isWeekday(const QString& word) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (int d = 1; d <= 7; ++d) {
        const QString full = english.dayName(d, QLocale::LongFormat);
        if (word.size() >= 3 && full.startsWith(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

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

QDate readRaceDate(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QDate iso = QDate::fromString(trimmed, Qt::ISODate);
    if (iso.isValid())
        return iso;

    static const QRegularExpression numeric(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    if (const QRegularExpressionMatch m = numeric.match(trimmed); m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());

    // Words and numbers, separated by blanks and commas.
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    QStringList parts = trimmed.split(separators, Qt::SkipEmptyParts);
    if (!parts.isEmpty() && isWeekday(parts.first()) && monthNumber(parts.first()) == 0)
        parts.removeFirst();
    if (parts.size() != 3)
        return {};
    static const QRegularExpression digits(QStringLiteral("^\\d{1,4}$"));
    const auto number = [](const QString& s) { return digits.match(s).hasMatch() ? s.toInt() : 0; };
    int month = monthNumber(parts.at(0));
    int day = number(parts.at(1));
    if (month == 0) { // "18 February 1996"
        day = number(parts.at(0));
        month = monthNumber(parts.at(1));
    }
    if (parts.at(2).size() != 4)
        return {};
    const int year = number(parts.at(2));
    if (month == 0 || day == 0 || year == 0)
        return {};
    return QDate(year, month, day);
}

ScheduleDialog::ScheduleDialog(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | SetupTitleBar)
    , context_(context)
    , frame_(new Frame3D(QString(), this))
    , tracksCaption_(new Panel3D(QStringLiteral("Races"), frame_))
    , tracks_(new QListWidget(frame_))
    , datesCaption_(new Panel3D(QStringLiteral("Races Dates"), frame_))
    , dates_(new QListWidget(frame_))
    , nameCaption_(new Panel3D(QStringLiteral("Name Of Race"), frame_))
    , nameInput_(new QLineEdit(frame_))
    , dateCaption_(new Panel3D(QStringLiteral("Date of Race"), frame_))
    , dateInput_(new QLabel(frame_))
    , scrollDate_(new QScrollBar(Qt::Horizontal, frame_))
    , yearCaption_(new QLabel(QStringLiteral("Year"), frame_))
    , lblYear_(new QLabel(frame_))
    , spinYear_(new SpinButton(Qt::Vertical, frame_))
    , countCaption_(new Panel3D(QStringLiteral("Number Of Races"), frame_))
    , countPanel_(new Panel3D(QString(), frame_, Panel3D::Bevel::Inset))
    , addButton_(new PictureButton(QStringLiteral("Add"), QIcon(), frame_))
    , editButton_(new PictureButton(QStringLiteral("Edit"), QIcon(), frame_))
    , deleteButton_(new PictureButton(QStringLiteral("Delete"), QIcon(), frame_))
    , okButton_(pictureButton(QStringLiteral("OK"), QStyle::SP_DialogOkButton, frame_))
    , cancelButton_(
          pictureButton(QStringLiteral("Cancel"), QStyle::SP_DialogCancelButton, frame_)) {
    setObjectName(QStringLiteral("Schedule"));
    setWindowTitle(QStringLiteral("Schedule"));
    sizeWindowTwips(this, 7320, 5940);

    frame_->setObjectName(QStringLiteral("Frame3D1"));
    tracksCaption_->setObjectName(QStringLiteral("SSPanel2"));
    tracks_->setObjectName(QStringLiteral("lstTracks"));
    datesCaption_->setObjectName(QStringLiteral("SSPanel3"));
    dates_->setObjectName(QStringLiteral("lstDates"));
    nameCaption_->setObjectName(QStringLiteral("Panel3D4"));
    nameInput_->setObjectName(QStringLiteral("nameInput"));
    dateCaption_->setObjectName(QStringLiteral("SSPanel1"));
    dateInput_->setObjectName(QStringLiteral("dateInput"));
    scrollDate_->setObjectName(QStringLiteral("scrollDate"));
    yearCaption_->setObjectName(QStringLiteral("Label3"));
    lblYear_->setObjectName(QStringLiteral("lblYear"));
    spinYear_->setObjectName(QStringLiteral("spinYear"));
    countCaption_->setObjectName(QStringLiteral("Panel3D2"));
    countPanel_->setObjectName(QStringLiteral("nofrPanel"));
    addButton_->setObjectName(QStringLiteral("cmdAdd"));
    editButton_->setObjectName(QStringLiteral("cmdEdit"));
    deleteButton_->setObjectName(QStringLiteral("cmdDelete"));
    okButton_->setObjectName(QStringLiteral("cmdOK"));
    cancelButton_->setObjectName(QStringLiteral("cmdCancel"));

    placeTwips(frame_, 60, 0, 7080, 5460);
    placeTwips(tracksCaption_, 180, 240, 2700, 330);
    placeTwips(datesCaption_, 2940, 240, 2700, 330);
    placeTwips(tracks_, 180, 600, 2700, 2880);
    placeTwips(dates_, 2940, 600, 2700, 2880);
    placeTwips(addButton_, 5820, 240, 1080, 420);
    placeTwips(editButton_, 5820, 720, 1080, 420);
    placeTwips(deleteButton_, 5820, 1200, 1080, 420);
    placeTwips(okButton_, 5820, 1980, 1080, 660);
    placeTwips(cancelButton_, 5820, 2820, 1080, 660);
    placeTwips(nameCaption_, 180, 3660, 2700, 330);
    placeTwips(dateCaption_, 2940, 3660, 2700, 330);
    placeTwips(nameInput_, 180, 4020, 2700, 345);
    placeTwips(dateInput_, 2940, 4020, 2700, 345);
    placeTwips(scrollDate_, 2940, 4440, 2700, 255);
    placeTwips(countCaption_, 180, 4920, 1860, 360);
    placeTwips(countPanel_, 2100, 4920, 780, 360);
    placeTwips(yearCaption_, 2940, 4920, 540, 360);
    placeTwips(lblYear_, 3480, 4920, 900, 360);
    placeTwips(spinYear_, 4440, 4860, 300, 480);

    yearCaption_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    showAsDisplay(dateInput_);
    showAsDisplay(lblYear_);

    // The two lists are one table: same rows, same row height, no horizontal
    // scrolling that could shift one list against the other.
    for (QListWidget* list : {tracks_, dates_}) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        list->setUniformItemSizes(true);
        list->setTextElideMode(Qt::ElideRight);
    }
    connect(tracks_, &QListWidget::currentRowChanged, this, &ScheduleDialog::selectRow);
    connect(dates_, &QListWidget::currentRowChanged, this, &ScheduleDialog::selectRow);
    connect(tracks_, &QListWidget::itemDoubleClicked, this, &ScheduleDialog::onEdit);
    connect(dates_, &QListWidget::itemDoubleClicked, this, &ScheduleDialog::onEdit);
    connect(tracks_->verticalScrollBar(), &QScrollBar::valueChanged, dates_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(dates_->verticalScrollBar(), &QScrollBar::valueChanged, tracks_->verticalScrollBar(),
            &QScrollBar::setValue);

    scrollDate_->setRange(0, 366);
    scrollDate_->setSingleStep(1);
    scrollDate_->setPageStep(7);
    // Reachable by Tab, Right and Up moving to later days (a horizontal scroll
    // bar inverts its keys by default); a click leaves the focus in the name box.
    scrollDate_->setFocusPolicy(Qt::TabFocus);
    scrollDate_->setInvertedControls(false);
    connect(scrollDate_, &QScrollBar::valueChanged, this, &ScheduleDialog::onDaySlider);
    connect(spinYear_, &SpinButton::spinUp, this, &ScheduleDialog::onYearUp);
    connect(spinYear_, &SpinButton::spinDown, this, &ScheduleDialog::onYearDown);

    connectNameListActions(this, nameInput_,
                           {addButton_, editButton_, deleteButton_, okButton_, cancelButton_});

    onOpen();
}

void ScheduleDialog::onOpen() {
    BusyCursor busy(this);
    const PoolData& pool = context_.pool;
    season_ = pool.SeasonDate;
    if (!season_.isValid())
        season_ = QDate(QDate::currentDate().year(), 1, 1);
    showYear();
    const int count = std::clamp<int>(pool.RaceCount, 0, MaxRaces);
    for (int r = 0; r < count; ++r) {
        tracks_->addItem(pool.RaceName[static_cast<size_t>(r)]);
        const QString& text = pool.RaceDateText[static_cast<size_t>(r)];
        const QDate date = readRaceDate(text);
        dates_->addItem(date.isValid() ? formatDate(date, RaceDateFormat) : text);
    }
    scrollDate_->setValue(1);
    onDaySlider(scrollDate_->value());
    pendingEdit_ = -1;
    showCount();
    nameInput_->setFocus();
}

QStringList ScheduleDialog::raceNames() const {
    return listTexts(tracks_);
}

QStringList ScheduleDialog::raceDates() const {
    return listTexts(dates_);
}

void ScheduleDialog::selectRow(int row) {
    if (selecting_)
        return;
    selecting_ = true;
    for (QListWidget* list : {tracks_, dates_}) {
        if (row < 0) {
            list->setCurrentRow(-1);
            list->clearSelection();
        } else {
            list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        }
    }
    // Keep the rows side by side even when the new row had to be scrolled into view.
    dates_->verticalScrollBar()->setValue(tracks_->verticalScrollBar()->value());
    selecting_ = false;
}

QString ScheduleDialog::sliderDate() const {
    return formatDate(season_.addDays(scrollDate_->value()), RaceDateFormat);
}

void ScheduleDialog::onDaySlider(int days) {
    dateInput_->setText(formatDate(season_.addDays(days), RaceDateFormat));
}

void ScheduleDialog::showYear() {
    lblYear_->setText(formatDate(season_, QStringLiteral("yyyy")));
}

// The year spin changes the season's year only; the date display keeps its
// text until the slider moves.
void ScheduleDialog::onYearUp() {
    if (season_.year() < LastYear) {
        season_ = season_.addYears(1);
        showYear();
    }
}

void ScheduleDialog::onYearDown() {
    if (season_.year() > FirstYear) {
        season_ = season_.addYears(-1);
        showYear();
    }
}

void ScheduleDialog::showCount() {
    countPanel_->setText(QString::number(tracks_->count()));
}

void ScheduleDialog::onAdd() {
    const QString name = nameInput_->text();
    if (name.isEmpty())
        return;
    if (!storableText(name)) {
        context_.messages.refuse(QStringLiteral("A race name cannot contain a double quote (\")."));
        nameInput_->setFocus();
        return;
    }
    const QString date = dateInput_->text();
    if (pendingEdit_ >= 0 && pendingEdit_ < tracks_->count()) {
        // Renaming a race: no duplicate scan.
        tracks_->item(pendingEdit_)->setText(name);
        dates_->item(pendingEdit_)->setText(date);
        pendingEdit_ = -1;
        emptyAndFocus(nameInput_);
        return;
    }
    pendingEdit_ = -1;
    if (listHolds(tracks_, name)) {
        context_.messages.refuse(alreadyExistsText(name));
        emptyAndFocus(nameInput_);
        return;
    }
    if (tracks_->count() >= MaxRaces) {
        context_.messages.refuse(
            QStringLiteral("A season holds at most %1 races; no more can be added.").arg(MaxRaces));
        nameInput_->setFocus();
        return;
    }
    tracks_->addItem(name);
    dates_->addItem(date);
    tracks_->scrollToBottom();
    showCount();
    emptyAndFocus(nameInput_);
}

void ScheduleDialog::onEdit() {
    const int row = editSelected(tracks_, nameInput_);
    if (row >= 0)
        dateInput_->setText(dates_->item(row)->text());
    pendingEdit_ = row;
}

void ScheduleDialog::onDelete() {
    const int row = selectedRow(tracks_);
    if (row < 0)
        return;
    delete tracks_->takeItem(row);
    delete dates_->takeItem(row);
    selectRow(-1);
    // The rows below moved up: a pending edit would now name another race.
    pendingEdit_ = -1;
    showCount();
    // The date display is emptied too: a race added now gets an empty date
    // unless the slider is moved first.
    dateInput_->clear();
    emptyAndFocus(nameInput_);
}

void ScheduleDialog::onOk() {
    const QStringList names = raceNames();
    const QStringList dates = raceDates();
    const WriteStatus status = writeSchedule(context_.dir, season_, names, dates);
    if (!status) {
        context_.messages.exclamation(status.message());
        return;
    }
    PoolData& pool = context_.pool;
    pool.SeasonDate = season_;
    const int count = std::min<int>(static_cast<int>(names.size()), MaxRaces);
    for (int r = 0; r < count; ++r) {
        pool.RaceName[static_cast<size_t>(r)] = names.at(r);
        pool.RaceDateText[static_cast<size_t>(r)] = dates.at(r);
    }
    pool.RaceCount = static_cast<qint16>(count);
    close();
}

void ScheduleDialog::onCancel() {
    // Nothing shared was touched while the dialog was open.
    close();
}

void showScheduleDialog(AppContext& context, QWidget* parent) {
    showSingleModeless<ScheduleDialog>(context, parent);
}

} // namespace tallomo
