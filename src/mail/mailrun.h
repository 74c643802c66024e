#pragma once

// A run of letters to members, and the log that records every send in
// "mail.log" in the pool folder (owner-only: it holds addresses). One line a
// send, tab-separated: the time (UTC), the member, the address, what was sent
// ("link", "reminder race 3"), "sent" or "failed", and the server's answer.
// The password never reaches it. A reminder logged as sent is never sent
// again to the same member for the same race.

#include "core/addresses.h"
#include "core/outcome.h"
#include "core/picklinks.h"
#include "core/pooldata.h"
#include "mailmessage.h"
#include "mailsettings.h"

#include <QDateTime>

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace tallomo {

class SmtpSender;

inline const QString& MailLogFileName = files::MailLog;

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
    // Letters left unsent because the run was cancelled.
    int cancelled = 0;
};

// The reminders of `race` for the given members (every member when empty):
// one letter to each member without picks for the race who has an address
// and whom `log` does not name as reminded of it already.
struct ReminderPlan {
    QVector<Letter> letters;
    QStringList withoutAddress; // members without picks who have no address
    int withPicks = 0;
    int remindedBefore = 0;
    // " for Harborview 400 (race 3); 7 with picks, 2 reminded before".
    QString summary;
};
ReminderPlan planReminders(const PoolData& pool, const PickLinks& links,
                           const MemberAddresses& addresses, const MailLog& log,
                           const MailSettings& settings, const QString& baseUrl, int race,
                           const std::optional<QDateTime>& close, const QVector<int>& members = {});

// Sends every letter once, in order, logging each send before the next; a
// failed letter is reported and the run goes on. `progress` hears of each
// letter after its send (index, the letter, whether it was sent). When
// `cancelled` answers true before a letter, that letter and the rest stay
// unsent (a letter being sent is always finished and logged).
MailReport sendLetters(SmtpSender& sender, MailLog& log, const QVector<Letter>& letters,
                       const std::function<void(int, const Letter&, bool)>& progress = {},
                       const std::function<bool()>& cancelled = {});

} // namespace tallomo
