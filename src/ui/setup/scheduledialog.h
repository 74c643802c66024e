#pragma once

// The race schedule dialog (`Schedule`): the season year and, in schedule
// order, each race's name and date, shown as two lists that behave as one
// table. The dialog edits its own copy; only OK stores the schedule, so Cancel
// (or a failed store) leaves the schedule exactly as it was at Open. Every row
// remembers the position its race held, so that OK moves the race's results
// and picks along with it.

#include "core/poolchanges.h"
#include "setupwindow.h"

#include <QDate>
#include <QDialog>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QTime>

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollBar;

namespace tallomo {

class Frame3D;
class Panel3D;
class PictureButton;
class SpinButton;

// The form every race date is shown in: "Sunday, Feb 18 1996".
inline const QString RaceDateFormat = QStringLiteral("dddd, mmm d yyyy");

class ScheduleDialog final : public SetupWindow<QDialog> {
    Q_OBJECT
public:
    explicit ScheduleDialog(AppContext& context, QWidget* parent = nullptr);

    // One handler per user action.
    void onAdd();
    void onEdit();
    void onDelete();
    void onOk();
    void onDaySlider(int days);
    void onYearUp();
    void onYearDown();
    // A date chosen in the date box (typed, or picked in its calendar).
    void onDateChosen(const QDate& date);

    QDate seasonDate() const { return season_; }
    // The row Add will replace, -1 when no edit is pending.
    int pendingEdit() const { return pendingEdit_; }
    QStringList raceNames() const;
    QStringList raceDates() const;

protected:
    // The year box takes typed digits: four of them make the season's year.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void nameControls();
    void joinLists();
    void onOpen();
    void showCount();
    void showYear();
    void moveYear(int years);
    void showDate(const QDate& date);
    void selectRow(int row);
    void alignRows();
    bool mayDelete(int row);
    // Whether OK may delete what was stored for a deleted race after the user
    // agreed to delete it (results or picks stored elsewhere); asks when so.
    bool mayDeleteStoredMeanwhile();
    bool changed() const override;
    void keepEditing() override;
    // The schedule was stored elsewhere: an untouched window shows it; one
    // with edits can no longer store them.
    void followSchedule();

    QDate season_;
    // The date of the race being entered, as dateInput shows it; invalid while
    // dateInput shows a stored text that is no date.
    QDate shownDate_;
    int pendingEdit_ = -1;
    bool selecting_ = false;
    // When the schedule was stored elsewhere under this window's edits.
    QTime storedElsewhere_;
    QDate seasonAtOpen_;
    QStringList namesAtOpen_;
    QStringList datesAtOpen_;
    QString typedYear_; // digits typed on the year box so far
    // Each stored race deleted in the dialog, by its position, with its name
    // and what it held when the user deleted it.
    QMap<int, QPair<QString, RaceContents>> deleted_;

    Frame3D* frmSchedule = nullptr;
    Panel3D* pnlRacesCaption = nullptr;
    QListWidget* lstTracks = nullptr;
    Panel3D* pnlDatesCaption = nullptr;
    QListWidget* lstDates = nullptr;
    Panel3D* pnlNameCaption = nullptr;
    QLineEdit* nameInput = nullptr;
    Panel3D* pnlDateCaption = nullptr;
    QLabel* dateInput = nullptr;
    QScrollBar* scrollDate = nullptr;
    // Beside the day slider: the same date, typed or picked in a calendar.
    QDateEdit* dtpRaceDate = nullptr;
    QLabel* lblYearCaption = nullptr;
    QLabel* lblYear = nullptr;
    SpinButton* spinYear = nullptr;
    Panel3D* pnlCountCaption = nullptr;
    Panel3D* nofrPanel = nullptr;
    PictureButton* cmdAdd = nullptr;
    PictureButton* cmdEdit = nullptr;
    PictureButton* cmdDelete = nullptr;
    PictureButton* cmdOK = nullptr;
    PictureButton* cmdCancel = nullptr;
};

} // namespace tallomo
