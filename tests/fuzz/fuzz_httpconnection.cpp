// Feeds arbitrary byte streams to one HTTP connection of the picks page's
// server, over a socket of its own that sends nothing anywhere: the input is
// cut into pieces of random size (the cuts drawn from its first bytes), the
// pieces arrive one by one, and between them the answers written so far are
// sent or left waiting at random, as a client that reads slowly or never
// would leave them.
//
// Whatever the bytes and the cuts, nothing may crash; every request handed
// to the page is one the reader allows; every answer is whole and starts with
// a status line; and the answers waiting to go out stay bounded, because
// requests are not read while more than MaxUnsentBytes wait.

#include "invariant.h"
#include "serve/httpconnection.h"

#include <QCoreApplication>
#include <QIODevice>

#include <cstdint>
#include <memory>

using namespace tallomo;
using tallomo::fuzz::check;

namespace {

// A socket's two directions as buffers: what the client sent waits to be
// read; what the server wrote waits until the test lets it go.
class FakeSocket final : public QIODevice {
public:
    FakeSocket() { open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
    void arrive(const QByteArray& bytes) {
        inbox_ += bytes;
        Q_EMIT readyRead();
    }
    void end() { Q_EMIT readChannelFinished(); }
    // Lets up to `bytes` of the written answers go, as the client reads them.
    void send(qint64 bytes) {
        const qint64 n = std::min(bytes, unsent_);
        if (n <= 0)
            return;
        unsent_ -= n;
        Q_EMIT bytesWritten(n);
    }
    qint64 bytesAvailable() const override { return inbox_.size() + QIODevice::bytesAvailable(); }
    qint64 bytesToWrite() const override { return unsent_; }
    bool isSequential() const override { return true; }
    const QByteArray& written() const { return written_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = std::min<qint64>(maxSize, inbox_.size());
        std::copy_n(inbox_.constData(), n, data);
        inbox_.remove(0, n);
        return n;
    }
    qint64 writeData(const char* data, qint64 size) override {
        written_.append(data, size);
        unsent_ += size;
        return size;
    }

private:
    QByteArray inbox_;
    QByteArray written_;
    qint64 unsent_ = 0;
};

// A small deterministic generator over the input's first bytes.
struct Cuts {
    explicit Cuts(uint32_t seed)
        : state(seed | 1u) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    uint32_t state;
};

constexpr int LargestAnswer = 40000;

HttpResponse answerOf(const HttpRequest& request) {
    check(request.method == "GET" || request.method == "POST", "a method the page answers");
    check(request.target.startsWith('/'), "a target from the root");
    for (const char c : request.target)
        check(static_cast<unsigned char>(c) > 32 && static_cast<unsigned char>(c) < 127,
              "a target of visible ASCII");
    check(request.body.size() <= HttpLimits().maxBodyBytes, "a body within its bound");
    int hosts = 0;
    for (const auto& h : request.headers) {
        hosts += h.first == "host" ? 1 : 0;
        for (const char c : h.second)
            check(c == '\t' || (static_cast<unsigned char>(c) >= 32 && c != 127),
                  "no control character in a header value");
    }
    check(hosts <= 1, "at most one Host");
    // Answers of every size, some far larger than the request, so that a
    // client that reads nothing fills the unsent bound quickly.
    HttpResponse response;
    response.body = QByteArray(static_cast<int>(request.target.size() * 997 % LargestAnswer), 'x');
    return response;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    Cuts cuts(static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
              static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24);
    const QByteArray stream(reinterpret_cast<const char*>(data + 4), static_cast<int>(size - 4));
    auto* socket = new FakeSocket;
    bool finished = false;
    int finishedTimes = 0;
    auto connection = std::make_unique<HttpConnection>(
        socket, QStringLiteral("127.0.0.1"), HttpLimits(), answerOf, HttpHeaders(), false);
    QObject::connect(connection.get(), &HttpConnection::finished, [&] {
        finished = true;
        ++finishedTimes;
    });
    const qint64 bound = MaxUnsentBytes + LargestAnswer + 1024;
    int at = 0;
    while (at < stream.size() && !finished) {
        const int piece = 1 + static_cast<int>(cuts.next() % 64);
        socket->arrive(stream.mid(at, piece));
        at += piece;
        // Half the time the client reads some of its answers.
        if (cuts.next() % 2 == 0)
            socket->send(static_cast<qint64>(cuts.next() % 65536));
        QCoreApplication::processEvents();
        check(socket->bytesToWrite() <= bound, "answers waiting stay bounded");
    }
    // The client reads everything: whatever was left unread is answered.
    for (int round = 0; round < 64 && !finished; ++round) {
        socket->send(socket->bytesToWrite());
        QCoreApplication::processEvents();
        check(socket->bytesToWrite() <= bound, "answers waiting stay bounded");
    }
    socket->end();
    QCoreApplication::processEvents();
    check(finishedTimes <= 1, "a connection ends once");
    const QByteArray& out = socket->written();
    check(out.isEmpty() || out.startsWith("HTTP/1.1 "), "answers start with a status line");
    if (!finished)
        connection.reset();
    else
        connection.release(); // deleted by its own deleteLater
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
