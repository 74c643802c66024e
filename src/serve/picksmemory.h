#pragma once

// What the window remembers of the picks page for a pool, in
// "picks-page.ini" beside its files: whether it was running, where it
// listened, when picks close and whether every member's picks show once a
// race closes. A preference of the organiser's, not pool
// data: a missing or damaged file means the defaults (stopped, this machine
// only, port 8080, 12:00, every member's picks shown).

#include "picksserver.h"

#include <QString>

namespace tallomo {

inline const QString PicksMemoryFileName = QStringLiteral("picks-page.ini");

struct PicksMemory {
    bool running = false;
    PicksServerOptions options;
};

PicksMemory recallPicksPage(const QString& poolDir);
// False when the file cannot be written (the page runs all the same).
bool rememberPicksPage(const QString& poolDir, const PicksMemory& memory);

} // namespace tallomo
