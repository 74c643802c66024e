/*
 * Decides which documentation to show and how. A file in the pool's folder wins over the manual,
 * and the manual installed beside the program wins over the one in the source tree.
 * viewDocumentation shows the manual in the help window and hands other files to the launcher,
 * turning each failure into a message.
 */
#include "documentation.h"

#include "platform/doclauncher.h"
#include "platform/messageservice.h"
#include "ui/help/helpwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tallomo {

namespace {
const QString ManualFileName = QStringLiteral("manual.html");
}

QString manualNextTo(const QString& programDir) {
    // For a program in /usr/bin this looks for /usr/share/tallomo/manual.html; the canonical path
    // returned has the ".." and any symbolic links resolved.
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

void viewDocumentation(AppContext& context, QWidget* parent) {
    const QString path = documentationFile(context.dir);
    // The paths differ when the pool folder has its own file, which skips the help window. When
    // nothing was found both are empty and equal, showHelpWindow returns false, and the message
    // below follows.
    if (path == installedManual() && showHelpWindow(context, parent))
        return;
    if (path.isEmpty()) {
        context.messages.information(
            QStringLiteral("The Tallomo documentation could not be found: there is no %1 in %2 "
                           "and the user manual is not installed.")
                .arg(DocumentationFileName, QDir::toNativeSeparators(context.dir)));
        return;
    }
    const QString shown = QDir::toNativeSeparators(path);
    // The opener may start and fail later (no viewer for the type, a viewer
    // that cannot read the file); its failure comes back here.
    MessageService& messages = context.messages;
    // The path is captured by value because this may run after the function has returned; the
    // message service is captured by reference and must still exist then.
    const auto failed = [&messages, shown](const QString& reason) {
        messages.information(QStringLiteral("The documentation %1 could not be opened.\n%2\n"
                                            "Open the file with a viewer of your choice.")
                                 .arg(shown, reason));
    };
    if (!context.launcher || !context.launcher->openDocument(path, failed)) {
        context.messages.information(QStringLiteral("No document viewer could be started for %1.\n"
                                                    "Open the file with a viewer of your choice.")
                                         .arg(shown));
    }
}

} // namespace tallomo
