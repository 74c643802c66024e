/*
 * Builds the names of the numbered pool files and puts pool data back to its unset state. The
 * resets write the current driver count as the "no driver" index, so the count must be final
 * before they run: with 40 drivers the mark is 40, which would name a real driver once a 41st is
 * added.
 */
#include "poolrules.h"

namespace tallomo {

namespace {
QString numberedFile(QChar lead, int digits, int number) {
    // Start-up and every member change name hundreds of files: the digits
    // are written straight into the name, the general form kept for numbers
    // that do not fit.
    int limit = 1;
    for (int d = 0; d < digits; ++d)
        limit *= 10;
    // Numbers that are negative or have too many digits take the general form below, which widens
    // the name instead of cutting digits.
    if (number >= 0 && number < limit) {
        const int lead0 = lead.isNull() ? 0 : 1;
        // The buffer starts uninitialized, so the lead, the digits and the four suffix characters
        // must together fill it exactly.
        QString fast(lead0 + digits + 4, Qt::Uninitialized);
        QChar* out = fast.data();
        if (lead0)
            out[0] = lead;
        // Fills from the right, leaving zeros in front: 12 with lead X and 7 digits gives
        // X0000012.
        for (int d = lead0 + digits - 1, n = number; d >= lead0; --d, n /= 10)
            out[d] = QChar(u'0' + n % 10);
        const char16_t suffix[] = u".PRD";
        for (int i = 0; i < 4; ++i)
            out[lead0 + digits + i] = QChar(suffix[i]);
        return fast;
    }
    QString name = QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
    if (!lead.isNull())
        name.prepend(lead);
    return name + QStringLiteral(".PRD");
}
} // namespace

QString memberFileName(int member) {
    return numberedFile(QChar(), 8, member);
}

QString archiveFileName(int member) {
    return numberedFile(QLatin1Char('X'), 7, member);
}

void markNoDriver(PoolData& pool) {
    if (pool.DriverCount >= 0 && pool.DriverCount < DriverSlots)
        pool.DriverName[static_cast<size_t>(pool.DriverCount)] = QStringLiteral("(none)");
}

void resetPredictions(PoolData& pool, int member) {
    if (member < 0 || member >= MemberSlots)
        return;
    const auto m = static_cast<size_t>(member);
    const qint16 none = NoDriver(pool);
    for (size_t r = 0; r < MaxRaces; ++r) {
        for (size_t p = 0; p < ScoredPlaces; ++p)
            pool.PredPlace[r][p][m] = none;
        pool.PredHalfWay[r][m] = none;
        pool.PredLapLeader[r][m] = none;
        pool.PredSpeed[r][m] = 0;
        pool.PredLeadLap[r][m] = 0;
    }
}

void resetResults(PoolData& pool) {
    const qint16 none = NoDriver(pool);
    for (size_t r = 0; r < MaxRaces; ++r) {
        for (size_t p = 0; p < ScoredPlaces; ++p)
            pool.ResultPlace[r][p] = none;
        pool.ResultHalfWay[r] = none;
        pool.ResultLapLeader[r] = none;
        pool.ResultSpeed[r] = 0;
        pool.ResultLeadLap[r] = 0;
    }
}

} // namespace tallomo
