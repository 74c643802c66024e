/*
 * Measures by trial how far an import reaches into races with results. racedImpact selects the
 * changed rows for those races, stores the import's changes in a copy of the pool, builds
 * standings for both and counts the members who differ. Without such rows it returns before
 * copying anything, leaving races empty. text words the figures as one sentence and needs at least
 * one race, so any() must hold first.
 */
#include "racedimpact.h"

#include "core/arrayindex.h"
#include "core/poolrules.h"
#include "core/raceentry.h"
#include "scoring/standings.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace tallomo {

namespace {
QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}
} // namespace

QString RacedImpact::text(const PoolData& pool) const {
    QStringList named;
    for (int race : races)
        named.append(QStringLiteral("%1 %2").arg(race + 1).arg(quoted(pool.RaceName[at(race)])));
    const QString which =
        races.size() == 1
            ? QStringLiteral("race %1 has").arg(named.front())
            : QStringLiteral("races %1 and %2 have")
                  .arg(named.mid(0, named.size() - 1).join(QStringLiteral(", ")), named.back());
    const QString standings =
        changedStandings == 0 ? QStringLiteral("no member's standings")
        : changedStandings == 1
            ? QStringLiteral("the standings of 1 member")
            : QStringLiteral("the standings of %1 members").arg(changedStandings);
    // One arg call fills the places together, so a "%2" inside a race name stays as text.
    return QStringLiteral("%1 results; the import changes %2 %3 picks for %4 and %5")
        .arg(which, QString::number(changedPicks),
             changedPicks == 1 ? QStringLiteral("member's") : QStringLiteral("members'"),
             races.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"), standings);
}

RacedImpact racedImpact(const PoolData& pool, const PicksImport& import) {
    RacedImpact impact;
    // The last race position that counts: results up to 6 with a span of 5 give 4.
    const int raced = std::min<int>(pool.LastResultRace, raceSpan(pool) - 1);
    const QVector<RacePicks> picks = import.changedPicks();
    for (const RacePicks& pick : picks) {
        if (pick.race > raced)
            continue;
        ++impact.changedPicks;
        if (!impact.races.contains(pick.race))
            impact.races.append(pick.race);
    }
    if (!impact.any())
        return impact;
    std::sort(impact.races.begin(), impact.races.end());
    // The standings before and after, compared member by member from the
    // first race whose picks change.
    auto changed = std::make_unique<PoolData>(pool);
    // Picks for later races are stored as well, but the comparison below stops at raced.
    for (const RacePicks& pick : picks)
        storePrediction(*changed, pick.race, pick.member, pick.picks);
    auto before = std::make_unique<StandingsCache>();
    auto after = std::make_unique<StandingsCache>();
    BuildStandings(pool, *before);
    BuildStandings(*changed, *after);
    const int members = memberSpan(pool);
    std::vector<bool> moved(at(members), false);
    for (int r = impact.races.front(); r <= raced; ++r) {
        // A member without a row before keeps place -1, which equals no k, so a row after counts
        // as a change.
        std::vector<std::pair<int, double>> was(at(members), {-1, 0.0});
        for (int k = 0; k < members; ++k) {
            const StandingRow& row = before->StandingTable[at(r)][at(k)];
            if (row.Member >= 0 && row.Member < members)
                was[at(row.Member)] = {k, row.TotalPoints};
        }
        for (int k = 0; k < members; ++k) {
            // Members whose own picks stay can count too: one overtaken goes from {0, 50} to {1,
            // 50}. The flag counts a member once, however many races differ.
            const StandingRow& row = after->StandingTable[at(r)][at(k)];
            if (row.Member >= 0 && row.Member < members &&
                was[at(row.Member)] != std::make_pair(k, row.TotalPoints))
                moved[at(row.Member)] = true;
        }
    }
    impact.changedStandings = static_cast<int>(std::count(moved.begin(), moved.end(), true));
    return impact;
}

} // namespace tallomo
