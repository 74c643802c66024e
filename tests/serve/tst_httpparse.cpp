// Reading one request off the front of a connection's bytes.

#include "serve/httpparse.h"

#include <QTest>

using namespace tallomo;

// Lets the state be a column type of its own, so that addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(HttpParse::State)

class TestHttpParse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parses_data();
    void parses();
    void splitsTargetAndHeaders();
};

void TestHttpParse::parses_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<HttpParse::State>("state");
    // Holds two things by state: the HTTP status of a refused request, or the number of bytes a
    // complete one takes from the front. For incomplete rows it is a filler that is not compared.
    QTest::addColumn<int>("statusOrConsumed");
    QTest::addColumn<bool>("keepAlive");
    using S = HttpParse::State;
    const QByteArray get = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
    const QByteArray post = "POST / HTTP/1.1\r\nHost: a\r\n";
    // The cast is needed because QTest wants the exact type of the column, and size() returns a
    // wider integer than int.
    QTest::newRow("whole GET") << get << S::Complete << int(get.size()) << true;
    QTest::newRow("GET and the start of the next")
        << get + "GET /x HT" << S::Complete << int(get.size()) << true;
    // The skipped empty line counts as consumed, hence the 2 added; otherwise the next request
    // would be looked for two bytes too early.
    QTest::newRow("empty line before the request")
        << "\r\n" + get << S::Complete << int(get.size()) + 2 << true;
    QTest::newRow("headers not ended")
        << QByteArray("GET / HTTP/1.1\r\nHost: a\r\n") << S::Incomplete << 0 << false;
    // A CR at the very end may still be followed by its LF, so the parser has to wait here, unlike
    // for the CR inside a header value further down.
    QTest::newRow("request line not ended")
        << QByteArray("GET / HTTP/1.1\r") << S::Incomplete << 0 << false;
    QTest::newRow("HTTP/1.0 closes")
        << QByteArray("GET / HTTP/1.0\r\n\r\n") << S::Complete << 18 << false;
    QTest::newRow("HTTP/1.0 asking to stay")
        << QByteArray("GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n") << S::Complete << 42
        << true;
    QTest::newRow("HTTP/1.1 asking to close")
        << QByteArray("GET / HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n") << S::Complete << 46
        << false;
    QTest::newRow("body still coming")
        << post + "Content-Length: 10\r\n\r\nabc" << S::Incomplete << 0 << false;
    // 24 is the 19 bytes of the length header with its line end, 2 for the empty line and 3 of
    // body. The trailing GET stays in the buffer for the next request.
    QTest::newRow("body whole") << post + "Content-Length: 3\r\n\r\nabcGET" << S::Complete
                                << int(post.size()) + 24 << true;
    QTest::newRow("same length twice, one header each")
        << post + "Content-Length: 3\r\nContent-Length: 3\r\n\r\nabc" << S::Refused << 400 << false;
    // Read with length 3, the bytes from GET on are a second request; read with 10, seven of them
    // belong to the body. Two readers could disagree on where the request ends, so it is refused.
    QTest::newRow("two different lengths")
        << post + "Content-Length: 3\r\nContent-Length: 10\r\n\r\nabcGET / HTTP/1.1\r\n\r\n"
        << S::Refused << 400 << false;
    QTest::newRow("lengths as a list")
        << post + "Content-Length: 3, 3\r\n\r\nabc" << S::Refused << 400 << false;
    // Common number parsers take +5 as 5 and -0 as 0, so these rows hold the length to plain
    // digits.
    QTest::newRow("length with a plus")
        << post + "Content-Length: +5\r\n\r\nhello" << S::Refused << 400 << false;
    QTest::newRow("length minus zero") << post + "Content-Length: -0\r\n\r\n"
                                       << S::Refused << 400 << false;
    QTest::newRow("length not a number") << post + "Content-Length: 3x\r\n\r\n"
                                         << S::Refused << 400 << false;
    QTest::newRow("length empty") << post + "Content-Length: \r\n\r\n"
                                  << S::Refused << 400 << false;
    // One byte over the body limit of 100 that parses() passes. No body follows: the refusal comes
    // from the announced length, before anything is received.
    QTest::newRow("body too large") << post + "Content-Length: 101\r\n\r\n"
                                    << S::Refused << 413 << false;
    // The value is only 3, yet the row expects the answer for a body too large: the number of
    // digits counts, leading zeros included.
    QTest::newRow("length of twenty digits")
        << post + "Content-Length: 00000000000000000003\r\n\r\nabc" << S::Refused << 413 << false;
    QTest::newRow("chunked") << post + "Transfer-Encoding: chunked\r\n\r\n"
                             << S::Refused << 501 << false;
    QTest::newRow("bare LF between headers")
        << QByteArray("GET / HTTP/1.1\r\nHost: a\nX: b\r\n\r\n") << S::Refused << 400 << false;
    // No CRLF has arrived yet, but the answer is a refusal and not a wait, since a client that
    // sends bare LFs would never complete the line.
    QTest::newRow("bare LF only, judged at the first line")
        << QByteArray("GET / HTTP/1.1\n") << S::Refused << 400 << false;
    QTest::newRow("bare CR in a header value")
        << QByteArray("GET / HTTP/1.1\r\nHost: a\r\nX: b\rc\r\n\r\n") << S::Refused << 400 << false;
    // The size is passed explicitly because a QByteArray made from a plain C string would end at
    // the NUL; the 1 taken off is the literal's own terminator.
    static const char nulValue[] = "GET / HTTP/1.1\r\nHost: a\r\nX: b\0c\r\n\r\n";
    QTest::newRow("NUL in a header value")
        << QByteArray(nulValue, sizeof(nulValue) - 1) << S::Refused << 400 << false;
    QTest::newRow("ESC in a header value")
        << QByteArray("GET / HTTP/1.1\r\nHost: a\r\nX: \x1b]0;x\r\n\r\n") << S::Refused << 400
        << false;
    // The counterpart of the control character rows: tab and bytes above 0x7F are allowed in a
    // value, whereas the target refuses 0xFF.
    QTest::newRow("tab and UTF-8 in a header value")
        << QByteArray("GET / HTTP/1.1\r\nHost: a\r\nX: a\tb \xc3\xa9\r\n\r\n") << S::Complete << 38
        << true;
    static const char nulTarget[] = "GET /p/\0x HTTP/1.1\r\nHost: a\r\n\r\n";
    QTest::newRow("NUL in the target")
        << QByteArray(nulTarget, sizeof(nulTarget) - 1) << S::Refused << 400 << false;
    QTest::newRow("DEL in the target")
        << QByteArray("GET /p/\x7fx HTTP/1.1\r\nHost: a\r\n\r\n") << S::Refused << 400 << false;
    QTest::newRow("0xFF in the target")
        << QByteArray("GET /p/\xffx HTTP/1.1\r\nHost: a\r\n\r\n") << S::Refused << 400 << false;
    // A well-formed version that is not supported gets 505, while one with text after it, as in
    // the next row, is malformed and gets 400.
    QTest::newRow("HTTP/1.2") << QByteArray("GET / HTTP/1.2\r\nHost: a\r\n\r\n") << S::Refused
                              << 505 << false;
    QTest::newRow("HTTP/1.1xyz") << QByteArray("GET / HTTP/1.1xyz\r\nHost: a\r\n\r\n") << S::Refused
                                 << 400 << false;
    // Refused although no empty line has ended the headers: the request line is judged as soon as
    // it is whole.
    QTest::newRow("HTTP/0.9, no version") << QByteArray("GET /\r\n") << S::Refused << 400 << false;
    QTest::newRow("lower-case version")
        << QByteArray("GET / http/1.1\r\nHost: a\r\n\r\n") << S::Refused << 400 << false;
    QTest::newRow("HTTP/1.1 without Host")
        << QByteArray("GET / HTTP/1.1\r\n\r\n") << S::Refused << 400 << false;
    QTest::newRow("two Hosts") << QByteArray("GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n")
                               << S::Refused << 400 << false;
    QTest::newRow("leading spaces before the method") << "  " + get << S::Refused << 400 << false;
    QTest::newRow("two spaces after the method")
        << QByteArray("GET  / HTTP/1.1\r\nHost: a\r\n\r\n") << S::Refused << 400 << false;
    QTest::newRow("space before the colon")
        << QByteArray("GET / HTTP/1.1\r\nHost : a\r\n\r\n") << S::Refused << 400 << false;
    QTest::newRow("folded header line")
        << QByteArray("GET / HTTP/1.1\r\nHost: a\r\n b\r\n\r\n") << S::Refused << 400 << false;
    QTest::newRow("other method") << QByteArray("PUT / HTTP/1.1\r\nHost: a\r\n\r\n") << S::Refused
                                  << 405 << false;
    QTest::newRow("unknown method")
        << QByteArray("BREW / HTTP/1.1\r\nHost: a\r\n\r\n") << S::Refused << 405 << false;
    // The client holds the body back until told to go on, so this state must stay incomplete and
    // also set expectContinue, which parses() checks.
    QTest::newRow("expecting 100-continue, body not sent")
        << post + "Expect: 100-continue\r\nContent-Length: 3\r\n\r\n"
        << S::Incomplete << 0 << false;
    QTest::newRow("other expectation") << post + "Expect: teapot\r\nContent-Length: 3\r\n\r\n"
                                       << S::Refused << 417 << false;
    // Without a line end this could wait forever; 300 bytes are over the header limit of 256, so
    // the parser gives up instead of buffering on.
    QTest::newRow("headers too long, unended")
        << QByteArray(300, 'a') << S::Refused << 431 << false;
    // The Host header is missing too, but the size is what gets reported: 431 and not 400.
    QTest::newRow("headers too long") << "GET / HTTP/1.1\r\nX: " + QByteArray(300, 'a') + "\r\n\r\n"
                                      << S::Refused << 431 << false;
    QTest::newRow("absolute target")
        << QByteArray("GET http://a/ HTTP/1.1\r\nHost: a\r\n\r\n") << S::Refused << 400 << false;
    QTest::newRow("HTTP/2 preface")
        << QByteArray("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n") << S::Refused << 400 << false;
    QTest::newRow("method with a separator")
        << QByteArray("G(T / HTTP/1.1\r\n\r\n") << S::Refused << 400 << false;
    QTest::newRow("header without colon")
        << QByteArray("GET / HTTP/1.1\r\nHost a\r\n\r\n") << S::Refused << 400 << false;
    static const char withNul[] = "GET / HTTP/1.1\r\nHo\0st: a\r\n\r\n";
    QTest::newRow("NUL in a header name")
        << QByteArray(withNul, sizeof(withNul) - 1) << S::Refused << 400 << false;
}

void TestHttpParse::parses() {
    QFETCH(QByteArray, bytes);
    QFETCH(HttpParse::State, state);
    QFETCH(int, statusOrConsumed);
    QFETCH(bool, keepAlive);
    // The limits, 256 bytes of headers and 100 of body, are small so that rows can exceed them
    // with short data; a new row meant to pass must fit within both.
    const HttpParse parse = parseHttpRequest(bytes, 256, 100);
    QCOMPARE(parse.state, state);
    // Only what a state gives meaning to is compared, so the last column of a refused row is not
    // checked.
    if (state == HttpParse::State::Refused)
        QCOMPARE(parse.status, statusOrConsumed);
    if (state == HttpParse::State::Complete) {
        QCOMPARE(parse.consumed, statusOrConsumed);
        QCOMPARE(parse.keepAlive, keepAlive);
    }
    // Only a head that asks for it, whole and sound, waits for "100 Continue".
    QCOMPARE(parse.expectContinue,
             state == HttpParse::State::Incomplete && bytes.contains("Expect: 100-continue"));
}

void TestHttpParse::splitsTargetAndHeaders() {
    // The limits here are far above the request's size, so only the splitting is tested.
    const HttpParse parse = parseHttpRequest(
        "POST /p/abc?race=2&x=%41 HTTP/1.1\r\nHOST:  127.0.0.1:8080 \r\nOrigin: http://a\r\n"
        "Content-Length: 5\r\n\r\nhello",
        8192, 16384);
    QCOMPARE(parse.state, HttpParse::State::Complete);
    QCOMPARE(parse.request.method, QByteArray("POST"));
    QCOMPARE(parse.request.path, QByteArray("/p/abc"));
    // The query comes without its question mark and still encoded: %41 is not turned into A at
    // this stage.
    QCOMPARE(parse.request.query, QByteArray("race=2&x=%41"));
    // Names match in any case, HOST as host, and the spaces around the value are gone.
    QCOMPARE(parse.request.header("host"), QByteArray("127.0.0.1:8080"));
    QCOMPARE(parse.request.header("origin"), QByteArray("http://a"));
    // A header that was not sent gives a null value, which lets callers tell it from one sent
    // empty.
    QVERIFY(parse.request.header("referer").isNull());
    QCOMPARE(parse.request.body, QByteArray("hello"));
}

QTEST_GUILESS_MAIN(TestHttpParse)
#include "tst_httpparse.moc"
