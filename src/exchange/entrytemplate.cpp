/*
 * Produces a blank picks sheet for one race and works out which race members pick next. The sheet
 * takes its columns from picksHeader, which the picks export uses too.
 */
#include "entrytemplate.h"

#include "core/pickfields.h"
#include "csv.h"

#include <QList>
#include <QStringList>
#include <algorithm>

namespace tallomo {

QStringList picksHeader() {
    return QStringList{QStringLiteral("Race"), QStringLiteral("Member")} + pickColumnHeads();
}

QByteArray entryTemplateCsv(const PoolData& pool, int race, QChar delimiter) {
    const QStringList header = picksHeader();
    QList<QStringList> records{header};
    for (int m = 0; m < pool.MemberCount; ++m) {
        QStringList row{QString::number(race + 1),
                        csvText(pool.MemberName[static_cast<size_t>(m)])};
        // Pads the row to the header's width, so each record has the same number of fields.
        while (row.size() < header.size())
            row.append(QString());
        records.append(row);
    }
    return csvDocument(records, delimiter);
}

int nextRaceToPick(const PoolData& pool) {
    if (pool.RaceCount <= 0)
        return -1;
    // With 10 races, LastResultRace 3 gives 4, and LastResultRace 9 stays at 9.
    return std::min<int>(pool.LastResultRace + 1, pool.RaceCount - 1);
}

} // namespace tallomo
