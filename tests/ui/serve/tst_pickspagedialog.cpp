// File > Picks Page… through its real widgets: starting and stopping the
// page, the members' links (Copy, New Link), the latest saves, what is
// remembered for the pool, and the main window's status line.

#include "core/picklinks.h"
#include "serve/httpclient.h"
#include "serve/picklinkmaker.h"
#include "serve/picksmemory.h"
#include "serve/picksserver.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/main/mainwindow.h"
#include "ui/serve/pickspagedialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// A port nothing listens on just now.
quint16 freePort() {
    // Port 0 makes the system pick an unused port. The probe closes when it goes out of scope, so
    // by the time the caller has the number the port can be bound again.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A window fixture with the picks server and its dialog on top, driven by widget names as a user
// would work it. The page is not started here, so a test can still change the pool or the settings
// first.
struct DialogFixture : WindowFixture {
    DialogFixture()
        : WindowFixture(6, 3, 3) {
        // Races far ahead, so the page has open races to show.
        for (int r = 0; r < 3; ++r)
            pool->RaceDateText[static_cast<size_t>(r)] =
                QStringLiteral("Sunday, Mar %1 2099").arg(1 + 7 * r);
        // Places from index 6 up to ScoredPlaces score nothing, which leaves as many scoring
        // places as there are drivers. A form can then be filled in completely without naming a
        // driver twice.
        for (size_t p = 6; p < ScoredPlaces; ++p) // six drivers, six places to pick
            pool->PlacePoints[p] = 0;
        // The order matters: the pool edits above come before the files are written, and the
        // server must exist before the dialog, which is given a reference to it.
        writeFiles();
        server = std::make_unique<PicksServer>(*changes);
        dialog = std::make_unique<PicksPageDialog>(context, *server);
        dialog->show();
    }
    template <typename T> T* get(const char* name) {
        return find<T>(dialog.get(), QString::fromLatin1(name));
    }
    // Column 0 of the grid holds the member's name and column 1 the link. Rows 0 to 2 are the
    // members and row 3 is the Standings link.
    QString linkOf(int row) { return get<QTableWidget>("grdLinks")->item(row, 1)->text(); }
    // Keeps just the path of the link, since fetch() is given the port separately. A caller may
    // append its own query, such as "?race=1".
    QByteArray pathOf(int row) { return QUrl(linkOf(row)).path().toLatin1(); }
    // The port has to be set before the click, as the box is disabled while the page runs. The
    // same button stops a running page, so call this only when the page is off.
    void start(quint16 port) {
        get<QSpinBox>("txtPort")->setValue(port);
        click(get<QPushButton>("cmdStart"));
    }

    // Declared before the dialog on purpose: members are destroyed in reverse order, so the dialog
    // goes first and never outlives the server it refers to.
    std::unique_ptr<PicksServer> server;
    std::unique_ptr<PicksPageDialog> dialog;
};

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the test with the same name. Every test builds its own fixture, so none depends on what
// another left behind.
class TestPicksPageDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsAndStops();
    void copyAndNewLink();
    void everyonesPicksCanBeTurnedOff();
    void showsTheSelectedMembersCode_data();
    void showsTheSelectedMembersCode();
    void showsTheLatestSaves();
    void portInUseIsReported();
    void httpsNeedsAUsableCertificateAndKey_data();
    void httpsNeedsAUsableCertificateAndKey();
    void listensOnlyWhereChosen();
    void saysWhyARaceWithAnUnreadableDateIsClosed();
    void mainWindowSaysWhileItRuns();
    void screenshot();
};

void TestPicksPageDialog::startsAndStops() {
    DialogFixture f;
    QCOMPARE(f.get<QComboBox>("lstAddress")->currentText(),
             QStringLiteral("This machine only (127.0.0.1)"));
    QCOMPARE(f.get<QLabel>("lblState")->text(), QStringLiteral("The picks page is off."));
    const quint16 port = freePort();
    // Set before the start, so that the close time can be looked for in the pool's memory further
    // down.
    f.get<QTimeEdit>("txtClose")->setTime(QTime(18, 30));
    f.start(port);
    QVERIFY(f.server->running());
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    QCOMPARE(f.get<QLabel>("lblState")->text(), QStringLiteral("Picks page on at ") + address);
    QVERIFY(f.get<QLabel>("lblAddress")->text().contains(address));
    QVERIFY(!f.get<QLabel>("picQr")->pixmap().isNull());
    QCOMPARE(f.get<QPushButton>("cmdStart")->text(), QStringLiteral("&Stop"));
    QVERIFY(!f.get<QSpinBox>("txtPort")->isEnabled());
    // Every member has a link that opens that member's page.
    QTableWidget* links = f.get<QTableWidget>("grdLinks");
    // Three members and the Standings row make four.
    QCOMPARE(links->rowCount(), 4);
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(links->item(row, 0)->text(), QStringLiteral("Member %1").arg(row + 1));
        QVERIFY(f.linkOf(row).startsWith(address + QStringLiteral("p/")));
        // The link is really fetched from the running server, so this proves that the path shown
        // in the grid leads to the right member and not just that it looks right.
        const HttpReply page = fetch(port, getRequest(f.pathOf(row)));
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains(QStringLiteral("Picks of Member %1").arg(row + 1).toUtf8()));
    }
    // Then the office standings page's link: no form on it.
    QCOMPARE(links->item(3, 0)->text(), QStringLiteral("Standings"));
    QVERIFY(f.linkOf(3).startsWith(address + QStringLiteral("s/")));
    const HttpReply office = fetch(port, getRequest(f.pathOf(3)));
    QCOMPARE(office.status, 200);
    QVERIFY(!office.body.contains("<form"));
    // Remembered for the pool: running, the port and the close time.
    PicksMemory memory = recallPicksPage(f.dir.path());
    QVERIFY(memory.running);
    QCOMPARE(memory.options.port, port);
    QCOMPARE(memory.options.closeTime, QTime(18, 30));

    // The button now reads Stop, so the same click that started the page ends it.
    click(f.get<QPushButton>("cmdStart"));
    QVERIFY(!f.server->running());
    QCOMPARE(f.get<QLabel>("lblState")->text(), QStringLiteral("The picks page is off."));
    // With the server stopped there is no HTTP answer at all, which fetch() reports as status -1
    // and not as an error code from the page.
    QCOMPARE(fetch(port, getRequest("/"), 500).status, -1);
    // The remembered flag must be cleared by a deliberate stop, because the main window starts the
    // page again on load when it is set.
    QVERIFY(!recallPicksPage(f.dir.path()).running);
}

void TestPicksPageDialog::copyAndNewLink() {
    DialogFixture f;
    const quint16 port = freePort();
    f.start(port);
    QTableWidget* links = f.get<QTableWidget>("grdLinks");
    // Both Copy and New Link act on the selected row; row 1 is Member 2.
    links->selectRow(1);
    click(f.get<QPushButton>("cmdCopy"));
    QCOMPARE(QApplication::clipboard()->text(), f.linkOf(1));
    // The page listens on this machine only: the link opens nowhere else.
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("The link was copied. 127.0.0.1 is this machine's own "
                                        "address: other machines cannot open links to it.")});
    // Emptied here so that the count checked below covers just the two New Link questions and not
    // the message from Copy.
    f.messages.clear();

    const QByteArray old = f.pathOf(1);
    const QString other = f.linkOf(0);
    // One prepared answer, No, for the first click. The second click finds the list used up, and
    // the test relies on that counting as Yes.
    f.messages.answers = {false};
    click(f.get<QPushButton>("cmdNewLink"));
    QCOMPARE(f.pathOf(1), old); // the question was answered No
    click(f.get<QPushButton>("cmdNewLink"));
    // One question for the refused click and one for the accepted click: asking comes before any
    // change, whichever way it is answered.
    QCOMPARE(f.messages.texts().size(), 2);
    QCOMPARE(f.messages.texts().last(),
             QStringLiteral("Member 2's present link will stop working. Make a new link?"));
    QVERIFY(f.pathOf(1) != old);
    QCOMPARE(f.linkOf(0), other);
    // The server was not restarted, so a running page must drop the old link and honour the new
    // one at once. Member 1's link was compared above to show that the others are left alone.
    QCOMPARE(fetch(port, getRequest(old)).status, 404);
    QCOMPARE(fetch(port, getRequest(f.pathOf(1))).status, 200);

    // New Link on the Standings row renews the office link only.
    const QByteArray office = f.pathOf(3);
    links->selectRow(3);
    QVERIFY(f.get<QLabel>("lblLink")->text().startsWith(
        QStringLiteral("The office standings link as a QR code")));
    click(f.get<QPushButton>("cmdNewLink"));
    QCOMPARE(f.messages.texts().last(),
             QStringLiteral("The office standings page's present link will stop working. Make a "
                            "new link?"));
    QVERIFY(f.pathOf(3) != office);
    QCOMPARE(f.linkOf(0), other);
    QCOMPARE(fetch(port, getRequest(office)).status, 404);
    QCOMPARE(fetch(port, getRequest(f.pathOf(3))).status, 200);
}

void TestPicksPageDialog::everyonesPicksCanBeTurnedOff() {
    auto f = std::make_unique<DialogFixture>();
    // A race's picks are shown to everyone only after it closes, and the fixture's races all lie
    // in 2099, so one is moved into the past. This is done before the page starts.
    f->pool->RaceDateText[0] = QStringLiteral("Sunday, Feb 18 1996"); // long closed
    QCheckBox* show = f->get<QCheckBox>("chkShowPicks");
    QCOMPARE(show->accessibleName(),
             QStringLiteral("Show every member's picks once a race closes"));
    QCOMPARE(f->get<QLabel>("lblShowPicks")->buddy(), show);
    QVERIFY(show->isChecked());
    const quint16 port = freePort();
    f->start(port);
    // The query counts races from 1, so race=1 is the race at index 0 whose date was changed
    // above.
    const QByteArray race = f->pathOf(0) + "?race=1";
    QVERIFY(fetch(port, getRequest(race)).body.contains("<table class=\"picks\">"));
    // Turned off, the running page shows them no more, and the choice is kept.
    click(show);
    QVERIFY(!show->isChecked());
    const QByteArray off = fetch(port, getRequest(race)).body;
    // The closing notice must still be there. Without this check an error page, which has no picks
    // table either, would pass the next line.
    QVERIFY(off.contains("Picks for Race 1 closed at"));
    QVERIFY(!off.contains("<table class=\"picks\">"));
    QVERIFY(!recallPicksPage(f->dir.path()).options.showPicks);
    // Saving the choice must not disturb the rest of the memory: the page is still running and has
    // to stay marked so.
    QVERIFY(recallPicksPage(f->dir.path()).running);
    // A page started again keeps the choice, and so does the dialog opened again.
    click(f->get<QPushButton>("cmdStart"));
    f->start(port);
    QVERIFY(!fetch(port, getRequest(race)).body.contains("<table class=\"picks\">"));
    // A second dialog on the same server, built while the page runs, has to take the box's state
    // from what was kept and not fall back to the ticked default.
    PicksPageDialog again(f->context, *f->server);
    QVERIFY(!find<QCheckBox>(&again, QStringLiteral("chkShowPicks"))->isChecked());
}

void TestPicksPageDialog::showsTheSelectedMembersCode_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("warned");
    QTest::newRow("this machine only") << QStringLiteral("127.0.0.1") << true;
    // One of the machine's own, as the dialog offers them.
    QTest::newRow("a network address") << QString() << false;
}

// The selected member's link is shown as a code a phone reads off the
// screen (zbarimg stands in for the phone), with a word when only this
// machine can open it; a link copied from the network address says nothing.
void TestPicksPageDialog::showsTheSelectedMembersCode() {
    QFETCH(QString, address);
    QFETCH(bool, warned);
    // A missing zbarimg fails the test instead of skipping it, so the codes cannot go unread
    // without anyone noticing.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty(),
             "zbarimg is not installed: scripts/bootstrap installs it");
    if (address.isEmpty()) {
        const QList<ListenChoice> choices = listenChoices();
        // The first choice is always this machine itself, as listensOnlyWhereChosen checks, so a
        // network address exists only when there are at least two.
        if (choices.size() < 2)
            QSKIP("this machine has no network address to listen on");
        address = choices[1].address.toString();
    }
    // The address is put into the pool's memory and not picked in the list, so this also covers
    // the dialog restoring a remembered address.
    PicksMemory memory;
    memory.options.address = QHostAddress(address);
    DialogFixture f;
    QVERIFY(rememberPicksPage(f.dir.path(), memory));
    PickLinks made;
    // The page is never started in this test, so the links are made here for the grid to have
    // something to show.
    QVERIFY(ensurePickLinks(*f.folder, *f.pool, made).ok);
    // The fixture's own dialog was built before the memory and the links were saved. It is
    // replaced by a new one that is opened after both.
    f.dialog = std::make_unique<PicksPageDialog>(f.context, *f.server);
    f.dialog->show();
    QTableWidget* links = f.get<QTableWidget>("grdLinks");
    QTemporaryDir out;
    // Two rows show that the code follows the selection. Row 0 comes last and stays selected for
    // the Copy check after the loop.
    for (int row : {2, 0}) {
        links->selectRow(row);
        const QString link = f.linkOf(row);
        QVERIFY2(link.startsWith(QStringLiteral("http://%1:").arg(address)), qPrintable(link));
        const QString text = f.get<QLabel>("lblLink")->text();
        QVERIFY2(text.startsWith(QStringLiteral("Member %1's link as a QR code").arg(row + 1)),
                 qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("127.0.0.1 is this machine's own address: other "
                                              "machines cannot open links to it.")),
                 warned);
        // Shown whole, quiet zone and all.
        const QLabel* picture = f.get<QLabel>("picLinkQr");
        // expandedTo() takes the larger width and the larger height, so the result equals the
        // label's size only if the picture fits both ways. A 210 by 180 picture in a 200 by 200
        // label would give 210 by 200 and fail. The device independent size keeps this right on
        // scaled screens.
        QVERIFY(picture->size().expandedTo(picture->pixmap().deviceIndependentSize().toSize()) ==
                picture->size());
        const QString image = QDir(out.path()).filePath(QStringLiteral("code-%1.png").arg(row));
        QVERIFY(f.get<QLabel>("picLinkQr")->pixmap().save(image));
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"),
                   {QStringLiteral("--quiet"), QStringLiteral("--raw"), image});
        QVERIFY(zbar.waitForFinished(30000));
        // zbarimg ends its output with a newline, which trimmed() removes before the comparison.
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), link);
    }
    click(f.get<QPushButton>("cmdCopy"));
    QCOMPARE(QApplication::clipboard()->text(), f.linkOf(0));
    QCOMPARE(f.messages.texts().size(), warned ? 1 : 0);
}

void TestPicksPageDialog::showsTheLatestSaves() {
    DialogFixture f;
    const quint16 port = freePort();
    f.start(port);
    QCOMPARE(f.get<QListWidget>("lstLog")->count(), 0);
    // The form page is fetched first because the post has to send back its hidden "form" and
    // "list" values.
    const QByteArray page = fetch(port, getRequest(f.pathOf(2) + "?race=2")).body;
    QByteArray body = "race=2&form=" + hiddenValue(page, "form") +
                      "&list=" + hiddenValue(page, "list") + "&speed=140";
    // Drivers are numbered from 0, so p1 to p6 send 0 to 5, and p7 to p10 send 6, the entry after
    // the last driver.
    for (int p = 1; p <= 10; ++p) // a complete form: the six drivers, then "(none)"
        body += "&p" + QByteArray::number(p) + "=" + QByteArray::number(p <= 6 ? p - 1 : 6);
    QCOMPARE(fetch(port, postRequest(port, f.pathOf(2), body)).status, 200);
    QListWidget* log = f.get<QListWidget>("lstLog");
    // The log may be filled in a moment after the reply arrives, so this keeps the event loop
    // running until the row appears or the wait times out.
    QTRY_COMPARE(log->count(), 1);
    QVERIFY2(log->item(0)->text().endsWith(QStringLiteral("Member 3, Race 2, from 127.0.0.1")),
             qPrintable(log->item(0)->text()));
}

void TestPicksPageDialog::portInUseIsReported() {
    // Stays in scope to the end of the test, so the port is still held when the dialog tries to
    // listen on it.
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    DialogFixture f;
    f.start(taken.serverPort());
    QVERIFY(!f.server->running());
    QCOMPARE(f.messages.texts().size(), 1);
    // Compared only up to the colon, since the reason that follows comes from outside this test
    // and may differ between systems.
    QVERIFY2(f.messages.texts().first().startsWith(
                 QStringLiteral("The picks page could not start on http://127.0.0.1:%1: ")
                     .arg(taken.serverPort())),
             qPrintable(f.messages.texts().first()));
    QVERIFY(!recallPicksPage(f.dir.path()).running);
}

void TestPicksPageDialog::httpsNeedsAUsableCertificateAndKey_data() {
    QTest::addColumn<QString>("cert");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    QTest::newRow("certificate without key") << "cert.pem"
                                             << ""
                                             << "HTTPS needs both the certificate and its key.";
    QTest::newRow("no such certificate") << "missing.pem"
                                         << "key.pem"
                                         << "The picks page could not start on https://127.0.0.1:";
    QTest::newRow("not a certificate") << "junk.pem"
                                       << "key.pem"
                                       << "The picks page could not start on https://127.0.0.1:";
}

void TestPicksPageDialog::httpsNeedsAUsableCertificateAndKey() {
    QFETCH(QString, cert);
    QFETCH(QString, key);
    QFETCH(QString, message);
    DialogFixture f;
    // Gives the "not a certificate" row a file that exists but has no certificate in it, unlike
    // the "no such certificate" row, whose file is absent.
    writeBytes(f.path(QStringLiteral("junk.pem")), "not a certificate\n");
    auto* certBox = f.get<QLineEdit>("txtCert");
    auto* keyBox = f.get<QLineEdit>("txtKey");
    // An empty column leaves the box empty. Passing it through path() would put text in the box
    // and hide the half-filled case.
    typeInto(certBox, cert.isEmpty() ? QString() : f.path(cert));
    typeInto(keyBox, key.isEmpty() ? QString() : f.path(key));
    f.start(freePort());
    QVERIFY(!f.server->running());
    QCOMPARE(f.messages.texts().size(), 1);
    QVERIFY2(f.messages.texts().first().startsWith(message),
             qPrintable(f.messages.texts().first()));
    QVERIFY(!recallPicksPage(f.dir.path()).running);
}

void TestPicksPageDialog::listensOnlyWhereChosen() {
    // The list offers this machine first and then the machine's own
    // addresses by name; nothing listens beyond what was chosen.
    const QList<ListenChoice> choices = listenChoices();
    QVERIFY(!choices.isEmpty());
    QCOMPARE(choices.first().address, QHostAddress(QHostAddress::LocalHost));
    for (const ListenChoice& choice : choices) {
        // Any and AnyIPv4 are different addresses in Qt and do not compare equal, so each needs
        // its own check.
        QVERIFY(choice.address != QHostAddress(QHostAddress::Any));
        QVERIFY(choice.address != QHostAddress(QHostAddress::AnyIPv4));
    }
    DialogFixture f;
    f.start(freePort());
    QCOMPARE(f.server->http()->address(), QHostAddress(QHostAddress::LocalHost));
}

void TestPicksPageDialog::saysWhyARaceWithAnUnreadableDateIsClosed() {
    DialogFixture f;
    // Index 1 is Race 2 in the message below. One bad date closes that race alone: the page still
    // starts, and the reason is added as a second line of the state label.
    f.pool->RaceDateText[1] = QStringLiteral("the Sunday after Easter");
    const quint16 port = freePort();
    f.start(port);
    QVERIFY(f.server->running());
    QCOMPARE(f.get<QLabel>("lblState")->text(),
             QStringLiteral("Picks page on at http://127.0.0.1:%1/\nPicks for Race 2 are closed: "
                            "its date \"the Sunday after Easter\" cannot be read. Correct it in "
                            "the schedule to open them.")
                 .arg(port));
}

void TestPicksPageDialog::mainWindowSaysWhileItRuns() {
    // The plain window fixture is enough here, because the main window brings its own picks
    // server.
    WindowFixture f(6, 3, 3);
    const quint16 port = freePort();
    PicksMemory memory;
    memory.running = true;
    memory.options.port = port;
    // The memory has to be on disk before load() runs, as that is where the window learns that the
    // page was on.
    QVERIFY(rememberPicksPage(f.dir.path(), memory));
    f.writeFiles();
    MainWindow window(f.context);
    window.show();
    window.load();
    // It ran at the last exit, so it runs again, and the status panel says where.
    QVERIFY(window.picksServer().running());
    auto* status = find<QLabel>(&window, QStringLiteral("lblPicksPage"));
    QVERIFY(status->isVisible());
    QCOMPARE(status->text(), QStringLiteral("Picks page on at http://127.0.0.1:%1/").arg(port));
    // Stopped in the dialog, the line goes.
    bool stopped = false;
    // Set up before the menu action is triggered, because the dialog is modal and holds the test
    // inside trigger() until it is closed. The result is noted in "stopped" and checked
    // afterwards, and the click on Close is what lets the test go on.
    whenModalOpens([&](QWidget* modal) {
        click(find<QPushButton>(modal, QStringLiteral("cmdStart")));
        stopped = !window.picksServer().running();
        click(find<QPushButton>(modal, QStringLiteral("cmdClose")));
    });
    window.findChild<QAction*>(QStringLiteral("mnuPicksPage"))->trigger();
    QVERIFY(stopped);
    QVERIFY(!status->isVisible());
}

// The picture for the manual, when TALLOMO_SCREENSHOTS names a folder.
void TestPicksPageDialog::screenshot() {
    const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the picture");
    DialogFixture f;
    const std::array<const char*, 3> names = {"Alma Pruett", "Bernie Quist", "Carla Mendel"};
    // Replaces the fixture's "Member 1" to "Member 3" with made-up names before the page starts,
    // so the manual shows something lifelike.
    for (size_t m = 0; m < names.size(); ++m)
        f.pool->MemberName[m] = QString::fromLatin1(names[m]);
    f.start(freePort());
    QVERIFY(f.server->running());
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    QTest::qWait(100);
    // Saving does not create the folder, so the test fails if the one named does not exist.
    QVERIFY(f.dialog->grab().save(QDir(out).filePath(QStringLiteral("picks-page-dialog.png"))));
}

// Supplies main() with an application object, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPicksPageDialog)
#include "tst_pickspagedialog.moc"
