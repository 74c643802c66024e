/*
 * Loads an HTTP server on this machine through many connections from a single thread and measures
 * how long its answers take. runLoad deals prepared requests out over lanes and polls them in a
 * loop, with answerLength telling when an answer is complete; percentile then reads the collected
 * latencies. fetchBody makes one separate request, and hiddenFormValue picks a field out of a
 * page.
 */
#include "picksload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tallomo::bench {

namespace {

// The sockets progress only while events are processed, so each polling loop must call this. The
// short sleep keeps the loop from spinning, at the price of a slightly coarser latency.
void pump() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::usleep(200);
}

struct Lane {
    std::unique_ptr<QTcpSocket> socket;
    std::vector<std::pair<qint64, QByteArray>> saves; // moment (ms), request
    // Index of the first save not yet settled; it moves on when the answer arrives, not when the
    // request is sent.
    size_t next = 0;
    bool waiting = false;
    double sentAt = 0;
    QByteArray buffer;
};

} // namespace

// Length of the first whole answer in the buffer, or -1 while part of it is still to come. Headers
// ending at 100 with a content length of 20 give 100 + 4 + 20 = 124. Without that header the body
// counts as empty.
int answerLength(const QByteArray& buffer) {
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return -1;
    const QByteArray head = buffer.left(end).toLower();
    const int at = head.indexOf("content-length:");
    const int length =
        at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toInt();
    return buffer.size() >= end + 4 + length ? end + 4 + length : -1;
}

double LoadOutcome::percentile(double p) const {
    if (latencyMs.empty())
        return 0;
    std::vector<double> sorted = latencyMs;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank, counted from 1: 10 latencies at p = 95 give ceil(9.5) = 10, so index 9.
    const auto rank =
        static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size() - 1, rank > 0 ? rank - 1 : 0)];
}

// An empty result can mean a timeout as well as an empty body; the status line is not looked at.
QByteArray fetchBody(quint16 port, const QByteArray& request, int timeoutMs) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QElapsedTimer clock;
    clock.start();
    bool sent = false;
    QByteArray buffer;
    while (clock.elapsed() < timeoutMs) {
        if (!sent && socket.state() == QAbstractSocket::ConnectedState) {
            socket.write(request);
            sent = true;
        }
        buffer += socket.readAll();
        const int length = answerLength(buffer);
        if (length >= 0)
            return buffer.mid(buffer.indexOf("\r\n\r\n") + 4,
                              length - buffer.indexOf("\r\n\r\n") - 4);
        pump();
    }
    return QByteArray();
}

QByteArray hiddenFormValue(const QByteArray& page, const QByteArray& name) {
    const QRegularExpression pattern(
        QStringLiteral("name=\"%1\" value=\"([^\"]*)\"").arg(QString::fromLatin1(name)));
    return pattern.match(QString::fromUtf8(page)).captured(1).toUtf8();
}

LoadOutcome runLoad(quint16 port, const std::vector<QByteArray>& saves, int connections,
                    int spreadMs, int afterAnswers, const std::function<void()>& then) {
    std::vector<Lane> lanes(static_cast<size_t>(connections));
    const auto count = static_cast<qint64>(saves.size());
    // Saves go round the lanes at even moments: 4 saves, 2 connections and 1000 ms put 0 and 500
    // in the first lane, 250 and 750 in the second. At least one connection is needed for the
    // remainder.
    for (size_t i = 0; i < saves.size(); ++i)
        lanes[i % lanes.size()].saves.push_back(
            {static_cast<qint64>(spreadMs) * static_cast<qint64>(i) / std::max<qint64>(count, 1),
             saves[i]});
    // Each connection comes from its own loopback address, as the members'
    // machines would: the server keeps to a few connections per address.
    for (size_t i = 0; i < lanes.size(); ++i) {
        Lane& lane = lanes[i];
        lane.socket = std::make_unique<QTcpSocket>();
        lane.socket->bind(QHostAddress((127u << 24) | (1u << 8) | (1u + i % 250)));
        lane.socket->connectToHost(QHostAddress::LocalHost, port);
    }
    LoadOutcome outcome;
    QElapsedTimer clock;
    clock.start();
    bool fired = false;
    qint64 done = 0;
    // Saves still open when the time limit ends the loop count neither as answered nor as failed.
    while (done < count && clock.elapsed() < spreadMs + 20000) {
        for (Lane& lane : lanes) {
            QTcpSocket& s = *lane.socket;
            if (lane.waiting) {
                lane.buffer += s.readAll();
                const int length = answerLength(lane.buffer);
                if (length >= 0) {
                    outcome.latencyMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6 -
                                                lane.sentAt);
                    lane.buffer.startsWith("HTTP/1.1 200") ? ++outcome.answered : ++outcome.failed;
                    lane.buffer.remove(0, length);
                    lane.waiting = false;
                    ++lane.next;
                    ++done;
                }
            }
            // A connection the server dropped takes its remaining saves with it.
            if (s.state() == QAbstractSocket::UnconnectedState && lane.next < lane.saves.size() &&
                (lane.waiting || clock.elapsed() > 1000)) {
                // Comes after the reading above, so that an answer received just before the
                // connection closed still counts.
                const auto left = static_cast<int>(lane.saves.size() - lane.next);
                outcome.failed += left;
                done += left;
                lane.next = lane.saves.size();
                lane.waiting = false;
            }
            if (!lane.waiting && lane.next < lane.saves.size() &&
                s.state() == QAbstractSocket::ConnectedState &&
                clock.elapsed() >= lane.saves[lane.next].first) {
                // Latency starts at the actual sending, so time a due save spent behind an earlier
                // one in its lane is not included.
                lane.sentAt = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                s.write(lane.saves[lane.next].second);
                lane.waiting = true;
            }
        }
        // Fires at most once, and a negative afterAnswers turns it off. The callback runs inside
        // this loop, so its own duration holds up the polling of every lane.
        if (!fired && afterAnswers >= 0 && outcome.answered >= afterAnswers) {
            fired = true;
            if (then)
                then();
        }
        pump();
    }
    outcome.wallMs = static_cast<double>(clock.elapsed());
    return outcome;
}

} // namespace tallomo::bench
