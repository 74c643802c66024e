#include "printerservice.h"

#include "pagewriter.h"

#include <QDir>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QVector>

namespace tallomo {

namespace {

QPageLayout::Orientation pageOrientation(int orientation) {
    return orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The PDF printer's paper: US Letter with quarter-inch margins, so that 80
// characters of 12-point type fill the width in portrait.
void setUpPdfPage(QPrinter& printer, int orientation) {
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), pageOrientation(orientation),
                                      QMarginsF(18, 18, 18, 18), QPageLayout::Point));
}

// A file name from a job title: no path separators or characters other
// systems refuse, never empty.
QString fileNameFor(const QString& title) {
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
    return name.left(150);
}

class QtPrinterService final : public PrinterService {
public:
    explicit QtPrinterService(const QString& workDir)
        : workDir_(workDir) {
        printers_ = QPrinterInfo::availablePrinters();
        orientations_.fill(0, pdfPosition() + 1);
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
    void setCurrentPrinter(int position) override {
        if (position >= 0 && position < printerCount())
            current_ = position;
    }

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
    void setOrientation(int orientation) override {
        if (orientation == 1 || orientation == 2)
            orientations_[current_] = orientation;
    }

    void setFontName(const QString& name) override {
        fontName_ = name;
        applyFont();
    }
    void setFontSize(double points) override {
        if (points > 0)
            fontSize_ = points;
        applyFont();
    }
    void setFontBold(bool bold) override {
        fontBold_ = bold;
        applyFont();
    }

    void printLine(const QString& text) override {
        if (ensureJob())
            writer_->text(text, true);
    }
    void printText(const QString& text) override {
        if (ensureJob())
            writer_->text(text, false);
    }
    void newPage() override {
        if (ensureJob())
            writer_->newPage();
    }
    void endDoc() override {
        if (writer_ && writer_->isActive()) {
            const bool ok = writer_->end();
            if (!ok) {
                noteError(QStringLiteral("The printer \"%1\" reported an error; \"%2\" may not "
                                         "have been printed.")
                              .arg(jobPrinterName_, jobTitle()));
            } else if (!jobFile_.isEmpty()) {
                if (QFileInfo::exists(jobFile_))
                    saved_ << jobFile_;
                else
                    noteError(
                        QStringLiteral("The file \"%1\" could not be written.").arg(jobFile_));
            }
        }
        writer_.reset();
        printer_.reset();
        jobFile_.clear();
        jobFailed_ = false;
        documentName_.clear();
    }

    void setDocumentName(const QString& name) override { documentName_ = name; }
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
    int pdfPosition() const { return static_cast<int>(printers_.size()); }
    QString jobTitle() const {
        return documentName_.isEmpty() ? QStringLiteral("Tallomo printout") : documentName_;
    }

    void applyFont() {
        if (writer_)
            writer_->setFont(reportFont(fontName_, fontSize_, fontBold_));
    }

    void noteError(const QString& text) {
        if (!error_.contains(text))
            error_ += (error_.isEmpty() ? QString() : QStringLiteral("\n")) + text;
    }

    // The job starts with its first output; false when it could not start
    // (then the rest of the job is dropped and the problem kept for takeError).
    bool ensureJob() {
        if (writer_ && writer_->isActive())
            return true;
        if (jobFailed_)
            return false;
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
            jobFile_ = uniqueFile(folder, fileNameFor(jobTitle()));
            printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer_->setOutputFormat(QPrinter::PdfFormat);
            printer_->setOutputFileName(jobFile_);
            setUpPdfPage(*printer_, orientation());
        } else {
            printer_ = std::make_unique<QPrinter>(printers_.at(current_), QPrinter::HighResolution);
            QPageLayout layout = printer_->pageLayout();
            layout.setOrientation(pageOrientation(orientation()));
            printer_->setPageLayout(layout);
        }
        printer_->setCreator(QStringLiteral("Tallomo"));
        printer_->setDocName(jobTitle());
        printer_->setCopyCount(1);
        writer_ = std::make_unique<PageWriter>(*printer_);
        if (!writer_->begin()) {
            noteError(QStringLiteral("The printer \"%1\" could not start printing \"%2\".")
                          .arg(jobPrinterName_, jobTitle()));
            writer_.reset();
            printer_.reset();
            jobFile_.clear();
            jobFailed_ = true;
            return false;
        }
        applyFont();
        return true;
    }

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
    std::unique_ptr<PageWriter> writer_;
    QString jobFile_;
    QString jobPrinterName_;
    bool jobFailed_ = false;
    QString documentName_;
    QString error_;
    QStringList saved_;
};

} // namespace

void PrinterService::setUpPreview(QPrinter& printer) const {
    setUpPdfPage(printer, orientation());
}

std::unique_ptr<PrinterService> createQtPrinterService(const QString& workDir) {
    return std::make_unique<QtPrinterService>(workDir);
}

} // namespace tallomo
