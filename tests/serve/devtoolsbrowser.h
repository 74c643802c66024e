#pragma once

// Debian's chromium, headless, driven over its DevTools protocol: a fresh
// profile in a temporary folder, no network of its own, one page.

#include "core/outcome.h"

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QWebSocket;

namespace tallomo::test {

class DevToolsBrowser {
public:
    DevToolsBrowser();
    ~DevToolsBrowser();
    DevToolsBrowser(const DevToolsBrowser&) = delete;
    DevToolsBrowser& operator=(const DevToolsBrowser&) = delete;

    // Starts the browser and connects to its page; the failure says why not.
    Outcome start(int timeoutMs = 30000);
    // Sends one command and waits for its answer ("result", or "error").
    QJsonObject call(const QString& method, const QJsonObject& params = {}, int timeoutMs = 15000);
    // Waits for an event of that name, counting those already received.
    bool waitEvent(const QString& method, int timeoutMs = 15000);
    // Opens the address and waits until the page has loaded.
    bool open(const QString& url);
    // Evaluates a script in the page; its value (a string, number or bool) as a string.
    QString evaluate(const QString& script);

private:
    QTemporaryDir profile_;
    std::unique_ptr<QProcess> process_;
    std::unique_ptr<QWebSocket> socket_;
    int nextId_ = 1;
    QList<QJsonObject> received_;
};

// The browser's program: /usr/bin/chromium unless TALLOMO_CHROMIUM names another.
QString chromiumProgram();

} // namespace tallomo::test
