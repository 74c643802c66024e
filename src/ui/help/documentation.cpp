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

QString installedManual() {
    QStringList candidates;
    candidates << QDir(QCoreApplication::applicationDirPath())
                      .filePath(QStringLiteral("../share/tallomo/") + ManualFileName);
#ifdef TALLOMO_SOURCE_DOCS_DIR
    candidates << QDir(QStringLiteral(TALLOMO_SOURCE_DOCS_DIR)).filePath(ManualFileName);
#endif
    for (const QString& path : candidates) {
        const QFileInfo file(path);
        if (file.isFile())
            return file.canonicalFilePath();
    }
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
