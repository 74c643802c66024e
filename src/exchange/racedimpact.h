#pragma once

// What storing a picks import would change in races that already have
// results: picks there rewrite standings that may have been shared, so the
// import asks first and says how much changes.

#include "core/pooldata.h"
#include "picksimport.h"

#include <QString>
#include <QVector>

namespace tallomo {

// What storing an import would change in races that already have results:
// picks there rewrite past standings.
struct RacedImpact {
    QVector<int> races;       // the raced races whose picks change, ascending
    int changedPicks = 0;     // rows that change picks in those races
    int changedStandings = 0; // members whose place or total changes in any raced race
    bool any() const { return !races.isEmpty(); }
    // "race 2 "Mesa 300" has results; the import changes 2 members' picks for it
    // and the standings of 3 members"
    QString text(const PoolData& pool) const;
};
RacedImpact racedImpact(const PoolData& pool, const PicksImport& import);

} // namespace tallomo
