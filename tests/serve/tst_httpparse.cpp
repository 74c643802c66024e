// Reading one request off the front of a connection's bytes.

#include "serve/httpparse.h"

#include <QTest>

using namespace tallomo;

// Checks parseHttpRequest on plain byte strings, with no socket or event loop. Each row of
// parses_data goes through parses under small limits, which keeps the oversized rows short, while
// splitsTargetAndHeaders looks into the parts of one complete request. Declaring the state as a
// metatype lets it be a column of the table.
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
    // One column with two meanings: the HTTP status for a refused row, the number of bytes used up
    // for a complete one. Incomplete rows carry 0 and false as fillers that parses does not
    // compare.
    QTest::addColumn<int>("statusOrConsumed");
    QTest::addColumn<bool>("keepAlive");
    using S = HttpParse::State;
    const QByteArray get = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
    QTest::newRow("whole GET") << get << S::Complete << int(get.size()) << true;
    // Still 27 bytes consumed, 16 for the request line, 9 for Host and 2 for the empty line; the
    // rest must stay for the next parse.
    QTest::newRow("GET and the start of the next")
        << get + "GET /x HT" << S::Complete << int(get.size()) << true;
    QTest::newRow("headers not ended")
        << QByteArray("GET / HTTP/1.1\r\nHost: a\r\n") << S::Incomplete << 0 << false;
    QTest::newRow("HTTP/1.0 closes")
        << QByteArray("GET / HTTP/1.0\r\n\r\n") << S::Complete << 18 << false;
    // HTTP/1.0 closes unless asked otherwise and HTTP/1.1 stays open unless asked otherwise, so
    // each version has a row with its default and one that overrides it.
    QTest::newRow("HTTP/1.0 asking to stay")
        << QByteArray("GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n") << S::Complete << 42
        << true;
    QTest::newRow("HTTP/1.1 asking to close")
        << QByteArray("GET / HTTP/1.1\r\nConnection: close\r\n\r\n") << S::Complete << 37 << false;
    QTest::newRow("body still coming")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc") << S::Incomplete << 0
        << false;
    // The 38 bytes of headers and 3 of body make 41; the GET behind them belongs to the next
    // request.
    QTest::newRow("body whole") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcGET")
                                << S::Complete << 41 << true;
    // A length with trailing characters is refused as a whole, not read as 3.
    QTest::newRow("length not a number")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: 3x\r\n\r\n") << S::Refused << 400
        << false;
    // One byte over the limit of 100 that parses sets. The announced length alone is enough: no
    // body byte has arrived.
    QTest::newRow("body too large") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 101\r\n\r\n")
                                    << S::Refused << 413 << false;
    QTest::newRow("chunked") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n")
                             << S::Refused << 501 << false;
    // With no end of headers in sight this could pass for incomplete, but 300 bytes already exceed
    // the limit of 256, so waiting for more would be pointless.
    QTest::newRow("headers too long, unended")
        << QByteArray(300, 'a') << S::Refused << 431 << false;
    QTest::newRow("headers too long") << "GET / HTTP/1.1\r\nX: " + QByteArray(300, 'a') + "\r\n\r\n"
                                      << S::Refused << 431 << false;
    QTest::newRow("absolute target")
        << QByteArray("GET http://a/ HTTP/1.1\r\n\r\n") << S::Refused << 400 << false;
    // These are the opening bytes of an HTTP/2 connection, which must get a refusal and not be
    // taken for a request.
    QTest::newRow("HTTP/2 preface")
        << QByteArray("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n") << S::Refused << 400 << false;
    // A parenthesis is not allowed in an HTTP method name.
    QTest::newRow("method with a separator")
        << QByteArray("G(T / HTTP/1.1\r\n\r\n") << S::Refused << 400 << false;
    QTest::newRow("header without colon")
        << QByteArray("GET / HTTP/1.1\r\nHost a\r\n\r\n") << S::Refused << 400 << false;
    // The size is given explicitly because a QByteArray made from the bare pointer would stop at
    // the NUL, after "Ho". Subtracting one leaves out the literal's own terminator.
    static const char withNul[] = "GET / HTTP/1.1\r\nHo\0st: a\r\n\r\n";
    QTest::newRow("NUL in a header name")
        << QByteArray(withNul, sizeof(withNul) - 1) << S::Refused << 400 << false;
}

void TestHttpParse::parses() {
    QFETCH(QByteArray, bytes);
    QFETCH(HttpParse::State, state);
    QFETCH(int, statusOrConsumed);
    QFETCH(bool, keepAlive);
    // At most 256 bytes of headers and 100 of body; the sizes in the table's rows depend on these
    // two numbers.
    const HttpParse parse = parseHttpRequest(bytes, 256, 100);
    QCOMPARE(parse.state, state);
    if (state == HttpParse::State::Refused)
        QCOMPARE(parse.status, statusOrConsumed);
    if (state == HttpParse::State::Complete) {
        QCOMPARE(parse.consumed, statusOrConsumed);
        QCOMPARE(parse.keepAlive, keepAlive);
    }
}

void TestHttpParse::splitsTargetAndHeaders() {
    const HttpParse parse = parseHttpRequest(
        "POST /p/abc?race=2&x=%41 HTTP/1.1\r\nHOST:  127.0.0.1:8080 \r\nOrigin: http://a\r\n"
        "Content-Length: 5\r\n\r\nhello",
        8192, 16384);
    QCOMPARE(parse.state, HttpParse::State::Complete);
    QCOMPARE(parse.request.method, QByteArray("POST"));
    QCOMPARE(parse.request.path, QByteArray("/p/abc"));
    QCOMPARE(parse.request.query, QByteArray("race=2&x=%41"));
    // Sent as HOST with spaces around its value: the lookup ignores the case of the name, and the
    // value comes back trimmed. The query above keeps %41 undecoded.
    QCOMPARE(parse.request.header("host"), QByteArray("127.0.0.1:8080"));
    QCOMPARE(parse.request.header("origin"), QByteArray("http://a"));
    // A header that was not sent gives a null value, which is stricter than an empty one.
    QVERIFY(parse.request.header("referer").isNull());
    QCOMPARE(parse.request.body, QByteArray("hello"));
}

QTEST_GUILESS_MAIN(TestHttpParse)
#include "tst_httpparse.moc"
