// Every caption of every window, and every line of its lists, fits its
// control at the program's font: the windows are opened from the main window
// on the demo pool, as a user would. tst_captions_dejavu runs it again with
// only the faces an install without Recommends has.

#include "fixtures.h"
#include "platform/doclauncher.h"
#include "platform/messageservice.h"
#include "printing/printerservice.h"
#include "printing/recordingprinter.h"
#include "support/modal.h"
#include "support/windowfixture.h"
#include "ui/main/mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// need and have are pixels: heights for a label that wraps, widths for the other controls.
QString describe(const QWidget* window, const QWidget* w, const QString& text, int need, int have) {
    return QStringLiteral("%1/%2 \"%3\": needs %4, has %5")
        .arg(window->objectName(), w->objectName(), text)
        .arg(need)
        .arg(have);
}

// The captions of `window` that are cut off by their control.
QStringList captionsThatDoNotFit(const QWidget* window) {
    QStringList out;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // findChildren goes down through all levels, so it also finds hidden controls and windows
        // parented to this one. Only what the user sees inside the window counts.
        if (!w->isVisible() || w->isWindow())
            continue;
        // Each control is measured in its own font, which may differ from the window's.
        const QFontMetrics fm = w->fontMetrics();
        if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            // The ampersand marks the shortcut letter and is not drawn, so "&Save" is measured as
            // "Save".
            const QString text = button->text().remove(QLatin1Char('&'));
            if (text.isEmpty())
                continue;
            // Text 60 pixels wide needs 64: a button of 64 passes, one of 63 is reported.
            int need = fm.horizontalAdvance(text) + 4;
            // The indicator stands beside the text and takes room too, so the style's size hint
            // replaces the text width here.
            if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
                need = button->sizeHint().width();
            if (need > button->width())
                out << describe(window, w, text, need, button->width());
        } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
            const QString text = label->text();
            // Rich text is left out because plain font metrics would measure its tags as if they
            // were drawn.
            if (text.isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text))
                continue;
            const QRect room = label->contentsRect();
            // With wrapping, lines break at the room's width and a long text shows up as too much
            // height; without it, as too much width.
            const QRect need = fm.boundingRect(
                room, int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0), text);
            // Height has 2 pixels of tolerance and width none: 32 in a room of 30 passes, 33 is
            // reported.
            if (need.width() > room.width() || need.height() > room.height() + 2)
                out << describe(window, w, text, label->wordWrap() ? need.height() : need.width(),
                                label->wordWrap() ? room.height() : room.width());
        } else if (const auto* list = qobject_cast<const QListWidget*>(w)) {
            // Each line of a list, with the room the style leaves at its sides.
            const int sides =
                2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
            for (int row = 0; row < list->count(); ++row) {
                const QString text = list->item(row)->text();
                // A focus margin of 2 gives sides of 2 * (2 + 1) = 6, so text 100 wide needs 106.
                // The viewport leaves out the frame and a shown scroll bar.
                const int need = fm.horizontalAdvance(text) + sides;
                if (need > list->viewport()->width())
                    out << describe(window, w, text, need, list->viewport()->width());
            }
        } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
            const QString text = group->title().remove(QLatin1Char('&'));
            if (!text.isEmpty() && fm.horizontalAdvance(text) + 12 > group->width())
                out << describe(window, w, text, fm.horizontalAdvance(text) + 12, group->width());
        }
    }
    return out;
}

} // namespace

// One main window serves all the tests: initTestCase opens it on the copied demo files, the tests
// press its buttons, and cleanupTestCase destroys it. A test must therefore leave no window of its
// own open for the next.
class TestCaptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void mainWindow();
    void modalWindows_data();
    void modalWindows();
    void modelessWindows_data();
    void modelessWindows();
    void aboutWindow();

private:
    WindowFixture fixture_{std::make_unique<PoolData>()};
    RecordingDocumentLauncher launcher_;
    // A printer with a short name and the PDF printer with its long one.
    RecordingPrinter printer_{{QStringLiteral("Back Office"), PdfPrinterName}};
    // Declared last, so it is destroyed before the fixture, launcher and printer it was built on.
    std::unique_ptr<MainWindow> main_;
};

void TestCaptions::initTestCase() {
    applyTestStyle();
    const QDir demo(QStringLiteral(TALLOMO_FIXTURES_DIR "/demo"));
    for (const QString& name : demo.entryList({QStringLiteral("*.dat"), QStringLiteral("*.PRD")}))
        QVERIFY(copyFile(demo.filePath(name), fixture_.path(name)));
    // The context holds plain pointers to these members and is filled in before the main window is
    // made from it.
    fixture_.context.printers = &printer_;
    fixture_.context.launcher = &launcher_;
    main_ = std::make_unique<MainWindow>(fixture_.context);
    main_->show();
    main_->load();
    // A message recorded during loading fails the set-up, and Qt Test then runs none of the tests.
    QVERIFY(fixture_.messages.messages.isEmpty());
}

void TestCaptions::cleanupTestCase() {
    main_.reset();
}

void TestCaptions::mainWindow() {
    QCOMPARE(captionsThatDoNotFit(main_.get()), QStringList());
}

void TestCaptions::modalWindows_data() {
    QTest::addColumn<QString>("button");
    // These are the object names of the main window's buttons, used as row names too.
    for (const char* name :
         {"cmdMembers", "cmdPoolProfile", "cmdPredict", "cmdResults", "cmdPrint", "cmdStandings"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestCaptions::modalWindows() {
    QFETCH(QString, button);
    // Starts with an entry, so the test fails if no window opens and the check below never
    // replaces it.
    QStringList problems{QStringLiteral("no window opened")};
    // Set up before the click, since a modal window can hold the click until it closes. The result
    // is read only after that.
    whenModalOpens([&](QWidget* modal) { problems = captionsThatDoNotFit(modal); });
    QTest::mouseClick(child<QToolButton>(main_.get(), button), Qt::LeftButton);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestCaptions::modelessWindows_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("schedule") << "cmdSchedule"
                              << "Schedule";
    QTest::newRow("drivers") << "cmdDrivers"
                             << "cardrivers";
}

void TestCaptions::modelessWindows() {
    QFETCH(QString, button);
    QFETCH(QString, window);
    QTest::mouseClick(child<QToolButton>(main_.get(), button), Qt::LeftButton);
    QWidget* opened = nullptr;
    // A modeless window does not hold the click, so it is looked for afterwards among the
    // top-level windows by object name. Hidden ones with the same name do not count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == window && w->isVisible())
            opened = w;
    QVERIFY(opened);
    // Measured while the window is open but verified only after it is closed: a failing QVERIFY2
    // returns at once and would leave the window standing for the next row.
    const QStringList problems = captionsThatDoNotFit(opened);
    opened->close();
    // Carries out pending deleteLater calls now, without waiting for an event loop, so a window
    // that deletes itself on closing is gone before the next row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestCaptions::aboutWindow() {
    QStringList problems{QStringLiteral("no window opened")};
    whenModalOpens([&](QWidget* modal) { problems = captionsThatDoNotFit(modal); });
    // Triggers the action directly, with no menu opened; the check is already waiting, as in
    // modalWindows.
    main_->findChild<QAction*>(QStringLiteral("helpAbout"))->trigger();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
