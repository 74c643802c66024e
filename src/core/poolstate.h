#pragma once

// What the main window shows of the pool besides its buttons: the title and
// which of Picks, Results and Pool Standings are available. Start-up and every
// later change of the schedule or the member list derive them by these rules.

#include "pooldata.h"

#include <QString>

namespace tallomo {

class PoolFolder;

struct PoolCommandStates {
    QString title;
    bool picks = false;     // members and races to predict for
    bool results = false;   // races on the schedule
    bool standings = false; // at least one race has results

    friend bool operator==(const PoolCommandStates& a, const PoolCommandStates& b) {
        return a.title == b.title && a.picks == b.picks && a.results == b.results &&
               a.standings == b.standings;
    }
};

// The main window's title while no schedule is on file.
inline const QString DefaultTitle = QStringLiteral("Tallomo - Stock Car");

// The main window's season title for the given season date.
QString seasonTitle(const QDate& season);

// `scheduleOnFile` tells whether the pool's schedule comes from schedule.dat;
// without one the title keeps the program's plain name.
PoolCommandStates commandStates(const PoolData& pool, bool scheduleOnFile);

// Whether the folder holds a schedule.dat that start-up would read: a regular
// file that start-up did not find unusable.
bool scheduleStored(const PoolFolder& folder);

} // namespace tallomo
