// tallomo import picks FILE [--race N] [--pool DIR] [--dry-run]

#include "commandline.h"

#include "core/datafiles.h"
#include "core/poolchanges.h"
#include "exchange/picksimport.h"

#include <QDir>
#include <QFile>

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

    const QString dir = poolDirOption(parsed, io);
    const bool dryRun = parsed.flags.contains(QStringLiteral("--dry-run"));
    int status = ExitOk;
    const std::unique_ptr<StoringPool> opened =
        openStoringPool(dir, dryRun, QStringLiteral("imported"), io, status);
    if (!opened)
        return status;
    PoolFolder& folder = opened->folder;
    const std::unique_ptr<PoolData>& pool = opened->pool;
    if (race >= pool->RaceCount)
        return fail(io, QStringLiteral("there is no race %1 (the schedule has %2)")
                            .arg(race + 1)
                            .arg(raceCountText(pool->RaceCount)));

    const QString path = QDir(io.workingDir).absoluteFilePath(parsed.positional[1]);
    QByteArray bytes;
    QString reason;
    if (!readPicksFile(path, bytes, reason))
        return fail(
            io, QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(path), reason));
    const PicksImport import = readPicksImport(bytes, *pool, race);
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
