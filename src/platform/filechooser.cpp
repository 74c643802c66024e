#include "filechooser.h"

#include <QFileDialog>

namespace tallomo {

namespace {
FileChooser* installed = nullptr;
} // namespace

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

} // namespace tallomo
