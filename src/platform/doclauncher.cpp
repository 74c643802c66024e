#include "doclauncher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <utility>

namespace tallomo {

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
    const QString name = QFileInfo(program).fileName();
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed, name](int exitCode, QProcess::ExitStatus status) {
                         if (failed && status != QProcess::NormalExit)
                             failed(QStringLiteral("The document opener %1 stopped before it "
                                                   "could open the file.")
                                        .arg(name));
                         else if (failed && exitCode != 0)
                             failed(QStringLiteral("The document opener %1 ended with exit "
                                                   "status %2.")
                                        .arg(name)
                                        .arg(exitCode));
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
