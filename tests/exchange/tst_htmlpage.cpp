// The standings page in a real browser (headless Chromium) at a phone's and
// a desktop's width: the boxes it lays out are measured, so the place,
// member and total columns stay in view, the page never scrolls sideways,
// and no two legend entries or axis marks overlap.

#include "core/loader.h"
#include "exchange/exports.h"
#include "fixtures.h"
#include "support/poolbuilder.h"
#include "support/sharepool.h"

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

constexpr int BrowserCannotStart = 3;

struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
};

Box boxOf(const QJsonValue& value) {
    const QJsonArray a = value.toArray();
    return {a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble()};
}

bool overlap(const Box& a, const Box& b) {
    constexpr double Slack = 0.5; // sub-pixel rounding of neighbours that touch
    return a.left + Slack < b.right && b.left + Slack < a.right && a.top + Slack < b.bottom &&
           b.top + Slack < a.bottom;
}

// Long names of wide letters at the top of the standings; `members` of them
// in the small pool, or the demonstration season (0) with its many races.
std::unique_ptr<PoolData> pageOfMembers(int members) {
    if (members == 0) {
        auto demo = std::make_unique<PoolData>();
        SilentLoadObserver silent;
        loadPool(QStringLiteral(TALLOMO_FIXTURES_DIR "/demo"), *demo, silent);
        demo->MemberName[0] = QStringLiteral("Wilhelmina Wetherby-Wawrzyniak W");
        return demo;
    }
    auto pool = makeSharePool();
    pool->MemberName[0] = QStringLiteral("Wilhelmina Wetherby-Wawrzyniak W"); // 32 characters
    pool->MemberName[1] = QStringLiteral("Maximiliano Montgomery-Whitworth");
    for (int m = 3; m < members; ++m) {
        pool->MemberName[static_cast<std::size_t>(m)] = QStringLiteral("Member Number %1").arg(m);
        pool->PredSpeed[0][static_cast<std::size_t>(m)] = m;
    }
    pool->MemberCount = static_cast<qint16>(members);
    return pool;
}

} // namespace

class TestHtmlPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pageFitsTheScreen_data();
    void pageFitsTheScreen();

private:
    QString chromium_;
    QString python_;
    QTemporaryDir dir_;
};

void TestHtmlPage::initTestCase() {
    chromium_ = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    python_ = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (chromium_.isEmpty() || python_.isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("chromium and python3 are needed: run scripts/bootstrap");
        QSKIP("chromium (Debian's package) is not installed");
    }
}

void TestHtmlPage::pageFitsTheScreen_data() {
    QTest::addColumn<int>("members");
    QTest::addColumn<int>("width");
    QTest::newRow("a season of races on a phone") << 0 << 400;
    QTest::newRow("a season of races on a desktop") << 0 << 1280;
    QTest::newRow("three members on a phone") << 3 << 400;
    QTest::newRow("three members on a desktop") << 3 << 1280;
    QTest::newRow("500 members on a phone") << 500 << 400;
    QTest::newRow("500 members on a small phone") << 500 << 360;
    QTest::newRow("500 members on a desktop") << 500 << 1280;
}

void TestHtmlPage::pageFitsTheScreen() {
    QFETCH(int, members);
    QFETCH(int, width);
    auto pool = pageOfMembers(members);
    StandingsCache table;
    const ExportResult page =
        makeExport(*pool, table, {ExportKind::Standings, -1, ExportFormat::Html});
    QVERIFY(page.ok);
    const QString path = dir_.filePath(QStringLiteral("standings-%1.html").arg(members));
    writeBytes(path, page.bytes);

    QProcess measure;
    measure.start(python_,
                  {QStringLiteral(TALLOMO_PAGE_MEASURER), chromium_, path, QString::number(width),
                   dir_.filePath(QStringLiteral("profile-%1-%2").arg(members).arg(width))});
    if (!measure.waitForFinished(90000)) {
        measure.kill();
        measure.waitForFinished();
        QFAIL("the browser did not finish");
    }
    const QByteArray err = measure.readAllStandardError();
    if (measure.exitCode() == BrowserCannotStart) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL(err.constData());
        QSKIP(err.constData());
    }
    QVERIFY2(measure.exitStatus() == QProcess::NormalExit && measure.exitCode() == 0,
             err.constData());
    const QJsonObject seen = QJsonDocument::fromJson(measure.readAllStandardOutput()).object();
    QVERIFY(!seen.isEmpty());

    // The page is laid out for the screen, not for a 980-pixel desktop, and
    // never scrolls sideways.
    QCOMPARE(seen[QStringLiteral("innerWidth")].toInt(), width);
    QVERIFY2(seen[QStringLiteral("scrollWidth")].toInt() <= width,
             qPrintable(QString::number(seen[QStringLiteral("scrollWidth")].toInt())));

    // Every row's place, member and total lie inside the screen.
    const QJsonArray heads = seen[QStringLiteral("heads")].toArray();
    QList<int> kept;
    for (const char* head : {"Place", "Member", "Total"}) {
        const int column = static_cast<int>(heads.toVariantList().indexOf(QLatin1String(head)));
        QVERIFY2(column >= 0, head);
        kept << column;
    }
    const QJsonArray rows = seen[QStringLiteral("rows")].toArray();
    QCOMPARE(rows.size(), std::min(pool->MemberCount, qint16(60)));
    // ... also with the races scrolled to the last one, and apart from each other.
    for (const char* which : {"rows", "scrolled"})
        for (const QJsonValue& row : seen[QLatin1String(which)].toArray()) {
            for (int column : kept) {
                const Box cell = boxOf(row.toArray()[column]);
                QVERIFY2(cell.left >= -0.5 && cell.right <= width + 0.5,
                         qPrintable(QStringLiteral("%1: column %2 at %3..%4")
                                        .arg(QLatin1String(which))
                                        .arg(column)
                                        .arg(cell.left)
                                        .arg(cell.right)));
            }
            QVERIFY(!overlap(boxOf(row.toArray()[kept[0]]), boxOf(row.toArray()[kept[1]])));
            QVERIFY(!overlap(boxOf(row.toArray()[kept[1]]), boxOf(row.toArray()[kept[2]])));
        }
    // A season's race columns do not fit a phone: they scroll inside their box.
    const QJsonObject scroll = seen[QStringLiteral("scroll")].toObject();
    if (members == 0 && width < 600)
        QVERIFY(scroll[QStringLiteral("scrollWidth")].toInt() >
                scroll[QStringLiteral("clientWidth")].toInt());

    // The legend's entries stay apart and inside the chart; each keeps the
    // whole name as its tooltip.
    const Box chart = boxOf(seen[QStringLiteral("svg")]);
    QVERIFY(chart.right <= width + 0.5);
    const QJsonArray legend = seen[QStringLiteral("legend")].toArray();
    QCOMPARE(legend.size(), 3);
    for (int i = 0; i < legend.size(); ++i) {
        const Box a = boxOf(legend[i]);
        QVERIFY2(a.left >= chart.left && a.right <= chart.right + 0.5,
                 qPrintable(QStringLiteral("legend entry %1 ends at %2").arg(i).arg(a.right)));
        for (int j = i + 1; j < legend.size(); ++j)
            QVERIFY2(!overlap(a, boxOf(legend[j])),
                     qPrintable(QStringLiteral("legend entries %1 and %2 overlap").arg(i).arg(j)));
    }
    const QJsonArray titles = seen[QStringLiteral("titles")].toArray();
    bool named = false;
    for (const QVariant& title : titles.toVariantList())
        named = named || title.toString().endsWith(QStringLiteral(". ") + pool->MemberName[0]);
    QVERIFY2(named || members == 0, "the long name has no tooltip");

    // The place axis is marked at a readable step, its marks apart.
    const QJsonArray ticks = seen[QStringLiteral("ticks")].toArray();
    QVERIFY(ticks.size() >= std::min<int>(pool->MemberCount, 3));
    for (int i = 1; i < ticks.size(); ++i)
        QVERIFY2(!overlap(boxOf(ticks[i - 1]), boxOf(ticks[i])), "axis marks overlap");
}

QTEST_GUILESS_MAIN(TestHtmlPage)
#include "tst_htmlpage.moc"
