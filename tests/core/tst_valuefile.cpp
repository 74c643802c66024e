#include "core/valuefile.h"

#include <QTest>

using namespace tallomo;

class TestValueFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsQuotedAndUnquoted();
};

void TestValueFile::readsQuotedAndUnquoted() {
    ValueReader in(QByteArray("\"a, b\" junk,c\r\n  \t12\r\n"));
    QString a, b;
    qint16 n = 0;
    QVERIFY(in.readText(a));
    QVERIFY(in.readText(b));
    QVERIFY(in.readInt16(n));
    QCOMPARE(a, QStringLiteral("a, b"));
    QCOMPARE(b, QStringLiteral("c"));
    QCOMPARE(n, qint16(12));
    QVERIFY(!in.readInt16(n));
}

QTEST_GUILESS_MAIN(TestValueFile)
#include "tst_valuefile.moc"
