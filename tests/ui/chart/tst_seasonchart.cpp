// The season chart window through its widgets: what it opens on, selecting
// members, the hover tooltip, and saving the chart as PNG or SVG.

#include "platform/filechooser.h"
#include "platform/messageservice.h"
#include "platform/widgets3d.h"
#include "scoring/standings.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/sharepool.h"
#include "support/windowfixture.h"
#include "ui/chart/seasonchartview.h"
#include "ui/chart/seasonchartwindow.h"
#include "ui/standings/leaguestandings.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <memory>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Moves the pointer to a point of the widget, as the window system reports it.
void moveTo(QWidget* widget, const QPointF& point) {
    // Event coordinates are whole pixels, so a fractional chart point is rounded here and the
    // pointer can be up to half a pixel off in each direction.
    const QPoint p = point.toPoint();
    QTest::mouseMove(widget, p);
    // Sent straight to the widget, this move is handled before moveTo returns, so a test can read
    // the hover text on the next line. No button is held, which makes it a hover and not a drag.
    QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// A pool of `members` whose places change from race to race.
std::unique_ptr<PoolData> movingPool(int members, int races) {
    // Twelve drivers whatever the season's size. Picks that the loops below do not set stay as
    // makePool left them.
    auto pool = makePool(12, races, members);
    for (int r = 0; r < races; ++r) {
        const auto race = static_cast<std::size_t>(r);
        for (std::size_t p = 0; p < ScoredPlaces; ++p)
            pool->ResultPlace[race][p] = static_cast<qint16>(p);
        pool->ResultSpeed[race] = 150;
        // Driver p finishes in place p, so a pick of p for place p is exactly right. The test on
        // m, r and p comes down to p % 4 == (m + r) % 4: member 0 is right at places 0, 4 and 8 in
        // race 0 and at 1, 5 and 9 in race 1. The places hit thus shift with each race.
        for (int m = 0; m < members; ++m) {
            const auto member = static_cast<std::size_t>(m);
            for (std::size_t p = 0; p < ScoredPlaces; ++p)
                if ((m * 7 + r * 3 + static_cast<int>(p)) % 4 == 0)
                    pool->PredPlace[race][p][member] = static_cast<qint16>(p);
            // Members four apart get the same right places, so the speed guess is what tells them
            // apart. Against the result of 150, member 10 is exact and member 0 is 10 too low.
            pool->PredSpeed[race][member] = 140 + m;
        }
    }
    // A zero-based index, not a count: 5 for a season of six races.
    pool->LastResultRace = static_cast<qint16>(races - 1);
    return pool;
}

struct Fixture : WindowFixture {
    // The pool is moved into the base, so `data` is null afterwards; tests reach the pool through
    // `pool`.
    explicit Fixture(std::unique_ptr<PoolData> data)
        : WindowFixture(std::move(data)) {
        // The base is complete by now, so `context` is ready to open the window with. Changes a
        // test makes to the pool after this point come after the window was built.
        window = std::make_unique<SeasonChartWindow>(context);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Hides the free find() inside this struct: names are looked up in this fixture's window, and
    // a missing control gives no warning.
    template <typename T> T* find(const QString& name) const {
        return child<T>(window.get(), name);
    }
    SeasonChartView* chart() const { return find<SeasonChartView>(QStringLiteral("picChart")); }
    QListWidget* list() const { return find<QListWidget>(QStringLiteral("lstMembers")); }
    // The ticked rows' texts in list order, each with its rank in front, as in "1. " and the name.
    QStringList checked() const {
        QStringList names;
        for (int k = 0; k < list()->count(); ++k)
            if (list()->item(k)->checkState() == Qt::Checked)
                names << list()->item(k)->text();
        return names;
    }

    // Declared in the derived struct, so it is destroyed before the base's pool and context that
    // it was opened with.
    std::unique_ptr<SeasonChartWindow> window;
};
} // namespace

class TestSeasonChart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }
    void opensWithTheLeadersHighlighted();
    void listChoosesTheMembersDrawn();
    void hoverShowsMemberRacePlaceAndTotal();
    void save_data();
    void save();
    void saveCancelledOrRefused();
    void opensFromTheStandingsWindow();
    void screenshot();
};

void TestSeasonChart::opensWithTheLeadersHighlighted() {
    Fixture f(movingPool(30, 6));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Season Chart"));
    QCOMPARE(f.list()->count(), 30);
    QCOMPARE(f.chart()->data().raceCount(), 6);
    // The list is in the order of the standings after the last race.
    BuildStandings(*f.pool, *f.standings);
    for (int k = 0; k < 30; ++k) {
        // Index 5 is the sixth and last race, and k is the rank from 0. The expected order comes
        // from the scoring code, not from the window under test.
        const qint16 member = f.standings->StandingTable[5][static_cast<std::size_t>(k)].Member;
        // The rank is filled in before the name, so a percent sign in a name could not be taken
        // for a placeholder.
        QCOMPARE(f.list()->item(k)->text(),
                 QStringLiteral("%1. %2").arg(k + 1).arg(
                     f.pool->MemberName[static_cast<std::size_t>(member)]));
    }
    // Line numbers are list rows counted from 0, so these are the top three of the final
    // standings.
    QCOMPARE(f.chart()->selectedLines(), std::vector<int>({0, 1, 2}));
    QCOMPARE(f.checked().size(), 3);
    QVERIFY(f.checked().first().startsWith(QStringLiteral("1. ")));
}

void TestSeasonChart::listChoosesTheMembersDrawn() {
    Fixture f(movingPool(30, 6));
    QListWidget* list = f.list();
    // Space on a member ticks it; again unticks it.
    list->setFocus();
    // Making a row current does not tick it; the key press that follows does.
    list->setCurrentRow(10);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(f.chart()->selectedLines(), std::vector<int>({0, 1, 2, 10}));
    // The icon goes with the tick: a drawn member has one, and row 0 loses its own once unticked
    // below.
    QVERIFY(!list->item(10)->icon().isNull());
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(f.chart()->selectedLines(), std::vector<int>({1, 2, 10}));
    QVERIFY(list->item(0)->icon().isNull());

    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("cmdNone")), Qt::LeftButton);
    QVERIFY(f.chart()->selectedLines().empty());
    QVERIFY(f.checked().isEmpty());
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("cmdLeaders")), Qt::LeftButton);
    // Back to the top three exactly: row 0, unticked by hand, returns and row 10 stays out.
    QCOMPARE(f.chart()->selectedLines(), std::vector<int>({0, 1, 2}));
    QCOMPARE(f.checked().size(), 3);
}

void TestSeasonChart::hoverShowsMemberRacePlaceAndTotal() {
    Fixture f(makeSharePool());
    SeasonChartView* chart = f.chart();
    // <b>Mike</b> leads after race 2 (505) from second place after race 1 (155).
    moveTo(chart, chart->pointOf(0, 0));
    QCOMPARE(chart->hoverText(),
             QStringLiteral("<b>Mike</b>\nAfter race 1) Harbor 200\nPlace 2, total 155"));
    QCOMPARE(QToolTip::text(), chart->hoverText());
    // About 3.6 pixels off the point: hovering near it is enough.
    moveTo(chart, chart->pointOf(0, 1) + QPointF(3, 2));
    QCOMPARE(chart->hoverText(),
             QStringLiteral("<b>Mike</b>\nAfter race 2) Mesa, Night 300\nPlace 1, total 505"));
    // A member who is not highlighted shows as well.
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("cmdNone")), Qt::LeftButton);
    moveTo(chart, chart->pointOf(2, 1));
    QCOMPARE(chart->hoverText(),
             QStringLiteral("Nils Oduya\nAfter race 2) Mesa, Night 300\nPlace 3, total 100"));
    // Between the races nothing shows.
    const QPointF between = (chart->pointOf(0, 0) + chart->pointOf(0, 1)) / 2;
    // Halfway between two neighbouring points of one line. The text must also be cleared here,
    // since the previous hover left one.
    moveTo(chart, between);
    QCOMPARE(chart->hoverText(), QString());
}

void TestSeasonChart::save_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::newRow("png") << "chart.png"
                         << "chart.png";
    QTest::newRow("svg") << "chart.svg"
                         << "chart.svg";
    QTest::newRow("no suffix becomes png") << "chart"
                                           << "chart.png";
}

void TestSeasonChart::save() {
    QFETCH(QString, name);
    QFETCH(QString, written);
    Fixture f(movingPool(30, 6));
    // The chooser answers with this path at once, so no file dialog opens.
    f.fileChooser.answer = f.dir.filePath(name);
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("cmdSave")), Qt::LeftButton);
    // A list of one also proves that the user was asked only once.
    QCOMPARE(f.fileChooser.suggested,
             QStringList{f.dir.filePath(QStringLiteral("season-chart.png"))});
    QVERIFY(f.messages.messages.isEmpty());
    const QString path = f.dir.filePath(written);
    if (written.endsWith(QStringLiteral(".svg"))) {
        QSvgRenderer svg(path);
        QVERIFY(svg.isValid());
        // One SVG unit per widget pixel, starting at the origin.
        QCOMPARE(svg.viewBox(), QRect(QPoint(0, 0), f.chart()->size()));
        QVERIFY(readBytes(path).contains("<title>Season chart</title>"));
    } else {
        const QImage image(path, "PNG");
        QVERIFY(!image.isNull());
        // The PNG has twice the chart's width and height, so four pixels for each one on screen.
        QCOMPARE(image.size(), f.chart()->size() * 2);
        // The leader's colour is in the picture.
        QImage screen = f.chart()->grab().toImage();
        QVERIFY(!screen.isNull());
        // Every second pixel in both directions is sampled, one for each chart pixel, until one
        // matches the colour exactly. The leader is ticked on opening, so the line is drawn.
        bool red = false;
        for (int y = 0; y < image.height() && !red; y += 2)
            for (int x = 0; x < image.width() && !red; x += 2)
                red = image.pixelColor(x, y) == QColor(chartColour(0));
        QVERIFY(red);
    }
}

void TestSeasonChart::saveCancelledOrRefused() {
    Fixture f(movingPool(5, 3));
    // An empty answer stands for a cancelled dialog.
    f.fileChooser.answer.clear();
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("cmdSave")), Qt::LeftButton);
    // Relies on the folder starting empty: this fixture does not call writeFiles().
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    QVERIFY(f.messages.messages.isEmpty());

    // A folder where the picture should go: the user is told, nothing is written.
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("taken.png")));
    // The name already ends in .png, so the save aims at the folder itself.
    f.fileChooser.answer = f.dir.filePath(QStringLiteral("taken.png"));
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("cmdSave")), Qt::LeftButton);
    QCOMPARE(f.messages.messages.size(), 1);
    QCOMPARE(f.messages.messages.first().icon, RecordingMessageService::Icon::Exclamation);
    QVERIFY2(f.messages.texts().first().startsWith(
                 QStringLiteral("The chart could not be saved to ") + f.fileChooser.answer),
             qPrintable(f.messages.texts().first()));
    // Only the folder made above is left, with no partly written file beside it.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"taken.png"});
}

void TestSeasonChart::opensFromTheStandingsWindow() {
    // The plain WindowFixture, because here the standings window has to open the chart itself.
    WindowFixture f(makeSharePool());
    LeagueStandings standings(f.context);
    standings.show();
    QVERIFY(QTest::qWaitForWindowExposed(&standings));
    auto* button = child<PictureButton>(&standings, QStringLiteral("cmdChart"));
    QVERIFY(button);
    // Beside the race arrows, inside the window.
    auto* spin = child<QWidget>(&standings, QStringLiteral("AsOfWeekSpin"));
    QVERIFY(button->geometry().left() >= spin->geometry().right());
    QVERIFY(button->geometry().top() < spin->geometry().bottom());
    // The corner is mapped into the window's coordinates first, as rect() is in those.
    QVERIFY(standings.rect().contains(button->mapTo(&standings, button->rect().bottomRight())));
    QStringList opened;
    whenModalOpens([&](QWidget* modal) {
        // Runs while the click below is being handled. Any other kind of modal adds nothing, and
        // the comparison then fails on an empty list.
        if (auto* chart = qobject_cast<SeasonChartWindow*>(modal))
            opened << chart->windowTitle()
                   << QString::number(
                          child<QListWidget>(chart, QStringLiteral("lstMembers"))->count());
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(opened, QStringList({"Season Chart", "3"}));
}

// The picture for the manual, when TALLOMO_SCREENSHOTS names a folder.
void TestSeasonChart::screenshot() {
    const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the picture");
    // Picks drawn at random (a fixed seed), so places move as in a real season.
    auto pool = movingPool(24, 12);
    // Each pick is right one time in three; otherwise it names the driver one place further down,
    // the last place wrapping round to driver 0. These picks replace all of movingPool's. The
    // draws are used up race by race, member by member, so reordering the loops changes the
    // picture.
    QRandomGenerator random(1996);
    for (std::size_t r = 0; r < 12; ++r)
        for (std::size_t m = 0; m < 24; ++m)
            for (std::size_t p = 0; p < ScoredPlaces; ++p)
                pool->PredPlace[r][p][m] =
                    static_cast<qint16>(random.bounded(3) == 0 ? p : (p + 1) % ScoredPlaces);
    // One name for each of the 24 members; the copying loop below uses that number too, so the
    // three must change together. The 12 races work the same way.
    static const char* const names[] = {
        "Alma Pruett",  "Bernie Quist", "Cora Vantill", "Dale Okafor", "Edda Marsh",
        "Finn Rowe",    "Gail Sorrel",  "Hugo Brandt",  "Ines Calder", "Jonah Pike",
        "Kay Lindgren", "Lon Whitby",   "Mara Eckett",  "Nils Oduya",  "Opal Fenwick",
        "Percy Thorne", "Quinn Ashby",  "Rhea Dunmore", "Sol Garrick", "Tess Malloy",
        "Ugo Renner",   "Vera Holm",    "Wade Kestrel", "Yara Quill"};
    static const char* const races[] = {"Harborview 400",    "Pine Ridge 500",  "Copper Flats 300",
                                        "Lakeshore Classic", "Red Mesa 200",    "Granite Bay 250",
                                        "Tall Oaks 250",     "Sandy Point 400", "Elm Hollow 300",
                                        "Frost Lake 500",    "Dune Valley 200", "Cedar Gap 350"};
    for (std::size_t m = 0; m < 24; ++m)
        pool->MemberName[m] = QString::fromLatin1(names[m]);
    for (std::size_t r = 0; r < 12; ++r)
        pool->RaceName[r] = QString::fromLatin1(races[r]);
    // Names and picks are set before this, as the constructor opens the window.
    Fixture f(std::move(pool));
    f.list()->setCurrentRow(6);
    // Ticks the seventh member as well, so four lines are highlighted.
    f.list()->item(6)->setCheckState(Qt::Checked);
    // Hovers the leader's point after the eighth race.
    moveTo(f.chart(), f.chart()->pointOf(0, 7));
    // Runs the event loop so that the window can repaint before it is grabbed.
    QTest::qWait(100);
    // The folder has to exist already: save() does not create it and returns false, which fails
    // the test.
    QVERIFY(f.window->grab().save(QDir(out).filePath(QStringLiteral("season-chart.png"))));
}

QTEST_MAIN(TestSeasonChart)
#include "tst_seasonchart.moc"
