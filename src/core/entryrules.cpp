/*
 * Decides whether a race entry may be stored and words the reasons. judgeEntry drives it:
 * missingPicks and twicePicked inspect the entry against the pool's current points, the text
 * helpers turn what they find into sentences, and the entry path decides whether a finding
 * refuses, warns or is ignored. Nothing here changes the pool or the entry, so a verdict holds
 * only for the points and drivers it was worked out with.
 */
#include "entryrules.h"

#include "arrayindex.h"
#include "pickfields.h"
#include "poolrules.h"

namespace tallomo {

bool scoredPlace(const PoolData& pool, int place) {
    // The range test comes first, so callers may ask about a place past the end and get false
    // instead of an index out of bounds.
    return place >= 0 && place < ScoredPlaces && pool.PlacePoints[at(place)] > 0;
}

QStringList missingPicks(const PoolData& pool, const RaceEntry& entry) {
    QStringList missing;
    const auto unset = [&](int place) {
        return scoredPlace(pool, place) && !namesDriver(pool, entry.places[at(place)]);
    };
    for (int k = 0; k < ScoredPlaces; ++k) {
        if (!unset(k))
            continue;
        int last = k;
        // Ends at the last place at the latest, because unset() is false for ScoredPlaces.
        while (unset(last + 1))
            ++last;
        // With 2nd to 4th unset, k is 1 and last is 3: one item is added and the search resumes
        // after 4th. With only 2nd and 3rd unset, each turn of the loop names one.
        if (last - k >= 2) {
            missing << placeOrdinal(k) + QStringLiteral(" to ") + placeOrdinal(last);
            k = last;
        } else {
            missing << placeOrdinal(k);
        }
    }
    if (pool.HalfWayPoints > 0 && !namesDriver(pool, entry.halfWay))
        missing << pickCategory(PickCategory::HalfWay).caption;
    if (pool.LapLeaderPoints > 0 && !namesDriver(pool, entry.lapLeader))
        missing << pickCategory(PickCategory::LapLeader).caption;
    return missing;
}

std::optional<TwicePicked> twicePicked(const PoolData& pool, const RaceEntry& entry) {
    for (int k = 0; k < ScoredPlaces; ++k) {
        const qint16 driver = entry.places[at(k)];
        // Skipping unset picks keeps two blank places from counting as the same driver twice.
        if (!scoredPlace(pool, k) || !namesDriver(pool, driver))
            continue;
        for (int j = k + 1; j < ScoredPlaces; ++j)
            if (scoredPlace(pool, j) && entry.places[at(j)] == driver)
                return TwicePicked{driver, k, j};
    }
    return std::nullopt;
}

QString spokenList(const QStringList& items) {
    if (items.size() < 2)
        return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) +
           QStringLiteral(" and ") + items.last();
}

QString capitalised(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString missingPicksText(const QStringList& missing) {
    if (missing.isEmpty())
        return {};
    return QStringLiteral("Choose a driver for %1 to save.").arg(spokenList(missing));
}

QString twicePickedText(const PoolData& pool, const TwicePicked& twice, EntryPath path) {
    const QString& name = pool.DriverName[at(twice.driver)];
    const QString pattern = path == EntryPath::OfficialResult
                                ? QStringLiteral("%1 is in both %2 and %3.")
                                : QStringLiteral("%1 is picked for both %2 and %3.");
    // One arg() call fills all three markers at once, so a "%2" inside a driver's name is not
    // replaced.
    return pattern.arg(name, placeOrdinal(twice.first), placeOrdinal(twice.second));
}

EntryVerdict judgeEntry(const PoolData& pool, const RaceEntry& entry, EntryPath path) {
    EntryVerdict verdict;
    // The organiser may store a member's picks cleared: no pick at all says
    // the member made none for the race (Clear Picks, then Save).
    if (path == EntryPath::OrganiserPicks && entry == emptyEntry(pool))
        return verdict;
    // A file's blank cell is no pick, as the member left it on the form.
    const QStringList missing =
        path == EntryPath::ImportedPicks ? QStringList() : missingPicks(pool, entry);
    if (!missing.isEmpty())
        verdict.refusals << missingPicksText(missing);
    // Checked even when picks are missing, so a member can be told of both problems in one
    // verdict.
    const std::optional<TwicePicked> twice = twicePicked(pool, entry);
    if (!twice)
        return verdict;
    if (path == EntryPath::OfficialResult)
        verdict.refusals << QStringLiteral("%1 is in both %2 and %3 of the official result. A "
                                           "driver finishes in one place only: correct one of "
                                           "them before saving.")
                                .arg(pool.DriverName[at(twice->driver)], placeOrdinal(twice->first),
                                     placeOrdinal(twice->second));
    else if (path == EntryPath::MemberPicks)
        verdict.refusals << twicePickedText(pool, *twice, path);
    else
        verdict.warnings << twicePickedText(pool, *twice, path);
    return verdict;
}

} // namespace tallomo
