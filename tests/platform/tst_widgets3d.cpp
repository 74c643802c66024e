/*
 * Checks the building blocks of the windows on real widgets: the conversion from twips to pixels,
 * window sizes, the spin button, gauge, picture button and panel, the busy cursor, and the message
 * services. Each test builds its own widgets, so the tests share only the style that
 * initTestCase() applies before the first of them. Expected sizes are worked out from the screen's
 * DPI or the widget's own font, not written as fixed pixels, so they hold on screens of different
 * density.
 */
#include "platform/busycursor.h"
#include "platform/messageservice.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "support/modal.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace tallomo;
using namespace tallomo::test;

class TestWidgets3D : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }

    void twipsFollowTheLogicalDpi();
    void windowSizes();
    void spinButton_data();
    void spinButton();
    void gaugeHoldsItsRange_data();
    void gaugeHoldsItsRange();
    void mouseMoveReachesDisabledControls();
    void pictureButtonKeepsRoomForItsCaption_data();
    void pictureButtonKeepsRoomForItsCaption();
    void panelBevels();
    void panelShowsTextAsTyped_data();
    void panelShowsTextAsTyped();
    void busyCursorComesBack();
    void recorderKeepsEveryMessage();
};

void TestWidgets3D::twipsFollowTheLogicalDpi() {
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    // An inch has 1440 twips, so this many must give the DPI itself. At 96 DPI the rectangle below
    // becomes 96, 48, 192, 24.
    QCOMPARE(twips(1440), qRound(dpi));
    QCOMPARE(twips(0), 0);
    QCOMPARE(twipsRect(1440, 720, 2880, 360),
             QRect(qRound(dpi), qRound(dpi / 2), qRound(2 * dpi), qRound(dpi / 4)));
    QWidget parent;
    QWidget child(&parent);
    placeTwips(&child, 96, 144, 750, 900);
    QCOMPARE(child.geometry(), twipsRect(96, 144, 750, 900));
}

void TestWidgets3D::windowSizes() {
    QWidget window;
    sizeWindowTwips(&window, 7608, 5844);
    // The client area is the given size less 120 twips across and 420 down, here 7488 by 5424. The
    // subtraction is done in twips, before the conversion, so that rounding happens only once.
    QCOMPARE(window.size(), twipsSize(7608 - 120, 5844 - 420));

    // A child reaching past the given client area widens the window to show it whole.
    QWidget wide;
    auto* child = new QWidget(&wide);
    // The child ends at 8616 by 5604 twips, past the client area of 8508 by 5268, so the window
    // has to grow both ways.
    placeTwips(child, 6708, 4704, 1908, 900);
    sizeWindowToFitTwips(&wide, 8628, 5688, 48);
    // QRect::right() is the last pixel inside the rectangle, hence the 1 added before the margin
    // of 48 twips. The same goes for bottom().
    QCOMPARE(wide.width(), child->geometry().right() + 1 + twips(48));
    QCOMPARE(wide.height(), child->geometry().bottom() + 1 + twips(48));
    // Children inside: the given size stands.
    QWidget small;
    placeTwips(new QWidget(&small), 48, 48, 600, 600);
    sizeWindowToFitTwips(&small, 8628, 5688, 48);
    QCOMPARE(small.size(), twipsSize(8628 - 120, 5688 - 420));
}

void TestWidgets3D::spinButton_data() {
    QTest::addColumn<int>("orientation");
    QTest::newRow("vertical") << int(Qt::Vertical);
    QTest::newRow("horizontal") << int(Qt::Horizontal);
}

void TestWidgets3D::spinButton() {
    QFETCH(int, orientation);
    SpinButton spin(static_cast<Qt::Orientation>(orientation));
    spin.resize(92, 24);
    spin.show();
    // The spies must exist before the first click, since they count only signals sent after they
    // are connected.
    QSignalSpy ups(&spin, &SpinButton::spinUp);
    QSignalSpy downs(&spin, &SpinButton::spinDown);
    auto* up = spin.findChild<QToolButton*>(QStringLiteral("spinUp"));
    auto* down = spin.findChild<QToolButton*>(QStringLiteral("spinDown"));
    QVERIFY(up && down);
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(ups.count(), 2);
    QCOMPARE(downs.count(), 1);
    // The two halves share the control without overlapping.
    QVERIFY(!up->geometry().intersects(down->geometry()));
    // united() gives the smallest rectangle around both, so the buttons together must reach all
    // four edges of the control.
    QCOMPARE(up->geometry().united(down->geometry()), spin.rect());
    if (orientation == Qt::Vertical)
        QVERIFY(up->y() < down->y());
    else
        QVERIFY(down->x() < up->x()); // previous on the left, next on the right
}

void TestWidgets3D::gaugeHoldsItsRange_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("shown");
    QTest::newRow("inside") << 55 << 55;
    QTest::newRow("full") << 100 << 100;
    // Values out of range go to the nearer end instead of being ignored: 182 shows as 100 and -3
    // as 0.
    QTest::newRow("past the end") << 182 << 100;
    QTest::newRow("below zero") << -3 << 0;
}

void TestWidgets3D::gaugeHoldsItsRange() {
    QFETCH(int, value);
    QFETCH(int, shown);
    Gauge gauge;
    QCOMPARE(gauge.minimum(), 0);
    QCOMPARE(gauge.maximum(), 100);
    gauge.setGaugeValue(value);
    QCOMPARE(gauge.value(), shown);
}

void TestWidgets3D::mouseMoveReachesDisabledControls() {
    QWidget window;
    auto* button = new PictureButton(QStringLiteral("Pool Standings"), QIcon(), &window);
    button->setGeometry(10, 10, 94, 60);
    window.show();
    int moves = 0;
    onMouseMove(button, [&] { ++moves; });
    // Without mouse tracking Qt reports moves only while a mouse button is held down, and plain
    // hovering would go unnoticed.
    QVERIFY(button->hasMouseTracking());
    hover(button);
    QVERIFY(moves > 0);
    // Qt does not pass mouse events on to the handlers of a disabled widget, so the callback has
    // to get them in another way. The count is compared with its value just before, because one
    // hover may cause more than one move.
    button->setEnabled(false);
    const int before = moves;
    hover(button);
    QVERIFY(moves > before);
}

void TestWidgets3D::pictureButtonKeepsRoomForItsCaption_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("row button") << twips(750) << twips(900);
    // The tight case: at 96 DPI 540 twips are 36 pixels, which leaves 28 for a picture 32 wide, so
    // the icon has to shrink.
    QTest::newRow("narrow exit") << twips(540) << twips(900);
    QTest::newRow("wide") << twips(1728) << twips(900);
}

void TestWidgets3D::pictureButtonKeepsRoomForItsCaption() {
    QFETCH(int, width);
    QFETCH(int, height);
    QPixmap picture(32, 32);
    picture.fill(Qt::red);
    PictureButton button(QStringLiteral("Exit"), QIcon(picture));
    button.resize(width, height);
    button.show();
    QCOMPARE(button.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    const QSize icon = button.iconSize();
    QVERIFY(icon.width() <= width - 8);
    // The icon and one line of caption share the height with 8 pixels to spare; at 96 DPI that is
    // 52 of 60. The lower bound of 16 below keeps the icon from shrinking away to make room.
    QVERIFY(icon.height() + button.fontMetrics().height() <= height - 8);
    QVERIFY(icon.width() >= 16);
}

void TestWidgets3D::panelBevels() {
    Panel3D panel(QStringLiteral("Standings as of race"));
    QCOMPARE(panel.frameShadow(), QFrame::Raised);
    QCOMPARE(panel.alignment(), Qt::AlignCenter);
    panel.setBevel(Panel3D::Bevel::Inset);
    QCOMPARE(panel.frameShadow(), QFrame::Sunken);
    panel.setBevel(Panel3D::Bevel::None);
    QCOMPARE(panel.frameShape(), QFrame::NoFrame);
}

void TestWidgets3D::panelShowsTextAsTyped_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("nickname in angle brackets") << QStringLiteral("Mike <Big Mike>");
    QTest::newRow("bold tag") << QStringLiteral("<b>Al</b>");
    QTest::newRow("entity") << QStringLiteral("Tom &lt; Jerry");
    QTest::newRow("ampersand") << QStringLiteral("Smith & Sons");
}

void TestWidgets3D::panelShowsTextAsTyped() {
    // A member or race name is shown character for character, never read as markup.
    QFETCH(QString, text);
    Panel3D panel(text);
    // Bevel and indent are taken away so that the size hint reflects the text itself.
    panel.setBevel(Panel3D::Bevel::None);
    panel.setIndent(0);
    QCOMPARE(panel.text(), text);
    // text() returns the raw string even when a label draws it as markup, so the width is needed
    // as evidence: drawn as markup, "<b>Al</b>" would need room for "Al" only.
    QVERIFY2(panel.sizeHint().width() >= panel.fontMetrics().horizontalAdvance(text),
             qPrintable(QStringLiteral("%1 < %2")
                            .arg(panel.sizeHint().width())
                            .arg(panel.fontMetrics().horizontalAdvance(text))));
}

void TestWidgets3D::busyCursorComesBack() {
    QWidget window;
    {
        // The inner block matters: the wait cursor lasts as long as the object, and leaving the
        // block ends it. Given a widget, it changes that widget's cursor; without one, as below,
        // it sets the cursor of the whole application.
        BusyCursor busy(&window);
        QCOMPARE(window.cursor().shape(), Qt::WaitCursor);
    }
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    {
        BusyCursor busy;
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // Null means that no override is left at all, so the object removed exactly what it had set.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestWidgets3D::recorderKeepsEveryMessage() {
    RecordingMessageService messages;
    // The calls go through the base class, as they do in code that knows only the interface.
    MessageService& service = messages;
    service.information(QStringLiteral("No races on schedule !"));
    service.beep();
    service.exclamation(QStringLiteral("Name cannot contain quotes"));
    QCOMPARE(messages.texts(), QStringList({QStringLiteral("No races on schedule !"),
                                            QStringLiteral("Name cannot contain quotes")}));
    QCOMPARE(messages.messages[0].title, QStringLiteral("Tallomo Message"));
    QVERIFY(messages.messages[0].icon == RecordingMessageService::Icon::Information);
    QVERIFY(messages.messages[1].icon == RecordingMessageService::Icon::Exclamation);
    // A beep is counted apart and leaves no entry among the messages, so the two texts above stay
    // next to each other.
    QCOMPARE(messages.beeps, 1);

    // The real service shows an information box titled for Tallomo with a single OK.
    QtMessageService real;
    QString title;
    QString text;
    int buttons = 0;
    // This must be set up before information() is called, because that call returns only when the
    // box is closed. The texts are copied out while the box is still open.
    whenModalOpens([&](QWidget* box) {
        title = box->windowTitle();
        // Qt itself gives the text label of a QMessageBox this object name.
        text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        buttons = int(box->findChildren<QAbstractButton*>().size());
    });
    real.information(QStringLiteral("No schedule file available!"));
    QCOMPARE(title, QStringLiteral("Tallomo Message"));
    QCOMPARE(text, QStringLiteral("No schedule file available!"));
    QCOMPARE(buttons, 1);
}

QTEST_MAIN(TestWidgets3D)
#include "tst_widgets3d.moc"
