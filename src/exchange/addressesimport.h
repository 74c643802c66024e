#pragma once

// Reads the members' e-mail addresses from a CSV file with the columns
// "Member" and "E-mail" (in any order; other columns are a problem, so that a
// file meant for something else is not half read). Members are matched as
// the picks import matches them; an empty address clears the member's.
// Every row is checked before anything is stored: the import stores all of
// them or none.

#include "core/poolchanges.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tallomo {

struct AddressesImport {
    QVector<MemberAddress> addresses; // one per row read, in the file's order
    QStringList problems;             // "line 3: no member named "X""
    // "12 members' addresses imported (2 cleared)".
    QString importedText() const;
};

AddressesImport readAddressesImport(const QByteArray& bytes, const PoolData& pool);

} // namespace tallomo
