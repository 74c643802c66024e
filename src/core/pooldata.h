#pragma once

// The one shared record of pool data: drivers, schedule, members, scoring
// settings, official results, every member's predictions and the program's
// version text. Windows, reports and exports read it; only loading and the
// pool's changes (poolchanges.h) write it. Positions (indexes from 0) are the
// identities of drivers, races and members.

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <array>

namespace tallomo {

// Slots per dimension (the used range is one less for drivers and members).
constexpr int DriverSlots = 65; // 64 drivers plus the "(none)" entry
constexpr int MaxDrivers = 64;
constexpr int RaceSlots = 41; // races 0..39 carry data; slot 40 is for the standings only
constexpr int MaxRaces = 40;
constexpr int PlaceSlots = 11; // places 0..9 are scored; slot 10 is never used
constexpr int ScoredPlaces = 10;
constexpr int MemberSlots = 501; // 0..499; slot 500 is never used
constexpr int MaxMembers = 500;

constexpr qint16 FlagTrue = -1;
constexpr qint16 FlagFalse = 0;

template <typename T, int N> using Slots = std::array<T, N>;
template <typename T> using PerRace = std::array<T, RaceSlots>;
template <typename T> using PerPlace = std::array<T, PlaceSlots>;
template <typename T> using PerMember = std::array<T, MemberSlots>;

struct PoolData {
    // Driver list. The entry at DriverCount holds "(none)": that index means no driver.
    Slots<QString, DriverSlots> DriverName{};
    qint16 DriverCount = 0;

    // Race schedule.
    PerRace<QString> RaceName{};
    PerRace<QString> RaceDateText{};
    qint16 RaceCount = 0;
    QDate SeasonDate;

    // Pool members.
    PerMember<QString> MemberName{};
    qint16 MemberCount = 0;
    qint16 MemberLimit = MaxMembers;
    PerMember<QString> MemberFile{};
    qint16 DefaultMember = 0;

    // Scoring settings (0 switches a place or category off).
    PerPlace<qint32> PlacePoints{};
    qint32 HalfWayPoints = 0;
    qint32 LapLeaderPoints = 0;
    qint32 LeadLapPoints = 0;

    // Official results.
    PerRace<PerPlace<qint16>> ResultPlace{};
    PerRace<double> ResultSpeed{};
    PerRace<qint16> ResultHalfWay{};
    PerRace<qint16> ResultLapLeader{};
    PerRace<qint16> ResultLeadLap{};
    qint16 LastResultRace = 0;

    // Predictions, per race, place and member.
    PerRace<PerPlace<PerMember<qint16>>> PredPlace{};
    PerRace<PerMember<double>> PredSpeed{};
    PerRace<PerMember<qint16>> PredHalfWay{};
    PerRace<PerMember<qint16>> PredLapLeader{};
    PerRace<PerMember<qint16>> PredLeadLap{};

    // Run-time values.
    QString VersionText;
};

} // namespace tallomo
