// Setting a season's dates in few steps: a new pool opens on this year, the
// year box takes typed digits, a date box with a calendar beside the day
// slider keeps in step with it, and a new race proposes the week after the
// race before.

#include "core/datafiles.h"
#include "modelessfixture.h"
#include "ui/setup/scheduledialog.h"
#include "ui/windows.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

using namespace tallomo;
using namespace tallomo::test;

namespace {

struct Fixture : ModelessFixture<ScheduleDialog> {
    // `races` races of 1996 on file; none and no schedule.dat when 0.
    explicit Fixture(int races)
        : ModelessFixture(makePool(4, races, 2), &showScheduleDialog, QStringLiteral("Schedule")) {
        writePoolFiles(dir.path(), *pool);
        if (races == 0)
            QFile::remove(QDir(dir.path()).filePath(files::Schedule));
    }
    // Opened and active, so that keys go where the focus is.
    bool openActive() {
        if (!open())
            return false;
        QApplication::setActiveWindow(dialog);
        return QTest::qWaitForWindowActive(dialog);
    }
    QLabel* year() const { return find<QLabel>("lblYear"); }
    QDateEdit* dateBox() const { return find<QDateEdit>("dtpRaceDate"); }
    QScrollBar* slider() const { return find<QScrollBar>("scrollDate"); }
    QString dateShown() const { return find<QLabel>("dateInput")->text(); }
};

const int ThisYear = QDate::currentDate().year();

} // namespace

class TestScheduleDates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }
    void cleanup() { closeWindows(QStringLiteral("Schedule")); }
    void seasonOpensOnThisYearForANewPool_data();
    void seasonOpensOnThisYearForANewPool();
    void yearBoxTakesTypedDigits_data();
    void yearBoxTakesTypedDigits();
    void dateBoxKeepsInStepWithTheSlider();
    void newRaceProposesTheWeekAfter();
};

void TestScheduleDates::seasonOpensOnThisYearForANewPool_data() {
    QTest::addColumn<int>("races");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("year");
    QTest::newRow("no schedule file") << 0 << false << ThisYear;
    QTest::newRow("a stored schedule keeps its year") << 3 << false << 1996;
    QTest::newRow("a folder only read keeps the default") << 0 << true << 1996;
}

void TestScheduleDates::seasonOpensOnThisYearForANewPool() {
    QFETCH(int, races);
    QFETCH(bool, readOnly);
    QFETCH(int, year);
    Fixture f(races);
    f.pool->SeasonDate = QDate(1996, 1, 1);
    f.folder->setReadOnly(readOnly);
    QVERIFY(f.openActive());
    QCOMPARE(f.year()->text(), QString::number(year));
    QCOMPARE(f.dialog->seasonDate(), QDate(year, 1, 1));
    QCOMPARE(f.dateBox()->date(), QDate(year, 1, 2));
    if (readOnly || races > 0)
        return;
    // Nothing typed yet: closing asks nothing; a first race and OK store this year.
    f.add(QStringLiteral("Harrowgate Oval"));
    f.click("cmdOK");
    QCOMPARE(f.pool->SeasonDate, QDate(ThisYear, 1, 1));
    QCOMPARE(f.pool->RaceDateText[0],
             QDate(ThisYear, 1, 2).toString(QStringLiteral("dddd, MMM d yyyy")));
}

void TestScheduleDates::yearBoxTakesTypedDigits_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("beeps");
    QTest::newRow("four digits") << "2027" << 2027 << 0;
    QTest::newRow("a typo mended") << "209\b27" << 2027 << 0;
    QTest::newRow("too few digits") << "20" << 1996 << 0;
    QTest::newRow("a year out of range") << "0999" << 1996 << 1;
    QTest::newRow("up arrow") << "\x1e" << 1997 << 0;
    QTest::newRow("down arrow") << "\x1f" << 1995 << 0;
}

void TestScheduleDates::yearBoxTakesTypedDigits() {
    QFETCH(QString, typed);
    QFETCH(int, year);
    QFETCH(int, beeps);
    Fixture f(3);
    QVERIFY(f.openActive());
    QTest::mouseClick(f.year(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), f.year());
    for (const QChar c : typed) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(f.year(), Qt::Key_Backspace);
        else if (c == QChar(0x1e))
            QTest::keyClick(f.year(), Qt::Key_Up);
        else if (c == QChar(0x1f))
            QTest::keyClick(f.year(), Qt::Key_Down);
        else
            QTest::keyClicks(f.year(), QString(c));
    }
    // Leaving the box drops digits that made no year.
    find<QLineEdit>(f.dialog, QStringLiteral("nameInput"))->setFocus();
    QCOMPARE(f.year()->text(), QString::number(year));
    QCOMPARE(f.dialog->seasonDate().year(), year);
    QCOMPARE(f.messages.beeps, beeps);
    // Nothing landed in the race-name box.
    QCOMPARE(find<QLineEdit>(f.dialog, QStringLiteral("nameInput"))->text(), QString());
}

void TestScheduleDates::dateBoxKeepsInStepWithTheSlider() {
    Fixture f(3);
    QVERIFY(f.openActive());
    QDateEdit* box = f.dateBox();
    QVERIFY(box->calendarPopup());
    QVERIFY(box->calendarWidget());
    // Beside the slider, on its line.
    QVERIFY(box->x() >= f.slider()->geometry().right());
    QVERIFY(box->geometry().intersects(QRect(box->x(), f.slider()->y(), 1, f.slider()->height())));

    // A month later in the box: the display and the slider follow.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(box->date(), QDate(1996, 2, 2));
    QCOMPARE(f.dateShown(), QStringLiteral("Friday, Feb 2 1996"));
    QCOMPARE(f.slider()->value(), 32);

    // The slider moves the box.
    f.slider()->setFocus();
    QTest::keyClick(f.slider(), Qt::Key_Right);
    QCOMPARE(box->date(), QDate(1996, 2, 3));
    QCOMPARE(f.dateShown(), QStringLiteral("Saturday, Feb 3 1996"));

    // A date picked in the calendar is taken in one step.
    box->calendarWidget()->setSelectedDate(QDate(1996, 7, 4));
    Q_EMIT box->calendarWidget()->clicked(QDate(1996, 7, 4));
    QCOMPARE(f.dateShown(), QStringLiteral("Thursday, Jul 4 1996"));
    QCOMPARE(f.slider()->value(), int(QDate(1996, 1, 1).daysTo(QDate(1996, 7, 4))));
}

void TestScheduleDates::newRaceProposesTheWeekAfter() {
    Fixture f(3);
    QVERIFY(f.openActive());
    f.dateBox()->setFocus();
    QTest::keyClick(f.dateBox(), Qt::Key_Home);
    QTest::keyClick(f.dateBox(), Qt::Key_Up); // Feb 2 1996
    f.add(QStringLiteral("Harrowgate Oval"));
    QCOMPARE(f.dateShown(), QStringLiteral("Friday, Feb 9 1996"));
    QCOMPARE(f.dateBox()->date(), QDate(1996, 2, 9));
    f.add(QStringLiteral("Saltmarsh Motor Mile"));
    const auto* dates = find<QListWidget>(f.dialog, QStringLiteral("lstDates"));
    QCOMPARE(dates->item(3)->text(), QStringLiteral("Friday, Feb 2 1996"));
    QCOMPARE(dates->item(4)->text(), QStringLiteral("Friday, Feb 9 1996"));
    QCOMPARE(f.dateShown(), QStringLiteral("Friday, Feb 16 1996"));
}

QTEST_MAIN(TestScheduleDates)
#include "tst_scheduledates.moc"
