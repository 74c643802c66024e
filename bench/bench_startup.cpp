// Times the real program's start-up on a display (run it under Xvfb): from
// exec to the main window loaded and painted, with a full-capacity pool and
// with an empty one (only a schedule, so that no message waits for a click).
// The program reports the moment itself: with TALLOMO_REPORT_PAINTED set it
// prints "tallomo: loaded and painted" after the first paint that follows
// the loading, and ends.
//
//   tallomo_bench_startup TALLOMO [RUNS]
// prints "startup-full: MEDIAN ms (min X, max Y)", the same for
// startup-empty, and their ratio.

#include "fullpool.h"

#include "core/datafiles.h"
#include "core/filebytes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace tallomo;
using namespace tallomo::bench;

namespace {

const QByteArray PaintedLine = "tallomo: loaded and painted";

// One start of the program in `dir`: milliseconds from exec to its report.
double startOnce(const QString& program, const QString& dir) {
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(dir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TALLOMO_REPORT_PAINTED"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start();
    QByteArray output;
    while (!output.contains(PaintedLine)) {
        if (!process.waitForReadyRead(20000)) {
            std::fprintf(stderr, "the program did not report its first paint in %s\n",
                         qPrintable(dir));
            process.kill();
            process.waitForFinished();
            std::exit(1);
        }
        output += process.readAllStandardOutput();
    }
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (!process.waitForFinished(10000))
        process.kill();
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tallomo_bench_startup TALLOMO [RUNS]\n");
        return 2;
    }
    // The program starts in each pool's folder: its path must not depend on ours.
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;

    QTemporaryDir full;
    QTemporaryDir empty;
    if (!full.isValid() || !empty.isValid() || !writeAll(full.path(), *fullPool()))
        return 1;
    QStringList races;
    QStringList dates;
    for (int r = 1; r <= 40; ++r) {
        races << QStringLiteral("Race %1").arg(r);
        dates << QStringLiteral("Week %1").arg(r);
    }
    if (!writeFile(empty.path(), files::Schedule, scheduleBytes(QDate(1996, 1, 1), races, dates)))
        return 1;

    // Both pools in turns, so that both meet the same state of the machine.
    startOnce(program, empty.path()); // warms the file cache and the display
    const Timing fullTiming = timeRuns(
        runs, [] {}, [&] { startOnce(program, full.path()); });
    const Timing emptyTiming = timeRuns(
        runs, [] {}, [&] { startOnce(program, empty.path()); });
    printFigure("startup-full", fullTiming);
    printFigure("startup-empty", emptyTiming);
    std::printf("startup-full/startup-empty: %.2f\n", fullTiming.median / emptyTiming.median);
    return 0;
}
