/*
 * Runs the Python mail server as a child process and reads back what it accepted. The constructor
 * starts it and blocks until the child writes its port number to a file in a temporary directory.
 * Accepted messages land as JSON files in a folder beside that one, which received() parses in
 * name order. The certificate is generated on the first call of certificate() and then shared by
 * the servers of the test program.
 */
#include "smtptestserver.h"

#include "support/poolbuilder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace tallomo::test {

Certificate::Certificate()
    : cert(dir.filePath(QStringLiteral("cert.pem")))
    , key(dir.filePath(QStringLiteral("key.pem"))) {
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=localhost",
                   "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    // A program that cannot start or takes over 20 seconds makes waitForFinished false, so made
    // stays false and the caller decides what to do.
    made = openssl.waitForFinished(20000) && openssl.exitCode() == 0;
}

const Certificate& certificate() {
    static const Certificate c;
    return c;
}

SmtpServer::SmtpServer(const QStringList& extra, const QString& tls) {
    QDir().mkpath(maildir());
    // Debian's own Python, where python3-aiosmtpd is installed.
    process_.setProgram(QStringLiteral("/usr/bin/python3"));
    process_.setArguments(QStringList{TALLOMO_SMTP_SERVER, "--port-file", dir_.filePath("port"),
                                      "--maildir", maildir(), "--cert", certificate().cert, "--key",
                                      certificate().key, "--tls", tls, "--user", SmtpUser,
                                      "--password", SmtpPassword} +
                          extra);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    QElapsedTimer waited;
    waited.start();
    // qWait runs the event loop, which lets QProcess notice a child that has exited and so ends
    // the wait early.
    while (!QFile::exists(dir_.filePath("port")) && waited.elapsed() < 15000 &&
           process_.state() != QProcess::NotRunning)
        QTest::qWait(20);
    port = readBytes(dir_.filePath("port")).toInt();
}

SmtpServer::~SmtpServer() {
    process_.kill();
    // Waits for the child to be gone before dir_, the folder it writes to, is deleted with the
    // members.
    process_.waitForFinished(5000);
}

QVector<QJsonObject> SmtpServer::received() const {
    QVector<QJsonObject> messages;
    const QStringList names =
        QDir(maildir()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        messages << QJsonDocument::fromJson(readBytes(QDir(maildir()).filePath(name))).object();
    return messages;
}

QString partText(const QJsonObject& message, const QString& type) {
    for (const QJsonValue& part : message.value("parts").toArray()) {
        if (part.toObject().value("type").toString() == type)
            return part.toObject().value("text").toString();
    }
    return {};
}

void writePasswordFile(const QString& path) {
    writeBytes(path, SmtpPassword.toUtf8() + "\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace tallomo::test
