#pragma once

// A small pool with results for two of its three races, for the exports and
// the command line: names with a comma and with markup, picks left empty,
// and ties that the speed breaks.

#include "core/poolrules.h"
#include "support/poolbuilder.h"

#include <memory>

namespace tallomo::test {

// Drivers "Ann Rook", "Bo Tarn", "Cy Vale", "Di Wren"; races "Harbor 200",
// "Mesa, Night 300", "Pine 400"; members "Alma Pruett", "<b>Mike</b>",
// "Nils Oduya". Places 1-4 score 100, 90, 80, 70, the rest nothing; half-way
// leader 7, lap leader 5, cars on the lead lap 3.
//   as of race 1: Alma 285, Mike 155, Nils 100
//   as of race 2: Mike 505 (155 + 350), Alma 460 (285 + 175), Nils 100 (100 + 0)
inline std::unique_ptr<PoolData> makeSharePool() {
    auto pool = makePool(4, 3, 3);
    PoolData& p = *pool;
    p.DriverName[0] = QStringLiteral("Ann Rook");
    p.DriverName[1] = QStringLiteral("Bo Tarn");
    p.DriverName[2] = QStringLiteral("Cy Vale");
    p.DriverName[3] = QStringLiteral("Di Wren");
    p.RaceName[0] = QStringLiteral("Harbor 200");
    p.RaceName[1] = QStringLiteral("Mesa, Night 300");
    p.RaceName[2] = QStringLiteral("Pine 400");
    p.MemberName[0] = QStringLiteral("Alma Pruett");
    p.MemberName[1] = QStringLiteral("<b>Mike</b>");
    p.MemberName[2] = QStringLiteral("Nils Oduya");
    p.PlacePoints = {100, 90, 80, 70, 0, 0, 0, 0, 0, 0, 0};
    p.HalfWayPoints = 7;
    p.LapLeaderPoints = 5;
    p.LeadLapPoints = 3;
    constexpr qint16 A = 0, B = 1, C = 2, D = 3;

    const auto result = [&](std::size_t r, std::array<qint16, 4> places, qint16 halfWay,
                            qint16 lapLeader, qint16 cars, double speed) {
        for (std::size_t i = 0; i < 4; ++i)
            p.ResultPlace[r][i] = places[i];
        p.ResultHalfWay[r] = halfWay;
        p.ResultLapLeader[r] = lapLeader;
        p.ResultLeadLap[r] = cars;
        p.ResultSpeed[r] = speed;
    };
    result(0, {A, B, C, D}, B, A, 12, 150.5);
    result(1, {C, A, B, D}, C, C, 20, 140);
    p.LastResultRace = 1;

    const qint16 none = NoDriver(p);
    const auto pick = [&](std::size_t r, std::size_t m, std::array<qint16, 4> places,
                          qint16 halfWay, qint16 lapLeader, qint16 cars, double speed) {
        for (std::size_t i = 0; i < 4; ++i)
            p.PredPlace[r][i][m] = places[i];
        p.PredHalfWay[r][m] = halfWay;
        p.PredLapLeader[r][m] = lapLeader;
        p.PredLeadLap[r][m] = cars;
        p.PredSpeed[r][m] = speed;
    };
    pick(0, 0, {A, B, C, A}, B, A, 12, 151);
    pick(1, 0, {C, B, A, D}, none, C, 0, 139.4);
    pick(0, 1, {B, A, C, D}, A, A, 11, 149);
    pick(1, 1, {C, A, B, D}, C, A, 20, 0);
    pick(0, 2, {A, none, none, none}, none, none, 0, 0);
    return pool;
}

} // namespace tallomo::test
