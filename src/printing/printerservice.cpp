/*
 * Turns the reports' print calls into PDF pages, which either stay as files in the printouts
 * folder or go to a CUPS queue. The system printers are listed once, and the PDF printer takes the
 * position after the last of them. The first output call opens a job for the printer then current;
 * later calls feed its PageWriter until endDoc closes the file, checks it and saves or submits it.
 * Errors, saved files and job numbers gather across jobs until the caller takes them.
 */
#include "printerservice.h"

#include "pagewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextBoundaryFinder>
#include <QVector>

#include <cups/cups.h>

#include <algorithm>

namespace tallomo {

namespace {

// Orientation is 1 for portrait and 2 for landscape; a value other than 2 gives portrait.
QPageLayout::Orientation pageOrientation(int orientation) {
    return orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The PDF printer's paper: US Letter with quarter-inch margins, so that 80
// characters of 12-point type fill the width in portrait.
void setUpPdfPage(QPrinter& printer, int orientation) {
    // 18 points are a quarter inch: 8.5 inches less both margins leave 576 points, which is 80
    // characters of 7.2 points each.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), pageOrientation(orientation),
                                      QMarginsF(18, 18, 18, 18), QPageLayout::Point));
}

// " - copy 2 of 3" at the end of a job title.
const QRegularExpression CopySuffix(QStringLiteral(" - copy \\d+ of \\d+$"));

// The text cut to at most `bytes` bytes of UTF-8, never inside a character.
QString cutToBytes(const QString& text, int bytes) {
    if (text.toUtf8().size() <= bytes)
        return text;
    // Cuts fall between graphemes, so that a letter keeps its combining marks. With 2 bytes
    // allowed, "aé" gives "a", since "é" alone takes two bytes and would make three. The finder
    // returns -1 past the end, which stops the loop.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int end = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        if (text.left(next).toUtf8().size() > bytes)
            break;
        end = static_cast<int>(next);
    }
    return text.left(end);
}

// The job sent to a system printer: submitted to the named CUPS queue as a
// PDF file. The job number, or 0 with CUPS's reason in `reason`.
int submitToCups(const QString& queue, const QString& file, const QString& title, QString& reason) {
    // The byte arrays are named variables because the call below takes bare pointers into them,
    // which must stay valid until it returns.
    const QByteArray name = queue.toUtf8();
    const QByteArray path = QFile::encodeName(file);
    const QByteArray jobTitle = title.toUtf8();
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), path.constData(),
                                   jobTitle.constData(), 0, nullptr);
    if (job == 0) {
        // The reason is read straight after the failed call, as a later CUPS call would replace
        // it.
        reason = QString::fromUtf8(cupsLastErrorString());
        if (reason.isEmpty())
            reason = QStringLiteral("no reason given");
    }
    return job;
}

} // namespace

// Makes a job title usable as a file name: "Week 3: Standings" becomes "Week 3_ Standings".
// Leading dots go, since they would hide the file on Unix, and a title with nothing left gets a
// general name.
QString pdfFileBaseName(const QString& title) {
    QString name;
    for (const QChar c : title) {
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            name += QLatin1Char('_');
        else
            name += c;
    }
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("Tallomo printout");
    // The copy suffix is set aside and only the part before it is cut, so that the copies of a
    // long title still differ in name. The suffix " - copy 2 of 3" takes 14 bytes from the limit,
    // and the front gets the rest.
    const QRegularExpressionMatch copy = CopySuffix.match(name);
    const QString suffix = copy.hasMatch() ? copy.captured(0) : QString();
    const QString front = name.left(name.size() - suffix.size());
    return cutToBytes(front, PdfBaseNameBytes - static_cast<int>(suffix.toUtf8().size()))
               .trimmed() +
           suffix;
}

// Job 12 alone reads "as job 12"; jobs 12, 13 and 14 read "as jobs 12, 13 and 14". No jobs give an
// empty text. Passing all values to one arg() call fills the places in one pass, so that a "%2"
// within a printer's name stays as it is.
QString sentConfirmation(const QString& printer, const QVector<int>& jobs) {
    QStringList numbers;
    for (const int job : jobs)
        numbers << QString::number(job);
    if (numbers.isEmpty())
        return {};
    const QString last = numbers.takeLast();
    return numbers.isEmpty() ? QStringLiteral("Sent to %1 as job %2").arg(printer, last)
                             : QStringLiteral("Sent to %1 as jobs %2 and %3")
                                   .arg(printer, numbers.join(QStringLiteral(", ")), last);
}

// Reads at most the last 64 bytes, whatever the length of the file. A file of 40 bytes is read
// whole, since the smaller of the two sizes keeps the seek from going before its start. A missing,
// unreadable or empty file counts as incomplete.
bool pdfFileComplete(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    // The marker closes the file, followed at most by a line end.
    const qint64 tail = std::min<qint64>(file.size(), 64);
    if (!file.seek(file.size() - tail))
        return false;
    return file.read(tail).trimmed().endsWith("%%EOF");
}

namespace {

// Holds the printer choice, the font and at most one open job. The printer list stays as the
// constructor read it, so positions remain valid for the object's life, and current_ always
// indexes both a printer and its entry in orientations_.
class QtPrinterService final : public PrinterService {
public:
    explicit QtPrinterService(const QString& workDir)
        : workDir_(workDir) {
        printers_ = QPrinterInfo::availablePrinters();
        // One entry for each system printer and one for the PDF printer: with three system
        // printers, positions 0 to 2 are theirs, 3 is the PDF printer and there are four entries.
        orientations_.fill(0, pdfPosition() + 1);
        // The PDF printer stays current when the system has no default printer or does not list
        // it.
        current_ = pdfPosition();
        const QString defaultName = QPrinterInfo::defaultPrinterName();
        for (int i = 0; i < printers_.size(); ++i) {
            if (printers_.at(i).printerName() == defaultName)
                current_ = i;
        }
    }

    int printerCount() const override { return pdfPosition() + 1; }
    QString deviceName(int position) const override {
        if (position == pdfPosition())
            return PdfPrinterName;
        if (position < 0 || position >= pdfPosition())
            return QString();
        return printers_.at(position).printerName();
    }
    int currentPrinter() const override { return current_; }
    // A position out of range is ignored and the old choice kept. A job already open stays with
    // the printer it began on.
    void setCurrentPrinter(int position) override {
        if (position >= 0 && position < printerCount())
            current_ = position;
    }

    // Asks the driver on the first read only and stores the answer, so that a QPrinter is not set
    // up for each printer at the start. That is why orientations_ is mutable: a const call may
    // fill it in.
    int orientation() const override {
        int& stored = orientations_[current_];
        if (stored == 0) {
            // A system printer starts with the orientation its driver defaults to.
            stored = 1;
            if (current_ != pdfPosition()) {
                QPrinter probe(printers_.at(current_));
                if (probe.pageLayout().orientation() == QPageLayout::Landscape)
                    stored = 2;
            }
        }
        return stored;
    }
    // Kept separately for each printer. A job reads it when it opens, so a change during a job
    // shows from the next one on.
    void setOrientation(int orientation) override {
        if (orientation == 1 || orientation == 2)
            orientations_[current_] = orientation;
    }

    // The font settings live here and not in the job: they can be set before the first output, and
    // they carry over from one job to the next.
    void setFontName(const QString& name) override {
        fontName_ = name;
        applyFont();
    }
    // A size of zero or less leaves the last size in force.
    void setFontSize(double points) override {
        if (points > 0)
            fontSize_ = points;
        applyFont();
    }
    void setFontBold(bool bold) override {
        fontBold_ = bold;
        applyFont();
    }

    // Like the other output calls, it opens the job when none is open. After a failed start the
    // output is dropped until endDoc clears the failure.
    void printLine(const QString& text) override {
        if (ensureJob())
            writer_->text(text, true);
    }
    void printText(const QString& text) override {
        if (ensureJob())
            writer_->text(text, false);
    }
    void printModules(const QrCode& code, double modulePoints, int quietModules) override {
        if (ensureJob())
            writer_->modules(code, modulePoints, quietModules);
    }
    void newPage() override {
        if (ensureJob())
            writer_->newPage();
    }
    // Closes the job and decides by its kind what becomes of the file: jobFile_ is set for the PDF
    // printer, spool_ for a system printer.
    void endDoc() override {
        if (writer_ && writer_->isActive()) {
            const bool ok = writer_->end();
            // The writer goes before the printer because its painter draws on that printer, and
            // both go before the file is checked, so that all of it has been written.
            writer_.reset();
            printer_.reset(); // closes the file
            if (!ok) {
                noteError(QStringLiteral("The printer \"%1\" reported an error; \"%2\" may not "
                                         "have been printed.")
                              .arg(jobPrinterName_, jobTitle()));
            } else if (!jobFile_.isEmpty()) {
                finishPdfFile();
            } else if (spool_) {
                sendToPrinter();
            }
        }
        // This part also runs when no job was open, so that a job that failed to start does not
        // block the next one. It comes last because the steps above still need the title and the
        // temporary file, which is deleted with spool_. The printer, orientation and font stay;
        // the document name holds for one job only.
        writer_.reset();
        printer_.reset();
        spool_.reset();
        jobFile_.clear();
        jobFailed_ = false;
        documentName_.clear();
    }

    void setDocumentName(const QString& name) override { documentName_ = name; }
    // Hands over the gathered errors and clears them, so that each is reported once;
    // takeSavedFiles and takeConfirmation work the same way.
    QString takeError() override {
        QString error = error_;
        error_.clear();
        return error;
    }
    QStringList takeSavedFiles() override {
        QStringList files = saved_;
        saved_.clear();
        return files;
    }
    QString takeConfirmation() override {
        const QString text = sentConfirmation(sentPrinter_, sentJobs_);
        sentJobs_.clear();
        return text;
    }

    // Puts the page together as ensureJob does, from the driver's paper and margins and the chosen
    // orientation. The two must stay alike, or the preview would break pages in other places than
    // the print.
    void setUpPreview(QPrinter& printer) const override {
        if (current_ == pdfPosition()) {
            setUpPdfPage(printer, orientation());
            return;
        }
        const QPrinter device(printers_.at(current_));
        QPageLayout layout = device.pageLayout();
        layout.setOrientation(pageOrientation(orientation()));
        printer.setPageLayout(layout);
    }

private:
    // The position after the last system printer, so 0 when there is none.
    int pdfPosition() const { return static_cast<int>(printers_.size()); }
    QString jobTitle() const {
        return documentName_.isEmpty() ? QStringLiteral("Tallomo printout") : documentName_;
    }

    // Without a writer there is nothing to set; ensureJob calls this again once it has made one.
    void applyFont() {
        if (writer_)
            writer_->setFont(reportFont(fontName_, fontSize_, fontBold_));
    }

    // Several problems are joined one to a line. A text already noted is not added again, so a run
    // of jobs failing for the same reason gives one line.
    void noteError(const QString& text) {
        if (!error_.contains(text))
            error_ += (error_.isEmpty() ? QString() : QStringLiteral("\n")) + text;
    }

    // The job starts with its first output; false when it could not start
    // (then the rest of the job is dropped and the problem kept for takeError).
    bool ensureJob() {
        if (writer_ && writer_->isActive())
            return true;
        // A failed start is not tried again for each further line; only endDoc allows a new
        // attempt.
        if (jobFailed_)
            return false;
        // The name is kept for the whole job, since current_ may change before endDoc reports an
        // error or picks the CUPS queue.
        jobPrinterName_ = deviceName(current_);
        if (current_ == pdfPosition()) {
            const QString folder = QDir(workDir_).filePath(PrintoutsFolder);
            if (!QDir().mkpath(folder)) {
                noteError(QStringLiteral("The folder \"%1\" could not be created; nothing was "
                                         "printed.")
                              .arg(QDir::toNativeSeparators(folder)));
                jobFailed_ = true;
                return false;
            }
            jobFile_ = uniqueFile(folder, pdfFileBaseName(jobTitle()));
            printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer_->setOutputFormat(QPrinter::PdfFormat);
            printer_->setOutputFileName(jobFile_);
            setUpPdfPage(*printer_, orientation());
        } else {
            // Drawn into a PDF file on the printer's paper, then handed to CUPS.
            QPageLayout layout = QPrinter(printers_.at(current_)).pageLayout();
            // Paper and margins come from the driver, and only the orientation is replaced by the
            // chosen one.
            layout.setOrientation(pageOrientation(orientation()));
            spool_ = std::make_unique<QTemporaryFile>(
                QDir(QDir::tempPath()).filePath(QStringLiteral("tallomo-job-XXXXXX.pdf")));
            if (!spool_->open()) {
                noteError(QStringLiteral("\"%1\" could not be prepared for the printer \"%2\": "
                                         "no temporary file could be made in %3.")
                              .arg(jobTitle(), jobPrinterName_,
                                   QDir::toNativeSeparators(QDir::tempPath())));
                spool_.reset();
                jobFailed_ = true;
                return false;
            }
            // Opening the file only served to create it under a unique name. QPrinter writes to it
            // by that name, and spool_ must live until CUPS has taken the job, because destroying
            // it deletes the file.
            spool_->close();
            printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer_->setOutputFormat(QPrinter::PdfFormat);
            printer_->setOutputFileName(spool_->fileName());
            printer_->setPageLayout(layout);
        }
        printer_->setCreator(QStringLiteral("Tallomo"));
        printer_->setDocName(jobTitle());
        printer_->setCopyCount(1);
        writer_ = std::make_unique<PageWriter>(*printer_);
        if (!writer_->begin()) {
            noteError(QStringLiteral("The printer \"%1\" could not start printing \"%2\".")
                          .arg(jobPrinterName_, jobTitle()));
            // Everything made for the job is undone, so that endDoc finds neither a writer to end
            // nor a file to save or send.
            writer_.reset();
            printer_.reset();
            spool_.reset();
            jobFile_.clear();
            jobFailed_ = true;
            return false;
        }
        // The writer starts with its own plain 12-point font; this gives it the settings made
        // before the job opened.
        applyFont();
        return true;
    }

    // The PDF printer's file is kept only when it was written to its end.
    void finishPdfFile() {
        if (pdfFileComplete(jobFile_)) {
            saved_ << jobFile_;
            return;
        }
        // The partial file is removed, so that the folder holds no printout that cannot be opened,
        // and its name is not added to saved_.
        QFile::remove(jobFile_);
        noteError(QStringLiteral("The file \"%1\" could not be written completely (is the disk "
                                 "full?); \"%2\" was not saved.")
                      .arg(QDir::toNativeSeparators(jobFile_), jobTitle()));
    }

    // A system printer's job goes to its CUPS queue, which answers at once
    // whether it took the job.
    void sendToPrinter() {
        // The file is checked before it is submitted, as CUPS could accept a cut-off file and fail
        // only later, when nobody here would hear of it.
        if (!pdfFileComplete(spool_->fileName())) {
            noteError(
                QStringLiteral("\"%1\" could not be prepared for the printer \"%2\": the "
                               "temporary file in %3 could not be written (is the disk "
                               "full?).")
                    .arg(jobTitle(), jobPrinterName_, QDir::toNativeSeparators(QDir::tempPath())));
            return;
        }
        QString reason;
        const int job = submitToCups(jobPrinterName_, spool_->fileName(), jobTitle(), reason);
        if (job == 0) {
            noteError(QStringLiteral("The printer \"%1\" did not take \"%2\": %3")
                          .arg(jobPrinterName_, jobTitle(), reason));
            return;
        }
        // A confirmation names one printer only. After jobs 5 and 6 on one printer and job 7 on
        // another, with nothing taken in between, it speaks of job 7 alone.
        if (sentPrinter_ != jobPrinterName_)
            sentJobs_.clear();
        sentPrinter_ = jobPrinterName_;
        sentJobs_ << job;
    }

    // Keeps earlier printouts from being overwritten: when "Standings.pdf" exists the name becomes
    // "Standings (2).pdf", then "Standings (3).pdf", up to the first free one.
    static QString uniqueFile(const QString& folder, const QString& base) {
        const QDir dir(folder);
        QString path = dir.filePath(base + QStringLiteral(".pdf"));
        for (int n = 2; QFileInfo::exists(path); ++n)
            path = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(base).arg(n));
        return path;
    }

    QString workDir_;
    QList<QPrinterInfo> printers_;
    mutable QVector<int> orientations_; // 0 until first read
    int current_ = 0;
    QString fontName_ = QStringLiteral("Courier New");
    double fontSize_ = 12;
    bool fontBold_ = false;
    std::unique_ptr<QPrinter> printer_;
    // Declared after printer_ and so destroyed before it: the writer's destructor may still have
    // to end painting on that printer.
    std::unique_ptr<PageWriter> writer_;
    std::unique_ptr<QTemporaryFile> spool_; // a system printer's job until CUPS has it
    // Empty unless the open job goes to the PDF printer.
    QString jobFile_;
    QString jobPrinterName_;
    bool jobFailed_ = false;
    QString documentName_;
    QString error_;
    QStringList saved_;
    QString sentPrinter_;
    // Jobs accepted by sentPrinter_ since the last confirmation was taken.
    QVector<int> sentJobs_;
};

} // namespace

// The page for a service that does not override this: the PDF printer's paper in the service's own
// orientation.
void PrinterService::setUpPreview(QPrinter& printer) const {
    setUpPdfPage(printer, orientation());
}

// The printouts folder is made below workDir when the first PDF job opens, not here.
std::unique_ptr<PrinterService> createQtPrinterService(const QString& workDir) {
    return std::make_unique<QtPrinterService>(workDir);
}

} // namespace tallomo
