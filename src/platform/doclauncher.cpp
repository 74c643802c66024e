#include "doclauncher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <utility>

namespace tallomo {

namespace {
// What the desktop opener's end means, in the user's words: its exit codes
// say whether the file was missing or no program could show it. -1: the
// opener was stopped.
QString openerFailure(int exitCode) {
    switch (exitCode) {
    case -1:
        return QStringLiteral("The desktop's opener stopped before it could open the file.");
    case 2:
        return QStringLiteral("The desktop could not find the file.");
    case 3:
    case 4:
        return QStringLiteral("No program on this computer could show the file: the desktop "
                              "has none set up for this kind of file, or the one it chose "
                              "failed.");
    default:
        return QStringLiteral("The desktop could not open the file.");
    }
}
} // namespace

QtDocumentLauncher::QtDocumentLauncher(QString opener)
    : opener_(std::move(opener)) {}

bool QtDocumentLauncher::openDocument(const QString& path, Failed failed) {
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    const QString program = QStandardPaths::findExecutable(opener_);
    if (program.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));

    // The opener runs on its own; its end is reported through the event loop.
    // The process deletes itself when it ends. One still running when the
    // program ends is left to run, so that a viewer it became stays open.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments({file.absoluteFilePath()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         if (failed && (status != QProcess::NormalExit || exitCode != 0))
                             failed(openerFailure(status == QProcess::NormalExit ? exitCode : -1));
                         process->deleteLater();
                     });
    process->start();
    if (!process->waitForStarted(2000)) {
        delete process;
        return false;
    }
    return true;
}

} // namespace tallomo
