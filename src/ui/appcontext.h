#pragma once

// What every window receives: the one PoolData, the working directory and the
// services. Windows keep a reference to it and no copy of shared data.

#include "core/pooldata.h"

#include <QString>

namespace tallomo {

class MessageService;
class PrinterService;
class DocumentLauncher;
class FileChooser;
class FolderOpener;
class PoolFolder;

// The two updates other windows make to the main window's commands.
class MainCommands {
public:
    virtual ~MainCommands() = default;
    // Members dialog OK: Picks is available when there are members.
    virtual void setPicksEnabled(bool enabled) = 0;
    // Results saved: Pool Standings becomes available.
    virtual void setStandingsEnabled(bool enabled) = 0;
    // The schedule or the member list was stored: the title and the Picks,
    // Results and Pool Standings states follow the pool again, as at start-up.
    virtual void poolChanged() {}
};

struct AppContext {
    PoolData& pool;
    QString dir; // the working directory holding the pool's files
    MessageService& messages;
    MainCommands* mainCommands = nullptr;
    PrinterService* printers = nullptr;
    DocumentLauncher* launcher = nullptr;
    // The pool's folder, through which every stored change is committed.
    PoolFolder* folder = nullptr;
    // Asks for the file to open or save; without one no file is asked for,
    // as if the user cancelled.
    FileChooser* fileChooser = nullptr;
    // Opens a folder in the file manager; without one nothing is opened.
    FolderOpener* folderOpener = nullptr;
};

} // namespace tallomo
