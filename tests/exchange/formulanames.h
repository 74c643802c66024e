#pragma once

// Names a spreadsheet would take for formulas (and one that only looks
// guarded), as a data table's "name" column, for the tests that export them.

#include <QString>
#include <QTest>

namespace tallomo::test {

inline void addFormulaLikeNameRows() {
    QTest::addColumn<QString>("name");
    QTest::newRow("=") << QStringLiteral("=1+2");
    QTest::newRow("+") << QStringLiteral("+SUM(A1)");
    QTest::newRow("-") << QStringLiteral("-1+1");
    QTest::newRow("@") << QStringLiteral("@cmd");
    QTest::newRow("a hyperlink") << QStringLiteral("=HYPERLINK('http://x.invalid','click')");
    QTest::newRow("a quote before a formula") << QStringLiteral("'=1+2");
}

} // namespace tallomo::test
