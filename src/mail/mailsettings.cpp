/*
 * Keeps a pool's mail server settings in an INI file in its folder and gets the password from a
 * separate file. recallMailSettings starts from the defaults and falls back to them for a port or
 * TLS word it cannot use; rememberMailSettings writes the same keys, so a key added to one belongs
 * in the other. Recalling accepts an empty host or sender, which mailSettingsUsable then reports.
 * The TLS mode is stored as a word, and parseMailTls and mailTlsName must agree on its spelling.
 */
#include "mailsettings.h"

#include "core/addresses.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

namespace tallomo {

// Matches the exact lower-case word. On false `tls` keeps its value, so a caller can pass in its
// default.
bool parseMailTls(const QString& text, MailTls& tls) {
    if (text == QStringLiteral("starttls"))
        tls = MailTls::StartTls;
    else if (text == QStringLiteral("tls"))
        tls = MailTls::Tls;
    else if (text == QStringLiteral("none"))
        tls = MailTls::None;
    else
        return false;
    return true;
}

// StartTls leaves the switch for the last return, which therefore also answers for a value outside
// the enum.
QString mailTlsName(MailTls tls) {
    switch (tls) {
    case MailTls::Tls:
        return QStringLiteral("tls");
    case MailTls::None:
        return QStringLiteral("none");
    case MailTls::StartTls:
        break;
    }
    return QStringLiteral("starttls");
}

// Builds the path alone and creates neither folder nor file; on Linux it is usually
// ~/.config/tallomo/smtp-password.
QString defaultPasswordFile() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(QDir(config).filePath(QStringLiteral("tallomo")))
        .filePath(QStringLiteral("smtp-password"));
}

MailSettings recallMailSettings(const QString& poolDir) {
    MailSettings settings;
    const QString path = QDir(poolDir).filePath(MailSettingsFileName);
    if (!QFile::exists(path))
        return settings;
    QSettings file(path, QSettings::IniFormat);
    settings.host = file.value(QStringLiteral("server/host")).toString();
    bool ok = false;
    const int port = file.value(QStringLiteral("server/port")).toInt(&ok);
    // A missing or non-numeric port leaves `ok` false, and 0 or 70000 is out of range: in each
    // case the default 587 stays.
    if (ok && port > 0 && port < 65536)
        settings.port = port;
    MailTls tls = settings.tls;
    if (parseMailTls(file.value(QStringLiteral("server/tls")).toString(), tls))
        settings.tls = tls;
    settings.user = file.value(QStringLiteral("server/user")).toString();
    settings.passwordFile = file.value(QStringLiteral("server/password-file")).toString();
    settings.caFile = file.value(QStringLiteral("server/ca-file")).toString();
    settings.from = file.value(QStringLiteral("sender/address")).toString();
    // The default name applies where the key is missing; a name stored as empty comes back empty.
    settings.fromName = file.value(QStringLiteral("sender/name"), settings.fromName).toString();
    return settings;
}

bool rememberMailSettings(const QString& poolDir, const MailSettings& settings) {
    QSettings file(QDir(poolDir).filePath(MailSettingsFileName), QSettings::IniFormat);
    file.setValue(QStringLiteral("server/host"), settings.host);
    file.setValue(QStringLiteral("server/port"), settings.port);
    file.setValue(QStringLiteral("server/tls"), mailTlsName(settings.tls));
    file.setValue(QStringLiteral("server/user"), settings.user);
    file.setValue(QStringLiteral("server/password-file"), settings.passwordFile);
    file.setValue(QStringLiteral("server/ca-file"), settings.caFile);
    file.setValue(QStringLiteral("sender/address"), settings.from);
    file.setValue(QStringLiteral("sender/name"), settings.fromName);
    // Writes now instead of in the destructor, so that status() can tell of a failed write.
    file.sync();
    return file.status() == QSettings::NoError;
}

Outcome mailSettingsUsable(const MailSettings& settings) {
    if (settings.host.isEmpty())
        return Outcome::failure(QStringLiteral("no mail server is set"));
    if (settings.host.contains(QLatin1Char('/')) || settings.host.contains(QLatin1Char('@')) ||
        settings.host.contains(QLatin1Char(' ')))
        return Outcome::failure(QStringLiteral("%1 is no mail server's name").arg(settings.host));
    if (settings.port < 1 || settings.port > 65535)
        return Outcome::failure(QStringLiteral("the mail server's port is 1 to 65535"));
    if (settings.from.isEmpty())
        return Outcome::failure(QStringLiteral("no sender's address is set"));
    if (const QString problem = addressProblem(settings.from); !problem.isEmpty())
        return Outcome::failure(QStringLiteral("the sender's address cannot be used: ") + problem);
    return {};
}

Result<QString> readPasswordFile(const QString& path) {
    const QString name = QDir::toNativeSeparators(path);
    struct stat st {};
    // stat follows symbolic links, so the kind and mode tested below are those of the file linked
    // to.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return Outcome::failure(QStringLiteral("cannot read the password file %1").arg(name));
    if (!S_ISREG(st.st_mode))
        return Outcome::failure(QStringLiteral("the password file %1 is not a file").arg(name));
    // 077 covers every permission bit of group and others, writing included: mode 0640 leaves 040
    // and is refused, 0600 leaves 0 and passes.
    if ((st.st_mode & 077) != 0)
        return Outcome::failure(QStringLiteral("the password file %1 can be read by others; "
                                               "make it the owner's only (chmod 600)")
                                    .arg(name));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::failure(
            QStringLiteral("cannot read the password file %1: %2").arg(name, file.errorString()));
    const QByteArray bytes = file.read(4096);
    // Keeps what stands before the first newline, or all the bytes read when there is none:
    // "abc\r\nnote" gives "abc\r", and the next step drops the carriage return. Spaces stay, as
    // they may belong to the password.
    QString password =
        QString::fromUtf8(bytes.left(bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n')));
    if (password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    return password;
}

} // namespace tallomo
