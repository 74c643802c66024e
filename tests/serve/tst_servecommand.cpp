// `tallomo serve` and `tallomo export links`, run as the real program.

#include "core/picklinks.h"
#include "core/poollock.h"
#include "core/raceentry.h"
#include "httpclient.h"
#include "serve/picksmemory.h"
#include "servedprogram.h"
#include "support/poolbuilder.h"
#include "support/poolchecks.h"
#include "support/programrun.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// A save of race 1 for a member: the page fetched first for its form values.
QByteArray saveRequest(quint16 port, const QByteArray& token, int firstDriver) {
    // The hidden form and list values come from the server, so the page has to be fetched before
    // the body can be built. Evaluating this function therefore makes one request of its own
    // before the caller posts the result.
    const QByteArray page = fetch(port, getRequest("/p/" + token + "?race=1")).body;
    // The form counts races and places from 1, the pool from 0: race=1 is read back as race 0 and
    // p1 as places[0]. The speed is typed with a decimal comma, goes out as 150%2C5 and is stored
    // as 150.5.
    QByteArray body =
        "race=1&form=" + hiddenValue(page, "form") + "&list=" + hiddenValue(page, "list") +
        "&p1=" + QByteArray::number(firstDriver) + "&speed=" + QUrl::toPercentEncoding("150,5");
    // Index 6 is one past the last driver of these pools, so real drivers are 0 to 5 and a
    // firstDriver outside that range would not name one.
    for (int p = 2; p <= 10; ++p)
        body += "&p" + QByteArray::number(p) + "=6"; // "(none)"
    return postRequest(port, "/p/" + token, body);
}

} // namespace

// Each test builds its pool in a temporary folder of its own and runs the program as a separate
// process, so the tests share no state and may run in any order. What the program did is judged
// from outside: exit status, console text, HTTP replies and the files it leaves.
class TestServeCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name plus _data: that one fills the table,
    // then the test runs once for each row. Renaming one without the other breaks the pair.
    void servesUntilTerminatedAndReleasesThePool_data();
    void servesUntilTerminatedAndReleasesThePool();
    void refusesAPoolHeldByAnother();
    void aFailedPicksLogWriteIsReported();
    void badOptionsAreUsageErrors_data();
    void badOptionsAreUsageErrors();
    void signalDuringSavesLeavesEveryFileWhole();
    void servesHttpsWithTheOrganisersCertificate();
    void warnsOfAKeyOthersCanRead_data();
    void warnsOfAKeyOthersCanRead();
    void exportLinks();
    void helpNamesTheNewCommands();
};

// Both signals have to lead to the same orderly stop, so the test body has no branch on the
// signal.
void TestServeCommand::servesUntilTerminatedAndReleasesThePool_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// Follows one run from start to exit: lock held, page served, save stored, signal, lock free
// again. The picks are read back from disk after the process has ended, so the last check covers
// what was written and not what the server held in memory.
void TestServeCommand::servesUntilTerminatedAndReleasesThePool() {
    QFETCH(int, signalNumber);
    QTemporaryDir dir;
    auto pool = openPool(3);
    writePoolFiles(dir.path(), *pool);
    ServedProgram served(dir.path());
    QVERIFY2(served.waitListening(), qPrintable(served.errorText()));
    // While it runs it holds the pool, as a window would.
    PoolLock window(dir.path());
    // This failed attempt leaves the lock object usable; the same object tries again after the
    // exit.
    QCOMPARE(window.tryLock(), PoolLock::State::HeldByOther);
    const HttpReply page = fetch(served.port(), getRequest("/p/" + tokenOf(dir.path(), *pool, 0)));
    QCOMPARE(page.status, 200);
    // Plain HTTP has no HTTPS to insist on.
    QVERIFY(page.header("strict-transport-security").isNull());
    // saveRequest fetches the page of member index 1 while the arguments are evaluated, then the
    // outer fetch posts driver 4 for first place.
    QCOMPARE(
        fetch(served.port(), saveRequest(served.port(), tokenOf(dir.path(), *pool, 1), 4)).status,
        200);
    served.signal(signalNumber);
    QCOMPARE(served.waitExit(), 0);
    // This has to come after waitExit, because until the process has ended it may still hold the
    // lock.
    QCOMPARE(window.tryLock(), PoolLock::State::Taken);
    QCOMPARE(predictionOf(*loadFrom(dir.path()), 0, 1).places[0], qint16(4));
}

// The save is stored, and the console says that picks.log was not written.
void TestServeCommand::aFailedPicksLogWriteIsReported() {
    QTemporaryDir dir;
    auto pool = openPool(3);
    writePoolFiles(dir.path(), *pool);
    // A folder under the log's name makes opening it for writing fail whatever rights the user
    // has, root included, which taking away write permission would not do.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("picks.log")));
    ServedProgram served(dir.path());
    QVERIFY2(served.waitListening(), qPrintable(served.errorText()));
    QCOMPARE(
        fetch(served.port(), saveRequest(served.port(), tokenOf(dir.path(), *pool, 1), 4)).status,
        200);
    served.signal(SIGTERM);
    QCOMPARE(served.waitExit(), 0);
    // Read after the exit, when the program can write nothing more to it.
    const QString err = served.errorText();
    // The reason after the colon is left unchecked. The message counts members from 1, so the
    // member saved through token index 1 is Member 2.
    QVERIFY2(err.contains(QStringLiteral("tallomo: Could not write picks.log: ")), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("The picks of Member 2 are saved all the same.\n")),
             qPrintable(err));
    QCOMPARE(predictionOf(*loadFrom(dir.path()), 0, 1).places[0], qint16(4));
}

// The test takes the lock first and keeps it while the program runs, so the two processes compete
// for the same folder.
void TestServeCommand::refusesAPoolHeldByAnother() {
    QTemporaryDir dir;
    writePoolFiles(dir.path(), *openPool(2));
    PoolLock window(dir.path());
    QCOMPARE(window.tryLock(), PoolLock::State::Taken);
    // Port 0 asks the system for a free port, so a port already in use cannot be what makes the
    // start fail.
    const ProgramRun run = runTallomo(
        {QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")},
        dir.path());
    QCOMPARE(run.status, 1);
    // The holder named is whoever runs this test, since the lock was taken in this process.
    QVERIFY2(
        run.err.startsWith(QStringLiteral("tallomo: the pool is in use by ") + currentUserName()),
        qPrintable(run.err));
    QVERIFY(run.err.contains(QStringLiteral("the picks page was not started")));
    QCOMPARE(run.out, QString());
    // The refusal has to come before the links are made: a start that was turned away leaves no
    // links file in a pool someone else is using.
    QVERIFY(!QFile::exists(QDir(dir.path()).filePath(files::PickLinks)));
}

// Each row gives a full command line and the exact first line expected on standard error. The last
// row goes through export links, the others through serve.
void TestServeCommand::badOptionsAreUsageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("listen without port") << QStringList{"serve", "--listen", "127.0.0.1"}
                                         << "tallomo: --listen takes ADDRESS:PORT, not 127.0.0.1";
    QTest::newRow("listen on a name") << QStringList{"serve", "--listen", "office:80"}
                                      << "tallomo: --listen takes ADDRESS:PORT, not office:80";
    // The value has the right shape but an hour past 23, so a check of the pattern alone would let
    // it through.
    QTest::newRow("close 25:00") << QStringList{"serve", "--close", "25:00"}
                                 << "tallomo: --close takes a time HH:MM, not 25:00";
    QTest::newRow("cert without key")
        << QStringList{"serve", "--cert", "a.pem"} << "tallomo: --cert and --key go together";
    QTest::newRow("unknown option")
        << QStringList{"serve", "--port", "80"} << "tallomo: unknown option --port";
    QTest::newRow("links base url") << QStringList{"export", "links", "--base-url", "ftp://x"}
                                    << "tallomo: --base-url starts with http:// or https://";
}

// Status 2 marks a command line that is wrong in itself; the refusals in the other tests, where
// the pool's state stands in the way, give 1. Text after the first line of the error output is not
// compared.
void TestServeCommand::badOptionsAreUsageErrors() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    writePoolFiles(dir.path(), *openPool(2));
    const ProgramRun run = runTallomo(args, dir.path());
    QCOMPARE(run.status, 2);
    QCOMPARE(run.err.section(QLatin1Char('\n'), 0, 0), message);
}

// The signal may land before, between or after the saves, so the test does not expect a certain
// number of them to succeed. It checks what has to hold wherever the signal lands.
void TestServeCommand::signalDuringSavesLeavesEveryFileWhole() {
    QTemporaryDir dir;
    auto pool = openPool(20);
    writePoolFiles(dir.path(), *pool);
    ServedProgram served(dir.path());
    QVERIFY2(served.waitListening(), qPrintable(served.errorText()));
    const quint16 port = served.port();
    // All bodies are built before the first save is sent, since each needs a page fetch. Built one
    // by one in the sending loop, those fetches would spread the saves out and leave few of them
    // under way when the signal comes.
    std::vector<QByteArray> requests;
    for (int m = 0; m < 20; ++m)
        requests.push_back(saveRequest(port, tokenOf(dir.path(), *pool, m), m % 6));
    // Every save is sent at once; the signal comes while they are being stored.
    std::vector<std::unique_ptr<HttpClient>> clients;
    // The replies are left unread here, so no save waits for the one before it. First places
    // repeat after six members: member 7 picks driver 1, as member 1 does.
    for (int m = 0; m < 20; ++m) {
        clients.push_back(std::make_unique<HttpClient>(port));
        clients.back()->send(requests[static_cast<size_t>(m)]);
    }
    QTest::qWait(5);
    served.signal(SIGTERM);
    // The pool is loaded after the exit; earlier, a save could still be changing the files during
    // the load.
    QCOMPARE(served.waitExit(), 0);
    // Each member has exactly the old picks or the new, and an answered save was stored.
    const auto after = loadFrom(dir.path());
    for (int m = 0; m < 20; ++m) {
        // A request cut off by the stop may have no reply, so a missing one is no failure by
        // itself.
        const HttpReply reply = clients[static_cast<size_t>(m)]->read(2000);
        const RaceEntry picks = predictionOf(*after, 0, m);
        // The members of a new pool have no picks, so the old state is the empty entry. 150.5 has
        // an exact binary form, which makes the comparison by == sound.
        const bool old = picks == emptyEntry(*after);
        const bool stored = picks.places[0] == m % 6 && picks.speed == 150.5;
        QVERIFY2(old || stored, qPrintable(QStringLiteral("member %1").arg(m)));
        // This holds in one direction: a 200 promises that the save is on disk, while a stored
        // save may have lost its reply to the stop.
        if (reply.status == 200)
            QVERIFY(stored);
    }
    QVERIFY(!QFile::exists(QDir(dir.path()).filePath(QStringLiteral("tallomo-commit.record"))));
    PoolLock window(dir.path());
    QCOMPARE(window.tryLock(), PoolLock::State::Taken);
}

void TestServeCommand::servesHttpsWithTheOrganisersCertificate() {
    QTemporaryDir dir;
    auto pool = openPool(2);
    writePoolFiles(dir.path(), *pool);
    // The certificate and key get a folder apart from the pool's.
    QTemporaryDir keys;
    const QString cert = QDir(keys.path()).filePath(QStringLiteral("cert.pem"));
    const QString key = QDir(keys.path()).filePath(QStringLiteral("key.pem"));
    // makeCertificate returns the reason when it fails and an empty string when it succeeds.
    const QString made = makeCertificate(keys.path());
    QVERIFY2(made.isEmpty(), qPrintable(made));
    ServedProgram served(dir.path(),
                         {QStringLiteral("--cert"), cert, QStringLiteral("--key"), key});
    QVERIFY2(!served.waitListening(), "a plain http:// line for an HTTPS page");
    QVERIFY2(served.firstLine().startsWith(QStringLiteral("Picks page: https://127.0.0.1:")),
             qPrintable(served.firstLine() + served.errorText()));
    const quint16 port =
        static_cast<quint16>(served.firstLine().section(QLatin1Char(':'), 3).chopped(1).toUInt());
    const QByteArray path = "/p/" + tokenOf(dir.path(), *pool, 0);
    auto client = HttpClient::overTls(port);
    QVERIFY(client->connected());
    const HttpReply page = client->exchange(getRequest(path));
    QCOMPARE(page.status, 200);
    // The value is 365 days in seconds.
    QCOMPARE(page.header("strict-transport-security"), QByteArray("max-age=31536000"));
    // A save from the page's own https origin is stored.
    QByteArray body = "race=1&form=" + hiddenValue(page.body, "form") +
                      "&list=" + hiddenValue(page.body, "list") + "&speed=120&p1=3";
    // An origin is scheme, host and port together, so the port the system chose has to be part of
    // it.
    const QByteArray origin = "Origin: https://127.0.0.1:" + QByteArray::number(port) + "\r\n";
    QCOMPARE(client->exchange(postRequest(port, path, body, origin)).status, 200);
    // The same from plain http is another origin.
    const QByteArray plain = "Origin: http://127.0.0.1:" + QByteArray::number(port) + "\r\n";
    // Path, body and port are those of the accepted save; the scheme alone differs.
    QCOMPARE(client->exchange(postRequest(port, path, body, plain)).status, 403);
    // Plain HTTP on the HTTPS port gets nothing.
    QVERIFY(fetch(port, getRequest(path), 2000).status < 0);
    served.signal(SIGTERM);
    QCOMPARE(served.waitExit(), 0);
    // 120 is the speed of the save that was accepted.
    QCOMPARE(predictionOf(*loadFrom(dir.path()), 0, 0).speed, 120.0);
}

// The modes are octal, as chmod takes them. Read access for the group is enough for a warning.
void TestServeCommand::warnsOfAKeyOthersCanRead_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("warned");
    QTest::newRow("owner only") << 0600 << false;
    QTest::newRow("group reads") << 0640 << true;
    QTest::newRow("everyone reads") << 0644 << true;
}

void TestServeCommand::warnsOfAKeyOthersCanRead() {
    QFETCH(int, mode);
    QFETCH(bool, warned);
    QTemporaryDir dir;
    writePoolFiles(dir.path(), *openPool(2));
    QTemporaryDir keys;
    const QString made = makeCertificate(keys.path());
    QVERIFY2(made.isEmpty(), qPrintable(made));
    const QString key = keys.filePath(QStringLiteral("key.pem"));
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Turns the mode bits into Qt's flags: 0640 has 040 but not 04, so it adds the group alone,
    // while 0644 adds both.
    if (mode & 040)
        permissions |= QFileDevice::ReadGroup;
    if (mode & 04)
        permissions |= QFileDevice::ReadOther;
    // The mode is set before the program starts, so it finds the key as the row describes it.
    QVERIFY(QFile::setPermissions(key, permissions));
    ServedProgram served(dir.path(),
                         {QStringLiteral("--cert"), keys.filePath(QStringLiteral("cert.pem")),
                          QStringLiteral("--key"), key});
    // The page starts either way.
    QVERIFY2(served.waitListeningHttps(), qPrintable(served.firstLine() + served.errorText()));
    served.signal(SIGTERM);
    QCOMPARE(served.waitExit(), 0);
    const QString warning =
        QStringLiteral("tallomo: warning: the key %1 can be read by other users; chmod 600 %1\n")
            .arg(key);
    // The whole error output is compared, so the owner-only row also fails on any other message.
    QCOMPARE(served.errorText(), warned ? warning : QString());
}

// The steps build on each other: no links yet, links made by a first serve, a base URL given by
// hand, output to "-" and to the links file, and last an address remembered from the window. Their
// order matters.
void TestServeCommand::exportLinks() {
    QTemporaryDir dir;
    auto pool = openPool(3);
    writePoolFiles(dir.path(), *pool);
    const QStringList args{QStringLiteral("export"), QStringLiteral("links")};
    const ProgramRun none = runTallomo(args, dir.path());
    QCOMPARE(none.status, 1);
    QCOMPARE(none.err, QStringLiteral("tallomo: the pool has no links yet; starting the picks "
                                      "page (tallomo serve) makes them\n"));
    // Declared outside the block because the port is needed after the server object is gone.
    quint16 port = 0;
    {
        ServedProgram served(dir.path());
        QVERIFY(served.waitListening());
        port = served.port();
        served.signal(SIGTERM);
        QCOMPARE(served.waitExit(), 0);
    }
    // The links point where `serve --listen` last listened.
    const ProgramRun listened = runTallomo(args, dir.path());
    QCOMPARE(listened.status, 0);
    QVERIFY2(listened.out.contains(QStringLiteral("Member 1,http://127.0.0.1:%1/p/%2\r\n")
                                       .arg(port)
                                       .arg(QString::fromLatin1(tokenOf(dir.path(), *pool, 0)))),
             qPrintable(listened.out));
    // Taken once the links exist; both later comparisons measure the exports against this state.
    const auto snapshot = folderSnapshot(dir.path());
    PickLinks links;
    QVERIFY(loadPickLinks(realFileSystem(), dir.path(), links));
    const QString officeToken = links.officeToken;
    QCOMPARE(officeToken.size(), 32);
    // The base URL ends in a slash, yet the expected links have a single one before p and s.
    const ProgramRun run = runTallomo(
        args + QStringList{QStringLiteral("--base-url"), QStringLiteral("http://192.0.2.7:9000/")},
        dir.path());
    QCOMPARE(run.status, 0);
    // The whole output is fixed: a header, the members in pool order and the standings link last,
    // which uses the office token and /s/ in place of /p/.
    QCOMPARE(run.out, QStringLiteral("Member,Link\r\nMember 1,http://192.0.2.7:9000/p/%1\r\n"
                                     "Member 2,http://192.0.2.7:9000/p/%2\r\n"
                                     "Member 3,http://192.0.2.7:9000/p/%3\r\n"
                                     "Standings,http://192.0.2.7:9000/s/%4\r\n")
                          .arg(QString::fromLatin1(tokenOf(dir.path(), *pool, 0)),
                               QString::fromLatin1(tokenOf(dir.path(), *pool, 1)),
                               QString::fromLatin1(tokenOf(dir.path(), *pool, 2)), officeToken));
    // "-" is standard output here too, never a file of that name.
    const ProgramRun dash = runTallomo(
        args + QStringList{QStringLiteral("--base-url"), QStringLiteral("http://192.0.2.7:9000/"),
                           QStringLiteral("--output"), QStringLiteral("-")},
        dir.path());
    QCOMPARE(dash.status, 0);
    QCOMPARE(dash.out, run.out);
    // An export only reads.
    QCOMPARE(folderSnapshot(dir.path()), snapshot);
    // The links file itself is never the output.
    const ProgramRun over =
        runTallomo(args + QStringList{QStringLiteral("--output"), QStringLiteral("picklinks.dat")},
                   dir.path());
    QCOMPARE(over.status, 1);
    QCOMPARE(folderSnapshot(dir.path()), snapshot);
    // Without --base-url the links point where the window last ran the page.
    PicksMemory memory;
    // This differs in address and port from the earlier serve, so the output shows that the newer
    // memory wins.
    memory.options.address = QHostAddress(QStringLiteral("192.0.2.9"));
    memory.options.port = 8181;
    QVERIFY(rememberPicksPage(dir.path(), memory));
    const ProgramRun remembered = runTallomo(args, dir.path());
    QCOMPARE(remembered.status, 0);
    QVERIFY2(remembered.out.contains(QStringLiteral("Member 1,http://192.0.2.9:8181/p/")),
             qPrintable(remembered.out));
}

// The folder is empty, so help has to work without a pool.
void TestServeCommand::helpNamesTheNewCommands() {
    QTemporaryDir dir;
    const ProgramRun run = runTallomo({QStringLiteral("--help")}, dir.path());
    QCOMPARE(run.status, 0);
    // The expected text breaks off after DURATION, leaving the rest of that line unchecked.
    QVERIFY(run.out.contains(QStringLiteral("tallomo serve [--listen ADDR:PORT] [--close HH:MM] "
                                            "[--cert FILE --key FILE] [--remind DURATION ")));
    QVERIFY(run.out.contains(
        QStringLiteral("export links [--base-url URL] [--output FILE] [--pool DIR]")));
}

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestServeCommand)
#include "tst_servecommand.moc"
