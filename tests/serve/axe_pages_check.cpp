// Every page Tallomo makes, checked by axe-core in headless Chromium at a
// phone's and a desktop's width for WCAG 2.2 A and AA and axe's best
// practices: the picks page as a member sees it (before and after a save,
// with a problem, with the standings, a closed race's picks of everyone,
// the page for a wrong address), the office standings page and the HTML
// standings.

#include "core/loader.h"
#include "exchange/exports.h"
#include "fixtures.h"
#include "httpclient.h"
#include "pagefixture.h"
#include "support/poolbuilder.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// The exit code of the runner script that pagePassesAxe sets apart from other failures: a skip on
// a developer's machine, a failure where CI is set.
constexpr int BrowserCannotStart = 3;
// Driver indexes for p1 to p10 of the form: the fixture's six drivers, 0 to 5, once each, then 6,
// one past the last driver, in the places to which PageFixture gives no points.
const QList<int> SixPlaces = {2, 0, 5, 1, 3, 4, 6, 6, 6, 6};

// The page of the given kind, as the browser gets it.
QByteArray pageOfKind(const QString& kind) {
    // Takes "standings of a season" but not "office standings" or "with the standings", which
    // begin with other words; this page needs no server.
    if (kind.startsWith(QStringLiteral("standings"))) {
        auto pool = std::make_unique<PoolData>();
        SilentLoadObserver silent;
        loadPool(QStringLiteral(TALLOMO_FIXTURES_DIR "/demo"), *pool, silent);
        StandingsCache table;
        return makeExport(*pool, table, {ExportKind::Standings, -1, ExportFormat::Html}).bytes;
    }
    PageFixture f;
    // Must come before raceTheFirstRace, so that race 1 is still without stored picks and results.
    if (kind == QStringLiteral("member page"))
        return f.pageOf(0, 1);
    if (kind == QStringLiteral("office standings")) {
        raceTheFirstRace(f);
        return fetch(f.port(), getRequest("/s/" + f.page->links().officeToken.toLatin1())).body;
    }
    // Leaves these three kinds on the untouched pool. The race stored here has index 0, which the
    // page's address calls race 1.
    if (kind != QStringLiteral("not found") && kind != QStringLiteral("a problem") &&
        kind != QStringLiteral("after a save"))
        raceTheFirstRace(f);
    // Race 2 has no result yet, while race 1 has one to make standings from.
    if (kind == QStringLiteral("with the standings"))
        return f.pageOf(1, 2);
    if (kind == QStringLiteral("everyone's picks"))
        return f.pageOf(1, 1);
    // fetch follows no redirect, so the page checked is the body of the POST's own answer.
    if (kind == QStringLiteral("after a save"))
        return fetch(f.port(), postRequest(f.port(), f.memberPath(0),
                                           f.formBody(0, 1, SixPlaces, 3, 1, "31", "142.5")))
            .body;
    // The same form as after a save but for "x" and "fast" where numbers belong, so those two
    // fields alone make the problem.
    if (kind == QStringLiteral("a problem"))
        return fetch(f.port(), postRequest(f.port(), f.memberPath(0),
                                           f.formBody(0, 1, SixPlaces, 3, 1, "x", "fast")))
            .body;
    return fetch(f.port(), getRequest("/p/no-such-member")).body;
}

} // namespace

class TestAccessiblePages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pagePassesAxe_data();
    void pagePassesAxe();

private:
    QString chromium_;
    QString python_;
    // Holds the pages and browser profiles of all rows until the test object goes.
    QTemporaryDir dir_;
};

// Qt Test runs this once before the rows, and a failure or skip here keeps all of them from
// running.
void TestAccessiblePages::initTestCase() {
    chromium_ = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    python_ = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const bool axe = QFileInfo::exists(QStringLiteral(TALLOMO_AXE_JS));
    if (chromium_.isEmpty() || python_.isEmpty() || !axe) {
        const QByteArray what = "chromium, python3 and axe-core (" TALLOMO_AXE_JS
                                ", which the test axe_core_install fetches with npm) are needed";
        // QFAIL returns from the function, so the skip below is reached only outside CI. The
        // variable counts as set even when its value is empty.
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL(what.constData());
        QSKIP(what.constData());
    }
}

void TestAccessiblePages::pagePassesAxe_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("width");
    for (const char* kind :
         {"member page", "with the standings", "everyone's picks", "after a save", "a problem",
          "not found", "standings of a season", "office standings"}) {
        // Eight kinds at two widths make 16 rows, named like "member page at 360 px".
        for (int width : {360, 1280})
            QTest::addRow("%s at %d px", kind, width) << QString::fromLatin1(kind) << width;
    }
}

void TestAccessiblePages::pagePassesAxe() {
    QFETCH(QString, kind);
    QFETCH(int, width);
    const QByteArray html = pageOfKind(kind);
    // Stops an empty body, which fetch gives when no answer came in time, from going to the
    // browser as a page.
    QVERIFY(html.startsWith("<!DOCTYPE html>"));
    // "after a save" becomes "after-a-save". Both widths of a kind share the file name, the later
    // row writing it anew, but each width has its own profile folder.
    const QString name = QString(kind).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString path = dir_.filePath(name + QStringLiteral(".html"));
    writeBytes(path, html);

    QProcess axe;
    // The arguments go to the program as a list without a shell, so the apostrophe in
    // "everyone's-picks" needs no quoting.
    axe.start(python_, {QStringLiteral(TALLOMO_AXE_RUNNER), chromium_,
                        QStringLiteral(TALLOMO_AXE_JS), path, QString::number(width),
                        dir_.filePath(QStringLiteral("profile-%1-%2").arg(name).arg(width))});
    // False after 90 seconds, and also when python could not be started. The second wait lets the
    // killed process end before its QProcess is destroyed.
    if (!axe.waitForFinished(90000)) {
        axe.kill();
        axe.waitForFinished();
        QFAIL("the browser did not finish");
    }
    const QByteArray err = axe.readAllStandardError();
    // Has to stand before the general check of the exit code, which would turn this case into a
    // failure everywhere.
    if (axe.exitCode() == BrowserCannotStart) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL(err.constData());
        QSKIP(err.constData());
    }
    QVERIFY2(axe.exitStatus() == QProcess::NormalExit && axe.exitCode() == 0, err.constData());
    const QJsonObject found = QJsonDocument::fromJson(axe.readAllStandardOutput()).object();
    // Output that is not JSON parses to an empty object. Without this check its missing list would
    // read as no violations and the test would pass.
    QVERIFY2(found.contains(QStringLiteral("violations")), err.constData());
    QStringList violations;
    for (const QJsonValue& rule : found[QStringLiteral("violations")].toArray()) {
        const QJsonObject o = rule.toObject();
        QStringList where;
        // A node's target is an array of selectors; written as compact JSON it stays on one line
        // of the message.
        for (const QJsonValue& node : o[QStringLiteral("nodes")].toArray())
            where << QString::fromUtf8(
                QJsonDocument(node.toObject()[QStringLiteral("target")].toArray())
                    .toJson(QJsonDocument::Compact));
        // Passing the four texts in one arg call fills them in a single pass, so a "%1" inside a
        // help text is left as it is.
        violations << QStringLiteral("%1 (%2): %3 at %4")
                          .arg(o[QStringLiteral("id")].toString(),
                               o[QStringLiteral("impact")].toString(),
                               o[QStringLiteral("help")].toString(), where.join(QLatin1Char(' ')));
    }
    QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    // Every link and control is a target of 24 by 24 px at least (WCAG
    // 2.5.8 without its spacing exception, which hangs on the font's
    // metrics: race links 17 px high passed or failed by the face); on the
    // members' pages, made for a finger, of 44 by 44 px.
    const double least =
        kind.contains(QStringLiteral("standings of")) || kind == QStringLiteral("office standings")
            ? 24
            : 44;
    QStringList small;
    for (const QJsonValue& value : found[QStringLiteral("targets")].toArray()) {
        const QJsonArray target = value.toArray();
        // One short side is enough to fail: at a least of 44, a target of 120 by 43.5 is listed.
        if (target[1].toDouble() < least || target[2].toDouble() < least)
            small << QStringLiteral("%1 (%2 x %3 px)")
                         .arg(target[0].toString())
                         .arg(target[1].toDouble())
                         .arg(target[2].toDouble());
    }
    QVERIFY2(small.isEmpty(), qPrintable(small.join(QLatin1Char('\n'))));
}

// Gives main a QCoreApplication, whose event loop the sockets need, without asking for a display.
// The moc output is included below because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestAccessiblePages)
#include "axe_pages_check.moc"
