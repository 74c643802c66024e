#pragma once

// Reading one HTTP/1.1 request off the front of what a connection has sent,
// within the bounds: the request line and headers at most maxHeaderBytes, a
// body (Content-Length only) at most maxBodyBytes.
//
// The reader is strict where a lenient one would let two readers of the same
// bytes disagree: every line ends in CR LF, no bare CR or control character
// in a header, one Content-Length of digits only, one Host on HTTP/1.1, a
// target of visible ASCII only. A line is judged as soon as it is whole, so a
// request that is already wrong is refused at once rather than waited for.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace tallomo {

struct HttpRequest {
    QByteArray method;                            // "GET", "POST"
    QByteArray target;                            // "/p/abc?race=2"
    QByteArray path;                              // "/p/abc", not decoded
    QByteArray query;                             // "race=2", not decoded
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;
    QString remoteAddress; // "127.0.0.1"

    // The first header of that (lower-case) name; null when there is none.
    QByteArray header(const QByteArray& name) const;
};

// The methods the page answers; any other gets 405 with this Allow.
inline constexpr char AllowedMethods[] = "GET, POST";

struct HttpParse {
    enum class State {
        Incomplete, // more bytes are needed
        Complete,   // `request` is whole; `consumed` bytes were its
        Refused     // the request breaks a rule; answer `status` and close
    };
    State state = State::Incomplete;
    HttpRequest request;
    int consumed = 0;
    bool keepAlive = false;
    int status = 0;
    // Incomplete with the head whole: the client waits for "100 Continue"
    // before it sends the body.
    bool expectContinue = false;
};

HttpParse parseHttpRequest(const QByteArray& buffer, int maxHeaderBytes, int maxBodyBytes);

} // namespace tallomo
