/*
 * Turns a CSV table of members and e-mail addresses into a list of addresses by member, plus a
 * list of problems worded for the user. The header row settles which column holds what; the member
 * texts of the filled rows are then looked up in a single call, and a last pass checks row by row
 * and keeps the good ones. The pool is only read, and the result can also word a summary of what
 * it holds.
 */
#include "addressesimport.h"

#include "core/arrayindex.h"
#include "csvreader.h"
#include "picksimport.h"

#include <QHash>

namespace tallomo {

namespace {

// A heading reduced to its letters: "E-mail", "Email" and "e mail" are one.
QString headingKey(const QString& heading) {
    QString key;
    for (const QChar c : foldedName(heading)) {
        // Digits stay in the key, so a heading such as "E-mail 2" is not taken for the address
        // column.
        if (c.isLetterOrNumber())
            key += c;
    }
    return key;
}

} // namespace

// Cleared members count in the total too: three entries, one of them empty, give "3 members'
// addresses imported (1 cleared)".
QString AddressesImport::importedText() const {
    int cleared = 0;
    for (const MemberAddress& a : addresses)
        cleared += a.address.isEmpty() ? 1 : 0;
    QString text = addresses.size() == 1
                       ? QStringLiteral("1 member's address imported")
                       : QStringLiteral("%1 members' addresses imported").arg(addresses.size());
    if (cleared > 0)
        text += QStringLiteral(" (%1 cleared)").arg(cleared);
    return text;
}

// Both lists can be filled at once, since a bad row is reported and skipped while the others are
// kept; a caller must look at problems, not just at addresses.
AddressesImport readAddressesImport(const QByteArray& bytes, const PoolData& pool) {
    AddressesImport result;
    const CsvTable table = readCsv(bytes);
    if (!table.error.isEmpty())
        result.problems << QStringLiteral("line %1: %2").arg(table.errorLine).arg(table.error);
    if (table.records.isEmpty()) {
        result.problems << QStringLiteral("the file is empty; it needs the columns Member,E-mail");
        return result;
    }
    const CsvRecord& header = table.records.first();
    int memberColumn = -1;
    int addressColumn = -1;
    for (int c = 0; c < header.fields.size(); ++c) {
        const QString key = headingKey(header.fields.at(c));
        // Points at the column index this heading sets, or is null for an unknown heading; an
        // index still at -1 has not been found yet.
        int* column = key == QStringLiteral("member")  ? &memberColumn
                      : key == QStringLiteral("email") ? &addressColumn
                                                       : nullptr;
        if (!column) {
            result.problems << QStringLiteral("line %1: the column \"%2\" is not read here; the "
                                              "file has the columns Member,E-mail")
                                   .arg(header.line)
                                   .arg(header.fields.at(c));
        } else if (*column >= 0) {
            result.problems << QStringLiteral("line %1: two columns are headed \"%2\"")
                                   .arg(header.line)
                                   .arg(header.fields.at(c));
        } else {
            *column = c;
        }
    }
    if (memberColumn < 0 || addressColumn < 0) {
        result.problems
            << QStringLiteral("line %1: the file needs the columns Member,E-mail").arg(header.line);
        return result;
    }
    QStringList typed;
    // These point into table.records, so the table must stay unchanged while they are used. Blank
    // rows are left out of rows and typed alike, which keeps index i on the same record in both
    // and in found.
    QVector<const CsvRecord*> rows;
    for (int r = 1; r < table.records.size(); ++r) {
        const CsvRecord& record = table.records.at(r);
        const bool blank = std::all_of(record.fields.begin(), record.fields.end(),
                                       [](const QString& f) { return f.trimmed().isEmpty(); });
        if (blank)
            continue;
        rows << &record;
        // A row too short to reach the column gives an empty text here instead of an out-of-range
        // access.
        typed << record.fields.value(memberColumn).trimmed();
    }
    const QVector<MemberLookup> found = findMembers(pool, typed);
    QHash<int, int> lineOf; // member -> the line that gave its address
    for (int i = 0; i < rows.size(); ++i) {
        const CsvRecord& record = *rows.at(i);
        const QString address = record.fields.value(addressColumn).trimmed();
        const int line = record.line;
        if (typed.at(i).isEmpty()) {
            result.problems << QStringLiteral("line %1: no member given").arg(line);
            continue;
        }
        if (found.at(i).member < 0) {
            result.problems << QStringLiteral("line %1: %2").arg(line).arg(found.at(i).problem);
            continue;
        }
        if (const QString problem = addressProblem(address); !problem.isEmpty()) {
            result.problems << QStringLiteral("line %1: %2").arg(line).arg(problem);
            continue;
        }
        const int member = found.at(i).member;
        if (lineOf.contains(member)) {
            result.problems << QStringLiteral("line %1: %2 was given an address on line %3 "
                                              "already")
                                   .arg(line)
                                   .arg(pool.MemberName[at(member)])
                                   .arg(lineOf.value(member));
            continue;
        }
        lineOf.insert(member, line);
        result.addresses.push_back({member, address});
    }
    if (result.problems.isEmpty() && result.addresses.isEmpty())
        result.problems << QStringLiteral("the file holds no member's address");
    return result;
}

} // namespace tallomo
