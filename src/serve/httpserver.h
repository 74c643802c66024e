#pragma once

// A small HTTP/1.1 server for the picks page, inside the program's event
// loop: one thread, every request handled to the end before the next, so the
// change module is never entered twice at once.
//
// It is its own parser over a plain QTcpServer, TLS included: each accepted
// socket becomes a connection at once, its TLS handshake (when HTTPS) started
// here with QSslSocket::startServerEncryption. So a socket in its handshake
// holds a place under the caps like any other, has 5 s to finish it, and no
// queue of half-made connections stands between the listening socket and
// the caps. (Qt 6.4's QSslServer keeps such sockets out of sight, counts them
// against its pending limit and never resumes accepting when they leave
// mid-handshake: 64 silent clients stopped it for good.)
//
// The bounds of one connection are in httpconnection.h. Across connections:
// a few per address and a total kept well below the open-file limit. When
// the total is reached, a newcomer takes the place of the oldest idle
// connection of the address holding the most, as long as that address holds
// more than the newcomer's; so clients on a few addresses can never keep out
// one on another. When the process runs out of file descriptors, accepting
// pauses for a moment instead of failing in a loop.

#include "core/outcome.h"
#include "httpconnection.h"
#include "httpparse.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>

#include <list>
#include <memory>

class QTcpServer;
class QSslConfiguration;

namespace tallomo {

class HttpServer final : public QObject {
    Q_OBJECT
public:
    using Handler = HttpHandler;

    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    ~HttpServer() override;

    void setLimits(const HttpLimits& limits) { limits_ = limits; }
    const HttpLimits& limits() const { return limits_; }
    // Headers added to every response, the server's own refusals included.
    void setCommonHeaders(const QList<QPair<QByteArray, QByteArray>>& headers) {
        common_ = headers;
    }
    // Serves HTTPS with this certificate and key (PEM files); the failure
    // says why they cannot be used. Call before listen().
    Outcome useTls(const QString& certFile, const QString& keyFile);
    bool tls() const { return tls_; }

    // Starts listening; the failure says why not (the port in use, ...).
    // The total of connections is lowered to what the open-file limit
    // (raised to its maximum first) leaves room for.
    Outcome listen(const QHostAddress& address, quint16 port);
    void close();
    bool isListening() const;
    quint16 port() const;
    QHostAddress address() const;
    int connectionCount() const { return static_cast<int>(connections_.size()); }

    // The response's bytes as they go on the wire.
    static QByteArray responseBytes(const HttpResponse& response, bool keepAlive,
                                    const QList<QPair<QByteArray, QByteArray>>& common) {
        return httpResponseBytes(response, keepAlive, common);
    }

private:
    class Listener;
    void accept(qintptr descriptor);
    bool makeRoom(const QString& address);
    void refuse(qintptr descriptor);
    void onAcceptError();
    void connectionFinished(HttpConnection* connection);

    Handler handler_;
    HttpLimits limits_;
    QList<QPair<QByteArray, QByteArray>> common_;
    std::unique_ptr<Listener> server_;
    std::unique_ptr<QSslConfiguration> tlsConfig_;
    bool tls_ = false;
    // Oldest first.
    std::list<HttpConnection*> connections_;
    QHash<QString, int> perAddress_;
    QTimer acceptPause_;
};

// "127.0.0.1" for an IPv4 address mapped into IPv6.
QString plainAddress(const QHostAddress& address);

// Raises the soft limit of open files to the hard limit; the limit now in force.
qint64 raiseOpenFileLimit();
// The connections a server may hold under that limit, keeping room for the
// pool's own files, the log and the program.
int connectionsWithin(qint64 openFileLimit, int wanted);

} // namespace tallomo
