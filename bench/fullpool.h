#pragma once

// The benchmark's pool: every capacity filled (64 drivers, 40 races, 500
// members) with varied picks, speeds and results for all 40 races, and the
// writer that puts every one of its data files in a folder.

#include "core/pooldata.h"

#include <QString>

#include <functional>

#include <memory>

namespace tallomo::bench {

std::unique_ptr<PoolData> fullPool();

// Writes every data file of the pool into dir; false (with the failed file's
// message on stderr) when one could not be written.
bool writeAll(const QString& dir, const PoolData& pool);

// The median of runs timings of work, each after prepare (not timed), in ms.
double medianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& work);

} // namespace tallomo::bench
