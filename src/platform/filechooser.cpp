/*
 * Passes file-name requests to Qt's static modal dialogs and folder requests to the desktop's URL
 * handler, keeping no state between calls.
 */
#include "filechooser.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace tallomo {

QString QtFileChooser::openFileName(QWidget* parent, const QString& caption,
                                    const QString& startDir, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, startDir, filter);
}

QString QtFileChooser::saveFileName(QWidget* parent, const QString& caption,
                                    const QString& suggestedPath, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

bool QtFolderOpener::openFolder(const QString& path) {
    const QFileInfo folder(path);
    // A missing path or a plain file stops here, so openUrl is not asked to show a file in some
    // viewer.
    if (!folder.isDir())
        return false;
    // The absolute path keeps the URL independent of the program's working directory.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder.absoluteFilePath()));
}

} // namespace tallomo
