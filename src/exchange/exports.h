#pragma once

// What the pool can be shared as: the standings, the picks, the official
// results and the schedule as CSV, and the standings as one self-contained
// HTML page with the season chart. The figures are the standings table's
// own, shown as the standings window and the printed standings show them.
// Exports only read the pool (and build the standings when out of date).

#include "core/outcome.h"
#include "core/pooldata.h"
#include "csv.h"
#include "scoring/standingscache.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace tallomo {

// EntryTemplate: the picks header and one empty row per member for one race.
enum class ExportKind { Standings, Picks, Results, Schedule, EntryTemplate };
enum class ExportFormat { Csv, Html };

// "standings", "picks", "results", "schedule", "entry-template".
QString exportKindName(ExportKind kind);
std::optional<ExportKind> exportKindFromName(const QString& name);
// Whether the kind can be written in the format (HTML is the standings page).
bool exportSupports(ExportKind kind, ExportFormat format);
// A file name to offer: "standings.csv", "standings.html", ...
QString defaultExportFileName(ExportKind kind, ExportFormat format);

struct ExportRequest {
    ExportRequest() = default;
    ExportRequest(ExportKind kind_, int race_ = -1, ExportFormat format_ = ExportFormat::Csv,
                  const CsvStyle& csv_ = {})
        : kind(kind_)
        , race(race_)
        , format(format_)
        , csv(csv_) {}

    ExportKind kind = ExportKind::Standings;
    // Race index from 0; -1 for the default (the last race with results for
    // the standings, the race members pick next for the entry template, every
    // race for the others).
    int race = -1;
    ExportFormat format = ExportFormat::Csv;
    // Delimiter and decimal separator of a CSV export.
    CsvStyle csv;
};

// The message is one line, when not ok.
struct [[nodiscard]] ExportResult : Outcome {
    QByteArray bytes;
};

// Checks the request against the pool and writes the export into memory.
ExportResult makeExport(const PoolData& pool, StandingsCache& standings,
                        const ExportRequest& request);

// The single exports. The standings ones need a built table and a race
// 0..LastResultRace; the others take -1 for every race.
QByteArray standingsCsv(const PoolData& pool, const StandingsCache& standings, int race,
                        const CsvStyle& style = {});
QByteArray standingsHtml(const PoolData& pool, StandingsCache& standings, int race);
// What the standings page's <style> element holds, for a Content-Security-Policy hash.
QString standingsHtmlStyle();
QByteArray picksCsv(const PoolData& pool, int race, const CsvStyle& style = {});
QByteArray resultsCsv(const PoolData& pool, int race, const CsvStyle& style = {});
QByteArray scheduleCsv(const PoolData& pool, int race, const CsvStyle& style = {});

// The results file's header row (the picks file's is picksHeader() of
// entrytemplate.h), shared with anything that reads these files back.
QStringList resultsHeader();

} // namespace tallomo
