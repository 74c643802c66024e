/*
 * Opens the schedule dialog on a small pool, works it through its widgets as a user would, and
 * checks what the lists, date display, slider, messages, pool and schedule.dat hold afterwards.
 * Each test builds its own Fixture, which puts the same schedule in memory and in a folder, and
 * then calls open(). The dialog takes its content from the pool at that moment, so a test that
 * needs odd data changes the pool first. From then on the edits live in the dialog until cmdOK
 * writes the file and updates the pool, which is why many tests compare the pool before and after.
 * The helpers above the test class copy a schedule, build the expected file and find the first row
 * where the two lists disagree.
 */
#include "controltable.h"
#include "core/datafiles.h"
#include "modelessfixture.h"
#include "platform/textformat.h"
#include "support/poolfiles.h"
#include "ui/setup/scheduledialog.h"
#include "ui/windows.h"

#include <QFile>
#include <QLabel>
#include <QScrollBar>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// A pool with `races` races and this season, in memory and in its files.
struct Fixture : ModelessFixture<ScheduleDialog> {
    // The base class makes the pool; the body then adjusts it, writes the files and takes the
    // snapshot, in that order, so that memory, file and scheduleAtStart agree when a test begins.
    explicit Fixture(int races, const QDate& season = QDate(1996, 1, 1))
        : ModelessFixture(makePool(4, races, 2), &showScheduleDialog, QStringLiteral("Schedule")) {
        // Set before the files are written; afterwards schedule.dat would still hold the season
        // makePool gave, and the cancel test would compare against the wrong starting point.
        pool->SeasonDate = season;
        // Starts as built so that okWritesScheduleFile can see a deleted race turn it to
        // FlagFalse.
        standings->StandingsBuilt = FlagTrue;
        writePoolFiles(dir.path(), *pool);
        scheduleAtStart = readBytes(filePath());
    }

    // These accessors search by object name on every call and keep no pointer, so they need an
    // open dialog, and a renamed widget in the dialog must be renamed here as well.
    QListWidget* tracks() const { return find<QListWidget>("lstTracks"); }
    QListWidget* dates() const { return find<QListWidget>("lstDates"); }
    QScrollBar* slider() const { return find<QScrollBar>("scrollDate"); }
    QString dateShown() const { return find<QLabel>("dateInput")->text(); }
    QString yearShown() const { return find<QLabel>("lblYear")->text(); }
    QString countShown() const { return find<QLabel>("nofrPanel")->text(); }
    // Takes the object name of an arrow, "spinUp" or "spinDown", and clicks that tool button
    // inside spinYear. One call is one step of a year.
    void spin(const char* arrow) const {
        auto* spinYear = find<QWidget>("spinYear");
        QTest::mouseClick(child<QToolButton>(spinYear, QString::fromLatin1(arrow)), Qt::LeftButton);
    }
    QString filePath() const { return QDir(dir.path()).filePath(files::Schedule); }

    // The bytes of schedule.dat before the dialog opened. Cancelling must leave the file equal to
    // them byte for byte.
    QByteArray scheduleAtStart;
};

// schedule.dat as the pool should hold it: season date, then name/date pairs.
QByteArray scheduleFile(const QString& season, const QList<QPair<QString, QString>>& races) {
    // The season date stands unquoted on the first line; each race then adds two quoted lines, its
    // name and its date, so three races make seven lines. Quotes are put round the text without
    // escaping, so names passed in must not contain any.
    QStringList lines{season};
    for (const auto& race : races)
        lines << QLatin1Char('"') + race.first + QLatin1Char('"')
              << QLatin1Char('"') + race.second + QLatin1Char('"');
    return crlf(lines);
}

// A copy by value of the schedule part of a pool. Taken before and after a step, two of them show
// whether the step touched the shared data.
struct Schedule {
    QDate season;
    qint16 count;
    QStringList names;
    QStringList dates;
};

Schedule scheduleOf(const PoolData& pool) {
    Schedule s{pool.SeasonDate, pool.RaceCount, {}, {}};
    // Copies all the slots and not just the first RaceCount, so a name or date left behind past
    // the end of the schedule also shows up as a difference.
    for (size_t r = 0; r < RaceSlots; ++r) {
        s.names << pool.RaceName[r];
        s.dates << pool.RaceDateText[r];
    }
    return s;
}

// Compared as a whole text, so a change of wording in the dialog has to be made here too.
const QString DiscardQuestion = QStringLiteral("Discard the changes made in this window?");

// Empty when every race name stands beside its own date, in the same row and
// with the same selection; otherwise the first row that does not. Delayed
// layouts run first, as they would before the user sees the lists.
QString misalignedRow(const QListWidget* tracks, const QListWidget* dates) {
    QCoreApplication::processEvents();
    // Must come first: the loop below counts rows by the names list and would get a null item from
    // a shorter dates list.
    if (tracks->count() != dates->count())
        return QStringLiteral("%1 races, %2 dates").arg(tracks->count()).arg(dates->count());
    // Item rectangles are relative to the viewport, so lists scrolled apart would also fail in the
    // loop, but with a message that hides the cause.
    if (tracks->verticalScrollBar()->value() != dates->verticalScrollBar()->value())
        return QStringLiteral("scrolled to %1 and %2")
            .arg(tracks->verticalScrollBar()->value())
            .arg(dates->verticalScrollBar()->value());
    // Goes through the rows outside the view too; their rectangles are still defined, with tops
    // above or below the viewport.
    for (int row = 0; row < tracks->count(); ++row) {
        const QRect name = tracks->visualItemRect(tracks->item(row));
        const QRect date = dates->visualItemRect(dates->item(row));
        if (name.top() != date.top())
            return QStringLiteral("row %1: name at %2, date at %3")
                .arg(row)
                .arg(name.top())
                .arg(date.top());
        if (tracks->item(row)->isSelected() != dates->item(row)->isSelected())
            return QStringLiteral("row %1: selected in one list only").arg(row);
    }
    // The empty string means aligned. Callers compare the result with QString(), so a failure
    // prints the text that names the row.
    return {};
}

// The last row of the list that shows only partly, -1 when none does.
int halfVisibleRow(const QListWidget* list) {
    const int height = list->viewport()->height();
    for (int row = 0; row < list->count(); ++row) {
        const QRect rect = list->visualItemRect(list->item(row));
        // QRect::bottom() is the last pixel inside the row, hence >= and not >. In a viewport 100
        // high with rows of 16, row 6 covers 96 to 111 and is cut off; a row covering 84 to 99
        // ends exactly at the edge and does not count.
        if (rect.top() < height && rect.bottom() >= height)
            return row;
    }
    // Callers must test for this before using the result as a row.
    return -1;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot with a partner ending in _data runs
// once for each row of that table, and each run starts from a new Fixture, so no test depends on
// the changes of another.
class TestScheduleDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }
    void cleanup();

    void controls_data();
    void controls();
    void controlsDoNotOverlap();
    void opensWithYearDateAndRaces();
    void opensWithDatesReformatted_data();
    void opensWithDatesReformatted();
    void readsRaceDates_data();
    void readsRaceDates();
    void sliderCountsDaysFromSeason_data();
    void sliderCountsDaysFromSeason();
    void yearSpinMovesTheShownDate();
    void yearSpinKeepsDayAndMonth_data();
    void yearSpinKeepsDayAndMonth();
    void addAppendsWithShownDate_data();
    void addAppendsWithShownDate();
    void duplicateOnlyWhenNoEditPending();
    void editReplacesNameAndDate();
    void emptyNameDoesNothing();
    void listsStayAligned();
    void deleteKeepsRowsTogether();
    void refusals_data();
    void refusals();
    void okWritesScheduleFile();
    void cancelLeavesScheduleAsAtOpen_data();
    void cancelLeavesScheduleAsAtOpen();
    void unchangedScheduleClosesUnasked_data();
    void unchangedScheduleClosesUnasked();
    void listsStayOneTable_data();
    void listsStayOneTable();
    void everyRaceHasADate_data();
    void everyRaceHasADate();
    void namesAreTrimmed_data();
    void namesAreTrimmed();
    void deletingARaceWithDataAsksFirst_data();
    void deletingARaceWithDataAsksFirst();
    void mainWindowFollowsAStoredSchedule();
    void writeFailureKeepsEverything();
    void openingAgainRaisesTheOpenDialog();
    void screenshot();
};

// Runs after each test and each data row, including one that failed: a failing QVERIFY or QCOMPARE
// returns from the test at once, perhaps with the dialog still open.
void TestScheduleDialog::cleanup() {
    closeWindows(QStringLiteral("Schedule"));
}

// The texts belong to the fixture that controls() opens: three races, so nofrPanel reads 3, and a
// season of Jan 1 1996, so dateInput reads the day after it. Changing that fixture means changing
// these rows.
void TestScheduleDialog::controls_data() {
    controlTableColumns();
    controlRow("frmSchedule", "3-D frame");
    controlRow("pnlRacesCaption", "3-D panel", "Races");
    controlRow("lstTracks", "list box");
    controlRow("pnlDatesCaption", "3-D panel", "Races Dates");
    controlRow("lstDates", "list box");
    controlRow("pnlNameCaption", "3-D panel", "Name Of Race");
    controlRow("nameInput", "text box");
    controlRow("pnlDateCaption", "3-D panel", "Date of Race");
    controlRow("dateInput", "label", "Tuesday, Jan 2 1996");
    controlRow("scrollDate", "horizontal scroll bar");
    controlRow("lblYearCaption", "label", "Year");
    controlRow("lblYear", "label", "1996");
    controlRow("spinYear", "spin button");
    controlRow("pnlCountCaption", "3-D panel", "Number Of Races");
    controlRow("nofrPanel", "3-D panel", "3");
    nameListButtonRows();
}

void TestScheduleDialog::controlsDoNotOverlap() {
    Fixture f(3);
    QVERIFY(f.open());
    QCOMPARE(overlappingControls(f.dialog), QString());
}

void TestScheduleDialog::controls() {
    Fixture f(3);
    QVERIFY(f.open());
    checkControlRow(f.dialog);
}

void TestScheduleDialog::opensWithYearDateAndRaces() {
    Fixture f(3);
    QVERIFY(f.open());
    QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Schedule"));
    QCOMPARE(f.yearShown(), QStringLiteral("1996"));
    // The dialog opens one day past the season date: Jan 1 1996 plus 1 gives the Jan 2 checked
    // below.
    QCOMPARE(f.slider()->value(), 1);
    QCOMPARE(f.slider()->minimum(), 0);
    // 1996 has 366 days, so the last position reaches Jan 1 1997.
    QCOMPARE(f.slider()->maximum(), 366);
    QCOMPARE(f.dateShown(), QStringLiteral("Tuesday, Jan 2 1996"));
    QCOMPARE(Fixture::rows(f.tracks()), (QStringList{"Race 1", "Race 2", "Race 3"}));
    QCOMPARE(Fixture::rows(f.dates()),
             (QStringList{"Sunday, Feb 18 1996", "Sunday, Feb 25 1996", "Sunday, Mar 3 1996"}));
    QCOMPARE(f.countShown(), QStringLiteral("3"));
    QCOMPARE(f.find<QLabel>("pnlRacesCaption")->text(), QStringLiteral("Races"));
    QCOMPARE(f.find<QLabel>("pnlDatesCaption")->text(), QStringLiteral("Races Dates"));
    QCOMPARE(f.find<QLabel>("pnlNameCaption")->text(), QStringLiteral("Name Of Race"));
    QCOMPARE(f.find<QLabel>("pnlDateCaption")->text(), QStringLiteral("Date of Race"));
    QCOMPARE(f.find<QLabel>("lblYearCaption")->text(), QStringLiteral("Year"));
    QCOMPARE(f.find<QLabel>("pnlCountCaption")->text(), QStringLiteral("Number Of Races"));
    // The date and year displays: yellow text on black.
    for (const char* display : {"dateInput", "lblYear"}) {
        const QLabel* label = f.find<QLabel>(display);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::yellow));
        QCOMPARE(label->palette().color(QPalette::Window), QColor(Qt::black));
        // A child widget does not paint its Window colour by itself; without this flag the palette
        // would say black and the label would still show its parent's background.
        QVERIFY(label->autoFillBackground());
    }

    // Without races the date display shows the day after the season date all the same.
    Fixture empty(0);
    // The first dialog must be gone before the second fixture opens, because asking for the
    // schedule while a dialog is open raises that one instead of building another.
    f.dialog->close();
    settle();
    QVERIFY(empty.open());
    QCOMPARE(empty.dateShown(), QStringLiteral("Tuesday, Jan 2 1996"));
    QCOMPARE(empty.countShown(), QStringLiteral("0"));
    QCOMPARE(empty.tracks()->count(), 0);
}

// A stored text that reads as a date is shown in the one long form, with the weekday worked out
// from the date: Feb 18 1996 was a Sunday, so a stored Monday is corrected. Text that is no date,
// or empty, is shown as it stands.
void TestScheduleDialog::opensWithDatesReformatted_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("canonical") << "Sunday, Feb 18 1996"
                               << "Sunday, Feb 18 1996";
    QTest::newRow("wrong weekday corrected") << "Monday, Feb 18 1996"
                                             << "Sunday, Feb 18 1996";
    QTest::newRow("numeric") << "2/18/1996"
                             << "Sunday, Feb 18 1996";
    QTest::newRow("not a date") << "to be announced"
                                << "to be announced";
    QTest::newRow("empty") << ""
                           << "";
}

void TestScheduleDialog::opensWithDatesReformatted() {
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    Fixture f(2);
    // Changed in memory after the files were written. The list follows this value, so the dialog
    // reads the pool and not schedule.dat.
    f.pool->RaceDateText[1] = stored;
    QVERIFY(f.open());
    QCOMPARE(f.dates()->item(1)->text(), shown);
    QCOMPARE(f.dates()->item(0)->text(), QStringLiteral("Sunday, Feb 18 1996"));
    // Opening alone changes nothing shared.
    QCOMPARE(f.pool->RaceDateText[1], stored);
}

// Rows with a date list the accepted forms; rows with QDate() must be refused and not guessed at.
void TestScheduleDialog::readsRaceDates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("weekday, month day year") << "Sunday, Feb 18 1996" << QDate(1996, 2, 18);
    QTest::newRow("lower case, blanks") << "  sunday,  feb 18 1996 " << QDate(1996, 2, 18);
    QTest::newRow("full month name") << "February 18, 1996" << QDate(1996, 2, 18);
    QTest::newRow("day first") << "18 Feb 1996" << QDate(1996, 2, 18);
    // Slashes mean month first: this is the first of December, not the twelfth of January.
    QTest::newRow("month/day/year") << "12/1/1996" << QDate(1996, 12, 1);
    QTest::newRow("ISO") << "1996-02-18" << QDate(1996, 2, 18);
    QTest::newRow("leap day") << "Thursday, Feb 29 1996" << QDate(1996, 2, 29);
    // An impossible day makes the text unreadable; it does not roll over to Mar 1.
    QTest::newRow("no such day") << "Feb 30 1996" << QDate();
    // No century is assumed for a short year.
    QTest::newRow("two-digit year") << "Feb 18 96" << QDate();
    // The whole text has to be a date; a valid beginning followed by other words is not enough.
    QTest::newRow("extra words") << "Sunday, Feb 18 1996 at noon" << QDate();
    QTest::newRow("text") << "Juniper 500" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

// Calls the reader directly, with no dialog. An invalid QDate equals another invalid one, so the
// same comparison serves accepted and refused texts.
void TestScheduleDialog::readsRaceDates() {
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(readRaceDate(text), date);
}

void TestScheduleDialog::sliderCountsDaysFromSeason_data() {
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0: the season date") << 0 << "Monday, Jan 1 1996";
    // January takes 31 days and 28 more lead from Feb 1 to Feb 29, so 59 lands on the leap day; in
    // a common year it would be Mar 1.
    QTest::newRow("59: leap day") << 59 << "Thursday, Feb 29 1996";
    QTest::newRow("366: a leap year later") << 366 << "Wednesday, Jan 1 1997";
}

void TestScheduleDialog::sliderCountsDaysFromSeason() {
    QFETCH(int, days);
    QFETCH(QString, shown);
    Fixture f(1);
    QVERIFY(f.open());
    f.slider()->setValue(days);
    QCOMPARE(f.dateShown(), shown);
    // The arrows step one day.
    f.slider()->setValue(10);
    QScrollBar* bar = f.slider();
    // Three pixels in from the right end at half height, which falls on the arrow button and not
    // in the groove, where a click would move by a page. One step takes 10 to 11, that is Jan 12.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2));
    QCOMPARE(f.slider()->value(), 11);
    QCOMPARE(f.dateShown(), QStringLiteral("Friday, Jan 12 1996"));
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(f.dateShown(), QStringLiteral("Saturday, Jan 13 1996"));
    // The key press before left the slider on 12, Jan 13; two steps back give 10, Jan 11.
    QTest::keyClick(bar, Qt::Key_Left);
    QTest::keyClick(bar, Qt::Key_Left);
    QCOMPARE(f.dateShown(), QStringLiteral("Thursday, Jan 11 1996"));
}

void TestScheduleDialog::yearSpinMovesTheShownDate() {
    Fixture f(1);
    QVERIFY(f.open());
    // The season goes to Jan 1 1997 and the slider stays one day past it, so the display reads Jan
    // 2 1997.
    f.spin("spinUp");
    QCOMPARE(f.yearShown(), QStringLiteral("1997"));
    QCOMPARE(f.dialog->seasonDate(), QDate(1997, 1, 1));
    // The shown date moves into the new year, and a race added now is dated there.
    QCOMPARE(f.dateShown(), QStringLiteral("Thursday, Jan 2 1997"));
    f.add(QStringLiteral("Juniper"));
    QCOMPARE(f.dates()->item(1)->text(), QStringLiteral("Thursday, Jan 2 1997"));
    f.slider()->setValue(2);
    QCOMPARE(f.dateShown(), QStringLiteral("Friday, Jan 3 1997"));
    // Two steps down from 1997 give 1995. With the slider on 2 the display follows to Jan 3 1995.
    f.spin("spinDown");
    f.spin("spinDown");
    QCOMPARE(f.yearShown(), QStringLiteral("1995"));
    QCOMPARE(f.dateShown(), QStringLiteral("Tuesday, Jan 3 1995"));
    // A date taken from a race by Edit moves too.
    keyToRow(f.tracks(), 0);
    // The race's date lies 413 days after the season date, Jan 1 1995, and the display still shows
    // it unaltered.
    f.click("cmdEdit");
    QCOMPARE(f.dateShown(), QStringLiteral("Sunday, Feb 18 1996"));
    // This step brings the season to 1996, the year the shown date already has, so the date stays.
    // The next step takes both to 1997, and Feb 18 is then day 48: 31 days of January and 17 more.
    f.spin("spinUp");
    QCOMPARE(f.dateShown(), QStringLiteral("Sunday, Feb 18 1996"));
    f.spin("spinUp");
    QCOMPARE(f.dateShown(), QStringLiteral("Tuesday, Feb 18 1997"));
    QCOMPARE(f.slider()->value(), 48); // the slider stands on the shown date
    // Nothing shared changes before OK.
    QCOMPARE(f.pool->SeasonDate, QDate(1996, 1, 1));
}

// The arrows change the year of the season date and keep its day and month. Feb 29 has no
// counterpart in 1997 and becomes Feb 28, and at 9999 the up arrow leaves the date alone, so the
// year keeps to four digits.
void TestScheduleDialog::yearSpinKeepsDayAndMonth_data() {
    QTest::addColumn<QDate>("season");
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<QDate>("after");
    QTest::newRow("up") << QDate(1996, 3, 5) << "spinUp" << QDate(1997, 3, 5);
    QTest::newRow("down") << QDate(1996, 3, 5) << "spinDown" << QDate(1995, 3, 5);
    QTest::newRow("leap day up") << QDate(1996, 2, 29) << "spinUp" << QDate(1997, 2, 28);
    QTest::newRow("last four-digit year") << QDate(9999, 1, 1) << "spinUp" << QDate(9999, 1, 1);
}

void TestScheduleDialog::yearSpinKeepsDayAndMonth() {
    QFETCH(QDate, season);
    QFETCH(QString, arrow);
    QFETCH(QDate, after);
    Fixture f(1, season);
    QVERIFY(f.open());
    // The temporary byte array lives until the end of this statement, so the pointer stays valid
    // for the whole call of spin().
    f.spin(arrow.toLatin1().constData());
    QCOMPARE(f.dialog->seasonDate(), after);
    QCOMPARE(f.yearShown(), QString::number(after.year()));
}

void TestScheduleDialog::addAppendsWithShownDate_data() {
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("button") << false;
    QTest::newRow("Enter") << true;
}

void TestScheduleDialog::addAppendsWithShownDate() {
    QFETCH(bool, byEnter);
    Fixture f(2);
    QVERIFY(f.open());
    // Day 45 is Feb 15: 31 days lead to Feb 1 and 14 more follow.
    f.slider()->setValue(45);
    // type() leaves the name standing in the box, so that each data row can enter it in its own
    // way.
    f.type(QStringLiteral("Hollowmere, NC"));
    if (byEnter)
        QTest::keyClick(f.nameInput(), Qt::Key_Return);
    else
        f.click("cmdAdd");
    QCOMPARE(Fixture::rows(f.tracks()), (QStringList{"Race 1", "Race 2", "Hollowmere, NC"}));
    QCOMPARE(f.dates()->item(2)->text(), QStringLiteral("Thursday, Feb 15 1996"));
    QCOMPARE(f.countShown(), QStringLiteral("3"));
    QVERIFY(f.nameInput()->text().isEmpty());
    // Asks the dialog for its own focus child, which holds even when the window is not the active
    // one. The cursor is back in the name box, ready for the next race.
    QCOMPARE(f.dialog->focusWidget(), f.nameInput());
    QVERIFY(f.messages.messages.isEmpty());
}

// The check for a listed name applies to new races. While an edit is pending it is left out, so a
// race can be renamed to a name another row already has.
void TestScheduleDialog::duplicateOnlyWhenNoEditPending() {
    Fixture f(3);
    QVERIFY(f.open());
    f.add(QStringLiteral("Race 2"));
    QCOMPARE(f.messages.beeps, 1);
    QCOMPARE(f.messages.texts(), QStringList{"Race 2 already exists !"});
    QCOMPARE(f.messages.messages.first().title, QStringLiteral("Tallomo Message"));
    QVERIFY(f.messages.messages.first().icon == RecordingMessageService::Icon::Information);
    QCOMPARE(f.tracks()->count(), 3);
    // Unlike the refusals tested further down, a duplicate is cleared from the box.
    QVERIFY(f.nameInput()->text().isEmpty());

    // Other letter case is another race.
    f.add(QStringLiteral("RACE 2"));
    QCOMPARE(f.tracks()->count(), 4);
    // The counter runs on through the test, so a value still at 1 means that the last Add made no
    // sound.
    QCOMPARE(f.messages.beeps, 1);

    // Renaming a race to a listed name is accepted.
    keyToRow(f.tracks(), 0);
    // Row 0 is now pending, so the Add below overwrites it in place and leaves two rows called
    // Race 3.
    f.click("cmdEdit");
    f.add(QStringLiteral("Race 3"));
    QCOMPARE(f.messages.beeps, 1);
    QCOMPARE(Fixture::rows(f.tracks()), (QStringList{"Race 3", "Race 2", "Race 3", "RACE 2"}));
}

void TestScheduleDialog::editReplacesNameAndDate() {
    Fixture f(3);
    QVERIFY(f.open());
    keyToRow(f.tracks(), 1);
    f.click("cmdEdit");
    // pendingEdit() is the row the next Add will overwrite, counted from 0; -1 means that Add
    // appends.
    QCOMPARE(f.dialog->pendingEdit(), 1);
    QCOMPARE(f.nameInput()->text(), QStringLiteral("Race 2"));
    QCOMPARE(f.dateShown(), QStringLiteral("Sunday, Feb 25 1996"));
    QCOMPARE(f.slider()->value(), 55); // the slider stands on the race's date

    // Unchanged: the race keeps its name and date.
    f.click("cmdAdd");
    // The name in the box is that of the edited row itself and must not be reported as already
    // there.
    QVERIFY(f.messages.messages.isEmpty());
    QCOMPARE(f.dialog->pendingEdit(), -1);
    QCOMPARE(f.tracks()->item(1)->text(), QStringLiteral("Race 2"));
    QCOMPARE(f.dates()->item(1)->text(), QStringLiteral("Sunday, Feb 25 1996"));

    // A new name and a date chosen with the slider.
    keyToRow(f.dates(), 2);
    // The row was chosen in the dates list this time; Edit takes the race whichever list was used.
    f.click("cmdEdit");
    // Day 100 is Apr 10: January, February and March of 1996 have 91 days, which lead to Apr 1,
    // and 9 more follow.
    f.slider()->setValue(100);
    f.add(QStringLiteral("Talladega"));
    QCOMPARE(Fixture::rows(f.tracks()), (QStringList{"Race 1", "Race 2", "Talladega"}));
    QCOMPARE(Fixture::rows(f.dates()),
             (QStringList{"Sunday, Feb 18 1996", "Sunday, Feb 25 1996", "Wednesday, Apr 10 1996"}));
    QCOMPARE(f.countShown(), QStringLiteral("3"));

    // A double click on either list edits that race.
    QListWidget* dates = f.dates();
    // A real double click: a click, then the double-click event.
    Fixture::clickRow(dates, 0);
    QTest::mouseDClick(dates->viewport(), Qt::LeftButton, {},
                       dates->visualItemRect(dates->item(0)).center());
    QCOMPARE(f.dialog->pendingEdit(), 0);
    QCOMPARE(f.nameInput()->text(), QStringLiteral("Race 1"));
    QCOMPARE(f.dateShown(), QStringLiteral("Sunday, Feb 18 1996"));

    // Edit with nothing selected only ends the edit.
    f.tracks()->clearSelection();
    f.click("cmdEdit");
    // With no row pending, the next Add cannot overwrite race 0, which the double click had
    // opened.
    QCOMPARE(f.dialog->pendingEdit(), -1);
}

void TestScheduleDialog::emptyNameDoesNothing() {
    Fixture f(1);
    QVERIFY(f.open());
    // Enter and the button are both tried; neither adds a row, beeps or shows a message.
    QTest::keyClick(f.nameInput(), Qt::Key_Return);
    f.click("cmdAdd");
    QCOMPARE(f.tracks()->count(), 1);
    QCOMPARE(f.messages.beeps, 0);
    QVERIFY(f.messages.messages.isEmpty());
}

void TestScheduleDialog::listsStayAligned() {
    // Enough rows that the lists have to scroll.
    Fixture f(40);
    QVERIFY(f.open());
    Fixture::clickRow(f.dates(), 5);
    QCOMPARE(f.tracks()->currentRow(), 5);
    QVERIFY(f.tracks()->item(5)->isSelected());
    Fixture::clickRow(f.tracks(), 7);
    QCOMPARE(f.dates()->currentRow(), 7);
    QVERIFY(f.dates()->item(7)->isSelected());
    // The row chosen before must lose its selection in the list that was not clicked as well;
    // otherwise Delete and Edit would face two candidates.
    QVERIFY(!f.dates()->item(5)->isSelected());

    // Scrolling either list scrolls the other: the rows stay side by side.
    f.dates()->verticalScrollBar()->setValue(20);
    QCOMPARE(f.tracks()->verticalScrollBar()->value(), 20);
    // End jumps to row 39, the last of the 40, and the list scrolls on its own to show it; the
    // other list has to follow both the row and the scroll position.
    QTest::keyClick(f.tracks(), Qt::Key_End);
    QCOMPARE(f.tracks()->currentRow(), 39);
    QCOMPARE(f.dates()->currentRow(), 39);
    QCOMPARE(f.dates()->verticalScrollBar()->value(), f.tracks()->verticalScrollBar()->value());
    for (int row : {0, 25, 39}) {
        // From top to bottom in leaps, so that the lists must scroll between the clicks. The tops
        // are compared in viewport coordinates, as the user sees them.
        Fixture::clickRow(f.tracks(), row);
        QCOMPARE(f.dates()->visualItemRect(f.dates()->item(row)).top(),
                 f.tracks()->visualItemRect(f.tracks()->item(row)).top());
    }
}

void TestScheduleDialog::deleteKeepsRowsTogether() {
    Fixture f(4);
    QVERIFY(f.open());
    keyToRow(f.tracks(), 3);
    f.click("cmdEdit");
    QCOMPARE(f.dialog->pendingEdit(), 3);
    keyToRow(f.dates(), 1);
    // Removes row 1 while row 3 is pending. What was row 3 is now row 2, and an edit kept on 3
    // would point past the end of the three remaining rows.
    f.click("cmdDelete");
    QCOMPARE(f.dialog->pendingEdit(), -1); // the edited row moved: the edit ends
    QCOMPARE(Fixture::rows(f.tracks()), (QStringList{"Race 1", "Race 3", "Race 4"}));
    QCOMPARE(Fixture::rows(f.dates()),
             (QStringList{"Sunday, Feb 18 1996", "Sunday, Mar 3 1996", "Sunday, Mar 10 1996"}));
    QCOMPARE(f.countShown(), QStringLiteral("3"));
    QVERIFY(f.nameInput()->text().isEmpty());
    QCOMPARE(f.dialog->focusWidget(), f.nameInput());
    // The date display shows the slider's date (put on Race 4 by its Edit):
    // the next race is dated.
    QCOMPARE(f.dateShown(), QStringLiteral("Sunday, Mar 10 1996"));
    // Appends with the date on display, day 69 of the season, and shows that the ended edit does
    // not make this Add overwrite a race.
    f.add(QStringLiteral("Elsby"));
    QCOMPARE(f.dates()->item(3)->text(), QStringLiteral("Sunday, Mar 10 1996"));
    QCOMPARE(f.tracks()->count(), 4);
    // Overrides the date proposed after the last Add: day 2 is Jan 3.
    f.slider()->setValue(2);
    f.add(QStringLiteral("Pocono"));
    QCOMPARE(f.dates()->item(4)->text(), QStringLiteral("Wednesday, Jan 3 1996"));
    // Nothing is selected after a delete, so a second Delete does nothing.
    f.click("cmdDelete");
    // The three races left by the first Delete and the two added since.
    QCOMPARE(f.tracks()->count(), 5);
}

// Both rows must leave the lists as they were and give one message. The second starts with the
// season already full at 40.
void TestScheduleDialog::refusals_data() {
    QTest::addColumn<int>("races");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("double quote") << 3 << "The \"Great American\" Race"
                                  << "A race name cannot contain a double quote (\").";
    QTest::newRow("40 races") << 40 << "Race 41"
                              << "A season holds at most 40 races; no more can be added.";
}

void TestScheduleDialog::refusals() {
    QFETCH(int, races);
    QFETCH(QString, name);
    QFETCH(QString, message);
    Fixture f(races);
    QVERIFY(f.open());
    f.add(name);
    QCOMPARE(f.messages.beeps, 1);
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.tracks()->count(), races);
    QCOMPARE(f.dates()->count(), races);
    QCOMPARE(f.nameInput()->text(), name); // left for the user to correct

    // A full schedule still lets a race be renamed.
    keyToRow(f.tracks(), races - 1);
    // The last race, row 2 or row 39, is edited. Edit puts that race's name in the box in place of
    // the refused one, and replacing a row does not raise the count, so the limit of 40 does not
    // stop it.
    f.click("cmdEdit");
    f.add(QStringLiteral("Homestead"));
    // Still the one message from the refusal; the rename added none.
    QCOMPARE(f.messages.messages.size(), 1);
    QCOMPARE(f.tracks()->item(races - 1)->text(), QStringLiteral("Homestead"));

    f.click("cmdOK");
    // Lets the closing of the dialog run to its end; f.dialog is null once the dialog is gone.
    settle();
    QVERIFY(!f.dialog);
    QCOMPARE(f.pool->RaceCount, qint16(races));
    QCOMPARE(f.pool->RaceName[static_cast<size_t>(races - 1)], QStringLiteral("Homestead"));
}

void TestScheduleDialog::okWritesScheduleFile() {
    Fixture f(3);
    // Stored in the short form, and expected in the file in the long one, although the test never
    // touches this race.
    f.pool->RaceDateText[2] = QStringLiteral("3/3/1996");
    QVERIFY(f.open());
    keyToRow(f.tracks(), 0);
    f.click("cmdDelete");
    // Moves the season to 1997 but not the dates of the races already listed; Race 2 and Race 3
    // are expected below with their dates of 1996.
    f.spin("spinUp");
    // Counted from Jan 1 1997: 59 days lead to Mar 1, so 60 is Mar 2. In leap year 1996 the same
    // position would be Mar 1.
    f.slider()->setValue(60);
    f.add(QStringLiteral("Atlanta, GA"));
    f.click("cmdOK");
    settle();
    QVERIFY(!f.dialog);
    QVERIFY(f.messages.messages.isEmpty());

    // Every remaining race keeps its own date; the stored date text is the shown one.
    QCOMPARE(readBytes(f.filePath()),
             scheduleFile(QStringLiteral("#1997-01-01#"), {{"Race 2", "Sunday, Feb 25 1996"},
                                                           {"Race 3", "Sunday, Mar 3 1996"},
                                                           {"Atlanta, GA", "Sunday, Mar 2 1997"}}));
    QCOMPARE(f.pool->SeasonDate, QDate(1997, 1, 1));
    QCOMPARE(f.pool->RaceCount, qint16(3));
    const QStringList names{"Race 2", "Race 3", "Atlanta, GA"};
    const QStringList dates{"Sunday, Feb 25 1996", "Sunday, Mar 3 1996", "Sunday, Mar 2 1997"};
    // The same names and dates as in the file, checked in the pool: OK has to bring both to the
    // same state.
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(f.pool->RaceName[static_cast<size_t>(r)], names.at(r));
        QCOMPARE(f.pool->RaceDateText[static_cast<size_t>(r)], dates.at(r));
    }
    // A deleted race takes its results along: the standings are built anew.
    QCOMPARE(f.standings->StandingsBuilt, FlagFalse);

    // The file reads back as the same schedule.
    PoolData reread;
    // Read into a fresh PoolData, so nothing in memory can stand in for a bad file. The date
    // compared last contains a comma and has to come back in one piece.
    QVERIFY(readSchedule(f.dir.path(), reread));
    QCOMPARE(reread.RaceCount, qint16(3));
    QCOMPARE(reread.RaceDateText[2], dates.at(2));
}

void TestScheduleDialog::cancelLeavesScheduleAsAtOpen_data() {
    // The fixture supplies the rows of the column how, which leaveBy() turns into a way of leaving
    // the dialog.
    Fixture::leaveRows();
}

void TestScheduleDialog::cancelLeavesScheduleAsAtOpen() {
    QFETCH(QString, how);
    Fixture f(3);
    const Schedule before = scheduleOf(*f.pool);
    QVERIFY(f.open());
    f.add(QStringLiteral("Bristol"));
    // Race 1 goes, so the Edit that follows on row 0 renames what was Race 2. Together with the
    // added race and the new year, each kind of change is pending when the dialog is left.
    keyToRow(f.tracks(), 0);
    f.click("cmdDelete");
    keyToRow(f.tracks(), 0);
    f.click("cmdEdit");
    f.add(QStringLiteral("Martinsville"));
    f.spin("spinUp");
    // While open, other windows see the schedule of Open.
    QCOMPARE(scheduleOf(*f.pool).count, before.count);
    // Dates are compared along with the count, since one race added and one deleted would leave
    // the count at 3.
    QCOMPARE(scheduleOf(*f.pool).dates, before.dates);
    f.leaveBy(how);
    QVERIFY(!f.dialog);
    const Schedule after = scheduleOf(*f.pool);
    QCOMPARE(after.season, before.season);
    QCOMPARE(after.count, before.count);
    QCOMPARE(after.names, before.names);
    QCOMPARE(after.dates, before.dates);
    QCOMPARE(readBytes(f.filePath()), f.scheduleAtStart);
    // The one message is the question whether to throw the changes away.
    QCOMPARE(f.messages.texts(), QStringList{DiscardQuestion});
}

void TestScheduleDialog::unchangedScheduleClosesUnasked_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("touched");
    QTest::newRow("nothing done") << "cmdCancel" << false;
    QTest::newRow("Escape after selecting and Edit") << "Escape" << true;
}

void TestScheduleDialog::unchangedScheduleClosesUnasked() {
    QFETCH(QString, how);
    QFETCH(bool, touched);
    Fixture f(3);
    QVERIFY(f.open());
    if (touched) {
        // Selecting, Edit and the slider fill the entry fields but leave the lists and the season
        // as they were, so there is nothing to lose and nothing to ask.
        keyToRow(f.tracks(), 1);
        f.click("cmdEdit");
        f.slider()->setValue(200);
    }
    f.leaveBy(how);
    QVERIFY(!f.dialog);
    QVERIFY(f.messages.messages.isEmpty());
}

void TestScheduleDialog::writeFailureKeepsEverything() {
    Fixture f(2);
    const Schedule before = scheduleOf(*f.pool);
    // The path returned is that of a plain file holding "x"; reading it again further down shows
    // that the failed save did not write over it.
    const QString notAFolder = f.blockWorkingFolder();
    QVERIFY(f.open());
    f.spin("spinUp");
    f.add(QStringLiteral("Darlington"));
    f.click("cmdOK");
    settle();
    // A failed save keeps the dialog open, so that OK can be tried again.
    QVERIFY(f.dialog);
    QVERIFY(f.dialog->isVisible());
    QCOMPARE(f.messages.messages.size(), 1);
    QVERIFY(f.messages.texts().first().contains(QStringLiteral("schedule.dat")));
    QVERIFY(f.messages.messages.first().icon == RecordingMessageService::Icon::Exclamation);
    const Schedule after = scheduleOf(*f.pool);
    // The pool must still match the schedule on disk: season, count, names and dates stay as they
    // were until a write succeeds.
    QCOMPARE(after.season, before.season);
    QCOMPARE(after.count, before.count);
    QCOMPARE(after.names, before.names);
    QCOMPARE(after.dates, before.dates);
    QCOMPARE(f.tracks()->count(), 3); // the user's work is still there
    QCOMPARE(readBytes(notAFolder), QByteArray("x"));

    f.unblockWorkingFolder();
    // The same dialog, with nothing typed again: the two stored races and the added one go out
    // together with the new year.
    f.click("cmdOK");
    settle();
    QVERIFY(!f.dialog);
    QCOMPARE(f.pool->RaceCount, qint16(3));
    QCOMPARE(f.pool->SeasonDate, QDate(1997, 1, 1));
}

// The test reads these words as instructions: a start of "half" picks the click on a cut-off row,
// "down" the key presses, and "delete" and "add" are looked for separately, so "delete add" does
// both in that order. "bottom" matches none of them and ends after the scrolling and the click.
void TestScheduleDialog::listsStayOneTable_data() {
    QTest::addColumn<QString>("step");
    QTest::newRow("scrolled to the bottom") << "bottom";
    QTest::newRow("scrolled, then Delete") << "delete";
    QTest::newRow("scrolled, Delete, then Add") << "delete add";
    QTest::newRow("scrolled, then Add") << "add";
    QTest::newRow("click on the half-visible date") << "half dates";
    QTest::newRow("click on the half-visible name") << "half tracks";
    QTest::newRow("Down past the bottom row shown") << "down";
}

void TestScheduleDialog::listsStayOneTable() {
    QFETCH(QString, step);
    Fixture f(30);
    QVERIFY(f.open());
    QListWidget* tracks = f.tracks();
    QListWidget* dates = f.dates();
    if (step.startsWith(QLatin1String("half"))) {
        QListWidget* clicked = step.endsWith(QLatin1String("dates")) ? dates : tracks;
        const int row = halfVisibleRow(clicked);
        // Also stops here when halfVisibleRow() found nothing and returned -1, which item() could
        // not use.
        QVERIFY2(row > 0, "the list shows a part of a row at its bottom");
        const QRect rect = clicked->visualItemRect(clicked->item(row));
        // The middle of a cut-off row may lie below the viewport, where a click would miss. The
        // point is taken halfway between the row's top and the viewport's last pixel: with a
        // height of 100 and a top of 96 that is (96 + 99) / 2 = 97.
        const QPoint visiblePart(rect.center().x(),
                                 (rect.top() + clicked->viewport()->height() - 1) / 2);
        QTest::mouseClick(clicked->viewport(), Qt::LeftButton, {}, visiblePart);
        // The click makes its own list scroll the row fully into view; the other must move by the
        // same amount.
        QCOMPARE(misalignedRow(tracks, dates), QString());
        QCOMPARE(tracks->currentRow(), row);
        QVERIFY(tracks->item(row)->isSelected());
        // And Delete takes that race.
        const QString name = tracks->item(row)->text();
        // The name was copied beforehand, because after the delete this row number belongs to
        // another race or to none.
        f.click("cmdDelete");
        QCOMPARE(tracks->count(), 29);
        QVERIFY(!Fixture::rows(tracks).contains(name));
        QCOMPARE(misalignedRow(tracks, dates), QString());
        return;
    }
    if (step == QLatin1String("down")) {
        keyToRow(dates, 0);
        for (int n = 0; n < 20; ++n) {
            QTest::keyClick(dates, Qt::Key_Down);
            // Checked after each key press and not just at the end, so that a lag of one step as
            // the lists begin to scroll is caught too.
            QCOMPARE(misalignedRow(tracks, dates), QString());
        }
        QCOMPARE(tracks->currentRow(), 20);
        // The chosen row is in view in both lists.
        for (const QListWidget* list : {tracks, dates})
            QVERIFY(list->viewport()->rect().contains(list->visualItemRect(list->item(20))));
        return;
    }
    dates->verticalScrollBar()->setValue(dates->verticalScrollBar()->maximum());
    QCOMPARE(misalignedRow(tracks, dates), QString());
    // Row 27 of 0 to 29 is near the end, so a Delete shortens lists that are scrolled right down,
    // and both have to settle on the same new position.
    Fixture::clickRow(dates, 27);
    QCOMPARE(misalignedRow(tracks, dates), QString());
    if (step.contains(QLatin1String("delete"))) {
        f.click("cmdDelete");
        QCOMPARE(tracks->count(), 29);
        QCOMPARE(misalignedRow(tracks, dates), QString());
    }
    if (step.contains(QLatin1String("add"))) {
        // Kept before the Add, which moves the display on to a proposal for the next race.
        const QString shown = f.dateShown();
        f.add(QStringLiteral("Martinsville"));
        QCOMPARE(misalignedRow(tracks, dates), QString());
        QCOMPARE(tracks->item(tracks->count() - 1)->text(), QStringLiteral("Martinsville"));
        QCOMPARE(dates->item(dates->count() - 1)->text(), shown);
    }
}

void TestScheduleDialog::everyRaceHasADate_data() {
    QTest::addColumn<QString>("before");
    QTest::newRow("right after a Delete") << "delete";
    QTest::newRow("renaming a race stored without a date") << "edit undated";
}

void TestScheduleDialog::everyRaceHasADate() {
    QFETCH(QString, before);
    Fixture f(3);
    // Emptied before the dialog opens, since that is when it reads the pool.
    if (before != QLatin1String("delete"))
        f.pool->RaceDateText[2] = QString();
    QVERIFY(f.open());
    if (before == QLatin1String("delete")) {
        keyToRow(f.tracks(), 0);
        f.click("cmdDelete");
    } else {
        keyToRow(f.tracks(), 2);
        f.click("cmdEdit");
    }
    // Appends a race in the one case and renames the third in the other. Both must take the date
    // on display, so the race that had none gets one.
    f.add(QStringLiteral("Richmond"));
    f.click("cmdOK");
    settle();
    QVERIFY(!f.dialog);
    // Goes up to RaceCount; the slots beyond it are no races and need no date.
    for (int r = 0; r < f.pool->RaceCount; ++r)
        QVERIFY2(readRaceDate(f.pool->RaceDateText[static_cast<size_t>(r)]).isValid(),
                 qPrintable(f.pool->RaceName[static_cast<size_t>(r)]));
}

// Names lose the blanks at their ends before they are judged: blanks alone count as an empty name,
// and "Race 1 " is the duplicate of a listed race.
void TestScheduleDialog::namesAreTrimmed_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("races");
    QTest::newRow("blanks at both ends")
        << "  Watkins Glen \t" << QStringList{"Race 1", "Watkins Glen"};
    QTest::newRow("only blanks") << "   " << QStringList{"Race 1"};
    QTest::newRow("a listed name with a blank") << "Race 1 " << QStringList{"Race 1"};
}

void TestScheduleDialog::namesAreTrimmed() {
    QFETCH(QString, typed);
    QFETCH(QStringList, races);
    Fixture f(1);
    QVERIFY(f.open());
    f.add(typed);
    QCOMPARE(Fixture::rows(f.tracks()), races);
    // A name that was turned away must not leave a date behind in the other list.
    QCOMPARE(f.dates()->count(), races.size());
}

// An empty question means that the race goes without one. The texts follow what is stored:
// results, picks or both, with "member" in the singular for one.
void TestScheduleDialog::deletingARaceWithDataAsksFirst_data() {
    QTest::addColumn<bool>("results");
    QTest::addColumn<int>("members");
    QTest::addColumn<bool>("agree");
    QTest::addColumn<QString>("question");
    QTest::newRow("results, agreed")
        << true << 0 << true << "Delete the race Race 2? OK will also delete its official results.";
    QTest::newRow("results and picks, refused")
        << true << 2 << false
        << "Delete the race Race 2? OK will also delete its official results and the picks of 2 "
           "members.";
    QTest::newRow("one member's picks, agreed")
        << false << 1 << true
        << "Delete the race Race 2? OK will also delete the picks of 1 member.";
    QTest::newRow("nothing stored") << false << 0 << true << "";
}

void TestScheduleDialog::deletingARaceWithDataAsksFirst() {
    QFETCH(bool, results);
    QFETCH(int, members);
    QFETCH(bool, agree);
    QFETCH(QString, question);
    Fixture f(3);
    if (results) {
        // LastResultRace counts races from 1 while the arrays count from 0, so 2 here and index 1
        // below are the same race, Race 2.
        f.pool->LastResultRace = 2;
        f.pool->ResultPlace[1][0] = 1;
    }
    // Gives a pick for Race 2 to each of the first members; the question is expected to count
    // these people.
    for (int m = 0; m < members; ++m)
        f.pool->PredPlace[1][0][static_cast<size_t>(m)] = 2;
    QVERIFY(f.open());
    // Has to be set before Delete is clicked, because the question is asked and answered within
    // that click.
    f.messages.answer = agree;
    keyToRow(f.tracks(), 1);
    f.click("cmdDelete");
    if (question.isEmpty()) {
        QVERIFY(f.messages.messages.isEmpty());
    } else {
        QCOMPARE(f.messages.texts(), QStringList{question});
        QVERIFY(f.messages.messages.first().icon == RecordingMessageService::Icon::Question);
    }
    // Refusing keeps all three races; agreeing, or not being asked, takes out the middle one.
    const QStringList left =
        agree ? QStringList{"Race 1", "Race 3"} : QStringList{"Race 1", "Race 2", "Race 3"};
    QCOMPARE(Fixture::rows(f.tracks()), left);
    QCOMPARE(f.dates()->count(), left.size());
}

// A first schedule makes Results available and the title show the season at
// once: the main window is told to derive them again, but only when stored.
void TestScheduleDialog::mainWindowFollowsAStoredSchedule() {
    Fixture f(0);
    QVERIFY(f.open());
    f.add(QStringLiteral("Opening Night 300"));
    // The first OK meets a folder it cannot write to and must announce nothing; the second
    // succeeds and must announce once, not twice for the two clicks.
    f.blockWorkingFolder();
    f.click("cmdOK");
    QCOMPARE(f.announced(QStringLiteral("scheduleChanged")), 0);
    f.unblockWorkingFolder();
    f.click("cmdOK");
    settle();
    QVERIFY(!f.dialog);
    QCOMPARE(f.announced(QStringLiteral("scheduleChanged")), 1);
    QCOMPARE(f.pool->RaceCount, qint16(1));
}

void TestScheduleDialog::openingAgainRaisesTheOpenDialog() {
    Fixture f(1);
    // The pointer is kept to compare with the second call. The race added in between must still be
    // listed: a dialog filled again from the pool would show one race instead of two.
    ScheduleDialog* first = f.open();
    QVERIFY(first);
    f.add(QStringLiteral("Pocono"));
    QCOMPARE(f.open(), first);
    QCOMPARE(f.windowsOpen(), 1);
    QCOMPARE(f.tracks()->count(), 2);
}

// The picture for the manual, when TALLOMO_SCREENSHOTS names a folder.
void TestScheduleDialog::screenshot() {
    const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
    // An ordinary run skips this test, as it produces a picture and checks hardly anything.
    if (out.isEmpty())
        QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the picture");
    // Invented tracks and races.
    const QStringList races{"Cedar Bluff 500", "Harbor Point 400", "Red Mesa 400",
                            "Pine Hollow 500", "Lakeview 400",     "Copper Ridge 500",
                            "Stonegate 400",   "Willow Creek 500", "Granite Falls 500",
                            "Silver Lake 300", "Maple Run 600",    "Iron Valley 500",
                            "Blue River 500",  "Sandhill 400"};
    // The pool is made to the length of the list, so each made-up name below replaces one of its
    // races before the dialog reads them.
    Fixture f(static_cast<int>(races.size()));
    for (int r = 0; r < races.size(); ++r)
        f.pool->RaceName[static_cast<size_t>(r)] = races.at(r);
    QVERIFY(f.open());
    Fixture::clickRow(f.tracks(), 3);
    // Day 120 is Apr 30. The name typed next is left in the box without an Add, so the picture
    // shows an entry being made.
    f.slider()->setValue(120);
    f.type(QStringLiteral("Eagle Point 500"));
    // Gives the window time to finish its layout and painting before it is grabbed.
    QTest::qWait(100);
    // save() returns false when the file cannot be written, for instance because the folder does
    // not exist, and the test then fails.
    QVERIFY(f.dialog->grab().save(QDir(out).filePath(QStringLiteral("schedule.png"))));
}

// Supplies main() with a QApplication, which widgets need. The include after it brings in the
// meta-object code, because a Q_OBJECT class defined in a .cpp file has no header for moc to work
// from.
QTEST_MAIN(TestScheduleDialog)
#include "tst_scheduledialog.moc"
