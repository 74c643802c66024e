/*
 * Drives the pool profile dialog with key presses and mouse clicks and checks what it shows, what
 * it writes to pool.dat and what it leaves in the pool and the standings. A test builds a fixture,
 * alters the stored pool if it needs to, then opens the dialog, works its controls and compares
 * the result. That order matters, because the stored values have to be in place before the dialog
 * is constructed. Saving is expected to update file, pool and standings flag together, while
 * cancelling or a failed write leaves pool and flag as they were.
 */
#include "controltable.h"
#include "core/datafiles.h"
#include "core/poolchanges.h"
#include "core/poolrules.h"
#include "platform/messageservice.h"
#include "platform/widgets3d.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/setup/poolprofiledialog.h"
#include "ui/windows.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Adds the dialog and its control lookups to the shared window fixture. Construction and opening
// are separate steps so that a test can change the pool in between.
struct Fixture : WindowFixture {
    Fixture()
        : WindowFixture(6, 3, 2) {
        // These three values differ from one another, so a control wired to the wrong setting
        // shows up. The place points are not set here; the tests count on the base fixture giving
        // 100, 90, 80 and so on down to 10.
        pool->HalfWayPoints = 15;
        pool->LapLeaderPoints = 25;
        pool->LeadLapPoints = 5;
        // Starts as true so that a save, which is expected to turn it to FlagFalse, can be told
        // from a cancel or a failed write, which must leave it alone.
        standings->StandingsBuilt = FlagTrue;
    }
    void open() {
        dialog = std::make_unique<PoolProfileDialog>(context);
        dialog->show();
    }

    // Place indexes count from zero here and in the object names: chkPlace0 is the 1st place and
    // chkPlace9 the 10th.
    QCheckBox* check(int i) const {
        return child<QCheckBox>(dialog.get(), QStringLiteral("chkPlace%1").arg(i));
    }
    QScrollBar* slider(int i) const {
        return child<QScrollBar>(dialog.get(), QStringLiteral("scrPlacePts%1").arg(i));
    }
    QScrollBar* slider(const char* name) const { return child<QScrollBar>(dialog.get(), name); }
    QLabel* label(const QString& name) const { return child<QLabel>(dialog.get(), name); }
    QLabel* panel(int i) const { return label(QStringLiteral("pnlPlacePts%1").arg(i)); }

    // Clicks the check box on its indicator.
    void toggle(int i) const {
        QCheckBox* box = check(i);
        QVERIFY(box);
        // The explicit point near the left edge matters, since mouseClick without a position aims
        // at the centre of the widget, which may lie outside the part that reacts.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    // Sends the key straight to the scroll bar. One Left or Right press is expected to move the
    // value by 1, while Home and End jump to 0 and 100. A failed QVERIFY returns from this helper
    // only, not from the test that called it.
    void press(QScrollBar* bar, Qt::Key key, int times = 1) const {
        QVERIFY(bar);
        for (int n = 0; n < times; ++n)
            QTest::keyClick(bar, key);
    }
    void click(const char* name) const {
        auto* button = child<QToolButton>(dialog.get(), name);
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Being a member of the derived struct, the dialog is destroyed before the base fixture whose
    // context it was given.
    std::unique_ptr<PoolProfileDialog> dialog;
};

QStringList expectedPoolFile(const std::array<int, 10>& places, int half, int lap, int cars) {
    QStringList lines;
    for (const int p : places)
        lines << QString::number(p);
    lines << QString::number(half) << QString::number(lap) << QString::number(cars);
    return lines;
}

} // namespace

// Each test that needs a dialog makes its own Fixture, so no pool values, files or messages carry
// over from one test or data row to the next.
class TestPoolProfileDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once ahead of the other slots, so the style is set before the first dialog
    // is built.
    void initTestCase() { applyTestStyle(); }

    // One row per control, and Qt Test runs controls() once for each. The value texts depend on
    // the fixture's settings, so changing a default there means changing the row here.
    void controls_data() {
        controlTableColumns();
        controlRow("playoffFrame", "3-D frame");
        const char* const ordinals[] = {"1st", "2nd", "3rd", "4th", "5th",
                                        "6th", "7th", "8th", "9th", "10th"};
        for (int i = 0; i < 10; ++i) {
            const QString n = QString::number(i);
            controlRow("chkPlace" + n, "3-D check box",
                       QString::fromLatin1(ordinals[i]) + " Place points:");
            controlRow("scrPlacePts" + n, "horizontal scroll bar");
            // Follows the fixture's place points: panel 0 expects 100, panel 3 expects 70 and
            // panel 9 expects 10.
            controlRow("pnlPlacePts" + n, "3-D panel", QString::number(100 - 10 * i));
        }
        controlRow("lblHalfPtsCaption", "label", "Half-Way Leader Points");
        controlRow("scrHalfPts", "horizontal scroll bar");
        controlRow("lblHalfPts", "label", "15");
        controlRow("lblLapPtsCaption", "label", "Race Lap Leader Points");
        controlRow("scrLapPts", "horizontal scroll bar");
        controlRow("lblLapPts", "label", "25");
        controlRow("lblCarsPtsCaption", "label", "Number Of Cars In Lead Lap Points");
        controlRow("scrCarsPts", "horizontal scroll bar");
        controlRow("lblCarsPts", "label", "5");
        controlRow("desBox", "3-D panel");
        controlRow("cmdOk", "3-D push button with picture", "Save/OK");
        controlRow("cmdCancel", "3-D push button with picture", "Cancel");
    }
    void controls() {
        Fixture f;
        f.open();
        checkControlRow(f.dialog.get());
    }

    void controlsDoNotOverlap() {
        Fixture f;
        f.open();
        // The helper returns text rather than a flag, so a failure prints what it found; an empty
        // string means no overlap.
        QCOMPARE(overlappingControls(f.dialog.get()), QString());
    }

    // Moving a slider and back, or only looking, is no change: the window
    // closes without asking.
    void unchangedSettingsCloseUnasked_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape without a change") << "Escape";
        QTest::newRow("slider moved and back") << "cmdCancel";
    }
    void unchangedSettingsCloseUnasked() {
        QFETCH(QString, how);
        Fixture f;
        f.open();
        // The extra moves hang on the row's name, so renaming the row in the data function without
        // changing this string would silently skip them. Wrapping the literal in QByteArray
        // compares the characters; two plain char pointers would be compared by address.
        if (QTest::currentDataTag() == QByteArray("slider moved and back")) {
            // Goes from 70 to 72 and back to 70, so the dialog has to compare values and not
            // merely remember that a slider moved.
            f.press(f.slider(3), Qt::Key_Right, 2);
            f.press(f.slider(3), Qt::Key_Left, 2);
        }
        f.messages.answer = false;
        // Escape is sent to a slider, which has no use for the key, so the event travels up to the
        // dialog. The other row closes through the Cancel button.
        if (how == QLatin1String("Escape"))
            QTest::keyClick(f.slider(0), Qt::Key_Escape);
        else
            f.click("cmdCancel");
        QCOMPARE(f.messages.texts(), QStringList{});
        QVERIFY(!f.dialog->isVisible());
    }

    void opensWithTheStoredSettings() {
        Fixture f;
        f.open();
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Pool Profile"));
        // The window title and the object name differ; the modal test below recognises the dialog
        // by this object name.
        QCOMPARE(f.dialog->objectName(), QStringLiteral("RoundPoints"));
        for (int i = 0; i < 10; ++i) {
            const int points = 100 - 10 * i;
            QCOMPARE(f.slider(i)->value(), points);
            QCOMPARE(f.slider(i)->minimum(), 0);
            QCOMPARE(f.slider(i)->maximum(), 100);
            QCOMPARE(f.panel(i)->text(), QString::number(points));
            QVERIFY(f.check(i)->isChecked());
        }
        QCOMPARE(f.check(0)->text(), QStringLiteral("1st Place points:"));
        QCOMPARE(f.check(2)->text(), QStringLiteral("3rd Place points:"));
        QCOMPARE(f.check(9)->text(), QStringLiteral("10th Place points:"));
        QCOMPARE(f.label("lblHalfPts")->text(), QStringLiteral("15"));
        QCOMPARE(f.label("lblLapPts")->text(), QStringLiteral("25"));
        QCOMPARE(f.label("lblCarsPts")->text(), QStringLiteral("5"));
        for (const char* value : {"lblHalfPts", "lblLapPts", "lblCarsPts"})
            QCOMPARE(f.label(value)->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QCOMPARE(f.label("lblCarsPtsCaption")->text(),
                 QStringLiteral("Number Of Cars In Lead Lap Points"));
        QCOMPARE(f.label("desBox")->text(), QString());
    }

    // The same stored number goes into a place and into the lead lap points, so both kinds of
    // slider are checked for clamping to 0..100. The box follows the clamped value: 250 shows as
    // 100 and checked, -5 shows as 0 and unchecked.
    void storedValuesAreShownWithinTheSliderRange_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("checked");
        QTest::newRow("zero points: switched off") << 0 << 0 << false;
        QTest::newRow("within range") << 40 << 40 << true;
        QTest::newRow("the maximum") << 100 << 100 << true;
        QTest::newRow("above the range") << 250 << 100 << true;
        QTest::newRow("negative") << -5 << 0 << false;
    }
    void storedValuesAreShownWithinTheSliderRange() {
        QFETCH(int, stored);
        QFETCH(int, shown);
        QFETCH(bool, checked);
        Fixture f;
        f.pool->PlacePoints[4] = stored;
        f.pool->LeadLapPoints = stored;
        f.open();
        QCOMPARE(f.slider(4)->value(), shown);
        QCOMPARE(f.panel(4)->text(), QString::number(shown));
        QCOMPARE(f.check(4)->isChecked(), checked);
        QCOMPARE(f.slider("scrCarsPts")->value(), shown);
        QCOMPARE(f.label("lblCarsPts")->text(), QString::number(shown));
    }

    // Place 9 starts at 10 and goes to 9, then to 0, which clears its box, then up three steps to
    // 3, which checks it again.
    void movingASliderShowsItsValueAndSwitchesThePlace() {
        Fixture f;
        f.open();
        f.press(f.slider(9), Qt::Key_Left);
        QCOMPARE(f.panel(9)->text(), QStringLiteral("9"));
        f.press(f.slider(9), Qt::Key_Home);
        QCOMPARE(f.panel(9)->text(), QStringLiteral("0"));
        QVERIFY(!f.check(9)->isChecked());
        f.press(f.slider(9), Qt::Key_Right, 3);
        QCOMPARE(f.panel(9)->text(), QStringLiteral("3"));
        QVERIFY(f.check(9)->isChecked());
        // The dialog's own check does not run the check box rule (which would restore 10).
        QCOMPARE(f.slider(9)->value(), 3);

        // The remaining sliders have no check box, so only their labels are followed: 15 becomes
        // 17, 25 jumps to 100 and 5 drops to 0.
        f.press(f.slider("scrHalfPts"), Qt::Key_Right, 2);
        QCOMPARE(f.label("lblHalfPts")->text(), QStringLiteral("17"));
        f.press(f.slider("scrLapPts"), Qt::Key_End);
        QCOMPARE(f.label("lblLapPts")->text(), QStringLiteral("100"));
        f.press(f.slider("scrCarsPts"), Qt::Key_Home);
        QCOMPARE(f.label("lblCarsPts")->text(), QStringLiteral("0"));
    }

    // Unchecking is stored as zero points, not as a separate flag: the fourth line of the file
    // turns from 70 to 0 and the other lines keep their values.
    void uncheckingAPlaceStoresZero() {
        Fixture f;
        f.open();
        f.toggle(3);
        QVERIFY(!f.check(3)->isChecked());
        QCOMPARE(f.slider(3)->value(), 0);
        QCOMPARE(f.panel(3)->text(), QStringLiteral("0"));
        f.click("cmdOk");
        QCOMPARE(f.pool->PlacePoints[3], 0);
        QCOMPARE(readBytes(f.path("pool.dat")),
                 crlf(expectedPoolFile({100, 90, 80, 0, 60, 50, 40, 30, 20, 10}, 15, 25, 5)));
    }

    // The slider goes from 40 to 55 before the box is cleared. Checking it again must bring back
    // 40, the value in the pool, and not 55, the last value shown.
    void recheckingRestoresTheStoredPoints() {
        Fixture f;
        f.pool->PlacePoints[1] = 40;
        f.open();
        f.press(f.slider(1), Qt::Key_Right, 15);
        QCOMPARE(f.panel(1)->text(), QStringLiteral("55"));
        f.toggle(1);
        QCOMPARE(f.slider(1)->value(), 0);
        f.toggle(1);
        QVERIFY(f.check(1)->isChecked());
        QCOMPARE(f.slider(1)->value(), 40);
        QCOMPARE(f.panel(1)->text(), QStringLiteral("40"));
    }

    // With zero stored there is nothing to restore, so the box stays checked while the slider
    // remains at 0. A checked box therefore does not imply a value above zero.
    void checkingAPlaceStoredWithZeroShowsZero() {
        Fixture f;
        f.pool->PlacePoints[7] = 0;
        f.open();
        QVERIFY(!f.check(7)->isChecked());
        f.toggle(7);
        QVERIFY(f.check(7)->isChecked());
        QCOMPARE(f.slider(7)->value(), 0);
        QCOMPARE(f.panel(7)->text(), QStringLiteral("0"));
        f.press(f.slider(7), Qt::Key_Right);
        QCOMPARE(f.panel(7)->text(), QStringLiteral("1"));
        QVERIFY(f.check(7)->isChecked());
    }

    void hoverDescribesTheControl_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("first place check box")
            << QStringLiteral("chkPlace0")
            << QStringLiteral("Select finishing positions to predict.");
        QTest::newRow("tenth place check box")
            << QStringLiteral("chkPlace9")
            << QStringLiteral("Select finishing positions to predict.");
        QTest::newRow("place value panel")
            << QStringLiteral("pnlPlacePts5")
            << QStringLiteral("Points awarded for correct prediction of finishing position.");
        QTest::newRow("half-way value")
            << QStringLiteral("lblHalfPts")
            << QStringLiteral("Points awarded for correct prediction of Half-Way point leader.");
        QTest::newRow("lap leader value")
            << QStringLiteral("lblLapPts")
            << QStringLiteral("Points awareded for correct prediction of race lap leader.");
        QTest::newRow("lead lap value")
            << QStringLiteral("lblCarsPts")
            << QStringLiteral(
                   "Points awarded for correct prediction of number of cars in lead lap.");
    }
    void hoverDescribesTheControl() {
        QFETCH(QString, control);
        QFETCH(QString, text);
        Fixture f;
        f.open();
        // Looked up as a plain QWidget because the rows name both check boxes and labels.
        hover(child<QWidget>(f.dialog.get(), control));
        QCOMPARE(f.label("desBox")->text(), text);
        // The text stays while the pointer is over controls without a description.
        hover(f.slider(2));
        hover(f.label("lblHalfPtsCaption"));
        QCOMPARE(f.label("desBox")->text(), text);
    }

    // Changes a place and all three other settings in one go: 100 less 5 is 95, 15 plus 1 is 16,
    // Home gives 0 and End gives 100. File and pool must agree on the results.
    void saveStoresEverySetting() {
        Fixture f;
        f.open();
        f.press(f.slider(0), Qt::Key_Left, 5);
        f.press(f.slider("scrHalfPts"), Qt::Key_Right);
        f.press(f.slider("scrLapPts"), Qt::Key_Home);
        f.press(f.slider("scrCarsPts"), Qt::Key_End);
        f.click("cmdOk");
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(readBytes(f.path("pool.dat")),
                 crlf(expectedPoolFile({95, 90, 80, 70, 60, 50, 40, 30, 20, 10}, 16, 0, 100)));
        QCOMPARE(f.pool->PlacePoints[0], 95);
        QCOMPARE(f.pool->PlacePoints[9], 10);
        QCOMPARE(f.pool->HalfWayPoints, 16);
        QCOMPARE(f.pool->LapLeaderPoints, 0);
        QCOMPARE(f.pool->LeadLapPoints, 100);
        // Saved scoring changes must mark the standings as not built.
        QCOMPARE(f.standings->StandingsBuilt, FlagFalse);
        QVERIFY(f.messages.messages.isEmpty());
    }

    // Saves without touching a control. What gets stored is the clamped value the dialog shows, so
    // 500 becomes 100 and -20 becomes 0 in both pool and file.
    void saveStoresClampedValues() {
        Fixture f;
        f.pool->PlacePoints[0] = 500;
        f.pool->HalfWayPoints = -20;
        f.open();
        f.click("cmdOk");
        QCOMPARE(f.pool->PlacePoints[0], 100);
        QCOMPARE(f.pool->HalfWayPoints, 0);
        QCOMPARE(readBytes(f.path("pool.dat")),
                 crlf(expectedPoolFile({100, 90, 80, 70, 60, 50, 40, 30, 20, 10}, 0, 25, 5)));
    }

    // Changes a place slider, a check box and a bonus slider first, so that each kind of edit is
    // shown to stay inside the dialog until it is saved.
    void cancelChangesNothing() {
        Fixture f;
        const ScoringSettings before = scoringOf(*f.pool);
        f.open();
        f.press(f.slider(2), Qt::Key_Right, 4);
        f.toggle(5);
        f.press(f.slider("scrLapPts"), Qt::Key_End);
        f.click("cmdCancel");
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
        QVERIFY(scoringOf(*f.pool).PlacePoints == before.PlacePoints);
        QCOMPARE(f.pool->LapLeaderPoints, before.LapLeaderPoints);
        QCOMPARE(f.pool->HalfWayPoints, before.HalfWayPoints);
        QCOMPARE(f.pool->LeadLapPoints, before.LeadLapPoints);
        QCOMPARE(f.standings->StandingsBuilt, FlagTrue);
        // The file does not exist beforehand, so its absence shows that Cancel wrote nothing.
        QVERIFY(!QFile::exists(f.path("pool.dat")));
    }

    void mainWindowEntryPointRunsTheDialogModally() {
        Fixture f;
        bool seen = false;
        // Must be registered before the dialog is shown, because the call below does not return
        // until the dialog closes. The callback therefore has to press the OK button itself.
        whenModalOpens([&seen](QWidget* modal) {
            seen = modal->objectName() == QLatin1String("RoundPoints");
            auto* slider = child<QScrollBar>(modal, "scrLapPts");
            QVERIFY(slider);
            QTest::keyClick(slider, Qt::Key_Right);
            QTest::mouseClick(child<QToolButton>(modal, "cmdOk"), Qt::LeftButton);
        });
        showPoolProfileDialog(f.context, nullptr);
        // Stays false if no modal window came up or if it had another object name.
        QVERIFY(seen);
        QCOMPARE(f.pool->LapLeaderPoints, 26);
        QCOMPARE(readBytes(f.path("pool.dat")).split('\n').at(11), QByteArray("26\r"));
    }

    // A failed write names the file, keeps the dialog open and changes nothing.
    void failedWriteChangesNothing_data() {
        QTest::addColumn<bool>("directoryIsAFile");
        QTest::newRow("pool.dat is a directory") << false;
        QTest::newRow("working directory is a file") << true;
    }
    void failedWriteChangesNothing() {
        QFETCH(bool, directoryIsAFile);
        Fixture f;
        // Two ways to make the write fail. Either the working folder is really a file, so no path
        // below it can be opened, or pool.dat is already a directory and cannot be opened for
        // writing.
        if (directoryIsAFile) {
            writeBytes(f.path("plain-file"), "x");
            f.useFolder(f.path("plain-file"));
        } else {
            QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("pool.dat")));
        }
        const ScoringSettings before = scoringOf(*f.pool);
        f.open();
        f.press(f.slider(0), Qt::Key_Left, 5);
        f.press(f.slider("scrHalfPts"), Qt::Key_Right);
        f.click("cmdOk");
        QVERIFY(f.dialog->isVisible());
        // Exactly one message is expected, so the failure must not be reported twice.
        QCOMPARE(f.messages.messages.size(), 1);
        QCOMPARE(f.messages.messages.at(0).title, QStringLiteral("Tallomo Message"));
        QVERIFY2(f.messages.messages.at(0).text.contains(QStringLiteral("pool.dat")),
                 qPrintable(f.messages.messages.at(0).text));
        // The pool and the standings flag must still match the state before the click, although
        // the dialog holds edited values.
        QVERIFY(scoringOf(*f.pool).PlacePoints == before.PlacePoints);
        QCOMPARE(f.pool->HalfWayPoints, before.HalfWayPoints);
        QCOMPARE(f.standings->StandingsBuilt, FlagTrue);
        QCOMPARE(f.slider(0)->value(), 95); // the working values are still there to retry
    }

    // The picture for the manual, when TALLOMO_SCREENSHOTS names a folder.
    void screenshot() {
        const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
        if (out.isEmpty())
            QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the picture");
        Fixture f;
        f.open();
        // Waits until the window is on screen before the pointer is moved and the picture taken.
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
        hover(f.label("lblLapPts")); // the panel at the bottom describes it
        QVERIFY(f.dialog->grab().save(QDir(out).filePath(QStringLiteral("poolprofile.png"))));
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestPoolProfileDialog)
#include "tst_poolprofiledialog.moc"
