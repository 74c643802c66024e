/*
 * Turns print calls into a stored tree of jobs, pages, lines and font runs, and reads that tree
 * back as strings or as drawing calls. Text output goes through add(), which gets the open job
 * from job(), so the first output opens a job and endDoc() closes it. Two flags carry the state
 * between calls: open_ for a job in progress and midLine_ for a line that the next text continues.
 * The font is copied into each run and line, so later font changes leave recorded text alone.
 */
#include "recordingprinter.h"

#include "pagewriter.h"

namespace tallomo {

namespace {
// Only size and weight show, so a change of font name alone leaves no trace in the marked text.
QString tag(const PrintFont& font) {
    return QStringLiteral("{%1%2}").arg(QString::number(font.size),
                                        font.bold ? QStringLiteral("b") : QString());
}

// Every line of every page as `show` gives it, with a mark between pages.
template <typename Show> QStringList pageLines(const QVector<PrintedPage>& pages, Show show) {
    QStringList lines;
    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0)
            lines << NewPageMark;
        for (const PrintedLine& line : pages.at(p).lines)
            lines << show(line);
    }
    return lines;
}
} // namespace

QString PrintedLine::text() const {
    QString line;
    for (const PrintRun& run : runs)
        line += run.text;
    return line;
}

QString PrintedLine::marked() const {
    if (isModules())
        return QStringLiteral("<modules %1x%1 of %2 pt, quiet %3>")
            .arg(modules.code.size)
            .arg(modules.modulePoints, 0, 'g', 3)
            .arg(modules.quietModules);
    if (runs.isEmpty())
        return tag(font);
    QString line;
    const PrintFont* previous = nullptr;
    // Runs of 12 bold "A", 12 bold "B" and 16 plain "C" give "{12b}AB{16}C".
    for (const PrintRun& run : runs) {
        if (!previous || previous->size != run.font.size || previous->bold != run.font.bold)
            line += tag(run.font);
        line += run.text;
        previous = &run.font;
    }
    return line;
}

QStringList PrintJob::markedLines() const {
    return pageLines(pages, [](const PrintedLine& line) { return line.marked(); });
}

QStringList PrintJob::textLines() const {
    return pageLines(pages, [](const PrintedLine& line) { return line.text(); });
}

RecordingPrinter::RecordingPrinter(const QStringList& printers)
    : names_(printers) {
    // Position 0 has to exist, because current_ starts there and orientation() reads orientations_
    // at current_ with no check of its own.
    if (names_.isEmpty())
        names_ << QStringLiteral("Recorder");
    orientations_.fill(1, static_cast<int>(names_.size()));
}

QString RecordingPrinter::deviceName(int position) const {
    return position >= 0 && position < names_.size() ? names_.at(position) : QString();
}

void RecordingPrinter::setCurrentPrinter(int position) {
    if (position >= 0 && position < names_.size())
        current_ = position;
}

void RecordingPrinter::setOrientation(int orientation) {
    setPrinterOrientation(current_, orientation);
}

void RecordingPrinter::setPrinterOrientation(int position, int orientation) {
    if (position >= 0 && position < names_.size() && (orientation == 1 || orientation == 2))
        orientations_[position] = orientation;
}

// Title, printer and orientation are copied when the job opens; changing them while it is open
// affects the next job only.
PrintJob& RecordingPrinter::job() {
    if (!open_) {
        job_ = PrintJob();
        job_.title = documentName_;
        job_.printer = deviceName(current_);
        job_.orientation = orientation();
        job_.pages.append(PrintedPage());
        open_ = true;
        midLine_ = false;
    }
    return job_;
}

void RecordingPrinter::add(const QString& text, bool lineEnd) {
    PrintJob& current = job();
    QVector<PrintedLine>& lines = current.pages.last().lines;
    if (!midLine_) {
        lines.append(PrintedLine());
        midLine_ = true;
    }
    PrintedLine& line = lines.last();
    // Empty text adds no run but still creates or ends a line: after printText("A") it ends that
    // line, otherwise it leaves an empty one.
    if (!text.isEmpty())
        line.runs.append(PrintRun{text, font_});
    line.font = font_;
    if (lineEnd)
        midLine_ = false;
}

void RecordingPrinter::printLine(const QString& text) {
    add(text, true);
}

void RecordingPrinter::printText(const QString& text) {
    add(text, false);
}

void RecordingPrinter::printModules(const QrCode& code, double modulePoints, int quietModules) {
    // This test comes before job(), so a code with nothing to draw neither opens a job nor ends
    // the line in progress.
    if (code.size == 0 || modulePoints <= 0)
        return;
    if (midLine_)
        add(QString(), true);
    PrintJob& current = job();
    PrintedLine line;
    line.font = font_;
    line.modules = PrintedModules{code, modulePoints, quietModules};
    current.pages.last().lines.append(line);
}

void RecordingPrinter::newPage() {
    // As a job's first output this gives two pages, the first one empty, since job() already adds
    // a page.
    job().pages.append(PrintedPage());
    midLine_ = false;
}

void RecordingPrinter::endDoc() {
    if (!open_)
        return;
    open_ = false;
    // A document name serves one job, failed or not; the next is untitled unless named again.
    documentName_.clear();
    // A failed job is not stored, takes no job number and does not reach onEndDoc.
    if (!failWith.isEmpty()) {
        error_ = failWith;
        return;
    }
    job_.ended = true;
    jobs.append(job_);
    // Starting from 42, two ended jobs take 42 and 43.
    if (acceptAsJob != 0)
        accepted_ << acceptAsJob++;
    if (onEndDoc)
        onEndDoc(jobs.last());
}

QString RecordingPrinter::takeConfirmation() {
    // The last job's own printer is named, as the current one may have changed since.
    const QString printer = jobs.isEmpty() ? currentDeviceName() : jobs.last().printer;
    const QString text = sentConfirmation(printer, accepted_);
    accepted_.clear();
    return text;
}

QString RecordingPrinter::takeError() {
    QString error = error_;
    error_.clear();
    return error;
}

void RecordingPrinter::replay(const PrintJob& job, PageWriter& writer) {
    for (int p = 0; p < job.pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        for (const PrintedLine& line : job.pages.at(p).lines) {
            if (line.isModules()) {
                writer.modules(line.modules.code, line.modules.modulePoints,
                               line.modules.quietModules);
                continue;
            }
            for (const PrintRun& run : line.runs) {
                writer.setFont(reportFont(run.font.name, run.font.size, run.font.bold));
                writer.text(run.text, false);
            }
            // The line is ended separately in its closing font, which is the only font an empty
            // line has.
            writer.setFont(reportFont(line.font.name, line.font.size, line.font.bold));
            writer.text(QString(), true);
        }
    }
}

} // namespace tallomo
