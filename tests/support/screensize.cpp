/*
 * Writes a one-screen description to a temporary file, points Qt at it through environment
 * variables, then builds the application and runs the tests inside it.
 */
#include "screensize.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace tallomo::test {

int runOnScreen(int argc, char** argv, QSize size, const char* scale,
                const std::function<int(int, char**)>& tests) {
    // The screen: a configuration file for the offscreen platform, and the scale.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, "
                              "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                              "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(size.width())
                   .arg(size.height())
                   .toUtf8());
    // Flushes the text to the file before Qt reads it.
    file.close();
    // Both variables must be set before QApplication is built, since it reads them while starting.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", scale);
    QApplication app(argc, argv);
    return tests(argc, argv);
}

} // namespace tallomo::test
