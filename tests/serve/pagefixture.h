#pragma once

// A pool in its own folder with the picks page serving it on 127.0.0.1 (a
// free port), its clocks in the test's hands.

#include "core/pooldata.h"
#include "core/pooleditor.h"
#include "core/poolfolder.h"
#include "core/raceentry.h"
#include "serve/httpserver.h"
#include "serve/pickspage.h"

#include <QByteArray>
#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

namespace tallomo::test {

// The permission bits of a file (0600 ...), -1 when it is not there.
int fileMode(const QString& path);

struct PageFixture {
    // Six drivers, three races (Feb 18, 25 and Mar 3 1996), three members,
    // every category scoring; the clock stands at Feb 1 1996 10:00.
    // Through fs when given (a test's file system that fails on command).
    explicit PageFixture(const HttpLimits& limits = HttpLimits(),
                         std::shared_ptr<FileSystem> fs = nullptr);

    quint16 port() const { return http->port(); }
    QByteArray token(int member) const;
    QByteArray memberPath(int member) const { return "/p/" + token(member); }
    // The member's page for the race (1-based), as the browser gets it.
    QByteArray pageOf(int member, int race);
    // A whole valid form for the race: places, leaders, cars and speed as
    // given; the form and list values taken from the member's page.
    QByteArray formBody(int member, int race, const QList<int>& places, int halfWay, int lapLeader,
                        const QByteArray& cars, const QByteArray& speed);
    // The member's picks of the race as the pool's files hold them now.
    RaceEntry storedPicks(int member, int race) const;
    QByteArray fileBytes(const QString& name) const;

    QTemporaryDir dir;
    std::unique_ptr<PoolData> pool;
    std::unique_ptr<PoolFolder> folder;
    std::unique_ptr<PoolEditor> editor;
    QDateTime now;
    qint64 clockMs = 0;
    std::unique_ptr<PicksPage> page;
    std::unique_ptr<HttpServer> http;
};

// A race's entry: the six places, the leaders and the cars as given, speed
// 140, the other places "(none)" (driver 6 of six drivers).
RaceEntry entryOf(const QList<int>& places, int halfWay, int lapLeader, int cars);
// Stores a member's picks of a race as every window does: one announced change.
void storeMemberPicks(PageFixture& f, int member, int race, const RaceEntry& entry);
// Stores a race's results as the entry window does.
void storeResults(PageFixture& f, int race, const RaceEntry& entry);
// Race 1 raced: Member 1 has 460 points, Member 2 260, Member 3 (no picks) 0.
void raceTheFirstRace(PageFixture& f);

} // namespace tallomo::test
