#pragma once

// The real `tallomo serve` running on a pool folder, as an organiser starts
// it: its page's port read from the line it prints, stopped by a signal.

#include "core/pooldata.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace tallomo::test {

class ServedProgram {
public:
    // Starts tallomo serve on 127.0.0.1 and a free port with the extra
    // arguments; with `openFileLimit` set, under that limit of open files
    // (soft and hard, as `ulimit -n` sets them).
    ServedProgram(const QString& poolDir, const QStringList& extra = {}, int openFileLimit = 0);
    ~ServedProgram();
    ServedProgram(const ServedProgram&) = delete;
    ServedProgram& operator=(const ServedProgram&) = delete;

    // Waits for "Picks page: http://127.0.0.1:PORT/"; false when the program ended first.
    bool waitListening(int timeoutMs = 10000) { return waitFor("http", timeoutMs); }
    // The same for "Picks page: https://127.0.0.1:PORT/".
    bool waitListeningHttps(int timeoutMs = 10000) { return waitFor("https", timeoutMs); }
    quint16 port() const { return port_; }
    QString firstLine() const { return firstLine_; }
    void signal(int number);
    // Waits for the end; the exit code, -1 when it did not end, -2 on a crash.
    int waitExit(int timeoutMs = 10000);
    QString errorText();
    qint64 pid() const { return process_->processId(); }

private:
    bool waitFor(const char* scheme, int timeoutMs);
    std::unique_ptr<QProcess> process_;
    QString firstLine_;
    quint16 port_ = 0;
};

// A pool whose races are all still open (the races are years away).
std::unique_ptr<PoolData> openPool(int members);
// The member's token from the pool's links file.
QByteArray tokenOf(const QString& dir, const PoolData& pool, int member);
// A self-signed certificate and its key for 127.0.0.1 in `dir` (cert.pem,
// key.pem); the error text of openssl when it could not make them.
QString makeCertificate(const QString& dir);

} // namespace tallomo::test
