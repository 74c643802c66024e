#pragma once

// A printer service that keeps every job as pages of lines with their font
// runs. Tests read it; the print preview replays it on a page.

#include "printerservice.h"

#include <QVector>

#include <functional>

namespace tallomo {

class PageWriter;

struct PrintFont {
    QString name;
    double size = 0;
    bool bold = false;
    bool operator==(const PrintFont& other) const {
        return name == other.name && size == other.size && bold == other.bold;
    }
    bool operator!=(const PrintFont& other) const { return !(*this == other); }
};

struct PrintRun {
    QString text;
    PrintFont font;
};

// A square of modules drawn on a line of its own (printModules).
struct PrintedModules {
    QrCode code;
    double modulePoints = 0;
    int quietModules = 0;
};

struct PrintedLine {
    QVector<PrintRun> runs; // empty for an empty line
    PrintFont font;         // the font in effect when the line ended
    PrintedModules modules; // a drawn code in place of text, when its size is not 0
    bool isModules() const { return modules.code.size > 0; }
    // The text; empty for a code.
    QString text() const;
    // The text with its fonts: "{12b}" or "{16}" before the first run and
    // wherever the size or weight changes; an empty line is just its tag.
    // A code is "<modules 33x33 of 3.4 pt, quiet 4>".
    QString marked() const;
};

struct PrintedPage {
    QVector<PrintedLine> lines;
};

struct PrintJob {
    QString title;
    QString printer;
    int orientation = 1;
    QVector<PrintedPage> pages;
    bool ended = false;
    // Every line of every page, in order; each page after the first starts
    // with a "<new page>" line.
    QStringList markedLines() const;
    QStringList textLines() const;
};

inline const QString NewPageMark = QStringLiteral("<new page>");

class RecordingPrinter final : public PrinterService {
public:
    // Printers with the names given (at least one is kept), each portrait.
    explicit RecordingPrinter(const QStringList& printers = {QStringLiteral("Recorder")});

    int printerCount() const override { return static_cast<int>(names_.size()); }
    QString deviceName(int position) const override;
    int currentPrinter() const override { return current_; }
    void setCurrentPrinter(int position) override;
    int orientation() const override { return orientations_.at(current_); }
    void setOrientation(int orientation) override;
    // Sets a printer's orientation directly, as its driver would.
    void setPrinterOrientation(int position, int orientation);

    void setFontName(const QString& name) override { font_.name = name; }
    void setFontSize(double points) override { font_.size = points; }
    void setFontBold(bool bold) override { font_.bold = bold; }
    void printLine(const QString& text) override;
    void printText(const QString& text) override;
    void printModules(const QrCode& code, double modulePoints, int quietModules) override;
    void newPage() override;
    void endDoc() override;

    void setDocumentName(const QString& name) override { documentName_ = name; }
    QString takeError() override;
    QStringList takeSavedFiles() override { return {}; }
    QString takeConfirmation() override;

    // Jobs that were ended, in order; an open job is not among them.
    QVector<PrintJob> jobs;
    // The next jobs fail with this text (reported through takeError) until cleared.
    QString failWith;
    // When not 0, the printer answers like a print queue: each ended job gets
    // this number, then the next one, and takeConfirmation tells them.
    int acceptAsJob = 0;
    // Called at every endDoc, after the job was stored.
    std::function<void(const PrintJob&)> onEndDoc;
    bool jobOpen() const { return open_; }

    // Draws a recorded job on a page writer (the preview).
    static void replay(const PrintJob& job, PageWriter& writer);

private:
    PrintJob& job();
    void add(const QString& text, bool lineEnd);

    QStringList names_;
    QVector<int> orientations_;
    int current_ = 0;
    PrintFont font_{QStringLiteral("Arial"), 10, false};
    PrintJob job_;
    bool open_ = false;
    bool midLine_ = false;
    QString documentName_;
    QString error_;
    QVector<int> accepted_;
};

} // namespace tallomo
