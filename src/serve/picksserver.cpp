/*
 * Runs the picks page behind an HTTP server and converts between listen addresses and URLs. A
 * start builds the page, prepares the members' links, sets up headers and TLS, listens, and only
 * then keeps both objects and passes the page's signals on. Requests reach the page through a
 * plain pointer held by the server's handler, so the page has to outlive the server.
 */
#include "picksserver.h"

#include <QUrl>

namespace tallomo {

bool parseListenAddress(const QString& text, QHostAddress& address, quint16& port) {
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    // The last colon is the port's, so "[::1]:8080" splits into "[::1]" and 8080. Text without a
    // colon, or with nothing before it, is rejected.
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint number = text.mid(colon + 1).toUInt(&ok);
    // The range check comes before the cast: 65536 would otherwise wrap to port 0.
    if (!ok || number > 65535 || !address.setAddress(host))
        return false;
    port = static_cast<quint16>(number);
    return true;
}

QString baseUrlOf(const PicksServerOptions& options) {
    QString host = plainAddress(options.address);
    // Brackets keep an IPv6 address's own colons apart from the port's: ::1 with port 8080 gives
    // "[::1]:8080".
    if (options.address.protocol() == QAbstractSocket::IPv6Protocol &&
        !host.contains(QLatin1Char('.')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return (options.certFile.isEmpty() ? QStringLiteral("http://") : QStringLiteral("https://")) +
           host + QLatin1Char(':') + QString::number(options.port);
}

PicksServer::PicksServer(PoolEditor& editor, QObject* parent)
    : QObject(parent)
    , editor_(editor) {}

PicksServer::~PicksServer() {
    stop();
}

Outcome PicksServer::start(const PicksServerOptions& options) {
    // The old server goes first, which also means that a failed start leaves none running.
    stop();
    PicksPageSettings settings;
    settings.closeTime = options.closeTime.isValid() ? options.closeTime : DefaultCloseTime;
    settings.https = !options.certFile.isEmpty();
    settings.showPicks = options.showPicks;
    auto page = std::make_unique<PicksPage>(editor_, settings);
    const ChangeOutcome links = page->prepare();
    if (!links)
        return Outcome::failure(links.message);
    PicksPage* handler = page.get();
    auto http = std::make_unique<HttpServer>(
        [handler](const HttpRequest& request) { return handler->handle(request); });
    QList<QPair<QByteArray, QByteArray>> headers = PicksPage::commonHeaders();
    // A browser that has once reached the page over HTTPS never falls back to plain HTTP.
    if (settings.https)
        headers.append(
            qMakePair(QByteArray("Strict-Transport-Security"), QByteArray("max-age=31536000")));
    http->setCommonHeaders(headers);
    if (settings.https) {
        if (const Outcome tls = http->useTls(options.certFile, options.keyFile); !tls)
            return tls;
    }
    if (const Outcome listening = http->listen(options.address, options.port); !listening)
        return listening;
    connect(handler, &PicksPage::saved, this, &PicksServer::saved);
    connect(handler, &PicksPage::logFailed, this, &PicksServer::logFailed);
    // Reached only once listening has succeeded; each earlier return drops the local objects and
    // leaves both members null.
    page_ = std::move(page);
    http_ = std::move(http);
    Q_EMIT runningChanged(true);
    return {};
}

void PicksServer::stop() {
    if (!http_)
        return;
    // The server goes before the page, because its handler still points to the page.
    http_.reset();
    page_.reset();
    Q_EMIT runningChanged(false);
}

bool PicksServer::running() const {
    return http_ && http_->isListening();
}

QString PicksServer::baseUrl() const {
    if (!http_)
        return QString();
    PicksServerOptions where;
    where.address = http_->address();
    where.port = http_->port();
    // baseUrlOf only looks at whether certFile is empty, so this text selects https and is never
    // opened as a file.
    if (http_->tls())
        where.certFile = where.keyFile = QStringLiteral("tls");
    return baseUrlOf(where);
}

QString PicksServer::pageAddress() const {
    const QString base = baseUrl();
    return base.isEmpty() ? base : base + QLatin1Char('/');
}

} // namespace tallomo
