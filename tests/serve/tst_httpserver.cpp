// The picks page's HTTP server holds every client to its bounds: sizes,
// silence, and slowness that must never hold up anyone else.

#include "httpclient.h"
#include "pagefixture.h"

#include <QElapsedTimer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Shortens both time bounds so the cut-off tests finish quickly, and leaves the other limits at
// their defaults. The gap between the two matters: a client that sends something every 200 ms
// stays inside the 400 ms idle bound, so it is the 1500 ms request bound that ends it.
HttpLimits quickLimits() {
    HttpLimits limits;
    limits.idleMs = 400;
    limits.requestMs = 1500;
    return limits;
}

} // namespace

class TestHttpServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boundsByDefault();
    void oversizedRequestsAreCutOff_data();
    void oversizedRequestsAreCutOff();
    void requestsJustWithinTheBoundsAreServed();
    void silentClientIsCutOff();
    void dribblingClientIsCutOff();
    void slowClientHoldsUpNoOne();
    void keepsTheConnectionForTheNextRequest();
    void connectionsAreCapped();
    void fullServerMakesRoomFromTheHeaviestAddress();
    void refusalsCarryWhatTheClientNeeds_data();
    void refusalsCarryWhatTheClientNeeds();
    void expectContinueIsAnswered();
    void outOfFileDescriptorsPausesThenServes();
    void manyRequestsAtOnceAreAllAnswered();
};

void TestHttpServer::boundsByDefault() {
    const HttpLimits limits;
    // Other tests lean on these defaults: an announced body of 16385 bytes is one too many, and
    // stalled clients keep their places for 10 s while others are served.
    QCOMPARE(limits.maxBodyBytes, 16 * 1024);
    QCOMPARE(limits.maxHeaderBytes, 8 * 1024);
    QCOMPARE(limits.idleMs, 10 * 1000);
}

void TestHttpServer::oversizedRequestsAreCutOff_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    const QByteArray head = "POST /p/x HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // 16385 is 16 * 1024 + 1. Just 100 bytes of body follow, so the 413 has to come from the
    // announced length, without waiting for the rest.
    QTest::newRow("body announced over 16 KiB")
        << head + "Content-Length: 16385\r\n\r\n" + QByteArray(100, 'a') << 413;
    // This length does not fit in 32 bits (at most 2147483647 signed), so it must be judged as too
    // big and not wrap round to a small or negative number.
    QTest::newRow("huge announced body") << head + "Content-Length: 99999999999\r\n\r\n" << 413;
    QTest::newRow("headers over 8 KiB") << head + "X-Filler: " + QByteArray(9000, 'b') + "\r\n\r\n"
                                        << 431;
    // No blank line ends these headers, so the size has to be counted as bytes arrive, not once
    // the headers are complete.
    QTest::newRow("headers over 8 KiB, never ended")
        << "GET / HTTP/1.1\r\nX-Filler: " + QByteArray(9000, 'c') << 431;
    QTest::newRow("negative length") << head + "Content-Length: -5\r\n\r\n" << 400;
    // The body is complete and tiny, so it is the encoding that is refused here, not the size.
    QTest::newRow("chunked body") << head +
                                         "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"
                                  << 501;
    QTest::newRow("not HTTP") << QByteArray("HELLO THERE\r\n\r\n") << 400;
    QTest::newRow("header without a name") << QByteArray("GET / HTTP/1.1\r\n: x\r\n\r\n") << 400;
}

void TestHttpServer::oversizedRequestsAreCutOff() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    PageFixture f;
    HttpClient client(f.port());
    const HttpReply reply = client.exchange(request);
    QCOMPARE(reply.status, status);
    // A refusal also ends the connection: if it stayed open, the unread rest of the request would
    // be taken for the start of the next one.
    QVERIFY(client.waitClosed(2000));
    // The page still serves everyone else.
    QCOMPARE(fetch(f.port(), getRequest(f.memberPath(0))).status, 200);
}

void TestHttpServer::requestsJustWithinTheBoundsAreServed() {
    PageFixture f;
    // 8192 - 200 gives 7992 bytes of filler. With the header's name and line end that is 8004,
    // which leaves 188 bytes for the request line and the other headers.
    const QByteArray filler(8 * 1024 - 200, 'x');
    QCOMPARE(fetch(f.port(), getRequest("/", "X-Filler: " + filler + "\r\n")).status, 200);
    // A body of exactly 16 KiB is read and judged (a form without its value: refused).
    const QByteArray body = "race=1&form=x&pad=" + QByteArray(16 * 1024 - 18, 'y');
    // The text before the padding is 18 bytes long, so 16366 bytes of padding make 16384. Changing
    // that text means changing the 18 too.
    QCOMPARE(body.size(), 16 * 1024);
    // 403 and not 413: the body passed the size bound and was turned down for what it says.
    QCOMPARE(fetch(f.port(), postRequest(f.port(), f.memberPath(0), body)).status, 403);
}

void TestHttpServer::silentClientIsCutOff() {
    PageFixture f(quickLimits());
    HttpClient silent(f.port());
    QVERIFY(silent.connected());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(silent.waitClosed(3000));
    // The lower bound shows that the client was given its time and not dropped on arrival. It is
    // 300 and not 400 because the server may start counting before this clock does.
    QVERIFY(clock.elapsed() >= 300);
    // Compared once, without retrying: the server must have let go of the connection by the time
    // the client sees it closed.
    QCOMPARE(f.http->connectionCount(), 0);
}

void TestHttpServer::dribblingClientIsCutOff() {
    // A byte now and then, never finishing the request: the whole request
    // has a deadline too.
    PageFixture f(quickLimits());
    HttpClient slow(f.port());
    const QByteArray request = getRequest(f.memberPath(0));
    bool closed = false;
    // Stops one byte short of the whole request, so it can never be answered and the server's
    // deadline is the one way the loop ends with closed set.
    for (int i = 0; i < request.size() - 1 && !closed; ++i) {
        slow.send(request.mid(i, 1));
        // Waiting for the close is also the pause between bytes. At about 200 ms a byte, the 1500
        // ms deadline falls after roughly eight of them.
        closed = slow.waitClosed(200);
    }
    QVERIFY(closed);
}

void TestHttpServer::slowClientHoldsUpNoOne() {
    PageFixture f;
    // Ten clients (on machines of their own) that sent half a request and then nothing.
    std::vector<std::unique_ptr<HttpClient>> stalled;
    for (int i = 0; i < 10; ++i) {
        stalled.push_back(std::make_unique<HttpClient>(
            f.port(), QHostAddress(QStringLiteral("127.0.0.%1").arg(10 + i))));
        // The headers are complete and 6 of the 500 announced bytes follow, so the server is left
        // waiting in the middle of a body.
        stalled.back()->send("POST " + f.memberPath(0) +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 500\r\n\r\nrace=1");
    }
    // Each answer comes within the client's 5 s, well before the stalled
    // clients' 10 s run out: no one waits for them.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(fetch(f.port(), getRequest(f.memberPath(1)), 5000).status, 200);
}

void TestHttpServer::keepsTheConnectionForTheNextRequest() {
    PageFixture f;
    HttpClient client(f.port());
    for (int i = 0; i < 3; ++i) {
        const HttpReply reply = client.exchange(getRequest(f.memberPath(i)));
        QCOMPARE(reply.status, 200);
        QVERIFY(!reply.closed);
        QVERIFY(reply.body.contains(QStringLiteral("Member %1").arg(i + 1).toUtf8()));
    }
    // Two requests sent at once are answered in order.
    client.send(getRequest(f.memberPath(2)) + getRequest(f.memberPath(0)));
    // The first request names member index 2, whose page says "Member 3". Answers in the wrong
    // order would fail here, as would a second request lost while the first was answered.
    QVERIFY(client.read().body.contains("Member 3"));
    QVERIFY(client.read().body.contains("Member 1"));
    const HttpReply last = client.exchange(getRequest("/", "Connection: close\r\n"));
    QCOMPARE(last.status, 200);
    QVERIFY(client.waitClosed(2000));
}

void TestHttpServer::connectionsAreCapped() {
    HttpLimits limits;
    limits.maxConnectionsPerAddress = 5;
    PageFixture f(limits);
    std::vector<std::unique_ptr<HttpClient>> open;
    for (int i = 0; i < 5; ++i) {
        open.push_back(std::make_unique<HttpClient>(f.port()));
        QVERIFY(open.back()->connected());
    }
    // Retried because a client counts as connected once the kernel has finished the handshake,
    // which can be before the server accepts it.
    QTRY_COMPARE(f.http->connectionCount(), 5);
    // The sixth connection from this address is told 503, not silently dropped, while another
    // address is still served below.
    QCOMPARE(fetch(f.port(), getRequest("/")).status, 503);
    HttpClient other(f.port(), QHostAddress(QStringLiteral("127.0.0.3")));
    QCOMPARE(other.exchange(getRequest("/")).status, 200);
    open.clear();
    QTRY_COMPARE(f.http->connectionCount(), 1);
    QCOMPARE(fetch(f.port(), getRequest("/")).status, 200);
}

void TestHttpServer::fullServerMakesRoomFromTheHeaviestAddress() {
    HttpLimits limits;
    // With 4 places in all and 3 for one address, the heavy address can reach its own cap and
    // still leave one place for the light one.
    limits.maxConnections = 4;
    limits.maxConnectionsPerAddress = 3;
    PageFixture f(limits);
    const QHostAddress heavy(QStringLiteral("127.0.0.2"));
    std::vector<std::unique_ptr<HttpClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<HttpClient>(f.port(), heavy));
        QVERIFY(held.back()->connected());
        // Waiting for each connection to be counted before opening the next fixes the order of
        // arrival, so that held.front() is the oldest.
        QTRY_COMPARE(f.http->connectionCount(), i + 1);
    }
    HttpClient light(f.port(), QHostAddress(QStringLiteral("127.0.0.3")));
    QTRY_COMPARE(f.http->connectionCount(), 4);
    // Full: a newcomer from a third address takes the heavy address's oldest place.
    HttpClient newcomer(f.port(), QHostAddress(QStringLiteral("127.0.0.4")));
    QCOMPARE(newcomer.exchange(getRequest("/")).status, 200);
    QVERIFY(held.front()->waitClosed(2000));
    // The heavy address went from 3 places to 2, the light one and the newcomer hold 1 each: still
    // 4 in all.
    QCOMPARE(f.http->connectionCount(), 4);
    // An address holding no more than the newcomer's keeps its place: refused.
    HttpClient fifth(f.port(), QHostAddress(QStringLiteral("127.0.0.5")));
    // The heavy address still holds 2, so it gives up another place. Now four addresses hold one
    // each, and the sixth client finds none holding more than its own would.
    QCOMPARE(fifth.exchange(getRequest("/")).status, 200);
    HttpClient sixth(f.port(), QHostAddress(QStringLiteral("127.0.0.6")));
    QCOMPARE(sixth.exchange(getRequest("/")).status, 503);
    QCOMPARE(light.exchange(getRequest("/")).status, 200);
}

void TestHttpServer::refusalsCarryWhatTheClientNeeds_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("allow");
    QTest::newRow("PUT") << QByteArray("PUT / HTTP/1.1\r\nHost: a\r\n\r\n") << 405
                         << QByteArray("GET, POST");
    QTest::newRow("DELETE a member's page")
        << QByteArray("DELETE /p/x HTTP/1.1\r\nHost: a\r\n\r\n") << 405 << QByteArray("GET, POST");
    QTest::newRow("HTTP/1.2") << QByteArray("GET / HTTP/1.2\r\nHost: a\r\n\r\n") << 505
                              << QByteArray();
    // Refused at once, not after the idle limit.
    QTest::newRow("LF line ends only")
        << QByteArray("GET / HTTP/1.1\nHost: a\n\n") << 400 << QByteArray();
    // A request line without a version, and no blank line after it: the refusal must come from the
    // first line alone.
    QTest::newRow("HTTP/0.9") << QByteArray("GET /\r\n") << 400 << QByteArray();
}

void TestHttpServer::refusalsCarryWhatTheClientNeeds() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QByteArray, allow);
    PageFixture f;
    HttpClient client(f.port());
    // 2 s is well under the default idle limit of 10 s, so a server that merely waited for more
    // input would fail here.
    const HttpReply reply = client.exchange(request, 2000);
    QCOMPARE(reply.status, status);
    // The rows without methods compare with an empty value: the Allow header belongs to the 405
    // answers.
    QCOMPARE(reply.header("allow"), allow);
    QVERIFY(client.waitClosed(2000));
}

void TestHttpServer::expectContinueIsAnswered() {
    PageFixture f;
    HttpClient client(f.port());
    const QByteArray body = f.formBody(0, 1, {0, 1, 2, 3, 4, 5, 6, 6, 6, 6}, 1, 2, "30", "140");
    QByteArray request = postRequest(f.port(), f.memberPath(0), body);
    // Relies on postRequest() spelling the header exactly so. If nothing were replaced, no Expect
    // would be sent and the check for 100 below would fail.
    request.replace("Content-Length:", "Expect: 100-continue\r\nContent-Length:");
    // The 4 takes in the blank line's own bytes, so the first part ends exactly where the body
    // begins. The body is held back until the 100 has arrived.
    const int head = static_cast<int>(request.indexOf("\r\n\r\n")) + 4;
    client.send(request.left(head));
    QCOMPARE(client.read(2000).status, 100);
    client.send(request.mid(head));
    QCOMPARE(client.read(2000).status, 200);
    QCOMPARE(f.storedPicks(0, 1).leadLap, qint16(30));
}

void TestHttpServer::outOfFileDescriptorsPausesThenServes() {
    PageFixture f;
    // A client whose connection waits in the listen queue, its request sent.
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(client >= 0);
    sockaddr_in server = {};
    server.sin_family = AF_INET;
    server.sin_port = htons(f.port());
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes the handshake and takes the request's bytes by itself, so both calls
    // succeed before the server has accepted anything.
    QCOMPARE(::connect(client, reinterpret_cast<sockaddr*>(&server), sizeof(server)), 0);
    const QByteArray request = getRequest("/");
    QCOMPARE(::send(client, request.constData(), static_cast<size_t>(request.size()), 0),
             static_cast<ssize_t>(request.size()));
    // No descriptor left for the server to accept it with.
    rlimit before = {};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
    // Every descriptor below the lowest free one is taken, so none may be opened.
    const int lowestFree = ::dup(0);
    // dup() hands out the lowest free number, which is closed again at once. As a limit, that
    // number forbids itself and all above it, while descriptors already open go on working.
    QVERIFY(lowestFree >= 0);
    ::close(lowestFree);
    rlimit tight = before;
    // Lowers the soft limit alone. It may be raised again up to the hard limit without privileges,
    // which is how the old value is put back later.
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    rusage start = {};
    ::getrusage(RUSAGE_SELF, &start);
    // The event loop runs while the connection keeps the listening socket ready. A server that
    // retried at once after each failed accept would use up CPU all this time.
    QTest::qWait(600);
    rusage end = {};
    ::getrusage(RUSAGE_SELF, &end);
    // Put back before anything is judged: a failed check returns from the test and would leave
    // later tests without descriptors.
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &before), 0);
    // User and system time added up in milliseconds. A negative difference in microseconds evens
    // out: from 1 s 900000 us to 2 s 100000 us is 1000 - 800 = 200 ms.
    const double cpuMs = (end.ru_utime.tv_sec - start.ru_utime.tv_sec) * 1000.0 +
                         (end.ru_utime.tv_usec - start.ru_utime.tv_usec) / 1000.0 +
                         (end.ru_stime.tv_sec - start.ru_stime.tv_sec) * 1000.0 +
                         (end.ru_stime.tv_usec - start.ru_stime.tv_usec) / 1000.0;
    qInfo("%.0f ms of CPU in 600 ms without descriptors", cpuMs);
    QVERIFY2(cpuMs < 120, "accepting spins");
    // Descriptors again: the waiting client is served without reconnecting.
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (!answer.contains("\r\n\r\n") && clock.elapsed() < 3000) {
        QTest::qWait(10);
        char buffer[4096];
        // Must not block, or the 3 s bound of the loop would never be looked at. The qWait()
        // before it gives the event loop its turns.
        const ssize_t got = ::recv(client, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got > 0)
            answer.append(buffer, static_cast<int>(got));
    }
    ::close(client);
    QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.constData());
}

void TestHttpServer::manyRequestsAtOnceAreAllAnswered() {
    PageFixture f;
    // More requests in one go than a connection may hold: the server reads
    // on as it answers, one request a turn, and serves others meanwhile.
    HttpClient flood(f.port());
    QByteArray requests;
    for (int i = 0; i < 1000; ++i)
        requests += getRequest("/");
    // 24 KiB is the default header and body bounds added together, 8 + 16.
    QVERIFY(requests.size() > 24 * 1024);
    flood.send(requests);
    // Gives the server time to start on the flood, so the next request really competes with it.
    QTest::qWait(20);
    QCOMPARE(fetch(f.port(), getRequest(f.memberPath(0))).status, 200);
    int answered = 0;
    while (answered < 1000) {
        const HttpReply reply = flood.read(5000);
        // Stops at the first missing or bad answer, so the comparison below reports how many came
        // through.
        if (reply.status != 200)
            break;
        ++answered;
    }
    QCOMPARE(answered, 1000);
}

QTEST_GUILESS_MAIN(TestHttpServer)
#include "tst_httpserver.moc"
