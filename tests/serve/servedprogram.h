#pragma once

// The real `tallomo serve` running on a pool folder, as an organiser starts
// it: its page's port read from the line it prints, stopped by a signal.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace tallomo::test {

class ServedProgram {
public:
    // Starts tallomo serve on 127.0.0.1 and a free port with the extra arguments.
    ServedProgram(const QString& poolDir, const QStringList& extra = {});
    ~ServedProgram();
    ServedProgram(const ServedProgram&) = delete;
    ServedProgram& operator=(const ServedProgram&) = delete;

    // Waits for "Picks page: http://127.0.0.1:PORT/"; false when the program ended first.
    bool waitListening(int timeoutMs = 10000);
    quint16 port() const { return port_; }
    QString firstLine() const { return firstLine_; }
    void signal(int number);
    // Waits for the end; the exit code, -1 when it did not end, -2 on a crash.
    int waitExit(int timeoutMs = 10000);
    QString errorText();
    qint64 pid() const { return process_->processId(); }

private:
    std::unique_ptr<QProcess> process_;
    QString firstLine_;
    quint16 port_ = 0;
};

} // namespace tallomo::test
