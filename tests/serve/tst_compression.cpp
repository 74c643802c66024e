// The picks page's answers compressed with gzip when the browser asks for
// it, and only then: what Accept-Encoding takes, and a page read back
// through gzip itself.

#include "httpclient.h"
#include "pagefixture.h"
#include "serve/compression.h"

#include <QProcess>
#include <QTest>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// The bytes through `gzip -dc`; null when gzip refuses them.
QByteArray gunzip(const QByteArray& bytes) {
    // An independent decoder: gzip also checks the checksum and length at the end of the stream,
    // so a cut or damaged body gives a non-zero exit code and a null result.
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc")});
    if (!gzip.waitForStarted(10000))
        return {};
    gzip.write(bytes);
    // gzip reads until its input ends; without closing the channel it would wait for more and the
    // call would run into the timeout.
    gzip.closeWriteChannel();
    if (!gzip.waitForFinished(10000) || gzip.exitCode() != 0)
        return {};
    return gzip.readAllStandardOutput();
}

} // namespace

// The first test checks the decision on the header value alone; the second checks that the running
// server acts on it, over a real connection.
class TestCompression : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void acceptEncoding_data();
    void acceptEncoding();
    void pagesAreCompressedWhenAsked_data();
    void pagesAreCompressedWhenAsked();
};

void TestCompression::acceptEncoding_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("gzip");
    QTest::newRow("a browser's list") << QByteArray("gzip, deflate, br, zstd") << true;
    QTest::newRow("gzip alone") << QByteArray("gzip") << true;
    QTest::newRow("any case") << QByteArray("GZip") << true;
    QTest::newRow("x-gzip") << QByteArray("x-gzip") << true;
    // The weight belongs to its own coding, and the space after the semicolon must not hide it.
    QTest::newRow("with a weight") << QByteArray("br;q=1.0, gzip; q=0.5") << true;
    // Finding the name gzip in the list is not enough: a weight of zero, however many decimals it
    // has, means the coding is refused.
    QTest::newRow("refused by q=0") << QByteArray("gzip;q=0, deflate") << false;
    QTest::newRow("refused by q=0.000") << QByteArray("gzip; q=0.000") << false;
    QTest::newRow("anything") << QByteArray("*") << true;
    // The entry that names gzip wins over the wildcard, although the wildcard comes first.
    QTest::newRow("anything but gzip") << QByteArray("*, gzip;q=0") << false;
    QTest::newRow("other codings only") << QByteArray("deflate, br") << false;
    QTest::newRow("identity") << QByteArray("identity") << false;
    QTest::newRow("none") << QByteArray() << false;
}

void TestCompression::acceptEncoding() {
    QFETCH(QByteArray, value);
    QFETCH(bool, gzip);
    QCOMPARE(acceptsGzip(value), gzip);
}

void TestCompression::pagesAreCompressedWhenAsked_data() {
    QTest::addColumn<QByteArray>("acceptEncoding");
    QTest::addColumn<bool>("member"); // the member's page, or the page for a wrong address
    QTest::addColumn<bool>("compressed");
    QTest::newRow("asked") << QByteArray("gzip, deflate, br") << true << true;
    QTest::newRow("not asked") << QByteArray() << true << false;
    QTest::newRow("refused") << QByteArray("gzip;q=0") << true << false;
    QTest::newRow("asked, the not-found page") << QByteArray("gzip") << false << true;
}

void TestCompression::pagesAreCompressedWhenAsked() {
    QFETCH(QByteArray, acceptEncoding);
    QFETCH(bool, member);
    QFETCH(bool, compressed);
    // Each data row gets its own pool and server, so no row sees another's state.
    PageFixture f;
    // The not-found page is short, so it only has to shrink; the member's page has to shrink to
    // under a third, so 1000 compressed bytes need a page of more than 3000.
    const QByteArray target = member ? f.memberPath(0) : QByteArray("/no-such-page");
    const HttpReply plain = fetch(f.port(), getRequest(target));
    // A null value sends no header at all, which is a different request from one with an empty
    // header.
    const QByteArray extra =
        acceptEncoding.isNull() ? QByteArray() : "Accept-Encoding: " + acceptEncoding + "\r\n";
    const HttpReply reply = fetch(f.port(), getRequest(target, extra));
    QCOMPARE(reply.status, plain.status);
    // Caches keep the two answers apart.
    QCOMPARE(reply.header("vary"), QByteArray("Accept-Encoding"));
    // The plain answer needs the header as well: a cache that stored it first would otherwise give
    // it to browsers asking for gzip.
    QCOMPARE(plain.header("vary"), QByteArray("Accept-Encoding"));
    QVERIFY(plain.header("content-encoding").isNull());
    if (!compressed) {
        QVERIFY(reply.header("content-encoding").isNull());
        QCOMPARE(reply.body, plain.body);
        return;
    }
    QCOMPARE(reply.header("content-encoding"), QByteArray("gzip"));
    // The length counts the compressed bytes that are sent, not those of the page; a wrong one
    // would make a browser wait for more or cut the body.
    QCOMPARE(reply.header("content-length"), QByteArray::number(reply.body.size()));
    // The member's page to a third of its size at least.
    QVERIFY2(
        reply.body.size() * (member ? 3 : 1) < plain.body.size(),
        qPrintable(QStringLiteral("%1 of %2 bytes").arg(reply.body.size()).arg(plain.body.size())));
    // Comparing with the plain answer works because both requests ask for the same page while the
    // fixture's clock stands still.
    QCOMPARE(gunzip(reply.body), plain.body);
}

QTEST_GUILESS_MAIN(TestCompression)
#include "tst_compression.moc"
