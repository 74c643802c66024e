// Tallomo: an office pool manager for stock-car races.

#include "core/appcontext.h"
#include "core/pooldata.h"
#include "platform/appstyle.h"
#include "platform/messageservice.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallomo"));
    tallomo::applyAppStyle(app);

    auto pool = std::make_unique<tallomo::PoolData>();
    tallomo::QtMessageService messages;
    tallomo::AppContext context{*pool, QDir::currentPath(), messages};

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tallomo - Stock Car"));
    window.show();
    return QApplication::exec();
}
