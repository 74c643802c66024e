// tallomo export KIND [--race N] [--format csv|html] [--output FILE] [--delimiter ,|;|tab]
//                     [--decimal-comma] [--allow-pending] [--pool DIR]

#include "commandline.h"

#include "exchange/exports.h"
#include "exchange/outputfile.h"

#include <QDir>
#include <QLocale>

#include <memory>

namespace tallomo::cli {

namespace {
// Without --delimiter or --decimal-comma a CSV export is written as the
// Export window writes it: as spreadsheets in the user's locale read it
// (LC_ALL, LC_NUMERIC or LANG). Either option names the whole style
// instead, a comma and a decimal point unless it says otherwise. When the
// locale's style is not that one, standard error says which was used.
CsvStyle localeStyle(CommandIo& io) {
    const QLocale locale;
    const CsvStyle style = csvStyleForLocale(locale);
    // The notice goes to the error stream because the CSV itself may be going to standard output,
    // where an extra line would end up in the data. A locale whose style equals the default
    // `CsvStyle` prints nothing.
    if (!(style == CsvStyle{}))
        writeLine(io.err,
                  QStringLiteral("tallomo: as the locale %1 writes CSV: fields separated by "
                                 "\"%2\", numbers with a decimal %3 (--delimiter and "
                                 "--decimal-comma choose otherwise)")
                      .arg(locale.name(), csvDelimiterName(style.delimiter),
                           style.decimalComma ? QStringLiteral("comma") : QStringLiteral("point")));
    return style;
}
} // namespace

// Arguments are checked in full before the pool is loaded, and the export is built in memory
// before the output is written, so a failure at an earlier step leaves the output file untouched.
// Bad arguments end in `usageError`; trouble with the data or the files ends in `fail`.
int runExport(const QStringList& args, CommandIo& io) {
    // `links` has options of its own, so it has to be split off before the arguments are parsed
    // with the `export` options. It is recognised only as the first argument.
    if (!args.isEmpty() && args.first() == QStringLiteral("links"))
        return runExportLinks(args.mid(1), io);
    const ParsedArgs parsed = parseCommandArgs(QStringLiteral("export"), args);
    if (!parsed.error.isEmpty())
        return usageError(io, parsed.error);
    if (parsed.positional.isEmpty())
        return usageError(io, QStringLiteral("export needs a KIND"));
    if (parsed.positional.size() > 1)
        return usageError(io, QStringLiteral("unexpected argument %1").arg(parsed.positional[1]));
    const std::optional<ExportKind> kind = exportKindFromName(parsed.positional.first());
    if (!kind)
        return usageError(io, QStringLiteral("unknown export %1").arg(parsed.positional.first()));

    ExportRequest request;
    request.kind = *kind;
    if (parsed.options.contains(QStringLiteral("--race"))) {
        // `--race 3` becomes index 2. Without the option `request.race` keeps its default. A
        // number past the last race passes here, because the number of races is not known until
        // the pool is loaded.
        request.race = parseRaceNumber(parsed.options.value(QStringLiteral("--race")));
        if (request.race < 0)
            return usageError(io, QStringLiteral("--race needs a race number of 1 or more"));
    }
    // The match is exact, so `CSV` in capitals is refused.
    const QString format = parsed.options.value(QStringLiteral("--format"), QStringLiteral("csv"));
    if (format == QStringLiteral("csv"))
        request.format = ExportFormat::Csv;
    else if (format == QStringLiteral("html"))
        request.format = ExportFormat::Html;
    else
        return usageError(io, QStringLiteral("--format is csv or html, not %1").arg(format));
    if (!exportSupports(request.kind, request.format))
        return usageError(io, request.kind == ExportKind::EntryTemplate
                                  ? QStringLiteral("the entry template is written as csv only")
                                  : QStringLiteral("only the standings can be exported as html"));

    // What counts is that an option was given, not its value: `--delimiter ,` names the default
    // style and still keeps the locale from being used.
    const bool styleNamed = parsed.options.contains(QStringLiteral("--delimiter")) ||
                            parsed.flags.contains(QStringLiteral("--decimal-comma"));
    if (parsed.options.contains(QStringLiteral("--delimiter"))) {
        const QString name = parsed.options.value(QStringLiteral("--delimiter"));
        const std::optional<QChar> delimiter = csvDelimiterFromName(name);
        if (!delimiter)
            return usageError(io, QStringLiteral("--delimiter is , or ; or tab, not %1").arg(name));
        request.csv.delimiter = *delimiter;
    }
    // Each option leaves the other half of the style at its default: `--delimiter ;` alone gives
    // semicolons with a decimal point.
    request.csv.decimalComma = parsed.flags.contains(QStringLiteral("--decimal-comma"));
    // The delimiter is tested by its presence in the options, since a given comma could not be
    // told from the default in `request.csv`.
    if (request.format == ExportFormat::Html &&
        (parsed.options.contains(QStringLiteral("--delimiter")) || request.csv.decimalComma))
        return usageError(io, QStringLiteral("--delimiter and --decimal-comma are for csv"));

    // This replaces the whole style, so it must stay behind the `styleNamed` test. HTML is left
    // out because it would print the locale notice for an export that has no CSV in it.
    if (request.format == ExportFormat::Csv && !styleNamed)
        request.csv = localeStyle(io);

    QString dir = parsed.options.value(QStringLiteral("--pool"), io.workingDir);
    if (dir.isEmpty())
        dir = io.workingDir;
    // A relative folder is taken from `io.workingDir`, an absolute one stays as it is, and `..` is
    // folded away: `../b` from `/home/a` gives `/home/b`.
    dir = QDir::cleanPath(QDir(io.workingDir).absoluteFilePath(dir));
    // `outputOption` returns an empty path for standard output, so an empty file name has to be
    // refused first or it would silently print the export there.
    if (parsed.options.contains(QStringLiteral("--output")) &&
        parsed.options.value(QStringLiteral("--output")).isEmpty())
        return usageError(io, QStringLiteral("--output needs a file name (- for standard output)"));
    const QString output = outputOption(parsed, io);
    if (const Outcome outside = outputOutsidePool(dir, output); !outside)
        return fail(io, outside.message);

    auto pool = std::make_unique<PoolData>();
    // Loader messages go to the error stream, apart from the exported bytes. `--allow-pending`
    // accepts a pool whose last save was cut short, which is otherwise a failure.
    if (const Outcome loaded = loadPoolReadOnly(
            dir, *pool, io.err, parsed.flags.contains(QStringLiteral("--allow-pending")));
        !loaded)
        return fail(io, loaded.message);
    const auto standings = std::make_unique<StandingsCache>();
    const ExportResult result = makeExport(*pool, *standings, request);
    if (!result.ok)
        return fail(io, result.message);
    // An empty `output` sends the bytes to `io.out`.
    if (const Outcome written = writeOutput(io, output, result.bytes); !written)
        return fail(io, written.message);
    return ExitOk;
}

} // namespace tallomo::cli
