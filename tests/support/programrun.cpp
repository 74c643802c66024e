/*
 * Starts the built program as a child process and collects its exit status and output, and records
 * a folder's contents for comparison. Each run function owns its QProcess and prepares only what
 * differs. Both then hand it to one helper that sets the environment, feeds any input, waits and
 * decodes the output as UTF-8.
 */
#include "support/programrun.h"

#include "support/poolbuilder.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace tallomo::test {

QString tallomoExecutable() {
    return QStringLiteral(TALLOMO_EXECUTABLE);
}

namespace {

// Starts tallomo with args in workingDir without any display; `input`, when
// given, is its standard input, which is then closed.
ProgramRun runProgram(QProcess& process, const QStringList& args, const QString& workingDir,
                      const QByteArray* input) {
    process.setWorkingDirectory(workingDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No display at all: a command must not need one.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TALLOMO_EXECUTABLE), args);
    ProgramRun run;
    // Writing needs a started process; a failed start returns the default status -1 with both
    // texts empty.
    if (input) {
        if (!process.waitForStarted(30000))
            return run;
        process.write(*input);
        // Signals end of input; a program reading to the end would otherwise wait until the time
        // limit.
        process.closeWriteChannel();
    }
    // Also false when the program never started, so that case reports -1 too.
    if (!process.waitForFinished(30000)) {
        process.kill();
        // Lets the killed process end before the caller destroys the QProcess.
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

ProgramRun runTallomo(const QStringList& args, const QString& workingDir,
                      const QString& standardOutput) {
    QProcess process;
    // Has to come before the start; run.out then stays empty.
    if (!standardOutput.isEmpty())
        process.setStandardOutputFile(standardOutput);
    return runProgram(process, args, workingDir, nullptr);
}

ProgramRun runTallomoWithInput(const QStringList& args, const QString& workingDir,
                               const QByteArray& input) {
    QProcess process;
    return runProgram(process, args, workingDir, &input);
}

QMap<QString, QByteArray> folderSnapshot(const QString& dir) {
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // Folders carry no time stamp, only their presence; a file rewritten with the same bytes
        // still differs once its modification time has moved by a millisecond.
        files.insert(QDir(dir).relativeFilePath(path),
                     info.isDir() ? QByteArray("dir")
                                  : readBytes(path) +
                                        info.lastModified().toString(Qt::ISODateWithMs).toUtf8());
    }
    return files;
}

} // namespace tallomo::test
