#pragma once

// Import Picks: reads a CSV file of members' picks, shows every row with its
// outcome (the member, the race, what changes, the problems) and a check box
// for each of the file's columns (untick one to ignore it), and stores the
// picks only when the user confirms, all in one commit. Picks for a race
// that already has results are stored only after a question naming the race
// and how many members' standings change.

#include "exchange/picksimport.h"
#include "ui/appcontext.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <vector>

class QBoxLayout;
class QCheckBox;
class QGridLayout;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace tallomo {

// Adds "Import Picks…" (object name mnuImportPicks) to the File menu; `window`
// parents the dialog it opens.
QAction* addImportPicksAction(QMenu* menu, AppContext& context, QWidget* window);

class ImportDialog : public QDialog {
    Q_OBJECT

public:
    explicit ImportDialog(AppContext& context, QWidget* parent = nullptr);

    // Reads the file and shows its rows; false when it cannot be read.
    bool openFile(const QString& path);

    // Handlers, one per user action.
    void onBrowse(); // choose another file
    void onRaceChosen(int index);
    void onColumnToggled(); // a column's check box ticked or unticked
    void onImport();
    void onCancel();

    const PicksImport& import() const { return import_; }

    QLineEdit* txtFile = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QComboBox* lstRace = nullptr;
    QTableWidget* grdRows = nullptr;
    // Under the table: the whole text of the row chosen in it.
    QLabel* lblRowText = nullptr;
    QLabel* lblSummary = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdCancel = nullptr;
    // One per column of the file, in its order (chkColumn0, chkColumn1, ...).
    std::vector<QCheckBox*> chkColumn;

private:
    void buildFileRow(QBoxLayout* layout);
    void buildTable(QBoxLayout* layout);
    void buildColumns(QBoxLayout* layout);
    // One check box per column of the file just opened.
    void fillColumns();
    // Each box as the last reading used its column.
    void showColumns();
    // The headings of the unticked columns.
    QStringList ignoredHeadings() const;
    void buildButtons(QBoxLayout* layout);
    // The race rows without a Race column are for; -1 to take the file's.
    int chosenRace() const;
    void readAgain();
    void showRows();
    void addTableRow(const QStringList& cells, bool problem);
    void showRowText(int row);

    AppContext& context_;
    QString path_;
    QByteArray bytes_;
    PicksImport import_;
    QGridLayout* columnGrid_ = nullptr;
};

} // namespace tallomo
