#pragma once

// The benchmark's pool: every capacity filled (64 drivers, 40 races, 500
// members) with varied picks, speeds and results for all 40 races, and the
// writer that puts every one of its data files in a folder.

#include "core/pooldata.h"

#include <QString>

#include <functional>

#include <memory>
#include <vector>

namespace tallomo::bench {

std::unique_ptr<PoolData> fullPool();
// The same pool with only its first `members` members, for the growth figures.
std::unique_ptr<PoolData> poolOfMembers(int members);

// The growth exponent k of times measured over sizes: the slope of the
// least-squares line through (log size, log time); 1 grows with the pool.
double growthExponent(const std::vector<int>& sizes, const std::vector<double>& times);
// "growth: NAME k=K (50: T ms, 100: T ms, ...)".
void printGrowth(const char* name, const std::vector<int>& sizes, const std::vector<double>& times);

// Replaces dir/name with bytes as one commit; false (with the message on
// stderr) when it could not be written.
bool writeFile(const QString& dir, const QString& name, const QByteArray& bytes);
// Writes every data file of the pool into dir, each as its own commit; false
// (with the failed file's message on stderr) when one could not be written.
bool writeAll(const QString& dir, const PoolData& pool);

// Timings in milliseconds: the first run (cold caches, first use of fonts
// and styles) apart, and the median, minimum and maximum of all runs.
struct Timing {
    double first = 0;
    double median = 0;
    double min = 0;
    double max = 0;
};

// Times `runs` runs of work, each after prepare (not timed).
Timing timeRuns(int runs, const std::function<void()>& prepare, const std::function<void()>& work);
// Several works timed in turn, one run of each after the other, so that a
// figure and the floor it is compared with meet the same moments of the
// machine: a slower spell slows both.
struct TimedWork {
    std::function<void()> prepare;
    std::function<void()> work;
};
std::vector<Timing> timeInTurn(int runs, const std::vector<TimedWork>& works);
// The median of the runs only.
double medianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& work);

// One figure's line: "NAME: MEDIAN ms (min X, max Y)".
void printFigure(const char* name, const Timing& timing);

} // namespace tallomo::bench
