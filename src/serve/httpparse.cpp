#include "httpparse.h"

namespace tallomo {

namespace {

// A method or header name: visible ASCII without separators.
bool validToken(const QByteArray& text) {
    if (text.isEmpty())
        return false;
    static const QByteArray separators = QByteArrayLiteral("()<>@,;:\\\"/[]?={}");
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 32 || u >= 127 || separators.contains(c))
            return false;
    }
    return true;
}

// An origin-form target: a path from the root, visible ASCII only.
bool validTarget(const QByteArray& text) {
    if (!text.startsWith('/'))
        return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 32 || u >= 127)
            return false;
    }
    return true;
}

// A header value: tab, space, visible ASCII and bytes from 0x80; no other
// control character (NUL, a bare CR, ESC, DEL...).
bool validValue(const QByteArray& text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 32 && c != '\t') || u == 127)
            return false;
    }
    return true;
}

QByteArray trimmedValue(const QByteArray& text) {
    int from = 0;
    int to = static_cast<int>(text.size());
    while (from < to && (text[from] == ' ' || text[from] == '\t'))
        ++from;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t'))
        --to;
    return text.mid(from, to - from);
}

bool digitsOnly(const QByteArray& text) {
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

HttpParse refused(int status) {
    HttpParse parse;
    parse.state = HttpParse::State::Refused;
    parse.status = status;
    return parse;
}

// The request line "METHOD SP TARGET SP HTTP/x.y": 0 when it is sound, else
// the status to refuse it with.
int readRequestLine(const QByteArray& line, HttpParse& parse) {
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3 || !validToken(parts[0]) || !validTarget(parts[1]))
        return 400;
    const QByteArray& version = parts[2];
    if (version.size() != 8 || !version.startsWith("HTTP/") || version[6] != '.' ||
        version[5] < '0' || version[5] > '9' || version[7] < '0' || version[7] > '9')
        return 400;
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return 505;
    HttpRequest& request = parse.request;
    request.method = parts[0];
    request.target = parts[1];
    const int question = static_cast<int>(request.target.indexOf('?'));
    request.path = question < 0 ? request.target : request.target.left(question);
    request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
    parse.keepAlive = version == "HTTP/1.1";
    return 0;
}

int count(const HttpRequest& request, const QByteArray& name) {
    int n = 0;
    for (const auto& h : request.headers)
        n += h.first == name ? 1 : 0;
    return n;
}

// What the head as a whole must hold: 0 when it is sound.
int checkHead(HttpParse& parse, bool http11, qint64& length, int maxBodyBytes) {
    const HttpRequest& request = parse.request;
    const int hosts = count(request, "host");
    if (hosts > 1 || (http11 && hosts == 0))
        return 400;
    // Two lengths would let two readers see different requests in the same bytes.
    if (count(request, "content-length") > 1)
        return 400;
    const QByteArray connection = request.header("connection").toLower();
    if (connection.contains("close"))
        parse.keepAlive = false;
    else if (connection.contains("keep-alive"))
        parse.keepAlive = true;
    // Chunked bodies are not taken: a form is sent with its length.
    if (!request.header("transfer-encoding").isNull())
        return 501;
    length = 0;
    const QByteArray lengthText = request.header("content-length");
    if (!lengthText.isNull()) {
        if (!digitsOnly(lengthText))
            return 400;
        // More digits than any body allowed here: too large, whatever the value.
        if (lengthText.size() > 12)
            return 413;
        length = lengthText.toLongLong();
    }
    if (length > maxBodyBytes)
        return 413;
    const QByteArray expect = request.header("expect");
    if (!expect.isNull() && expect.toLower() != "100-continue")
        return 417;
    if (request.method != "GET" && request.method != "POST")
        return 405;
    return 0;
}

} // namespace

QByteArray HttpRequest::header(const QByteArray& name) const {
    for (const auto& h : headers) {
        if (h.first == name)
            return h.second;
    }
    return QByteArray();
}

HttpParse parseHttpRequest(const QByteArray& buffer, int maxHeaderBytes, int maxBodyBytes) {
    HttpParse parse;
    const int size = static_cast<int>(buffer.size());
    int pos = 0;
    // Empty lines before a request are skipped, as a client may send them
    // after the body of the one before.
    while (pos + 1 < size && buffer[pos] == '\r' && buffer[pos + 1] == '\n')
        pos += 2;
    bool first = true;
    bool http11 = false;
    for (;;) {
        const int lf = static_cast<int>(buffer.indexOf('\n', pos));
        const int stop = lf < 0 ? size : lf;
        if (stop >= maxHeaderBytes)
            return refused(431);
        // A CR anywhere but just before a LF (a CR at the very end may still get its LF).
        const int cr = static_cast<int>(buffer.indexOf('\r', pos));
        if (cr >= 0 && cr < stop - 1)
            return refused(400);
        if (lf < 0)
            return parse;
        if (lf == pos || buffer[lf - 1] != '\r')
            return refused(400); // a bare LF
        const QByteArray line = buffer.mid(pos, lf - 1 - pos);
        pos = lf + 1;
        if (first) {
            if (const int status = readRequestLine(line, parse); status != 0)
                return refused(status);
            http11 = parse.keepAlive;
            first = false;
            continue;
        }
        if (line.isEmpty())
            break;
        const int colon = static_cast<int>(line.indexOf(':'));
        if (colon <= 0 || !validToken(line.left(colon)))
            return refused(400);
        const QByteArray value = trimmedValue(line.mid(colon + 1));
        if (!validValue(value))
            return refused(400);
        parse.request.headers.append({line.left(colon).toLower(), value});
    }
    qint64 length = 0;
    if (const int status = checkHead(parse, http11, length, maxBodyBytes); status != 0)
        return refused(status);
    if (size < pos + length) {
        HttpParse waiting;
        waiting.expectContinue = !parse.request.header("expect").isNull();
        return waiting;
    }
    parse.request.body = buffer.mid(pos, static_cast<int>(length));
    parse.consumed = pos + static_cast<int>(length);
    parse.state = HttpParse::State::Complete;
    return parse;
}

} // namespace tallomo
