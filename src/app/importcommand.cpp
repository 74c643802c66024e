// tallomo import picks FILE [--race N] [--pool DIR] [--dry-run]

#include "commandline.h"

#include "core/datafiles.h"
#include "core/filecommit.h"
#include "core/loader.h"
#include "core/poolchanges.h"
#include "core/poollock.h"
#include "core/poolrules.h"
#include "exchange/picksimport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace tallomo::cli {

namespace {

QString raceCountText(int count) {
    if (count == 0)
        return QStringLiteral("no races");
    return count == 1 ? QStringLiteral("1 race") : QStringLiteral("%1 races").arg(count);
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

} // namespace

int runImport(const QStringList& args, CommandIo& io) {
    const ParsedArgs parsed = parseArgs(args, {QStringLiteral("--race"), QStringLiteral("--pool")},
                                        {QStringLiteral("--dry-run")});
    if (!parsed.error.isEmpty())
        return usageError(io, parsed.error);
    if (parsed.positional.isEmpty())
        return usageError(io, QStringLiteral("import needs what to import (picks)"));
    if (parsed.positional.first() != QStringLiteral("picks"))
        return usageError(io, QStringLiteral("unknown import %1").arg(parsed.positional.first()));
    if (parsed.positional.size() < 2)
        return usageError(io, QStringLiteral("import picks needs a FILE"));
    if (parsed.positional.size() > 2)
        return usageError(io, QStringLiteral("unexpected argument %1").arg(parsed.positional[2]));
    const int race = raceOption(parsed);
    if (race == -2)
        return usageError(io, QStringLiteral("--race needs a race number of 1 or more"));

    const bool dryRun = parsed.flags.contains(QStringLiteral("--dry-run"));
    const Result<std::unique_ptr<StoringPool>> opened =
        openStoringPool(poolDirOption(parsed, io), dryRun, QStringLiteral("imported"), io.err);
    if (!opened)
        return fail(io, opened.message);
    PoolFolder& folder = opened.value->folder;
    const std::unique_ptr<PoolData>& pool = opened.value->pool;
    // Without its drivers, races and members the file cannot be read.
    if (const QString refusal = unusableFileRefusal(folder, {}); !refusal.isEmpty())
        return fail(io, refusal);
    if (race >= pool->RaceCount)
        return fail(io, QStringLiteral("there is no race %1 (the schedule has %2)")
                            .arg(race + 1)
                            .arg(raceCountText(pool->RaceCount)));

    const QString path = QDir(io.workingDir).absoluteFilePath(parsed.positional[1]);
    const Result<QByteArray> file = readPicksFile(path);
    if (!file)
        return fail(
            io,
            QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.message));
    const PicksImport import = readPicksImport(file.value, *pool, race);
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
    if (const QString refusal = unusableFileRefusal(folder, import.changedPicks());
        !refusal.isEmpty())
        return fail(io, refusal);
    if (!dryRun) {
        const ChangeOutcome outcome = storePicksImport(folder, *pool, import);
        if (!outcome.ok)
            return fail(io, outcome.message);
    }
    writeLine(io.out, dryRun ? import.countText() +
                                   QStringLiteral(" checked: %1 would change; nothing was stored "
                                                  "(dry run)")
                                       .arg(import.changedPicks().size())
                             : import.importedText());
    return ExitOk;
}

} // namespace tallomo::cli
