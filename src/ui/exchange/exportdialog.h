#pragma once

// The Export dialog: what to export (standings, picks, results, schedule),
// which race, CSV or HTML, the CSV's delimiter and decimal separator (the
// system locale's choice preselected), and then the file through the file
// chooser. The pool is only read; a file is written whole or not at all.

#include "exchange/exports.h"
#include "ui/appcontext.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tallomo {

class ExportDialog final : public QDialog {
    Q_OBJECT
public:
    explicit ExportDialog(AppContext& context, QWidget* parent = nullptr);

    // The choice the controls show.
    ExportRequest request() const;

    void onKindChanged();
    void onFormatChanged();
    void onExport();
    void onCancel();

private:
    void buildControls();
    void fillRaces();
    // The schedule or the results were stored: the race list follows them,
    // the same race chosen while it is listed.
    void followPool();

    AppContext& context_;
    QLabel* lblKind = nullptr;
    QComboBox* cboKind = nullptr;
    QLabel* lblRace = nullptr;
    QComboBox* cboRace = nullptr;
    QRadioButton* optCsv = nullptr;
    QRadioButton* optHtml = nullptr;
    QLabel* lblDelimiter = nullptr;
    QComboBox* cboDelimiter = nullptr;
    QCheckBox* chkDecimalComma = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdCancel = nullptr;
};

void showExportDialog(AppContext& context, QWidget* parent); // modal

} // namespace tallomo
