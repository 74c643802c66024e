#pragma once

// What the desktop does with files for the windows: asking for the name of a
// file to open or to save, and opening a folder in the file manager. Windows
// reach them through their AppContext rather than QFileDialog and
// QDesktopServices, so that tests answer instead and no test blocks on a
// modal file dialog.

#include <QString>
#include <QStringList>

class QWidget;

namespace tallomo {

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen existing file, or an empty text when the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& startDir,
                                 const QString& filter) = 0;
    // The chosen file, or an empty text when the user cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& caption,
                                 const QString& suggestedPath, const QString& filter) = 0;
};

// The standard file dialog.
class QtFileChooser final : public FileChooser {
public:
    QString openFileName(QWidget* parent, const QString& caption, const QString& startDir,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath,
                         const QString& filter) override;
};

// Answers an open with `openAnswer` and a save with `answer`, and keeps what
// it was asked.
class RecordingFileChooser final : public FileChooser {
public:
    QString openFileName(QWidget*, const QString& caption, const QString& startDir,
                         const QString& filter) override {
        openCaptions << caption;
        openStartDirs << startDir;
        openFilters << filter;
        return openAnswer;
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& suggestedPath,
                         const QString& filter) override {
        captions << caption;
        suggested << suggestedPath;
        filters << filter;
        return answer;
    }
    QString openAnswer;
    QStringList openCaptions;
    QStringList openStartDirs;
    QStringList openFilters;
    QString answer;
    QStringList captions; // of the saves
    QStringList suggested;
    QStringList filters;
};

class FolderOpener {
public:
    virtual ~FolderOpener() = default;
    // Opens the folder in the desktop's file manager; false when it could not.
    virtual bool openFolder(const QString& path) = 0;
};

// The desktop's file manager (QDesktopServices).
class QtFolderOpener final : public FolderOpener {
public:
    bool openFolder(const QString& path) override;
};

// Keeps every folder it was asked to open; answers with `succeeds`.
class RecordingFolderOpener final : public FolderOpener {
public:
    bool openFolder(const QString& path) override {
        opened << path;
        return succeeds;
    }
    QStringList opened;
    bool succeeds = true;
};

} // namespace tallomo
