// A new pool's start: the first message stays, then the main window shows
// the set-up steps that are left with their counts, and a greyed button
// says why it is off. The status line forgets a hint once another window
// has been open.

#include "core/datafiles.h"
#include "core/pooleditor.h"
#include "platform/doclauncher.h"
#include "printing/recordingprinter.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/main/mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Each test builds its own Fixture, adjusts the files in its folder if need be, and only then
// calls open(), so the window loads the folder as the test left it. The base starts from an empty
// PoolData, and a null files pointer adds nothing to that.
struct Fixture : WindowFixture {
    explicit Fixture(std::unique_ptr<PoolData> files)
        : WindowFixture(std::make_unique<PoolData>()) {
        if (files)
            writePoolFiles(dir.path(), *files);
        // The context holds bare pointers to members of this fixture, so they have to be set
        // before open() hands the context to MainWindow.
        context.printers = &printer;
        context.launcher = &launcher;
    }
    void open() {
        window = std::make_unique<MainWindow>(context);
        window->setExitHandler([] {});
        window->show();
        window->load();
        QApplication::setActiveWindow(window.get());
    }
    // The window goes first, while the printer and launcher it was given still exist. No event
    // loop runs at this point, so objects queued with deleteLater() are deleted by hand before the
    // rest of the fixture is torn down.
    ~Fixture() {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <typename T = QWidget> T* find(const char* name) const {
        return child<T>(window.get(), QString::fromLatin1(name));
    }
    // A missing label and a hidden one both give an empty string, so an empty result means that no
    // steps are on show. The label counts as visible only once its window is shown, hence after
    // open().
    QString steps() const {
        auto* label = find<QLabel>("lblSteps");
        return label && label->isVisible() ? label->text() : QString();
    }
    RecordingDocumentLauncher launcher;
    RecordingPrinter printer;
    std::unique_ptr<MainWindow> window;
};

// Moves are sent to the window in its own coordinates, because a disabled button gets no mouse
// events itself. The first move stops one pixel short, so the second is a real change of position
// even if the pointer was already at the centre. The widget must be a descendant of the window, as
// mapTo() requires.
void pointThroughWindow(QWidget* window, const QWidget* widget) {
    const QPoint centre = widget->mapTo(window, widget->rect().center());
    QTest::mouseMove(window, centre - QPoint(1, 1));
    QTest::mouseMove(window, centre);
}

} // namespace

class TestNewPool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }
    void stepsLeftWithTheirCounts_data();
    void stepsLeftWithTheirCounts();
    void greyedButtonsSayWhyTheyAreOff_data();
    void greyedButtonsSayWhyTheyAreOff();
    void stepsFollowWhatIsStored();
    void hintGoesWhenAnotherWindowCloses();
};

void TestNewPool::stepsLeftWithTheirCounts_data() {
    QTest::addColumn<int>("drivers");
    QTest::addColumn<int>("races");
    QTest::addColumn<int>("members");
    QTest::addColumn<QString>("steps");
    // A step with a zero count has no tick, and the second line names only the first step left:
    // races and members are both missing here, yet it asks for races.
    QTest::newRow("drivers only")
        << 12 << 0 << 0
        << "Setting up: Drivers 12 \u2713 \u00b7 Schedule 0 races \u00b7 Members 0 \u00b7 Pool "
           "Profile saved \u2713\nNext: add races in Schedule.";
    QTest::newRow("members left")
        << 12 << 4 << 0
        << "Setting up: Drivers 12 \u2713 \u00b7 Schedule 4 races \u2713 \u00b7 Members 0 \u00b7 "
           "Pool Profile saved \u2713\nNext: add members in Members.";
    // Empty text stands for a hidden label, see Fixture::steps().
    QTest::newRow("everything set up") << 12 << 4 << 3 << "";
}

void TestNewPool::stepsLeftWithTheirCounts() {
    QFETCH(int, drivers);
    QFETCH(int, races);
    QFETCH(int, members);
    QFETCH(QString, steps);
    Fixture f(makePool(drivers, races, members));
    // Zero races is tested as a schedule file that does not exist, not as one without entries. It
    // has to go before open() loads the folder.
    if (races == 0)
        QFile::remove(f.path(files::Schedule));
    f.open();
    QCOMPARE(f.steps(), steps);
}

void TestNewPool::greyedButtonsSayWhyTheyAreOff_data() {
    QTest::addColumn<int>("races");
    QTest::addColumn<int>("members");
    QTest::addColumn<QString>("picks");
    QTest::addColumn<QString>("results");
    // The predictions hint depends on races and members, the results hint on races alone, so the
    // two columns differ once only one of them is there.
    QTest::newRow("empty folder") << 0 << 0 << "Add races in Schedule and members in Members first."
                                  << "Add races in Schedule first.";
    QTest::newRow("races, no members") << 4 << 0 << "Add members in Members first."
                                       << "Enter results";
    QTest::newRow("members, no races") << 0 << 3 << "Add races in Schedule first."
                                       << "Add races in Schedule first.";
    // With nothing missing, both buttons show their ordinary hint instead of a reason.
    QTest::newRow("set up") << 4 << 3 << "Enter predictions"
                            << "Enter results";
}

void TestNewPool::greyedButtonsSayWhyTheyAreOff() {
    QFETCH(int, races);
    QFETCH(int, members);
    QFETCH(QString, picks);
    QFETCH(QString, results);
    // Only the row with 0 races and 0 members passes null and so gets no pool files; the others
    // get 8 drivers.
    Fixture f(races + members == 0 ? nullptr : makePool(8, races, members));
    if (races == 0)
        QFile::remove(f.path(files::Schedule));
    f.open();
    if (races + members == 0) {
        // The new pool's message is still there, first.
        QVERIFY(f.messages.texts()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("No schedule file available!")));
        // Only the start is compared, so the wording after "Next: " is left open here.
        QVERIFY(f.steps().startsWith(QStringLiteral("Setting up: Drivers 0 \u00b7 Schedule 0 "
                                                    "races \u00b7 Members 0 \u00b7 Pool Profile "
                                                    "not saved\nNext: ")));
    }
    auto* status = f.find<QLabel>("activityBox");
    pointThroughWindow(f.window.get(), f.find("cmdPredict"));
    QCOMPARE(status->text(), picks);
    pointThroughWindow(f.window.get(), f.find("cmdResults"));
    QCOMPARE(status->text(), results);
}

void TestNewPool::stepsFollowWhatIsStored() {
    Fixture f(makePool(12, 0, 0));
    QFile::remove(f.path(files::Schedule));
    f.open();
    QVERIFY(f.steps().endsWith(QStringLiteral("Next: add races in Schedule.")));
    // The schedule stored, as the schedule dialog's OK does; the main window hears of it.
    QVector<ScheduleEntry> races;
    // r from 0 to 3 gives Feb 4, 11, 18 and 25, the Sundays of that month in 1996.
    for (int r = 0; r < 4; ++r)
        races.push_back({QStringLiteral("Race %1").arg(r + 1),
                         QStringLiteral("Sunday, Feb %1 1996").arg(4 + 7 * r), -1});
    // Saving goes through the shared changes object while the window is open, with no second
    // load(). The label is read straight afterwards without waiting, so the window must update
    // before saveSchedule() returns.
    QVERIFY(f.changes->saveSchedule(QDate(1996, 1, 1), races).ok);
    QVERIFY2(f.steps().endsWith(QStringLiteral("Next: add members in Members.")),
             qPrintable(f.steps()));
    QVERIFY(f.steps().contains(QStringLiteral("Schedule 4 races \u2713")));
}

void TestNewPool::hintGoesWhenAnotherWindowCloses() {
    Fixture f(makePool(8, 4, 3));
    f.open();
    auto* status = f.find<QLabel>("activityBox");
    pointThroughWindow(f.window.get(), f.find("cmdPoolProfile"));
    QVERIFY(status->isVisible());
    QCOMPARE(status->text(), QStringLiteral("Pool race points"));
    bool opened = false;
    // Registered before the click that opens the window. The flag proves that a window did open,
    // without which the last check would say nothing about its closing.
    whenModalOpens([&](QWidget*) { opened = true; });
    QTest::mouseClick(f.find<QAbstractButton>("cmdPoolProfile"), Qt::LeftButton);
    QVERIFY(opened);
    QApplication::setActiveWindow(f.window.get());
    // Polls while events are processed, as the label need not be hidden the moment the window
    // becomes active again.
    QTRY_VERIFY(!status->isVisible());
}

QTEST_MAIN(TestNewPool)
#include "tst_newpool.moc"
