// 500 members saving within 10 s over 50 connections to the real `tallomo
// serve`: every save stored with its own member, quickly; and a kill -9 in
// the middle leaves every member exactly the old picks or the new.

#include "loadrun.h"
#include "servedprogram.h"
#include "support/poolchecks.h"

#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace tallomo;
using namespace tallomo::test;

class TestPicksLoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fiveHundredMembersSave();
    void killedMidwayLeavesOldOrNew();
};

void TestPicksLoad::fiveHundredMembersSave() {
    QTemporaryDir dir;
    const auto pool = loadPool(dir.path(), 500);
    ServedProgram served(dir.path());
    QVERIFY2(served.waitListening(), qPrintable(served.errorText()));
    const LoadOutcome outcome = runLoad(served.port(), dir.path(), *pool, 50, 9000);
    qInfo("500 saves: wall %.0f ms, median %.1f ms, p99 %.1f ms", outcome.wallMs,
          outcome.percentile(50), outcome.percentile(99));
    QCOMPARE(outcome.answered, 500);
    QCOMPARE(outcome.failed, 0);
    // The times are the benchmark's to judge (scripts/bench: picks-page-500);
    // here every save must be answered while the next ones keep coming.
    served.signal(SIGTERM);
    QCOMPARE(served.waitExit(), 0);
    const auto stored = loadFrom(dir.path());
    for (int m = 0; m < 500; ++m) {
        bool isNew = false;
        QVERIFY2(oldOrNew(*pool, *stored, m, isNew) && isNew,
                 qPrintable(QStringLiteral("member %1 does not hold its own new picks").arg(m)));
    }
}

void TestPicksLoad::killedMidwayLeavesOldOrNew() {
    QTemporaryDir dir;
    const auto pool = loadPool(dir.path(), 500);
    ServedProgram served(dir.path());
    QVERIFY2(served.waitListening(), qPrintable(served.errorText()));
    const LoadOutcome outcome =
        runLoad(served.port(), dir.path(), *pool, 50, 4000, 200, [&] { served.signal(SIGKILL); });
    QCOMPARE(served.waitExit(), -2);
    QVERIFY(outcome.answered >= 200);
    QVERIFY(outcome.answered < 500);
    // The next start finishes or discards the save that was cut off.
    const auto stored = loadFrom(dir.path());
    int newOnes = 0;
    for (int m = 0; m < 500; ++m) {
        bool isNew = false;
        QVERIFY2(oldOrNew(*pool, *stored, m, isNew),
                 qPrintable(QStringLiteral("member %1 holds mixed picks").arg(m)));
        newOnes += isNew ? 1 : 0;
    }
    // Every answered save is among the stored ones.
    QVERIFY(newOnes >= outcome.answered);
    QVERIFY(newOnes < 500);
}

QTEST_GUILESS_MAIN(TestPicksLoad)
#include "tst_picksload.moc"
