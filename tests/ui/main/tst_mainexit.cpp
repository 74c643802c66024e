// Exit ends the program's event loop at once. Its own test program, because
// ending the loop ends every later event loop of the process too.

#include "platform/messageservice.h"
#include "serve/picksserver.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/main/mainwindow.h"

#include <QApplication>
#include <QTcpServer>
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
    void exitWhileThePicksPageIsOnAsks_data();
    void exitWhileThePicksPageIsOnAsks();
    // Last: it ends the event loop.
    void exitEndsTheProgramAtOnce();
};

void TestMainExit::exitWhileThePicksPageIsOnAsks_data() {
    QTest::addColumn<bool>("byCloseButton");
    QTest::newRow("Exit") << false;
    QTest::newRow("the window's close button") << true;
}

// Members save their picks through this program: Exit while the page is on
// asks first (default No) and says what closing means.
void TestMainExit::exitWhileThePicksPageIsOnAsks() {
    QFETCH(bool, byCloseButton);
    WindowFixture f(std::make_unique<PoolData>());
    writePoolFiles(f.dir.path(), *makePool(3, 2, 2));
    MainWindow window(f.context);
    int exits = 0;
    window.setExitHandler([&exits] { ++exits; });
    window.show();
    window.load();
    const auto leave = [&] {
        if (byCloseButton)
            window.close();
        else
            QTest::mouseClick(child<QToolButton>(&window, QStringLiteral("cmdExit")),
                              Qt::LeftButton);
    };
    PicksServerOptions options;
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    options.port = probe.serverPort();
    probe.close();
    QVERIFY(window.picksServer().start(options));
    f.messages.clear();

    f.messages.answers = {false};
    leave();
    QCOMPARE(f.messages.messages.size(), 1);
    QCOMPARE(f.messages.messages[0].icon, RecordingMessageService::Icon::Question);
    QCOMPARE(f.messages.messages[0].text,
             QStringLiteral("The picks page is on at %1. Members cannot save their picks while "
                            "Tallomo is closed.\n\nExit Tallomo and stop the picks page?")
                 .arg(window.picksServer().pageAddress()));
    QCOMPARE(exits, 0);
    QVERIFY(window.isVisible());
    QVERIFY(window.picksServer().running());

    f.messages.answers = {true};
    leave();
    QCOMPARE(f.messages.messages.size(), 2); // asked once more, not twice
    QCOMPARE(exits, 1);

    // Stopped, nothing to ask.
    window.picksServer().stop();
    MainWindow other(f.context);
    other.setExitHandler([&exits] { ++exits; });
    other.show();
    QTest::mouseClick(child<QToolButton>(&other, QStringLiteral("cmdExit")), Qt::LeftButton);
    QCOMPARE(exits, 2);
    QCOMPARE(f.messages.messages.size(), 2);
}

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
