#pragma once

// Asks the user for the name of a file to save. Windows go through this seam
// rather than QFileDialog, so that tests answer with a name (or a cancel)
// and no test blocks on a modal file dialog.

#include <QString>
#include <QStringList>

class QWidget;

namespace tallomo {

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen file, or an empty text when the user cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& caption,
                                 const QString& suggestedPath, const QString& filter) = 0;
};

// The standard file dialog.
class QtFileChooser final : public FileChooser {
public:
    QString saveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath,
                         const QString& filter) override;
};

// Answers with `answer` and keeps what it was asked.
class RecordingFileChooser final : public FileChooser {
public:
    QString saveFileName(QWidget*, const QString& caption, const QString& suggestedPath,
                         const QString& filter) override {
        captions << caption;
        suggested << suggestedPath;
        filters << filter;
        return answer;
    }
    QString answer;
    QStringList captions;
    QStringList suggested;
    QStringList filters;
};

// The chooser windows use: the standard dialog unless another is installed.
FileChooser& fileChooser();
// Installs a chooser (nullptr returns to the standard dialog); the caller keeps ownership.
void installFileChooser(FileChooser* chooser);

} // namespace tallomo
