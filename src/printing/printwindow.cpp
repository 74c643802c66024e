/*
 * Runs the dialog in which the user picks a report, a race, the copies, a printer and its
 * orientation, and then prints or previews. The constructor builds and places the controls, and
 * its last step, onOpen, fills them from the pool and the printer service. Printing and previewing
 * share one path: canPrint checks, prepareStandings sorts if needed, and runReport writes to the
 * PrinterService it is given, which is the real one for printing and a RecordingPrinter for the
 * preview. Printer and orientation are stored in the service and not in the window, so they
 * outlast the dialog.
 */
#include "printwindow.h"

#include "platform/busycursor.h"
#include "platform/messageservice.h"
#include "platform/textformat.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "previewwindow.h"
#include "printerservice.h"
#include "recordingprinter.h"
#include "reports.h"
#include "scoring/standings.h"
#include "ui/windows.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPointer>
#include <QShortcut>
#include <QStyle>

#include <memory>

namespace tallomo {

namespace {

// One report option: its object name, its caption and its place on the frame in twips.
struct OptionRow {
    const char* name;
    const char* caption;
    int left, top, width, height;
};
// A row's index is also its button id and the report number, so the rows must keep the same order
// as ReportTitles and the report constants. onOption reads the row's top again to place the race
// list.
const std::array<OptionRow, 5> OptionRows = {{
    {"pairOption", " Schedule/Driver Index", 200, 384, 2796, 252},
    {"optEntry", " Entry Form", 200, 684, 2796, 252},
    {"prdOption", " Predictions Listing", 200, 972, 2196, 252},
    {"rsltOption", " Results Listing", 204, 1260, 2292, 252},
    {"standOption", " Pool Standings", 204, 1548, 2292, 252},
}};

// Indexed by report number; jobName builds the printed job's title from these, and canPrint uses
// them in a message.
const std::array<QString, 5> ReportTitles = {
    QStringLiteral("Schedule and Driver Index"), QStringLiteral("Entry Form"),
    QStringLiteral("Predictions Listing"), QStringLiteral("Results Listing"),
    QStringLiteral("Pool Standings")};

// The standings are left out because they go by the pool's last race with results, not by the race
// list.
bool needsRace(int report) {
    return report == PrintWindow::EntryReport || report == PrintWindow::PredictionsReport ||
           report == PrintWindow::ResultsReport;
}

// Falls back to the style's own icon when the resource is not in the program, so the button is not
// left without a picture.
QIcon picture(const QString& resource, QStyle::StandardPixmap fallback, const QStyle* style) {
    return QFileInfo::exists(resource) ? QIcon(resource) : style->standardIcon(fallback);
}

// Keeps the program's printer service when the program did not provide one,
// so that the printer choice and orientations still last for the whole run.
class PrinterServiceHolder : public QObject {
public:
    // The application object is the parent, so the service lives on after the dialog and is
    // deleted with the application.
    explicit PrinterServiceHolder(std::unique_ptr<PrinterService> service)
        : QObject(QCoreApplication::instance())
        , service_(std::move(service)) {}
    PrinterService* service() const { return service_.get(); }

private:
    std::unique_ptr<PrinterService> service_;
};

} // namespace

// The controls are children of frame_ because the window's size is worked out from the frame's
// direct children further down. Everything onOpen and the slots touch, including options_ and
// optOrientation_, must exist before onOpen runs at the end.
PrintWindow::PrintWindow(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , context_(context)
    , frame_(new Frame3D(QString(), this))
    , optionGroup_(new QButtonGroup(this))
    , cmbRaces_(new QComboBox(frame_))
    , copiesPanel_(new Panel3D(QString(), frame_, Panel3D::Bevel::Inset))
    , copiesSpin_(new SpinButton(Qt::Vertical, frame_))
    , orientationFrame_(new Frame3D(QStringLiteral("Orientation"), frame_))
    , orientationGroup_(new QButtonGroup(this))
    , lstPrinters_(new QListWidget(frame_))
    , cmdSelect_(new PictureButton(QStringLiteral("Select"), QIcon(), frame_))
    , infoPanel_(new Panel3D(QString(), frame_))
    , lblSelectedPrinter_(new QLabel(frame_))
    , cmdPrint_(new PictureButton(
          QStringLiteral("Print"),
          picture(QStringLiteral(":/tallomo/icons/print.svg"), QStyle::SP_DialogOkButton, style()),
          frame_))
    , cmdPreview_(new PictureButton(QStringLiteral("Preview"),
                                    style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                    frame_))
    , cmdCancel_(new PictureButton(QStringLiteral("Cancel"),
                                   style()->standardIcon(QStyle::SP_DialogCancelButton), frame_)) {
    setObjectName(QStringLiteral("PrintWindow"));
    setWindowTitle(QStringLiteral("Tallomo Print Options"));
    sizeWindowTwips(this, 5988, 4620);
    frame_->setObjectName(QStringLiteral("Frame3D1"));

    // A caption label on the frame, at its place in twips.
    auto label = [this](const char* name, const QString& text, Qt::Alignment alignment, int left,
                        int top, int width, int height) {
        auto* caption = new QLabel(text, frame_);
        caption->setObjectName(QString::fromLatin1(name));
        caption->setAlignment(alignment);
        placeTwips(caption, left, top, width, height);
    };
    label("Label1", QStringLiteral("Choose Print Option(s)"), Qt::AlignCenter, 120, 120, 5796, 252);

    for (int i = 0; i < 5; ++i) {
        const OptionRow& row = OptionRows[static_cast<std::size_t>(i)];
        auto* option = new Option3D(QString::fromLatin1(row.caption), frame_);
        option->setObjectName(QString::fromLatin1(row.name));
        // The button group keeps the options exclusive and gives them their ids, so the buttons'
        // own exclusion among siblings is switched off.
        option->setAutoExclusive(false);
        placeTwips(option, row.left, row.top, row.width, row.height);
        optionGroup_->addButton(option, i);
        options_[static_cast<std::size_t>(i)] = option;
    }
    optionGroup_->setExclusive(true);

    cmbRaces_->setObjectName(QStringLiteral("cmbRaces"));
    cmbRaces_->setEditable(false);
    placeTwips(cmbRaces_, 2160, 972, 3720, 288);
    // Shown by onOption once a report that needs a race is chosen.
    cmbRaces_->hide();

    auto* line = new QFrame(frame_);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    placeTwips(line, 0, 1824, 5940, 30);

    label("Label4", QStringLiteral("Copies:"), Qt::AlignLeft | Qt::AlignVCenter, 216, 2100, 732,
          252);
    copiesPanel_->setObjectName(QStringLiteral("copiesPanel"));
    placeTwips(copiesPanel_, 360, 2340, 372, 252);
    copiesSpin_->setObjectName(QStringLiteral("copiesSpin"));
    placeTwips(copiesSpin_, 360, 2580, 372, 252);

    orientationFrame_->setObjectName(QStringLiteral("SSFrame1"));
    placeTwips(orientationFrame_, 1056, 2064, 1788, 876);
    const std::array<QString, 2> orientationCaptions = {QStringLiteral("Portrait"),
                                                        QStringLiteral("Landscape")};
    for (int i = 0; i < 2; ++i) {
        auto* option =
            new Option3D(orientationCaptions[static_cast<std::size_t>(i)], orientationFrame_);
        option->setObjectName(QStringLiteral("optOrientation%1").arg(i));
        option->setAutoExclusive(false);
        // The two options sit one below the other, at 288 and 576 twips. Their ids are 0 and 1,
        // one less than the service's orientation numbers.
        placeTwips(option, 192, 288 * (i + 1), 1452, 252);
        orientationGroup_->addButton(option, i);
        optOrientation_[static_cast<std::size_t>(i)] = option;
    }
    orientationGroup_->setExclusive(true);

    label("Label3", QStringLiteral("Select Printer"), Qt::AlignCenter, 2880, 1872, 2028, 252);
    lstPrinters_->setObjectName(QStringLiteral("lstPrinters"));
    lstPrinters_->setSelectionMode(QAbstractItemView::SingleSelection);
    placeTwips(lstPrinters_, 2880, 2160, 2028, 816);
    cmdSelect_->setObjectName(QStringLiteral("cmdSelect"));
    placeTwips(cmdSelect_, 4944, 2400, 876, 300);

    infoPanel_->setObjectName(QStringLiteral("infoPanel"));
    placeTwips(infoPanel_, 48, 3120, 5868, 492);
    infoPanel_->hide();

    label("Label2", QStringLiteral("Current Printer"), Qt::AlignCenter, 1632, 3648, 2652, 252);
    lblSelectedPrinter_->setObjectName(QStringLiteral("lblSelectedPrinter"));
    lblSelectedPrinter_->setAlignment(Qt::AlignCenter);
    lblSelectedPrinter_->setTextFormat(Qt::PlainText); // a queue's name, as CUPS gives it
    lblSelectedPrinter_->setFrameStyle(QFrame::Box | QFrame::Plain);
    // Without this the label would not paint the palette's Window colour behind its text.
    lblSelectedPrinter_->setAutoFillBackground(true);
    QPalette blue = lblSelectedPrinter_->palette();
    blue.setColor(QPalette::Window, QColor(0, 0, 192));
    blue.setColor(QPalette::WindowText, Qt::white);
    lblSelectedPrinter_->setPalette(blue);
    placeTwips(lblSelectedPrinter_, 1632, 3984, 2652, 300);

    cmdPrint_->setObjectName(QStringLiteral("cmdPrint"));
    placeTwips(cmdPrint_, 48, 3696, 852, 900);
    cmdPreview_->setObjectName(QStringLiteral("cmdPreview"));
    cmdPreview_->setToolTip(QStringLiteral("Show the chosen report on screen, page by page"));
    placeTwips(cmdPreview_, 924, 3696, 684, 900);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    placeTwips(cmdCancel_, 5040, 3672, 852, 900);

    // The window's outer size leaves the bottom of the Print and Cancel
    // buttons under the border; the client area grows to show them whole.
    QRect used;
    for (const QWidget* control :
         frame_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        used |= control->geometry();
    const int margin = twips(60);
    // QRect's right() and bottom() give the last pixel inside: a control from 0 to 99 needs 100
    // pixels, hence the + 1. expandedTo can only enlarge the window, not shrink it. The frame is
    // stretched afterwards, when the final size is known.
    setFixedSize(size().expandedTo(QSize(used.right() + 1 + margin, used.bottom() + 1 + margin)));
    frame_->setGeometry(QRect(QPoint(0, 0), size()));

    connect(optionGroup_, &QButtonGroup::idClicked, this, &PrintWindow::onOption);
    connect(orientationGroup_, &QButtonGroup::idClicked, this, &PrintWindow::onOrientation);
    connect(copiesSpin_, &SpinButton::spinUp, this, &PrintWindow::onSpinUp);
    connect(copiesSpin_, &SpinButton::spinDown, this, &PrintWindow::onSpinDown);
    connect(cmdSelect_, &QToolButton::clicked, this, &PrintWindow::onSelect);
    connect(lstPrinters_, &QListWidget::itemDoubleClicked, this, &PrintWindow::onSelect);
    connect(cmdPrint_, &QToolButton::clicked, this, &PrintWindow::onPrint);
    connect(cmdPreview_, &QToolButton::clicked, this, &PrintWindow::onPreview);
    connect(cmdCancel_, &QToolButton::clicked, this, &PrintWindow::onCancel);

    onOpen();
}

// Fills the race list even without a printer service; in that case the printer list and the
// current printer's name stay empty, and canPrint later refuses.
void PrintWindow::onOpen() {
    repaint();
    {
        BusyCursor busy(this);
        const PoolData& pool = context_.pool;
        // Clamped so that a count outside 0 to MaxRaces cannot lead the loop past the race names.
        const int races = std::clamp<int>(pool.RaceCount, 0, MaxRaces);
        for (int i = 0; i < races; ++i)
            cmbRaces_->addItem(pool.RaceName[static_cast<std::size_t>(i)]);
        if (races > 0) {
            // Preselects the last race with results, an index from 0. With 20 races, a value of 4
            // selects the fifth race, -1 the first, and a value past the end the last one.
            const int preselect =
                pool.LastResultRace < 0 ? 0 : std::min<int>(pool.LastResultRace, races - 1);
            cmbRaces_->setCurrentIndex(preselect);
        }
        CopyCount = 1;
        copiesPanel_->setText(QStringLiteral("1"));
    }
    PrinterService* printers = context_.printers;
    if (!printers)
        return;
    for (int i = 0; i < printers->printerCount(); ++i) {
        auto* item = new QListWidgetItem(printers->deviceName(i), lstPrinters_);
        // Each item carries its position in the service; onSelect reads it back, so the choice
        // does not depend on the name, which two printers may share.
        item->setData(Qt::UserRole, i);
    }
    lblSelectedPrinter_->setText(printers->currentDeviceName());
}

// The reports that need a race share one list, which moves beside the chosen option. For the
// predictions listing it goes to the row at 972 twips, and for the results listing to the one at
// 1260.
void PrintWindow::onOption(int report) {
    if (needsRace(report)) {
        const OptionRow& row = OptionRows[static_cast<std::size_t>(report)];
        placeTwips(cmbRaces_, 2160, row.top, 3720, 288);
        cmbRaces_->show();
    } else {
        cmbRaces_->hide();
    }
}

void PrintWindow::onSpinUp() {
    // The count stays between 1 and 15: up stops here, down stops at 1. The panel's text is
    // written again either way.
    if (CopyCount < 15)
        ++CopyCount;
    copiesPanel_->setText(QString::number(CopyCount));
}

void PrintWindow::onSpinDown() {
    if (CopyCount > 1)
        --CopyCount;
    copiesPanel_->setText(formatNumber(CopyCount, QStringLiteral("0")));
}

// Button 0 becomes orientation 1, portrait, and button 1 becomes 2, landscape. It applies to the
// service's current printer, whichever item is highlighted in the list.
void PrintWindow::onOrientation(int index) {
    if (context_.printers && (index == 0 || index == 1))
        context_.printers->setOrientation(index + 1);
}

// Highlighting a printer changes nothing until this runs, by the Select button or a double click.
void PrintWindow::onSelect() {
    const QList<QListWidgetItem*> selected = lstPrinters_->selectedItems();
    if (selected.isEmpty() || !context_.printers) {
        context_.messages.exclamation(
            QStringLiteral("Select a printer from the list before pressing Select !"),
            QStringLiteral("Select Printer !"));
        return;
    }
    PrinterService& printers = *context_.printers;
    printers.setCurrentPrinter(selected.first()->data(Qt::UserRole).toInt());
    lblSelectedPrinter_->setText(printers.currentDeviceName());
    // Read after the printer was changed, because the service keeps an orientation for each
    // printer.
    const int index = printers.orientation() == 2 ? 1 : 0;
    optOrientation_[static_cast<std::size_t>(index)]->setChecked(true);
    // setChecked does not emit idClicked, so the orientation is passed on by hand.
    onOrientation(index);
}

// The id of the checked option, which is the report number, or -1 when none is checked.
int PrintWindow::selectedReport() const {
    return optionGroup_->checkedId();
}

// Tells the user why a report cannot run and returns false. Callers use context_.printers without
// a check after this returns true, so the test for the service must stay first. The report must be
// a real one, not -1, because it indexes ReportTitles.
bool PrintWindow::canPrint(int report) {
    if (!context_.printers) {
        context_.messages.exclamation(QStringLiteral("No printer is available, so nothing can be "
                                                     "printed."));
        return false;
    }
    // An empty race list has a current index of -1, which must not reach the reports as a race.
    if (needsRace(report) && cmbRaces_->currentIndex() < 0) {
        context_.messages.information(
            QStringLiteral("The schedule has no races yet, so there is no race to print the %1 "
                           "for.\nAdd the races in the schedule first.")
                .arg(ReportTitles[static_cast<std::size_t>(report)]));
        return false;
    }
    if (report == StandingsReport && context_.pool.LastResultRace < 0) {
        context_.messages.information(
            QStringLiteral("No race has results yet, so there are no pool standings to "
                           "print.\nEnter the results of the first race first."));
        return false;
    }
    return true;
}

// Sorts the members only when the pool says its standings are not built. Both callers run this
// before runReport. The preview passes false, as its info panel stays hidden.
void PrintWindow::prepareStandings(bool showProgress) {
    if (context_.pool.StandingsBuilt != FlagFalse)
        return;
    BusyCursor busy(this);
    if (showProgress)
        setInfo(QStringLiteral("Sorting pool members ..."));
    BuildStandings(context_.pool);
}

// Sends the chosen report to the given printer, whether real or recording. A race of -1 can occur
// here for the schedule and the standings, which do not use it; canPrint has ruled it out for the
// others.
void PrintWindow::runReport(int report, PrinterService& printer) {
    const PoolData& pool = context_.pool;
    const auto race = static_cast<qint16>(cmbRaces_->currentIndex());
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
        // The standings go by the last race with results, whatever the race list shows.
        PrintStandings(pool, printer, pool.LastResultRace);
        break;
    default:
        break;
    }
}

// Race 2, counted from 0, in the results listing with three copies gives "Results Listing - Race 3
// Name - copy 2 of 3" for the second copy. pdfFileBaseName recognises this ending so as to keep it
// whole, and onPreview cuts it off, so a new wording must be changed in all three places.
QString PrintWindow::jobName(int report, int copy) const {
    QString name = ReportTitles[static_cast<std::size_t>(report)];
    int race = -1;
    if (needsRace(report))
        race = cmbRaces_->currentIndex();
    else if (report == StandingsReport)
        race = context_.pool.LastResultRace;
    if (race >= 0 && race < RaceSlots) {
        name += QStringLiteral(" - Race %1 %2")
                    .arg(race + 1)
                    .arg(context_.pool.RaceName[static_cast<std::size_t>(race)]);
    }
    // The numbers are filled into the ending before it is joined on, so a "%1" in a race name is
    // not taken for a place to fill.
    return name + QStringLiteral(" - copy %1 of %2").arg(copy).arg(CopyCount);
}

void PrintWindow::setInfo(const QString& text) {
    infoPanel_->setText(text);
    // Painted at once, because the printing loop does not return to the event loop between copies
    // and a plain update would show too late.
    infoPanel_->repaint();
}

// Runs the report once for each copy, so each copy has its own title. The loop stops at the first
// error instead of repeating it for the remaining copies.
void PrintWindow::onPrint() {
    const int report = selectedReport();
    if (report >= 0 && !canPrint(report))
        return;
    infoPanel_->show();
    if (report >= 0) {
        PrinterService& printers = *context_.printers;
        if (report == StandingsReport)
            prepareStandings(true);
        const QString copies = formatNumber(CopyCount, QStringLiteral("0"));
        for (int k = 1; k <= CopyCount; ++k) {
            setInfo(QStringLiteral("Now printing copy ") + formatNumber(k, QStringLiteral("0")) +
                    QStringLiteral(" of ") + copies);
            // Set anew for each copy and before any output: the service reads the name when the
            // job starts and forgets it in endDoc.
            printers.setDocumentName(jobName(report, k));
            runReport(report, printers);
            const QString error = printers.takeError();
            if (!error.isEmpty()) {
                // The progress panel goes away before the message opens, so it does not go on
                // saying that a copy is printing.
                infoPanel_->hide();
                context_.messages.exclamation(error);
                break;
            }
        }
        // Asked for after an error too, so the files of copies finished before it are still
        // reported.
        const QStringList saved = printers.takeSavedFiles();
        infoPanel_->hide();
        if (saved.size() == 1) {
            context_.messages.information(QStringLiteral("The printout was saved as a PDF "
                                                         "file:\n\n%1")
                                              .arg(QDir::toNativeSeparators(saved.first())));
        } else if (saved.size() > 1) {
            // Several files are listed by name under one folder, taken from the first file, since
            // the PDF printer puts its files in one place.
            QStringList names;
            for (const QString& file : saved)
                names << QFileInfo(file).fileName();
            context_.messages.information(
                QStringLiteral("The printouts were saved as PDF files in the folder\n%1:\n\n%2")
                    .arg(QDir::toNativeSeparators(QFileInfo(saved.first()).absolutePath()),
                         names.join(QLatin1Char('\n'))));
        }
    }
    infoPanel_->hide();
}

// Records the report once, whatever the number of copies, and shows the recording on the real
// printer's paper.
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
    RecordingPrinter recorder({context_.printers->currentDeviceName()});
    // The recorder takes over the real printer's orientation, so a report that asks for it gets
    // the same answer as when printing.
    recorder.setOrientation(context_.printers->orientation());
    // Everything from " - copy" on is cut off: "Entry Form - Race 1 Name - copy 1 of 2" becomes
    // "Entry Form - Race 1 Name", which the preview window shows in its title.
    recorder.setDocumentName(jobName(report, 1).section(QStringLiteral(" - copy"), 0, 0));
    runReport(report, recorder);
    // A report that recorded no job leaves nothing to show, and first() must not be called on an
    // empty list.
    if (recorder.jobs.isEmpty())
        return;
    PreviewWindow preview(recorder.jobs.first(), *context_.printers, this);
    preview.exec();
}

void PrintWindow::onCancel() {
    reject();
}

// Opens the dialog and returns when it closes. The window keeps a reference to the context, so the
// context must outlive the call.
void showPrintDialog(AppContext& context, QWidget* parent) {
    if (!context.printers) {
        // The QPointer turns null by itself when the application deletes the holder, so a later
        // call makes a new one instead of using a deleted service. While it lives, a second
        // context without a service gets the same one.
        static QPointer<PrinterServiceHolder> holder;
        if (!holder)
            holder = new PrinterServiceHolder(createQtPrinterService(context.dir));
        context.printers = holder->service();
    }
    PrintWindow window(context, parent);
    window.exec();
}

} // namespace tallomo
