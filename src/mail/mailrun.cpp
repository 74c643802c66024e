/*
 * Plans reminder letters, sends them and keeps the tab-separated log that ties the two together.
 * sendLetters records each attempt through MailLog, and planReminders reads the log back with
 * sentTo to leave out members who already got a reminder for the race. The match rests on the
 * member's name and the reminderWhat text, so both must be written and looked up in the same form.
 */
#include "mailrun.h"

#include "core/arrayindex.h"
#include "core/filesystem.h"
#include "core/poolrules.h"
#include "core/raceentry.h"
#include "memberletters.h"
#include "serve/picklinkmaker.h"
#include "smtpsender.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>

namespace tallomo {

namespace {

// A field of the log: one line, no tab.
QString field(const QString& text) {
    // oneLine turns tabs and line ends into blanks, so no text can add a column or a line and
    // shift the positions that sentTo reads.
    return oneLine(text);
}

} // namespace

QString reminderWhat(int race) {
    // This text is a key in the log: with other wording, earlier lines would no longer match and
    // members would be reminded again. Race index 0 gives "reminder race 1".
    return QStringLiteral("reminder race %1").arg(race + 1);
}

MailLog::MailLog(const QString& poolDir)
    : path_(QDir(poolDir).filePath(MailLogFileName)) {}

Outcome MailLog::record(const QString& member, const QString& address, const QString& what,
                        bool sent, const QString& answer) {
    const QString line = QStringList{QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
                                     field(member),
                                     field(address),
                                     field(what),
                                     sent ? QStringLiteral("sent") : QStringLiteral("failed"),
                                     field(answer)}
                             .join(QLatin1Char('\t')) +
                         QLatin1Char('\n');
    // Appended and synced through the file system's one way of doing it:
    // owner-only, no link followed, each line on disk before the next letter.
    FileSystem& fs = realFileSystem();
    const auto failed = [this](const FsStatus& status) {
        return Outcome::failure(QStringLiteral("cannot write %1: %2")
                                    .arg(QDir::toNativeSeparators(path_), status.reason));
    };
    int fd = -1;
    FsStatus s = fs.openForAppend(path_, fd);
    // Only a missing log goes on to openForWrite; any other error is returned to the caller.
    if (!s && s.error == ENOENT)
        s = fs.openForWrite(path_, fd);
    if (!s)
        return failed(s);
    s = fs.write(fd, line.toUtf8());
    if (s)
        s = fs.sync(fd);
    // Closed even after a failed write or sync, so the descriptor is not leaked; the earlier error
    // is then the one reported.
    const FsStatus closed = fs.close(fd);
    if (!s)
        return failed(s);
    return closed ? Outcome() : failed(closed);
}

QSet<QString> MailLog::sentTo(const QString& what) const {
    QSet<QString> members;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return members;
    while (!file.atEnd()) {
        const QStringList fields = QString::fromUtf8(file.readLine()).split(QLatin1Char('\t'));
        // A line cut short before its fifth field is passed over. Lines marked "failed" do not
        // count, so a member whose letter failed is planned again.
        if (fields.size() >= 5 && fields.at(3) == what && fields.at(4) == QStringLiteral("sent"))
            members.insert(fields.at(1));
    }
    return members;
}

ReminderPlan planReminders(const PoolData& pool, const PickLinks& links,
                           const MemberAddresses& addresses, const MailLog& log,
                           const MailSettings& settings, const QString& baseUrl, int race,
                           const std::optional<QDateTime>& close, const QVector<int>& members) {
    ReminderPlan plan;
    if (race < 0 || race >= raceSpan(pool))
        return plan;
    const QString what = reminderWhat(race);
    const QSet<QString> reminded = log.sentTo(what);
    const RaceEntry none = emptyEntry(pool);
    QVector<int> chosen = members;
    // An empty list of members stands for the whole pool.
    if (chosen.isEmpty()) {
        for (int m = 0; m < memberSpan(pool); ++m)
            chosen << m;
    }
    for (const int m : chosen) {
        const QString& name = pool.MemberName[at(m)];
        // The order of the checks decides where a member counts: one with picks is counted there
        // even if reminded before, and only members past both checks can be listed as without an
        // address.
        if (predictionOf(pool, race, m) != none) {
            ++plan.withPicks;
            continue;
        }
        // The log holds the name as oneLine left it, so the lookup needs the same form.
        if (reminded.contains(oneLine(name))) {
            ++plan.remindedBefore;
            continue;
        }
        const QString address = addresses.addressOf(pool, m);
        if (address.isEmpty()) {
            plan.withoutAddress << name;
            continue;
        }
        const QString link = memberLink(baseUrl, links.tokenOf(pool, m));
        plan.letters.push_back(
            {name, what, reminderLetter(settings, pool, m, address, link, race, close)});
    }
    // One arg() call fills all four places at once, so a "%3" inside a race name stays as typed.
    plan.summary = QStringLiteral(" for %1 (race %2); %3 with picks, %4 reminded before")
                       .arg(pool.RaceName[at(race)], QString::number(race + 1),
                            QString::number(plan.withPicks), QString::number(plan.remindedBefore));
    return plan;
}

MailReport sendLetters(SmtpSender& sender, MailLog& log, const QVector<Letter>& letters,
                       const std::function<void(int, const Letter&, bool)>& progress,
                       const std::function<bool()>& cancelled) {
    MailReport report;
    for (int i = 0; i < letters.size(); ++i) {
        if (cancelled && cancelled()) {
            // Counts this letter and all after it: a cancel seen at index 4 of 10 letters gives 6.
            report.cancelled = static_cast<int>(letters.size()) - i;
            break;
        }
        const Letter& letter = letters.at(i);
        const SendResult result = sender.send(letter.message);
        // Failed sends are logged too, and the run goes on to the next letter after them; only a
        // failed log write or a cancel ends it early.
        const Outcome logged = log.record(letter.member, letter.message.toAddress, letter.what,
                                          result.sent, result.answer);
        if (result.sent)
            ++report.sent;
        else
            report.failures << QStringLiteral("%1 <%2>: %3")
                                   .arg(oneLine(letter.member), letter.message.toAddress,
                                        result.answer);
        if (progress)
            progress(i, letter, result.sent);
        // Without its line in the log a reminder could go out twice: stop here.
        if (!logged) {
            report.stopped = logged.message;
            break;
        }
    }
    return report;
}

} // namespace tallomo
