// The real message box: a list longer than the screen still fits on it, with
// the whole text one click away.

#include "platform/messageservice.h"
#include "support/modal.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

using namespace tallomo;

namespace {

const QString Missing =
    QStringLiteral("The following member(s) do not have their predictions on file: ");

QString missingList(int members) {
    QString text = Missing;
    for (int m = 1; m <= members; ++m)
        text += QStringLiteral("\nMember %1").arg(m);
    return text;
}

} // namespace

class TestMessageService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::applyTestStyle(); }
    void longListFitsTheScreen_data();
    void longListFitsTheScreen();
    void shortMessageStaysWhole();
};

void TestMessageService::longListFitsTheScreen_data() {
    QTest::addColumn<int>("members");
    QTest::newRow("40 members") << 40;
    QTest::newRow("388 members, as with 400 members and 12 files") << 388;
    QTest::newRow("500 members") << 500;
}

void TestMessageService::longListFitsTheScreen() {
    QFETCH(int, members);
    const QString text = missingList(members);
    auto box = createMessageBox(QMessageBox::Information, MessageTitle, text, nullptr);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    const QRect screen = box->screen()->availableGeometry();
    QVERIFY2(box->frameGeometry().height() <= screen.height(),
             qPrintable(QStringLiteral("%1 px high").arg(box->frameGeometry().height())));
    // The box keeps its own first line and says how many names are left out.
    const QStringList shown = box->text().split(QLatin1Char('\n'));
    QCOMPARE(shown.first(), Missing);
    QCOMPARE(shown.last(), QStringLiteral("\u2026 and %1 more").arg(members - (shown.size() - 2)));
    QCOMPARE(shown.at(1), QStringLiteral("Member 1"));
    // Show Details gives the whole list, every name, in a scrolling field.
    QCOMPARE(box->detailedText(), text);
    auto* details = box->findChild<QTextEdit*>();
    QVERIFY(details);
    QCOMPARE(box->windowTitle(), MessageTitle);
    QCOMPARE(box->textFormat(), Qt::PlainText);
}

void TestMessageService::shortMessageStaysWhole() {
    const QString text = missingList(3);
    auto box = createMessageBox(QMessageBox::Information, MessageTitle, text, nullptr);
    QCOMPARE(box->text(), text);
    QVERIFY(box->detailedText().isEmpty());
}

QTEST_MAIN(TestMessageService)
#include "tst_messageservice.moc"
