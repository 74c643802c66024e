#include "filechooser.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace tallomo {

namespace {
FileChooser* installed = nullptr;
FolderOpener* installedOpener = nullptr;
} // namespace

QString QtFileChooser::openFileName(QWidget* parent, const QString& caption,
                                    const QString& startDir, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, startDir, filter);
}

QString QtFileChooser::saveFileName(QWidget* parent, const QString& caption,
                                    const QString& suggestedPath, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

FileChooser& fileChooser() {
    static QtFileChooser standard;
    return installed ? *installed : standard;
}

void installFileChooser(FileChooser* chooser) {
    installed = chooser;
}

bool QtFolderOpener::openFolder(const QString& path) {
    const QFileInfo folder(path);
    if (!folder.isDir())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder.absoluteFilePath()));
}

FolderOpener& folderOpener() {
    static QtFolderOpener desktop;
    return installedOpener ? *installedOpener : desktop;
}

void installFolderOpener(FolderOpener* opener) {
    installedOpener = opener;
}

} // namespace tallomo
