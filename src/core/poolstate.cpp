/*
 * Derives the main window's title and available commands from the pool's counts, its last race
 * with results and whether a schedule is stored.
 */
#include "poolstate.h"

#include "datafiles.h"
#include "platform/textformat.h"
#include "poolchanges.h"

#include <QDir>
#include <QFileInfo>

namespace tallomo {

QString seasonTitle(const QDate& season) {
    return DefaultTitle + QStringLiteral(" (") + formatDate(season, QStringLiteral("yyyy")) +
           QStringLiteral(" Season)");
}

PoolCommandStates commandStates(const PoolData& pool, bool scheduleOnFile) {
    PoolCommandStates states;
    states.title = scheduleOnFile ? seasonTitle(pool.SeasonDate) : DefaultTitle;
    states.picks = pool.MemberCount > 0 && pool.RaceCount > 0;
    states.results = pool.RaceCount > 0;
    states.standings = pool.LastResultRace != -1;
    return states;
}

bool scheduleStored(const PoolFolder& folder) {
    // A file start-up found unusable counts as absent even though it is still on disk, so the
    // title stays plain.
    if (folder.unusableFiles().contains(files::Schedule))
        return false;
    return QFileInfo(QDir(folder.dir()).filePath(files::Schedule)).isFile();
}

} // namespace tallomo
