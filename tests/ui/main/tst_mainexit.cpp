// Exit ends the program's event loop at once. Its own test program, because
// ending the loop ends every later event loop of the process too.

#include "platform/messageservice.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/main/mainwindow.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace tallomo;
using namespace tallomo::test;

class TestMainExit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }
    void exitEndsTheProgramAtOnce();
};

void TestMainExit::exitEndsTheProgramAtOnce() {
    WindowFixture f(std::make_unique<PoolData>());
    writePoolFiles(f.dir.path(), *makePool(3, 2, 2));
    MainWindow window(f.context);
    window.show();
    window.load();
    QVERIFY(f.messages.messages.isEmpty());

    // A modeless window is open; Exit asks nothing and ends the loop with success.
    QMetaObject::invokeMethod(
        child<QToolButton>(&window, QStringLiteral("cmdDrivers")),
        [&window] {
            QTest::mouseClick(child<QToolButton>(&window, QStringLiteral("cmdDrivers")),
                              Qt::LeftButton);
            QTest::mouseClick(child<QToolButton>(&window, QStringLiteral("cmdExit")),
                              Qt::LeftButton);
        },
        Qt::QueuedConnection);
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); }); // only if Exit failed
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(f.messages.beeps, 0);
}

QTEST_MAIN(TestMainExit)
#include "tst_mainexit.moc"
