// tallomo serve [--listen ADDR:PORT] [--close HH:MM] [--cert FILE --key FILE] [--pool DIR]
// tallomo export links [--base-url URL] [--output FILE] [--pool DIR]

#include "commandline.h"

#include "core/loader.h"
#include "core/picklinks.h"
#include "core/poollock.h"
#include "exchange/outputfile.h"
#include "mail/mailreminders.h"
#include "serve/picklinkmaker.h"
#include "serve/picksmemory.h"
#include "serve/picksserver.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace tallomo::cli {

namespace {

// SIGINT and SIGTERM write a byte into this pair; the event loop reads it
// between two requests, so a save under way is always finished first.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where few functions may be called: write() is one of them,
// QCoreApplication::quit() is not. The result can be ignored, as one byte in the pair is enough to
// end the loop.
void onStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// Ends the event loop at SIGINT or SIGTERM for as long as it lives.
class StopSignals {
public:
    // The pair and its notifier come before the handlers, because a signal may arrive as soon as
    // sigaction returns and its handler writes to signalPipe[1]. When no pair can be made, no
    // handler is installed and both signals keep their default effect.
    StopSignals() {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
            return;
        notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        // Runs inside the event loop, not in the handler. A byte written before exec() starts
        // stays in the pair and is read once the loop runs, so an early signal is not lost.
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [] {
            char byte = 0;
            [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
            QCoreApplication::quit();
        });
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        // System calls that can be restarted go on after the handler instead of failing with EINTR
        // in the middle of other work.
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
    }
    // Takes things down in the reverse order: the handlers first, so that none writes to a closed
    // descriptor, then the notifier while the descriptor it watches is still open, and the pair
    // last.
    ~StopSignals() {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        notifier_.reset();
        for (int& fd : signalPipe) {
            if (fd >= 0)
                ::close(fd);
            // Back to -1, the value that marks an end as not open.
            fd = -1;
        }
    }
    // The descriptors are in the file-wide signalPipe, not in the object, so two of these must not
    // live at the same time.
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

// A missing and an empty --pool both give the working directory. The path comes out absolute and
// without "..": "../b" from /x/a is /x/b.
QString poolOption(const ParsedArgs& parsed, const CommandIo& io) {
    const QString dir = parsed.options.value(QStringLiteral("--pool"));
    return QDir::cleanPath(
        QDir(io.workingDir).absoluteFilePath(dir.isEmpty() ? io.workingDir : dir));
}

// "2h", "90m" as seconds; -1 when the text is no such duration.
qint64 parseRemindBefore(const QString& text) {
    static const QRegularExpression duration(QStringLiteral("^([0-9]{1,4})([hm])$"));
    const QRegularExpressionMatch match = duration.match(text);
    if (!match.hasMatch())
        return -1;
    const qint64 count = match.captured(1).toLongLong();
    return count * (match.captured(2) == QStringLiteral("h") ? 3600 : 60);
}

// Pushes out what a file device still buffers; any other kind of device is left alone.
void flush(QIODevice& device) {
    if (auto* file = qobject_cast<QFileDevice*>(&device))
        file->flush();
}

} // namespace

int runServe(const QStringList& args, CommandIo& io) {
    const ParsedArgs parsed = parseCommandArgs(QStringLiteral("serve"), args);
    if (!parsed.error.isEmpty())
        return usageError(io, parsed.error);
    if (!parsed.positional.isEmpty())
        return usageError(io, QStringLiteral("unexpected argument %1").arg(parsed.positional[0]));
    PicksServerOptions options;
    const QString listen =
        parsed.options.value(QStringLiteral("--listen"), QStringLiteral("127.0.0.1:8080"));
    if (!parseListenAddress(listen, options.address, options.port))
        return usageError(io, QStringLiteral("--listen takes ADDRESS:PORT, not %1").arg(listen));
    if (parsed.options.contains(QStringLiteral("--close"))) {
        options.closeTime = parseCloseTime(parsed.options.value(QStringLiteral("--close")));
        if (!options.closeTime.isValid())
            return usageError(io, QStringLiteral("--close takes a time HH:MM, not %1")
                                      .arg(parsed.options.value(QStringLiteral("--close"))));
    }
    options.certFile = parsed.options.value(QStringLiteral("--cert"));
    options.keyFile = parsed.options.value(QStringLiteral("--key"));
    if (options.certFile.isEmpty() != options.keyFile.isEmpty())
        return usageError(io, QStringLiteral("--cert and --key go together"));
    // Whoever reads the key can pose as the page; the page runs all the same.
    const QFileInfo key(QDir(io.workingDir).absoluteFilePath(options.keyFile));
    if (!options.keyFile.isEmpty() && key.exists() &&
        (key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)))
        writeLine(io.err, QStringLiteral("tallomo: warning: the key %1 can be read by other "
                                         "users; chmod 600 %1")
                              .arg(options.keyFile));

    const QString dir = poolOption(parsed, io);
    if (const Outcome pool = holdsPool(dir); !pool)
        return fail(io, pool.message);
    // --remind: the mail server is checked before the page starts.
    qint64 remindBefore = -1;
    MailSettings mail;
    QString mailPassword;
    if (parsed.options.contains(QStringLiteral("--remind"))) {
        remindBefore = parseRemindBefore(parsed.options.value(QStringLiteral("--remind")));
        if (remindBefore < 0)
            return usageError(io, QStringLiteral("--remind takes hours or minutes (2h, 90m), "
                                                 "not %1")
                                      .arg(parsed.options.value(QStringLiteral("--remind"))));
        if (const int status = readMailOptions(parsed, io, dir, mail, mailPassword);
            status != ExitOk)
            return status;
    }
    // The page stores picks, so it holds the pool as the window does.
    PoolLock lock(dir);
    const PoolLock::State state = lock.tryLock();
    if (state == PoolLock::State::HeldByOther)
        return fail(io, QStringLiteral("the pool is in use by %1; the picks page was not started")
                            .arg(lock.holder().text()));
    if (state == PoolLock::State::Failed)
        return fail(io, QStringLiteral("%1 The picks page was not started.").arg(lock.error()));
    PoolFolder folder(dir);
    auto pool = std::make_unique<PoolData>();
    PoolEditor editor(folder, *pool);
    SilentLoadObserver silent;
    editor.load(silent);

    StopSignals signals;
    PicksServer server(editor);
    QObject::connect(&server, &PicksServer::logFailed, &server, [&io](const QString& message) {
        writeLine(io.err, QStringLiteral("tallomo: ") + message);
        flush(io.err);
    });
    // Whether every member's picks show once a race closes is the organiser's
    // choice in the window, kept with the page's settings.
    options.showPicks = recallPicksPage(dir).options.showPicks;
    if (const Outcome started = server.start(options); !started)
        return fail(
            io,
            QStringLiteral("the picks page cannot start on %1: %2").arg(listen, started.message));
    // Noted as the window notes it, so that `export links` and the window's
    // links name where the page really is; whether the window starts the
    // page by itself stays the window's own choice.
    PicksMemory memory = recallPicksPage(dir);
    memory.options = options;
    memory.options.address = server.http()->address();
    memory.options.port = server.http()->port();
    if (!rememberPicksPage(dir, memory))
        writeLine(io.err, QStringLiteral("tallomo: could not note the page's address in %1")
                              .arg(PicksMemoryFileName));
    writeLine(io.out, QStringLiteral("Picks page: ") + server.pageAddress());
    flush(io.out);
    // The reminders are looked at once a minute and at once: a restart sends
    // nobody a second one (mail.log says who was reminded). They go out on a
    // worker thread, so the page answers while they are sent.
    std::unique_ptr<MailReminders> reminders;
    if (remindBefore >= 0) {
        // The links point where the page listens now (the port chosen, too).
        QString base = server.pageAddress();
        if (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        reminders = std::make_unique<MailReminders>(
            editor.pool(), folder.fs(), dir,
            ReminderSchedule{mail, mailPassword, base, options.closeTime, remindBefore});
        QObject::connect(
            reminders.get(), &MailReminders::reminded,
            [&io](const MailReport& report, int letters, const QString& summary) {
                for (const QString& failure : report.failures)
                    writeLine(io.err, QStringLiteral("tallomo: reminder not sent to ") + failure);
                if (!report.stopped.isEmpty())
                    writeLine(io.err, QStringLiteral("tallomo: %1; the reminders stopped "
                                                     "there")
                                          .arg(report.stopped));
                writeLine(io.out, QStringLiteral("Reminders: %1 of %2 sent%3")
                                      .arg(report.sent)
                                      .arg(letters)
                                      .arg(summary));
                flush(io.out);
                flush(io.err);
            });
        reminders->start();
    }
    QCoreApplication::exec();
    reminders.reset();
    server.stop();
    return ExitOk;
}

int runExportLinks(const QStringList& args, CommandIo& io) {
    const ParsedArgs parsed = parseCommandArgs(QStringLiteral("links"), args);
    if (!parsed.error.isEmpty())
        return usageError(io, parsed.error);
    if (!parsed.positional.isEmpty())
        return usageError(io, QStringLiteral("unexpected argument %1").arg(parsed.positional[0]));
    const QString dir = poolOption(parsed, io);
    // By default the links point where the page last ran (the window or `tallomo serve`).
    const QString base =
        parsed.options.value(QStringLiteral("--base-url"), baseUrlOf(recallPicksPage(dir).options));
    if (!base.startsWith(QStringLiteral("http://")) && !base.startsWith(QStringLiteral("https://")))
        return usageError(io, QStringLiteral("--base-url starts with http:// or https://"));
    const QString output = outputOption(parsed, io);
    if (const Outcome outside = outputOutsidePool(dir, output); !outside)
        return fail(io, outside.message);
    auto pool = std::make_unique<PoolData>();
    // What loading finds wrong with picks, results or standings does not
    // touch the links: only a pool that cannot be read stops the export.
    QBuffer loadMessages;
    loadMessages.open(QIODevice::WriteOnly);
    if (const Outcome loaded = loadPoolReadOnly(dir, *pool, loadMessages, false); !loaded)
        return fail(io, loaded.message);
    PickLinks links;
    if (!loadPickLinks(realFileSystem(), dir, links) || !links.anyLink(*pool))
        return fail(io, QStringLiteral("the pool has no links yet; starting the picks page "
                                       "(tallomo serve) makes them"));
    if (const Outcome written = writeOutput(io, output, linksCsv(*pool, links, base)); !written)
        return fail(io, written.message);
    if (const QString warning = loopbackLinkWarning(base); !warning.isEmpty())
        writeLine(io.err, QStringLiteral("tallomo: warning: ") + warning);
    return ExitOk;
}

} // namespace tallomo::cli
