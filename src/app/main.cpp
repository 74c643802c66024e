// Tallomo: an office pool manager for stock-car races.

#include "app/commandline.h"
#include "core/pooldata.h"
#include "core/pooleditor.h"
#include "core/poolfolder.h"
#include "core/poollock.h"
#include "platform/appstyle.h"
#include "platform/doclauncher.h"
#include "platform/filechooser.h"
#include "platform/messageservice.h"
#include "platform/screenfit.h"
#include "platform/wheelguard.h"
#include "printing/printerservice.h"
#include "scoring/standingscache.h"
#include "ui/appcontext.h"
#include "ui/main/mainwindow.h"
#include "ui/main/poolopening.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <memory>

int main(int argc, char* argv[]) {
    // Any argument asks for a command: it runs without a window or a display.
    if (argc > 1) {
        QCoreApplication core(argc, argv);
        return tallomo::cli::runOnConsole(QCoreApplication::arguments().mid(1));
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallomo"));
    // The installed desktop entry's id (org.tallomo.tallomo.desktop), which
    // a Wayland desktop matches the window to.
    QApplication::setDesktopFileName(QStringLiteral("org.tallomo.tallomo"));
    tallomo::applyAppStyle(app);
    tallomo::keepWindowsOnScreen(app);
    tallomo::guardValuesFromWheel(app);

    // The one pool record lives for the whole run; every window reads it and
    // changes it only through the editor below.
    auto pool = std::make_unique<tallomo::PoolData>();
    tallomo::QtMessageService messages;
    tallomo::QtDocumentLauncher launcher;
    tallomo::QtFileChooser fileChooser;
    tallomo::QtFolderOpener folderOpener;
    const QString dir = QDir::currentPath();
    const std::unique_ptr<tallomo::PrinterService> printers = tallomo::createQtPrinterService(dir);
    // Every stored change goes through the folder of the working directory,
    // held for this run unless another Tallomo has it.
    tallomo::PoolFolder folder(dir);
    tallomo::PoolLock lock(dir);
    if (!tallomo::holdPool(lock, folder, messages))
        return 0;
    tallomo::PoolEditor changes(folder, *pool);
    // Cleared by every change the folder announces, before any window hears of it.
    auto standings = std::make_unique<tallomo::StandingsCache>(folder.announcer());
    tallomo::AppContext context{*pool, *standings, dir, messages};
    context.launcher = &launcher;
    context.printers = printers.get();
    context.changes = &changes;
    context.fileChooser = &fileChooser;
    context.folderOpener = &folderOpener;

    // The main window is built, shown, and then reads the pool while the user watches.
    tallomo::MainWindow window(context);
    window.show();
    window.load();
    return QApplication::exec();
}
