#include "documentation.h"

#include "platform/doclauncher.h"
#include "platform/messageservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tallomo {

namespace {
const QString ManualFileName = QStringLiteral("manual.html");
}

QString manualNextTo(const QString& programDir) {
    const QFileInfo file(
        QDir(programDir).filePath(QStringLiteral("../share/tallomo/") + ManualFileName));
    return file.isFile() ? file.canonicalFilePath() : QString();
}

QString installedManual() {
    const QString installed = manualNextTo(QCoreApplication::applicationDirPath());
    if (!installed.isEmpty())
        return installed;
#ifdef TALLOMO_SOURCE_DOCS_DIR
    const QFileInfo source(QDir(QStringLiteral(TALLOMO_SOURCE_DOCS_DIR)).filePath(ManualFileName));
    if (source.isFile())
        return source.canonicalFilePath();
#endif
    return {};
}

QString documentationFile(const QString& dir) {
    const QFileInfo local(QDir(dir).filePath(DocumentationFileName));
    if (local.isFile())
        return local.absoluteFilePath();
    return installedManual();
}

void viewDocumentation(AppContext& context) {
    const QString path = documentationFile(context.dir);
    if (path.isEmpty()) {
        context.messages.information(
            QStringLiteral("The Tallomo documentation could not be found: there is no %1 in %2 "
                           "and the user manual is not installed.")
                .arg(DocumentationFileName, QDir::toNativeSeparators(context.dir)));
        return;
    }
    if (!context.launcher || !context.launcher->openDocument(path)) {
        context.messages.information(QStringLiteral("No document viewer could be started for %1.\n"
                                                    "Open the file with a viewer of your choice.")
                                         .arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace tallomo
