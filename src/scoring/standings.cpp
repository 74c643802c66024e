#include "standings.h"

#include "core/arrayindex.h"
#include "core/poolrules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace tallomo {

namespace {
// The last race that is scored, kept inside the race slots whatever was stored.
int lastScoredRace(const PoolData& pool) {
    return std::min<int>(pool.LastResultRace, MaxRaces - 1);
}

// Adds points to a row: the race points as a 32-bit sum stored back into 16 bits.
void award(StandingRow& row, qint32 points) {
    row.RacePoints = saturate16(static_cast<qint64>(row.RacePoints) + points);
    row.TotalPoints += points;
}

// A pick earns its points only when it names a driver and that driver is the
// official one: "(none)" on either side means "not entered", never a match.
bool sameDriver(const PoolData& pool, qint16 pick, qint16 official) {
    return namesDriver(pool, pick) && pick == official;
}

// Cars on the lead lap: 0 is "not entered" and never matches.
bool sameCarCount(qint16 pick, qint16 official) {
    return pick > 0 && pick == official;
}
} // namespace

qint16 speedDiff(double actual, double predicted) {
    return roundToInt16(actual - predicted);
}

bool standsAbove(double totalA, qint16 diffA, double totalB, qint16 diffB) {
    if (totalA != totalB)
        return totalA > totalB;
    const bool underA = diffA >= 0;
    const bool underB = diffB >= 0;
    if (underA != underB)
        return underA; // not predicting too high beats predicting too high
    if (underA)
        return diffA < diffB; // closer from below
    return diffA > diffB;     // both over: the smaller magnitude is the larger value
}

void ComputeStandings(const PoolData& pool, StandingsCache& standings) {
    const int members = pool.MemberCount;
    const int last = lastScoredRace(pool);
    for (int r = 0; r <= last + 1 && r < RaceSlots; ++r) {
        auto& rows = standings.StandingTable[at(r)];
        for (int m = 0; m < members; ++m)
            rows[at(m)] = StandingRow{static_cast<qint16>(m), 0, static_cast<qint16>(m), 0};
    }
    for (int r = 0; r <= last; ++r) {
        if (r > 0) {
            for (int m = 0; m < members; ++m)
                standings.StandingTable[at(r)][at(m)].TotalPoints =
                    standings.StandingTable[at(r - 1)][at(m)].TotalPoints;
        }
        ScoreRace(pool, standings, static_cast<qint16>(r));
    }
}

void ScoreRace(const PoolData& pool, StandingsCache& standings, qint16 race) {
    if (race < 0 || race >= MaxRaces)
        return;
    const auto r = at(race);
    for (int member = 0; member < pool.MemberCount; ++member) {
        const auto m = at(member);
        StandingRow& row = standings.StandingTable[r][m];
        for (size_t p = 0; p < ScoredPlaces; ++p) {
            if (sameDriver(pool, pool.PredPlace[r][p][m], pool.ResultPlace[r][p]))
                award(row, pool.PlacePoints[p]);
        }
        if (sameDriver(pool, pool.PredHalfWay[r][m], pool.ResultHalfWay[r]))
            award(row, pool.HalfWayPoints);
        if (sameDriver(pool, pool.PredLapLeader[r][m], pool.ResultLapLeader[r]))
            award(row, pool.LapLeaderPoints);
        if (sameCarCount(pool.PredLeadLap[r][m], pool.ResultLeadLap[r]))
            award(row, pool.LeadLapPoints);
    }
}

namespace {

// Where a row stands: its total, then the speed rule as one rising score
// (every member not over the actual speed, difference 0 or more, above every
// member over it; closer is higher in both). Rows with equal keys are equal
// in both total and speed difference.
struct RankKey {
    double total = 0;
    qint32 speed = 0;
};

qint32 speedScore(qint16 diff) {
    return diff >= 0 ? 100000 + (32767 - diff) : 32768 + diff;
}

bool better(const RankKey& a, const RankKey& b) {
    return a.total != b.total ? a.total > b.total : a.speed > b.speed;
}

constexpr int PositionBits = 9;                    // row positions 0..499
constexpr int ScoreBits = 18;                      // speed scores 0..132767
constexpr double PackedTotalLimit = 34359738368.0; // 2^35: totals that fit the packed key

// Sorts the row positions best first, equal rows in their present order, as
// one integer each: the total, the speed score and the position reversed,
// so that a plain descending sort of integers gives the order. Only whole
// totals of a moderate size fit; false otherwise.
bool sortPacked(const std::vector<RankKey>& keys, std::vector<int>& sorted) {
    const int count = static_cast<int>(keys.size());
    constexpr int LastPosition = (1 << PositionBits) - 1;
    if (count > LastPosition + 1)
        return false;
    std::vector<qint64> packed(keys.size());
    for (int k = 0; k < count; ++k) {
        const RankKey& key = keys[static_cast<size_t>(k)];
        if (!(std::fabs(key.total) < PackedTotalLimit) || key.total != std::floor(key.total))
            return false;
        const qint64 rank = static_cast<qint64>(key.total) * (qint64(1) << ScoreBits) + key.speed;
        packed[static_cast<size_t>(k)] = rank * (qint64(1) << PositionBits) + (LastPosition - k);
    }
    // A radix sort of the distances below the highest key, a byte at a time
    // over the bytes in which the keys differ: linear in the rows.
    const qint64 highest = *std::max_element(packed.begin(), packed.end());
    const qint64 lowest = *std::min_element(packed.begin(), packed.end());
    std::vector<quint64> below(packed.size());
    for (size_t k = 0; k < packed.size(); ++k)
        below[k] = static_cast<quint64>(highest - packed[k]);
    std::vector<quint64> spare(packed.size());
    const auto spread = static_cast<quint64>(highest - lowest);
    for (int shift = 0; shift < 64 && (spread >> shift) != 0; shift += 8) {
        std::array<int, 257> start{};
        for (const quint64 v : below)
            ++start[((v >> shift) & 0xFF) + 1];
        for (size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        for (const quint64 v : below)
            spare[static_cast<size_t>(start[(v >> shift) & 0xFF]++)] = v;
        below.swap(spare);
    }
    for (int i = 0; i < count; ++i) {
        const qint64 key = highest - static_cast<qint64>(below[static_cast<size_t>(i)]);
        sorted[static_cast<size_t>(i)] = LastPosition - static_cast<int>(key & LastPosition);
    }
    return true;
}

// Counts over positions 0..size-1 with prefix sums and a search for the
// k-th counted position, in log time.
class CountTree {
public:
    explicit CountTree(int size)
        : sums_(static_cast<size_t>(size) + 1, 0) {}

    void add(int position, int amount) {
        for (size_t i = static_cast<size_t>(position) + 1; i < sums_.size(); i += i & (~i + 1))
            sums_[i] += amount;
    }
    // The count of positions 0..position-1.
    int before(int position) const {
        int sum = 0;
        for (size_t i = static_cast<size_t>(position); i > 0; i -= i & (~i + 1))
            sum += sums_[i];
        return sum;
    }
    // The position holding the k-th count (k from 1), every count being 0 or 1.
    int kth(int k) const {
        size_t position = 0;
        size_t step = 1;
        while (step * 2 < sums_.size())
            step *= 2;
        for (; step > 0; step /= 2) {
            if (position + step < sums_.size() && sums_[position + step] < k) {
                position += step;
                k -= sums_[position];
            }
        }
        return static_cast<int>(position);
    }

private:
    std::vector<int> sums_;
};

// The order that `passes` adjacent-exchange passes leave a group of equal
// rows in. Every pass carries the row it picks up down past every row above
// or equal to it, so equal rows change places as well. Among rows of higher
// keys the group's rows move as in any such sort; what the passes add is this:
// once the group's first row has no lower row above it, each pass takes the
// group's leading run (its rows at the top of the rows that do not stand
// above them) and moves the run's first row to the run's end; the run then
// takes in the rows that have just lost their last lower row above. A row
// with `lowerAbove` lower rows above it at the start joins at the end of pass
// `lowerAbove`.
//
// The run is kept as a circle read from a moving start: a pass moves the
// start on by one, a row joins just before the start. The joins are placed
// afterwards, last first, each in the free slot its position names.
void orderTiedGroup(const std::vector<int>& group, const std::vector<int>& lowerAbove, int passes,
                    std::vector<int>& out) {
    const int size = static_cast<int>(group.size());
    if (size == 1) {
        out.push_back(group[0]);
        return;
    }
    std::vector<int> insertAt(group.size());
    int start = 0; // where the run is read from, in the circle's slots
    int length = 0;
    int pass = lowerAbove[0];
    for (int i = 0; i < size;) {
        const int joins = lowerAbove[static_cast<size_t>(i)];
        if (length > 0)
            start = (start + (joins - pass)) % length;
        pass = joins;
        for (; i < size && lowerAbove[static_cast<size_t>(i)] == joins; ++i) {
            insertAt[static_cast<size_t>(i)] = start;
            ++start;
            ++length;
        }
        start %= length;
    }
    start = static_cast<int>((start + static_cast<qint64>(passes - pass)) % length);

    std::vector<int> circle(group.size());
    CountTree free(size);
    for (int slot = 0; slot < size; ++slot)
        free.add(slot, 1);
    for (int i = size - 1; i >= 0; --i) {
        const int slot = free.kth(insertAt[static_cast<size_t>(i)] + 1);
        circle[static_cast<size_t>(slot)] = group[static_cast<size_t>(i)];
        free.add(slot, -1);
    }
    for (int k = 0; k < size; ++k)
        out.push_back(circle[static_cast<size_t>((start + k) % size)]);
}

} // namespace

// Gives the order of MemberCount adjacent-exchange passes that exchange a
// pair when the lower row stands above the upper one or equals it in both
// total and speed difference, from whatever order the rows are in: the rows
// are sorted by their key, and each group of equal rows is put in the order
// the passes leave it in (orderTiedGroup).
void RankRace(const PoolData& pool, StandingsCache& standings, qint16 race) {
    if (race < 0 || race >= MaxRaces)
        return;
    const auto r = at(race);
    const int members = pool.MemberCount;
    if (members < 2)
        return;
    auto& rows = standings.StandingTable[r];
    std::vector<RankKey> keys(static_cast<size_t>(members));
    for (int k = 0; k < members; ++k) {
        const StandingRow& row = rows[at(k)];
        const qint16 diff = speedDiff(pool.ResultSpeed[r], pool.PredSpeed[r][at(row.Member)]);
        keys[static_cast<size_t>(k)] = RankKey{row.TotalPoints, speedScore(diff)};
    }
    const auto keyOf = [&keys](int position) -> const RankKey& {
        return keys[static_cast<size_t>(position)];
    };

    // Row positions best first, equal rows in their present order.
    std::vector<int> sorted(static_cast<size_t>(members));
    if (!sortPacked(keys, sorted)) {
        for (int k = 0; k < members; ++k)
            sorted[static_cast<size_t>(k)] = k;
        std::sort(sorted.begin(), sorted.end(), [&keyOf](int a, int b) {
            return better(keyOf(a), keyOf(b)) || (!better(keyOf(b), keyOf(a)) && a < b);
        });
    }
    std::vector<int> rank(static_cast<size_t>(members)); // 0 for the best key
    int ranks = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && better(keyOf(sorted[i - 1]), keyOf(sorted[i])))
            ++ranks;
        rank[static_cast<size_t>(sorted[i])] = ranks;
    }
    ++ranks;

    // How many lower rows stand above each row at the start.
    std::vector<int> lowerAbove(static_cast<size_t>(members));
    CountTree seen(ranks);
    for (int k = 0; k < members; ++k) {
        const int own = rank[static_cast<size_t>(k)];
        lowerAbove[static_cast<size_t>(k)] = k - seen.before(own + 1);
        seen.add(own, 1);
    }

    std::vector<int> order;
    order.reserve(static_cast<size_t>(members));
    std::vector<int> group;
    std::vector<int> groupLowerAbove;
    for (size_t i = 0; i < sorted.size();) {
        group.clear();
        groupLowerAbove.clear();
        const int own = rank[static_cast<size_t>(sorted[i])];
        for (; i < sorted.size() && rank[static_cast<size_t>(sorted[i])] == own; ++i) {
            group.push_back(sorted[i]);
            groupLowerAbove.push_back(lowerAbove[static_cast<size_t>(sorted[i])]);
        }
        orderTiedGroup(group, groupLowerAbove, members, order);
    }
    const PerMember<StandingRow> before = rows;
    for (int k = 0; k < members; ++k)
        rows[at(k)] = before[at(order[static_cast<size_t>(k)])];
}

void BuildStandings(const PoolData& pool, StandingsCache& standings) {
    if (isTrue(standings.StandingsBuilt))
        return;
    ComputeStandings(pool, standings);
    for (int r = 0; r <= lastScoredRace(pool); ++r)
        RankRace(pool, standings, static_cast<qint16>(r));
    standings.StandingsBuilt = FlagTrue;
}

} // namespace tallomo
