#include "doclauncher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace tallomo {

bool QtDocumentLauncher::openDocument(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool QtDocumentLauncher::openFolder(const QString& path) {
    const QFileInfo folder(path);
    if (!folder.isDir())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder.absoluteFilePath()));
}

} // namespace tallomo
