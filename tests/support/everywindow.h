#pragma once

// Every window of the program, made over a window fixture, for the tests that
// look at all of them alike (the screen fit, what a screen reader hears).

#include "core/pooldata.h"
#include "platform/doclauncher.h"
#include "printing/recordingprinter.h"
#include "support/windowfixture.h"

#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace tallomo::test {

using WindowMaker = std::function<std::unique_ptr<QWidget>(WindowFixture&)>;

// A season under way: drivers, races with results for the first two,
// members with picks and every category scored, so that every window has
// something to show.
std::unique_ptr<PoolData> seasonPool();

// The print job the preview shows; printed once, at the first call.
RecordingPrinter& printedJobs();

// The season pool on disk with printers and a launcher that record, and
// closing asking nothing that could keep a window open.
struct SeasonFixture : WindowFixture {
    SeasonFixture();
    // The window made and shown.
    std::unique_ptr<QWidget> show(const WindowMaker& make);

    RecordingPrinter printers;
    RecordingDocumentLauncher launcher;
};

// Adds a "make" column of WindowMaker and one row per window, but those
// whose rows are named in `leaveOut`.
void addEveryWindow(const QStringList& leaveOut = {});

} // namespace tallomo::test
