#include "httpserver.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tallomo {

// Hands every accepted socket straight to the server, never to Qt's queue
// of pending connections.
class HttpServer::Listener final : public QTcpServer {
public:
    explicit Listener(HttpServer& owner)
        : owner_(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override { owner_.accept(descriptor); }

private:
    HttpServer& owner_;
};

QString plainAddress(const QHostAddress& address) {
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        return QHostAddress(v4).toString();
    return address.toString();
}

qint64 raiseOpenFileLimit() {
    rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? qint64(1) << 30 : static_cast<qint64>(limit.rlim_cur);
}

int connectionsWithin(qint64 openFileLimit, int wanted) {
    if (openFileLimit <= 0)
        return wanted;
    // A quarter of the limit, and at least 64, stays for everything else: a
    // save reads and writes several files at once on four threads.
    const qint64 room = openFileLimit - std::max<qint64>(64, openFileLimit / 4);
    return static_cast<int>(std::clamp<qint64>(room, 1, wanted));
}

HttpServer::HttpServer(Handler handler, QObject* parent)
    : QObject(parent)
    , handler_(std::move(handler))
    , server_(std::make_unique<Listener>(*this)) {
    acceptPause_.setSingleShot(true);
    connect(&acceptPause_, &QTimer::timeout, this, [this] {
        if (server_->isListening())
            server_->resumeAccepting();
    });
    connect(server_.get(), &QTcpServer::acceptError, this, &HttpServer::onAcceptError);
}

HttpServer::~HttpServer() {
    close();
    // The connections are children; they go with the server, unannounced.
    for (HttpConnection* connection : connections_)
        disconnect(connection, nullptr, this, nullptr);
}

Outcome HttpServer::useTls(const QString& certFile, const QString& keyFile) {
    if (!QSslSocket::supportsSsl()) {
        return Outcome::failure(QStringLiteral("this system offers no TLS"));
    }
    QFile cert(certFile);
    if (!cert.open(QIODevice::ReadOnly))
        return Outcome::failure(
            QStringLiteral("cannot read the certificate %1: %2").arg(certFile, cert.errorString()));
    const QList<QSslCertificate> chain = QSslCertificate::fromData(cert.readAll(), QSsl::Pem);
    if (chain.isEmpty()) {
        return Outcome::failure(QStringLiteral("%1 holds no PEM certificate").arg(certFile));
    }
    QFile keyIn(keyFile);
    if (!keyIn.open(QIODevice::ReadOnly)) {
        return Outcome::failure(
            QStringLiteral("cannot read the key %1: %2").arg(keyFile, keyIn.errorString()));
    }
    const QByteArray keyBytes = keyIn.readAll();
    QSslKey key(keyBytes, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyBytes, QSsl::Ec, QSsl::Pem);
    if (key.isNull()) {
        return Outcome::failure(
            QStringLiteral("%1 holds no PEM private key (RSA or EC)").arg(keyFile));
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    tlsConfig_ = std::make_unique<QSslConfiguration>(config);
    tls_ = true;
    return {};
}

Outcome HttpServer::listen(const QHostAddress& address, quint16 port) {
    limits_.maxConnections = connectionsWithin(raiseOpenFileLimit(), limits_.maxConnections);
    if (!server_->listen(address, port))
        return Outcome::failure(server_->errorString());
    return {};
}

void HttpServer::close() {
    acceptPause_.stop();
    if (server_)
        server_->close();
}

bool HttpServer::isListening() const {
    return server_ && server_->isListening();
}

quint16 HttpServer::port() const {
    return server_->serverPort();
}

QHostAddress HttpServer::address() const {
    return server_->serverAddress();
}

void HttpServer::onAcceptError() {
    // Out of file descriptors (or another resource): the listening socket
    // stays readable, so accepting again at once would fail in a loop. Qt
    // has paused it; it resumes shortly, when connections may have gone.
    server_->pauseAccepting();
    acceptPause_.start(250);
}

void HttpServer::refuse(qintptr descriptor) {
    // Told why on plain HTTP; a TLS client could not read a plain answer.
    if (!tls_) {
        const QByteArray bytes = responseBytes(plainHttpError(503), false, common_);
        [[maybe_unused]] const ssize_t sent =
            ::send(static_cast<int>(descriptor), bytes.constData(),
                   static_cast<size_t>(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    ::close(static_cast<int>(descriptor));
}

// Whether a connection from `address` may be taken, closing another to make room when fair.
bool HttpServer::makeRoom(const QString& address) {
    const int own = perAddress_.value(address);
    if (own >= limits_.maxConnectionsPerAddress)
        return false;
    if (static_cast<int>(connections_.size()) < limits_.maxConnections)
        return true;
    // Full: the address holding the most gives up its oldest idle connection
    // (its oldest of all when none is idle), if it holds more than this one.
    QString heaviest;
    int most = 0;
    for (auto it = perAddress_.cbegin(); it != perAddress_.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            heaviest = it.key();
        }
    }
    if (most <= own + 1)
        return false;
    HttpConnection* victim = nullptr;
    for (HttpConnection* c : connections_) {
        if (c->address() != heaviest)
            continue;
        if (c->idle()) {
            victim = c;
            break;
        }
        if (!victim)
            victim = c;
    }
    if (!victim)
        return false;
    victim->finish();
    return true;
}

void HttpServer::accept(qintptr descriptor) {
    // The peer is known before any socket object is made, so a refusal costs
    // nothing but the descriptor's close.
    sockaddr_storage peer = {};
    socklen_t length = sizeof(peer);
    if (::getpeername(static_cast<int>(descriptor), reinterpret_cast<sockaddr*>(&peer), &length) !=
        0) {
        ::close(static_cast<int>(descriptor));
        return;
    }
    const QString address = plainAddress(QHostAddress(reinterpret_cast<const sockaddr*>(&peer)));
    if (!makeRoom(address)) {
        refuse(descriptor);
        return;
    }
    std::unique_ptr<QTcpSocket> socket;
    QSslSocket* ssl = nullptr;
    if (tls_) {
        auto made = std::make_unique<QSslSocket>();
        ssl = made.get();
        socket = std::move(made);
    } else {
        socket = std::make_unique<QTcpSocket>();
    }
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(static_cast<int>(descriptor));
        return;
    }
    if (ssl) {
        ssl->setSslConfiguration(*tlsConfig_);
        ssl->startServerEncryption();
    }
    auto* connection =
        new HttpConnection(socket.release(), address, limits_, handler_, common_, tls_, this);
    connections_.push_back(connection);
    ++perAddress_[address];
    connect(connection, &HttpConnection::finished, this,
            [this, connection] { connectionFinished(connection); });
}

void HttpServer::connectionFinished(HttpConnection* connection) {
    const auto it = std::find(connections_.begin(), connections_.end(), connection);
    if (it == connections_.end())
        return;
    connections_.erase(it);
    const QString& address = connection->address();
    if (--perAddress_[address] <= 0)
        perAddress_.remove(address);
}

} // namespace tallomo
