#pragma once

// A small HTTP/1.1 server for the picks page, inside the program's event
// loop: one thread, every request handled to the end before the next, so the
// change module is never entered twice at once.
//
// It is its own parser over QTcpServer (or QSslServer for HTTPS) because the
// page must bound what a client can make it hold: the request line and
// headers at most 8 KiB, a body at most 16 KiB (Content-Length only; chunked
// bodies are refused), a connection that sends nothing for 10 s is closed,
// and a request must be complete within 30 s of its first byte. A slow
// client costs one small buffer and a timer, never a wait for the others.
// Connections are kept alive between requests and capped in number.

#include "core/outcome.h"
#include "httpparse.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace tallomo {

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// The bounds every connection is held to.
struct HttpLimits {
    int maxHeaderBytes = 8 * 1024;
    int maxBodyBytes = 16 * 1024;
    int idleMs = 10 * 1000;
    int requestMs = 30 * 1000;
    int maxConnections = 256;
    int maxConnectionsPerAddress = 128;
};

class HttpServer final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    ~HttpServer() override;

    void setLimits(const HttpLimits& limits) { limits_ = limits; }
    // Headers added to every response, the server's own refusals included.
    void setCommonHeaders(const QList<QPair<QByteArray, QByteArray>>& headers) {
        common_ = headers;
    }
    // Serves HTTPS with this certificate and key (PEM files); the failure
    // says why they cannot be used. Call before listen().
    Outcome useTls(const QString& certFile, const QString& keyFile);
    bool tls() const { return tls_; }

    // Starts listening; the failure says why not (the port in use, ...).
    Outcome listen(const QHostAddress& address, quint16 port);
    void close();
    bool isListening() const;
    quint16 port() const;
    QHostAddress address() const;
    int connectionCount() const { return connections_; }

    // The response's bytes as they go on the wire.
    static QByteArray responseBytes(const HttpResponse& response, bool keepAlive,
                                    const QList<QPair<QByteArray, QByteArray>>& common);

private:
    class Connection;
    void onNewConnection();
    void connectionClosed(const QString& address);

    Handler handler_;
    HttpLimits limits_;
    QList<QPair<QByteArray, QByteArray>> common_;
    std::unique_ptr<QTcpServer> server_;
    bool tls_ = false;
    int connections_ = 0;
    QHash<QString, int> perAddress_;
};

// "127.0.0.1" for an IPv4 address mapped into IPv6.
QString plainAddress(const QHostAddress& address);

} // namespace tallomo
