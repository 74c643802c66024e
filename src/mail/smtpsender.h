#pragma once

// Sends messages through the office's mail server with libcurl's SMTP: one
// connection for a whole run where the server keeps it, STARTTLS or TLS
// with the server's certificate and name checked (plain only when the
// settings say none), and a login when a user is set.

#include "mailmessage.h"
#include "mailsettings.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace tallomo {

struct SendResult {
    bool sent = false;
    // The server's last answer ("250 2.0.0 Ok: queued"), or what went wrong
    // before it could answer ("connection refused"); never the password.
    QString answer;
};

class SmtpSender {
public:
    SmtpSender(const MailSettings& settings, const QString& password);
    ~SmtpSender();
    SmtpSender(const SmtpSender&) = delete;
    SmtpSender& operator=(const SmtpSender&) = delete;

    SendResult send(const MailMessage& message);

    // The bound of one message's exchange with the server, in seconds.
    void setTimeoutSeconds(int seconds) { timeoutSeconds_ = seconds; }

private:
    struct Transfer;
    MailSettings settings_;
    QByteArray password_;
    int timeoutSeconds_ = 60;
    void* curl_ = nullptr; // one easy handle, so that its connection is kept
};

} // namespace tallomo
