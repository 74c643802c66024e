#pragma once

// The names of a race entry's fields (the ten places and the four other
// categories), one table for every window, report, export and import. A
// report or dialog that prints a field differently by design finds its own
// form here too, so a caption is spelled once.

#include "pooldata.h"

#include <QString>
#include <QStringList>

#include <array>

namespace tallomo {

// The ordinal of place 0..9: "1st" .. "10th" (the entry window's captions and
// the CSV column heads).
const QString& placeOrdinal(int place);
// The ordinal of any place in the standings, from 1: "1st", "12th", "22nd".
QString standingOrdinal(int place);
// The ordinal as a word: "first" .. "tenth" (accepted as an import header).
const QString& placeOrdinalWord(int place);
// The printed reports' labels of the places, 10 characters each: "1st Place "
// .. "10th Place".
extern const std::array<QString, ScoredPlaces> PlaceLabel;

// The four categories after the places, in file order.
enum class PickCategory { HalfWay, LapLeader, LeadLap, Speed };
constexpr int PickCategoryCount = 4;

struct PickCategoryNames {
    // The entry window's caption, the CSV column head and the import's name
    // of the field: "Half Way Leader".
    QString caption;
    // The scoring settings dialog's caption ("Half-Way Leader Points"); empty
    // for the speed, which scores no points.
    QString pointsCaption;
    // The label the entry form and results listing print before the value,
    // padded to the width of the longest: "Half Way Leader:       ".
    QString printedLabel;
    // The predictions listing's three-letter column head: "1/2".
    QString listingHead;
};

const PickCategoryNames& pickCategory(PickCategory category);
// The CSV column heads of a race entry's fields: "1st" .. "10th", then each
// category's caption.
QStringList pickColumnHeads();
// All four, in file order.
const std::array<PickCategoryNames, PickCategoryCount>& pickCategories();

} // namespace tallomo
