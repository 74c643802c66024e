/*
 * Runs one client's connection as a state machine driven by the device's signals and two timers.
 * Bytes go from the device into buffer_, parseOne cuts one request off its front, and answer
 * writes the handler's response back. handshaking_, closing_ and finished_ gate this path: no
 * reading before encryption, none after a last answer, and one finish only. An answer that ends
 * the connection goes through endAfterSending, which waits until nothing is left to send.
 */
#include "httpconnection.h"

#include <QAbstractSocket>
#include <QSslSocket>

#include <algorithm>

namespace tallomo {

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 100:
        return "Continue";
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
    case 417:
        return "Expectation Failed";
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
    case 505:
        return "HTTP Version Not Supported";
    // A status without its own case still gets a phrase: 410 becomes "Client Error", 500 "Server
    // Error".
    default:
        return status < 500 ? "Client Error" : "Server Error";
    }
}

} // namespace

HttpResponse plainHttpError(int status) {
    HttpResponse response;
    response.status = status;
    response.contentType = "text/plain; charset=utf-8";
    response.body = QByteArray::number(status) + ' ' + reasonPhrase(status) + '\n';
    if (status == 405)
        response.headers.append(qMakePair(QByteArray("Allow"), QByteArray(AllowedMethods)));
    return response;
}

QByteArray httpResponseBytes(const HttpResponse& response, bool keepAlive,
                             const HttpHeaders& common) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                     reasonPhrase(response.status) + "\r\n";
    // A response's own header takes the place of the common one of that name.
    for (const auto& h : common) {
        // Names match in any case, so a response's "vary" drops a common "Vary". Headers repeated
        // within the response itself are all sent.
        const bool replaced =
            std::any_of(response.headers.cbegin(), response.headers.cend(), [&](const auto& own) {
                return own.first.compare(h.first, Qt::CaseInsensitive) == 0;
            });
        if (!replaced)
            out += h.first + ": " + h.second + "\r\n";
    }
    for (const auto& h : response.headers)
        out += h.first + ": " + h.second + "\r\n";
    // These last headers are written for every response, so one also placed in response.headers
    // would go out twice.
    out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += response.body;
    return out;
}

HttpConnection::HttpConnection(QIODevice* device, const QString& address, const HttpLimits& limits,
                               HttpHandler handler, HttpHeaders common, bool handshaking,
                               QObject* parent)
    : QObject(parent)
    , device_(device)
    , address_(address)
    , limits_(limits)
    , handler_(std::move(handler))
    , common_(std::move(common))
    , handshaking_(handshaking) {
    device_->setParent(this);
    idle_.setSingleShot(true);
    whole_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, &HttpConnection::timedOut);
    connect(&whole_, &QTimer::timeout, this, &HttpConnection::timedOut);
    connect(device_, &QIODevice::readyRead, this, &HttpConnection::onReadyRead);
    connect(device_, &QIODevice::bytesWritten, this, &HttpConnection::onBytesWritten);
    connect(device_, &QIODevice::readChannelFinished, this, [this] {
        // A client that closed its side gets the answers already under way.
        if (unsent() == 0)
            finish();
    });
    if (auto* socket = qobject_cast<QAbstractSocket*>(device_)) {
        // Qt's own read buffer is unlimited by default; with this bound TCP holds the client back
        // once onReadyRead stops reading.
        socket->setReadBufferSize(64 * 1024);
        connect(socket, &QAbstractSocket::disconnected, this, &HttpConnection::finish);
        // A failed handshake, a reset, a remote close: the connection is over.
        connect(socket, &QAbstractSocket::errorOccurred, this, &HttpConnection::finish);
    }
    if (auto* ssl = qobject_cast<QSslSocket*>(device_)) {
        connect(ssl, &QSslSocket::encrypted, this, &HttpConnection::onEncrypted);
        // On a TLS socket bytesWritten does not yet mean that the encrypted bytes have gone out.
        // unsent() counts both stages, so progress in either must wake onBytesWritten.
        connect(ssl, &QSslSocket::encryptedBytesWritten, this, &HttpConnection::onBytesWritten);
    }
    // A handshake has its own, shorter limit: an unfinished one holds a
    // place that nobody can use.
    idle_.start(handshaking_ ? limits_.handshakeMs : limits_.idleMs);
    // Bytes already waiting may bring no further readyRead. Waiting for the event loop lets the
    // creator connect to finished() first.
    if (!handshaking_ && device_->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &HttpConnection::onReadyRead);
}

// A connection still in its handshake also counts as idle once its own handshake bytes have gone,
// since its buffer_ is empty.
bool HttpConnection::idle() const {
    return buffer_.isEmpty() && unsent() == 0 && !closing_;
}

qint64 HttpConnection::unsent() const {
    qint64 bytes = device_->bytesToWrite();
    if (auto* ssl = qobject_cast<QSslSocket*>(device_))
        bytes += ssl->encryptedBytesToWrite();
    return bytes;
}

void HttpConnection::onEncrypted() {
    handshaking_ = false;
    idle_.start(limits_.idleMs);
    // onReadyRead ignored whatever arrived while handshaking_ was set, so data that came with the
    // end of the handshake is picked up here.
    if (device_->bytesAvailable() > 0)
        onReadyRead();
}

void HttpConnection::onReadyRead() {
    readScheduled_ = false;
    if (closing_ || finished_ || handshaking_)
        return;
    // Back-pressure: a client that does not read its answers gets no more
    // until they have gone.
    if (unsent() > MaxUnsentBytes)
        return;
    // What one connection may hold unanswered: one whole request.
    const qint64 room = limits_.maxHeaderBytes + limits_.maxBodyBytes - buffer_.size();
    // With the default limits buffer_ holds at most 8192 + 16384 = 24576 bytes. A full buffer
    // cannot be an incomplete request, because the parser refuses a longer head or body, so
    // reading cannot stall for lack of room.
    if (room > 0) {
        const QByteArray bytes = device_->read(room);
        if (!bytes.isEmpty()) {
            buffer_ += bytes;
            idle_.start(limits_.idleMs);
        }
    }
    // Later bytes restart idle_ but not whole_: with the defaults, a client sending one byte every
    // five seconds keeps idle_ from firing, yet its request must be complete within 30 seconds.
    if (!buffer_.isEmpty() && !whole_.isActive())
        whole_.start(limits_.requestMs);
    // One request a turn of the event loop: a client that sends many at
    // once takes its turn with everyone else.
    if (parseOne() && !closing_ && !finished_ &&
        (!buffer_.isEmpty() || device_->bytesAvailable() > 0) && unsent() <= MaxUnsentBytes &&
        !readScheduled_) {
        readScheduled_ = true;
        QTimer::singleShot(0, this, &HttpConnection::onReadyRead);
    }
}

void HttpConnection::onBytesWritten() {
    if (finished_)
        return;
    // Sending counts as activity too: a large answer read slowly does not time out as long as some
    // bytes leave within each idleMs.
    idle_.start(limits_.idleMs);
    if (closing_) {
        endAfterSending();
        return;
    }
    // Answers have gone: reading resumes where back-pressure stopped it.
    if (unsent() <= MaxUnsentBytes && !readScheduled_ &&
        (!buffer_.isEmpty() || device_->bytesAvailable() > 0)) {
        readScheduled_ = true;
        QTimer::singleShot(0, this, &HttpConnection::onReadyRead);
    }
}

void HttpConnection::timedOut() {
    // A client that stopped half-way through a request is told why;
    // an idle kept-alive connection is simply closed.
    if (!buffer_.isEmpty() && !closing_ && !handshaking_)
        answer(plainHttpError(408), false);
    else
        finish();
}

// Parses and answers one request from the buffer; false when it needs more bytes.
bool HttpConnection::parseOne() {
    // The parser keeps no state and starts again at the front of buffer_ each time. continueSent_
    // therefore remembers the interim answer, or a body arriving in pieces would draw a second 100
    // Continue.
    HttpParse parse = parseHttpRequest(buffer_, limits_.maxHeaderBytes, limits_.maxBodyBytes);
    if (parse.state == HttpParse::State::Refused) {
        answer(plainHttpError(parse.status), false);
        return false;
    }
    if (parse.state == HttpParse::State::Incomplete) {
        if (parse.expectContinue && !continueSent_) {
            continueSent_ = true;
            device_->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        return false;
    }
    continueSent_ = false;
    parse.request.remoteAddress = address_;
    buffer_.remove(0, parse.consumed);
    // Anything left in buffer_ belongs to the next request, which gets a full requestMs of its
    // own.
    whole_.stop();
    if (!buffer_.isEmpty())
        whole_.start(limits_.requestMs);
    answer(handler_(parse.request), parse.keepAlive);
    // Members can still be read even if answer ended the connection, because finish() leaves the
    // deletion to the event loop.
    return !closing_;
}

void HttpConnection::answer(const HttpResponse& response, bool keepAlive) {
    device_->write(httpResponseBytes(response, keepAlive, common_));
    if (!keepAlive) {
        closing_ = true;
        // Requests buffered behind a closing answer are dropped, and onReadyRead takes no more
        // once closing_ is set.
        buffer_.clear();
        whole_.stop();
        endAfterSending();
    }
}

// Called when the last answer is written, then again from onBytesWritten until nothing is unsent.
// A socket then closes in order and its disconnected signal leads to finish(); a plain device has
// no such signal, so finish() is called directly.
void HttpConnection::endAfterSending() {
    if (unsent() > 0)
        return;
    if (auto* socket = qobject_cast<QAbstractSocket*>(device_))
        socket->disconnectFromHost();
    else
        finish();
}

void HttpConnection::finish() {
    if (finished_)
        return;
    // Set before abort(), which can emit disconnected and so re-enter this method; the guard keeps
    // finished() to one emission. abort() discards unsent bytes, so an answer that must arrive
    // goes through endAfterSending instead.
    finished_ = true;
    idle_.stop();
    whole_.stop();
    if (auto* socket = qobject_cast<QAbstractSocket*>(device_))
        socket->abort();
    else
        device_->close();
    Q_EMIT finished();
    deleteLater();
}

} // namespace tallomo
