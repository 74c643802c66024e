/*
 * Accepts TCP or TLS connections and serves HTTP on them from the event loop, with one Connection
 * object per admitted socket. Arriving bytes gather in that object's buffer, parseHttpRequest cuts
 * a request off the front, the handler is called at once and its response is written back. Two
 * timers end connections that stall, and an answer without keep-alive closes the connection after
 * its bytes are sent. The server counts open connections in total and per address, and a
 * Connection reports its end to keep these right. Set limits before useTls(), which copies the
 * idle time, and call useTls() before listen().
 */
#include "httpserver.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace tallomo {

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return status < 500 ? "Client Error" : "Server Error";
    }
}

HttpResponse plainError(int status) {
    HttpResponse response;
    response.status = status;
    response.contentType = "text/plain; charset=utf-8";
    response.body = QByteArray::number(status) + ' ' + reasonPhrase(status) + '\n';
    return response;
}

} // namespace

QString plainAddress(const QHostAddress& address) {
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        return QHostAddress(v4).toString();
    return address.toString();
}

QByteArray HttpServer::responseBytes(const HttpResponse& response, bool keepAlive,
                                     const QList<QPair<QByteArray, QByteArray>>& common) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                     reasonPhrase(response.status) + "\r\n";
    // A response's own header takes the place of the common one of that name.
    for (const auto& h : common) {
        const bool replaced =
            std::any_of(response.headers.cbegin(), response.headers.cend(), [&](const auto& own) {
                return own.first.compare(h.first, Qt::CaseInsensitive) == 0;
            });
        if (!replaced)
            out += h.first + ": " + h.second + "\r\n";
    }
    for (const auto& h : response.headers)
        out += h.first + ": " + h.second + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += response.body;
    return out;
}

// One client's connection: reads requests as they come, within the bounds,
// and answers each in turn.
class HttpServer::Connection final : public QObject {
public:
    Connection(HttpServer& server, QTcpSocket* socket)
        : QObject(&server)
        , server_(server)
        , socket_(socket)
        , address_(plainAddress(socket->peerAddress())) {
        socket_->setParent(this);
        socket_->setReadBufferSize(64 * 1024);
        idle_.setSingleShot(true);
        whole_.setSingleShot(true);
        connect(&idle_, &QTimer::timeout, this, [this] { timedOut(); });
        connect(&whole_, &QTimer::timeout, this, [this] { timedOut(); });
        connect(socket_, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket_, &QTcpSocket::bytesWritten, this, [this] { onBytesWritten(); });
        connect(socket_, &QTcpSocket::disconnected, this, [this] { finish(); });
        idle_.start(server_.limits_.idleMs);
        // Bytes that arrived before readyRead was connected may have raised their signal already,
        // so a first read is queued.
        if (socket_->bytesAvailable() > 0)
            QTimer::singleShot(0, this, [this] { onReadyRead(); });
    }

    const QString& address() const { return address_; }

private:
    // What one connection may hold unanswered: one whole request. Beyond it
    // nothing more is read, and the client's sending waits on TCP.
    qint64 bufferLimit() const {
        return server_.limits_.maxHeaderBytes + server_.limits_.maxBodyBytes;
    }

    void onReadyRead() {
        if (closing_)
            return;
        // By default the buffer holds up to 8192 + 16384 = 24576 bytes. Once that full it cannot
        // stay Incomplete: the parser finds a whole request or refuses, so a lack of room does not
        // block reading for good.
        const qint64 room = bufferLimit() - buffer_.size();
        if (room > 0) {
            const QByteArray bytes = socket_->read(room);
            if (!bytes.isEmpty()) {
                buffer_ += bytes;
                idle_.start(server_.limits_.idleMs);
            }
        }
        // The deadline counts from a request's first byte and is not restarted by later ones,
        // whereas each read restarts idle_. A client sending one byte every few seconds is still
        // cut off.
        if (!buffer_.isEmpty() && !whole_.isActive())
            whole_.start(server_.limits_.requestMs);
        // One request a turn of the event loop: a client that sends many at
        // once takes its turn with everyone else.
        if (!closing_ && parseOne() && !closing_ &&
            (!buffer_.isEmpty() || socket_->bytesAvailable() > 0))
            QTimer::singleShot(0, this, [this] { onReadyRead(); });
    }

    // Sending counts as activity too, so a long response is not cut while the client keeps taking
    // it. A closing connection disconnects here once nothing is left to write.
    void onBytesWritten() {
        idle_.start(server_.limits_.idleMs);
        if (closing_ && socket_->bytesToWrite() == 0)
            socket_->disconnectFromHost();
    }

    // Serves both timers. After a final answer buffer_ is empty and closing_ is set, so a later
    // timeout aborts a client that does not take its response.
    void timedOut() {
        // A client that stopped half-way through a request is told why;
        // an idle kept-alive connection is simply closed.
        if (!buffer_.isEmpty() && !closing_)
            answer(plainError(408), false);
        else
            finish();
    }

    // Parses and answers one request from the buffer; false when it needs more bytes.
    bool parseOne() {
        const HttpLimits& limits = server_.limits_;
        HttpParse parse = parseHttpRequest(buffer_, limits.maxHeaderBytes, limits.maxBodyBytes);
        if (parse.state == HttpParse::State::Refused) {
            answer(plainError(parse.status), false);
            return false;
        }
        if (parse.state == HttpParse::State::Incomplete)
            return false;
        parse.request.remoteAddress = address_;
        // Only the consumed bytes go; what follows belongs to the next request, which gets its own
        // fresh deadline below.
        buffer_.remove(0, parse.consumed);
        whole_.stop();
        if (!buffer_.isEmpty())
            whole_.start(limits.requestMs);
        answer(server_.handler_(parse.request), parse.keepAlive);
        return !closing_;
    }

    // Without keep-alive this is the last response: closing_ stops further reads and the buffered
    // rest is dropped. While bytes are pending, the disconnect is left to onBytesWritten().
    void answer(const HttpResponse& response, bool keepAlive) {
        socket_->write(HttpServer::responseBytes(response, keepAlive, server_.common_));
        if (!keepAlive) {
            closing_ = true;
            buffer_.clear();
            whole_.stop();
            if (socket_->bytesToWrite() == 0)
                socket_->disconnectFromHost();
        }
    }

    // Reached from the timers and from the socket's disconnected signal, which abort() can itself
    // raise; finished_ is set first so that the server's counts drop only once. Deletion is
    // deferred because a signal of the member timer or child socket may still be on the call
    // stack.
    void finish() {
        if (finished_)
            return;
        finished_ = true;
        idle_.stop();
        whole_.stop();
        socket_->abort();
        server_.connectionClosed(address_);
        deleteLater();
    }

    HttpServer& server_;
    QTcpSocket* socket_;
    // Taken at construction, since a disconnected socket no longer reports its peer and
    // connectionClosed() must get the key that was counted.
    QString address_;
    QByteArray buffer_;
    QTimer idle_;
    QTimer whole_;
    bool closing_ = false;
    bool finished_ = false;
};

HttpServer::HttpServer(Handler handler, QObject* parent)
    : QObject(parent)
    , handler_(std::move(handler))
    , server_(std::make_unique<QTcpServer>()) {}

HttpServer::~HttpServer() {
    close();
}

// server_ is replaced only after certificate and key have loaded, so a failure leaves the plain
// server as it was.
Outcome HttpServer::useTls(const QString& certFile, const QString& keyFile) {
    if (!QSslSocket::supportsSsl()) {
        return Outcome::failure(QStringLiteral("this system offers no TLS"));
    }
    QFile cert(certFile);
    if (!cert.open(QIODevice::ReadOnly))
        return Outcome::failure(
            QStringLiteral("cannot read the certificate %1: %2").arg(certFile, cert.errorString()));
    const QList<QSslCertificate> chain = QSslCertificate::fromData(cert.readAll(), QSsl::Pem);
    if (chain.isEmpty()) {
        return Outcome::failure(QStringLiteral("%1 holds no PEM certificate").arg(certFile));
    }
    QFile keyIn(keyFile);
    if (!keyIn.open(QIODevice::ReadOnly)) {
        return Outcome::failure(
            QStringLiteral("cannot read the key %1: %2").arg(keyFile, keyIn.errorString()));
    }
    const QByteArray keyBytes = keyIn.readAll();
    // QSslKey must be told the algorithm, so RSA is tried first and a null key leads to a second
    // try as EC.
    QSslKey key(keyBytes, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyBytes, QSsl::Ec, QSsl::Pem);
    if (key.isNull()) {
        return Outcome::failure(
            QStringLiteral("%1 holds no PEM private key (RSA or EC)").arg(keyFile));
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto ssl = std::make_unique<QSslServer>();
    ssl->setSslConfiguration(config);
    ssl->setHandshakeTimeout(limits_.idleMs);
    server_ = std::move(ssl);
    tls_ = true;
    return {};
}

Outcome HttpServer::listen(const QHostAddress& address, quint16 port) {
    // UniqueConnection keeps a repeated listen() from connecting the slot twice.
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this,
            &HttpServer::onNewConnection, Qt::UniqueConnection);
    server_->setMaxPendingConnections(64);
    if (!server_->listen(address, port))
        return Outcome::failure(server_->errorString());
    return {};
}

void HttpServer::close() {
    if (server_)
        server_->close();
}

bool HttpServer::isListening() const {
    return server_ && server_->isListening();
}

quint16 HttpServer::port() const {
    return server_->serverPort();
}

QHostAddress HttpServer::address() const {
    return server_->serverAddress();
}

// Takes every waiting connection in one go. value() yields 0 for an address not yet counted,
// without adding an entry; by default the 129th simultaneous connection from one address is
// refused. A refused socket gets a 503 and no Connection, so it never enters the counts.
void HttpServer::onNewConnection() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        const QString address = plainAddress(socket->peerAddress());
        if (connections_ >= limits_.maxConnections ||
            perAddress_.value(address) >= limits_.maxConnectionsPerAddress) {
            socket->write(responseBytes(plainError(503), false, common_));
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            continue;
        }
        ++connections_;
        ++perAddress_[address];
        new Connection(*this, socket);
    }
}

void HttpServer::connectionClosed(const QString& address) {
    --connections_;
    // The entry goes at zero, so the hash holds just the addresses with open connections.
    if (--perAddress_[address] <= 0)
        perAddress_.remove(address);
}

} // namespace tallomo
