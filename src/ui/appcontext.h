#pragma once

// What every window receives: the one PoolData to read, the standings
// computed from it, the working directory, the services and the pool's
// changes. Windows keep a reference to it and no copy of shared data; they
// change the pool only through `changes` and learn of every stored change,
// their own or one from elsewhere, from its announcer.

#include "core/pooldata.h"

#include <QString>

class QObject;

namespace tallomo {

class MessageService;
class PrinterService;
class DocumentLauncher;
class FileChooser;
class FolderOpener;
class PoolEditor;
class StandingsCache;

struct AppContext {
    const PoolData& pool;
    // Built from `pool` on demand, cleared by every announced change.
    StandingsCache& standings;
    QString dir; // the working directory holding the pool's files
    MessageService& messages;
    PrinterService* printers = nullptr;
    DocumentLauncher* launcher = nullptr;
    // The pool's changes, committed through its folder; without them a
    // window shows the pool but stores nothing.
    PoolEditor* changes = nullptr;
    // Asks for the file to open or save; without one no file is asked for,
    // as if the user cancelled.
    FileChooser* fileChooser = nullptr;
    // Opens a folder in the file manager; without one nothing is opened.
    FolderOpener* folderOpener = nullptr;
};

// Whether the change being announced is the one `window` asked for (it
// passed itself as the requester to `changes`): what the window stored is
// no news to it.
bool announcesOwnChange(const AppContext& context, const QObject* window);

} // namespace tallomo
