/*
 * Supplies the fixed wording for scored places and pick categories, and builds ordinals for
 * standings of any size. The place and category lookups return references into constant tables, so
 * callers share one copy, while standingOrdinal and pickColumnHeads build a new value on each
 * call.
 */
#include "pickfields.h"

#include "arrayindex.h"

namespace tallomo {

namespace {

const std::array<QString, ScoredPlaces> Ordinals = {
    QStringLiteral("1st"), QStringLiteral("2nd"), QStringLiteral("3rd"), QStringLiteral("4th"),
    QStringLiteral("5th"), QStringLiteral("6th"), QStringLiteral("7th"), QStringLiteral("8th"),
    QStringLiteral("9th"), QStringLiteral("10th")};

const std::array<QString, ScoredPlaces> OrdinalWords = {
    QStringLiteral("first"),   QStringLiteral("second"), QStringLiteral("third"),
    QStringLiteral("fourth"),  QStringLiteral("fifth"),  QStringLiteral("sixth"),
    QStringLiteral("seventh"), QStringLiteral("eighth"), QStringLiteral("ninth"),
    QStringLiteral("tenth")};

// Rows are found by the numeric value of PickCategory, so their order must follow that enum. The
// third text of each row is padded to 23 characters so that what follows lines up.
const std::array<PickCategoryNames, PickCategoryCount> Categories = {{
    {QStringLiteral("Half Way Leader"), QStringLiteral("Half-Way Leader Points"),
     QStringLiteral("Half Way Leader:       "), QStringLiteral("1/2")},
    {QStringLiteral("Race Lap Leader"), QStringLiteral("Race Lap Leader Points"),
     QStringLiteral("Race Lap Leader:       "), QStringLiteral("LAP")},
    {QStringLiteral("Cars In Lead Lap"), QStringLiteral("Number Of Cars In Lead Lap Points"),
     QStringLiteral("# Of Cars On Lead Lap: "), QStringLiteral("CAR")},
    {QStringLiteral("Ave. Winning Speed"), QString(), QStringLiteral("Ave. Winning Speed   : "),
     QStringLiteral("MPH")},
}};

} // namespace

// Padded to ten characters, the length of "10th Place".
const std::array<QString, ScoredPlaces> PlaceLabel = {
    QStringLiteral("1st Place "), QStringLiteral("2nd Place "), QStringLiteral("3rd Place "),
    QStringLiteral("4th Place "), QStringLiteral("5th Place "), QStringLiteral("6th Place "),
    QStringLiteral("7th Place "), QStringLiteral("8th Place "), QStringLiteral("9th Place "),
    QStringLiteral("10th Place")};

QString standingOrdinal(int place) {
    const int lastTwo = place % 100;
    const int last = place % 10;
    const char* suffix = "th";
    // 11, 12 and 13 keep "th" whatever their last digit, in every hundred: 112 gives "112th", but
    // 22 gives "22nd".
    if (lastTwo < 11 || lastTwo > 13)
        suffix = last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
    return QString::number(place) + QLatin1String(suffix);
}

// Counts from 0, unlike standingOrdinal: 0 gives "1st" here, and place must stay below
// ScoredPlaces.
const QString& placeOrdinal(int place) {
    return Ordinals[at(place)];
}

const QString& placeOrdinalWord(int place) {
    return OrdinalWords[at(place)];
}

const PickCategoryNames& pickCategory(PickCategory category) {
    return Categories[static_cast<size_t>(category)];
}

const std::array<PickCategoryNames, PickCategoryCount>& pickCategories() {
    return Categories;
}

// Places come first, then the categories in table order, so category c heads column ScoredPlaces +
// c.
QStringList pickColumnHeads() {
    QStringList heads(Ordinals.begin(), Ordinals.end());
    for (const PickCategoryNames& category : Categories)
        heads << category.caption;
    return heads;
}

} // namespace tallomo
