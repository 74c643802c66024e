/*
 * Turns an argument list into one command's run and an exit status, and holds the tools the
 * commands share. runOnConsole wraps the standard streams in a CommandIo and calls run, which
 * answers help and version itself or finds the first word in the commands table and calls that
 * entry's function. parseCommandArgs sorts a command's arguments by the same Options table that
 * the help is printed from. openStoringPool takes the pool lock before it loads; loadPoolReadOnly
 * loads without storing and judges whether the last save was whole. Failures come back as
 * messages, which fail and usageError print and turn into a status.
 */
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

// Every option: what it takes, which commands take it and what it does.
// Parsing and every --help come from this one table.
enum class Takes { Flag, Value, Values };
// One row of the tables below. None of the strings may be null: a flag's value is "", whose first
// character optionLine tests. Since keysOf cuts commands at its blanks, a key cannot contain one;
// "mail links" therefore goes by the key "maillinks".
struct OptionSpec {
    const char* name;     // "--race"
    const char* value;    // what follows it in the help ("N"); empty for a flag
    Takes takes;          // a flag, one value, or a value each time it is given
    const char* commands; // the command keys that take it, space separated; "*" every one
    const char* text;
};

// Command keys: a command's name, "links" for export links, "addresses" for
// import addresses, "maillinks" and "reminders" for mail links and mail
// reminders.
const OptionSpec Options[] = {
    {"--pool", "DIR", Takes::Value, "*",
     "the pool's folder (default: the working directory); also before COMMAND"},
    {"--race", "N", Takes::Value, "export import reminders",
     "race number N, 1 for the first race (see KIND)"},
    {"--format", "csv|html", Takes::Value, "export",
     "csv (the default) or html, a page of the standings"},
    {"--output", "FILE", Takes::Value, "export links",
     "where the export goes: FILE, or - for standard output (the default)"},
    {"--delimiter", ",|;|tab", Takes::Value, "export",
     "what separates the fields of a CSV export (default: as the locale's spreadsheets)"},
    {"--decimal-comma", "", Takes::Flag, "export",
     "numbers in a CSV export with a decimal comma (use with ;)"},
    {"--allow-pending", "", Takes::Flag, "export",
     "take the files as they are after a save cut short"},
    {"--ignore-column", "NAME", Takes::Values, "import",
     "skip the file's column NAME (may be repeated)"},
    {"--allow-raced", "", Takes::Flag, "import", "store picks for races that already have results"},
    {"--dry-run", "", Takes::Flag, "import restore", "say what would change; store nothing"},
    {"--listen", "ADDR:PORT", Takes::Value, "serve",
     "where the picks page listens (default: 127.0.0.1:8080)"},
    {"--close", "HH:MM", Takes::Value, "serve reminders",
     "when picks close on each race's date (default: 12:00)"},
    {"--cert", "FILE", Takes::Value, "serve", "HTTPS with this certificate (PEM), with --key"},
    {"--key", "FILE", Takes::Value, "serve", "the certificate's private key (PEM)"},
    {"--remind", "DURATION", Takes::Value, "serve",
     "mail the reminders this long before picks close (2h, 90m)"},
    {"--base-url", "URL", Takes::Value, "links maillinks reminders",
     "where the links point (default: the page's address)"},
    {"--member", "NAME", Takes::Value, "maillinks", "send only this member's link"},
    {"--smtp-host", "HOST", Takes::Value, "maillinks reminders serve", "the office's mail server"},
    {"--smtp-port", "PORT", Takes::Value, "maillinks reminders serve", "its port (default: 587)"},
    {"--smtp-tls", "starttls|tls|none", Takes::Value, "maillinks reminders serve",
     "STARTTLS (the default), TLS from the start, or none"},
    {"--smtp-user", "USER", Takes::Value, "maillinks reminders serve",
     "log in to the mail server as USER"},
    {"--smtp-password-file", "FILE", Takes::Value, "maillinks reminders serve",
     "the password, from a file only its owner may read"},
    {"--smtp-ca-file", "FILE", Takes::Value, "maillinks reminders serve",
     "check the server's certificate against these (default: the system's)"},
    {"--mail-from", "ADDRESS", Takes::Value, "maillinks reminders serve", "the sender's address"},
};

// Options of the program itself, not of a command.
const OptionSpec ProgramOptions[] = {
    {"--help", "", Takes::Flag, "", "show this help and exit"},
    {"--version", "", Takes::Flag, "", "show the version and licence and exit"},
    {"--", "", Takes::Flag, "", "ends the options: every argument after it is taken as it is"},
};

// Global options, taken before the command as well as after it.
const QStringList GlobalValueOptions = {QStringLiteral("--pool")};

const QString HelpLine = QStringLiteral("Try 'tallomo --help' for more information.");

// "export import reminders" gives three keys. The empty string of the program's own options gives
// an empty list, since empty parts are skipped.
QStringList keysOf(const OptionSpec& option) {
    return QString::fromLatin1(option.commands).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Compares whole keys, so "links" does not match an option that lists only "maillinks", as a
// search in the text would.
bool takenBy(const OptionSpec& option, const QString& key) {
    const QStringList keys = keysOf(option);
    return keys.contains(QStringLiteral("*")) || keys.contains(key);
}

// "export links" for the key "links", "import addresses" for "addresses",
// the command's name otherwise.
QString commandOfKey(const QString& key) {
    // A key that needs no translation comes back unchanged, so a new form of a command needs its
    // line here, or the help shows the bare key.
    if (key == QStringLiteral("addresses"))
        return QStringLiteral("import addresses");
    if (key == QStringLiteral("maillinks"))
        return QStringLiteral("mail links");
    if (key == QStringLiteral("reminders"))
        return QStringLiteral("mail reminders");
    return key == QStringLiteral("links") ? QStringLiteral("export links") : key;
}

// "export, import: " for an option that some commands take, empty for one
// that every command takes.
QString takersOf(const OptionSpec& option) {
    // For --race the keys are export, import and reminders, which gives "export, import, mail
    // reminders: ". The program's own options have no keys and get no prefix, just as "*" does.
    const QStringList keys = keysOf(option);
    if (keys.isEmpty() || keys.contains(QStringLiteral("*")))
        return {};
    QStringList names;
    for (const QString& key : keys)
        names << commandOfKey(key);
    return names.join(QStringLiteral(", ")) + QStringLiteral(": ");
}

// One line of an options list: "  --race N" and what it does after `lead`.
QString optionLine(const OptionSpec& option, const QString& lead) {
    // "--race N" is 8 characters and is padded to 22, so with the two leading blanks its text
    // starts after 24 characters. "--smtp-password-file FILE" has 25 and gets a single blank
    // instead, which pushes its text to the right.
    QString name = QString::fromLatin1(option.name);
    if (*option.value)
        name += QLatin1Char(' ') + QString::fromLatin1(option.value);
    // A name too long for its column keeps a blank before its text.
    name = name.size() >= 22 ? name + QLatin1Char(' ') : name.leftJustified(22);
    return QStringLiteral("  ") + name + lead + QString::fromLatin1(option.text) +
           QLatin1Char('\n');
}

// What a command's usage says beyond its options (empty for none).
QString notesOf(const QString& name) {
    // These texts are wrapped by hand and printed as they stand, so each has to end in a newline.
    // backups and restore share one text, which usageText relies on to print it once.
    if (name == QStringLiteral("export"))
        return QStringLiteral(
            "export KIND is standings, picks, results, schedule or entry-template. N is the\n"
            "race number (1 is the first race): the standings as of race N (default: the\n"
            "last race with results), the picks or results of race N (default: every\n"
            "race), an entry template for race N (default: the race members pick next).\n"
            "export links writes every member's link to the picks page as CSV\n"
            "(Member,Link).\n"
            "The pool is only read, as of one save: a save in progress is waited for, and\n"
            "a save that was cut short makes the export fail unless --allow-pending says\n"
            "to export the files as they are. A FIFO or a device named by --output is\n"
            "written as it is; a file is replaced whole or not at all.\n");
    if (name == QStringLiteral("import"))
        return QStringLiteral(
            "import picks reads FILE, or standard input for -, and stores every pick in it\n"
            "or none. A FILE after -- may start with - (but - alone is standard input).\n"
            "import addresses reads the members' e-mail addresses from a CSV file with\n"
            "the columns Member,E-mail; an empty address clears one.\n");
    if (name == QStringLiteral("mail"))
        return QStringLiteral(
            "mail links sends every member with an e-mail address their own link to the\n"
            "picks page and its QR code. mail reminders mails the members without picks\n"
            "for the next open race (or race N), each once per race: mail.log in the pool\n"
            "folder records every send. The mail server's options override those stored\n"
            "in mail-server.ini in the pool folder; the password is read from\n"
            "--smtp-password-file (default: ~/.config/tallomo/smtp-password).\n");
    if (name == QStringLiteral("serve"))
        return QStringLiteral(
            "serve listens on this machine only unless --listen names one of its network\n"
            "addresses (or 0.0.0.0); it stops at Ctrl+C or SIGTERM, finishing a save first.\n"
            "With --remind it mails, as mail reminders does, the members without picks\n"
            "once the next race's picks close within DURATION, each member once a race.\n");
    if (name == QStringLiteral("backups") || name == QStringLiteral("restore"))
        return QStringLiteral(
            "BACKUP is a folder name as backups lists it (\"2026-12-21 14.05.03 members\").\n"
            "restore takes the pool to itself, as import does.\n");
    return {};
}

const QString ExitStatusText =
    QStringLiteral("Exit status: 0 done, 1 the pool cannot give the export or take the import,\n"
                   "2 a bad command line.\n");

// The usage lines of a command, each "tallomo ..." after `lead`.
QString usageLines(const Command& command, const QString& first, const QString& lead) {
    // A command's usage holds one line for each of its forms, parted by newlines. The first is led
    // by `first`, the later ones by `lead`; "Usage: " and seven blanks are equally long, so the
    // forms line up below each other.
    QString text;
    QString start = first;
    for (const QString& line : command.usage.split(QLatin1Char('\n'))) {
        text += start + QStringLiteral("tallomo ") + line + QLatin1Char('\n');
        start = lead;
    }
    return text;
}

// A command's own --help: its usage, what it does, every option it takes
// and what else there is to know.
QString commandHelp(const Command& command) {
    QString text = usageLines(command, QStringLiteral("Usage: "), QStringLiteral("       "));
    QString summary = command.summary;
    // Indexes the first character, so a command's summary must not be empty. The table keeps
    // summaries in lower case for the list in usageText, and without a full stop, which is added
    // here.
    summary[0] = summary[0].toUpper();
    text += QLatin1Char('\n') + summary + QStringLiteral(".\n\nOptions:\n");
    // export's help has export links' options too, those of links alone
    // marked as such.
    const QStringList forms = command.name == QStringLiteral("export")   ? QStringList{"links"}
                              : command.name == QStringLiteral("import") ? QStringList{"addresses"}
                              : command.name == QStringLiteral("mail")
                                  ? QStringList{"maillinks", "reminders"}
                                  : QStringList{};
    // An option that the command takes by its own name is listed plainly; otherwise the command's
    // forms are asked. For export, --output lists both export and links and is plain, while
    // --base-url fits only links and reads "export links: where the links point". No option lists
    // the key "mail", so under mail all but --pool carry a prefix, such as "mail links, mail
    // reminders: " for --smtp-host.
    for (const OptionSpec& option : Options) {
        if (takenBy(option, command.name)) {
            text += optionLine(option, QString());
            continue;
        }
        QStringList takers;
        for (const QString& form : forms) {
            if (takenBy(option, form))
                takers << commandOfKey(form);
        }
        if (!takers.isEmpty())
            text += optionLine(option, takers.join(QStringLiteral(", ")) + QStringLiteral(": "));
    }
    // Picked by position: 0 is --help and 2 is "--". The entry between them, --version, is left
    // out because run accepts it only in place of a command. Reordering ProgramOptions changes
    // what is printed here.
    text += optionLine(ProgramOptions[0], QString());
    text += optionLine(ProgramOptions[2], QString());
    if (const QString notes = notesOf(command.name); !notes.isEmpty())
        text += QLatin1Char('\n') + notes;
    text += QLatin1Char('\n') + ExitStatusText;
    return text;
}
} // namespace

// The table is built at the first call and lives until the program ends, so the reference and
// pointers into it stay valid. Its order is the order in which usageText lists the commands. smtp
// has to be defined before the table, whose usage strings are joined from it. A form added to a
// usage also needs its key in commandOfKey and in the forms of commandHelp for its options to
// show.
const std::vector<Command>& commands() {
    // The mail server's options as both mail commands' usage names them.
    static const QString smtp = QStringLiteral(
        "[--smtp-host HOST] [--smtp-port PORT] [--smtp-tls starttls|tls|none] [--smtp-user USER] "
        "[--smtp-password-file FILE] [--smtp-ca-file FILE] [--mail-from ADDRESS]");
    static const std::vector<Command> table = {
        {QStringLiteral("export"),
         QStringLiteral("export KIND [--race N] [--format csv|html] [--output FILE] "
                        "[--delimiter ,|;|tab] [--decimal-comma] [--allow-pending] [--pool DIR]\n"
                        "export links [--base-url URL] [--output FILE] [--pool DIR]"),
         QStringLiteral("writes the standings, picks, results or schedule as CSV "
                        "(the standings also as HTML), or the members' links"),
         runExport},
        {QStringLiteral("import"),
         QStringLiteral("import picks FILE [--race N] [--ignore-column NAME]... [--allow-raced] "
                        "[--dry-run] [--pool DIR]\n"
                        "import addresses FILE [--pool DIR]"),
         QStringLiteral("reads members' picks or e-mail addresses from a CSV file; stores all "
                        "of them or none"),
         runImport},
        {QStringLiteral("serve"),
         QStringLiteral("serve [--listen ADDR:PORT] [--close HH:MM] [--cert FILE --key FILE] "
                        "[--remind DURATION ") +
             smtp + QStringLiteral("] [--pool DIR]"),
         QStringLiteral("runs the picks page, where members enter their own picks, until "
                        "stopped"),
         runServe},
        {QStringLiteral("mail"),
         QStringLiteral("mail links [--member NAME] [--base-url URL] ") + smtp +
             QStringLiteral(" [--pool DIR]\nmail reminders [--race N] [--close HH:MM] "
                            "[--base-url URL] ") +
             smtp + QStringLiteral(" [--pool DIR]"),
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

// A single argument of whatever kind is enough, even a mistyped one, which run then reports. With
// none, the usage text promises the window instead.
bool wantsCommandLine(const QStringList& args) {
    return !args.isEmpty();
}

// TALLOMO_VERSION has to be a string literal, as QStringLiteral takes nothing else.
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
    // The line above has already used "Usage: ", so here the first form of a command is indented
    // like the rest.
    for (const Command& command : commands())
        text += usageLines(command, QStringLiteral("       "), QStringLiteral("       "));
    text += QStringLiteral("\nWith no arguments Tallomo opens its window on the pool in the "
                           "working directory.\n\nCommands:\n");
    for (const Command& command : commands())
        text += QStringLiteral("  ") + command.name.leftJustified(10) + command.summary +
                QLatin1Char('\n');
    text += QStringLiteral("\nOptions:\n");
    for (const OptionSpec& option : Options)
        text += optionLine(option, takersOf(option));
    for (const OptionSpec& option : ProgramOptions)
        text += optionLine(option, QString());
    for (const Command& command : commands()) {
        const QString notes = notesOf(command.name);
        // Looks for the notes in the text built so far: the notes that backups and restore share
        // are added for backups and skipped for restore.
        if (!notes.isEmpty() && !text.contains(notes))
            text += QLatin1Char('\n') + notes;
    }
    text += QLatin1Char('\n') + ExitStatusText;
    text += QStringLiteral("\nReport problems at <%1>.\nTallomo home page: <%2>\n")
                .arg(BugReportAddress, HomePage);
    return text;
}

// Writes UTF-8 whatever the locale, and does not look at the result of the write; runOnConsole
// checks standard output once at the end with its flush.
void writeLine(QIODevice& device, const QString& line) {
    device.write((line + QLatin1Char('\n')).toUtf8());
}

// For a command line that was understood but could not be carried out. It returns the status so
// that callers can write "return fail(...)"; usageError is its counterpart for a mistyped command
// line and adds the pointer to --help.
int fail(CommandIo& io, const QString& text) {
    writeLine(io.err, QStringLiteral("tallomo: ") + text);
    return ExitFailed;
}

int usageError(CommandIo& io, const QString& text) {
    writeLine(io.err, QStringLiteral("tallomo: ") + text);
    writeLine(io.err, HelpLine);
    return ExitUsage;
}

// Walks the arguments once and sorts them into positional ones, flags, single values and repeated
// values. It stops at the first mistake and sets error; what was sorted before stays in the
// result, so callers have to look at error first. Values are not judged here: "--race=x" passes
// and is left to whoever reads the option.
ParsedArgs parseArgs(const QStringList& args, const QStringList& valueOptions,
                     const QStringList& flagOptions, const QStringList& repeatedOptions) {
    ParsedArgs parsed;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QStringLiteral("--")) {
            // The end of the options: all that follows is taken as it is.
            parsed.positional << args.mid(i + 1);
            break;
        }
        // Only two dashes make an option. A lone "-", which stands for standard input or output,
        // is thus positional here, and so is "-x".
        if (!arg.startsWith(QStringLiteral("--"))) {
            parsed.positional << arg;
            continue;
        }
        // Cut at the first "=": "--output=a=b.csv" gives the name "--output" and the value
        // "a=b.csv". "--pool=" gives an empty value, which counts as given; poolDirOption then
        // falls back to the working directory.
        const int equals = arg.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? arg : arg.left(equals);
        // A flag takes no value, so "--dry-run=yes" falls through to the unknown option error
        // below.
        if (flagOptions.contains(name) && equals < 0) {
            parsed.flags.insert(name);
        } else if (repeatedOptions.contains(name)) {
            if (equals >= 0) {
                parsed.repeated[name].append(arg.mid(equals + 1));
            } else if (i + 1 < args.size()) {
                // The next argument is the value whatever it looks like, even if it starts with
                // dashes; ++i keeps the loop from reading it again as an argument of its own.
                parsed.repeated[name].append(args[++i]);
            } else {
                parsed.error = QStringLiteral("%1 needs a value").arg(name);
                return parsed;
            }
        } else if (!valueOptions.contains(name)) {
            parsed.error = QStringLiteral("unknown option %1").arg(name);
            return parsed;
        } else if (parsed.options.contains(name)) {
            // Names are compared without their values, so "--race 1 --race=2" is refused rather
            // than one of the two silently winning. Options of the Values kind never get here, as
            // the branch for repeated ones comes first.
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

// The key picks the rows of Options that count, so an option of another command is reported as
// unknown: "--dry-run" is a flag under "restore" but an error under "backups". The forms of a
// command have keys of their own, "addresses" rather than "import".
ParsedArgs parseCommandArgs(const QString& key, const QStringList& args) {
    QStringList values;
    QStringList flags;
    QStringList repeated;
    for (const OptionSpec& option : Options) {
        if (!takenBy(option, key))
            continue;
        // The conditional below yields one of the three lists itself, not a copy, so the << after
        // it appends to the list chosen by the option's kind.
        const QString name = QString::fromLatin1(option.name);
        (option.takes == Takes::Flag    ? flags
         : option.takes == Takes::Value ? values
                                        : repeated)
            << name;
    }
    return parseArgs(args, values, flags, repeated);
}

// Turns the number people type into an index from 0: "1" gives 0 and "12" gives 11. "0", "-3", "x"
// and numbers too large for an int all give -1, so a caller has to test for that before using the
// result as an index.
int parseRaceNumber(const QString& text) {
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number >= 1 ? number - 1 : -1;
}

// A message of several lines gets the prefix on each of them, and trimming removes the indentation
// of continued lines, so that every line on the error stream stands by itself.
void ConsoleLoadObserver::loadMessage(const QString& text) {
    for (const QString& line : text.split(QLatin1Char('\n')))
        writeLine(err_, QStringLiteral("tallomo: ") + line.trimmed());
}

// An empty result means standard output, for an option not given as well as for "-";
// outputOutsidePool and writeOutput read it that way.
QString outputOption(const ParsedArgs& parsed, const CommandIo& io) {
    const QString output = parsed.options.value(QStringLiteral("--output"));
    // "-" is standard output, as everywhere on the command line.
    if (output.isEmpty() || output == QStringLiteral("-"))
        return {};
    // Made absolute from io.workingDir and freed of "." and "..": with /home/a as the working
    // directory, "../b/out.csv" becomes /home/b/out.csv.
    return QDir::cleanPath(QDir(io.workingDir).absoluteFilePath(output));
}

// Keeps an export from replacing the data it was read from. Standard output, the empty path,
// always passes.
Outcome outputOutsidePool(const QString& dir, const QString& output) {
    if (!output.isEmpty() && isPoolFile(dir, output))
        return Outcome::failure(
            QStringLiteral("%1 is one of the pool's own files; export to another file")
                .arg(QDir::toNativeSeparators(output)));
    return {};
}

// The result is always absolute if io.workingDir is: an absolute --pool is kept, a relative one
// counts from io.workingDir, and an empty or missing one gives io.workingDir itself. Whether a
// pool is there is left to holdsPool.
QString poolDirOption(const ParsedArgs& parsed, const CommandIo& io) {
    const QString dir = parsed.options.value(QStringLiteral("--pool"));
    return QDir(io.workingDir).absoluteFilePath(dir.isEmpty() ? io.workingDir : dir);
}

// One of the five data files is enough, since a pool need not have all of them yet. Checking this
// before a lock is tried or a file is loaded gives a wrong --pool a clear message instead of an
// empty pool.
Outcome holdsPool(const QString& dir) {
    const QFileInfo folder(dir);
    const QString name = QDir::toNativeSeparators(dir);
    if (!folder.isDir())
        return Outcome::failure(QStringLiteral("no pool folder %1").arg(name));
    // On Unix the execute permission of a folder is what lets the files in it be reached; read
    // permission alone would only list their names.
    if (!folder.isReadable() || !folder.isExecutable())
        return Outcome::failure(QStringLiteral("cannot read the pool folder %1").arg(name));
    const QDir d(dir);
    for (const QString& file :
         {files::Drivers, files::Schedule, files::Members, files::Pool, files::Results})
        if (d.exists(file))
            return {};
    return Outcome::failure(QStringLiteral("%1 holds no Tallomo pool").arg(name));
}

// The pool lock is not tried here: openStoringPool does that next, and leaves it out for a dry
// run.
StoringPool::StoringPool(const QString& dir)
    : lock(dir)
    , folder(dir)
    , pool(std::make_unique<PoolData>()) {}

// Checks the folder, takes the pool lock, then loads, in that order: data loaded before the lock
// could be changed by another program before it is stored again. The caller has to keep the
// returned object until it has finished storing, as lock, folder and data belong together in it.
// `verb` is a past participle that completes the refusals, as in "nothing was imported".
Result<std::unique_ptr<StoringPool>> openStoringPool(const QString& dir, bool dryRun,
                                                     const QString& verb, QIODevice& messages) {
    if (const Outcome there = holdsPool(dir); !there)
        return there;
    auto opened = std::make_unique<StoringPool>(dir);
    if (!dryRun) {
        const PoolLock::State state = opened->lock.tryLock();
        // Two different refusals: here the message names the holder; below, lock.error() is used
        // as a whole sentence, with "Nothing was ..." following it.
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
    // Has to come before loadPool, which may otherwise write to the folder. For a storing run this
    // sets false, so if readOnly() is true after the load, the loading has turned it on; that is
    // the test further down. A dry run set it itself and is left out of that test.
    folder.setReadOnly(dryRun);
    ConsoleLoadObserver observer(messages);
    {
        // A dry run holds no pool lock: it reads the files as of one save.
        std::unique_ptr<FolderLock> reading;
        // The lock lives in the block around the load and is gone when the files have been read.
        // The pointer stays null in a storing run, which holds the pool lock instead.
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

// Loads a pool for reading without taking the pool lock, so it does not refuse because another
// program has the pool open. `pool` is filled before the last save is judged: after a failure it
// may hold data that must not be used.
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
    // Any of the five files makes it a pool, as in holdsPool.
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
    // Both findings are collected inside the block and judged after it, so the folder lock is not
    // held longer than the reading takes.
    bool pending = false;
    QString unreadable;
    {
        // No save runs while the files are read: they are all of one save.
        const FolderLock lock(readOnly.fs(), dir, false, FolderLock::ReadWaitMs);
        // EWOULDBLOCK means that someone else still held the lock when the wait ran out.
        // allowPending does not help here: it is about a save that was cut short, not one still
        // under way.
        if (!lock && lock.status().error == EWOULDBLOCK) {
            return Outcome::failure(
                QStringLiteral("a save in %1 has not ended for a minute; try again later")
                    .arg(QDir::toNativeSeparators(dir)));
        }
        loadPool(readOnly, pool, observer);
        // Asked under the same lock as the load, so that the answers belong to the files just
        // read; after the lock is gone a new save could start and change them.
        pending = commitPending(readOnly.fs(), dir);
        unreadable = unreadableRecord(readOnly.fs(), dir);
    }
    // Drops both findings, the save cut short and the record that cannot be read. The checks
    // further up still apply.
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

// An empty path or "-" means standard output. Fewer bytes taken than given counts as a failure;
// since bytes may still wait in a buffer, a full disk can show only at the flush in runOnConsole.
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

// Returns the exit status of the command. Options in front are collected first, then the first
// word left has to be a help or version word or a command's name, compared exactly and with its
// case.
int run(const QStringList& args, CommandIo& io) {
    // Global options before the command go to the command, as if given after it.
    QStringList rest = args;
    QStringList global;
    while (!rest.isEmpty() && rest.first().startsWith(QStringLiteral("--"))) {
        const QString& arg = rest.first();
        // The part before the first "=", or the whole argument if there is none: "--pool=/a" gives
        // "--pool".
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        // Other options in front, such as --help and --version, end the loop and are judged as the
        // first word.
        if (!GlobalValueOptions.contains(name))
            break;
        if (arg.contains(QLatin1Char('='))) {
            global << arg;
            rest.removeFirst();
        } else if (rest.size() >= 2) {
            // "--pool DIR" is joined to "--pool=DIR", so that each entry of global is one complete
            // option; parseArgs splits it again at the first "=", and a "=" inside DIR does no
            // harm.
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
        // The program's help and version stand alone: "--help export" is refused and names
        // "export", and "--pool=/a --help" names "--pool=/a". A command's own help is "export
        // --help".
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
            // "export --help" and "import picks --help" show the command's
            // help; anything after --help is a mistyped command. After "--"
            // nothing is an option, --help neither.
            const QStringList options = rest.mid(0, rest.indexOf(QStringLiteral("--")));
            if (const qsizetype helpAt = options.indexOf(QStringLiteral("--help")); helpAt >= 0) {
                // options is the front part of rest, so helpAt counts in both. Taking what follows
                // from rest also refuses a "--" after --help, which options no longer contains.
                const QStringList after = rest.mid(helpAt + 1);
                if (!after.isEmpty())
                    return usageError(io,
                                      QStringLiteral("unexpected argument %1").arg(after.first()));
                io.out.write(commandHelp(command).toUtf8());
                return ExitOk;
            }
            return command.run(rest + global, io);
        }
    }
    // No command matched; the first character only decides whether the message speaks of an option
    // or a command. Both are bad command lines.
    if (first.startsWith(QLatin1Char('-')))
        return usageError(io, QStringLiteral("unknown option %1").arg(first));
    return usageError(io, QStringLiteral("unknown command %1").arg(first));
}

// The one place here that touches the process's own streams and directory; everything below works
// on the CommandIo it is given and can thus run on other devices. Without a usable output or error
// stream there is nowhere to report to, so it ends at once.
int runOnConsole(const QStringList& args) {
    QFile out;
    QFile err;
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly))
        return ExitFailed;
    // Declared before io, which keeps a pointer to it for the whole run. Standard input that
    // cannot be opened is passed as null rather than ending the run, as many commands never read
    // it.
    QFile in;
    CommandIo io{out, err, QDir::currentPath(),
                 in.open(stdin, QIODevice::ReadOnly) ? &in : nullptr};
    const int status = run(args, io);
    // Buffered output can fail as late as this, for instance on a full disk, and a command that
    // reported success must then not exit as done. The flush runs in either case, but a status
    // that is already a failure is kept.
    if (!out.flush() && status == ExitOk) {
        std::fputs("tallomo: cannot write to standard output\n", stderr);
        return ExitFailed;
    }
    return status;
}

} // namespace tallomo::cli
