#pragma once

// Reads members' picks from a CSV file, as the picks export writes it or as
// a spreadsheet or an online form gives it back, and checks every row
// against the pool before anything is stored.
//
// Columns are found by their header in any order, case and spacing ignored,
// also as an online form's grid names them ("Top ten [1st]") and with a unit
// after the name ("Average winning speed (mph)"). Columns that are not
// recognised and hold no pick (a time stamp, an e-mail address) are skipped
// and listed; one whose heading looks like a pick but is not one Tallomo
// reads is a problem unless the caller says to ignore it. A pick column the
// file lacks keeps what is stored. A file without a Race column takes the
// race given by the caller. A text cell written with a leading ' (as the
// exports guard text from spreadsheets' formulas) is read without it.
//
// Members and races are found by name (a race also by its number, 1 for the
// first race). Drivers are found by name: the exact name first, then the
// name ignoring case, accents and spacing, then a unique surname. A name
// that fits several drivers, or none, is a problem naming the line, the
// column and the candidates.

#include "core/outcome.h"
#include "core/poolchanges.h"
#include "core/pooldata.h"
#include "core/pooleditor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tallomo {

// One record of the file, matched against the pool.
struct ImportRow {
    int line = 0;               // where the record starts in the file, from 1
    int member = -1;            // member position, -1 when it could not be found
    int race = -1;              // race position, -1 when it could not be found
    QString memberText;         // the member as the file names it
    RaceEntry picks;            // what would be stored (valid when problems is empty)
    RaceEntry stored;           // what is stored now (valid when member and race are found)
    QStringList problems;       // full messages: "line 7, column "3rd": ..."
    QStringList changes;        // "3rd: Rollo Vantassel (was Mira Dubecq)", in column order
    bool replacesPicks = false; // the stored picks were not empty and change
    // Stored all the same, and said: "No driver is picked for 10th."
    QStringList warnings;

    bool good() const { return problems.isEmpty(); }
    bool changed() const { return good() && picks != stored; }
};

// How a column of the file is read.
enum class ColumnUse {
    Read,    // a column of the member, the race or a pick
    Ignored, // the caller asked to skip it
    Skipped, // not recognised and not a pick (a time stamp, an e-mail address)
    Refused, // looks like a pick, but is none that Tallomo reads: a problem
};

struct ImportColumn {
    QString heading; // as the file's header gives it, trimmed
    ColumnUse use = ColumnUse::Read;
};

struct PicksImport {
    // Problems of the file as a whole (unreadable, header), before any row's.
    QStringList fileProblems;
    // Every column of the header, in the file's order.
    QVector<ImportColumn> columns;
    QVector<ImportRow> rows;
    // Whether the header has a Race column (otherwise the caller gives the race).
    bool hasRaceColumn = false;

    // Every problem, file first, then row by row in line order.
    QStringList problems() const;
    bool good() const { return problems().isEmpty() && !rows.isEmpty(); }
    // "line 4: Ada Quill, race 2: No driver is picked for 10th.", row by row.
    QStringList warnings() const;
    // The rows whose picks differ from what is stored, ready for the commit.
    QVector<RacePicks> changedPicks() const;
    // The races the rows are for, ascending, as positions.
    QVector<int> races() const;
    // "12 members' picks for race 5", "24 picks of 12 members for races 4-5".
    QString countText() const;
    // After storing: "12 members' picks for race 5 imported", with how many
    // of them were stored already when not all changed.
    QString importedText() const;
    // The headings of the columns not read, skipped or ignored, in file order.
    QStringList ignoredColumns() const;
    // "columns ignored: "Timestamp", "Email"", or empty when every column was read.
    QString ignoredText() const;
};

// Whether a heading names a pick in words Tallomo does not read: an ordinal,
// a number with "#" or ".", or place, position, winner, leader, lap, cars,
// speed, mph.
bool looksLikePickHeading(const QString& heading);

// The largest picks file read: a whole season of 500 members is about 5 MB.
constexpr qint64 MaxPicksFileBytes = 32 * 1024 * 1024;

// Reads a picks file. Only a regular file of at most MaxPicksFileBytes is
// opened, so that a device, a pipe or a huge file can neither block nor
// exhaust memory; otherwise the message gives the reason.
Result<QByteArray> readPicksFile(const QString& path);

// Checks the file's bytes against the pool. `race` is the race position for
// rows that name none (no Race column, or an empty field); -1 when the
// caller gives none. A row naming another race than `race` is a problem.
// The columns whose headings `ignore` names (case ignored) are not read; a
// name that is no heading of the file is a problem.
PicksImport readPicksImport(const QByteArray& bytes, const PoolData& pool, int race = -1,
                            const QStringList& ignore = {});

// Stores every changed row in one commit. Nothing is stored when any row has
// a problem; nothing is written when no row changes anything.
ChangeOutcome storePicksImport(PoolFolder& folder, PoolData& pool, const PicksImport& import);
// The same through the pool's editor (the import window).
ChangeOutcome storePicksImport(PoolEditor& changes, const PicksImport& import);

// The member each typed name names, matched as the Member column of a picks
// import is (exactly, then with case, accents and spacing ignored): the
// position, or -1 with the reason ("no member named "X" (did you mean "Y"?)",
// "2 members are named "X"").
struct MemberLookup {
    int member = -1;
    QString problem;
};
QVector<MemberLookup> findMembers(const PoolData& pool, const QStringList& typed);

// Text matching for names typed by people: NFD-decomposed with the accents
// dropped, case-folded, blanks collapsed. "Zoë  Ávila" and "zoe avila" match.
QString foldedName(const QString& name);

// Levenshtein distance between two texts.
int editDistance(const QString& a, const QString& b);

} // namespace tallomo
