#pragma once

// Opens a document with the desktop's own viewer for its type. The program
// never waits for the viewer and never builds a command line: the file is
// handed to the desktop as a URL.

#include <QString>
#include <QStringList>

namespace tallomo {

class DocumentLauncher {
public:
    virtual ~DocumentLauncher() = default;
    // Starts a viewer on the file and returns at once; false when none could be started.
    virtual bool openDocument(const QString& path) = 0;
};

// The desktop's viewer (QDesktopServices).
class QtDocumentLauncher final : public DocumentLauncher {
public:
    bool openDocument(const QString& path) override;
};

// Keeps every path it was asked to open; answers with `succeeds`.
class RecordingDocumentLauncher final : public DocumentLauncher {
public:
    bool openDocument(const QString& path) override {
        opened << path;
        return succeeds;
    }
    QStringList opened;
    bool succeeds = true;
};

} // namespace tallomo
