#pragma once

// The office's mail server, as the organiser set it for a pool: kept in
// "mail-server.ini" in the pool folder beside "picks-page.ini", so that the
// desktop and `tallomo serve` on a server send through the same server with
// the same sender. The password is never in it: it is read from a file of
// its own that only its owner may read (by default smtp-password in the
// user's Tallomo configuration folder), named by --smtp-password-file.

#include "core/outcome.h"

#include <QString>

namespace tallomo {

inline const QString MailSettingsFileName = QStringLiteral("mail-server.ini");

enum class MailTls {
    StartTls, // plain connection upgraded by STARTTLS before anything is sent
    Tls,      // TLS from the first byte (port 465)
    None,     // no encryption: only when the organiser chooses it
};

// "starttls", "tls", "none" and back; false for any other text.
bool parseMailTls(const QString& text, MailTls& tls);
QString mailTlsName(MailTls tls);

struct MailSettings {
    QString host;
    int port = 587;
    MailTls tls = MailTls::StartTls;
    QString user;         // empty: no login
    QString passwordFile; // empty: the default file
    QString from;         // the sender's address
    QString fromName = QStringLiteral("Tallomo");
    // Certificates to check the server against instead of the system's
    // (an office's own authority); empty for the system's.
    QString caFile;
};

// Where the password is read from when no file is named.
QString defaultPasswordFile();

// The settings stored for the pool in dir (defaults where none are).
MailSettings recallMailSettings(const QString& poolDir);
// False when the file cannot be written.
bool rememberMailSettings(const QString& poolDir, const MailSettings& settings);

// What is missing for sending ("no mail server is set (--smtp-host)"), or ok.
Outcome mailSettingsUsable(const MailSettings& settings);

// The password from the file: its first line. Refused when the file can be
// read by anyone but its owner, or is no regular file.
Result<QString> readPasswordFile(const QString& path);

} // namespace tallomo
