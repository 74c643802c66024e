// tallomo backups [--pool DIR]
// tallomo restore BACKUP [--pool DIR] [--dry-run]

#include "commandline.h"

#include "core/backups.h"
#include "core/filesystem.h"
#include "core/undochanges.h"

#include <QDir>

#include <memory>

namespace tallomo::cli {

namespace {

// "2026-12-21 14.05.03 members" from that name or from "Backups/2026-…".
QString backupName(const QString& argument) {
    // "Backups/2026-12-21 14.05.03 members/" first loses its last slash, then everything up to the
    // slash at index 7. Without a slash lastIndexOf gives -1, so mid(0) keeps the whole name. An
    // argument of slashes alone ends as an empty name.
    QString name = QDir::fromNativeSeparators(argument);
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// Neither loads the pool nor calls tryLock. The status is ExitOk even when a backup is damaged:
// the damage shows in that backup's line only.
int runBackups(const QStringList& args, CommandIo& io) {
    const ParsedArgs parsed = parseCommandArgs(QStringLiteral("backups"), args);
    if (!parsed.error.isEmpty())
        return usageError(io, parsed.error);
    if (!parsed.positional.isEmpty())
        return usageError(io, QStringLiteral("unexpected argument %1").arg(parsed.positional[0]));
    const QString dir = poolDirOption(parsed, io);
    // Checked first, so that a mistyped folder is reported as such and not as a pool without
    // backups.
    if (const Outcome there = holdsPool(dir); !there)
        return fail(io, there.message);
    const QVector<BackupEntry> backups = listBackups(realFileSystem(), dir);
    if (backups.isEmpty()) {
        writeLine(io.out, QStringLiteral("no backups in %1")
                              .arg(QDir::toNativeSeparators(QDir(dir).filePath(BackupsFolder))));
        return ExitOk;
    }
    for (const BackupEntry& entry : backups) {
        // Every copy's bytes are checked as a restore checks them, so that
        // the list never calls fine a backup whose copy was swapped.
        QString problem = entry.problem;
        // A problem found while listing stands; the copies are read only for an entry that has
        // none so far.
        if (problem.isEmpty())
            problem = readBackup(realFileSystem(), dir, entry.name).problem;
        const QString what =
            problem.isEmpty() ? entry.action + QStringLiteral("; ") + backupFilesText(entry.files)
                              : QStringLiteral("damaged: ") + problem;
        writeLine(io.out, entry.name + QStringLiteral(": ") + what);
    }
    return ExitOk;
}

int runRestore(const QStringList& args, CommandIo& io) {
    const ParsedArgs parsed = parseCommandArgs(QStringLiteral("restore"), args);
    if (!parsed.error.isEmpty())
        return usageError(io, parsed.error);
    if (parsed.positional.isEmpty())
        return usageError(io, QStringLiteral("restore needs a BACKUP (see tallomo backups)"));
    if (parsed.positional.size() > 1)
        return usageError(io, QStringLiteral("unexpected argument %1").arg(parsed.positional[1]));
    const QString name = backupName(parsed.positional.first());
    const bool dryRun = parsed.flags.contains(QStringLiteral("--dry-run"));
    // The verb completes the refusals of openStoringPool: "nothing was restored". With dryRun set
    // it skips the pool lock and loads the folder read-only.
    const Result<std::unique_ptr<StoringPool>> opened =
        openStoringPool(poolDirOption(parsed, io), dryRun, QStringLiteral("restored"), io.err);
    if (!opened)
        return fail(io, opened.message);
    PoolFolder& folder = opened.value->folder;
    PoolData& pool = *opened.value->pool;
    // Planned before restoreBackup changes the pool. A dry run prints these effects and stops; a
    // real run prints the same list afterwards as what was done.
    const RestorePlan plan = planRestore(folder, pool, name);
    // Both values go into one arg call, which fills the places in a single pass: a "%2" typed in
    // the name stays as it is.
    if (!plan)
        return fail(io, QStringLiteral("cannot restore \"%1\": %2").arg(name, plan.problem));
    if (dryRun) {
        writeLine(io.out, QStringLiteral("restoring %1 would change:").arg(name));
        for (const QString& effect : plan.effects)
            writeLine(io.out, QStringLiteral("  ") + effect);
        writeLine(io.out, QStringLiteral("nothing was changed (dry run)"));
        return ExitOk;
    }
    const ChangeOutcome outcome = restoreBackup(folder, pool, name);
    if (!outcome)
        return fail(io, outcome.message);
    writeLine(io.out, QStringLiteral("restored %1:").arg(name));
    for (const QString& effect : plan.effects)
        writeLine(io.out, QStringLiteral("  ") + effect);
    // An empty backupFolder leaves no folder to name, so the line is left out.
    if (!outcome.backupFolder.isEmpty())
        writeLine(io.out, QStringLiteral("what it replaced is in %1")
                              .arg(QDir::toNativeSeparators(outcome.backupFolder)));
    return ExitOk;
}

} // namespace tallomo::cli
