// Every window on a screen of a given size and scale (set before the
// application starts, so each size is a program of its own): it fits the
// screen's free area, and each of its controls can be reached, scrolled into
// view where the window scrolls.

#include "platform/doclauncher.h"
#include "printing/recordingprinter.h"
#include "support/everywindow.h"
#include "support/modal.h"
#include "support/screensize.h"
#include "support/windowfixture.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include <memory>

#ifndef TEST_SCREEN_WIDTH
// The guard looks at the width alone, so a build that sets it must set the height and scale as
// well. The values here give a screen of 512x384 logical pixels: 1024 / 2 by 768 / 2.
#define TEST_SCREEN_WIDTH 1024
#define TEST_SCREEN_HEIGHT 768
#define TEST_SCREEN_SCALE "2"
#endif

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Whether `control` lies, after scrolling to it where it scrolls, inside what
// the window shows of it.
bool reachable(QWidget* window, QWidget* control, QString* where) {
    // Without a scroll area between the control and the window, the window itself is what must
    // show the control.
    QWidget* shownIn = window;
    // The walk goes from the inside out and stops at the first scroll area, so only the innermost
    // one is scrolled and measured.
    for (QWidget* p = control->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            // Scrolling moves the control, so it has to come before the positions are taken below.
            area->ensureWidgetVisible(control, 0, 0);
            shownIn = area->viewport();
            break;
        }
        // Controls inside the window's own lists and tables scroll with them.
        if (qobject_cast<QAbstractScrollArea*>(p))
            return true;
    }
    // Both rectangles are in the window's coordinates, whatever the depth of nesting, so they can
    // be compared directly.
    const QRect seen(shownIn->mapTo(window, QPoint(0, 0)), shownIn->size());
    const QRect at(control->mapTo(window, QPoint(0, 0)), control->size());
    *where = QStringLiteral("%1 at %2,%3 %4x%5 outside %6,%7 %8x%9")
                 .arg(control->objectName())
                 .arg(at.x())
                 .arg(at.y())
                 .arg(at.width())
                 .arg(at.height())
                 .arg(seen.x())
                 .arg(seen.y())
                 .arg(seen.width())
                 .arg(seen.height());
    // The viewport counts only as far as the window shows it. In a window 384 high with a viewport
    // 400 high, a control at y 370 and 24 high ends at 394 and fails, though the viewport holds
    // it.
    return seen.intersected(window->rect()).contains(at);
}

} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void screenIsTheOneAskedFor();
    void everyWindowFitsAndEveryControlIsReachable_data();
    void everyWindowFitsAndEveryControlIsReachable();
};

void TestScreenFit::initTestCase() {
    applyTestStyle();
}

void TestScreenFit::screenIsTheOneAskedFor() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The scale is kept as text because runOnScreen takes it so; Qt reports geometry in logical
    // pixels, hence the division.
    const double scale = QByteArray(TEST_SCREEN_SCALE).toDouble();
    QCOMPARE(screen->geometry().size(),
             QSize(qRound(TEST_SCREEN_WIDTH / scale), qRound(TEST_SCREEN_HEIGHT / scale)));
}

void TestScreenFit::everyWindowFitsAndEveryControlIsReachable_data() {
    addEveryWindow();
}

void TestScreenFit::everyWindowFitsAndEveryControlIsReachable() {
    QFETCH(WindowMaker, make);
    SeasonFixture f;
    // Declared after the fixture, so the window is destroyed before it, also when a failed check
    // returns early.
    std::unique_ptr<QWidget> window = f.show(make);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const QRect free = window->screen()->availableGeometry();
    QVERIFY2(window->width() <= free.width() && window->height() <= free.height(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(window->width())
                            .arg(window->height())
                            .arg(free.width())
                            .arg(free.height())));
    // The size alone is not enough: a window small enough may still stand partly off the free
    // area.
    QVERIFY(free.contains(window->geometry()));

    // Counted so that a window where the filter below skips everything fails instead of passing
    // unchecked.
    int checked = 0;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const bool isControl = qobject_cast<QAbstractButton*>(control) ||
                               qobject_cast<QComboBox*>(control) ||
                               qobject_cast<QLineEdit*>(control);
        // isVisibleTo leaves out controls hidden within the window, such as those on a page not
        // shown, but keeps those merely scrolled out of sight. Names starting with qt_ belong to
        // Qt's own inner widgets.
        if (!isControl || control->objectName().isEmpty() || !control->isVisibleTo(window.get()) ||
            control->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QString where;
        // The first control out of reach ends the test for this window, whereas cut-off labels are
        // gathered and reported together.
        QVERIFY2(reachable(window.get(), control, &where), qPrintable(where));
        ++checked;
    }
    QVERIFY(checked > 0);

    // No caption or text is cut off: each label holds its text.
    QStringList clipped;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window.get()) || label->text().isEmpty() ||
            label->objectName().isEmpty() || label->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // contentsRect leaves out the frame but not the label's margin, which is taken off each
        // side here.
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                          -label->margin(), -label->margin());
        // A wrapped text needs its lines; a line of its own needs room for its glyphs.
        const QFontMetrics metrics = label->fontMetrics();
        QRect needed;
        // Text of several lines is laid out in the room's width, so too narrow a label shows up as
        // too much height. A single line is measured by its glyphs, not the font's full line
        // height, so a low label passes if nothing drawn is lost.
        if (label->wordWrap() || label->text().contains(QLatin1Char('\n')))
            needed = metrics.boundingRect(room, Qt::TextWordWrap | int(label->alignment()),
                                          label->text());
        else
            needed = QRect(0, 0, metrics.horizontalAdvance(label->text()),
                           metrics.tightBoundingRect(label->text()).height());
        // One pixel of slack allows for rounding: in a room 100 wide, a text of 101 passes and one
        // of 102 is reported.
        if (needed.width() > room.width() + 1 || needed.height() > room.height() + 1)
            clipped << QStringLiteral("%1 (%2x%3 in %4x%5)")
                           .arg(label->objectName())
                           .arg(needed.width())
                           .arg(needed.height())
                           .arg(room.width())
                           .arg(room.height());
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
    window->close();
    settle();
}

int main(int argc, char** argv) {
    // QTEST_MAIN would create the application itself, leaving no place to set the screen first.
    // The test object is made inside the callback, and qExec's result, zero when nothing failed,
    // is handed back through it.
    return runOnScreen(argc, argv, QSize(TEST_SCREEN_WIDTH, TEST_SCREEN_HEIGHT), TEST_SCREEN_SCALE,
                       [](int count, char** arguments) {
                           TestScreenFit test;
                           return QTest::qExec(&test, count, arguments);
                       });
}

#include "screenfit_test.moc"
