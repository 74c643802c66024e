/*
 * Lets the user choose what to export, for which race and in which format, and writes it to a
 * file. The chosen kind decides the rest: it refills the race list and allows or bars HTML, and
 * the format in turn switches the CSV options on or off. Exporting reads the controls once into a
 * request, turns that into bytes, and only then asks for a path and writes. The pool is only read
 * here; when its schedule or results change while the window is open, the race list is rebuilt
 * around the race that was selected.
 */
#include "exportdialog.h"

#include "core/pooleditor.h"
#include "core/poolrules.h"
#include "exchange/entrytemplate.h"
#include "exchange/outputfile.h"
#include "platform/filechooser.h"
#include "platform/messageservice.h"
#include "platform/textformat.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace tallomo {

namespace {
// The kinds in the order the list offers them.
constexpr ExportKind Kinds[] = {ExportKind::Standings, ExportKind::Picks, ExportKind::Results,
                                ExportKind::Schedule, ExportKind::EntryTemplate};

// Serves both the kind list and the title of the file chooser. A value outside the enum gives an
// empty caption.
QString kindCaption(ExportKind kind) {
    switch (kind) {
    case ExportKind::Standings:
        return QStringLiteral("Standings");
    case ExportKind::Picks:
        return QStringLiteral("Picks");
    case ExportKind::Results:
        return QStringLiteral("Results");
    case ExportKind::Schedule:
        return QStringLiteral("Schedule");
    case ExportKind::EntryTemplate:
        return QStringLiteral("Entry template");
    }
    return QString();
}
} // namespace

// The lists are filled before any signal is connected, so no handler runs on a half-filled window;
// the direct call to onKindChanged then brings the race list and the options in line with the
// first kind. The context is held by reference and must outlive the dialog.
ExportDialog::ExportDialog(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , context_(context) {
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(QStringLiteral("Export"));
    setFixedSize(twipsSize(5280, 3000));
    buildControls();
    for (ExportKind kind : Kinds)
        cboKind->addItem(kindCaption(kind), static_cast<int>(kind));
    // The item data are the delimiter names that csvDelimiterName gives and request() reads back
    // through csvDelimiterFromName, which is why the tab is stored as a word.
    cboDelimiter->addItem(QStringLiteral("Comma (,)"), QStringLiteral(","));
    cboDelimiter->addItem(QStringLiteral("Semicolon (;)"), QStringLiteral(";"));
    cboDelimiter->addItem(QStringLiteral("Tab"), QStringLiteral("tab"));
    // What a spreadsheet in the user's language reads without asking.
    const CsvStyle style = csvStyleForLocale(QLocale());
    cboDelimiter->setCurrentIndex(cboDelimiter->findData(csvDelimiterName(style.delimiter)));
    chkDecimalComma->setChecked(style.decimalComma);
    optCsv->setChecked(true);
    onKindChanged();

    connect(cboKind, &QComboBox::currentIndexChanged, this, &ExportDialog::onKindChanged);
    // One connection covers both formats: the radio buttons exclude each other, so choosing HTML
    // also toggles this one.
    connect(optCsv, &QRadioButton::toggled, this, &ExportDialog::onFormatChanged);
    connect(cmdExport, &QPushButton::clicked, this, &ExportDialog::onExport);
    connect(cmdCancel, &QPushButton::clicked, this, &ExportDialog::onCancel);
    // Without a changes object there is no announcer, and the race list then stays as it was last
    // filled.
    if (context_.changes) {
        PoolAnnouncer& announcer = context_.changes->announcer();
        connect(&announcer, &PoolAnnouncer::scheduleChanged, this, &ExportDialog::followPool);
        connect(&announcer, &PoolAnnouncer::resultsChanged, this, &ExportDialog::followPool);
        connect(&announcer, &PoolAnnouncer::poolReloaded, this, &ExportDialog::followPool);
    }
}

void ExportDialog::followPool() {
    // Read before fillRaces clears the list. "Every race" carries -1, which is valid data and is
    // found again like a race; a race that is gone leaves the selection fillRaces made.
    const QVariant race = cboRace->currentData();
    fillRaces();
    const int again = race.isValid() ? cboRace->findData(race) : -1;
    if (again >= 0)
        cboRace->setCurrentIndex(again);
}

// Must run before anything else touches a control. Boxes are left, top, width and height in twips:
// the right-hand controls end at 1260 + 3780 = 5040, which leaves the left margin of 240 in a
// width of 5280. The order of creation is also the Tab order, and each Alt letter is used once.
void ExportDialog::buildControls() {
    lblKind = placeControl<QLabel>(this, "lblKind", TwipsBox{240, 240, 960, 300},
                                   QStringLiteral("&Export:"));
    cboKind = placeControl<QComboBox>(this, "cboKind", TwipsBox{1260, 216, 3780, 336});
    lblRace = placeControl<QLabel>(this, "lblRace", TwipsBox{240, 720, 960, 300},
                                   QStringLiteral("&Race:"));
    cboRace = placeControl<QComboBox>(this, "cboRace", TwipsBox{1260, 696, 3780, 336});
    optCsv = placeControl<QRadioButton>(this, "optCsv", TwipsBox{1260, 1176, 1800, 300},
                                        QStringLiteral("&CSV (spreadsheet)"));
    optHtml = placeControl<QRadioButton>(this, "optHtml", TwipsBox{3120, 1176, 1920, 300},
                                         QStringLiteral("&HTML page"));
    lblDelimiter = placeControl<QLabel>(this, "lblDelimiter", TwipsBox{240, 1656, 960, 300},
                                        QStringLiteral("&Delimiter:"));
    cboDelimiter = placeControl<QComboBox>(this, "cboDelimiter", TwipsBox{1260, 1632, 1800, 336});
    chkDecimalComma = placeControl<QCheckBox>(
        this, "chkDecimalComma", TwipsBox{3180, 1656, 1860, 300}, QStringLiteral("Decimal co&mma"));
    cmdExport = placeControl<QPushButton>(this, "cmdExport", TwipsBox{2340, 2280, 1260, 420},
                                          QStringLiteral("E&xport…"));
    cmdCancel = placeControl<QPushButton>(this, "cmdCancel", TwipsBox{3780, 2280, 1260, 420},
                                          QStringLiteral("Cancel"));
    lblKind->setBuddy(cboKind);
    lblRace->setBuddy(cboRace);
    lblDelimiter->setBuddy(cboDelimiter);
    cmdExport->setDefault(true);
}

ExportRequest ExportDialog::request() const {
    ExportRequest chosen;
    chosen.kind = static_cast<ExportKind>(cboKind->currentData().toInt());
    // With nothing selected the data would convert to 0, the first race, so an empty list is
    // turned into -1 explicitly.
    chosen.race = cboRace->currentIndex() < 0 ? -1 : cboRace->currentData().toInt();
    chosen.format = optHtml->isChecked() ? ExportFormat::Html : ExportFormat::Csv;
    chosen.csv.delimiter =
        csvDelimiterFromName(cboDelimiter->currentData().toString()).value_or(QLatin1Char(','));
    chosen.csv.decimalComma = chkDecimalComma->isChecked();
    return chosen;
}

// Each entry carries the zero-based race as its data, while its text counts from 1. With 10
// scheduled races and LastResultRace 4, the results offer races 0 to 4, shown as 1) to 5). When
// LastResultRace is -1 no race is listed.
void ExportDialog::fillRaces() {
    const PoolData& pool = context_.pool;
    const ExportKind kind = static_cast<ExportKind>(cboKind->currentData().toInt());
    const int scheduled = raceSpan(pool);
    const int raced = std::min<int>(pool.LastResultRace, scheduled - 1);
    // The standings and the results exist only for races with results.
    const bool resultsOnly = kind == ExportKind::Standings || kind == ExportKind::Results;
    const int last = resultsOnly ? raced : scheduled - 1;
    // The first entry added to the emptied list becomes the current one, so the kinds not handled
    // at the end open on "Every race".
    cboRace->clear();
    // A template is for one race; the others can also take every race.
    if (kind != ExportKind::Standings && kind != ExportKind::EntryTemplate)
        cboRace->addItem(resultsOnly ? QStringLiteral("Every race with results")
                                     : QStringLiteral("Every race"),
                         -1);
    for (int r = 0; r <= last; ++r)
        cboRace->addItem(formatNumber(r + 1, QStringLiteral("#0")) + QStringLiteral(") ") +
                             pool.RaceName[static_cast<std::size_t>(r)],
                         r);
    // The standings open on the latest race, as the standings window does; a
    // template on the race members pick next.
    if (kind == ExportKind::Standings)
        cboRace->setCurrentIndex(cboRace->count() - 1);
    else if (kind == ExportKind::EntryTemplate)
        cboRace->setCurrentIndex(std::max(0, nextRaceToPick(pool)));
}

// Refilling drops the previous race choice in favour of the new kind's default.
void ExportDialog::onKindChanged() {
    fillRaces();
    const bool html = exportSupports(request().kind, ExportFormat::Html);
    optHtml->setEnabled(html);
    if (!html)
        optCsv->setChecked(true);
    // Called directly because checking a CSV button that is already checked sends no signal.
    onFormatChanged();
}

void ExportDialog::onFormatChanged() {
    // A page has no delimiter and shows numbers as the standings window does.
    const bool csv = optCsv->isChecked();
    lblDelimiter->setEnabled(csv);
    cboDelimiter->setEnabled(csv);
    chkDecimalComma->setEnabled(csv);
}

void ExportDialog::onExport() {
    // Everything below uses this one request, so title, file name, contents and message agree.
    const ExportRequest chosen = request();
    // Made before the chooser opens, so the user is not asked for a name when there is nothing to
    // write.
    ExportResult result = makeExport(context_.pool, context_.standings, chosen);
    if (!result.ok) {
        context_.messages.refuse(QStringLiteral("Nothing to export: %1.").arg(result.message));
        return;
    }
    if (!context_.fileChooser)
        return; // nobody to ask: as if the user cancelled
    const bool html = chosen.format == ExportFormat::Html;
    const QString path = context_.fileChooser->saveFileName(
        this, QStringLiteral("Export %1").arg(kindCaption(chosen.kind)),
        QDir(context_.dir).filePath(defaultExportFileName(chosen.kind, chosen.format)),
        html ? QStringLiteral("HTML page (*.html)") : QStringLiteral("CSV file (*.csv)"));
    if (path.isEmpty())
        return;
    // The chooser starts in the pool's own folder, where one of its files is easily picked.
    if (isPoolFile(context_.dir, path)) {
        context_.messages.refuse(
            QStringLiteral("%1 is one of the pool's own files. Choose another name for the export.")
                .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // Each failure leaves the dialog open with its choices, so the user can try another path; only
    // a finished write closes it.
    if (const Outcome written = writeOutputFile(path, result.bytes, FifoOpen::FailWithoutReader);
        !written) {
        // The reason as a sentence of its own: "Nothing reads from it."
        QString why = written.message;
        if (!why.isEmpty())
            why = why.at(0).toUpper() + why.mid(1) + QLatin1Char('.');
        // Both texts go in with one arg call, so a "%2" within the path is not taken for the
        // marker. Trimming removes the space left by an empty reason.
        context_.messages.exclamation(QStringLiteral("The export could not be written to %1. %2")
                                          .arg(QDir::toNativeSeparators(path), why)
                                          .trimmed());
        return;
    }
    // The last arg fills the lowest marker left: %2 in both texts, as the kind has already
    // replaced %1 in the second.
    context_.messages.information(
        (chosen.kind == ExportKind::EntryTemplate
             ? QStringLiteral("The entry template was exported to %2.")
             : QStringLiteral("The %1 were exported to %2.").arg(exportKindName(chosen.kind)))
            .arg(QDir::toNativeSeparators(path)));
    accept();
}

void ExportDialog::onCancel() {
    reject();
}

// Blocks until the dialog closes. How it ended is not passed on, since onExport has already told
// the user.
void showExportDialog(AppContext& context, QWidget* parent) {
    ExportDialog dialog(context, parent);
    dialog.exec();
}

} // namespace tallomo
