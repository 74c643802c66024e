#pragma once

// What a race entry (a member's picks or a race's official result) must hold
// before it is stored, one rule for every way in: the entry window, the picks
// page and the picks import. Each way asks for its verdict by naming who
// keys the values, so where the ways differ the difference is a named rule
// here and not a habit of one window.

#include "pooldata.h"
#include "raceentry.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tallomo {

// Who puts a race entry into the pool.
enum class EntryPath {
    // The organiser keys a member's paper form in the entry window.
    OrganiserPicks,
    // A member saves their own picks on the picks page.
    MemberPicks,
    // A picks import stores the rows of a spreadsheet or an online form.
    ImportedPicks,
    // The organiser keys a race's official result.
    OfficialResult,
};

// A driver named for two scored places.
struct TwicePicked {
    qint16 driver = 0;
    int first = 0; // the two places, 0 for 1st
    int second = 0;
};

// A place is asked for, shown and scored while it has points.
bool scoredPlace(const PoolData& pool, int place);

// The scored categories without a driver, as a sentence names them: "1st to
// 10th" for three or more places in a row, then "Half Way Leader" and "Race
// Lap Leader" when they score.
QStringList missingPicks(const PoolData& pool, const RaceEntry& entry);
// The first driver named for two scored places, in place order.
std::optional<TwicePicked> twicePicked(const PoolData& pool, const RaceEntry& entry);

// "a", "a and b", "a, b and c".
QString spokenList(const QStringList& items);
// The text with its first letter in capitals, to start a sentence.
QString capitalised(QString text);

// What may be done with an entry.
struct EntryVerdict {
    // Why the entry cannot be stored, each a sentence; empty when it can.
    QStringList refusals;
    // Stored all the same, and said: "Cal Oakenfold is picked for both 2nd and 5th."
    QStringList warnings;
    bool storable() const { return refusals.isEmpty(); }
};

// The rules:
// - Complete: every scored place and leader names a driver. The entry window
//   and the picks page store only complete entries (the refusal names what is
//   missing: "Choose a driver for 10th to save."); the organiser may also
//   store a member's picks cleared, which says the member made none. An
//   import stores a row as the file gives it: a form tool lets a member leave
//   a place blank, a blank cell is no pick, and a column the file leaves out
//   keeps what is stored.
// - A driver in two places: an official result is refused (every member's
//   points for the race would be wrong), and so are a member's own picks on
//   the page, where the member can put it right at once. A paper form keyed by
//   the organiser, or a file's row, is stored as the member wrote it, with a
//   warning.
EntryVerdict judgeEntry(const PoolData& pool, const RaceEntry& entry, EntryPath path);

// "Choose a driver for 1st to 10th and Half Way Leader to save."; empty when nothing is missing.
QString missingPicksText(const QStringList& missing);
// "Cal Oakenfold is picked for both 2nd and 5th." (picks), "Cal Oakenfold is
// in both 2nd and 5th." (a result).
QString twicePickedText(const PoolData& pool, const TwicePicked& twice, EntryPath path);

} // namespace tallomo
