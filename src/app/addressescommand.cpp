// tallomo import addresses FILE [--pool DIR]

#include "commandline.h"

#include "core/poolchanges.h"
#include "exchange/addressesimport.h"
#include "exchange/picksimport.h"

#include <QDir>

namespace tallomo::cli {

// Options are judged under the key "addresses", which only the "*" entry of the Options table
// fits: --pool is accepted, while --dry-run is an unknown option. The pool is opened before FILE
// is read, because the rows are read against the loaded pool.
int runImportAddresses(const QStringList& args, CommandIo& io) {
    const ParsedArgs parsed = parseCommandArgs(QStringLiteral("addresses"), args);
    if (!parsed.error.isEmpty())
        return usageError(io, parsed.error);
    if (parsed.positional.isEmpty())
        return usageError(io, QStringLiteral("import addresses needs a FILE"));
    if (parsed.positional.size() > 1)
        return usageError(io, QStringLiteral("unexpected argument %1").arg(parsed.positional[1]));
    const Result<std::unique_ptr<StoringPool>> opened =
        openStoringPool(poolDirOption(parsed, io), false, QStringLiteral("imported"), io.err);
    if (!opened)
        return fail(io, opened.message);
    // Refers into opened.value, which must outlive every use of it; the pool lock is a member of
    // that same object.
    StoringPool& storing = *opened.value;
    if (storing.folder.unusableFiles().contains(files::Members))
        return fail(io, QStringLiteral("%1 exists but cannot be used; nothing was imported")
                            .arg(files::Members));
    // A relative FILE counts from io.workingDir; an absolute one is kept as it is.
    const QString path = QDir(io.workingDir).absoluteFilePath(parsed.positional.first());
    const Result<QByteArray> file = readPicksFile(path);
    if (!file)
        return fail(
            io,
            QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.message));
    const AddressesImport import = readAddressesImport(file.value, *storing.pool);
    // One problem is enough to store nothing. All of them are printed before giving up, so that
    // one run shows everything there is to correct in the file.
    if (!import.problems.isEmpty()) {
        for (const QString& problem : import.problems)
            writeLine(io.err, problem);
        writeLine(
            io.err,
            import.problems.size() == 1
                ? QStringLiteral("1 problem: nothing was imported")
                : QStringLiteral("%1 problems: nothing was imported").arg(import.problems.size()));
        return ExitFailed;
    }
    const ChangeOutcome stored =
        saveMemberAddresses(storing.folder, *storing.pool, import.addresses);
    if (!stored)
        return fail(io, stored.message);
    writeLine(io.out, import.importedText());
    return ExitOk;
}

} // namespace tallomo::cli
