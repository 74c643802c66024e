#pragma once

// The print options dialog: which report, for which race, on which printer,
// in which orientation and how many copies; Print sends one job per copy and
// Preview shows the chosen report on screen first.

#include "ui/appcontext.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QComboBox;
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
    enum Report {
        ScheduleReport,
        EntryReport,
        PredictionsReport,
        ResultsReport,
        StandingsReport,
        LinkCardsReport
    };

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

protected:
    // The arrow keys on the report options choose the report above or below.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildPrinterControls(); // the printer list, the panels and the buttons
    void connectHandlers();
    // Lists the schedule's races with `race` chosen (kept within the schedule).
    void fillRaces(int race);
    // The schedule or the whole pool was stored: the race list follows it,
    // the same race chosen while there is one.
    void followSchedule();
    int defaultRace(int report) const;
    // Shows the current printer's name and orientation, and selects its entry.
    void showCurrentPrinter();
    int selectedReport() const;
    // Whether the report has what it needs; tells the user when it has not.
    bool canPrint(int report);
    void prepareStandings(bool showProgress);
    void runReport(int report, PrinterService& printer);
    QString jobName(int report, int copy) const;
    void setInfo(const QString& text);
    // Tells what became of the jobs: the files saved, or the queue's job numbers.
    void reportOutcome(PrinterService& printers);
    // A saved PDF: its confirmation offers to open the file or show its folder.
    void offerSavedFiles(const QStringList& saved);

    AppContext& context_;
    Frame3D* frmReports = nullptr;
    // pairOption, optEntry, prdOption, rsltOption, standOption, optLinkCards
    std::array<Option3D*, 6> reportOptions_{};
    QButtonGroup* optionGroup_ = nullptr;
    bool raceChosen_ = false; // by the user, in the race list
    QComboBox* cmbRaces = nullptr;
    Panel3D* copiesPanel = nullptr;
    SpinButton* copiesSpin = nullptr;
    Frame3D* frmOrientation = nullptr;
    std::array<Option3D*, 2> optOrientation{};
    QButtonGroup* orientationGroup_ = nullptr;
    QListWidget* lstPrinters = nullptr;
    PictureButton* cmdSelect = nullptr;
    Panel3D* infoPanel = nullptr;
    QLabel* lblSelectedPrinter = nullptr;
    PictureButton* cmdPrint = nullptr;
    PictureButton* cmdPreview = nullptr;
    PictureButton* cmdCancel = nullptr;
};

} // namespace tallomo
