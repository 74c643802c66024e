/*
 * Runs the built executable as a child process and follows it from start to end. The constructor
 * only launches it; waitListening must succeed before port() is of use, since the port is known
 * only from the printed line. A test then ends it with signal and waitExit, or leaves that to the
 * destructor.
 */
#include "servedprogram.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace tallomo::test {

ServedProgram::ServedProgram(const QString& poolDir, const QStringList& extra)
    : process_(std::make_unique<QProcess>()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables the child finds no display and no preset Qt platform, even when the
    // tests run on a desktop.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process_->setProcessEnvironment(env);
    // The pool folder reaches the program as its working directory; no argument names it.
    process_->setWorkingDirectory(poolDir);
    QStringList args{QStringLiteral("serve"), QStringLiteral("--listen"),
                     QStringLiteral("127.0.0.1:0")};
    process_->start(QStringLiteral(TALLOMO_EXECUTABLE), args + extra);
}

ServedProgram::~ServedProgram() {
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

bool ServedProgram::waitListening(int timeoutMs) {
    static const QRegularExpression line(
        QStringLiteral("^Picks page: http://127\\.0\\.0\\.1:([0-9]+)/$"));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // Only a whole line is read, and the first one decides: any other text gives false at
        // once. Output is looked at before the process state, so a line already received still
        // counts if the program has ended.
        if (process_->canReadLine()) {
            firstLine_ = QString::fromUtf8(process_->readLine()).trimmed();
            const QRegularExpressionMatch m = line.match(firstLine_);
            port_ = m.hasMatch() ? static_cast<quint16>(m.captured(1).toUInt()) : 0;
            return port_ != 0;
        }
        if (process_->state() == QProcess::NotRunning)
            return false;
        // Short waits let the loop notice the program's end and the time limit.
        process_->waitForReadyRead(50);
    }
    return false;
}

void ServedProgram::signal(int number) {
    // The id is 0 when nothing runs, and kill with 0 would signal the test's own process group.
    if (process_->processId() > 0)
        ::kill(static_cast<pid_t>(process_->processId()), number);
}

int ServedProgram::waitExit(int timeoutMs) {
    // waitForFinished also returns false for a process that has already ended, so the state tells
    // that apart from a timeout.
    if (!process_->waitForFinished(timeoutMs) && process_->state() != QProcess::NotRunning)
        return -1;
    // An end by an uncaught signal, SIGKILL included, counts as a crash and gives -2.
    return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -2;
}

QString ServedProgram::errorText() {
    // Takes what has arrived so far; a later call returns only newer text.
    return QString::fromUtf8(process_->readAllStandardError());
}

} // namespace tallomo::test
