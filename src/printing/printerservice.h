#pragma once

// The printer: the installed printers, the current one and its orientation,
// and the line-by-line text output the reports draw with. The current printer
// and every printer's orientation stay set for the whole run.

#include "serve/qrcode.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QPrinter;

namespace tallomo {

class PrinterService {
public:
    virtual ~PrinterService() = default;

    // Installed printers, positions 0..printerCount()-1.
    virtual int printerCount() const = 0;
    virtual QString deviceName(int position) const = 0;
    virtual int currentPrinter() const = 0;
    // Positions outside the list are ignored.
    virtual void setCurrentPrinter(int position) = 0;
    QString currentDeviceName() const { return deviceName(currentPrinter()); }

    // The current printer's orientation: 1 portrait, 2 landscape.
    virtual int orientation() const = 0;
    virtual void setOrientation(int orientation) = 0;

    // Font of the text printed after the call.
    virtual void setFontName(const QString& name) = 0;
    virtual void setFontSize(double points) = 0;
    virtual void setFontBold(bool bold) = 0;

    // Prints text and moves to the start of the next line; a line that would
    // pass the bottom of the page starts a new page by itself.
    virtual void printLine(const QString& text) = 0;
    // Prints text and stays on the line: the next text continues after it.
    virtual void printText(const QString& text) = 0;
    // Ends the current line; on an empty line, moves down one line.
    void printEmptyLine() { printLine(QString()); }
    // Draws the code's dark modules as filled squares of `modulePoints` a
    // side, with `quietModules` light ones all round, at the left of a line
    // of its own, and moves below it: a text line in progress ends first, and
    // a square that would pass the bottom of the page starts a new page.
    virtual void printModules(const QrCode& code, double modulePoints, int quietModules) = 0;
    virtual void newPage() = 0;
    // Ends the job and sends it. A job starts with its first output.
    virtual void endDoc() = 0;

    // What the next job is called (the spooler's job title, the PDF file name).
    virtual void setDocumentName(const QString& name) = 0;
    // The problem of the jobs since the last call, empty when all went well.
    virtual QString takeError() = 0;
    // The files written by the jobs since the last call (the PDF printer).
    virtual QStringList takeSavedFiles() = 0;
    // What the print system said of the jobs it accepted since the last call
    // ("Sent to Back Office as job 42"); empty when it accepted none.
    virtual QString takeConfirmation() { return {}; }
    // Gives a preview the current printer's paper, margins and orientation.
    virtual void setUpPreview(QPrinter& printer) const;
};

// The face the reports ask for.
inline const QString ReportFontName = QStringLiteral("Courier New");
// The name of the printer that writes PDF files into the Printouts folder.
inline const QString PdfPrinterName = QStringLiteral("PDF File (Printouts folder)");
// The folder of the working directory that holds the PDF printer's files.
inline const QString PrintoutsFolder = QStringLiteral("Printouts");

// The installed printers (through the system's print system, CUPS here) followed
// by the PDF printer. The current printer is the system default, or the PDF
// printer when there is none. Every job is drawn once into a PDF file: the PDF
// printer keeps it in the Printouts folder, a system printer gets it through
// libcups, which tells whether the queue took it and under which job number.
// Each page is drawn the same way as in the preview.
std::unique_ptr<PrinterService> createQtPrinterService(const QString& workDir);

// The PDF printer's file name for a job title: no path separators or
// characters other systems refuse, never empty, and short enough in UTF-8
// bytes that the name with a " (n)" to keep it unique and ".pdf" still fits
// a file system's 255 bytes. A long title is cut on a character boundary
// before its " - copy k of n", which is always kept.
QString pdfFileBaseName(const QString& title);
// The most UTF-8 bytes pdfFileBaseName gives.
constexpr int PdfBaseNameBytes = 255 - 13; // room for " (999999).pdf"

// "Sent to Back Office as job 42", or "... as jobs 42, 43 and 44"; empty
// without jobs.
QString sentConfirmation(const QString& printer, const QVector<int>& jobs);

// Whether a PDF file was written to its end: it exists, is not empty and
// closes with the end-of-file marker (a full disk leaves it cut short).
bool pdfFileComplete(const QString& path);

} // namespace tallomo
