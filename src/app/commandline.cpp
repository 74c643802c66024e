#include "commandline.h"

#include "core/datafiles.h"
#include "core/filecommit.h"
#include "core/loader.h"
#include "core/poolfolder.h"
#include "exchange/outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace tallomo::cli {

namespace {
// Where problems are reported and where the project lives.
const QString BugReportAddress = QStringLiteral("https://tallomo.org/bugs");
const QString HomePage = QStringLiteral("https://tallomo.org/");

struct OptionHelp {
    const char* option;
    const char* text;
};

// One option a line, as the usage lists them.
const OptionHelp Options[] = {
    {"--pool DIR", "the pool's folder (default: the working directory); also before COMMAND"},
    {"--race N", "race number N, 1 for the first race (see KIND)"},
    {"--format csv|html", "csv (the default) or html, a page of the standings"},
    {"--output FILE", "where the export goes: FILE, or - for standard output (the default)"},
    {"--delimiter ,|;|tab", "what separates the fields of a CSV export (default: ,)"},
    {"--decimal-comma", "numbers in a CSV export with a decimal comma (use with ;)"},
    {"--allow-pending", "export: take the files as they are after a save cut short"},
    {"--ignore-column NAME", "import: skip the file's column NAME (may be repeated)"},
    {"--allow-raced", "import: store picks for races that already have results"},
    {"--dry-run", "import, restore: say what would change; store nothing"},
    {"--listen ADDR:PORT", "serve: where the picks page listens (default: 127.0.0.1:8080)"},
    {"--close HH:MM", "serve: when picks close on each race's date (default: 12:00)"},
    {"--cert FILE", "serve: HTTPS with this certificate (PEM), with --key"},
    {"--key FILE", "serve: the certificate's private key (PEM)"},
    {"--base-url URL", "export links: where the links point (default: the page's address)"},
    {"--help", "show this help and exit"},
    {"--version", "show the version and licence and exit"},
};

// Global options, taken before the command as well as after it.
const QStringList GlobalValueOptions = {QStringLiteral("--pool")};
} // namespace

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {QStringLiteral("export"),
         QStringLiteral("export KIND [--race N] [--format csv|html] [--output FILE] "
                        "[--delimiter ,|;|tab] [--decimal-comma] [--allow-pending] [--pool DIR]"),
         QStringLiteral("writes the standings, picks, results or schedule as CSV "
                        "(the standings also as HTML)"),
         runExport},
        {QStringLiteral("import"),
         QStringLiteral("import picks FILE [--race N] [--ignore-column NAME]... [--allow-raced] "
                        "[--dry-run] [--pool DIR]"),
         QStringLiteral("reads members' picks from a CSV file; stores all of them or none"),
         runImport},
        {QStringLiteral("serve"),
         QStringLiteral("serve [--listen ADDR:PORT] [--close HH:MM] [--cert FILE --key FILE] "
                        "[--pool DIR]"),
         QStringLiteral("runs the picks page, where members enter their own picks, until "
                        "stopped"),
         runServe},
        {QStringLiteral("mail"),
         QStringLiteral("mail links|reminders [--member NAME] [--race N] [--smtp-host HOST] "
                        "[--smtp-port PORT] [--smtp-tls starttls|tls|none] [--smtp-user USER] "
                        "[--smtp-password-file FILE] [--mail-from ADDRESS] [--pool DIR]"),
         QStringLiteral("mails every member their own link, or a reminder to those without "
                        "picks for the next open race"),
         runMail},
        {QStringLiteral("backups"), QStringLiteral("backups [--pool DIR]"),
         QStringLiteral("lists the pool's backups, newest first, with the action that made them"),
         runBackups},
        {QStringLiteral("restore"), QStringLiteral("restore BACKUP [--dry-run] [--pool DIR]"),
         QStringLiteral("puts a backup's files back in one step, after backing up what it "
                        "replaces"),
         runRestore},
    };
    return table;
}

bool wantsCommandLine(const QStringList& args) {
    return !args.isEmpty();
}

QString versionText() {
    return QStringLiteral("tallomo %1\n"
                          "Copyright (C) 2026 The Tallomo developers\n"
                          "License GPLv3+: GNU GPL version 3 or later "
                          "<https://gnu.org/licenses/gpl.html>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(QStringLiteral(TALLOMO_VERSION));
}

QString usageText() {
    QString text = QStringLiteral("Usage: tallomo [--help | --version]\n");
    for (const Command& command : commands())
        text += QStringLiteral("       tallomo ") + command.usage + QLatin1Char('\n');
    text += QStringLiteral("\nWith no arguments Tallomo opens its window on the pool in the "
                           "working directory.\n\nCommands:\n");
    for (const Command& command : commands())
        text += QStringLiteral("  ") + command.name.leftJustified(10) + command.summary +
                QLatin1Char('\n');
    text += QStringLiteral("\nOptions:\n");
    for (const OptionHelp& option : Options)
        text += QStringLiteral("  ") + QString::fromLatin1(option.option).leftJustified(22) +
                QString::fromLatin1(option.text) + QLatin1Char('\n');
    text += QStringLiteral(
        "\nexport KIND is standings, picks, results, schedule or entry-template. N is the\n"
        "race number (1 is the first race): the standings as of race N (default: the\n"
        "last race with results), the picks or results of race N (default: every\n"
        "race), an entry template for race N (default: the race members pick next).\n"
        "export links [--base-url URL] [--output FILE] [--pool DIR] writes every member's\n"
        "link to the picks page as CSV (Member,Link).\n"
        "The pool is only read, as of one save: a save in progress is waited for, and\n"
        "a save that was cut short makes the export fail unless --allow-pending says\n"
        "to export the files as they are. A FIFO or a device named by --output is\n"
        "written as it is; a file is replaced whole or not at all.\n"
        "\nserve listens on this machine only unless --listen names one of its network\n"
        "addresses (or 0.0.0.0); it stops at Ctrl+C or SIGTERM, finishing a save first.\n"
        "\nBACKUP is a folder name as backups lists it (\"2026-12-21 14.05.03 members\").\n"
        "restore takes the pool to itself, as import does.\n"
        "\nExit status: 0 done, 1 the pool cannot give the export or take the import,\n"
        "2 a bad command line.\n");
    text += QStringLiteral("\nReport problems at <%1>.\nTallomo home page: <%2>\n")
                .arg(BugReportAddress, HomePage);
    return text;
}

void writeLine(QIODevice& device, const QString& line) {
    device.write((line + QLatin1Char('\n')).toUtf8());
}

int fail(CommandIo& io, const QString& text) {
    writeLine(io.err, QStringLiteral("tallomo: ") + text);
    return ExitFailed;
}

int usageError(CommandIo& io, const QString& text) {
    writeLine(io.err, QStringLiteral("tallomo: ") + text);
    io.err.write(usageText().toUtf8());
    return ExitUsage;
}

ParsedArgs parseArgs(const QStringList& args, const QStringList& valueOptions,
                     const QStringList& flagOptions, const QStringList& repeatedOptions) {
    ParsedArgs parsed;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(QStringLiteral("--")) || arg == QStringLiteral("--")) {
            parsed.positional << arg;
            continue;
        }
        const int equals = arg.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? arg : arg.left(equals);
        if (flagOptions.contains(name) && equals < 0) {
            parsed.flags.insert(name);
        } else if (repeatedOptions.contains(name)) {
            if (equals >= 0) {
                parsed.repeated[name].append(arg.mid(equals + 1));
            } else if (i + 1 < args.size()) {
                parsed.repeated[name].append(args[++i]);
            } else {
                parsed.error = QStringLiteral("%1 needs a value").arg(name);
                return parsed;
            }
        } else if (!valueOptions.contains(name)) {
            parsed.error = QStringLiteral("unknown option %1").arg(name);
            return parsed;
        } else if (parsed.options.contains(name)) {
            parsed.error = QStringLiteral("%1 given twice").arg(name);
            return parsed;
        } else if (equals >= 0) {
            parsed.options.insert(name, arg.mid(equals + 1));
        } else if (i + 1 < args.size()) {
            parsed.options.insert(name, args[++i]);
        } else {
            parsed.error = QStringLiteral("%1 needs a value").arg(name);
            return parsed;
        }
    }
    return parsed;
}

int parseRaceNumber(const QString& text) {
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number >= 1 ? number - 1 : -1;
}

void ConsoleLoadObserver::loadMessage(const QString& text) {
    for (const QString& line : text.split(QLatin1Char('\n')))
        writeLine(err_, QStringLiteral("tallomo: ") + line.trimmed());
}

QString outputOption(const ParsedArgs& parsed, const CommandIo& io) {
    const QString output = parsed.options.value(QStringLiteral("--output"));
    // "-" is standard output, as everywhere on the command line.
    if (output.isEmpty() || output == QStringLiteral("-"))
        return {};
    return QDir::cleanPath(QDir(io.workingDir).absoluteFilePath(output));
}

Outcome outputOutsidePool(const QString& dir, const QString& output) {
    if (!output.isEmpty() && isPoolFile(dir, output))
        return Outcome::failure(
            QStringLiteral("%1 is one of the pool's own files; export to another file")
                .arg(QDir::toNativeSeparators(output)));
    return {};
}

QString poolDirOption(const ParsedArgs& parsed, const CommandIo& io) {
    const QString dir = parsed.options.value(QStringLiteral("--pool"));
    return QDir(io.workingDir).absoluteFilePath(dir.isEmpty() ? io.workingDir : dir);
}

Outcome holdsPool(const QString& dir) {
    const QFileInfo folder(dir);
    const QString name = QDir::toNativeSeparators(dir);
    if (!folder.isDir())
        return Outcome::failure(QStringLiteral("no pool folder %1").arg(name));
    if (!folder.isReadable() || !folder.isExecutable())
        return Outcome::failure(QStringLiteral("cannot read the pool folder %1").arg(name));
    const QDir d(dir);
    for (const QString& file :
         {files::Drivers, files::Schedule, files::Members, files::Pool, files::Results})
        if (d.exists(file))
            return {};
    return Outcome::failure(QStringLiteral("%1 holds no Tallomo pool").arg(name));
}

StoringPool::StoringPool(const QString& dir)
    : lock(dir)
    , folder(dir)
    , pool(std::make_unique<PoolData>()) {}

Result<std::unique_ptr<StoringPool>> openStoringPool(const QString& dir, bool dryRun,
                                                     const QString& verb, QIODevice& messages) {
    if (const Outcome there = holdsPool(dir); !there)
        return there;
    auto opened = std::make_unique<StoringPool>(dir);
    if (!dryRun) {
        const PoolLock::State state = opened->lock.tryLock();
        if (state == PoolLock::State::HeldByOther)
            return Outcome::failure(QStringLiteral("the pool is in use by %1; nothing was %2")
                                        .arg(opened->lock.holder().text(), verb));
        if (state == PoolLock::State::Failed)
            return Outcome::failure(
                QStringLiteral("%1 Nothing was %2.").arg(opened->lock.error(), verb));
    }
    // Storing goes through the folder it loaded: an interrupted save is
    // finished first, and files that could not be used are backed up before
    // they are replaced. A dry run changes nothing on disk.
    PoolFolder& folder = opened->folder;
    folder.setReadOnly(dryRun);
    ConsoleLoadObserver observer(messages);
    {
        // A dry run holds no pool lock: it reads the files as of one save.
        std::unique_ptr<FolderLock> reading;
        if (dryRun)
            reading = std::make_unique<FolderLock>(folder.fs(), dir, false, FolderLock::ReadWaitMs);
        loadPool(folder, *opened->pool, observer);
    }
    // Start-up could not bring the folder to one whole state (an unreadable
    // record, a save it could not finish): the loader said why.
    if (!dryRun && folder.readOnly())
        return Outcome::failure(folder.refusal());
    return Result<std::unique_ptr<StoringPool>>(std::move(opened));
}

Outcome loadPoolReadOnly(const QString& dir, PoolData& pool, QIODevice& messages,
                         bool allowPending) {
    const QFileInfo folder(dir);
    if (!folder.isDir())
        return Outcome::failure(
            QStringLiteral("no pool folder %1").arg(QDir::toNativeSeparators(dir)));
    if (!folder.isReadable() || !folder.isExecutable())
        return Outcome::failure(
            QStringLiteral("cannot read the pool folder %1").arg(QDir::toNativeSeparators(dir)));
    const QDir d(dir);
    bool any = false;
    for (const QString& name :
         {files::Drivers, files::Schedule, files::Members, files::Pool, files::Results})
        any = any || d.exists(name);
    if (!any)
        return Outcome::failure(
            QStringLiteral("%1 holds no Tallomo pool").arg(QDir::toNativeSeparators(dir)));
    // Read-only: an interrupted save is left for the window to finish, and
    // nothing on disk changes.
    PoolFolder readOnly(dir);
    readOnly.setReadOnly(true);
    ConsoleLoadObserver observer(messages);
    bool pending = false;
    QString unreadable;
    {
        // No save runs while the files are read: they are all of one save.
        const FolderLock lock(readOnly.fs(), dir, false, FolderLock::ReadWaitMs);
        if (!lock && lock.status().error == EWOULDBLOCK) {
            return Outcome::failure(
                QStringLiteral("a save in %1 has not ended for a minute; try again later")
                    .arg(QDir::toNativeSeparators(dir)));
        }
        loadPool(readOnly, pool, observer);
        pending = commitPending(readOnly.fs(), dir);
        unreadable = unreadableRecord(readOnly.fs(), dir);
    }
    if (allowPending)
        return {};
    if (pending) {
        return Outcome::failure(
            QStringLiteral("the last save in %1 was cut short, so its files may be half "
                           "old and half new; open the pool in Tallomo to finish it, or "
                           "add --allow-pending to export the files as they are")
                .arg(QDir::toNativeSeparators(dir)));
    }
    if (!unreadable.isEmpty()) {
        return Outcome::failure(
            QStringLiteral("%1 cannot be read (%2), so the files may be half old and half "
                           "new; add --allow-pending to export them as they are")
                .arg(CommitRecordName, unreadable));
    }
    return {};
}

Outcome writeOutput(CommandIo& io, const QString& path, const QByteArray& bytes) {
    if (path.isEmpty() || path == QStringLiteral("-")) {
        if (io.out.write(bytes) != bytes.size())
            return Outcome::failure(QStringLiteral("cannot write to standard output"));
        return {};
    }
    if (const Outcome written = writeOutputFile(path, bytes); !written)
        return Outcome::failure(QStringLiteral("cannot write %1: %2")
                                    .arg(QDir::toNativeSeparators(path), written.message));
    return {};
}

int run(const QStringList& args, CommandIo& io) {
    // Global options before the command go to the command, as if given after it.
    QStringList rest = args;
    QStringList global;
    while (!rest.isEmpty() && rest.first().startsWith(QStringLiteral("--"))) {
        const QString& arg = rest.first();
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        if (!GlobalValueOptions.contains(name))
            break;
        if (arg.contains(QLatin1Char('='))) {
            global << arg;
            rest.removeFirst();
        } else if (rest.size() >= 2) {
            global << arg + QLatin1Char('=') + rest.at(1);
            rest.remove(0, 2);
        } else {
            return usageError(io, QStringLiteral("%1 needs a value").arg(name));
        }
    }
    if (rest.isEmpty())
        return usageError(io, QStringLiteral("no command given"));
    const QString first = rest.takeFirst();
    const bool help = first == QStringLiteral("--help") || first == QStringLiteral("-h") ||
                      first == QStringLiteral("help");
    if (help || first == QStringLiteral("--version")) {
        if (!global.isEmpty() || !rest.isEmpty())
            return usageError(io, QStringLiteral("unexpected argument %1")
                                      .arg(global.isEmpty() ? rest.first() : global.first()));
        if (help)
            io.out.write(usageText().toUtf8());
        else
            io.out.write(versionText().toUtf8());
        return ExitOk;
    }
    for (const Command& command : commands()) {
        if (command.name == first) {
            // "export --help" and "import picks --help" show the usage; anything
            // after --help is a mistyped command.
            if (const qsizetype helpAt = rest.indexOf(QStringLiteral("--help")); helpAt >= 0) {
                const QStringList after = rest.mid(helpAt + 1);
                if (!after.isEmpty())
                    return usageError(io,
                                      QStringLiteral("unexpected argument %1").arg(after.first()));
                writeLine(io.out, QStringLiteral("Usage: tallomo ") + command.usage);
                return ExitOk;
            }
            return command.run(rest + global, io);
        }
    }
    if (first.startsWith(QLatin1Char('-')))
        return usageError(io, QStringLiteral("unknown option %1").arg(first));
    return usageError(io, QStringLiteral("unknown command %1").arg(first));
}

int runOnConsole(const QStringList& args) {
    QFile out;
    QFile err;
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly))
        return ExitFailed;
    CommandIo io{out, err, QDir::currentPath()};
    const int status = run(args, io);
    if (!out.flush() && status == ExitOk) {
        std::fputs("tallomo: cannot write to standard output\n", stderr);
        return ExitFailed;
    }
    return status;
}

} // namespace tallomo::cli
