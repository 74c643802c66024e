// tallomo mail links and mail reminders through the real program, against a
// real SMTP server on 127.0.0.1 (aiosmtpd) with STARTTLS on a certificate
// made here and a login: every member gets exactly their own link, a
// reminder goes only to members without picks and only once, a refused
// recipient and a dropped connection are reported per member, and no name
// can add a header.

#include "core/addresses.h"
#include "core/picklinks.h"
#include "core/poolchanges.h"
#include "core/poolrules.h"
#include "mail/mailrun.h"
#include "serve/picklinkmaker.h"
#include "smtptestserver.h"
#include "support/poolbuilder.h"
#include "support/poolchecks.h"
#include "support/programrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Appears only inside the links that are compared; no test here connects to it.
const QString Base = QStringLiteral("http://192.168.1.20:8080");

QString addressOf(int member) {
    return QStringLiteral("member%1@office.example").arg(member + 1);
}

struct Fixture {
    // Gives the first withAddress members an address, or all of them when it is negative. With
    // Fixture(5, 4), members 0 to 3 can be mailed and member 4 cannot.
    explicit Fixture(int members, int withAddress = -1) {
        auto written = makePool(4, 3, members);
        // The three races fall on 2099-06-10, 2099-06-11 and 2099-06-12, far enough ahead that
        // their picks are still open when the tests run.
        for (int r = 0; r < 3; ++r)
            written->RaceDateText[static_cast<size_t>(r)] =
                QStringLiteral("2099-06-%1").arg(r + 10);
        writePoolFiles(dir.path(), *written);
        // The pool is read back from the files, so a test holds what the program will load. It is
        // a snapshot: a test that rewrites a data file has to load again.
        pool = loadFrom(dir.path());
        PoolFolder folder(dir.path());
        QVector<MemberAddress> addresses;
        for (int m = 0; m < (withAddress < 0 ? members : withAddress); ++m)
            addresses.push_back({m, addressOf(m)});
        if (!addresses.isEmpty())
            QVERIFY(saveMemberAddresses(folder, *pool, addresses).ok);
        writeBytes(passwordFile(), SmtpPassword.toUtf8() + "\n");
        // The program refuses a password file that others can read, so without this step the
        // outcome would depend on the umask of whoever runs the tests.
        QFile::setPermissions(passwordFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QString passwordFile() const { return home.filePath(QStringLiteral("smtp-password")); }
    // Runs one mail command to its end with the options the tests share. args comes directly after
    // "mail", so it starts with the subcommand, links or reminders, followed by that test's own
    // options. No --smtp-tls is given here, which leaves the program on its default unless args
    // names a mode.
    ProgramRun mail(const SmtpServer& server, const QStringList& args) const {
        return runTallomo(QStringList{"mail"} + args +
                              QStringList{"--smtp-host", "127.0.0.1", "--smtp-port",
                                          QString::number(server.port), "--smtp-user", SmtpUser,
                                          "--smtp-password-file", passwordFile(), "--smtp-ca-file",
                                          certificate().cert, "--mail-from", "pool@office.example",
                                          "--base-url", Base},
                          dir.path());
    }
    // Builds the expected link from the tokens stored in the pool's folder, not from what the
    // program printed or mailed. The fixture writes no tokens itself, so call this after the
    // program has run.
    QString linkOf(int member) const {
        PickLinks links;
        loadPickLinks(realFileSystem(), dir.path(), links);
        return memberLink(Base, links.tokenOf(*loadFrom(dir.path()), member));
    }
    QString standingsLinkOnFile() const {
        PickLinks links;
        loadPickLinks(realFileSystem(), dir.path(), links);
        return standingsLink(Base, links.officeToken);
    }
    // The program appends one line per attempted send, failed ones included, so the tests count
    // line ends to count attempts.
    QString log() const {
        return QString::fromUtf8(readBytes(QDir(dir.path()).filePath(MailLogFileName)));
    }

    QTemporaryDir dir;
    // Holds the password files, apart from the pool's folder that the program works in.
    QTemporaryDir home;
    std::unique_ptr<PoolData> pool;
};

} // namespace

// Each test builds its own Fixture and SmtpServer, runs the program as a separate process, and
// then compares three witnesses: the exit status and output, the messages the server stored, and
// the log in the pool's folder. Because each run is a new process, whatever one run knows of an
// earlier one has to come from files in that folder.
class TestMailCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // Makes the shared certificate before any server needs it. Qt Test runs none of the test
        // functions when initTestCase fails, so a machine without the tools gives one clear
        // message.
        QVERIFY2(certificate().made, "openssl could not make the test's certificate");
        QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/python3")), "no /usr/bin/python3");
    }

    void everyMemberGetsExactlyTheirOwnLink() {
        Fixture f(5, 4); // the fifth member has no address
        SmtpServer server;
        // The port is 0 when the server wrote no usable number, which would otherwise show up
        // later as a puzzling send error.
        QVERIFY(server.port > 0);
        const ProgramRun run = f.mail(server, {"links"});
        // A member without an address is a warning on the error output, not a failure: the status
        // stays 0 and the total counts only the four who can be mailed.
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.contains(QStringLiteral("Member 5 has no e-mail address")),
                 qPrintable(run.err));
        QCOMPARE(run.out, QStringLiteral("4 of 4 links sent\n"));
        const QVector<QJsonObject> received = server.received();
        QCOMPARE(received.size(), 4);
        // Messages come back in the order they were accepted and the program sends in member
        // order, so message m belongs to member m.
        for (int m = 0; m < 4; ++m) {
            const QJsonObject& message = received.at(m);
            // Comparing the whole array proves that the envelope has exactly one recipient, not
            // merely that the right one is among several.
            QCOMPARE(message.value("rcpt_tos").toArray(), QJsonArray{addressOf(m)});
            QCOMPARE(message.value("mail_from").toString(), QStringLiteral("pool@office.example"));
            QCOMPARE(message.value("to").toString(),
                     QStringLiteral("Member %1 <%2>").arg(m + 1).arg(addressOf(m)));
            // Both values are what the server saw of the session, so they show that the letter
            // came over an encrypted connection after a login.
            QVERIFY(message.value("tls").toBool());
            QCOMPARE(message.value("login").toString(), SmtpUser);
            const QString text = partText(message, "text/plain");
            const QString html = partText(message, "text/html");
            QVERIFY2(text.contains(f.linkOf(m)), qPrintable(text));
            QVERIFY(html.contains(QStringLiteral("href=\"%1\"").arg(f.linkOf(m))));
            // And the office standings page's link, the same for everyone.
            QVERIFY(text.contains(QStringLiteral("The pool's standings, for everyone in the "
                                                 "office:\n\n") +
                                  f.standingsLinkOnFile()));
            QVERIFY(html.contains(QStringLiteral("href=\"%1\"").arg(f.standingsLinkOnFile())));
            // Runs to 5, not 4, so that the link of the member who got no mail is also shown to be
            // absent from the others' letters.
            for (int other = 0; other < 5; ++other) {
                if (other != m)
                    QVERIFY(!text.contains(f.linkOf(other)) && !html.contains(f.linkOf(other)));
            }
            bool qr = false;
            for (const QJsonValue& part : message.value("parts").toArray()) {
                const QJsonObject p = part.toObject();
                // The type alone would let a broken attachment pass, so the first bytes must also
                // be the PNG signature and the size more than a bare header.
                qr = qr || (p.value("type").toString() == "image/png" &&
                            p.value("head").toString() == "89504e470d0a1a0a" &&
                            p.value("size").toInt() > 100);
            }
            QVERIFY2(qr, "no PNG QR code in the message");
        }
        // Each send is logged with the server's answer, never the password.
        const QString log = f.log();
        // Four lines for five members: the one without an address was never attempted and leaves
        // no line.
        QCOMPARE(log.count(QLatin1Char('\n')), 4);
        // The fields are separated by tabs: name, address, kind of letter, outcome and the
        // server's answer. The match starts at the tab before the name, which leaves out what
        // comes first on the line.
        QVERIFY(log.contains(QStringLiteral("\tMember 2\tmember2@office.example\tlink\tsent\t"
                                            "250 2.0.0 Ok: queued")));
        QVERIFY(!log.contains(SmtpPassword));
        QVERIFY(!run.out.contains(SmtpPassword) && !run.err.contains(SmtpPassword));
        QFileInfo info(QDir(f.dir.path()).filePath(MailLogFileName));
        // Masks out the owner's bits and expects nothing to remain, so neither the group nor
        // others may read the log with its names and addresses.
        QCOMPARE(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());

        // --member sends one member's only.
        const ProgramRun one = f.mail(server, {"links", "--member", "member 3"});
        QCOMPARE(one.status, 0);
        QCOMPARE(server.received().size(), 5);
        QCOMPARE(server.received().last().value("rcpt_tos").toArray(), QJsonArray{addressOf(2)});
    }

    void remindersGoOnlyToMembersWithoutPicksAndOnlyOnce() {
        Fixture f(4);
        // Members 1 and 3 have picks for the first race, which is open.
        PoolData& pool = *f.pool;
        for (const int m : {0, 2}) {
            SeasonEntries picks = picksOf(pool, m);
            // One place filled in for the first race is enough to count as having picks; the other
            // races stay empty, which the run for race 2 below relies on.
            picks[0].places[0] = 1;
            PoolFolder folder(f.dir.path());
            QVERIFY(savePredictions(folder, pool, m, picks).ok);
        }
        SmtpServer server;
        const ProgramRun run = f.mail(server, {"reminders"});
        QCOMPARE(run.status, 0);
        // The total counts only those still due a reminder: four members less two with picks
        // leaves two. No --race is given, so the program chooses the race itself.
        QCOMPARE(run.out,
                 QStringLiteral("2 of 2 reminders sent for Race 1 (race 1); 2 with picks, 0 "
                                "reminded before\n"));
        const QVector<QJsonObject> received = server.received();
        QCOMPARE(received.size(), 2);
        // Indexes 1 and 3 are Members 2 and 4, the ones without picks.
        QCOMPARE(received.at(0).value("rcpt_tos").toArray(), QJsonArray{addressOf(1)});
        QCOMPARE(received.at(1).value("rcpt_tos").toArray(), QJsonArray{addressOf(3)});
        QVERIFY(partText(received.at(0), "text/plain").contains(f.linkOf(1)));
        QCOMPARE(received.at(0).value("subject").toString(),
                 QStringLiteral("Your picks for Race 1"));

        // A rerun (or a restart) sends nobody a second reminder for the race.
        const ProgramRun again = f.mail(server, {"reminders"});
        QCOMPARE(again.status, 0);
        // The four members are now accounted for as 2 with picks and 2 reminded before, which
        // leaves 0 due. Having nobody to remind is a success, not an error.
        QCOMPARE(again.out,
                 QStringLiteral("0 of 0 reminders sent for Race 1 (race 1); 2 with picks, 2 "
                                "reminded before\n"));
        QCOMPARE(server.received().size(), 2);
        // Another race is another reminder.
        QCOMPARE(f.mail(server, {"reminders", "--race", "2"}).status, 0);
        // Nobody has picks for race 2, so all four members get a letter, including the two who had
        // picks for race 1: 2 + 4 = 6.
        QCOMPARE(server.received().size(), 6);
    }

    // Both rows fail Member 2, so that members on either side of the failure show whether the run
    // carries on. In the first row the server gives a reason to quote; in the second it gives
    // none, and the expected text is a transport error instead.
    void failuresAreReportedPerMember_data() {
        QTest::addColumn<QStringList>("serverOptions");
        QTest::addColumn<QString>("answer");
        QTest::newRow("refused recipient")
            << QStringList{"--refuse", addressOf(1)}
            << "550 5.1.1 <member2@office.example>: Recipient address rejected";
        QTest::newRow("dropped connection")
            << QStringList{"--drop", addressOf(1)} << "Failure when receiving data from the peer";
    }
    void failuresAreReportedPerMember() {
        QFETCH(QStringList, serverOptions);
        QFETCH(QString, answer);
        Fixture f(4);
        SmtpServer server(serverOptions);
        const ProgramRun run = f.mail(server, {"links"});
        // One failed letter makes the whole run end with 1, although the other three were
        // delivered.
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("tallomo: not sent to Member 2 "
                                                 "<member2@office.example>: ") +
                                  answer),
                 qPrintable(run.err));
        QCOMPARE(run.err.count(QStringLiteral("not sent to")), 1);
        QCOMPARE(run.out, QStringLiteral("3 of 4 links sent\n"));
        // The others got theirs, each exactly once.
        const QVector<QJsonObject> received = server.received();
        QCOMPARE(received.size(), 3);
        QStringList to;
        for (const QJsonObject& message : received)
            to << message.value("rcpt_tos").toArray().first().toString();
        // Members 3 and 4 come after the failure, so their letters prove that the run goes on,
        // even when the connection was lost and a new one is needed.
        QCOMPARE(to, (QStringList{addressOf(0), addressOf(2), addressOf(3)}));
        QVERIFY(f.log().contains(
            QStringLiteral("\tMember 2\tmember2@office.example\tlink\tfailed\t") + answer));
    }

    // A reminder counts as given only once the server has accepted it. The first run delivers to
    // Member 2 and fails for Member 1, so the second run has exactly one letter left to send.
    void refusedReminderIsSentOnTheNextRun() {
        Fixture f(2);
        {
            // The inner block stops this server before the one that accepts everybody is started.
            SmtpServer refusing({"--refuse", addressOf(0)});
            QCOMPARE(f.mail(refusing, {"reminders"}).status, 1);
            QCOMPARE(refusing.received().size(), 1);
        }
        SmtpServer server;
        const ProgramRun run = f.mail(server, {"reminders"});
        QCOMPARE(run.status, 0);
        // A count of 2 here would mean that Member 2 had been reminded twice.
        QCOMPARE(server.received().size(), 1);
        QCOMPARE(server.received().first().value("rcpt_tos").toArray(), QJsonArray{addressOf(0)});
    }

    void namesFromTheFileAddNoHeader() {
        Fixture f(2);
        // members.dat written by something else: line ends and a header inside
        // a quoted name, and a name with accents.
        writeBytes(QDir(f.dir.path()).filePath(files::Members),
                   "2\r\n\"Eve\r\nBcc: spy@evil.example\"\r\n\"Zo\xc3\xab \xc3\x81vila\"\r\n0\r\n");
        // f.pool still holds the names from before the file was replaced, so the pool is loaded
        // afresh.
        const auto loaded = loadFrom(f.dir.path());
        // The loader keeps the line end inside the quoted name, so it is the making of the letter
        // that has to deal with it. This check makes sure the test really puts such a name to the
        // mailer.
        QCOMPARE(loaded->MemberName[0], QStringLiteral("Eve\r\nBcc: spy@evil.example"));
        QCOMPARE(loaded->MemberName[1], QStringLiteral("Zoë Ávila"));
        PoolFolder folder(f.dir.path());
        QVERIFY(saveMemberAddresses(folder, *loaded, {{0, addressOf(0)}, {1, addressOf(1)}}).ok);
        SmtpServer server;
        const ProgramRun run = f.mail(server, {"links"});
        QCOMPARE(run.status, 0);
        const QVector<QJsonObject> received = server.received();
        QCOMPARE(received.size(), 2);
        for (int m = 0; m < 2; ++m) {
            const QJsonObject& message = received.at(m);
            // isNull is true for a JSON null but not for a missing key, so the server has to write
            // "bcc" even for a message without that header.
            QVERIFY(message.value("bcc").isNull());
            QCOMPARE(message.value("rcpt_tos").toArray(), QJsonArray{addressOf(m)});
            // Looks at the header lines themselves as well, since an added header would begin a
            // line of its own. "Bcc:" within the To line does no harm and is expected below.
            for (const QJsonValue& line : message.value("header_lines").toArray())
                QVERIFY2(!line.toString().startsWith(QStringLiteral("Bcc")),
                         qPrintable(line.toString()));
        }
        // The name stays the name, on one line.
        QCOMPARE(received.at(0).value("to").toString(),
                 QStringLiteral("\"Eve Bcc: spy@evil.example\" <%1>").arg(addressOf(0)));
        // The accented name goes encoded and reads back as it was.
        QCOMPARE(received.at(1).value("to").toString(),
                 QStringLiteral("Zoë Ávila <%1>").arg(addressOf(1)));
        // The value compared above is already decoded, so the raw lines are searched to show that
        // the name travelled as a UTF-8 encoded word and not as bare bytes.
        bool encoded = false;
        for (const QJsonValue& line : received.at(1).value("header_lines").toArray())
            encoded = encoded || line.toString().startsWith(QStringLiteral("To: =?UTF-8?B?"));
        QVERIFY(encoded);
        // The log keeps each send on one line.
        QCOMPARE(f.log().count(QLatin1Char('\n')), 2);
    }

    void serverThatCannotBeTrustedGetsNothing_data() {
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<QString>("error");
        // /dev/null reads as an empty file, so the program is given no authority that could vouch
        // for the server's certificate.
        QTest::newRow("certificate not trusted")
            << QStringList{"--smtp-ca-file", "/dev/null"} << "not sent to Member 1";
        // "wrong" is a placeholder: this function has no Fixture whose folder it could name, so
        // the test puts in the real path.
        QTest::newRow("wrong password")
            << QStringList{"--smtp-password-file", "wrong"} << "not sent to Member 1";
    }
    void serverThatCannotBeTrustedGetsNothing() {
        QFETCH(QStringList, change);
        QFETCH(QString, error);
        Fixture f(1);
        writeBytes(f.home.filePath("wrong"), "not-the-password\n");
        // The wrong password needs an owner-only file too; otherwise the run would fail on the
        // permissions and never try to log in.
        QFile::setPermissions(f.home.filePath("wrong"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (change.at(1) == QStringLiteral("wrong"))
            change[1] = f.home.filePath("wrong");
        SmtpServer server;
        // The later option of the two wins: the run is given both.
        QStringList args = {"links"};
        // Does not use Fixture::mail, which passes good values for both files. Here the fixed part
        // supplies whichever of the two options the row does not change: a row with --smtp-ca-file
        // gets the right password file, the other row the right certificate. So each run has
        // exactly one thing wrong with it.
        const ProgramRun run = runTallomo(
            QStringList{"mail", "links", "--smtp-host", "127.0.0.1", "--smtp-port",
                        QString::number(server.port), "--smtp-user", SmtpUser, "--mail-from",
                        "pool@office.example", "--base-url", Base,
                        change.at(0) == "--smtp-ca-file" ? "--smtp-password-file"
                                                         : "--smtp-ca-file",
                        change.at(0) == "--smtp-ca-file" ? f.passwordFile() : certificate().cert} +
                change,
            f.dir.path());
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
        QVERIFY(!run.err.contains(SmtpPassword));
        // The error alone could come after a letter had gone out, so the server must also have
        // stored nothing.
        QCOMPARE(server.received().size(), 0);
    }

    void passwordFileOthersCanReadIsRefused() {
        Fixture f(1);
        // Adds read permission for others to the file the fixture made; the rest of the setup
        // would work, so the permission is the one cause for the refusal.
        QFile::setPermissions(f.passwordFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadOther);
        SmtpServer server;
        const ProgramRun run = f.mail(server, {"links"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("can be read by others")), qPrintable(run.err));
        QCOMPARE(server.received().size(), 0);
    }

    void implicitTlsAndPlainWhenChosen_data() {
        QTest::addColumn<QString>("tls");
        QTest::newRow("tls") << "tls";
        QTest::newRow("none") << "none";
    }
    void implicitTlsAndPlainWhenChosen() {
        QFETCH(QString, tls);
        Fixture f(2);
        // The server and the program are told the same mode. STARTTLS, the default on both sides,
        // is covered by the other tests.
        SmtpServer server({}, tls);
        const ProgramRun run = f.mail(server, {"links", "--smtp-tls", tls});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(server.received().size(), 2);
        // For "tls" the server must report an encrypted session and for "none" a plain one, so the
        // option is shown to change the connection and not just to be accepted.
        QCOMPARE(server.received().first().value("tls").toBool(), tls == QStringLiteral("tls"));
    }

    void plainIsNeverUsedUnlessChosen() {
        // A server without STARTTLS: the default run refuses to send in clear.
        Fixture f(1);
        SmtpServer server({}, QStringLiteral("none"));
        // No --smtp-tls is passed, so the program expects STARTTLS and has to fail when the server
        // does not offer it, instead of falling back to plain text.
        const ProgramRun run = f.mail(server, {"links"});
        QCOMPARE(run.status, 1);
        QCOMPARE(server.received().size(), 0);
    }

    void serveRemindsOnceAcrossARestart() {
        Fixture f(3);
        // Race 1's picks close tomorrow at noon: within --remind 48h from now.
        writeBytes(QDir(f.dir.path()).filePath(files::Schedule),
                   "#1996-01-01#\r\n\"Race 1\"\r\n\"" +
                       QDate::currentDate().addDays(1).toString(Qt::ISODate).toLatin1() + "\"\r\n");
        // Loaded again because the schedule on disk is no longer the one in f.pool.
        auto pool = loadFrom(f.dir.path());
        SeasonEntries picks = picksOf(*pool, 0);
        picks[0].places[0] = 1;
        PoolFolder folder(f.dir.path());
        QVERIFY(savePredictions(folder, *pool, 0, picks).ok);
        SmtpServer server;
        // Starts the picks page, waits for the log to reach the expected number of lines, and
        // stops it again. Calling it twice on the same folder is the restart under test.
        const auto serve = [&](int expected) {
            QProcess program;
            program.setWorkingDirectory(f.dir.path());
            program.start(tallomoExecutable(),
                          {"serve", "--listen", "127.0.0.1:0", "--close", "12:00", "--remind",
                           "48h", "--smtp-host", "127.0.0.1", "--smtp-port",
                           QString::number(server.port), "--smtp-user", SmtpUser,
                           "--smtp-password-file", f.passwordFile(), "--smtp-ca-file",
                           certificate().cert, "--mail-from", "pool@office.example"});
            QVERIFY(program.waitForStarted(10000));
            QElapsedTimer waited;
            waited.start();
            // Until the reminders are logged, or a bounded while for none to come.
            while (waited.elapsed() < (expected > 0 ? 20000 : 3000) &&
                   f.log().count(QLatin1Char('\n')) < expected)
                QTest::qWait(50);
            // With 0 expected the loop above ends at once, as no count is below 0. This second is
            // therefore the time in which an unwanted reminder could show up.
            if (expected == 0)
                QTest::qWait(1000);
            program.terminate();
            QVERIFY(program.waitForFinished(10000));
            // terminate() asks the program to stop, and it has to do so in an orderly way: a
            // process killed by the signal would not pass as an exit with 0.
            QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
        };
        serve(2);
        QCOMPARE(server.received().size(), 2);
        // Member 1 has picks for the race, which leaves Members 2 and 3, in that order.
        QCOMPARE(server.received().at(0).value("rcpt_tos").toArray(), QJsonArray{addressOf(1)});
        QCOMPARE(server.received().at(1).value("rcpt_tos").toArray(), QJsonArray{addressOf(2)});
        // Started again, the page sends nobody a second reminder.
        serve(0);
        QCOMPARE(server.received().size(), 2);
        // The log keeps its lines across the restart, so an attempted second reminder would raise
        // this count even if the server had refused it.
        QCOMPARE(f.log().count(QLatin1Char('\n')), 2);
    }

    // Reminders go out on a worker thread: while a slow mail server takes
    // two seconds a letter, the page still answers a member's view.
    void serveAnswersPagesWhileRemindersAreSent() {
        Fixture f(3);
        writeBytes(QDir(f.dir.path()).filePath(files::Schedule),
                   "#1996-01-01#\r\n\"Race 1\"\r\n\"" +
                       QDate::currentDate().addDays(1).toString(Qt::ISODate).toLatin1() + "\"\r\n");
        // The delay makes the batch of three last about six seconds, long enough to ask for a page
        // in the middle of it.
        SmtpServer server({"--delay", "2"});
        QVERIFY(server.port > 0);
        QProcess program;
        program.setWorkingDirectory(f.dir.path());
        program.start(tallomoExecutable(),
                      {"serve", "--listen", "127.0.0.1:0", "--close", "12:00", "--remind", "48h",
                       "--smtp-host", "127.0.0.1", "--smtp-port", QString::number(server.port),
                       "--smtp-user", SmtpUser, "--smtp-password-file", f.passwordFile(),
                       "--smtp-ca-file", certificate().cert, "--mail-from", "pool@office.example"});
        QVERIFY(program.waitForStarted(10000));
        QString out;
        QElapsedTimer waited;
        waited.start();
        // The program announces its address in its first line of output. The port was left to the
        // system, so that line is the only way to learn it.
        while (waited.elapsed() < 15000 && !out.contains(QLatin1Char('\n'))) {
            program.waitForReadyRead(100);
            out += QString::fromUtf8(program.readAllStandardOutput());
        }
        const QRegularExpressionMatch page =
            QRegularExpression(QStringLiteral("Picks page: http://127\\.0\\.0\\.1:(\\d+)/"))
                .match(out);
        QVERIFY2(page.hasMatch(), qPrintable(out));
        // The first of three reminders is logged: the second is on its way.
        while (waited.elapsed() < 20000 && f.log().count(QLatin1Char('\n')) < 1)
            QTest::qWait(20);
        // Exactly one: the next line is about two seconds away while the log is looked at every 20
        // ms. More would mean that the batch is too fast for this test to prove anything.
        QCOMPARE(f.log().count(QLatin1Char('\n')), 1);
        PickLinks links;
        // The tokens are read from the folder now that the program is up, to ask for Member 2's
        // page as that member would.
        loadPickLinks(realFileSystem(), f.dir.path(), links);
        const QString path = QStringLiteral("/p/") + links.tokenOf(*f.pool, 1);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, page.captured(1).toUShort());
        QVERIFY(socket.waitForConnected(1000));
        socket.write("GET " + path.toLatin1() + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
        QElapsedTimer answered;
        answered.start();
        QByteArray reply;
        // Reads up to the blank line that ends the header, for at most 1.5 seconds. That is
        // shorter than the delay for one letter, so a page that had to wait for a whole letter
        // would miss the limit.
        while (answered.elapsed() < 1500 && !reply.contains("\r\n\r\n")) {
            socket.waitForReadyRead(50);
            reply += socket.readAll();
        }
        QVERIFY2(reply.startsWith("HTTP/1.1 200") || reply.startsWith("HTTP/1.0 200"),
                 reply.left(200).constData());
        // Answered while the batch still sends.
        QVERIFY(f.log().count(QLatin1Char('\n')) < 3);
        // Lets the batch finish before the program is stopped; stopping it earlier could cut off
        // the third letter that is counted below.
        while (waited.elapsed() < 30000 && f.log().count(QLatin1Char('\n')) < 3)
            QTest::qWait(50);
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(server.received().size(), 3);
        // The earlier reads took the start-up line out of the buffer; this one finds the summary
        // printed once the batch was done.
        QVERIFY(QString::fromUtf8(program.readAllStandardOutput())
                    .contains(QStringLiteral("Reminders: 3 of 3 sent")));
    }

    // Checks that a large pool is mailed completely, with no letter lost or doubled. The time is
    // only reported, not limited, so a slow machine does not fail the test here.
    void fiveHundredMembers() {
        Fixture f(500);
        SmtpServer server;
        QElapsedTimer timer;
        timer.start();
        const ProgramRun run = f.mail(server, {"links"});
        const qint64 ms = timer.elapsed();
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("500 of 500 links sent\n"));
        QCOMPARE(server.received().size(), 500);
        qInfo("500 links mailed in %lld ms", ms);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMailCommand)
#include "tst_mailcommand.moc"
