/*
 * Runs the built program as a child process on a pool folder and supplies the pool, link token and
 * certificate that such a run needs. The constructor only starts the process; a wait for the
 * listening line must succeed before the port means anything. After that a test signals the
 * process and collects its exit code, and the destructor kills whatever still runs.
 */
#include "servedprogram.h"

#include "core/picklinks.h"
#include "support/poolbuilder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/types.h>

namespace tallomo::test {

ServedProgram::ServedProgram(const QString& poolDir, const QStringList& extra, int openFileLimit)
    : process_(std::make_unique<QProcess>()) {
    if (openFileLimit > 0) {
        // The modifier runs in the child between fork and exec, so the limit binds the served
        // program and leaves the test's own process as it was.
        process_->setChildProcessModifier([openFileLimit] {
            const rlimit limit{static_cast<rlim_t>(openFileLimit),
                               static_cast<rlim_t>(openFileLimit)};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no display and no platform choice inherited, the program has to serve without a desktop
    // session, even when the test is run from one.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process_->setProcessEnvironment(env);
    // None of the arguments set here names the pool folder; the program gets it as its working
    // directory.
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

bool ServedProgram::waitFor(const char* scheme, int timeoutMs) {
    const QRegularExpression line(
        QStringLiteral("^Picks page: %1://127\\.0\\.0\\.1:([0-9]+)/$").arg(QLatin1String(scheme)));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // Reading comes before the check for an ended process, so a line printed just before the
        // exit still counts. The first whole line decides: if it does not match, the port is 0 and
        // the wait fails at once, with the line kept for the test's message.
        if (process_->canReadLine()) {
            firstLine_ = QString::fromUtf8(process_->readLine()).trimmed();
            const QRegularExpressionMatch m = line.match(firstLine_);
            port_ = m.hasMatch() ? static_cast<quint16>(m.captured(1).toUInt()) : 0;
            return port_ != 0;
        }
        if (process_->state() == QProcess::NotRunning)
            return false;
        process_->waitForReadyRead(50);
    }
    return false;
}

void ServedProgram::signal(int number) {
    // The process id is 0 once the program has ended, and kill() with pid 0 would signal the
    // test's own process group.
    if (process_->processId() > 0)
        ::kill(static_cast<pid_t>(process_->processId()), number);
}

int ServedProgram::waitExit(int timeoutMs) {
    // waitForFinished() also returns false for a process that had already ended, so only one still
    // running counts as -1.
    if (!process_->waitForFinished(timeoutMs) && process_->state() != QProcess::NotRunning)
        return -1;
    return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -2;
}

QString ServedProgram::errorText() {
    return QString::fromUtf8(process_->readAllStandardError());
}

std::unique_ptr<PoolData> openPool(int members) {
    auto pool = makePool(6, 2, members);
    // The winner alone is picked: a save names one driver.
    for (size_t p = 1; p < ScoredPlaces; ++p)
        pool->PlacePoints[p] = 0;
    // Race 0 gets Feb 15 and race 1 Feb 22; the bound has to match the two races asked of
    // makePool.
    for (int r = 0; r < 2; ++r)
        pool->RaceDateText[static_cast<size_t>(r)] =
            QStringLiteral("Sunday, Feb %1 2099").arg(15 + 7 * r);
    return pool;
}

QByteArray tokenOf(const QString& dir, const PoolData& pool, int member) {
    PickLinks links;
    loadPickLinks(realFileSystem(), dir, links);
    return links.tokenOf(pool, member).toLatin1();
}

QString makeCertificate(const QString& dir) {
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-keyout"), QDir(dir).filePath(QStringLiteral("key.pem")),
                   QStringLiteral("-out"), QDir(dir).filePath(QStringLiteral("cert.pem"))});
    // An empty text means success. The failure text ends in fixed words, so it is not empty even
    // when openssl never started and wrote nothing.
    if (openssl.waitForFinished(30000) && openssl.exitCode() == 0)
        return QString();
    return QString::fromUtf8(openssl.readAllStandardError()) + QStringLiteral("openssl failed");
}

} // namespace tallomo::test
