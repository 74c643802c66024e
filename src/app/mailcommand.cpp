// tallomo mail links [--member NAME] [--base-url URL] [SMTP options] [--pool DIR]
// tallomo mail reminders [--race N] [--close HH:MM] [--base-url URL] [SMTP options] [--pool DIR]

#include "commandline.h"

#include "core/addresses.h"
#include "core/arrayindex.h"
#include "core/filesystem.h"
#include "core/poolrules.h"
#include "core/raceentry.h"
#include "exchange/picksimport.h"
#include "mail/mailreminders.h"
#include "mail/mailrun.h"
#include "mail/mailsettings.h"
#include "mail/memberletters.h"
#include "mail/smtpsender.h"
#include "serve/pageparts.h"
#include "serve/picklinkmaker.h"
#include "serve/picksmemory.h"
#include "serve/pickwindow.h"

#include <QDir>

namespace tallomo::cli {

namespace {

// The stored settings with the command line's options over them; an error
// text when an option's value is no value of it.
QString applySmtpOptions(const ParsedArgs& parsed, const CommandIo& io, MailSettings& settings) {
    // Gives an empty string for an option that is absent, so callers ask `given` first; otherwise
    // a stored setting would be wiped by an option nobody typed.
    const auto option = [&](const char* name) {
        return parsed.options.value(QString::fromLatin1(name));
    };
    const auto given = [&](const char* name) {
        return parsed.options.contains(QString::fromLatin1(name));
    };
    // Relative files are taken from the command's working directory, so the path kept in the
    // settings is absolute.
    const auto path = [&](const char* name) {
        return QDir(io.workingDir).absoluteFilePath(option(name));
    };
    if (given("--smtp-host"))
        settings.host = option("--smtp-host");
    if (given("--smtp-port")) {
        bool ok = false;
        // `toInt` reports text that is no number through `ok`. The range test then refuses 0 and
        // 65536, and `settings.port` changes only after both tests pass.
        const int port = option("--smtp-port").toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return QStringLiteral("--smtp-port takes a port of 1 to 65535, not %1")
                .arg(option("--smtp-port"));
        settings.port = port;
    }
    // `parseMailTls` does the storing itself, into `settings.tls`, and its result only says
    // whether the word was known. Without the option it is not called and the stored value stays.
    if (given("--smtp-tls") && !parseMailTls(option("--smtp-tls"), settings.tls))
        return QStringLiteral("--smtp-tls is starttls, tls or none, not %1")
            .arg(option("--smtp-tls"));
    if (given("--smtp-user"))
        settings.user = option("--smtp-user");
    if (given("--smtp-password-file"))
        settings.passwordFile = path("--smtp-password-file");
    if (given("--smtp-ca-file"))
        settings.caFile = path("--smtp-ca-file");
    if (given("--mail-from"))
        settings.from = option("--mail-from");
    return {};
}

// Whether members may still change their picks for the race at `now`.
bool raceOpen(const PoolData& pool, int race, const QTime& closeTime, const QDateTime& now) {
    // `update` has to run before `open`, since it is what hands over the pool and the closing time
    // the answer depends on.
    PageParts parts;
    parts.update(pool, closeTime);
    return parts.open(pool, race, now.toMSecsSinceEpoch());
}

// What both kinds of mail are reduced to before anything is sent, so that `sendPlan` can send and
// report them alike.
struct MailPlan {
    QVector<Letter> letters;
    QStringList withoutAddress; // members who get nothing: no address on file
    QString summary;            // what the run does, for its last line
};

// Sends the letters and reports on them: problems on the error stream, the closing count on
// standard output. `sentWhat` is the plural noun for that count.
int sendPlan(CommandIo& io, const MailSettings& settings, const QString& password,
             const QString& dir, const MailPlan& plan, const QString& sentWhat) {
    for (const QString& name : plan.withoutAddress)
        writeLine(io.err, QStringLiteral("tallomo: %1 has no e-mail address; nothing was sent "
                                         "to them")
                              .arg(oneLine(name)));
    SmtpSender sender(settings, password);
    MailLog log(dir);
    const MailReport report = sendLetters(sender, log, plan.letters);
    // Failures concern single letters and can be several, while `stopped` is the one reason that
    // ended the run early. Either makes the exit status a failure.
    for (const QString& failure : report.failures)
        writeLine(io.err, QStringLiteral("tallomo: not sent to ") + failure);
    if (!report.stopped.isEmpty())
        writeLine(io.err, QStringLiteral("tallomo: %1; the run stopped there").arg(report.stopped));
    // The total counts letters, not members: with five members, one without an address and one
    // failed letter, it reads "3 of 4 links sent". The summary follows "sent" directly, so it must
    // bring its own separator. Passing the last two texts in one `arg` call keeps a percent sign
    // in the summary from being taken for a placeholder.
    writeLine(io.out, QStringLiteral("%1 of %2 %3 sent%4")
                          .arg(report.sent)
                          .arg(plan.letters.size())
                          .arg(sentWhat, plan.summary));
    // Members without an address do not affect the status; they were only named above.
    return report.failures.isEmpty() && report.stopped.isEmpty() ? ExitOk : ExitFailed;
}

} // namespace

int readMailOptions(const ParsedArgs& parsed, CommandIo& io, const QString& dir,
                    MailSettings& settings, QString& password) {
    // The order matters: stored settings first, options over them, and only then the check, so
    // options can complete settings that are not usable as stored.
    settings = recallMailSettings(dir);
    if (const QString error = applySmtpOptions(parsed, io, settings); !error.isEmpty())
        return usageError(io, error);
    if (const Outcome usable = mailSettingsUsable(settings); !usable)
        return fail(io, usable.message + QStringLiteral("; nothing was sent"));
    // Without a user no password file is read, and the caller gets an empty password whatever the
    // variable held before.
    password.clear();
    if (!settings.user.isEmpty()) {
        const Result<QString> read = readPasswordFile(
            settings.passwordFile.isEmpty() ? defaultPasswordFile() : settings.passwordFile);
        if (!read)
            return fail(io, read.message + QStringLiteral("; nothing was sent"));
        password = read.value;
    }
    return ExitOk;
}

// Options and mail settings are checked before the pool is opened, so a mistyped command neither
// takes the lock nor creates links. After that come the links, the addresses and the choice of
// members, which both kinds of mail share.
int runMail(const QStringList& args, CommandIo& io) {
    // `value(0)` yields an empty string when there are no arguments, which then falls into the
    // usage errors below.
    const QString kind = args.value(0);
    const bool links = kind == QStringLiteral("links");
    if (!links && kind != QStringLiteral("reminders")) {
        // This branch ends in a usage error whatever the parse finds; parsing only decides which
        // one, with a bad option reported ahead of a missing or unknown kind.
        const ParsedArgs parsed = parseCommandArgs(QStringLiteral("mail"), args);
        if (!parsed.error.isEmpty())
            return usageError(io, parsed.error);
        if (parsed.positional.isEmpty())
            return usageError(io, QStringLiteral("mail needs what to send (links or reminders)"));
        return usageError(io, QStringLiteral("unknown mail %1").arg(parsed.positional.first()));
    }
    const ParsedArgs parsed = parseCommandArgs(
        links ? QStringLiteral("maillinks") : QStringLiteral("reminders"), args.mid(1));
    if (!parsed.error.isEmpty())
        return usageError(io, parsed.error);
    if (!parsed.positional.isEmpty())
        return usageError(io, QStringLiteral("unexpected argument %1").arg(parsed.positional[0]));
    // -1 stands for "not given" and is replaced by the next open race further down. The upper
    // limit is also checked there, once the pool is loaded.
    int race = -1;
    if (parsed.options.contains(QStringLiteral("--race"))) {
        race = parseRaceNumber(parsed.options.value(QStringLiteral("--race")));
        if (race < 0)
            return usageError(io, QStringLiteral("--race needs a race number of 1 or more"));
    }

    const QString dir = poolDirOption(parsed, io);
    const PicksMemory page = recallPicksPage(dir);
    // The closing time kept for the picks page applies unless `--close` overrides it for this run.
    QTime closeTime = page.options.closeTime;
    if (parsed.options.contains(QStringLiteral("--close"))) {
        closeTime = parseCloseTime(parsed.options.value(QStringLiteral("--close")));
        if (!closeTime.isValid())
            return usageError(io, QStringLiteral("--close takes a time HH:MM, not %1")
                                      .arg(parsed.options.value(QStringLiteral("--close"))));
    }
    const QString base =
        parsed.options.value(QStringLiteral("--base-url"), baseUrlOf(page.options));
    // The fallback address is tested as well as a given one, because the links in the letters are
    // built on it. The comparison is case-sensitive.
    if (!base.startsWith(QStringLiteral("http://")) && !base.startsWith(QStringLiteral("https://")))
        return usageError(io, QStringLiteral("--base-url starts with http:// or https://"));
    MailSettings settings;
    QString password;
    // The reason has already been written, so the status is passed on without another message.
    if (const int status = readMailOptions(parsed, io, dir, settings, password); status != ExitOk)
        return status;

    // The pool is held for the run: a second run at the same time could send
    // the same reminders, and the links it makes are stored.
    const Result<std::unique_ptr<StoringPool>> opened =
        openStoringPool(dir, false, QStringLiteral("sent"), io.err);
    if (!opened)
        return fail(io, opened.message);
    // `opened` owns the lock, the folder and the loaded pool. The references here depend on it,
    // and it lives until the function returns, after the last letter.
    StoringPool& storing = *opened.value;
    const PoolData& pool = *storing.pool;
    PickLinks pickLinks;
    // Has to come before the first use of `pickLinks`, whose tokens go into the letters. If it
    // fails, the run ends before any mail is sent.
    if (const ChangeOutcome made = ensurePickLinks(storing.folder, pool, pickLinks); !made)
        return fail(io, made.message + QStringLiteral(" Nothing was sent."));
    MemberAddresses addresses;
    loadAddresses(storing.folder.fs(), dir, addresses);

    MailPlan plan;
    QVector<int> members;
    if (parsed.options.contains(QStringLiteral("--member"))) {
        const MemberLookup found =
            findMembers(pool, {parsed.options.value(QStringLiteral("--member"))}).first();
        if (found.member < 0)
            return fail(io, found.problem + QStringLiteral("; nothing was sent"));
        // For a single named member a missing address is a failure, while in a run over the whole
        // pool it only puts the member on the `withoutAddress` list.
        if (addresses.addressOf(pool, found.member).isEmpty())
            return fail(io, QStringLiteral("%1 has no e-mail address; nothing was sent")
                                .arg(pool.MemberName[at(found.member)]));
        members << found.member;
    } else {
        for (int m = 0; m < memberSpan(pool); ++m)
            members << m;
    }

    if (links) {
        // An empty `office` tells `linkLetter` that there is no such link to give.
        const QString office = pickLinks.officeToken.isEmpty()
                                   ? QString()
                                   : standingsLink(base, pickLinks.officeToken);
        for (const int m : members) {
            const QString address = addresses.addressOf(pool, m);
            if (address.isEmpty()) {
                plan.withoutAddress << pool.MemberName[at(m)];
                continue;
            }
            const QString link = memberLink(base, pickLinks.tokenOf(pool, m));
            plan.letters.push_back({pool.MemberName[at(m)], QStringLiteral("link"),
                                    linkLetter(settings, pool, m, address, link, office)});
        }
        // `plan.summary` stays empty here, so the last line ends at "links sent".
        return sendPlan(io, settings, password, dir, plan, QStringLiteral("links"));
    }

    const QDateTime now = QDateTime::currentDateTime();
    if (race < 0) {
        // Finding no open race counts as success with nothing to do, so a scheduled run does not
        // report an error. Naming a closed race with `--race` is a failure instead.
        race = nextOpenRace(pool, closeTime, now);
        if (race < 0) {
            writeLine(io.out, QStringLiteral("No race is open for picks; no reminder was sent"));
            return ExitOk;
        }
    } else if (race >= raceSpan(pool)) {
        // `race` counts from 0 and the message from 1: in a pool with five races, `--race 6`
        // arrives as index 5, is refused, and is shown as 6 again. This test comes before
        // `raceOpen` so that only an index within the pool reaches it.
        return fail(io, QStringLiteral("there is no race %1; nothing was sent").arg(race + 1));
    } else if (!raceOpen(pool, race, closeTime, now)) {
        return fail(
            io, QStringLiteral("the picks of race %1 are closed; nothing was sent").arg(race + 1));
    }
    // `race` is settled by now, and `members` holds either the one named member or the whole
    // range. The plan is handed the mail log of the same folder that `sendPlan` opens again for
    // the sending.
    const ReminderPlan reminders =
        planReminders(pool, pickLinks, addresses, MailLog(dir), settings, base, race,
                      closeMoment(pool, race, closeTime), members);
    plan.letters = reminders.letters;
    plan.withoutAddress = reminders.withoutAddress;
    plan.summary = reminders.summary;
    return sendPlan(io, settings, password, dir, plan, QStringLiteral("reminders"));
}

} // namespace tallomo::cli
