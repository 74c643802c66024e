/*
 * Reads one HTTP request from the front of a byte buffer without changing it. Nothing is kept
 * between calls: while bytes are missing the result is an empty Incomplete, and the caller passes
 * the longer buffer again from its start. Size limits are checked before the missing bytes are
 * waited for, so an oversized body is refused on its declared length.
 */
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

HttpParse refused(int status) {
    HttpParse parse;
    parse.state = HttpParse::State::Refused;
    parse.status = status;
    return parse;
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
    // For "GET / HTTP/1.1" without headers the blank line is found at 14, so the head takes 14 + 4
    // = 18 bytes and consumed becomes 18.
    const int end = static_cast<int>(buffer.indexOf("\r\n\r\n"));
    if (end < 0)
        return buffer.size() > maxHeaderBytes ? refused(431) : HttpParse{};
    if (end + 4 > maxHeaderBytes)
        return refused(431);
    HttpParse parse;
    HttpRequest& request = parse.request;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> parts = lines.first().trimmed().split(' ');
    if (parts.size() != 3 || !validToken(parts[0]) || !parts[1].startsWith('/') ||
        !parts[2].startsWith("HTTP/1."))
        return refused(400);
    request.method = parts[0];
    request.target = parts[1];
    const int question = static_cast<int>(request.target.indexOf('?'));
    request.path = question < 0 ? request.target : request.target.left(question);
    request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
    parse.keepAlive = parts[2] == "HTTP/1.1";
    for (int i = 1; i < lines.size(); ++i) {
        // Splitting at '\n' leaves the '\r' on the line. A line with no colon, an empty name or a
        // leading space (a folded header) gives 400.
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const int colon = static_cast<int>(line.indexOf(':'));
        if (colon <= 0 || !validToken(line.left(colon)))
            return refused(400);
        request.headers.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
    }
    // HTTP/1.1 keeps the connection unless told to close; other 1.x versions close unless
    // keep-alive is asked for.
    const QByteArray connection = request.header("connection").toLower();
    if (connection.contains("close"))
        parse.keepAlive = false;
    else if (connection.contains("keep-alive"))
        parse.keepAlive = true;
    // Chunked bodies are not taken: a form is sent with its length.
    if (!request.header("transfer-encoding").isNull())
        return refused(501);
    qint64 length = 0;
    const QByteArray lengthText = request.header("content-length");
    if (!lengthText.isNull()) {
        bool ok = false;
        length = lengthText.toLongLong(&ok);
        if (!ok || length < 0)
            return refused(400);
    }
    // Checked before waiting for the body; it also keeps length within an int for the casts below.
    if (length > maxBodyBytes)
        return refused(413);
    if (buffer.size() < end + 4 + length)
        return HttpParse{};
    request.body = buffer.mid(end + 4, static_cast<int>(length));
    parse.consumed = end + 4 + static_cast<int>(length);
    parse.state = HttpParse::State::Complete;
    return parse;
}

} // namespace tallomo
