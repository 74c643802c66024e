#pragma once

// A run of letters to members, and the log that records every send in
// "mail.log" in the pool folder (owner-only: it holds addresses). One line a
// send, tab-separated: the time (UTC), the member, the address, what was sent
// ("link", "reminder race 3"), "sent" or "failed", and the server's answer.
// The password never reaches it. A reminder logged as sent is never sent
// again to the same member for the same race.

#include "core/outcome.h"
#include "mailmessage.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace tallomo {

class SmtpSender;

inline const QString MailLogFileName = QStringLiteral("mail.log");

// "reminder race 3": what the log calls a reminder of race index `race`.
QString reminderWhat(int race);

class MailLog {
public:
    explicit MailLog(const QString& poolDir);
    // Appends one line and syncs it to the disk; the failure names the file.
    Outcome record(const QString& member, const QString& address, const QString& what, bool sent,
                   const QString& answer);
    // The members (by name) the log says were sent `what`.
    QSet<QString> sentTo(const QString& what) const;
    QString path() const { return path_; }

private:
    QString path_;
};

struct Letter {
    QString member; // the member's name, as the log and the report give it
    QString what;
    MailMessage message;
};

struct MailReport {
    int sent = 0;
    // "Ann Lee <ann@office.example>: 550 5.1.1 mailbox unavailable", one per failed letter.
    QStringList failures;
    // Set when the run stopped before its end (the log could not be written).
    QString stopped;
};

// Sends every letter once, in order, logging each send before the next; a
// failed letter is reported and the run goes on. `progress` hears of each
// letter after its send (index, the letter, whether it was sent).
MailReport sendLetters(SmtpSender& sender, MailLog& log, const QVector<Letter>& letters,
                       const std::function<void(int, const Letter&, bool)>& progress = {});

} // namespace tallomo
