// Taking the pool folder's lock at start-up, and what the user is asked when
// another Tallomo holds the pool.

#include "core/poolfolder.h"
#include "core/poollock.h"
#include "platform/messageservice.h"
#include "ui/main/poolopening.h"

#include <QDir>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tallomo;

class TestPoolOpening : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void freePoolOpensWritable();
    void heldPool_data();
    void heldPool();
    void lockThatCannotBeMadeOpensReadOnly();
};

void TestPoolOpening::freePoolOpensWritable() {
    QTemporaryDir dir;
    PoolFolder folder(dir.path());
    PoolLock lock(dir.path());
    RecordingMessageService messages;
    QVERIFY(holdPool(lock, folder, messages));
    QCOMPARE(lock.state(), PoolLock::State::Taken);
    QVERIFY(!folder.readOnly());
    QVERIFY(messages.messages.isEmpty());
}

void TestPoolOpening::heldPool_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("open read-only") << true;
    QTest::newRow("quit") << false;
}

// The second start names who holds the pool and since when; Yes opens it
// read-only, No quits.
void TestPoolOpening::heldPool() {
    QFETCH(bool, answer);
    QTemporaryDir dir;
    PoolLock first(dir.path());
    QCOMPARE(first.tryLock(), PoolLock::State::Taken);

    PoolFolder folder(dir.path());
    PoolLock second(dir.path());
    RecordingMessageService messages;
    messages.answer = answer;
    QCOMPARE(holdPool(second, folder, messages), answer);
    QCOMPARE(folder.readOnly(), answer);
    QCOMPARE(messages.messages.size(), 1);
    const auto& asked = messages.messages.first();
    QVERIFY(asked.icon == RecordingMessageService::Icon::Question);
    QCOMPARE(asked.title, MessageTitle);
    QVERIFY2(asked.text.contains(currentUserName()), qPrintable(asked.text));
    QVERIFY2(asked.text.contains(QSysInfo::machineHostName()), qPrintable(asked.text));
    QVERIFY2(asked.text.contains(QStringLiteral(" since ")), qPrintable(asked.text));
    QVERIFY2(asked.text.contains(QStringLiteral("read-only")), qPrintable(asked.text));
    // The first run keeps the pool.
    QCOMPARE(first.state(), PoolLock::State::Taken);
}

void TestPoolOpening::lockThatCannotBeMadeOpensReadOnly() {
    QTemporaryDir dir;
    // A folder that is gone: the lock cannot be made in it.
    const QString gone = QDir(dir.path()).filePath(QStringLiteral("gone"));
    PoolFolder folder(gone);
    PoolLock lock(gone);
    RecordingMessageService messages;
    QVERIFY(holdPool(lock, folder, messages));
    QCOMPARE(lock.state(), PoolLock::State::Failed);
    QVERIFY(folder.readOnly());
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(messages.messages.first().text.contains(QStringLiteral("read-only")));
}

QTEST_MAIN(TestPoolOpening)
#include "tst_poolopening.moc"
