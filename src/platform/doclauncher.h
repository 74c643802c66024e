#pragma once

// Opens a document with the desktop's own viewer for its type. The program
// never waits for the viewer and never builds a command line: the file is
// handed to the desktop's opener as one argument.

#include <QString>
#include <QStringList>

#include <functional>

namespace tallomo {

class DocumentLauncher {
public:
    // Called once, later, when the opener started but then failed; the text
    // says why in plain words ("No program on this computer could show the file ...").
    using Failed = std::function<void(const QString& reason)>;

    virtual ~DocumentLauncher() = default;
    // Starts a viewer on the file and returns at once; false when none could
    // be started. The opener's outcome is watched without blocking: a
    // failure after the start reaches `failed`.
    virtual bool openDocument(const QString& path, Failed failed) = 0;
    bool openDocument(const QString& path) { return openDocument(path, {}); }
};

// The desktop's opener: xdg-open where it is installed (its exit status
// tells whether a viewer took the file), else Qt's desktop services.
class QtDocumentLauncher final : public DocumentLauncher {
public:
    // `opener` is the program that gets the file as its one argument.
    explicit QtDocumentLauncher(QString opener = QStringLiteral("xdg-open"));
    using DocumentLauncher::openDocument;
    bool openDocument(const QString& path, Failed failed) override;

private:
    QString opener_;
};

// Keeps every path it was asked to open; answers with `succeeds`, and keeps
// the failure callback of the last start so that a test can fail it later.
class RecordingDocumentLauncher final : public DocumentLauncher {
public:
    using DocumentLauncher::openDocument;
    bool openDocument(const QString& path, Failed failed) override {
        opened << path;
        lastFailed = std::move(failed);
        return succeeds;
    }
    QStringList opened;
    bool succeeds = true;
    Failed lastFailed;
};

} // namespace tallomo
