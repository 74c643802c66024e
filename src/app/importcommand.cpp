// tallomo import picks FILE [--race N] [--ignore-column NAME]... [--allow-raced] [--dry-run]
//                           [--pool DIR]

#include "commandline.h"

#include "core/datafiles.h"
#include "core/filecommit.h"
#include "core/loader.h"
#include "core/poolchanges.h"
#include "core/poollock.h"
#include "core/poolrules.h"
#include "exchange/picksimport.h"
#include "exchange/racedimpact.h"
#include "exchange/racewords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace tallomo::cli {

namespace {

// --pool as an absolute folder, the working directory by default.
QString poolDir(const ParsedArgs& parsed, const CommandIo& io) {
    const QString dir = parsed.options.value(QStringLiteral("--pool"));
    return QDir(io.workingDir).absoluteFilePath(dir.isEmpty() ? io.workingDir : dir);
}

// --race N as a race index; -1 when not given, -2 when it is no race number.
int raceOption(const ParsedArgs& parsed) {
    if (!parsed.options.contains(QStringLiteral("--race")))
        return -1;
    const int race = parseRaceNumber(parsed.options.value(QStringLiteral("--race")));
    return race < 0 ? -2 : race;
}

// Why a file start-up could not use cannot be used, asked again for the message.
QString unusableReason(PoolFolder& folder, const QString& name) {
    QByteArray bytes;
    const FsStatus s = folder.fs().readFile(QDir(folder.dir()).filePath(name), bytes);
    return s ? QStringLiteral("it changed while it was read") : s.reason;
}

// A file the import needs, or would replace, that exists but could not be
// used: the import would read defaults in its place, or write over it.
QString unusableFileRefusal(PoolFolder& folder, const QVector<RacePicks>& replaced) {
    QStringList names = {files::Drivers, files::Schedule, files::Members};
    for (const RacePicks& picks : replaced)
        names << memberFileName(picks.member);
    for (const QString& name : names) {
        if (folder.unusableFiles().contains(name))
            return QStringLiteral("%1 exists but cannot be used (%2); nothing was imported")
                .arg(name, unusableReason(folder, name));
    }
    return {};
}

// The picks file from standard input, as large as a picks file may be.
Result<QByteArray> readInput(CommandIo& io) {
    if (!io.in || !io.in->isReadable())
        return Outcome::failure(QStringLiteral("it is not open"));
    QByteArray bytes;
    while (bytes.size() <= MaxPicksFileBytes) {
        const QByteArray part = io.in->read(MaxPicksFileBytes + 1 - bytes.size());
        if (part.isEmpty())
            break; // the end of the input
        bytes += part;
    }
    if (bytes.size() > MaxPicksFileBytes)
        return Outcome::failure(
            QStringLiteral("it is larger than %1 MB").arg(MaxPicksFileBytes / (1024 * 1024)));
    return bytes;
}

} // namespace

int runImport(const QStringList& args, CommandIo& io) {
    if (!args.isEmpty() && args.first() == QStringLiteral("addresses"))
        return runImportAddresses(args.mid(1), io);
    const ParsedArgs parsed = parseCommandArgs(QStringLiteral("import"), args);
    if (!parsed.error.isEmpty())
        return usageError(io, parsed.error);
    if (parsed.positional.isEmpty())
        return usageError(io, QStringLiteral("import needs what to import (picks or addresses)"));
    if (parsed.positional.first() != QStringLiteral("picks"))
        return usageError(io, QStringLiteral("unknown import %1").arg(parsed.positional.first()));
    if (parsed.positional.size() < 2)
        return usageError(io, QStringLiteral("import picks needs a FILE"));
    if (parsed.positional.size() > 2)
        return usageError(io, QStringLiteral("unexpected argument %1").arg(parsed.positional[2]));
    const int race = raceOption(parsed);
    if (race == -2)
        return usageError(io, QStringLiteral("--race needs a race number of 1 or more"));

    const QString dir = poolDir(parsed, io);
    const bool dryRun = parsed.flags.contains(QStringLiteral("--dry-run"));
    if (const Outcome pool = holdsPool(dir); !pool)
        return fail(io, pool.message);
    // The import stores through the folder it loaded: an interrupted save is
    // finished first, and files that could not be used are backed up before
    // they are replaced. A dry run changes nothing on disk.
    // Storing needs the pool to itself: a window holding it would keep the
    // old picks in memory. A dry run only reads.
    PoolLock lock(dir);
    if (!dryRun) {
        const PoolLock::State state = lock.tryLock();
        if (state == PoolLock::State::HeldByOther)
            return fail(io, QStringLiteral("the pool is in use by %1; nothing was imported")
                                .arg(lock.holder().text()));
        if (state == PoolLock::State::Failed)
            return fail(io, QStringLiteral("%1 Nothing was imported.").arg(lock.error()));
    }
    PoolFolder folder(dir);
    folder.setReadOnly(dryRun);
    auto pool = std::make_unique<PoolData>();
    ConsoleLoadObserver observer(io.err);
    {
        // A dry run holds no pool lock: it reads the files as of one save.
        std::unique_ptr<FolderLock> reading;
        if (dryRun)
            reading = std::make_unique<FolderLock>(folder.fs(), dir, false, FolderLock::ReadWaitMs);
        loadPool(folder, *pool, observer);
    }
    // Start-up could not bring the folder to one whole state (an unreadable
    // record, a save it could not finish): the loader said why.
    if (!dryRun && folder.readOnly())
        return fail(io, folder.refusal());
    // Without its drivers, races and members the file cannot be read.
    if (const QString refusal = unusableFileRefusal(folder, {}); !refusal.isEmpty())
        return fail(io, refusal);
    if (race >= pool->RaceCount)
        return fail(io, noSuchRaceText(QString::number(race + 1), pool->RaceCount));

    // "-" is standard input, as "--output -" is standard output.
    const bool fromInput = parsed.positional[1] == QStringLiteral("-");
    const QString path = fromInput ? QStringLiteral("standard input")
                                   : QDir(io.workingDir).absoluteFilePath(parsed.positional[1]);
    const Result<QByteArray> file = fromInput ? readInput(io) : readPicksFile(path);
    if (!file)
        return fail(
            io,
            QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.message));
    const PicksImport import = readPicksImport(
        file.value, *pool, race, parsed.repeated.value(QStringLiteral("--ignore-column")));
    const QStringList problems = import.problems();
    if (!problems.isEmpty()) {
        for (const QString& problem : problems)
            writeLine(io.err, problem);
        writeLine(io.err,
                  problems.size() == 1
                      ? QStringLiteral("1 problem: nothing was imported")
                      : QStringLiteral("%1 problems: nothing was imported").arg(problems.size()));
        return ExitFailed;
    }
    // Picks for a race with results rewrite past standings: only when asked.
    const RacedImpact raced = racedImpact(*pool, import);
    if (raced.any() && !parsed.flags.contains(QStringLiteral("--allow-raced")))
        return fail(io, raced.text(*pool) +
                            QStringLiteral("; nothing was imported (--allow-raced imports it)"));
    if (const QString refusal = unusableFileRefusal(folder, import.changedPicks());
        !refusal.isEmpty())
        return fail(io, refusal);
    // Rows stored as the file gives them, though the entry window would have asked more.
    for (const QString& warning : import.warnings())
        writeLine(io.err, warning);
    if (!dryRun) {
        const ChangeOutcome outcome = storePicksImport(folder, *pool, import);
        if (!outcome.ok)
            return fail(io, outcome.message);
    }
    QString summary = dryRun ? import.countText() +
                                   QStringLiteral(" checked: %1 would change; nothing was stored "
                                                  "(dry run)")
                                       .arg(import.changedPicks().size())
                             : import.importedText();
    if (const QString ignored = import.ignoredText(); !ignored.isEmpty())
        summary += QStringLiteral("; ") + ignored;
    writeLine(io.out, summary);
    return ExitOk;
}

} // namespace tallomo::cli
