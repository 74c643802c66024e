// Tallomo: an office pool manager for stock-car races.

#include "app/commandline.h"
#include "core/appcontext.h"
#include "core/pooldata.h"
#include "platform/appstyle.h"
#include "platform/doclauncher.h"
#include "platform/messageservice.h"
#include "printing/printerservice.h"
#include "ui/main/mainwindow.h"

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
    QApplication::setDesktopFileName(QStringLiteral("tallomo"));
    tallomo::applyAppStyle(app);

    // The one pool record lives for the whole run; every window works on it.
    auto pool = std::make_unique<tallomo::PoolData>();
    tallomo::QtMessageService messages;
    tallomo::QtDocumentLauncher launcher;
    const QString dir = QDir::currentPath();
    const std::unique_ptr<tallomo::PrinterService> printers = tallomo::createQtPrinterService(dir);
    tallomo::AppContext context{*pool, dir, messages};
    context.launcher = &launcher;
    context.printers = printers.get();

    // Creating the main window shows it and loads the pool.
    tallomo::MainWindow window(context);
    return QApplication::exec();
}
