#pragma once

// A raw HTTP client for the picks page's tests: the exact bytes go out (a
// malformed or slow request too) and the answer is read as it comes, while
// the event loop keeps running, so a server in the same process answers.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class QTcpSocket;

namespace tallomo::test {

struct HttpReply {
    int status = -1;                              // -1: no complete answer
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;
    bool closed = false; // the server closed the connection

    QByteArray header(const QByteArray& name) const;
    // Every value of that header, in order.
    QList<QByteArray> headerValues(const QByteArray& name) const;
};

// One connection, kept open between requests.
class HttpClient {
public:
    explicit HttpClient(quint16 port, const QHostAddress& from = QHostAddress());
    // Over TLS, taking whatever certificate the server shows (the tests make their own).
    static std::unique_ptr<HttpClient> overTls(quint16 port, const QHostAddress& from = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Connected, and for TLS encrypted too.
    bool connected(int timeoutMs = 5000);
    void send(const QByteArray& bytes);
    // Waits for one whole answer (or the connection's end, or the time limit).
    HttpReply read(int timeoutMs = 5000);
    HttpReply exchange(const QByteArray& bytes, int timeoutMs = 5000) {
        send(bytes);
        return read(timeoutMs);
    }
    // Whether the server ended the connection within the time.
    bool waitClosed(int timeoutMs);

private:
    HttpClient() = default;
    std::unique_ptr<QTcpSocket> socket_;
    QByteArray buffer_;
};

// A GET of `target`.
QByteArray getRequest(const QByteArray& target, const QByteArray& extraHeaders = {});
// A form POST to `target` from the page's own origin unless `headers` say otherwise.
QByteArray postRequest(quint16 port, const QByteArray& target, const QByteArray& body,
                       const QByteArray& originHeaders = QByteArray());
// One request on a new connection.
HttpReply fetch(quint16 port, const QByteArray& request, int timeoutMs = 5000);

// A form's hidden value from a page ("form", "list", ...).
QByteArray hiddenValue(const QByteArray& page, const QByteArray& name);

} // namespace tallomo::test
