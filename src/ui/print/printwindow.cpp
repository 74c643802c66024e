/*
 * Runs the print options dialog: it collects report, race, printer, orientation and copies, then
 * draws the report on a printer or into a recorder for the preview. Printing and previewing take
 * the same path: canPrint() checks what the report needs, prepareStandings() sorts the members if
 * required, and runReport() draws on whichever printer object it is given. The report number ties
 * the code together, serving as button id, table index and switch value. Pool, standings and
 * printer service belong to the shared context, so printer and orientation choices are written
 * there at once, while the race and the copy count live in the dialog.
 */
#include "printwindow.h"

#include "core/picklinks.h"
#include "core/pooleditor.h"
#include "core/poolfolder.h"
#include "core/poolrules.h"
#include "platform/accessiblenames.h"
#include "platform/busycursor.h"
#include "platform/doclauncher.h"
#include "platform/filechooser.h"
#include "platform/messageservice.h"
#include "platform/textformat.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "previewwindow.h"
#include "printing/linkcards.h"
#include "printing/printerservice.h"
#include "printing/recordingprinter.h"
#include "printing/reports.h"
#include "scoring/standings.h"
#include "serve/picklinkmaker.h"
#include "serve/picksmemory.h"
#include "ui/readonly.h"
#include "ui/windows.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QShortcut>
#include <QStyle>

#include <algorithm>

namespace tallomo {

namespace {

// A row's place in OptionRows is its Report value: it becomes the button's id and also indexes
// ReportTitles. A new report has to take the same place in the enum and both tables.
struct OptionRow {
    const char* name;
    const char* caption;
    TwipsBox box;
};
const std::array<OptionRow, 6> OptionRows = {{
    {"pairOption", " Schedule/Driver Index", {200, 384, 2796, 252}},
    {"optEntry", " Entry Form", {200, 684, 2796, 252}},
    {"prdOption", " Predictions Listing", {200, 972, 2196, 252}},
    {"rsltOption", " Results Listing", {204, 1260, 2292, 252}},
    {"standOption", " Pool Standings", {204, 1548, 2292, 252}},
    // The members' cards for the picks page, beside the standings.
    {"optLinkCards", " Link cards", {3000, 1548, 2796, 252}},
}};

// The name becomes more than a label's tag for lblSelectPrinter: buildPrinterControls() looks that
// label up by it to name the printer list.
struct LabelRow {
    const char* name;
    const char* caption;
    Qt::Alignment alignment;
    TwipsBox box;
};
const std::array<LabelRow, 4> LabelRows = {{
    {"lblChooseOptions", "Choose Print Option(s)", Qt::AlignCenter, {120, 120, 5796, 252}},
    {"lblCopies", "Copies:", Qt::AlignLeft | Qt::AlignVCenter, {216, 2100, 732, 252}},
    {"lblSelectPrinter", "Select Printer", Qt::AlignCenter, {2880, 1872, 2028, 252}},
    {"lblCurrentPrinter", "Current Printer", Qt::AlignCenter, {1632, 3648, 2652, 252}},
}};

// The index is the button id. The printer service counts orientations from 1, so Portrait is 0
// here and 1 there, Landscape 1 here and 2 there.
const std::array<const char*, 2> OrientationCaptions = {"Portrait", "Landscape"};

// The race list stands beside the option it belongs to.
TwipsBox raceListBox(int optionTop) {
    // Only the top varies: for the entry form, at 684, the list goes to {2160, 684, 3720, 288}.
    return {2160, optionTop, 3720, 288};
}

// Used for the job names and for the message about a missing race, in the order of
// PrintWindow::Report.
const std::array<QString, 6> ReportTitles = {QStringLiteral("Schedule and Driver Index"),
                                             QStringLiteral("Entry Form"),
                                             QStringLiteral("Predictions Listing"),
                                             QStringLiteral("Results Listing"),
                                             QStringLiteral("Pool Standings"),
                                             QStringLiteral("Link cards")};

// The members' links as the picks page gives them out.
PickLinks linksOf(const AppContext& context) {
    // Loaded at each call, once for the check and again for the printing, and not kept in the
    // window. The pool's own file system is used when there is a change service, otherwise the
    // real one.
    PickLinks links;
    loadPickLinks(context.changes ? context.changes->folder().fs() : realFileSystem(), context.dir,
                  links);
    return links;
}

bool needsRace(int report) {
    // The standings are not listed although they depend on a race: they use the last race with
    // results, not the user's choice.
    return report == PrintWindow::EntryReport || report == PrintWindow::PredictionsReport ||
           report == PrintWindow::ResultsReport;
}

QIcon picture(const QString& resource, QStyle::StandardPixmap fallback, const QStyle* style) {
    // QFileInfo also understands ":/" resource paths, so a picture that was not compiled in gives
    // the style's icon instead of an empty one.
    return QFileInfo::exists(resource) ? QIcon(resource) : style->standardIcon(fallback);
}

} // namespace

PrintWindow::PrintWindow(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , context_(context) {
    setObjectName(QStringLiteral("PrintWindow"));
    setWindowTitle(readOnlyTitle(context_, QStringLiteral("Tallomo Print Options")));
    sizeWindowTwips(this, 5988, 4620);
    buildControls();

    // The window's outer size leaves the bottom of the Print and Cancel
    // buttons under the border; the client area grows to show them whole.
    QRect used;
    // Only direct children are measured, because geometry() is relative to the parent. The
    // orientation options lie inside their own frame, and their positions would be wrong here.
    for (const QWidget* control :
         frmReports->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        used |= control->geometry();
    // QRect::right() and bottom() name the last pixel inside, so 1 is added to get a width and
    // height. In twips, Print ends at 3696 + 900 = 4596 of an outer height of 4620, which leaves
    // only 24 for the border.
    const int margin = twips(60);
    // expandedTo() can only enlarge, so the window keeps at least the size set before. The frame
    // is then stretched to match.
    setFixedSize(size().expandedTo(QSize(used.right() + 1 + margin, used.bottom() + 1 + margin)));
    frmReports->setGeometry(QRect(QPoint(0, 0), size()));

    connectHandlers();
    onOpen();
}

// The labels come first, since buildPrinterControls() at the end searches for one of them among
// the frame's children.
void PrintWindow::buildControls() {
    frmReports = new Frame3D(QString(), this);
    frmReports->setObjectName(QStringLiteral("frmReports"));
    for (const LabelRow& row : LabelRows) {
        auto* label =
            placeControl<QLabel>(frmReports, row.name, row.box, QString::fromLatin1(row.caption));
        label->setAlignment(row.alignment);
    }
    optionGroup_ = new QButtonGroup(this);
    for (std::size_t i = 0; i < OptionRows.size(); ++i) {
        const OptionRow& row = OptionRows[i];
        reportOptions_[i] =
            placeControl<Option3D>(frmReports, row.name, row.box, QString::fromLatin1(row.caption));
        reportOptions_[i]->setAutoExclusive(false); // the group keeps them exclusive
        // The id equals the Report value, so idClicked and checkedId() give the report directly.
        optionGroup_->addButton(reportOptions_[i], static_cast<int>(i));
        // The filter sees the arrow keys before the button does; see eventFilter().
        reportOptions_[i]->installEventFilter(this);
    }
    // The position is provisional: onOption() moves the list beside the chosen report before
    // showing it.
    cmbRaces = placeControl<QComboBox>(frmReports, "cmbRaces", raceListBox(972));
    cmbRaces->hide();
    auto* line = placeControl<QFrame>(frmReports, "linOptions", {0, 1824, 5940, 30});
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    copiesPanel =
        placeControl<Panel3D>(frmReports, "copiesPanel", {360, 2340, 372, 252}, QString());
    copiesPanel->setBevel(Panel3D::Bevel::Inset);
    // Twice the copies panel's height, so that each arrow is big enough to hit.
    copiesSpin =
        placeControl<SpinButton>(frmReports, "copiesSpin", {360, 2580, 372, 504}, Qt::Vertical);
    frmOrientation = placeControl<Frame3D>(frmReports, "frmOrientation", {1056, 2064, 1788, 876},
                                           QStringLiteral("Orientation"));
    orientationGroup_ = new QButtonGroup(this);
    for (std::size_t i = 0; i < optOrientation.size(); ++i) {
        const QByteArray name = "optOrientation" + QByteArray::number(static_cast<int>(i));
        // The factor i + 1 puts the two options at tops 288 and 576, below the frame's caption.
        optOrientation[i] = placeControl<Option3D>(frmOrientation, name.constData(),
                                                   {192, 288 * static_cast<int>(i + 1), 1452, 252},
                                                   QString::fromLatin1(OrientationCaptions[i]));
        optOrientation[i]->setAutoExclusive(false);
        orientationGroup_->addButton(optOrientation[i], static_cast<int>(i));
    }

    buildPrinterControls();
}

void PrintWindow::buildPrinterControls() {
    lstPrinters = placeControl<QListWidget>(frmReports, "lstPrinters", {2880, 2160, 2028, 816});
    lstPrinters->setSelectionMode(QAbstractItemView::SingleSelection);
    nameByCaption(lstPrinters, frmReports->findChild<QLabel*>(QStringLiteral("lblSelectPrinter")));
    cmdSelect = placeControl<PictureButton>(frmReports, "cmdSelect", {4944, 2400, 876, 300},
                                            QStringLiteral("Select"), QIcon());
    infoPanel = placeControl<Panel3D>(frmReports, "infoPanel", {48, 3120, 5868, 492}, QString());
    // Stays hidden until Print has something to tell.
    infoPanel->hide();
    lblSelectedPrinter =
        placeControl<QLabel>(frmReports, "lblSelectedPrinter", {1632, 3984, 2652, 300});
    lblSelectedPrinter->setAlignment(Qt::AlignCenter);
    lblSelectedPrinter->setTextFormat(Qt::PlainText); // a queue's name, as CUPS gives it
    lblSelectedPrinter->setFrameStyle(QFrame::Box | QFrame::Plain);
    // A label does not fill its background by default, so without this the blue would not show and
    // the white text would be hard to read.
    lblSelectedPrinter->setAutoFillBackground(true);
    QPalette blue = lblSelectedPrinter->palette();
    blue.setColor(QPalette::Window, QColor(0, 0, 192));
    blue.setColor(QPalette::WindowText, Qt::white);
    lblSelectedPrinter->setPalette(blue);

    cmdPrint = placeControl<PictureButton>(
        frmReports, "cmdPrint", {48, 3696, 852, 900}, QStringLiteral("Print"),
        picture(QStringLiteral(":/tallomo/icons/print.svg"), QStyle::SP_DialogOkButton, style()));
    cmdPreview = placeControl<PictureButton>(
        frmReports, "cmdPreview", {924, 3696, 684, 900}, QStringLiteral("Preview"),
        style()->standardIcon(QStyle::SP_FileDialogContentsView));
    cmdPreview->setToolTip(QStringLiteral("Show the chosen report on screen, page by page"));
    cmdCancel = placeControl<PictureButton>(frmReports, "cmdCancel", {5040, 3672, 852, 900},
                                            QStringLiteral("Cancel"),
                                            style()->standardIcon(QStyle::SP_DialogCancelButton));
}

void PrintWindow::connectHandlers() {
    // idClicked follows clicks, including click() from the arrow keys, but not setChecked(). The
    // window can therefore show a state without setting off these handlers.
    connect(optionGroup_, &QButtonGroup::idClicked, this, &PrintWindow::onOption);
    connect(orientationGroup_, &QButtonGroup::idClicked, this, &PrintWindow::onOrientation);
    connect(copiesSpin, &SpinButton::spinUp, this, &PrintWindow::onSpinUp);
    connect(copiesSpin, &SpinButton::spinDown, this, &PrintWindow::onSpinDown);
    // A race the user chose stays chosen from one report to the next.
    connect(cmbRaces, &QComboBox::activated, this, [this] { raceChosen_ = true; });
    connect(cmdSelect, &QToolButton::clicked, this, &PrintWindow::onSelect);
    connect(lstPrinters, &QListWidget::itemDoubleClicked, this, &PrintWindow::onSelect);
    connect(cmdPrint, &QToolButton::clicked, this, &PrintWindow::onPrint);
    connect(cmdPreview, &QToolButton::clicked, this, &PrintWindow::onPreview);
    connect(cmdCancel, &QToolButton::clicked, this, &PrintWindow::onCancel);
    // The standings are built from the pool when printed; the race list follows the schedule.
    if (context_.changes) {
        // Without a change service there are no announcements, and the race list stays as it was
        // filled on opening.
        PoolAnnouncer& announcer = context_.changes->announcer();
        connect(&announcer, &PoolAnnouncer::scheduleChanged, this, &PrintWindow::followSchedule);
        connect(&announcer, &PoolAnnouncer::poolReloaded, this, &PrintWindow::followSchedule);
    }
}

// An index outside the schedule is pulled to its nearest end: with 10 races, 12 becomes 9 and -1
// becomes 0. With no races the list stays empty and its index is -1, which canPrint() looks for.
void PrintWindow::fillRaces(int race) {
    const PoolData& pool = context_.pool;
    const int races = raceSpan(pool);
    cmbRaces->clear();
    for (int i = 0; i < races; ++i)
        cmbRaces->addItem(pool.RaceName[static_cast<std::size_t>(i)]);
    if (races > 0)
        cmbRaces->setCurrentIndex(std::clamp(race, 0, races - 1));
}

// The race a report is printed for until the user chooses one: the entry
// form is for the coming race (the first without results, the last once the
// season is complete), the listings for the last race with results.
int PrintWindow::defaultRace(int report) const {
    const PoolData& pool = context_.pool;
    // May point one past the schedule: with 20 races and LastResultRace 19 this gives 20, and both
    // callers clamp it to 19. No results at all gives 0, the first race.
    if (report == EntryReport)
        return pool.LastResultRace < 0 ? 0 : pool.LastResultRace + 1;
    return pool.LastResultRace < 0 ? 0 : pool.LastResultRace;
}

void PrintWindow::followSchedule() {
    // The index is read before fillRaces() clears the list. The race is kept by its position, not
    // its name; if the schedule became shorter, the last race is chosen.
    fillRaces(cmbRaces->currentIndex());
}

// Called at the end of the constructor, when the controls exist. The race list is filled even
// without a printer service; the printer part is then skipped.
void PrintWindow::onOpen() {
    repaint();
    {
        BusyCursor busy(this);
        // With no report chosen yet, selectedReport() is -1 and the list starts at the last race
        // with results.
        fillRaces(defaultRace(selectedReport()));
        CopyCount = 1;
        copiesPanel->setText(QStringLiteral("1"));
    }
    PrinterService* printers = context_.printers;
    if (!printers)
        return;
    for (int i = 0; i < printers->printerCount(); ++i) {
        auto* item = new QListWidgetItem(printers->deviceName(i), lstPrinters);
        // The item carries the service's printer index, which showCurrentPrinter() and onSelect()
        // read back, so neither relies on the row number. The list owns the item.
        item->setData(Qt::UserRole, i);
    }
    showCurrentPrinter();
}

// The printer service must be set; both callers test for it first.
void PrintWindow::showCurrentPrinter() {
    PrinterService& printers = *context_.printers;
    lblSelectedPrinter->setText(printers.currentDeviceName());
    // The entry that looks selected is selected: Select works without a click.
    for (int row = 0; row < lstPrinters->count(); ++row) {
        QListWidgetItem* item = lstPrinters->item(row);
        if (item->data(Qt::UserRole).toInt() == printers.currentPrinter()) {
            lstPrinters->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
            break;
        }
    }
    // The orientation the printer keeps is the one shown.
    const int index = printers.orientation() == 2 ? 1 : 0;
    // setChecked() does not raise idClicked, so showing the orientation does not write it back to
    // the service.
    optOrientation[static_cast<std::size_t>(index)]->setChecked(true);
}

// Until the user picks a race, each report proposes its own. With LastResultRace 4, the entry form
// proposes index 5 and the listings index 4. Once raceChosen_ is set, the list keeps its race and
// only moves.
void PrintWindow::onOption(int report) {
    if (needsRace(report)) {
        const OptionRow& row = OptionRows[static_cast<std::size_t>(report)];
        const TwipsBox box = raceListBox(row.box.top);
        // The list is moved before it is shown, so it does not appear beside the previous report.
        placeTwips(cmbRaces, box.left, box.top, box.width, box.height);
        if (!raceChosen_ && cmbRaces->count() > 0)
            cmbRaces->setCurrentIndex(std::clamp(defaultRace(report), 0, cmbRaces->count() - 1));
        cmbRaces->show();
    } else {
        cmbRaces->hide();
    }
}

void PrintWindow::onSpinUp() {
    // Copies stay between 1 and 15; at either end a further click just writes the same number
    // again.
    if (CopyCount < 15)
        ++CopyCount;
    copiesPanel->setText(QString::number(CopyCount));
}

void PrintWindow::onSpinDown() {
    if (CopyCount > 1)
        --CopyCount;
    copiesPanel->setText(formatNumber(CopyCount, QStringLiteral("0")));
}

void PrintWindow::onOrientation(int index) {
    // The service counts from 1, so index 0 is stored as 1 and index 1 as 2. Other ids are
    // ignored.
    if (context_.printers && (index == 0 || index == 1))
        context_.printers->setOrientation(index + 1);
}

// Reached from the Select button and from a double click on an entry. The choice goes straight to
// the shared service, so Cancel does not undo it.
void PrintWindow::onSelect() {
    const QList<QListWidgetItem*> selected = lstPrinters->selectedItems();
    if (selected.isEmpty() || !context_.printers) {
        context_.messages.exclamation(
            QStringLiteral("Select a printer from the list before pressing Select !"),
            QStringLiteral("Select Printer !"));
        return;
    }
    PrinterService& printers = *context_.printers;
    printers.setCurrentPrinter(selected.first()->data(Qt::UserRole).toInt());
    showCurrentPrinter();
    // Stores the orientation as shown for the new printer: 2 stays 2 and any other value becomes
    // 1.
    onOrientation(printers.orientation() == 2 ? 1 : 0);
}

int PrintWindow::selectedReport() const {
    // The group returns -1 while no option is checked; callers must test for this before using the
    // value as an index.
    return optionGroup_->checkedId();
}

// Expects a real report number, not -1. The printer test comes first because both callers use the
// service without a further test once this returns true; a preview needs it too, for the printer's
// name and paper.
bool PrintWindow::canPrint(int report) {
    if (!context_.printers) {
        context_.messages.exclamation(QStringLiteral("No printer is available, so nothing can be "
                                                     "printed."));
        return false;
    }
    // An index below 0 means the race list is empty. Stopping here keeps a race of -1 away from
    // the reports that need one.
    if (needsRace(report) && cmbRaces->currentIndex() < 0) {
        context_.messages.information(
            QStringLiteral("The schedule has no races yet, so there is no race to print the %1 "
                           "for.\nAdd the races in the schedule first.")
                .arg(ReportTitles[static_cast<std::size_t>(report)]));
        return false;
    }
    // Missing links are reported before the question about the address, which would be pointless
    // with no cards to print.
    if (report == LinkCardsReport && !hasLinkCards(context_.pool, linksOf(context_))) {
        context_.messages.information(
            QStringLiteral("The members have no links to the picks page yet.\nStart the picks "
                           "page once (File > Picks Page…) to make them."));
        return false;
    }
    if (report == LinkCardsReport) {
        // Cards for this machine's own address open nowhere else.
        const QString warning =
            loopbackLinkWarning(baseUrlOf(recallPicksPage(context_.dir).options));
        // An empty warning means the address can be used as it is, and no question is asked.
        if (!warning.isEmpty() &&
            !context_.messages.question(warning + QStringLiteral("\nPrint the link cards anyway?")))
            return false;
    }
    // LastResultRace is below 0 until some race has results. runReport() passes it on as the race,
    // so the standings must not get past this point without one.
    if (report == StandingsReport && context_.pool.LastResultRace < 0) {
        context_.messages.information(
            QStringLiteral("No race has results yet, so there are no pool standings to "
                           "print.\nEnter the results of the first race first."));
        return false;
    }
    return true;
}

// Must run before runReport() prints the standings, which reads the shared result. The flag skips
// the sort when it has been done already, for instance by another window using the same context.
void PrintWindow::prepareStandings(bool showProgress) {
    if (context_.standings.StandingsBuilt != FlagFalse)
        return;
    BusyCursor busy(this);
    // Only Print asks for this message, as it has shown the panel by now; for a preview the panel
    // is left alone.
    if (showProgress)
        setInfo(QStringLiteral("Sorting pool members ..."));
    BuildStandings(context_.pool, context_.standings);
}

// Draws on whatever service it is given, the real printer or the preview's recorder, so both show
// the same report. The race may be -1 when the list is empty, but canPrint() lets that through
// only for reports that do not use it.
void PrintWindow::runReport(int report, PrinterService& printer) {
    const PoolData& pool = context_.pool;
    const auto race = static_cast<qint16>(cmbRaces->currentIndex());
    switch (report) {
    case ScheduleReport:
        PrintScheduleAndDriverIndex(pool, printer);
        break;
    case EntryReport:
        PrintEntryForm(pool, printer, race);
        break;
    case PredictionsReport:
        PrintPredictionsListing(pool, printer, race);
        break;
    case ResultsReport:
        PrintResultsListing(pool, printer, race);
        break;
    case StandingsReport:
        PrintStandings(pool, context_.standings, printer, pool.LastResultRace);
        break;
    case LinkCardsReport:
        PrintLinkCards(pool, printer, linksOf(context_),
                       baseUrlOf(recallPicksPage(context_.dir).options));
        break;
    default:
        break;
    }
}

// Race numbers are shown from 1. For index 4 with a race called Northfield, copy 2 of 3 gives
// "Entry Form - Race 5 Northfield - copy 2 of 3". onPreview() cuts the name at " - copy", so that
// wording must stay the same in both places.
QString PrintWindow::jobName(int report, int copy) const {
    QString name = ReportTitles[static_cast<std::size_t>(report)];
    int race = -1;
    if (needsRace(report))
        race = cmbRaces->currentIndex();
    else if (report == StandingsReport)
        race = context_.pool.LastResultRace;
    // Guards the index into RaceName; a report without a race keeps -1 and gets no race part.
    if (race >= 0 && race < RaceSlots) {
        name += QStringLiteral(" - Race %1 %2")
                    .arg(race + 1)
                    .arg(context_.pool.RaceName[static_cast<std::size_t>(race)]);
    }
    return name + QStringLiteral(" - copy %1 of %2").arg(copy).arg(CopyCount);
}

void PrintWindow::setInfo(const QString& text) {
    infoPanel->setText(text);
    // Painted at once, because the printing loop does not return to the event loop, where an
    // ordinary update would wait until the last copy was done.
    infoPanel->repaint();
}

void PrintWindow::onPrint() {
    const int report = selectedReport();
    // With no report chosen the check is skipped, and the method only hides the panel again at the
    // end, without a message.
    if (report >= 0 && !canPrint(report))
        return;
    infoPanel->show();
    if (report >= 0) {
        PrinterService& printers = *context_.printers;
        if (report == StandingsReport)
            prepareStandings(true);
        const QString copies = formatNumber(CopyCount, QStringLiteral("0"));
        // Each copy is drawn afresh as a job of its own, with its number in the document name.
        for (int k = 1; k <= CopyCount; ++k) {
            setInfo(QStringLiteral("Now printing copy ") + formatNumber(k, QStringLiteral("0")) +
                    QStringLiteral(" of ") + copies);
            printers.setDocumentName(jobName(report, k));
            runReport(report, printers);
            // The error is taken after each copy, and the first one ends the loop. If copy 3 of 5
            // fails, copies 4 and 5 are not tried, but reportOutcome() still tells what became of
            // copies 1 and 2.
            const QString error = printers.takeError();
            if (!error.isEmpty()) {
                infoPanel->hide();
                context_.messages.exclamation(error);
                break;
            }
        }
        reportOutcome(printers);
        return;
    }
    infoPanel->hide();
}

// Both results are fetched before anything is shown, as offerSavedFiles() may wait for the user's
// answer.
void PrintWindow::reportOutcome(PrinterService& printers) {
    const QStringList saved = printers.takeSavedFiles();
    const QString confirmation = printers.takeConfirmation();
    // The queue's job numbers stay in the panel until the next Print.
    if (!confirmation.isEmpty())
        setInfo(confirmation);
    else
        infoPanel->hide();
    offerSavedFiles(saved);
}

void PrintWindow::offerSavedFiles(const QStringList& saved) {
    if (saved.isEmpty())
        return;
    // The folder of the first file stands for all of them, in the message and when it is opened.
    const QString folder = QFileInfo(saved.first()).absolutePath();
    const QString open = QStringLiteral("Open");
    const QString show = QStringLiteral("Show in Folder");
    QString text;
    QStringList actions;
    if (saved.size() == 1) {
        text = QStringLiteral("The printout was saved as a PDF file:\n\n%1")
                   .arg(QDir::toNativeSeparators(saved.first()));
        // Open is offered only for a single file. Show in Folder is therefore action 1 here but
        // action 0 for several files, which is why the answer is compared by its text below.
        actions = {open, show};
    } else {
        QStringList names;
        for (const QString& file : saved)
            names << QFileInfo(file).fileName();
        text = QStringLiteral("The printouts were saved as PDF files in the folder\n%1:\n\n%2")
                   .arg(QDir::toNativeSeparators(folder), names.join(QLatin1Char('\n')));
        actions = {show};
    }
    const int chosen = context_.messages.choose(text, actions);
    // A negative answer means that no action was chosen; it must not reach actions.at().
    if (chosen < 0)
        return;
    // The path named if nothing starts is that of the action chosen: the file for Open, the folder
    // otherwise.
    const QString shown =
        QDir::toNativeSeparators(actions.at(chosen) == open ? saved.first() : folder);
    // A launcher or folder opener that is not set counts as a failed start, so the user still
    // learns where the files are.
    const bool started = actions.at(chosen) == open
                             ? context_.launcher && context_.launcher->openDocument(saved.first())
                             : context_.folderOpener && context_.folderOpener->openFolder(folder);
    if (!started)
        context_.messages.information(
            QStringLiteral("No program could be started to show %1.\nOpen it from the file "
                           "manager instead.")
                .arg(shown));
}

bool PrintWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Other watched objects are not found here, and their keys go on to the base class, as do
        // keys that are not arrows.
        const auto at = std::find(reportOptions_.begin(), reportOptions_.end(), watched);
        const int step = key == Qt::Key_Up || key == Qt::Key_Left      ? -1
                         : key == Qt::Key_Down || key == Qt::Key_Right ? 1
                                                                       : 0;
        if (at != reportOptions_.end() && step != 0) {
            // Down on Results Listing, index 3, gives 4, Pool Standings. Up on the first option
            // gives -1 and fails the range test.
            const auto index = static_cast<int>(at - reportOptions_.begin()) + step;
            if (index >= 0 && index < static_cast<int>(reportOptions_.size())) {
                Option3D* next = reportOptions_[static_cast<std::size_t>(index)];
                next->setFocus(Qt::TabFocusReason);
                // click() and not setChecked(), because only a click raises idClicked and so lets
                // onOption() place or hide the race list.
                next->click();
            }
            // The arrow is used up even at the first and last option, so Qt's own focus movement
            // does not carry it to another control.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Records the report instead of printing it, then shows the recording. Nothing reaches the real
// printer unless the user chooses Print in the preview.
void PrintWindow::onPreview() {
    const int report = selectedReport();
    if (report < 0) {
        context_.messages.information(
            QStringLiteral("Choose the report to preview from the print options first."));
        return;
    }
    if (!canPrint(report))
        return;
    if (report == StandingsReport)
        prepareStandings(false);
    // The recorder takes on the current printer's name and orientation, so the report is drawn for
    // the same layout it would be printed in.
    RecordingPrinter recorder({context_.printers->currentDeviceName()});
    recorder.setOrientation(context_.printers->orientation());
    // The copy part means nothing on screen: "Entry Form - Race 5 Northfield - copy 1 of 3"
    // becomes "Entry Form - Race 5 Northfield", which the preview shows in its title.
    recorder.setDocumentName(jobName(report, 1).section(QStringLiteral(" - copy"), 0, 0));
    runReport(report, recorder);
    // first() must not be called on an empty list, so a report that recorded no job opens no
    // preview.
    if (recorder.jobs.isEmpty())
        return;
    PreviewWindow preview(recorder.jobs.first(), *context_.printers, this);
    // Print starts the whole of onPrint(), with its checks, the chosen number of copies and a
    // fresh drawing; the recorded job is not sent.
    if (preview.exec() == PreviewWindow::PrintRequested)
        onPrint();
}

void PrintWindow::onCancel() {
    reject();
}

void showPrintDialog(AppContext& context, QWidget* parent) {
    // The program makes one printer service for the whole run (main.cpp), so
    // the printer choice and orientations last from one dialog to the next.
    if (!context.printers)
        return;
    // The window can live on the stack because exec() returns only once it is closed.
    PrintWindow window(context, parent);
    window.exec();
}

} // namespace tallomo
