#pragma once

// Small named rules that recur wherever pool data is edited.

#include "pooldata.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tallomo {

// The counts as far as the arrays reach: a damaged file may store any count.
inline int raceSpan(const PoolData& pool) {
    return std::clamp<int>(pool.RaceCount, 0, MaxRaces);
}
inline int memberSpan(const PoolData& pool) {
    return std::clamp<int>(pool.MemberCount, 0, MaxMembers);
}
inline int driverSpan(const PoolData& pool) {
    return std::clamp<int>(pool.DriverCount, 0, MaxDrivers);
}

// The driver index that means "no driver": the count itself.
inline qint16 NoDriver(const PoolData& pool) {
    return pool.DriverCount;
}

// Whether a stored driver value names one of the pool's drivers; "(none)" and
// anything a damaged file left outside the list name nobody.
inline bool namesDriver(const PoolData& pool, qint16 driver) {
    return driver >= 0 && driver < pool.DriverCount && driver < MaxDrivers;
}

inline bool isTrue(qint16 flag) {
    return flag != FlagFalse;
}

// Narrowing to 16 bits saturates instead of wrapping.
inline qint16 saturate16(qint64 value) {
    if (value > std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    if (value < std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    return static_cast<qint16>(value);
}

// Rounds half to even and saturates to 16 bits; NaN gives 0.
inline qint16 roundToInt16(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 32767.0)
        return std::numeric_limits<qint16>::max();
    if (value <= -32768.0)
        return std::numeric_limits<qint16>::min();
    return static_cast<qint16>(std::nearbyint(value)); // default rounding mode: half to even
}

// Whether a name or race can be stored in the data files, which cannot hold a double quote.
inline bool storableText(const QString& text) {
    return !text.contains(QLatin1Char('"'));
}

// "00000012.PRD" for member 12.
QString memberFileName(int member);
// "X0000012.PRD" for member 12.
QString archiveFileName(int member);

// Stores "(none)" at the no-driver index.
void markNoDriver(PoolData& pool);

// Predictions of member m for races 0..39 back to "no pick": drivers NoDriver, speed and cars 0.
void resetPredictions(PoolData& pool, int member);
// Every race's official results back to "not entered".
void resetResults(PoolData& pool);

} // namespace tallomo
