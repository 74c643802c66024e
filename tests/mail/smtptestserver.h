#pragma once

// A real SMTP server on 127.0.0.1 for the mail tests: Debian's aiosmtpd
// (smtpserver.py) with STARTTLS on a certificate made for the test run and a
// login, writing every message it accepts as JSON.

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

namespace tallomo::test {

inline const QString SmtpUser = QStringLiteral("pool-sender");
inline const QString SmtpPassword = QStringLiteral("s3cret-Pa55");

// A certificate for 127.0.0.1, made once for the whole test.
struct Certificate {
    Certificate();
    QTemporaryDir dir;
    QString cert;
    QString key;
    bool made = false;
};
const Certificate& certificate();

// The server, started for one test and stopped with it. `tls` is starttls,
// tls or none; `extra` goes to the script (--refuse ADDRESS, --drop ADDRESS).
class SmtpServer {
public:
    explicit SmtpServer(const QStringList& extra = {}, const QString& tls = "starttls");
    ~SmtpServer();
    QString maildir() const { return dir_.filePath(QStringLiteral("mail")); }
    // Every message the server accepted, in the order it accepted them.
    QVector<QJsonObject> received() const;

    int port = 0;

private:
    QTemporaryDir dir_;
    QProcess process_;
};

// The text of the message's part of this type.
QString partText(const QJsonObject& message, const QString& type);

// An owner-only password file holding SmtpPassword.
void writePasswordFile(const QString& path);

} // namespace tallomo::test
