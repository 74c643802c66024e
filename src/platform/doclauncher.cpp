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

} // namespace tallomo
