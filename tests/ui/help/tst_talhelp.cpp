/*
 * These tests drive the About window through its widgets and check the documentation lookup behind
 * it. Tests of the window's look build it directly and read its named children, while tests of
 * closing and of the version go through showAboutWindow and act from a callback run when the modal
 * window opens. The remaining tests lay out temporary folders, or put a small shell script in the
 * desktop opener's place, and check which path is found or which message is recorded. Each test
 * builds its own fixture, so none depends on what an earlier one left behind.
 */
#include "platform/doclauncher.h"
#include "platform/messageservice.h"
#include "platform/twips.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/help/abouttexts.h"
#include "ui/help/aboutwindow.h"
#include "ui/help/documentation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace tallomo;
using namespace tallomo::test;

namespace {
// The About window shown without a modal loop, over a default-built pool. Members are destroyed in
// reverse order, so the window goes before the launcher that the context points to; keep window
// declared last.
struct Fixture : WindowFixture {
    Fixture()
        : WindowFixture(std::make_unique<PoolData>()) {
        context.launcher = &launcher;
        // Set before the window is built, because texts() expects the caption and the title box to
        // carry this version.
        pool->VersionText = QStringLiteral("Version 1.0");
        window = std::make_unique<TalHelp>(context);
        prepareAboutWindow(*window);
        window->show();
    }
    // T defaults to QWidget for callers such as geometry() that need no more than the base class.
    // Names are object names in Latin-1.
    template <typename T = QWidget> T* find(const char* name) const {
        return child<T>(window.get(), QString::fromLatin1(name));
    }
    RecordingDocumentLauncher launcher;
    std::unique_ptr<TalHelp> window;
};
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test: it fills the rows, and the slot of the same name without the suffix runs once for
// each row.
class TestTalHelp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }

    void texts();
    void namesTheLicence();
    void packageDocFolder_data();
    void packageDocFolder();
    void versionFollowsVersionText();
    void geometry_data();
    void geometry();
    void layoutShowsEverything();
    void typingBeepsAndChangesNothing_data();
    void typingBeepsAndChangesNothing();
    void descriptionStillScrolls();
    void escapeCloses_data();
    void escapeCloses();
    void okCloses();
    void documentationFile();
    void noManualIsAMessage();
    void failingOpenerIsAMessage_data();
    void failingOpenerIsAMessage();
    void screenshot();
};

void TestTalHelp::texts() {
    Fixture f;
    QCOMPARE(f.window->objectName(), QStringLiteral("TalHelp"));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("About Tallomo - Stock Car  Version 1.0"));
    QCOMPARE(f.find<QLabel>("titleBox")->text(),
             QStringLiteral("Tallomo - Stock Car  Version 1.0"));
    QVERIFY(f.find<QLabel>("titleBox")->font().bold());
    QCOMPARE(f.find<QLabel>("titleBox")->font().pointSize(), 12);

    // The expected strings come from the same source as the window's, so rewording a text does not
    // break the comparisons. The separate contains() checks pin the few words that must stay.
    const AboutTexts& texts = aboutTexts();
    auto* credits = f.find<QLabel>("aboutBox0");
    QVERIFY(credits->isVisible());
    QCOMPARE(credits->text(), texts.credits);
    QCOMPARE(texts.credits.count(QLatin1Char('\n')), 2); // three lines
    auto* field = f.find<QPlainTextEdit>("aboutField");
    QVERIFY(field->isVisible());
    QCOMPARE(field->toPlainText(), texts.description);
    QVERIFY(texts.description.contains(QLatin1String("stock-car")));
    const QList<QPair<const char*, QString>> maker = {{"MakerBox", texts.maker},
                                                      {"POBox", texts.postal},
                                                      {"CityStateBox", texts.city},
                                                      {"PhoneBox", texts.phone},
                                                      {"EmailBox", texts.email}};
    // The panel's name doubles as the failure message, so a failing row tells which text was
    // empty.
    for (const auto& [name, text] : maker) {
        QVERIFY2(!text.isEmpty(), name);
        // A folder too long for its panel is shortened there, whole in the tool tip.
        const QLabel* panel = f.find<QLabel>(name);
        QCOMPARE(panel->toolTip().isEmpty() ? panel->text() : panel->toolTip(), text);
        // Lines a user can act on: no promises of support nobody gives.
        QVERIFY2(!text.contains(QLatin1String("telephone")) &&
                     !text.contains(QLatin1String("the project README")),
                 qPrintable(text));
    }
    // The contact lines name where the manual is and where the project lives.
    const QString manual = QFileInfo(installedManual()).absolutePath();
    // Every string contains the empty string, so without this check the contains() below would
    // pass with no manual found. The same holds for projectFolder().
    QVERIFY(!manual.isEmpty());
    // Joined, so that the checks do not depend on which of the four panels carries which folder.
    const QString contacts = texts.postal + texts.city + texts.phone + texts.email;
    // Writes a folder under the home directory with a tilde: with home /home/ann,
    // /home/ann/tallomo becomes ~/tallomo. The slash in the test keeps /home/annex from being
    // taken for a folder inside /home/ann.
    const auto shown = [](QString folder) {
        if (folder.startsWith(QDir::homePath() + QLatin1Char('/')))
            folder = QLatin1Char('~') + folder.mid(QDir::homePath().size());
        return folder;
    };
    QVERIFY2(contacts.contains(shown(manual)), qPrintable(contacts));
    QVERIFY(!projectFolder().isEmpty());
    // The README shows that the folder is really the project's and not just some path that is not
    // empty.
    QVERIFY(QFileInfo::exists(QDir(projectFolder()).filePath(QStringLiteral("README.md"))));
    QVERIFY2(contacts.contains(shown(projectFolder())), qPrintable(contacts));
    QVERIFY(!f.find<QLabel>("LogoImage")->pixmap().isNull());
    QCOMPARE(f.find<QToolButton>("cmdOK")->text(), QStringLiteral("OK"));
    QCOMPARE(f.window->palette().color(QPalette::Window), QColor(192, 192, 192));
}

void TestTalHelp::namesTheLicence() {
    Fixture f;
    // The credits name the licence in short, the description in full, with
    // the warranty disclaimer an interactive GPL program shows.
    const QString credits = f.find<QLabel>("aboutBox0")->text();
    QVERIFY2(credits.contains(QLatin1String("GNU GPL, version 3 or later")), qPrintable(credits));
    const QString description = f.find<QPlainTextEdit>("aboutField")->toPlainText();
    QVERIFY2(description.contains(QLatin1String("GNU General Public License, version 3 or (at your "
                                                "option) any later version")),
             qPrintable(description));
    QVERIFY(description.contains(QLatin1String("ABSOLUTELY NO WARRANTY")));
    // The licence it names is the one the source's notice grants, and the
    // notice points to where its exact text stands.
    QFile notice(QDir(projectFolder()).filePath(QStringLiteral("LICENSE")));
    QVERIFY(notice.open(QIODevice::ReadOnly));
    const QByteArray text = notice.readAll();
    // Raw bytes are searched, so this phrase has to stand on one line in LICENSE; wrapping the
    // notice differently would fail here.
    QVERIFY(text.contains("either version 3 of the License, or (at your option) any later"));
    const QString systemCopy = QStringLiteral("/usr/share/common-licenses/GPL-3");
    QVERIFY(text.contains(systemCopy.toUtf8()));
    QFile licence(systemCopy);
    QVERIFY2(licence.open(QIODevice::ReadOnly), "every Debian system holds the licence's text");
    // The line break and the indentation are part of the match, which ties it to the heading of
    // the licence text and not to a mention of it elsewhere.
    QVERIFY(licence.readAll().contains(
        "GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007"));
}

void TestTalHelp::packageDocFolder_data() {
    QTest::addColumn<QString>("copyright"); // what share/doc/tallomo/copyright is
    QTest::addColumn<bool>("found");
    QTest::newRow("package with its copyright file") << QStringLiteral("file") << true;
    // An empty value means share/doc/tallomo is not created at all, while "none" creates it and
    // leaves it empty.
    QTest::newRow("no documentation folder") << QString() << false;
    QTest::newRow("folder without copyright") << QStringLiteral("none") << false;
    QTest::newRow("copyright is a folder") << QStringLiteral("folder") << false;
}

void TestTalHelp::packageDocFolder() {
    QFETCH(QString, copyright);
    QFETCH(bool, found);
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const QDir root(prefix.path());
    // The lookup is given the program's folder, so the temporary prefix gets a bin with share as
    // its sibling, as an installed package has.
    QVERIFY(root.mkpath(QStringLiteral("bin")));
    const QString doc = root.filePath(QStringLiteral("share/doc/tallomo"));
    if (!copyright.isEmpty())
        QVERIFY(root.mkpath(doc));
    if (copyright == QStringLiteral("file")) {
        QFile file(QDir(doc).filePath(QStringLiteral("copyright")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (copyright == QStringLiteral("folder")) {
        // The name exists but is no regular file, so a lookup that merely tested for existence
        // would wrongly accept this row.
        QVERIFY(QDir(doc).mkdir(QStringLiteral("copyright")));
    }
    // The namespace is needed: inside this class the plain name finds the test slot, which hides
    // the function.
    const QString folder = tallomo::packageDocFolder(root.filePath(QStringLiteral("bin")));
    // The canonical path is expected because the temporary folder may itself be reached through a
    // symbolic link. Not found is an empty string.
    QCOMPARE(folder, found ? QFileInfo(doc).canonicalFilePath() : QString());
}

void TestTalHelp::versionFollowsVersionText() {
    WindowFixture f(0, 0, 0);
    f.pool->VersionText = QStringLiteral("Version 2.5");
    QString caption, title;
    // Registered before showAboutWindow, since the comparisons after that call rely on the
    // callback having run by then. The texts are copied out because the window need not outlive
    // the call.
    whenModalOpens([&](QWidget* modal) {
        caption = modal->windowTitle();
        title = child<QLabel>(modal, QStringLiteral("titleBox"))->text();
    });
    showAboutWindow(f.context, nullptr);
    QCOMPARE(caption, QStringLiteral("About Tallomo - Stock Car  Version 2.5"));
    QCOMPARE(title, QStringLiteral("Tallomo - Stock Car  Version 2.5"));
}

void TestTalHelp::geometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twipsRect"); // left, top, width, height in the window
    // QRect merely carries four numbers in twips, twentieths of a point. Neighbours may overlap
    // slightly: MakerBox ends at 2064 + 1092 = 3156, while POBox starts at 3144. A test that the
    // panels are disjoint would therefore fail on this layout.
    const QList<QPair<const char*, QRect>> controls = {
        {"titleBox", {48, 48, 6636, 396}},         {"aboutBox0", {45, 450, 6630, 780}},
        {"aboutField", {48, 1248, 6636, 2604}},    {"LogoImage", {6708, 48, 1860, 1980}},
        {"MakerBox", {6708, 2064, 1908, 1092}},    {"POBox", {6708, 3144, 1908, 276}},
        {"CityStateBox", {6708, 3408, 1908, 432}}, {"PhoneBox", {6720, 3840, 1908, 276}},
        {"EmailBox", {6708, 4128, 1908, 516}},     {"cmdOK", {6816, 4704, 1728, 900}},
    };
    for (const auto& [name, rect] : controls)
        QTest::newRow(name) << QString::fromLatin1(name) << rect;
}

void TestTalHelp::geometry() {
    QFETCH(QString, name);
    QFETCH(QRect, twipsRect);
    Fixture f;
    QWidget* control = f.find(name.toLatin1().constData());
    QVERIFY(control);
    // Qualified because the fetched variable twipsRect hides the function of that name. Both sides
    // are in pixels, relative to the control's parent.
    QCOMPARE(control->geometry(), tallomo::twipsRect(twipsRect.x(), twipsRect.y(),
                                                     twipsRect.width(), twipsRect.height()));
}

void TestTalHelp::layoutShowsEverything() {
    Fixture f;
    const QRect client = f.window->rect();
    // Direct children only, because geometry() is relative to the parent; a nested widget's
    // rectangle could not be compared with the window's.
    for (QWidget* w : f.window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Widgets without an object name are skipped, as a failure could not say which one it was.
        if (w->objectName().isEmpty())
            continue;
        QVERIFY2(client.contains(w->geometry()), qPrintable(w->objectName()));
    }
    // Each maker line fits its panel.
    for (const char* name : {"MakerBox", "POBox", "CityStateBox", "PhoneBox", "EmailBox"}) {
        auto* label = f.find<QLabel>(name);
        // With word wrap the bounding rectangle keeps to the given width where it can and grows
        // downwards when the text needs more lines, so its height tells whether the text is cut
        // off. The text measured is the one shown, which may be the shortened form.
        const QRect needed = label->fontMetrics().boundingRect(
            label->contentsRect(), Qt::TextWordWrap | Qt::AlignCenter, label->text());
        QVERIFY2(needed.height() <= label->contentsRect().height(), name);
    }
    auto* credits = f.find<QLabel>("aboutBox0");
    // The same measure for the credits, whose three lines must not wrap into more than the box can
    // hold.
    const QRect needed = credits->fontMetrics().boundingRect(
        credits->contentsRect(), Qt::TextWordWrap | Qt::AlignCenter, credits->text());
    QVERIFY(needed.height() <= credits->contentsRect().height());
}

void TestTalHelp::typingBeepsAndChangesNothing_data() {
    QTest::addColumn<QString>("typed");
    // Zero selects the typed column; otherwise that column is empty and one key is sent.
    QTest::addColumn<int>("key"); // a single key when not 0
    QTest::newRow("letters") << QStringLiteral("abc") << 0;
    QTest::newRow("digits") << QStringLiteral("1234") << 0;
    QTest::newRow("enter") << QString() << int(Qt::Key_Return);
    QTest::newRow("backspace") << QString() << int(Qt::Key_Backspace);
    QTest::newRow("delete") << QString() << int(Qt::Key_Delete);
    QTest::newRow("arrow") << QString() << int(Qt::Key_Down);
}

void TestTalHelp::typingBeepsAndChangesNothing() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    Fixture f;
    auto* field = f.find<QPlainTextEdit>("aboutField");
    const QString before = field->toPlainText();
    field->setFocus();
    if (key)
        QTest::keyClick(field, Qt::Key(key));
    else
        QTest::keyClicks(field, typed);
    QCOMPARE(field->toPlainText(), before);
    // One beep for each key: "abc" gives 3, "1234" gives 4, and a single key gives 1, the arrow
    // included. Counted before cut and paste, so whether those beep is left open.
    QCOMPARE(f.messages.beeps, key ? 1 : int(typed.size()));
    // Paste and cut cannot change it either.
    field->selectAll();
    field->cut();
    field->paste();
    QCOMPARE(field->toPlainText(), before);
}

void TestTalHelp::descriptionStillScrolls() {
    Fixture f;
    auto* field = f.find<QPlainTextEdit>("aboutField");
    QVERIFY(field->verticalScrollBar()->isVisible());
    // Repeated eight times so that the text overflows the field whatever the font. Setting the
    // text from code works even where typing is refused.
    field->setPlainText(aboutTexts().description.repeated(8));
    QVERIFY(field->verticalScrollBar()->maximum() > 0);
    field->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(field->verticalScrollBar()->value(), field->verticalScrollBar()->maximum());
}

void TestTalHelp::escapeCloses_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("in the description") << "aboutField";
    QTest::newRow("on OK") << "cmdOK";
}

// Run once with the focus in each of the two places, since the field handles keys itself and could
// swallow Escape.
void TestTalHelp::escapeCloses() {
    QFETCH(QString, focus);
    WindowFixture f(0, 0, 0);
    bool closed = false;
    whenModalOpens([&](QWidget* modal) {
        QWidget* target = child<QWidget>(modal, focus);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        // Read inside the callback, while the modal pointer is still known to be good.
        closed = !modal->isVisible();
    });
    showAboutWindow(f.context, nullptr);
    QVERIFY(closed);
    // Escape in the description must close the window without the beep that other keys give there.
    QCOMPARE(f.messages.beeps, 0);
}

void TestTalHelp::okCloses() {
    WindowFixture f(0, 0, 0);
    bool closedByOk = false;
    whenModalOpens([&](QWidget* modal) {
        QTest::mouseClick(child<QToolButton>(modal, QStringLiteral("cmdOK")), Qt::LeftButton);
        // Taken right after the click, so it is the button that closed the window and not anything
        // that happens later.
        closedByOk = !modal->isVisible();
    });
    showAboutWindow(f.context, nullptr);
    QVERIFY(closedByOk);
}

void TestTalHelp::documentationFile() {
    QTemporaryDir tmp;
    // Without talsc.wri: the manual shipped with Tallomo.
    const QString manual = installedManual();
    QVERIFY(!manual.isEmpty());
    QVERIFY(manual.endsWith(QLatin1String("/manual.html")));
    // The same folder is asked twice, first empty and then with talsc.wri in it, so the file alone
    // accounts for the change of answer.
    QCOMPARE(tallomo::documentationFile(tmp.path()), manual);
    // With it: talsc.wri of the working directory.
    const QString wri = QDir(tmp.path()).filePath(QStringLiteral("talsc.wri"));
    writeBytes(wri, "{\\rtf1 notes}");
    QCOMPARE(tallomo::documentationFile(tmp.path()), wri);
    // An installed program finds the manual in ../share/tallomo beside its folder.
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    // Asked before share/tallomo exists: the answer is an empty string, not a path to a missing
    // file.
    QCOMPARE(manualNextTo(prefix.filePath(QStringLiteral("bin"))), QString());
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/tallomo")));
    writeBytes(prefix.filePath(QStringLiteral("share/tallomo/manual.html")), "<html></html>");
    QCOMPARE(manualNextTo(prefix.filePath(QStringLiteral("bin"))),
             QFileInfo(prefix.filePath(QStringLiteral("share/tallomo/manual.html")))
                 .canonicalFilePath());
    // A folder of that name is no document.
    QTemporaryDir other;
    QDir(other.path()).mkdir(QStringLiteral("talsc.wri"));
    QCOMPARE(tallomo::documentationFile(other.path()), manual);
}

void TestTalHelp::noManualIsAMessage() {
    // The real launcher refuses a file that is not there instead of ending the program.
    QtDocumentLauncher launcher;
    WindowFixture f(0, 0, 0);
    // The refusal is the return value false; the caller has to turn it into a message.
    QVERIFY(!launcher.openDocument(f.path(QStringLiteral("missing.wri"))));

    // The pool's own talsc.wri goes to the desktop's viewer; without one to start, a message.
    writeBytes(f.path(QStringLiteral("talsc.wri")), "{\\rtf1 notes}");
    viewDocumentation(f.context); // no launcher at all
    QCOMPARE(f.messages.messages.size(), 1);
    QCOMPARE(f.messages.messages[0].title, QStringLiteral("Tallomo Message"));
}

// Each script is the body of a shell script and decides how the opener ends. The reason is matched
// as a part of the message, so the wording around it may change.
void TestTalHelp::failingOpenerIsAMessage_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("reason"); // empty: no message
    QTest::newRow("no program for the file") << "exit 4"
                                             << "No program on this computer could show the file";
    QTest::newRow("file gone") << "exit 2"
                               << "The desktop could not find the file.";
    // $$ is the shell's own process id, so the script ends by a signal and has no exit code to
    // report, unlike the rows above.
    QTest::newRow("opener killed") << "kill -9 $$"
                                   << "stopped before it could open the file.";
    QTest::newRow("opener succeeds") << "exit 0" << QString();
}

void TestTalHelp::failingOpenerIsAMessage() {
    QFETCH(QString, script);
    QFETCH(QString, reason);
    // A stand-in for the desktop's opener that ends as the row says.
    WindowFixture f(0, 0, 0);
    const QString opener = f.path(QStringLiteral("opener"));
    writeBytes(opener, "#!/bin/sh\n" + script.toUtf8() + "\n");
    // Execute permission lets the script be started as a program, and read permission lets the
    // shell read it. Writing has to come first, as the owner loses write permission here.
    QFile(opener).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString wri = f.path(QStringLiteral("talsc.wri"));
    writeBytes(wri, "{\\rtf1 notes}");

    QtDocumentLauncher launcher(opener);
    f.context.launcher = &launcher;
    viewDocumentation(f.context);
    // The command returned at once; the opener's end arrives later.
    QVERIFY(f.messages.messages.isEmpty());
    if (reason.isEmpty()) {
        // Waiting for a message that must not come cannot end early, so the event loop runs for a
        // fixed 300 ms to let a late one arrive.
        QTest::qWait(300);
        QVERIFY(f.messages.messages.isEmpty());
        return;
    }
    // Keeps the event loop running until the message arrives or Qt Test's timeout passes; a plain
    // comparison would look before the opener's end had been handled.
    QTRY_COMPARE(f.messages.messages.size(), 1);
    const QString text = f.messages.messages[0].text;
    // Plain words: the file and what went wrong, never the opener's exit status.
    QVERIFY2(text.contains(wri) && text.contains(reason), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("status")) && !text.contains(QStringLiteral("xdg")),
             qPrintable(text));
}

// The picture for the manual, when TALLOMO_SCREENSHOTS names a folder.
void TestTalHelp::screenshot() {
    const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the picture");
    Fixture f;
    // Grabbing waits until the window is really on screen, so that the picture shows its final
    // layout.
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // The folder must already exist: save() does not create it and returns false, which fails the
    // test.
    QVERIFY(f.window->grab().save(QDir(out).filePath(QStringLiteral("about-window.png"))));
}

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(TestTalHelp)
#include "tst_talhelp.moc"
