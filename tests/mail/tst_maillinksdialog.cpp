// The Mail Links window through its real widgets, against the real SMTP
// server on 127.0.0.1: who gets a link, the preview of a member's letter,
// the settings kept without the password, and Send.

#include "core/addresses.h"
#include "core/picklinks.h"
#include "core/pooleditor.h"
#include "core/raceentry.h"
#include "mail/mailrun.h"
#include "mail/mailsettings.h"
#include "serve/picklinkmaker.h"
#include "serve/picksserver.h"
#include "smtptestserver.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/serve/maillinksdialog.h"
#include "ui/serve/pickspagedialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace tallomo;
using namespace tallomo::test;

namespace {

QString addressOf(int member) {
    return QStringLiteral("member%1@office.example").arg(member + 1);
}

// Opens a Mail Links window on a three-member pool where members 0 and 1 have addresses and member
// 2 has none. The tests lean on that gap: two links to send, and one row that cannot be mailed.
struct Fixture : WindowFixture {
    Fixture()
        : WindowFixture(4, 3, 3) {
        writeFiles();
        QVERIFY(changes->saveMemberAddresses({{0, addressOf(0)}, {1, addressOf(1)}}).ok);
        writePasswordFile(home.filePath(QStringLiteral("password")));
        // Made after the addresses are saved, so the window opens on them. A test that changes the
        // addresses or names later has to make a new window, as the cancel test and the screenshot
        // do.
        dialog = std::make_unique<MailLinksDialog>(context);
        dialog->show();
    }
    // Looks a widget up by object name and class together. If either differs, findChild gives
    // null, so renaming a widget in the window breaks the tests here.
    template <typename T> T* get(const char* name) const {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }
    // Goes through key events and not setText, so the field reacts as it does to a user;
    // textEdited, for one, is not emitted by setText.
    void type(const char* name, const QString& text) const {
        QLineEdit* edit = get<QLineEdit>(name);
        QVERIFY2(edit, name);
        // Selecting everything and pressing Backspace empties the field first, so the new text
        // replaces what was there and is not added to it.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // Fills in what a run against the local test server needs. The password is handed over as the
    // path of the file the constructor wrote, and the test certificate is given as the CA file.
    void fillIn(const SmtpServer& server) const {
        type("txtSmtpHost", QStringLiteral("127.0.0.1"));
        get<QSpinBox>("txtSmtpPort")->setValue(server.port);
        type("txtSmtpUser", SmtpUser);
        type("txtPasswordFile", home.filePath(QStringLiteral("password")));
        type("txtCaFile", certificate().cert);
        type("txtMailFrom", QStringLiteral("pool@office.example"));
    }

    // Holds the password file apart from the pool's folder, dir. It is declared before dialog, so
    // it is destroyed after it and the file outlasts the window.
    QTemporaryDir home;
    std::unique_ptr<MailLinksDialog> dialog;
};

} // namespace

// Every test builds its own Fixture, so no pool, window or list of messages carries over from one
// test to the next.
class TestMailLinksDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before the tests and runs none of them if it fails, so a certificate that
    // could not be made shows up once, here, and not as a failed send in each test.
    void initTestCase() {
        applyTestStyle();
        QVERIFY(certificate().made);
    }

    void listsWhoGetsALinkAndPreviewsTheLetter() {
        Fixture f;
        QListWidget* list = f.get<QListWidget>("lstRecipients");
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Member 1 <member1@office.example>"));
        QCOMPARE(list->item(2)->text(), QStringLiteral("Member 3 (no address)"));
        // The member without an address still has a row, only disabled, so row numbers match
        // member indexes: row 2 is member 2.
        QVERIFY(!(list->item(2)->flags() & Qt::ItemIsEnabled));
        QCOMPARE(f.get<QLabel>("lblSummary")->text(), QStringLiteral("2 members get a link"));
        // Row 1 is Member 2. The sender is typed after the row is chosen, so the preview has to
        // follow a later edit as well as the selection.
        keyToRow(list, 1);
        f.type("txtMailFrom", QStringLiteral("pool@office.example"));
        const QString preview = f.get<QPlainTextEdit>("txtPreview")->toPlainText();
        QVERIFY2(preview.contains(QStringLiteral("To: Member 2 <member2@office.example>")),
                 qPrintable(preview));
        // The field holds only the address; the name Tallomo in front of it is put there by the
        // program.
        QVERIFY(preview.contains(QStringLiteral("From: Tallomo <pool@office.example>")));
        QVERIFY(preview.contains(QStringLiteral("Hello Member 2,")));
    }

    void sendMailsEveryMemberTheirLinkAndKeepsTheSettings() {
        Fixture f;
        SmtpServer server;
        QVERIFY(server.port > 0);
        f.fillIn(server);
        QTest::mouseClick(f.get<QPushButton>("cmdSend"), Qt::LeftButton);
        // Sending goes on after the click returns, so this keeps the event loop turning until the
        // result arrives, for 30 seconds at most. Comparing the whole list also proves that
        // exactly one message was shown.
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.texts(), QStringList{"2 of 2 links sent."}, 30000);
        const QVector<QJsonObject> received = server.received();
        QCOMPARE(received.size(), 2);
        PickLinks links;
        // The links are read back from the pool's folder after the run, so the tokens looked for
        // in the letters are the ones that were stored.
        loadPickLinks(realFileSystem(), f.dir.path(), links);
        for (int m = 0; m < 2; ++m) {
            // Letters arrive in member order, and each names a single recipient: an array with a
            // second address in it would not compare equal.
            QCOMPARE(received.at(m).value("rcpt_tos").toArray(), QJsonArray{addressOf(m)});
            QVERIFY(partText(received.at(m), "text/plain").contains(links.tokenOf(*f.pool, m)));
        }
        // The settings are kept for the pool; the password is not among them.
        const MailSettings kept = recallMailSettings(f.dir.path());
        QCOMPARE(kept.host, QStringLiteral("127.0.0.1"));
        QCOMPARE(kept.port, server.port);
        QCOMPARE(kept.from, QStringLiteral("pool@office.example"));
        // Searches the raw bytes of the settings file, so the password would be found under
        // whatever key it was written.
        QVERIFY(!readBytes(QDir(f.dir.path()).filePath(MailSettingsFileName))
                     .contains(SmtpPassword.toUtf8()));
        // The next opening shows them.
        MailLinksDialog again(f.context);
        QCOMPARE(again.findChild<QLineEdit*>("txtSmtpHost")->text(), QStringLiteral("127.0.0.1"));
    }

    void refusalsAndFailuresAreTold() {
        Fixture f;
        // Nothing has been filled in yet, so the refusal comes within the click itself and can be
        // compared without waiting.
        QTest::mouseClick(f.get<QPushButton>("cmdSend"), Qt::LeftButton);
        QCOMPARE(f.messages.texts(),
                 QStringList{"The links cannot be sent: no mail server is set."});
        // Emptied because the wait below counts messages: with the first refusal still in the
        // list, it would be met before the second run had ended.
        f.messages.clear();
        // The server turns down member index 1, Member 2, so one run holds both a success and a
        // failure and must carry on to report both.
        SmtpServer server({"--refuse", addressOf(1)});
        f.fillIn(server);
        QTest::mouseClick(f.get<QPushButton>("cmdSend"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.texts().size(), 1, 30000);
        const QString text = f.messages.texts().first();
        // Only the start is compared, up to the 550 reply code; what follows the code is left
        // open.
        QVERIFY2(text.startsWith(QStringLiteral("1 of 2 links sent.\n\nNot sent to:\nMember 2 "
                                                "<member2@office.example>: 550")),
                 qPrintable(text));
        QCOMPARE(server.received().size(), 1);
    }

    // The letters go out on a worker thread: while a slow server takes a
    // second a letter, the window's event loop goes on (timers fire, the
    // progress shows), Send cannot start a second run, and the result is
    // told once the run ends.
    void windowKeepsRunningWhileASlowServerSends() {
        Fixture f;
        SmtpServer server({"--delay", "1"});
        QVERIFY(server.port > 0);
        f.fillIn(server);
        // The timer lives on the window's thread, so ticks grows only while that thread's event
        // loop is running.
        int ticks = 0;
        QTimer ticking;
        QObject::connect(&ticking, &QTimer::timeout, [&ticks] { ++ticks; });
        ticking.start(50);
        QTest::mouseClick(f.get<QPushButton>("cmdSend"), Qt::LeftButton);
        // Checked straight after the click, with no waiting in between: the click must return
        // before the run has a result, with Send and the fields locked and Cancel open.
        QVERIFY(f.messages.texts().isEmpty());
        QVERIFY(!f.get<QPushButton>("cmdSend")->isEnabled());
        QVERIFY(f.get<QPushButton>("cmdCancel")->isEnabled());
        QVERIFY(!f.get<QLineEdit>("txtSmtpHost")->isEnabled());
        // The number counts letters already done: "1 of 2" means Member 1 has theirs and Member
        // 2's is on its way. The run is therefore still going when the empty message list is
        // checked next.
        QTRY_VERIFY_WITH_TIMEOUT(
            f.get<QLabel>("lblProgress")
                ->text()
                .startsWith(QStringLiteral("Sending 1 of 2 (sent to Member 1)")),
            30000);
        QVERIFY(f.messages.texts().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.texts(), QStringList{"2 of 2 links sent."}, 30000);
        // Two letters of a second each: the loop ran all the while.
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        QCOMPARE(server.received().size(), 2);
        // Once the result has been told, the window is ready for another run: Send is open, Cancel
        // is closed and the progress text is gone.
        QVERIFY(f.get<QPushButton>("cmdSend")->isEnabled());
        QVERIFY(!f.get<QPushButton>("cmdCancel")->isEnabled());
        QVERIFY(f.get<QLabel>("lblProgress")->text().isEmpty());
    }

    // Cancel lets the letter being sent finish (and logs it) and starts no
    // other; nobody gets a letter twice.
    void cancelStopsAfterTheCurrentLetter() {
        Fixture f;
        // The third address leaves something to cancel. With two letters, a cancel during the
        // second would have nothing left to stop.
        QVERIFY(f.changes
                    ->saveMemberAddresses({{0, addressOf(0)}, {1, addressOf(1)}, {2, addressOf(2)}})
                    .ok);
        // The window made by the fixture opened with two addresses, so it is replaced by one that
        // lists all three.
        f.dialog = std::make_unique<MailLinksDialog>(f.context);
        f.dialog->show();
        SmtpServer server({"--delay", "1"});
        f.fillIn(server);
        QTest::mouseClick(f.get<QPushButton>("cmdSend"), Qt::LeftButton);
        // Waits until the first letter is done, so Cancel falls during the second: letters 1 and 2
        // are sent and the third is not, which gives "2 of 3" and "1 not sent" below.
        QTRY_VERIFY_WITH_TIMEOUT(
            f.get<QLabel>("lblProgress")->text().startsWith(QStringLiteral("Sending 1 of 3")),
            30000);
        QTest::mouseClick(f.get<QPushButton>("cmdCancel"), Qt::LeftButton);
        // Read without waiting, so the click itself has to change the text while the letter is
        // still under way.
        QCOMPARE(f.get<QLabel>("lblProgress")->text(),
                 QStringLiteral("Stopping after this letter…"));
        QTRY_COMPARE_WITH_TIMEOUT(
            f.messages.texts(), QStringList{"2 of 3 links sent.\n\nCancelled: 1 not sent."}, 30000);
        const QVector<QJsonObject> received = server.received();
        QCOMPARE(received.size(), 2);
        QCOMPARE(received.at(0).value("rcpt_tos").toArray(), QJsonArray{addressOf(0)});
        QCOMPARE(received.at(1).value("rcpt_tos").toArray(), QJsonArray{addressOf(1)});
        const QString log =
            QString::fromUtf8(readBytes(QDir(f.dir.path()).filePath(MailLogFileName)));
        // The log has one line for each letter sent, so two line ends mean two letters, and the
        // cancelled member must not appear in it.
        QCOMPARE(log.count(QLatin1Char('\n')), 2);
        QVERIFY(!log.contains(addressOf(2)));
    }

    // Closing the window mid-run cancels the rest; it closes once the
    // letter being sent is done.
    void closingWhileSendingCancelsTheRest() {
        Fixture f;
        SmtpServer server({"--delay", "1"});
        f.fillIn(server);
        QTest::mouseClick(f.get<QPushButton>("cmdSend"), Qt::LeftButton);
        // Close comes right after Send, with the run barely started. The window must stay visible
        // for now, since it hides only when the run has ended.
        QTest::mouseClick(f.get<QPushButton>("cmdClose"), Qt::LeftButton);
        QVERIFY(f.dialog->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!f.dialog->isVisible(), 30000);
        QCOMPARE(f.messages.texts().size(), 1);
        QVERIFY2(f.messages.texts().first().contains(QStringLiteral("Cancelled: ")),
                 qPrintable(f.messages.texts().first()));
        // The first letter may or may not have begun when Close is pressed, so none or one can
        // arrive. For the same reason the message is checked only for "Cancelled: " and not for a
        // count.
        QVERIFY(server.received().size() <= 1);
    }

    void picksPageOpensIt() {
        Fixture f;
        // Removes the fixture's own Mail Links window, so the one examined below is the one the
        // Picks Page opens.
        f.dialog.reset();
        PicksServer server(*f.changes);
        PicksPageDialog page(f.context, server);
        page.show();
        QString opened;
        QStringList recipients;
        // Set before the click because a modal window is read while it is open. The texts are
        // copied out, as its widgets may be gone once the click returns.
        whenModalOpens([&](QWidget* modal) {
            opened = modal->objectName();
            if (auto* list = modal->findChild<QListWidget*>("lstRecipients")) {
                for (int row = 0; row < list->count(); ++row)
                    recipients << list->item(row)->text();
            }
        });
        QTest::mouseClick(page.findChild<QPushButton*>("cmdMailLinks"), Qt::LeftButton);
        QCOMPARE(opened, QStringLiteral("MailLinks"));
        QCOMPARE(recipients.size(), 3);
        QCOMPARE(recipients.first(), QStringLiteral("Member 1 <member1@office.example>"));
    }

    // The Picks Page's own reminder box: while the window's page runs, the
    // members without picks for the next race (closing within the hours
    // chosen) get one reminder each, kept in mail.log so that turning the
    // box off and on, or starting the page again, sends nobody a second.
    void picksPageRemindsMembersWithoutPicksOnce() {
        Fixture f;
        f.dialog.reset();
        // Race 1 is tomorrow, inside the 48 hours typed below, while the others lie in 2099 and
        // stay out of reach whatever day the test runs.
        f.pool->RaceDateText[0] = QDate::currentDate().addDays(1).toString(Qt::ISODate);
        f.pool->RaceDateText[1] = QStringLiteral("2099-06-11");
        f.pool->RaceDateText[2] = QStringLiteral("2099-06-12");
        f.writeFiles();
        QVERIFY(f.changes->saveMemberAddresses({{0, addressOf(0)}, {1, addressOf(1)}}).ok);
        // Member 0 gets a pick for race 1 and member 2 has no address, so member 1 is the only one
        // left to remind.
        SeasonEntries picks = picksOf(*f.pool, 0);
        picks[0].places[0] = 1;
        QVERIFY(f.changes->savePredictions(0, picks).ok);
        SmtpServer server;
        MailSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = server.port;
        settings.user = SmtpUser;
        settings.passwordFile = f.home.filePath(QStringLiteral("password"));
        settings.caFile = certificate().cert;
        settings.from = QStringLiteral("pool@office.example");
        // Stored directly for the pool's folder, so the page has mail settings to use without the
        // Mail Links window being opened.
        QVERIFY(rememberMailSettings(f.dir.path(), settings));
        PicksServer pageServer(*f.changes);
        auto page = std::make_unique<PicksPageDialog>(f.context, pageServer);
        page->show();
        auto* remind = page->findChild<QCheckBox*>("chkRemind");
        QVERIFY(remind);
        QVERIFY(!remind->isChecked());
        auto* hours = page->findChild<QSpinBox*>("txtRemindHours");
        hours->selectAll();
        QTest::keyClicks(hours, QStringLiteral("48"));
        QCOMPARE(hours->value(), 48);
        {
            QTcpServer probe; // a port nothing listens on just now
            // Port 0 lets the system choose a free port. The probe closes at the end of this
            // block, which frees the port before the page is started on it.
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            page->findChild<QSpinBox*>("txtPort")->setValue(probe.serverPort());
        }
        // Off by default: the page alone sends nothing.
        QTest::mouseClick(page->findChild<QPushButton*>("cmdStart"), Qt::LeftButton);
        QVERIFY2(pageServer.running(), qPrintable(f.messages.texts().join('\n')));
        // That no letter comes can only be seen by giving one time to arrive.
        QTest::qWait(500);
        QCOMPARE(server.received().size(), 0);
        // The page is already running, so ticking the box must be enough to send, without a
        // restart.
        QTest::mouseClick(remind, Qt::LeftButton);
        QVERIFY(remind->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(server.received().size(), 1, 30000);
        QCOMPARE(server.received().at(0).value("rcpt_tos").toArray(), QJsonArray{addressOf(1)});
        QVERIFY(partText(server.received().at(0), "text/plain").contains(QStringLiteral("Race 1")));
        // Kept with the page's settings.
        const PicksMemory kept = recallPicksPage(f.dir.path());
        // Read while the page is still open, so the choice must be stored when it is made and not
        // when the window closes.
        QVERIFY(kept.remind);
        QCOMPARE(kept.remindHours, 48);
        // Off and on again, and the page stopped and started: nobody twice.
        QTest::mouseClick(remind, Qt::LeftButton);
        QTest::mouseClick(remind, Qt::LeftButton);
        // The same button stops and starts the page: the first click stops it, the second starts
        // it again.
        QTest::mouseClick(page->findChild<QPushButton*>("cmdStart"), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton*>("cmdStart"), Qt::LeftButton);
        QVERIFY(pageServer.running());
        QTest::qWait(1500);
        QCOMPARE(server.received().size(), 1);
        // The whole course, reminder included, must pass without a message box.
        QVERIFY(f.messages.texts().isEmpty());
        // A new dialog shows the choice as kept.
        page.reset();
        PicksPageDialog again(f.context, pageServer);
        QVERIFY(again.findChild<QCheckBox*>("chkRemind")->isChecked());
        QCOMPARE(again.findChild<QSpinBox*>("txtRemindHours")->value(), 48);
        pageServer.stop();
    }

    void screenshot() {
        const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
        // The picture is made only on request, so an ordinary run skips this test.
        if (out.isEmpty())
            QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the picture");
        Fixture f;
        // Invented members and an invented office.
        const QStringList names{"Anne Bishop", "Carl Dawson", "Eve Franklin"};
        for (int m = 0; m < names.size(); ++m)
            f.pool->MemberName[static_cast<size_t>(m)] = names.at(m);
        f.writeFiles();
        QVERIFY(f.changes
                    ->saveMemberAddresses({{0, QStringLiteral("anne.bishop@office.example")},
                                           {1, QStringLiteral("carl.dawson@office.example")}})
                    .ok);
        // A window of its own, because the fixture's was made before the members were renamed.
        MailLinksDialog dialog(f.context);
        dialog.show();
        dialog.findChild<QLineEdit*>("txtSmtpHost")->setText(QStringLiteral("mail.office.example"));
        dialog.findChild<QLineEdit*>("txtSmtpUser")->setText(QStringLiteral("pool"));
        dialog.findChild<QLineEdit*>("txtMailFrom")->setText(QStringLiteral("pool@office.example"));
        keyToRow(dialog.findChild<QListWidget*>("lstRecipients"), 1);
        dialog.resize(760, 520);
        // Gives the window time to lay itself out and paint at its new size before it is grabbed.
        QTest::qWait(100);
        // save does not create folders, so the test fails if the one named does not exist.
        QVERIFY(dialog.grab().save(QDir(out).filePath(QStringLiteral("mail-links.png"))));
    }
};

QTEST_MAIN(TestMailLinksDialog)
#include "tst_maillinksdialog.moc"
