#pragma once

// The picks page running: the page behind an HTTP server on one address
// and port, started and stopped by the window's dialog or `tallomo serve`.

#include "httpserver.h"
#include "pickspage.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTime>

#include <memory>

namespace tallomo {

constexpr quint16 DefaultPicksPort = 8080;

struct PicksServerOptions {
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = DefaultPicksPort;
    QTime closeTime = DefaultCloseTime;
    QString certFile; // both set: HTTPS
    QString keyFile;
    // Every member's picks of a race shown once its picks close.
    bool showPicks = true;
};

// "http://127.0.0.1:8080": where a page started with these options is reached.
QString baseUrlOf(const PicksServerOptions& options);

// "127.0.0.1:8080" as an address and port; false when the text is not one.
bool parseListenAddress(const QString& text, QHostAddress& address, quint16& port);

class PicksServer final : public QObject {
    Q_OBJECT
public:
    explicit PicksServer(PoolEditor& editor, QObject* parent = nullptr);
    ~PicksServer() override;

    // Makes the members' links when they have none, then listens; the
    // failure says why the links cannot be stored or the address taken.
    Outcome start(const PicksServerOptions& options);
    void stop();
    bool running() const;
    // "http://127.0.0.1:8080/" while running.
    QString pageAddress() const;
    // The same without the closing slash, the base of the members' links.
    QString baseUrl() const;

    PicksPage* page() const { return page_.get(); }
    HttpServer* http() const { return http_.get(); }

Q_SIGNALS:
    void saved(const PicksLogEntry& entry);
    void logFailed(const QString& message);
    void runningChanged(bool running);

private:
    PoolEditor& editor_;
    std::unique_ptr<PicksPage> page_;
    std::unique_ptr<HttpServer> http_;
};

} // namespace tallomo
