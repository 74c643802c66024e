/*
 * Checks a file of picks against the pool, shows the outcome row by row and stores the picks on
 * confirmation. openFile keeps the file's bytes; a new race, a toggled column or a stored change
 * then goes through readAgain, which reads those bytes anew and redraws the columns, the table,
 * the summary and the Import button. import_ holds the latest reading, and onImport stores that.
 * The column boxes work both ways: ignoredHeadings carries the unticked ones into the next
 * reading, and showColumns shows how that reading used each column. Nothing is stored while the
 * reading has a problem.
 */
#include "importdialog.h"

#include "core/pooleditor.h"
#include "exchange/entrytemplate.h"
#include "exchange/racedimpact.h"
#include "platform/accessiblenames.h"
#include "platform/busycursor.h"
#include "platform/filechooser.h"
#include "platform/messageservice.h"
#include "ui/windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tallomo {

namespace {

// The file to import, asked through the context's chooser; empty when the
// user cancels, and when there is nobody to ask.
QString chooseFile(AppContext& context, QWidget* parent, const QString& startDir) {
    if (!context.fileChooser)
        return QString();
    return context.fileChooser->openFileName(
        parent, QStringLiteral("Import Picks"), startDir,
        QStringLiteral("CSV files (*.csv *.txt);;All files (*)"));
}

// The order is shared by the header labels in buildTable and the cell lists in showRows, so a
// column moved here must be moved in both.
enum Column { LineColumn, MemberColumn, RaceColumn, ChangesColumn, ProblemsColumn, ColumnCount };

// A problem without its "line 7, " prefix: the table shows the line itself.
QString withoutLine(const QString& problem) {
    static const QRegularExpression prefix(QStringLiteral("^line \\d+(, |: )"));
    return QString(problem).remove(prefix);
}

// The text of the Changes cell. A row with a problem leaves it empty, because its Problems cell
// does the talking. Changes are joined by semicolons and warnings follow after a space: changes A
// and B with warning W, for member and race with nothing stored, read "New picks: A; B W".
QString changesText(const ImportRow& row) {
    if (!row.good())
        return QString();
    if (row.changes.isEmpty())
        return QStringLiteral("No change: stored already");
    QString list = row.changes.join(QStringLiteral("; "));
    for (const QString& warning : row.warnings)
        list += QLatin1Char(' ') + warning;
    return row.replacesPicks ? QStringLiteral("Replaces stored picks: ") + list
                             : QStringLiteral("New picks: ") + list;
}

} // namespace

// The build functions run in the order in which their parts stand from top to bottom. The handlers
// are connected once the controls exist, and the last call draws the state without a file: a
// prompt to choose one.
ImportDialog::ImportDialog(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , context_(context) {
    setObjectName(QStringLiteral("ImportPicks"));
    setWindowTitle(QStringLiteral("Import Picks"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    buildFileRow(layout);
    buildColumns(layout);
    buildTable(layout);
    buildButtons(layout);
    resize(820, 420);

    connect(cmdBrowse, &QPushButton::clicked, this, &ImportDialog::onBrowse);
    // activated is sent for a choice by the user and not for setCurrentIndex, so openFile can set
    // the race without starting a reading of its own through onRaceChosen.
    connect(lstRace, qOverload<int>(&QComboBox::activated), this, &ImportDialog::onRaceChosen);
    connect(cmdImport, &QPushButton::clicked, this, &ImportDialog::onImport);
    connect(cmdCancel, &QPushButton::clicked, this, &ImportDialog::onCancel);
    // Whatever is stored meanwhile, the rows are checked against the pool again
    // (once for an import of many members).
    if (context_.changes)
        onEveryChangeLater(context_.changes->announcer(), this, [this] { readAgain(); });
    showRows();
}

void ImportDialog::buildFileRow(QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    txtFile = new QLineEdit(this);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    txtFile->setReadOnly(true);
    cmdBrowse = new QPushButton(QStringLiteral("Choose File…"), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    lstRace = new QComboBox(this);
    lstRace->setObjectName(QStringLiteral("lstRace"));
    // The item data is what chosenRace returns: -1 leaves the race to the file, other values are
    // zero-based race indexes. The text counts from one, so index 0 is shown as "1 - " and the
    // race's name.
    lstRace->addItem(QStringLiteral("Race as in the file"), -1);
    for (int r = 0; r < context_.pool.RaceCount; ++r)
        lstRace->addItem(QStringLiteral("%1 - %2").arg(r + 1).arg(
                             context_.pool.RaceName[static_cast<size_t>(r)]),
                         r);
    auto* fileLabel = new QLabel(QStringLiteral("&File"), this);
    fileLabel->setBuddy(txtFile);
    auto* raceLabel = new QLabel(QStringLiteral("&Race"), this);
    raceLabel->setBuddy(lstRace);
    row->addWidget(fileLabel);
    row->addWidget(txtFile, 1);
    row->addWidget(cmdBrowse);
    row->addSpacing(12);
    row->addWidget(raceLabel);
    row->addWidget(lstRace);
}

// The boxes depend on the file, so only their empty grid is made here and fillColumns fills it
// later. The area is limited in height and scrolls, which keeps a file with many columns from
// squeezing out the table.
void ImportDialog::buildColumns(QBoxLayout* layout) {
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("fraColumns"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setMaximumHeight(96);
    auto* inside = new QWidget(area);
    columnGrid_ = new QGridLayout(inside);
    columnGrid_->setContentsMargins(0, 0, 0, 0);
    area->setWidget(inside);
    auto* label = new QLabel(QStringLiteral("Columns read (untick one to ignore it):"), this);
    nameByCaption(area, label);
    layout->addWidget(label);
    layout->addWidget(area);
}

// Runs once per opened file. Readings after that keep the boxes and call showColumns alone, since
// new boxes would lose the user's ticks. Deleting a box also takes it out of the grid.
void ImportDialog::fillColumns() {
    for (QCheckBox* box : chkColumn)
        delete box;
    chkColumn.clear();
    // Boxes run left to right, four to a row: column 5 lands in grid row 5 / 4 = 1, grid column 5
    // % 4 = 1.
    constexpr int PerRow = 4;
    for (int c = 0; c < import_.columns.size(); ++c) {
        const ImportColumn& column = import_.columns[c];
        auto* box = new QCheckBox(column.heading.isEmpty() ? QStringLiteral("(no heading)")
                                                           : column.heading,
                                  columnGrid_->parentWidget());
        box->setObjectName(QStringLiteral("chkColumn%1").arg(c));
        // Set before toggled is connected, so filling the boxes starts no reading. A refused
        // column starts ticked and stays a problem until the user unticks it.
        box->setChecked(column.use != ColumnUse::Skipped);
        columnGrid_->addWidget(box, c / PerRow, c % PerRow);
        connect(box, &QCheckBox::toggled, this, &ImportDialog::onColumnToggled);
        chkColumn.push_back(box);
    }
    showColumns();
}

// Changes the look of the boxes but not their ticks, which belong to the user. Setting a tick here
// would send toggled and start another reading from within readAgain.
void ImportDialog::showColumns() {
    for (std::size_t c = 0; c < chkColumn.size(); ++c) {
        QCheckBox* box = chkColumn[c];
        // A box without a matching column in the latest reading counts as skipped, which keeps the
        // index within range.
        const ColumnUse use = c < static_cast<std::size_t>(import_.columns.size())
                                  ? import_.columns[static_cast<int>(c)].use
                                  : ColumnUse::Skipped;
        // A column that is no pick is never read; one Tallomo cannot read is a
        // problem until it is unticked.
        box->setEnabled(use != ColumnUse::Skipped);
        box->setToolTip(use == ColumnUse::Skipped
                            ? QStringLiteral("Not a pick: Tallomo does not read this column.")
                        : use == ColumnUse::Refused
                            ? QStringLiteral("Tallomo cannot read this column; untick it to "
                                             "import the others.")
                            : QString());
        box->setStyleSheet(use == ColumnUse::Refused ? QStringLiteral("color: #a01010")
                                                     : QString());
    }
}

// Box c stands for column c of the latest reading. Disabled boxes are passed over although they
// are unticked: their columns are not picks, so there is nothing for the user to ignore.
QStringList ImportDialog::ignoredHeadings() const {
    QStringList headings;
    for (std::size_t c = 0; c < chkColumn.size(); ++c)
        if (chkColumn[c]->isEnabled() && !chkColumn[c]->isChecked() &&
            c < static_cast<std::size_t>(import_.columns.size()))
            headings.append(import_.columns[static_cast<int>(c)].heading);
    return headings;
}

void ImportDialog::onColumnToggled() {
    readAgain();
}

void ImportDialog::buildTable(QBoxLayout* layout) {
    grdRows = new QTableWidget(0, ColumnCount, this);
    grdRows->setObjectName(QStringLiteral("grdRows"));
    grdRows->setAccessibleName(QStringLiteral("Rows of the file"));
    grdRows->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("Member"),
                                        QStringLiteral("Race"), QStringLiteral("Changes"),
                                        QStringLiteral("Problems")});
    grdRows->verticalHeader()->hide();
    grdRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One line a row, a long text shortened; each cell's tool tip, and the
    // line under the table for the row chosen, hold its whole text.
    grdRows->setWordWrap(false);
    // Fixed row heights go with the single-line text: each row is one line of the table's font
    // plus 8 pixels, however long its cells are.
    grdRows->setTextElideMode(Qt::ElideRight);
    grdRows->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdRows->verticalHeader()->setDefaultSectionSize(grdRows->fontMetrics().lineSpacing() + 8);
    // Line, member and race fit their text; the changes and the problems share the rest.
    QHeaderView* header = grdRows->horizontalHeader();
    for (int c : {LineColumn, MemberColumn, RaceColumn})
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ChangesColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(ProblemsColumn, QHeaderView::Stretch);
    layout->addWidget(grdRows, 1);
    lblRowText = new QLabel(this);
    lblRowText->setObjectName(QStringLiteral("lblRowText"));
    lblRowText->setWordWrap(true);
    // The row's text can hold words from the file, so it is shown as typed and not interpreted as
    // markup.
    lblRowText->setTextFormat(Qt::PlainText);
    lblRowText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblRowText);
    // Of the signal's four numbers only the first, the current row, is taken. It is -1 when no
    // cell is current, and showRowText then hides the label.
    connect(grdRows, &QTableWidget::currentCellChanged, this,
            [this](int row) { showRowText(row); });
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    layout->addWidget(lblSummary);
}

void ImportDialog::buildButtons(QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    cmdImport = new QPushButton(QStringLiteral("&Import"), this);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    row->addStretch(1);
    row->addWidget(cmdImport);
    row->addWidget(cmdCancel);
}

// When the file cannot be read, the function returns before changing anything, so a file opened
// earlier stays in the dialog with its rows.
bool ImportDialog::openFile(const QString& path) {
    const Result<QByteArray> file = readPicksFile(path);
    if (!file) {
        context_.messages.exclamation(QStringLiteral("The file %1 cannot be read: %2.")
                                          .arg(QDir::toNativeSeparators(path), file.message));
        return false;
    }
    path_ = path;
    bytes_ = file.value;
    txtFile->setText(QDir::toNativeSeparators(path));
    // The race goes back to "as in the file", and the first reading ignores no headings: the boxes
    // still on show belong to the file before.
    lstRace->setCurrentIndex(0);
    import_ = readPicksImport(bytes_, context_.pool, -1);
    // Must come before readAgain, which asks these boxes for the ignored headings.
    fillColumns();
    // A file without a Race column is most likely for the race members pick next.
    if (!import_.hasRaceColumn && context_.pool.RaceCount > 0) {
        // Setting the index from code does not reach onRaceChosen, so the second reading, now with
        // the race, is started by hand. The first one was needed to learn whether the file has a
        // Race column.
        lstRace->setCurrentIndex(lstRace->findData(nextRaceToPick(context_.pool)));
        readAgain();
    } else {
        showRows();
    }
    return true;
}

int ImportDialog::chosenRace() const {
    return lstRace->currentData().toInt();
}

// Reads the bytes kept by openFile and not the file on disk, so an edit to the file shows only
// after it is opened again. ignoredHeadings is evaluated before import_ is replaced, and so still
// matches the boxes to the reading they were drawn from. Before a file is opened, only the redraw
// happens.
void ImportDialog::readAgain() {
    if (!path_.isEmpty())
        import_ = readPicksImport(bytes_, context_.pool, chosenRace(), ignoredHeadings());
    showColumns();
    showRows();
}

// Appends one row. A list shorter than the columns is allowed, since value() gives an empty string
// past its end. The table owns the items once they are set.
void ImportDialog::addTableRow(const QStringList& cells, bool problem) {
    const int r = grdRows->rowCount();
    grdRows->insertRow(r);
    for (int c = 0; c < ColumnCount; ++c) {
        auto* item = new QTableWidgetItem(cells.value(c));
        item->setToolTip(cells.value(c));
        if (problem && c == ProblemsColumn)
            item->setForeground(QColor(0xA0, 0x10, 0x10));
        grdRows->setItem(r, c, item);
    }
}

// Draws the whole of import_ anew: first the problems of the file as a whole, with only the
// Problems cell filled, then one table row per row read. The summary and the Import button are set
// here too, so they cannot differ from the rows.
void ImportDialog::showRows() {
    grdRows->setRowCount(0);
    for (const QString& problem : import_.fileProblems)
        addTableRow({QString(), QString(), QString(), QString(), problem}, true);
    const PoolData& pool = context_.pool;
    for (const ImportRow& row : import_.rows) {
        // A negative index means the row was matched to no member; the file's own text is shown so
        // the user can find the entry.
        const QString member =
            row.member >= 0 ? pool.MemberName[static_cast<size_t>(row.member)] : row.memberText;
        const QString race = row.race >= 0 ? QStringLiteral("%1 - %2")
                                                 .arg(row.race + 1)
                                                 .arg(pool.RaceName[static_cast<size_t>(row.race)])
                                           : QString();
        QStringList problems;
        for (const QString& problem : row.problems)
            problems.append(withoutLine(problem));
        addTableRow({QString::number(row.line), member, race, changesText(row),
                     problems.join(QStringLiteral("; "))},
                    !row.good());
    }

    // The first row with a problem is the one to read first.
    int first = -1;
    // The loop ends at the first filled Problems cell. Without one, first stays -1 and the label
    // under the table is hidden.
    for (int r = 0; r < grdRows->rowCount() && first < 0; ++r)
        if (grdRows->item(r, ProblemsColumn) && !grdRows->item(r, ProblemsColumn)->text().isEmpty())
            first = r;
    showRowText(first);

    const qsizetype changed = import_.changedPicks().size();
    const qsizetype problems = import_.problems().size();
    // The order of the cases matters: problems are named before the count of changes, because a
    // single one blocks the import of all rows. With 2 problems and 30 changed picks the line
    // speaks of the 2 problems.
    if (path_.isEmpty())
        lblSummary->setText(QStringLiteral("Choose a CSV file of picks."));
    else if (problems > 0)
        lblSummary->setText(
            QStringLiteral("%1: nothing can be imported until the file is corrected.")
                .arg(problems == 1 ? QStringLiteral("1 problem")
                                   : QStringLiteral("%1 problems").arg(problems)));
    else if (changed == 0)
        lblSummary->setText(import_.countText() +
                            QStringLiteral(": every one is stored already, nothing changes."));
    else
        lblSummary->setText(
            import_.countText() +
            QStringLiteral(": %1 change what is stored. Import stores them.").arg(changed));
    // The ignored columns are added as a sentence of their own, with a capital and a full stop.
    // The check for an empty text must come first, as at(0) needs a character.
    if (const QString ignored = import_.ignoredText(); !path_.isEmpty() && !ignored.isEmpty())
        lblSummary->setText(lblSummary->text() + QLatin1Char(' ') + ignored.at(0).toUpper() +
                            ignored.mid(1) + QLatin1Char('.'));
    // The picks go in together or not at all, so one problem disables the button, and so does a
    // file that would change nothing.
    cmdImport->setEnabled(problems == 0 && changed > 0);
}

// "Line 4: Member: ... Problems: ...", the row's cells that hold text.
void ImportDialog::showRowText(int row) {
    // A row of -1 fails the loop's condition at once, leaves no parts and so hides the label.
    QStringList parts;
    for (int c = 0; row >= 0 && c < ColumnCount; ++c) {
        const QTableWidgetItem* item = grdRows->item(row, c);
        if (item && !item->text().isEmpty())
            parts << grdRows->horizontalHeaderItem(c)->text() + QStringLiteral(": ") + item->text();
    }
    lblRowText->setText(parts.join(QLatin1Char('\n')));
    lblRowText->setVisible(!parts.isEmpty());
}

// The chooser starts in the folder of the current file, or in the pool's folder before the first.
// Cancelling keeps the current file and its rows.
void ImportDialog::onBrowse() {
    const QString start = path_.isEmpty() ? context_.dir : QFileInfo(path_).absolutePath();
    const QString path = chooseFile(context_, this, start);
    if (!path.isEmpty())
        openFile(path);
}

void ImportDialog::onRaceChosen(int) {
    readAgain();
}

void ImportDialog::onImport() {
    // The handler is public and can be called without the button, so it does not rely on the
    // button being disabled.
    if (!import_.good())
        return;
    // Picks of a race with results change standings already shown and printed.
    if (const RacedImpact raced = racedImpact(context_.pool, import_); raced.any()) {
        // Asked before anything is stored, so a No leaves both the pool and the dialog as they
        // were.
        const QString text = raced.text(context_.pool);
        if (!context_.messages.question(text.at(0).toUpper() + text.mid(1) +
                                        QStringLiteral(".\n\nImport the picks anyway?")))
            return;
    }
    ChangeOutcome outcome;
    if (!context_.changes) {
        // The pool's folder carries its lock and read-only state; without it
        // nothing may be stored, as in the entry window.
        outcome.ok = false;
        outcome.message = QStringLiteral("The pool's folder is not open; nothing was saved.");
    } else {
        // The block ends the busy cursor before any message is shown.
        BusyCursor busy(this);
        outcome = storePicksImport(*context_.changes, import_);
    }
    if (!outcome.ok) {
        context_.messages.exclamation(outcome.message);
        readAgain(); // memory is as it was; show the rows against it again
        return;
    }
    // The text is complete before the message opens, so a reading started by the stored picks
    // while it is on screen cannot alter it.
    context_.messages.information(import_.importedText() + QLatin1Char('.'));
    accept();
}

void ImportDialog::onCancel() {
    reject();
}

QAction* addImportPicksAction(QMenu* menu, AppContext& context, QWidget* window) {
    QAction* action = menu->addAction(QStringLiteral("&Import Picks…"));
    action->setObjectName(QStringLiteral("mnuImportPicks"));
    // The context is held by reference and must outlive the action. The window is the connection's
    // receiver, so the connection ends with it.
    QObject::connect(action, &QAction::triggered, window,
                     [&context, window]() { showImportPicksDialog(context, window); });
    return action;
}

// The chooser comes up first, over the parent, because the dialog is not yet visible. The dialog
// appears only for a file that was read; after a failure openFile has already given its message.
void showImportPicksDialog(AppContext& context, QWidget* parent) {
    ImportDialog dialog(context, parent);
    const QString path = chooseFile(context, parent, context.dir);
    if (path.isEmpty() || !dialog.openFile(path))
        return;
    dialog.exec();
}

} // namespace tallomo
