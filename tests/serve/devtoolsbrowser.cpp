/*
 * Runs Chromium as a child process and drives its page with JSON messages over a WebSocket.
 * start() launches it, learns the port from a file in the profile, asks that port for the page's
 * socket address and connects; the other commands need that connection. Incoming messages collect
 * in received_ while QTest::qWait() runs the event loop. call() takes its answer out of that list
 * by id, and waitEvent() takes an event out by name, so each message is used once.
 */
#include "devtoolsbrowser.h"

#include "httpclient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QWebSocket>

#include <unistd.h>

namespace tallomo::test {

QString chromiumProgram() {
    // A variable that is set but empty counts as not set.
    const QString named = qEnvironmentVariable("TALLOMO_CHROMIUM");
    return named.isEmpty() ? QStringLiteral("/usr/bin/chromium") : named;
}

DevToolsBrowser::DevToolsBrowser()
    : process_(std::make_unique<QProcess>()) {}

DevToolsBrowser::~DevToolsBrowser() {
    // The socket is dropped first so that no message arrives during the shutdown. The browser must
    // have ended before the members go, because profile_ then deletes the folder it works in.
    if (socket_)
        socket_->abort();
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
}

// One clock limits the waits for the port, the page and the socket together. The wait for the
// process to start and the final command have limits of their own.
Outcome DevToolsBrowser::start(int timeoutMs) {
    if (!QFile::exists(chromiumProgram())) {
        return Outcome::failure(chromiumProgram() + QStringLiteral(" is not installed"));
    }
    QStringList args{QStringLiteral("--headless"), QStringLiteral("--disable-gpu"),
                     QStringLiteral("--no-first-run"),
                     QStringLiteral("--disable-background-networking"),
                     QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                     QStringLiteral("--user-data-dir=") + profile_.path(),
                     QStringLiteral("--remote-debugging-port=0"),
                     // The test's socket names this origin; no other may connect.
                     QStringLiteral("--remote-allow-origins=http://127.0.0.1"),
                     QStringLiteral("--window-size=360,740")};
    // The sandbox cannot run as root; anyone else keeps it.
    if (::geteuid() == 0)
        args << QStringLiteral("--no-sandbox");
    args << QStringLiteral("about:blank");
    // Its complaints about the missing desktop bus are no news.
    process_->setStandardErrorFile(QProcess::nullDevice());
    process_->start(chromiumProgram(), args);
    if (!process_->waitForStarted(10000)) {
        return Outcome::failure(QStringLiteral("chromium did not start: ") +
                                process_->errorString());
    }
    // The browser names its DevTools port in the profile once it listens.
    QElapsedTimer clock;
    clock.start();
    const QString portFile = QDir(profile_.path()).filePath(QStringLiteral("DevToolsActivePort"));
    // Port 0 stands for "not known yet". A missing file or an empty first line leaves it at 0, and
    // the loop tries again.
    quint16 port = 0;
    while (port == 0 && clock.elapsed() < timeoutMs) {
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly))
            port = static_cast<quint16>(file.readLine().trimmed().toUInt());
        // A browser that died is reported at once with its exit code instead of using up the
        // timeout.
        if (process_->state() == QProcess::NotRunning) {
            return Outcome::failure(
                QStringLiteral("chromium ended at start (exit %1)").arg(process_->exitCode()));
        }
        QTest::qWait(50);
    }
    if (port == 0) {
        return Outcome::failure(QStringLiteral("chromium opened no DevTools port"));
    }
    QString pageSocket;
    while (pageSocket.isEmpty() && clock.elapsed() < timeoutMs) {
        // The browser builds the socket's address from the Host it is asked by.
        const HttpReply list =
            fetch(port, "GET /json/list HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                            "\r\n\r\n");
        // An empty or unreadable reply parses to an empty array, so the loop simply asks again.
        for (const QJsonValue& target : QJsonDocument::fromJson(list.body).array()) {
            if (target[QStringLiteral("type")].toString() == QStringLiteral("page"))
                pageSocket = target[QStringLiteral("webSocketDebuggerUrl")].toString();
        }
        if (pageSocket.isEmpty())
            QTest::qWait(50);
    }
    if (pageSocket.isEmpty()) {
        return Outcome::failure(QStringLiteral("chromium shows no page"));
    }
    socket_ = std::make_unique<QWebSocket>(QStringLiteral("http://127.0.0.1"));
    QObject::connect(socket_.get(), &QWebSocket::textMessageReceived, [this](const QString& text) {
        received_.append(QJsonDocument::fromJson(text.toUtf8()).object());
    });
    // Opening only begins here; the waits below let the event loop finish the handshake, and
    // commands cannot be sent before that.
    socket_->open(QUrl(pageSocket));
    while (socket_->state() != QAbstractSocket::ConnectedState && clock.elapsed() < timeoutMs)
        QTest::qWait(20);
    if (socket_->state() != QAbstractSocket::ConnectedState) {
        return Outcome::failure(QStringLiteral("cannot reach chromium's page socket %1: %2")
                                    .arg(pageSocket, socket_->errorString()));
    }
    // Without this command the browser sends no Page events, and open() would wait in vain for the
    // load event.
    call(QStringLiteral("Page.enable"));
    return {};
}

QJsonObject DevToolsBrowser::call(const QString& method, const QJsonObject& params, int timeoutMs) {
    const int id = nextId_++;
    QJsonObject message{{QStringLiteral("id"), id}, {QStringLiteral("method"), method}};
    if (!params.isEmpty())
        message.insert(QStringLiteral("params"), params);
    socket_->sendTextMessage(
        QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        for (int i = 0; i < received_.size(); ++i) {
            // Events carry no id and read as 0 here. Ids start at 1, so an event is never taken
            // for an answer; it stays in the list for waitEvent().
            if (received_[i][QStringLiteral("id")].toInt() == id)
                return received_.takeAt(i);
        }
        QTest::qWait(5);
    }
    // A timeout comes back under the same "error" key that the protocol uses for a refused
    // command.
    return QJsonObject{{QStringLiteral("error"), QStringLiteral("no answer to ") + method}};
}

bool DevToolsBrowser::waitEvent(const QString& method, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        for (int i = 0; i < received_.size(); ++i) {
            if (received_[i][QStringLiteral("method")].toString() == method) {
                received_.removeAt(i);
                return true;
            }
        }
        QTest::qWait(5);
    }
    return false;
}

bool DevToolsBrowser::open(const QString& url) {
    // A load event left over from an earlier page would end the wait too soon. One that arrives
    // while call() waits for its answer is kept and found afterwards.
    received_.clear();
    call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}});
    return waitEvent(QStringLiteral("Page.loadEventFired"));
}

QString DevToolsBrowser::evaluate(const QString& script) {
    const QJsonObject answer =
        call(QStringLiteral("Runtime.evaluate"),
             {{QStringLiteral("expression"), script}, {QStringLiteral("returnByValue"), true}});
    // The outer result is the protocol's answer, the inner one describes the script's value.
    // Undefined, null, an object or a timeout all end as an empty string.
    const QJsonValue value =
        answer[QStringLiteral("result")][QStringLiteral("result")][QStringLiteral("value")];
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return QString::number(value.toDouble());
    return value.toString();
}

} // namespace tallomo::test
