#pragma once

// Applies an edited member list to the pool: the members file, the prediction
// files and memory change together, or not at all.
//
// Every member keeps its own predictions. A member that moved to another
// position has its prediction file rewritten for the new position; a position
// whose file does not belong to its new member loses that file; the file of a
// removed member is archived (X file) before it disappears. Nothing on disk
// or in memory changes when a write fails.

#include "core/datafiles.h"
#include "core/pooldata.h"

#include <QString>
#include <QVector>

namespace tallomo {

struct MemberListEntry {
    QString name;
    int origin = -1; // position the member held when editing began; -1 for a new member
};

// Writes members.dat and the prediction files for the new list, then stores
// names, count, default member, prediction file names and predictions in
// `pool`. On failure nothing is stored and every file is as it was.
WriteStatus applyMemberList(const QString& dir, PoolData& pool,
                            const QVector<MemberListEntry>& entries, int defaultMember);

} // namespace tallomo
