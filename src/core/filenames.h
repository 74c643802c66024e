#pragma once

// The names of the pool's data files in its folder, for every part of the
// program that needs to name one without reading or writing it.

#include <QString>

namespace tallomo::files {

inline const QString Drivers = QStringLiteral("drivers.dat");
inline const QString Schedule = QStringLiteral("schedule.dat");
inline const QString Members = QStringLiteral("members.dat");
inline const QString Pool = QStringLiteral("pool.dat");
inline const QString Results = QStringLiteral("results.dat");

} // namespace tallomo::files
