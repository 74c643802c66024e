// The windows on a screen of a given size and scale (set before the
// application starts, so each size is a program of its own): the wheel
// scrolls past a value the user is not working on, and the status texts lie
// in room of their own, whole.

#include "core/arrayindex.h"
#include "core/datafiles.h"
#include "core/poolchanges.h"
#include "core/poolrules.h"
#include "platform/doclauncher.h"
#include "printing/recordingprinter.h"
#include "support/everywindow.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/screensize.h"
#include "support/windowfixture.h"
#include "ui/entry/resultspredict.h"
#include "ui/help/documentation.h"
#include "ui/help/helpwindow.h"
#include "ui/main/mainwindow.h"
#include "ui/setup/poolprofiledialog.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <functional>
#include <memory>

#ifndef TEST_SCREEN_WIDTH
#define TEST_SCREEN_WIDTH 1024
#define TEST_SCREEN_HEIGHT 768
#define TEST_SCREEN_SCALE "2"
#endif

using namespace tallomo;
using namespace tallomo::test;

namespace {

WindowMaker poolProfile() {
    return [](WindowFixture& f) { return std::make_unique<PoolProfileDialog>(f.context); };
}

WindowMaker entry(EntryMode mode) {
    return [mode](WindowFixture& f) { return std::make_unique<ResultsPredict>(f.context, mode); };
}

// The window shown and active, as the user has it.
std::unique_ptr<QWidget> openWindow(WindowFixture& f, const WindowMaker& make) {
    std::unique_ptr<QWidget> window = make(f);
    window->show();
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("window not active");
    return window;
}

int valueOf(const QWidget* control) {
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(control))
        return slider->value();
    if (const auto* list = qobject_cast<const QComboBox*>(control))
        return list->currentIndex();
    return -1;
}

// One turn of the mouse wheel over the middle of `over`, as the window system
// delivers it: to the widget under the pointer, on to its parents while none
// takes it, and giving the focus to a widget that takes it from the wheel.
void turnWheel(QWidget* over, int notches) {
    QWidget* top = over->window();
    QWindow* handle = top->windowHandle();
    QVERIFY(handle);
    const QPoint centre = over->rect().center();
    const qreal native = handle->devicePixelRatio();
    QWindowSystemInterface::handleWheelEvent(handle, QPointF(over->mapTo(top, centre)) * native,
                                             QPointF(over->mapToGlobal(centre)) * native, QPoint(),
                                             QPoint(0, -120 * notches));
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

// The window's scrolling area where the screen fit made one.
QScrollArea* fitArea(QWidget* window) {
    return window->findChild<QScrollArea*>(QStringLiteral("scrollFit"));
}

// The place the window shows `widget` at, in the window's own coordinates.
QRect placeOf(const QWidget* widget, const QWidget* window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// What `label` needs to show its whole text, wrapped as it wraps.
QSize neededFor(const QLabel* label) {
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                      -label->margin(), -label->margin());
    const QFontMetrics metrics = label->fontMetrics();
    if (label->wordWrap())
        return metrics
            .boundingRect(QRect(0, 0, room.width(), 100000),
                          Qt::TextWordWrap | int(label->alignment()), label->text())
            .size();
    return metrics.boundingRect(QRect(0, 0, 100000, 100000), int(label->alignment()), label->text())
        .size();
}

// Every visible widget of the window, but `label`, its parents and its
// children, that lies over `label`'s place, with the place where they meet.
QStringList overlapping(const QLabel* label, const QWidget* window) {
    const QRect place = placeOf(label, window);
    QStringList over;
    for (const QWidget* other : window->findChildren<QWidget*>()) {
        if (other == label || !other->isVisibleTo(window) || other->isAncestorOf(label) ||
            label->isAncestorOf(other) || other->objectName().isEmpty() ||
            other->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // A frame or panel that holds other widgets is their background.
        if (!other->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty() &&
            !qobject_cast<const QAbstractButton*>(other) && !qobject_cast<const QComboBox*>(other))
            continue;
        const QRect meet = place.intersected(placeOf(other, window));
        if (!meet.isEmpty())
            over << QStringLiteral("%1 (%2,%3 %4x%5)")
                        .arg(other->objectName())
                        .arg(meet.x())
                        .arg(meet.y())
                        .arg(meet.width())
                        .arg(meet.height());
    }
    return over;
}

const QString LongDriver = QStringLiteral("Maximilian Oakenfold-Castellanos");
const QString LongMember = QStringLiteral("Bartholomew Wrenfield-Abernethy");

// The shown race of the picks window: the first member's picks leave every
// other place, both leaders and the cars without a driver and name one
// driver twice; then they are changed elsewhere while the window has edits.
// The window says the most it can say at once.
void sayTheMost(WindowFixture& f, QWidget* window) {
    auto* races = window->findChild<QComboBox*>(QStringLiteral("lstRaces"));
    QVERIFY(races);
    const int race = races->currentIndex();
    QVERIFY(race >= 0);
    auto* speed = window->findChild<QLineEdit*>(QStringLiteral("txtSpeed"));
    QVERIFY(speed);
    speed->setFocus();
    QTest::keyClicks(speed, QStringLiteral("151"));
    SeasonEntries season = picksOf(*f.pool, 0);
    season[at(race)].speed = 140;
    const ChangeOutcome out = savePredictions(*f.folder, *f.pool, 0, season);
    QVERIFY2(out.ok, qPrintable(out.message));
}

} // namespace

class TestScreenRoom : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }
    void wheelChangesOnlyAFocusedValue_data();
    void wheelChangesOnlyAFocusedValue();
    void entryStatusHasRoomOfItsOwn_data();
    void entryStatusHasRoomOfItsOwn();
    void setupStepsHaveRoomOfTheirOwn();
    void helpFindBoxKeepsItsWidth();
    void contentsJumpKeepsItsHeading_data();
    void contentsJumpKeepsItsHeading();
};

namespace {

void addValueControls() {
    QTest::addColumn<WindowMaker>("make");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("focused");
    const struct {
        const char* row;
        WindowMaker make;
        const char* control;
    } controls[] = {
        {"pool profile, 10th place points", poolProfile(), "scrPlacePts9"},
        {"pool profile, half way leader points", poolProfile(), "scrHalfPts"},
        {"picks, a place's driver", entry(EntryMode::Predictions), "lstDrivers"},
        {"picks, race lap leader", entry(EntryMode::Predictions), "lstLap"},
        {"picks, member", entry(EntryMode::Predictions), "lstMembers"},
        {"results, race", entry(EntryMode::Results), "lstRaces"},
    };
    for (const bool focused : {false, true})
        for (const auto& c : controls)
            QTest::addRow("%s, %s", c.row, focused ? "focused" : "not focused")
                << c.make << QString::fromLatin1(c.control) << focused;
}

} // namespace

void TestScreenRoom::wheelChangesOnlyAFocusedValue_data() {
    addValueControls();
}

// The wheel turned over a value control that does not have the focus leaves
// the value as it was and the focus where it was; where the window scrolls,
// it scrolls. A control with the focus takes the wheel as ever.
void TestScreenRoom::wheelChangesOnlyAFocusedValue() {
    QFETCH(WindowMaker, make);
    QFETCH(QString, control);
    QFETCH(bool, focused);
    WindowFixture f(seasonPool());
    f.writeFiles();
    f.messages.answer = true;
    std::unique_ptr<QWidget> window = openWindow(f, make);
    auto* value = window->findChild<QWidget*>(control);
    QVERIFY(value);
    QVERIFY(value->isVisible());
    QScrollArea* area = fitArea(window.get());
    if (area)
        area->ensureWidgetVisible(value);
    if (focused)
        value->setFocus(Qt::TabFocusReason);
    else if (value->hasFocus())
        QTest::keyClick(value, Qt::Key_Tab);
    QCOMPARE(value->hasFocus(), focused);
    QWidget* focus = QApplication::focusWidget();
    const int before = valueOf(value);

    if (focused) {
        // Away from whichever end the value is at.
        for (const int notches : {1, -1}) {
            turnWheel(value, notches);
            if (valueOf(value) != before)
                break;
        }
        QVERIFY2(valueOf(value) != before, qPrintable(QString::number(before)));
    } else {
        QScrollBar* bar = area ? area->verticalScrollBar() : nullptr;
        const int scrolledBefore = bar ? bar->value() : 0;
        // At the end the window can scroll back only.
        turnWheel(value, bar && scrolledBefore == bar->maximum() ? -2 : 2);
        QCOMPARE(valueOf(value), before);
        if (bar)
            QVERIFY2(bar->value() != scrolledBefore, "the window did not scroll");
    }
    QCOMPARE(QApplication::focusWidget(), focus);
    window->close();
    settle();
}

void TestScreenRoom::entryStatusHasRoomOfItsOwn_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("picks") << 0;
    QTest::newRow("results") << 1;
}

// The longest status the entry window has: a change stored elsewhere under
// the edits, a driver picked twice, and every other place, both leaders and
// the cars still to choose.
void TestScreenRoom::entryStatusHasRoomOfItsOwn() {
    QFETCH(int, mode);
    WindowFixture f(seasonPool());
    f.pool->DriverName[0] = LongDriver;
    f.pool->MemberName[0] = LongMember;
    f.pool->DefaultMember = 0;
    const int none = f.pool->DriverCount;
    for (int race = 0; race < f.pool->RaceCount; ++race)
        for (int place = 0; place < ScoredPlaces; ++place) {
            const auto value = static_cast<qint16>(place % 2 == 0 ? none : 0);
            f.pool->PredPlace[at(race)][at(place)][0] = value;
            f.pool->ResultPlace[at(race)][at(place)] = value;
        }
    for (int race = 0; race < f.pool->RaceCount; ++race) {
        f.pool->PredHalfWay[at(race)][0] = static_cast<qint16>(none);
        f.pool->PredLapLeader[at(race)][0] = static_cast<qint16>(none);
        f.pool->ResultHalfWay[at(race)] = static_cast<qint16>(none);
        f.pool->ResultLapLeader[at(race)] = static_cast<qint16>(none);
    }
    f.pool->LastResultRace = 3;
    f.writeFiles();
    std::unique_ptr<QWidget> window =
        openWindow(f, entry(mode == 0 ? EntryMode::Predictions : EntryMode::Results));
    if (mode == 0)
        sayTheMost(f, window.get());
    auto* status = window->findChild<QLabel*>(QStringLiteral("lblStatus"));
    QVERIFY(status);
    QVERIFY2(
        status->text().contains(QStringLiteral("Choose a driver for 1st, 3rd, 5th, 7th, 9th, "
                                               "Half Way Leader and Race Lap Leader to save.")),
        qPrintable(status->text()));
    QVERIFY2(status->text().contains(LongDriver), qPrintable(status->text()));
    if (mode == 0)
        QVERIFY2(status->text().contains(QStringLiteral("kept until you save")),
                 qPrintable(status->text()));

    const QSize needed = neededFor(status);
    QVERIFY2(needed.width() <= status->contentsRect().width() &&
                 needed.height() <= status->contentsRect().height(),
             qPrintable(QStringLiteral("%1x%2 in %3x%4")
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(status->contentsRect().width())
                            .arg(status->contentsRect().height())));
    const QStringList over = overlapping(status, window.get());
    QVERIFY2(over.isEmpty(), qPrintable(over.join(QStringLiteral(", "))));
    window->close();
    settle();
}

// The set-up steps at their longest, with the program's notice and the picks
// page's line: each its own room, each text whole.
void TestScreenRoom::setupStepsHaveRoomOfTheirOwn() {
    WindowFixture f(std::make_unique<PoolData>());
    writePoolFiles(f.dir.path(), *makePool(64, 40, 500));
    QFile::remove(f.path(files::Pool));
    RecordingDocumentLauncher launcher;
    RecordingPrinter printer;
    f.context.printers = &printer;
    f.context.launcher = &launcher;
    auto window = std::make_unique<MainWindow>(f.context);
    window->setExitHandler([] {});
    window->show();
    window->load();
    auto* steps = window->findChild<QLabel*>(QStringLiteral("lblSteps"));
    auto* notice = window->findChild<QLabel*>(QStringLiteral("CopyBox"));
    QVERIFY(steps && notice);
    QCOMPARE(steps->text(), QStringLiteral("Setting up: Drivers 64 \u2713 \u00b7 Schedule 40 races "
                                           "\u2713 \u00b7 Members 500 \u2713 \u00b7 Pool Profile "
                                           "not saved\nNext: set the points in Pool, then "
                                           "Save/OK."));
    QVERIFY(steps->isVisible());
    QVERIFY(notice->text().contains(QStringLiteral("Tallomo - Stock Car")));
    for (const QLabel* label : {steps, notice}) {
        const QSize needed = neededFor(label);
        QVERIFY2(needed.width() <= label->contentsRect().width() &&
                     needed.height() <= label->contentsRect().height(),
                 qPrintable(QStringLiteral("%1: %2x%3 in %4x%5")
                                .arg(label->objectName())
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(label->contentsRect().width())
                                .arg(label->contentsRect().height())));
    }
    const QStringList over = overlapping(steps, window.get());
    QVERIFY2(over.isEmpty(), qPrintable(over.join(QStringLiteral(", "))));
    // The picks page's line keeps clear of both.
    auto* picksPage = window->findChild<QLabel*>(QStringLiteral("lblPicksPage"));
    QVERIFY(picksPage);
    for (const QLabel* label : {steps, notice})
        QVERIFY2(!placeOf(label, window.get()).intersects(placeOf(picksPage, window.get())),
                 qPrintable(label->objectName()));
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The help window as the documentation command opens it, shown and settled.
std::unique_ptr<HelpWindow> openHelp(WindowFixture& f) {
    auto help = std::make_unique<HelpWindow>(f.context, installedManual());
    help->show();
    if (!QTest::qWaitForWindowExposed(help.get()))
        qWarning("help window not shown");
    return help;
}

// Room for a word or two in the Find box, however narrow the window.
void TestScreenRoom::helpFindBoxKeepsItsWidth() {
    WindowFixture f(0, 0, 0);
    auto help = openHelp(f);
    auto* find = help->findChild<QLineEdit*>(QStringLiteral("txtFind"));
    QVERIFY(find);
    const int word = find->fontMetrics().horizontalAdvance(QStringLiteral("standings results"));
    QVERIFY2(find->width() >= word,
             qPrintable(QStringLiteral("%1 < %2").arg(find->width()).arg(word)));
}

void TestScreenRoom::contentsJumpKeepsItsHeading_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("width");
    QTest::newRow("printing, the window made narrower") << "Printing" << 360;
    QTest::newRow("printing, the window made wider") << "Printing" << 1200;
    QTest::newRow("the standings window, narrower") << "The standings window" << 420;
}

// A section chosen in the contents shows its heading at the top of the page
// and keeps it there when the window takes another width (as when the desktop
// sizes it once mapped) and the text and the pictures above are laid out again.
void TestScreenRoom::contentsJumpKeepsItsHeading() {
    QFETCH(QString, section);
    QFETCH(int, width);
    WindowFixture f(0, 0, 0);
    auto help = openHelp(f);
    auto* contents = help->findChild<QListWidget*>(QStringLiteral("lstContents"));
    auto* manual = help->findChild<QTextBrowser*>(QStringLiteral("txtManual"));
    QVERIFY(contents && manual);
    const QList<QListWidgetItem*> items = contents->findItems(section, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    contents->scrollToItem(items.first());
    QTest::mouseClick(contents->viewport(), Qt::LeftButton, Qt::NoModifier,
                      contents->visualItemRect(items.first()).center());
    QCOMPARE(manual->textCursor().block().text(), section);
    const auto headingOnTop = [&] {
        const QRect heading = manual->cursorRect();
        return heading.top() >= 0 && heading.top() < manual->viewport()->height() / 4;
    };
    QVERIFY(headingOnTop());
    help->resize(width, help->height());
    QTest::qWait(20);
    QVERIFY2(headingOnTop(), qPrintable(QStringLiteral("heading at %1 of %2")
                                            .arg(manual->cursorRect().top())
                                            .arg(manual->viewport()->height())));
}

int main(int argc, char** argv) {
    return runOnScreen(argc, argv, QSize(TEST_SCREEN_WIDTH, TEST_SCREEN_HEIGHT), TEST_SCREEN_SCALE,
                       [](int count, char** arguments) {
                           TestScreenRoom test;
                           return QTest::qExec(&test, count, arguments);
                       });
}

#include "screenroom_test.moc"
