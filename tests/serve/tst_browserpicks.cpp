// A member's link opened in a real browser (headless chromium over its
// DevTools socket): the member picks drivers by their labels and saves, and
// the picks are in the pool's files and in the entry window that is open;
// after a race's results, the standings and every member's picks as shown.

#include "devtoolsbrowser.h"
#include "serve/httpserver.h"
#include "serve/pickspage.h"
#include "support/poolchecks.h"
#include "ui/entry/entryfixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <array>
#include <functional>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// The entry window's pool with every race open (the clock stands before the
// season) and the picks page serving it on 127.0.0.1.
struct ServedPool {
    // `season` may add results and picks before the page starts.
    explicit ServedPool(bool inventedNames = false,
                        const std::function<void(PoolData&)>& season = {}) {
        if (inventedNames)
            nameInventedPool(*f.pool);
        f.pool->HalfWayPoints = 20;
        // The first two places are picked, as the page's form is filled below.
        for (size_t p = 2; p < ScoredPlaces; ++p)
            f.pool->PlacePoints[p] = 0;
        if (season)
            season(*f.pool);
        writePoolFiles(f.dir.path(), *f.pool);
        if (page.prepare().ok) {
            http.setCommonHeaders(PicksPage::commonHeaders());
            if (const Outcome listening = http.listen(QHostAddress::LocalHost, 0); !listening)
                qFatal("the page cannot listen: %s", qPrintable(listening.message));
        }
    }
    static PicksPageSettings beforeTheSeason() {
        PicksPageSettings settings;
        settings.now = [] { return QDateTime(QDate(1996, 2, 1), QTime(9, 0)); };
        return settings;
    }
    Fixture f{8, 3, 3};
    PicksPage page{*f.changes, beforeTheSeason()};
    HttpServer http{[this](const HttpRequest& request) { return page.handle(request); }};
};

} // namespace

class TestBrowserPicks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void memberPicksInABrowser();
    void standingsAndEveryonesPicksAfterTheClose();
    void screenshot();
};

void TestBrowserPicks::memberPicksInABrowser() {
    ServedPool served;
    QVERIFY(served.http.isListening());
    Fixture& f = served.f;
    PicksPage& page = served.page;
    HttpServer& http = served.http;

    // The organiser has the entry window open on that member, race 1.
    auto window = openWindow(f, 0);
    keyTo(find<QComboBox>(window.get(), QStringLiteral("lstMembers")), 1);
    QCOMPARE(window->currentMember(), qint16(1));
    QCOMPARE(find<QLabel>(window.get(), QStringLiteral("lblDriver0"))->text(),
             QStringLiteral("(none)"));

    DevToolsBrowser browser;
    if (const Outcome started = browser.start(); !started) {
        // On a developer's machine without chromium the test says so; in CI it fails.
        if (qEnvironmentVariableIsEmpty("CI"))
            QSKIP(qPrintable(QStringLiteral("no browser: ") + started.message));
        QFAIL(qPrintable(QStringLiteral("the browser did not start: ") + started.message));
    }
    const QString link = QStringLiteral("http://127.0.0.1:%1/p/%2")
                             .arg(http.port())
                             .arg(page.links().tokenOf(*f.pool, 1));
    QVERIFY(browser.open(link));
    QCOMPARE(browser.evaluate(QStringLiteral("document.querySelector('h1').textContent")),
             QStringLiteral("Picks of Member 2"));
    // Chooses by the label the member reads, as assistive technology does.
    const QString pick = QStringLiteral(
        "(function(label, driver) {"
        "  const l = [...document.querySelectorAll('label')].find(x => x.textContent === label);"
        "  const o = [...l.control.options].find(x => x.text === driver);"
        "  l.control.value = o.value; return l.control.id; })('%1', '%2')");
    QCOMPARE(browser.evaluate(pick.arg(QStringLiteral("1st"), QStringLiteral("Driver 3"))),
             QStringLiteral("p1"));
    QCOMPARE(browser.evaluate(pick.arg(QStringLiteral("2nd"), QStringLiteral("Driver 7"))),
             QStringLiteral("p2"));
    QCOMPARE(
        browser.evaluate(pick.arg(QStringLiteral("Half Way Leader"), QStringLiteral("Driver 5"))),
        QStringLiteral("halfway"));
    QCOMPARE(browser.evaluate(
                 QStringLiteral("(function() { const l = [...document.querySelectorAll('label')]"
                                ".find(x => x.textContent === 'Ave. Winning Speed');"
                                " l.control.value = '147,25'; return l.control.id; })()")),
             QStringLiteral("speed"));
    browser.call(QStringLiteral("Runtime.evaluate"),
                 {{QStringLiteral("expression"),
                   QStringLiteral("[...document.querySelectorAll('button')]"
                                  ".find(b => b.textContent === 'Save picks').click()")}});
    QVERIFY(browser.waitEvent(QStringLiteral("Page.loadEventFired")));
    const QString answer = browser.evaluate(QStringLiteral("document.body.innerText"));
    QVERIFY2(answer.contains(QStringLiteral("Your picks for Race 1 are saved.")),
             qPrintable(answer));

    // In the pool's files ...
    const RaceEntry stored = predictionOf(*loadFrom(f.dir.path()), 0, 1);
    QCOMPARE(stored.places[0], qint16(2));
    QCOMPARE(stored.places[1], qint16(6));
    QCOMPARE(stored.halfWay, qint16(4));
    QCOMPARE(stored.speed, 147.25);
    // ... and in the open window, which follows the change at once.
    QCOMPARE(f.pool->PredPlace[0][0][1], qint16(2));
    QTRY_COMPARE(find<QLabel>(window.get(), QStringLiteral("lblDriver0"))->text(),
                 QStringLiteral("Driver 3"));
    QCOMPARE(find<QLabel>(window.get(), QStringLiteral("lblDriver1"))->text(),
             QStringLiteral("Driver 7"));
}

// After race 1's results: the member's place, the standings and every
// member's picks as the browser shows them, its style sheet let in by the
// page's policy; the office page's too.
void TestBrowserPicks::standingsAndEveryonesPicksAfterTheClose() {
    ServedPool served;
    QVERIFY(served.http.isListening());
    Fixture& f = served.f;
    RaceEntry picks = emptyEntry(*f.pool);
    picks.places[0] = 2;
    picks.places[1] = 6;
    picks.halfWay = 4;
    SeasonEntries season = picksOf(*f.pool, 1);
    season[0] = picks;
    QVERIFY(f.changes->savePredictions(1, season).ok);
    SeasonEntries results = resultsOf(*f.pool);
    results[0] = picks;
    results[0].places[1] = 5;
    QVERIFY(f.changes->saveResults(0, results).ok);

    DevToolsBrowser browser;
    if (const Outcome started = browser.start(); !started) {
        if (qEnvironmentVariableIsEmpty("CI"))
            QSKIP(qPrintable(QStringLiteral("no browser: ") + started.message));
        QFAIL(qPrintable(QStringLiteral("the browser did not start: ") + started.message));
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(served.http.port());
    QVERIFY(browser.open(base + QStringLiteral("/p/") + served.page.links().tokenOf(*f.pool, 1) +
                         QStringLiteral("?race=1")));
    QCOMPARE(browser.evaluate(QStringLiteral("document.querySelector('p.place').textContent")),
             QStringLiteral("1st of 3 after Race 1, 120 points"));
    QCOMPARE(browser.evaluate(
                 QStringLiteral("[...document.querySelectorAll('table.standings tbody tr')]"
                                ".map(r => r.innerText.replace(/\\s+/g, ' ').trim()).join('|')")),
             QStringLiteral("1 Member 2 120 120|2 Member 3 0 0|3 Member 1 0 0"));
    // (Ties stand in the standings' own order, by the speed picked.)
    // Every member's picks, the member's own row marked and each scoring pick.
    QCOMPARE(browser.evaluate(QStringLiteral(
                 "document.querySelectorAll('table.picks tbody tr').length + ' ' + "
                 "document.querySelector('table.picks tr.own th').textContent + ' ' + "
                 "[...document.querySelectorAll('table.picks mark')].map(m => m.textContent)"
                 ".join(',')")),
             QStringLiteral("3 Member 2 (you) Driver 3,Driver 5"));
    // The style sheet applies: the policy lets it in by its hash.
    QCOMPARE(browser.evaluate(QStringLiteral(
                 "getComputedStyle(document.querySelector('table.picks mark')).backgroundColor")),
             QStringLiteral("rgb(200, 230, 201)"));
    QVERIFY(browser.evaluate(QStringLiteral("document.querySelectorAll('form').length")) ==
            QStringLiteral("0"));

    // The office page: the standings and the chart, styled, no form.
    QVERIFY(browser.open(base + QStringLiteral("/s/") + served.page.links().officeToken));
    QCOMPARE(browser.evaluate(QStringLiteral(
                 "document.querySelectorAll('table.standings tbody tr').length + ' ' + "
                 "document.querySelectorAll('svg').length + ' ' + "
                 "document.querySelectorAll('form').length + ' ' + "
                 "getComputedStyle(document.querySelector('table.standings')).borderCollapse")),
             QStringLiteral("3 1 0 separate"));
}

// The pages for the manual, when TALLOMO_SCREENSHOTS names a folder: a
// member's page on a phone after the first race (place, standings, the next
// race's form), the first race's page with everyone's picks, and the office
// standings page on a desktop screen.
void TestBrowserPicks::screenshot() {
    const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the picture");
    ServedPool served(true, [](PoolData& pool) {
        setResult(pool, 0, {3, 1, 0, 2, 4, 5, 6, 7, 8, 9}, 142.5, 1, 3, 0);
        pool.LastResultRace = 0;
        const std::array<std::array<int, 3>, 3> picks{{{3, 0, 1}, {1, 3, 3}, {3, 1, 1}}};
        for (int m = 0; m < 3; ++m) {
            setPicks(pool, 0, m, {picks[at(m)][0], picks[at(m)][1], 8, 8, 8, 8, 8, 8, 8, 8});
            pool.PredHalfWay[0][at(m)] = static_cast<qint16>(picks[at(m)][2]);
            pool.PredSpeed[0][at(m)] = 140 + m;
        }
    });
    QVERIFY(served.http.isListening());
    Fixture& f = served.f;
    PicksPage& page = served.page;
    HttpServer& http = served.http;
    DevToolsBrowser browser;
    const Outcome started = browser.start();
    QVERIFY2(started, qPrintable(started.message));
    const auto take = [&](const QString& path, int width, int height, const QString& name) {
        browser.call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
                     {{QStringLiteral("width"), width},
                      {QStringLiteral("height"), height},
                      {QStringLiteral("deviceScaleFactor"), 1},
                      {QStringLiteral("mobile"), width < 600}});
        QVERIFY(browser.open(QStringLiteral("http://127.0.0.1:%1%2").arg(http.port()).arg(path)));
        const QJsonObject shot = browser.call(QStringLiteral("Page.captureScreenshot"),
                                              {{QStringLiteral("format"), QStringLiteral("png")}});
        const QByteArray png = QByteArray::fromBase64(
            shot[QStringLiteral("result")][QStringLiteral("data")].toString().toLatin1());
        QVERIFY(!png.isEmpty());
        QFile file(QDir(out).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png);
    };
    const QString member = QStringLiteral("/p/") + page.links().tokenOf(*f.pool, 0);
    take(member, 360, 740, QStringLiteral("picks-page-phone.png"));
    take(member + QStringLiteral("?race=1#race"), 800, 1100,
         QStringLiteral("picks-page-everyone.png"));
    QVERIFY(!page.links().officeToken.isEmpty());
    take(QStringLiteral("/s/") + page.links().officeToken, 1024, 700,
         QStringLiteral("picks-page-office.png"));
}

QTEST_MAIN(TestBrowserPicks)
#include "tst_browserpicks.moc"
