/*
 * Sends ready-made HTTP requests over a plain or TLS socket and cuts the answers out of the bytes
 * that come back. Waiting goes through spin, which runs the event loop so that a server in the
 * same thread can work. read gathers bytes in buffer_ until takeReply finds a whole answer at the
 * front; what follows stays there for the next read, so answers on a kept connection come out in
 * order. A time limit that runs out shows as false or as status -1, not as a test failure.
 */
#include "httpclient.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTest>

namespace tallomo::test {

namespace {

// Asks done before looking at the clock, so even a limit of 0 gives it one try. done runs again
// about every 2 ms and may itself read from the socket.
template <typename Done> bool spin(int timeoutMs, Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(2);
    }
    return true;
}

// Parses one answer off the front of the buffer; false when it is not all there.
bool takeReply(QByteArray& buffer, HttpReply& reply) {
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    HttpReply r;
    // "HTTP/1.1 200 OK" gives 200. A first line without a second word gives 0, which read still
    // takes as an answer, unlike -1.
    r.status = first.size() >= 2 ? first[1].toInt() : 0;
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            r.headers.append(
                {lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed()});
    }
    // An answer without this header counts as having no body and ends at the blank line.
    const int length = r.header("content-length").toInt();
    // With the blank line found at 40 and a length of 10, the buffer needs 54 bytes.
    if (buffer.size() < end + 4 + length)
        return false;
    r.body = buffer.mid(end + 4, length);
    buffer.remove(0, end + 4 + length);
    reply = r;
    return true;
}

} // namespace

// The first match, compared byte for byte, so the name must be given in lower case; null when
// absent.
QByteArray HttpReply::header(const QByteArray& name) const {
    for (const auto& h : headers) {
        if (h.first == name)
            return h.second;
    }
    return QByteArray();
}

QList<QByteArray> HttpReply::headerValues(const QByteArray& name) const {
    QList<QByteArray> values;
    for (const auto& h : headers) {
        if (h.first == name)
            values << h.second;
    }
    return values;
}

HttpClient::HttpClient(quint16 port, const QHostAddress& from)
    : socket_(std::make_unique<QTcpSocket>()) {
    // The local address has to be bound before connecting; connectToHost then merely begins the
    // connection, and connected waits for it.
    if (!from.isNull())
        socket_->bind(from);
    socket_->connectToHost(QHostAddress::LocalHost, port);
}

// Defined here, where QTcpSocket is a complete type, as unique_ptr needs to delete it.
HttpClient::~HttpClient() = default;

std::unique_ptr<HttpClient> HttpClient::overTls(quint16 port, const QHostAddress& from) {
    std::unique_ptr<HttpClient> client(new HttpClient);
    auto socket = std::make_unique<QSslSocket>();
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    if (!from.isNull())
        socket->bind(from);
    socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    client->socket_ = std::move(socket);
    return client;
}

bool HttpClient::connected(int timeoutMs) {
    return spin(timeoutMs, [&] {
        auto* tls = qobject_cast<QSslSocket*>(socket_.get());
        // A TLS socket reaches ConnectedState before its handshake is done, hence the second
        // condition.
        return socket_->state() == QAbstractSocket::ConnectedState && (!tls || tls->isEncrypted());
    });
}

void HttpClient::send(const QByteArray& bytes) {
    connected();
    socket_->write(bytes);
}

HttpReply HttpClient::read(int timeoutMs) {
    HttpReply reply;
    spin(timeoutMs, [&] {
        buffer_ += socket_->readAll();
        if (takeReply(buffer_, reply))
            return true;
        return socket_->state() == QAbstractSocket::UnconnectedState;
    });
    // Picks up bytes still unread when the wait ended. The status check keeps a second answer from
    // replacing one already taken.
    buffer_ += socket_->readAll();
    if (reply.status < 0)
        takeReply(buffer_, reply);
    // Also true when the server merely announced the close and the socket is still open.
    reply.closed = socket_->state() == QAbstractSocket::UnconnectedState ||
                   reply.header("connection") == "close";
    return reply;
}

bool HttpClient::waitClosed(int timeoutMs) {
    return spin(timeoutMs, [&] {
        // Throws the bytes away, so an answer that matters must be read first.
        socket_->readAll();
        return socket_->state() == QAbstractSocket::UnconnectedState;
    });
}

// Each extra header must bring its own "\r\n", as the last one here makes the blank line.
QByteArray getRequest(const QByteArray& target, const QByteArray& extraHeaders) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

QByteArray postRequest(quint16 port, const QByteArray& target, const QByteArray& body,
                       const QByteArray& originHeaders) {
    const QByteArray origin = "http://127.0.0.1:" + QByteArray::number(port);
    // Tells null from empty: leaving the argument out sends the page's own origin, while "" sends
    // no Origin header.
    const QByteArray from = originHeaders.isNull() ? "Origin: " + origin + "\r\n" : originHeaders;
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\n" + from +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

HttpReply fetch(quint16 port, const QByteArray& request, int timeoutMs) {
    HttpClient client(port);
    return client.exchange(request, timeoutMs);
}

// Finds the field only where value directly follows name in the tag; empty when there is none.
QByteArray hiddenValue(const QByteArray& page, const QByteArray& name) {
    const QRegularExpression pattern(
        QStringLiteral("name=\"%1\" value=\"([^\"]*)\"").arg(QString::fromLatin1(name)));
    return pattern.match(QString::fromUtf8(page)).captured(1).toUtf8();
}

} // namespace tallomo::test
