#pragma once

// One client's connection to the picks page's HTTP server: reads requests
// as they come, within the bounds, and answers each in turn.
//
// It runs over any QIODevice: a TCP socket, a TLS socket whose handshake is
// still under way, or in the tests and the fuzz target a plain buffer. What
// it may hold is bounded both ways: at most one request's bytes read ahead
// (beyond them nothing is read and the client's sending waits on TCP), and
// no request is read while more than MaxUnsentBytes of answers wait to go
// out, so a client that sends without reading costs a fixed amount.

#include "httpparse.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>

#include <functional>

class QIODevice;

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
    int handshakeMs = 5 * 1000;
    // The total is lowered further to what the process's open-file limit leaves room for.
    int maxConnections = 256;
    int maxConnectionsPerAddress = 8;
};

// Answers waiting to be sent beyond which a connection's requests are not read.
constexpr qint64 MaxUnsentBytes = 64 * 1024;

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The response's bytes as they go on the wire.
QByteArray httpResponseBytes(const HttpResponse& response, bool keepAlive,
                             const HttpHeaders& common);
// The server's own plain answer for a status ("404 Not Found").
HttpResponse plainHttpError(int status);

class HttpConnection final : public QObject {
    Q_OBJECT
public:
    // Serves requests read from `device` (which it takes as a child) through
    // `handler`. With `handshaking` set the device is a TLS socket whose
    // handshake has begun: nothing is read before it is encrypted, and it
    // must be within the handshake limit.
    HttpConnection(QIODevice* device, const QString& address, const HttpLimits& limits,
                   HttpHandler handler, HttpHeaders common, bool handshaking,
                   QObject* parent = nullptr);

    const QString& address() const { return address_; }
    // Neither mid-request nor sending: closing it loses no one's request.
    bool idle() const;
    // Ends the connection now; finished() follows.
    void finish();

Q_SIGNALS:
    void finished();

private:
    void onReadyRead();
    void onBytesWritten();
    void onEncrypted();
    void timedOut();
    bool parseOne();
    void answer(const HttpResponse& response, bool keepAlive);
    qint64 unsent() const;
    void endAfterSending();

    QIODevice* device_;
    QString address_;
    HttpLimits limits_;
    HttpHandler handler_;
    HttpHeaders common_;
    QByteArray buffer_;
    QTimer idle_;
    QTimer whole_;
    bool handshaking_ = false;
    bool continueSent_ = false;
    bool readScheduled_ = false;
    bool closing_ = false;
    bool finished_ = false;
};

} // namespace tallomo
