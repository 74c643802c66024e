#pragma once

// The command line: `tallomo COMMAND ...` runs one command without a window
// and without a display, and ends with its exit status. Commands are rows of
// one table (name, usage, what it does, the function that runs it), so a new
// command is one more row and one more function.

#include "core/loader.h"
#include "core/outcome.h"
#include "core/pooldata.h"
#include "core/poolfolder.h"
#include "core/poollock.h"
#include "mail/mailsettings.h"

#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <memory>
#include <vector>

namespace tallomo::cli {

// Exit statuses.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1; // the data cannot give what was asked; one line on stderr
constexpr int ExitUsage = 2;  // a bad command line; one line and where help is on stderr

// Where a command reads and writes and the folder it starts in.
struct CommandIo {
    QIODevice& out;
    QIODevice& err;
    QString workingDir;
    QIODevice* in = nullptr; // standard input; none when it cannot be read
};

struct Command {
    QString name;    // "export"
    QString usage;   // "export KIND [--race N] ..." (without the program name), a line each form
    QString summary; // one line for --help
    // Runs with the arguments after the command's name; returns the exit status.
    std::function<int(const QStringList& args, CommandIo& io)> run;
};

// Every command the program knows, in the order --help lists them.
const std::vector<Command>& commands();

// Whether the arguments (without the program name) ask for the command line
// rather than the window: anything at all does.
bool wantsCommandLine(const QStringList& args);

// Runs the command line (arguments without the program name).
int run(const QStringList& args, CommandIo& io);
// The same on the process's stdout and stderr, in the current directory.
int runOnConsole(const QStringList& args);

// The full usage text, ending with where to report problems and the home page.
QString usageText();
// "tallomo VERSION", the copyright and the licence, each line ended.
QString versionText();

// Helpers shared by the commands.

// The arguments split into positional ones, options with a value
// ("--race 3" or "--race=3") and flags ("--dry-run"). "--" ends the
// options: every argument after it is positional, "-" is positional too.
struct ParsedArgs {
    QStringList positional;
    QHash<QString, QString> options;
    QSet<QString> flags;
    QHash<QString, QStringList> repeated; // options that may be given more than once
    QString error;                        // set when an option is unknown or lacks its value
};
ParsedArgs parseArgs(const QStringList& args, const QStringList& valueOptions,
                     const QStringList& flagOptions = {}, const QStringList& repeatedOptions = {});
// The same with the options that the table behind --help gives the command
// `key` ("export", "import", ...; "links" for export links).
ParsedArgs parseCommandArgs(const QString& key, const QStringList& args);

// A race as users number it (1 is the first race), as a race index from 0;
// -1 when the text is not a whole number of at least 1.
int parseRaceNumber(const QString& text);

// Writes the line (a line end is added) to the device.
void writeLine(QIODevice& device, const QString& line);
// "tallomo: TEXT" on stderr; returns ExitFailed.
int fail(CommandIo& io, const QString& text);
// "tallomo: TEXT", then "Try 'tallomo --help' for more information.", on
// stderr; returns ExitUsage.
int usageError(CommandIo& io, const QString& text);

// Loading that writes every message the window would show to standard
// error, each line as "tallomo: LINE".
class ConsoleLoadObserver : public SilentLoadObserver {
public:
    explicit ConsoleLoadObserver(QIODevice& err)
        : err_(err) {}
    void loadMessage(const QString& text) override;

private:
    QIODevice& err_;
};

// --pool as an absolute folder, the working directory by default.
QString poolDirOption(const ParsedArgs& parsed, const CommandIo& io);
// --output as an absolute path; empty for standard output (no --output, or "-").
QString outputOption(const ParsedArgs& parsed, const CommandIo& io);
// Refuses an export that would write over one of the pool's own files.
Outcome outputOutsidePool(const QString& dir, const QString& output);
// Whether `dir` is a readable folder that holds a pool; the failure says why not.
Outcome holdsPool(const QString& dir);

// A pool opened for a command that stores: its lock (taken unless the
// command only reads), its folder (read-only then) and the pool loaded
// through it.
struct StoringPool {
    explicit StoringPool(const QString& dir);
    PoolLock lock;
    PoolFolder folder;
    std::unique_ptr<PoolData> pool;
};
// Opens the pool of `dir` for a command that stores: takes its lock unless
// `dryRun` (a window holding the pool would keep what the command replaces
// in memory; a dry run reads the files as of one save instead) and loads it,
// the loader's messages on `messages`. A failure ends "…; nothing was VERB"
// where the command did nothing because of it (`verb`: "imported").
Result<std::unique_ptr<StoringPool>> openStoringPool(const QString& dir, bool dryRun,
                                                     const QString& verb, QIODevice& messages);

// Loads the pool of `dir` into `pool` without changing any of its files, as
// of one commit (a save in progress is waited for), the loader's messages
// on `messages`. Fails when the folder holds no readable pool, or when a
// save was cut short and `allowPending` is not set.
Outcome loadPoolReadOnly(const QString& dir, PoolData& pool, QIODevice& messages,
                         bool allowPending = false);

// Writes the bytes to what the path names (see exchange/outputfile.h) or, for
// an empty path and for "-", to `out`.
Outcome writeOutput(CommandIo& io, const QString& path, const QByteArray& bytes);

// The commands themselves.
int runExport(const QStringList& args, CommandIo& io);
int runImport(const QStringList& args, CommandIo& io);
int runServe(const QStringList& args, CommandIo& io);
// export links: every member's link to the picks page.
int runExportLinks(const QStringList& args, CommandIo& io);
// import addresses: the members' e-mail addresses (mailcommand.cpp).
int runImportAddresses(const QStringList& args, CommandIo& io);
// mail links, mail reminders: the members' links and reminders by e-mail.
int runMail(const QStringList& args, CommandIo& io);
// The mail server's settings stored for the pool in `dir` with the --smtp-*
// and --mail-from options over them, and the password from its file:
// ExitOk, or the exit status after the reason was written.
int readMailOptions(const ParsedArgs& parsed, CommandIo& io, const QString& dir,
                    MailSettings& settings, QString& password);
int runBackups(const QStringList& args, CommandIo& io);
int runRestore(const QStringList& args, CommandIo& io);

} // namespace tallomo::cli
