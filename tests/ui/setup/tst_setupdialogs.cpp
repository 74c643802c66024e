// What the four setup dialogs share: Cancel, Escape and closing the window
// ask before unsaved edits are thrown away, keep them on No, and drop them
// on Yes with memory and files as they were.

#include "core/arrayindex.h"
#include "platform/messageservice.h"
#include "support/windowfixture.h"
#include "ui/setup/driversdialog.h"
#include "ui/setup/membersdialog.h"
#include "ui/setup/poolprofiledialog.h"
#include "ui/setup/scheduledialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// The recorded texts are compared with this as a one-element list, so a second question or any
// other wording fails the test.
const QString DiscardQuestion = QStringLiteral("Discard the changes made in this window?");

// What the setup dialogs store, as text.
QStringList storedState(const PoolData& pool) {
    // Each list is read up to its count, so adding an entry lengthens the result even when the
    // names already there stay the same.
    QStringList out;
    for (int d = 0; d < pool.DriverCount; ++d)
        out << pool.DriverName[at(d)];
    for (int r = 0; r < pool.RaceCount; ++r)
        out << pool.RaceName[at(r)] + QLatin1Char('|') + pool.RaceDateText[at(r)];
    for (int m = 0; m < pool.MemberCount; ++m)
        out << pool.MemberName[at(m)];
    // The Pool Profile edit moves a slider and adds no name, so this number is what can show it.
    out << QString::number(pool.HalfWayPoints);
    return out;
}

// One dialog open on a pool with its files written, and the edit a user makes in it.
struct Fixture : WindowFixture {
    explicit Fixture(const QString& which)
        : WindowFixture(6, 3, 2) {
        // Set before the files are written and before the dialog is built, so that memory, files
        // and dialog start from the same value.
        pool->HalfWayPoints = 15;
        writeFiles();
        if (which == QLatin1String("Drivers"))
            dialog = new DriversDialog(context);
        else if (which == QLatin1String("Schedule"))
            dialog = new ScheduleDialog(context);
        else if (which == QLatin1String("Members"))
            dialog = new MembersDialog(context);
        else
            dialog = new PoolProfileDialog(context);
        owned.reset(dialog);
        dialog->show();
        profile = which == QLatin1String("Pool Profile");
    }
    ~Fixture() {
        // A kept edit leaves the answer at No. Resetting it to Yes first means a question asked
        // while the dialog goes away is not refused, and the dialog is deleted here, before the
        // base fixture and its context.
        messages.answers.clear();
        messages.answer = true;
        owned.reset();
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    // The control a user works in: the name box, or the half-way slider.
    QWidget* workedIn() const {
        if (profile)
            return find<QScrollBar>(dialog, QStringLiteral("scrHalfPts"));
        return find<QLineEdit>(dialog, QStringLiteral("nameInput"));
    }
    void edit() const {
        if (profile) {
            // The key goes straight to the scroll bar, whose value moves one single step; nothing
            // is typed or added in this dialog.
            QTest::keyClick(workedIn(), Qt::Key_Right);
            return;
        }
        typeInto(find<QLineEdit>(dialog, QStringLiteral("nameInput")), QStringLiteral("Aaron"));
        click(find<QToolButton>(dialog, QStringLiteral("cmdAdd")));
    }
    void leaveBy(const QString& how) const {
        // Whatever is neither Escape nor close falls through to the Cancel button, so a new way
        // out needs a branch of its own here.
        if (how == QLatin1String("Escape"))
            QTest::keyClick(workedIn(), Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            dialog->close();
        else
            click(find<QToolButton>(dialog, QStringLiteral("cmdCancel")));
    }
    void ok() const {
        // The object names differ in case: the pool profile has cmdOk, the other three dialogs
        // cmdOK.
        click(
            find<QToolButton>(dialog, profile ? QStringLiteral("cmdOk") : QStringLiteral("cmdOK")));
    }

    QPointer<QWidget> dialog;
    std::unique_ptr<QWidget> owned;
    bool profile = false;
};

const QStringList Dialogs = {"Drivers", "Schedule", "Members", "Pool Profile"};
const QStringList Ways = {"cmdCancel", "Escape", "close"};

} // namespace

class TestSetupDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unsavedEditsAskFirst_data();
    void unsavedEditsAskFirst();
    void untouchedDialogClosesUnasked_data();
    void untouchedDialogClosesUnasked();
};

void TestSetupDialogs::unsavedEditsAskFirst_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("discard");
    // Four dialogs, three ways out and two answers give 24 rows, named like "Drivers, Escape,
    // kept".
    for (const QString& dialog : Dialogs) {
        for (const QString& how : Ways) {
            for (const bool discard : {true, false}) {
                const QString row =
                    QStringLiteral("%1, %2, %3").arg(dialog, how, discard ? "discarded" : "kept");
                QTest::newRow(qPrintable(row)) << dialog << how << discard;
            }
        }
    }
}

// Every way out without OK asks once; Yes closes with nothing stored, No
// keeps the window and its edits, which OK then stores.
void TestSetupDialogs::unsavedEditsAskFirst() {
    QFETCH(QString, dialog);
    QFETCH(QString, how);
    QFETCH(bool, discard);
    Fixture f(dialog);
    const QStringList before = storedState(*f.pool);
    const auto files = f.snapshot();
    f.edit();
    f.messages.answer = discard;
    f.leaveBy(how);
    QCOMPARE(f.messages.texts(), QStringList{DiscardQuestion});
    QVERIFY(f.messages.messages.first().icon == RecordingMessageService::Icon::Question);
    // Checked for both answers: even with the window kept open, the edit lives in the dialog and
    // has not reached the pool or the files.
    QCOMPARE(storedState(*f.pool), before);
    QVERIFY(f.snapshot() == files);
    QCOMPARE(f.dialog->isVisible(), !discard);
    if (discard)
        return;
    f.ok();
    QVERIFY(!f.dialog->isVisible());
    // Still one message, so OK stored the edit without a question of its own.
    QCOMPARE(f.messages.messages.size(), 1);
    QVERIFY(storedState(*f.pool) != before);
    // Reading the files back shows that OK wrote them as well as changing the pool in memory.
    QCOMPARE(storedState(*f.reload()), storedState(*f.pool));
}

void TestSetupDialogs::untouchedDialogClosesUnasked_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("how");
    for (const QString& dialog : Dialogs) {
        for (const QString& how : Ways)
            QTest::newRow(qPrintable(dialog + QStringLiteral(", ") + how)) << dialog << how;
    }
}

void TestSetupDialogs::untouchedDialogClosesUnasked() {
    QFETCH(QString, dialog);
    QFETCH(QString, how);
    Fixture f(dialog);
    f.leaveBy(how);
    QVERIFY(f.messages.messages.isEmpty());
    QVERIFY(!f.dialog->isVisible());
}

QTEST_MAIN(TestSetupDialogs)
#include "tst_setupdialogs.moc"
