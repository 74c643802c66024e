// The real `tallomo serve` under the attacks anyone on the office network
// could make without a token: silent TLS handshakes, pipelined requests never
// read, connections held and reopened from several addresses, and running out
// of file descriptors. A member on another address opens the page and saves
// through every one of them. Every attacking socket is on loopback.

#include "httpclient.h"
#include "serve/httpserver.h"
#include "servedprogram.h"
#include "support/poolbuilder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// 127.0.0.n, or 127.0.x.y for larger n.
quint32 loopback(int n) {
    return (127u << 24) | static_cast<quint32>(n);
}

// A connection from `from` to 127.0.0.1:port, not waited for; -1 when no socket could be made.
int openFrom(quint32 from, quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(from);
    sockaddr_in server = {};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(loopback(1));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        (::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof(server)) != 0 &&
         errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the server has closed (or answered and closed) the connection.
bool gone(int fd) {
    char byte = 0;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    if (got < 0)
        return errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN;
    return true;
}

// Connections that send nothing, from given addresses, closed with it.
class Flood {
public:
    Flood(quint16 port)
        : port_(port) {}
    ~Flood() { closeAll(); }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    void open(quint32 from, int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = openFrom(from, port_);
            if (fd >= 0)
                held_.push_back({fd, from});
        }
    }
    // Reopens every connection the server closed; how many it reopened.
    int reopenGone() {
        int reopened = 0;
        for (auto& [fd, from] : held_) {
            if (fd >= 0 && !gone(fd))
                continue;
            if (fd >= 0)
                ::close(fd);
            fd = openFrom(from, port_);
            ++reopened;
        }
        return reopened;
    }
    int stillOpen() const {
        return static_cast<int>(std::count_if(held_.cbegin(), held_.cend(),
                                              [](const auto& h) { return !gone(h.first); }));
    }
    void closeAll() {
        for (const auto& h : held_) {
            if (h.first >= 0)
                ::close(h.first);
        }
        held_.clear();
    }
    const std::vector<std::pair<int, quint32>>& held() const { return held_; }

private:
    quint16 port_;
    std::vector<std::pair<int, quint32>> held_;
};

qint64 statusField(qint64 pid, const QByteArray& name) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The process's resident memory in KiB.
qint64 rssKb(qint64 pid) {
    return statusField(pid, "VmRSS");
}

// The process's CPU time (user and system) in clock ticks.
qint64 cpuTicks(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

struct Visit {
    bool ok = false;
    double ms = 0;
    QByteArray what;
};

// A member on `from` opens the page and saves race 1, each step within the time.
// A member's step must be done within a second. Under the sanitizers the
// served program runs several times slower (and CI runs their suite on a
// machine busy with every other test): the limit is scaled to match.
#if defined(__SANITIZE_ADDRESS__)
constexpr int MemberStepMs = 4000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int MemberStepMs = 4000;
#else
constexpr int MemberStepMs = 1000;
#endif
#else
constexpr int MemberStepMs = 1000;
#endif

Visit memberOpensAndSaves(quint16 port, const QByteArray& token, quint32 from, bool tls,
                          int timeoutMs, int driver) {
    QElapsedTimer clock;
    clock.start();
    const QHostAddress address(from);
    std::unique_ptr<HttpClient> client =
        tls ? HttpClient::overTls(port, address) : std::make_unique<HttpClient>(port, address);
    Visit visit;
    if (!client->connected(timeoutMs)) {
        visit.what = "no connection";
        return visit;
    }
    const QByteArray path = "/p/" + token;
    const HttpReply page = client->exchange(getRequest(path + "?race=1"), timeoutMs);
    if (page.status != 200) {
        visit.what = "page " + QByteArray::number(page.status);
        return visit;
    }
    QByteArray body = "race=1&form=" + hiddenValue(page.body, "form") +
                      "&list=" + hiddenValue(page.body, "list") + "&speed=150";
    for (int p = 1; p <= 10; ++p)
        body += "&p" + QByteArray::number(p) + "=" + QByteArray::number(p == 1 ? driver : 6);
    const QByteArray origin = QByteArray(tls ? "Origin: https" : "Origin: http") +
                              "://127.0.0.1:" + QByteArray::number(port) + "\r\n";
    const HttpReply saved = client->exchange(postRequest(port, path, body, origin), timeoutMs);
    visit.ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    visit.ok = saved.status == 200;
    visit.what = "save " + QByteArray::number(saved.status);
    return visit;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank =
        static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size() - 1)));
    return values[rank];
}

} // namespace

class TestServeAttacks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void silentHandshakesLeaveHttpsOpen_data();
    void silentHandshakesLeaveHttpsOpen();
    void unfinishedHandshakeEndsAfterFiveSeconds();
    void pipelinedRequestsNeverReadKeepMemoryFlat();
    void connectionsHeldFromEightAddressesKeepNoOneOut();
    void outOfFileDescriptorsNoSpin();

private:
    QStringList tlsArguments() const {
        return {QStringLiteral("--cert"), keys_.filePath(QStringLiteral("cert.pem")),
                QStringLiteral("--key"), keys_.filePath(QStringLiteral("key.pem"))};
    }
    QTemporaryDir keys_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<PoolData> pool_;
};

void TestServeAttacks::initTestCase() {
    // A thousand attacking sockets live in this process.
    QVERIFY(raiseOpenFileLimit() >= 2048);
    const QString made = makeCertificate(keys_.path());
    QVERIFY2(made.isEmpty(), qPrintable(made));
}

void TestServeAttacks::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    pool_ = openPool(4);
    writePoolFiles(dir_->path(), *pool_);
}

void TestServeAttacks::silentHandshakesLeaveHttpsOpen_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("addresses");
    QTest::addColumn<bool>("closedFirst");
    QTest::newRow("64 silent, gone within 2 s") << 64 << 1 << true;
    QTest::newRow("1,000 silent, held from 8 addresses") << 1000 << 8 << false;
}

void TestServeAttacks::silentHandshakesLeaveHttpsOpen() {
    QFETCH(int, count);
    QFETCH(int, addresses);
    QFETCH(bool, closedFirst);
    ServedProgram served(dir_->path(), tlsArguments());
    QVERIFY2(served.waitListeningHttps(), qPrintable(served.firstLine() + served.errorText()));
    Flood flood(served.port());
    for (int a = 0; a < addresses; ++a)
        flood.open(loopback(2 + a), count / addresses);
    QTest::qWait(1000);
    if (closedFirst)
        flood.closeAll();
    const QByteArray token = tokenOf(dir_->path(), *pool_, 0);
    const Visit visit =
        memberOpensAndSaves(served.port(), token, loopback(1), true, MemberStepMs, 3);
    QVERIFY2(visit.ok && visit.ms < MemberStepMs, visit.what.constData());
    qInfo("member opened and saved in %.1f ms", visit.ms);
}

void TestServeAttacks::unfinishedHandshakeEndsAfterFiveSeconds() {
    ServedProgram served(dir_->path(), tlsArguments());
    QVERIFY2(served.waitListeningHttps(), qPrintable(served.firstLine() + served.errorText()));
    // As many silent connections as one address may hold: once their
    // handshakes run out, the address is served again.
    Flood flood(served.port());
    flood.open(loopback(2), 8);
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(flood.stillOpen(), 0, 8000);
    qInfo("silent handshakes closed after %lld ms", clock.elapsed());
    QVERIFY(clock.elapsed() > 3000);
    const QByteArray token = tokenOf(dir_->path(), *pool_, 3);
    const Visit visit =
        memberOpensAndSaves(served.port(), token, loopback(2), true, MemberStepMs, 2);
    QVERIFY2(visit.ok, visit.what.constData());
}

void TestServeAttacks::pipelinedRequestsNeverReadKeepMemoryFlat() {
    // Under AddressSanitizer freed memory waits in a quarantine before it is
    // used again, which would read as growth: the served program takes it
    // back at once (the option means nothing to a build without it).
    const QByteArray sanitizer = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", sanitizer + (sanitizer.isEmpty() ? "" : ":") +
                                "quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
    ServedProgram served(dir_->path());
    if (sanitizer.isEmpty())
        qunsetenv("ASAN_OPTIONS");
    else
        qputenv("ASAN_OPTIONS", sanitizer);
    QVERIFY2(served.waitListening(), qPrintable(served.errorText()));
    const QByteArray token = tokenOf(dir_->path(), *pool_, 0);
    QVERIFY(memberOpensAndSaves(served.port(), token, loopback(1), false, MemberStepMs, 2).ok);
    const qint64 before = rssKb(served.pid());
    QVERIFY(before > 0);
    // Four connections send GET after GET and never read an answer.
    QByteArray requests;
    for (int i = 0; i < 1000; ++i)
        requests += getRequest("/");
    Flood flood(served.port());
    for (int a = 0; a < 4; ++a)
        flood.open(loopback(2 + a), 1);
    qint64 sent = 0;
    qint64 peak = before;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 2500) {
        for (const auto& h : flood.held()) {
            const ssize_t n = ::send(h.first, requests.constData(),
                                     static_cast<size_t>(requests.size()), MSG_NOSIGNAL);
            sent += std::max<ssize_t>(n, 0);
        }
        QTest::qWait(5);
        peak = std::max(peak, rssKb(served.pid()));
    }
    const Visit visit =
        memberOpensAndSaves(served.port(), token, loopback(1), false, MemberStepMs, 4);
    peak = std::max(peak, rssKb(served.pid()));
    qInfo("sent %lld KiB of requests; RSS %lld KiB before, peak %lld KiB; member %.1f ms",
          sent / 1024, before, peak, visit.ms);
    QVERIFY2(visit.ok, visit.what.constData());
    QVERIFY(sent > 4 * 1024 * 1024);
    QVERIFY2(peak - before < 10 * 1024, "memory grew by 10 MB or more");
}

void TestServeAttacks::connectionsHeldFromEightAddressesKeepNoOneOut() {
    ServedProgram served(dir_->path());
    QVERIFY2(served.waitListening(), qPrintable(served.errorText()));
    Flood flood(served.port());
    // More than the server's whole total, spread over 8 addresses, reopened as they go.
    for (int a = 0; a < 8; ++a)
        flood.open(loopback(2 + a), 40);
    std::vector<double> latency;
    int reopened = 0;
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(50);
        reopened += flood.reopenGone();
        QTest::qWait(50);
        // The members take turns, each within its own limit of saves a minute.
        const QByteArray token = tokenOf(dir_->path(), *pool_, i % 4);
        const Visit visit =
            memberOpensAndSaves(served.port(), token, loopback(10), false, MemberStepMs, i % 5);
        QVERIFY2(
            visit.ok,
            qPrintable(QStringLiteral("visit %1: %2").arg(i).arg(QString::fromLatin1(visit.what))));
        latency.push_back(visit.ms);
    }
    qInfo("20 visits: p50 %.1f ms, p99 %.1f ms; %d attacking connections reopened",
          percentile(latency, 50), percentile(latency, 99), reopened);
}

void TestServeAttacks::outOfFileDescriptorsNoSpin() {
    ServedProgram served(dir_->path(), {}, 256);
    QVERIFY2(served.waitListening(), qPrintable(served.errorText()));
    const QByteArray token = tokenOf(dir_->path(), *pool_, 2);
    // The CPU time from the first connection on, the accepting included.
    const qint64 ticksBefore = cpuTicks(served.pid());
    QElapsedTimer clock;
    clock.start();
    Flood flood(served.port());
    for (int a = 0; a < 50; ++a)
        flood.open(loopback(2 + a), 8);
    QTest::qWait(2500);
    const double cpu = static_cast<double>(cpuTicks(served.pid()) - ticksBefore) /
                       static_cast<double>(::sysconf(_SC_CLK_TCK)) /
                       (static_cast<double>(clock.elapsed()) / 1000.0);
    const Visit held =
        memberOpensAndSaves(served.port(), token, loopback(60), false, MemberStepMs, 1);
    flood.closeAll();
    QTest::qWait(200);
    const Visit after =
        memberOpensAndSaves(served.port(), token, loopback(60), false, MemberStepMs, 2);
    qInfo("400 connections under 256 files: CPU %.0f %%; member %.1f ms while held, %.1f ms after",
          cpu * 100, held.ms, after.ms);
    QVERIFY2(cpu < 0.2, "the server spins");
    QVERIFY2(held.ok, held.what.constData());
    QVERIFY2(after.ok, after.what.constData());
}

QTEST_GUILESS_MAIN(TestServeAttacks)
#include "tst_serveattacks.moc"
