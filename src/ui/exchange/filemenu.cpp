/*
 * Builds the File menu and answers its entries: exporting, importing picks and opening the pool's
 * folder. Each entry works on the context handed in here, and both dialogs get the window as their
 * parent.
 */
#include "filemenu.h"

#include "exportdialog.h"
#include "importdialog.h"
#include "platform/filechooser.h"
#include "platform/messageservice.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>

namespace tallomo {

QMenu* addFileMenu(QMenuBar* bar, AppContext& context, QWidget* window) {
    QMenu* menu = bar->addMenu(QStringLiteral("&File"));
    menu->setObjectName(QStringLiteral("mnuFile"));
    QAction* exportAction = menu->addAction(QStringLiteral("&Export…"));
    exportAction->setObjectName(QStringLiteral("mnuExport"));
    // The window as receiver ends the connection when it is destroyed. The context is held by
    // reference, so it must live as long as the menu can be used.
    QObject::connect(exportAction, &QAction::triggered, window,
                     [&context, window]() { showExportDialog(context, window); });
    addImportPicksAction(menu, context, window);
    QAction* folderAction = menu->addAction(QStringLiteral("&Open Pool Folder"));
    folderAction->setObjectName(QStringLiteral("mnuOpenFolder"));
    QObject::connect(folderAction, &QAction::triggered, window,
                     [&context]() { openPoolFolder(context); });
    return menu;
}

void openPoolFolder(AppContext& context) {
    if (!context.folderOpener)
        return; // no file manager to open it with
    if (context.folderOpener->openFolder(context.dir))
        return;
    context.messages.exclamation(QStringLiteral("Tallomo could not open the pool folder %1.")
                                     .arg(QDir::toNativeSeparators(context.dir)));
}

} // namespace tallomo
