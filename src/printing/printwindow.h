#pragma once

// The print options dialog: which report, for which race, on which printer,
// in which orientation and how many copies; Print sends one job per copy and
// Preview shows the chosen report on screen first.

#include "core/appcontext.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;

namespace tallomo {

class Frame3D;
class Option3D;
class Panel3D;
class PictureButton;
class SpinButton;

class PrintWindow : public QDialog {
    Q_OBJECT
public:
    // The report options, in the order of their buttons.
    enum Report { ScheduleReport, EntryReport, PredictionsReport, ResultsReport, StandingsReport };

    // The context's printer service must be set.
    explicit PrintWindow(AppContext& context, QWidget* parent = nullptr);

    void onOpen();
    void onOption(int report);
    void onSpinUp();
    void onSpinDown();
    void onOrientation(int index);
    void onSelect();
    void onPrint();
    void onPreview();
    void onCancel();

    qint16 CopyCount = 1;

private:
    int selectedReport() const;
    // Whether the report has what it needs; tells the user when it has not.
    bool canPrint(int report);
    void prepareStandings(bool showProgress);
    void runReport(int report, PrinterService& printer);
    QString jobName(int report, int copy) const;
    void setInfo(const QString& text);

    AppContext& context_;
    Frame3D* frame_;
    std::array<Option3D*, 5> options_{};
    QButtonGroup* optionGroup_;
    QComboBox* cmbRaces_;
    Panel3D* copiesPanel_;
    SpinButton* copiesSpin_;
    Frame3D* orientationFrame_;
    std::array<Option3D*, 2> optOrientation_{};
    QButtonGroup* orientationGroup_;
    QListWidget* lstPrinters_;
    PictureButton* cmdSelect_;
    Panel3D* infoPanel_;
    QLabel* lblSelectedPrinter_;
    PictureButton* cmdPrint_;
    PictureButton* cmdPreview_;
    PictureButton* cmdCancel_;
};

} // namespace tallomo
