#pragma once

// What the window remembers of the picks page for a pool, in
// "picks-page.ini" beside its files: whether it was running, where it
// listened, when picks close and whether every member's picks show once a
// race closes, and whether members without picks are reminded by e-mail
// some hours before the close. A preference of the organiser's, not pool
// data: a missing or damaged file means the defaults (stopped, this machine
// only, port 8080, 12:00, every member's picks shown, no reminders).

#include "picksserver.h"

#include <QString>

namespace tallomo {

inline const QString PicksMemoryFileName = QStringLiteral("picks-page.ini");

struct PicksMemory {
    bool running = false;
    PicksServerOptions options;
    // Reminders by e-mail while the window's page runs, this many hours
    // before the close.
    bool remind = false;
    int remindHours = DefaultRemindHours;
    static constexpr int DefaultRemindHours = 2;
    static constexpr int MostRemindHours = 72;
};

PicksMemory recallPicksPage(const QString& poolDir);
// False when the file cannot be written (the page runs all the same).
bool rememberPicksPage(const QString& poolDir, const PicksMemory& memory);

} // namespace tallomo
