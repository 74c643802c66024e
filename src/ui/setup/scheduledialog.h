#pragma once

// The race schedule dialog (`Schedule`): the season year and, in schedule
// order, each race's name and date, shown as two lists that behave as one
// table. The dialog edits its own copy; only OK stores the schedule in
// schedule.dat and the shared schedule, so Cancel (or a failed write) leaves
// the schedule exactly as it was at Open.

#include "core/appcontext.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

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

// Reads a race date text: "Sunday, Feb 18 1996", "Feb 18, 1996", "18 February 1996",
// "2/18/1996" or "1996-02-18" (English names, any letter case; a weekday in
// front is ignored). An invalid date when the text is none of these.
QDate readRaceDate(const QString& text);

class ScheduleDialog final : public QWidget {
    Q_OBJECT
public:
    explicit ScheduleDialog(AppContext& context, QWidget* parent = nullptr);

    // One handler per user action.
    void onAdd();
    void onEdit();
    void onDelete();
    void onOk();
    void onCancel();
    void onDaySlider(int days);
    void onYearUp();
    void onYearDown();

    QDate seasonDate() const { return season_; }
    // The row Add will replace, -1 when no edit is pending.
    int pendingEdit() const { return pendingEdit_; }
    QStringList raceNames() const;
    QStringList raceDates() const;

private:
    void onOpen();
    void showCount();
    void showYear();
    void selectRow(int row);
    QString sliderDate() const;

    AppContext& context_;
    QDate season_;
    int pendingEdit_ = -1;
    bool selecting_ = false;

    Frame3D* frame_;
    Panel3D* tracksCaption_;
    QListWidget* tracks_;
    Panel3D* datesCaption_;
    QListWidget* dates_;
    Panel3D* nameCaption_;
    QLineEdit* nameInput_;
    Panel3D* dateCaption_;
    QLabel* dateInput_;
    QScrollBar* scrollDate_;
    QLabel* yearCaption_;
    QLabel* lblYear_;
    SpinButton* spinYear_;
    Panel3D* countCaption_;
    Panel3D* countPanel_;
    PictureButton* addButton_;
    PictureButton* editButton_;
    PictureButton* deleteButton_;
    PictureButton* okButton_;
    PictureButton* cancelButton_;
};

} // namespace tallomo
