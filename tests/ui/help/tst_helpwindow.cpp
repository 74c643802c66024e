// The help window: the installed manual read inside Tallomo, with its
// pictures, its sections, back and forward, find, and the browser button
// whose failure is told in plain words.

#include "platform/doclauncher.h"
#include "platform/messageservice.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/help/documentation.h"
#include "ui/help/helpwindow.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QToolButton>

#include <memory>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// The documentation command's window over a parent, with the browser recorded.
struct Fixture : WindowFixture {
    // Opens the window through the same command the application uses, so every test covers that
    // route too.
    Fixture()
        : WindowFixture(0, 0, 0) {
        // The recorder has to be in the context before the command runs, so that no test starts a
        // real browser.
        context.launcher = &launcher;
        parent.show();
        viewDocumentation(context, &parent);
        // The command returns nothing to the fixture, so the window is found among the parent's
        // children. It stays null if none was opened, which is why each test begins by checking
        // it.
        window = parent.findChild<HelpWindow*>();
        if (window) {
            QApplication::setActiveWindow(window);
            // Keys and focus need an active window. A failure here only warns; a test that depends
            // on focus then fails at its own check.
            if (!QTest::qWaitForWindowActive(window))
                qWarning("help window not active");
        }
    }
    // Looks a widget up by its object name inside the help window, so it may be used only once the
    // window is known to exist.
    template <typename T = QWidget> T* find(const char* name) const {
        return child<T>(window, QString::fromLatin1(name));
    }
    QTextBrowser* browser() const { return find<QTextBrowser>("txtManual"); }
    QWidget parent;
    RecordingDocumentLauncher launcher;
    // Belongs to the parent. Closing the window destroys it, so this pointer must not be used
    // after that; the Escape test asks the parent for its children instead.
    HelpWindow* window = nullptr;
};

// The first link of the page whose target ends with `fragment`; its position.
int linkTo(const QTextDocument* document, const QString& fragment) {
    // Walks the page block by block and, within each, over the stretches of text that share one
    // format; a link is such a stretch.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment part = it.fragment();
            // The target must be exactly "#" and the name, for example "#backups". A link with a
            // file name before the "#" does not match.
            if (part.charFormat().isAnchor() &&
                part.charFormat().anchorHref() == QLatin1Char('#') + fragment)
                return part.position();
        }
    // Positions start at 0, so -1 cannot be mistaken for a link at the very start.
    return -1;
}

} // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }
    void documentationCommandOpensTheManual();
    void picturesLoad();
    void contentsListsTheSectionsAndGoesThere();
    void backAndForwardFollowLinks();
    void findWrapsAndSaysWhenNothingIsFound_data();
    void findWrapsAndSaysWhenNothingIsFound();
    void openInBrowserHandsOverTheManual();
    void browserFailureNamesTheFile_data();
    void browserFailureNamesTheFile();
};

void TestHelpWindow::documentationCommandOpensTheManual() {
    Fixture f;
    QVERIFY(f.window);
    QVERIFY(f.window->isVisible());
    // The browser keeps a URL, so it is turned back into a local path before it is compared.
    QCOMPARE(f.browser()->source().toLocalFile(), installedManual());
    QVERIFY(f.browser()->toPlainText().contains(QStringLiteral("What Tallomo does")));
    // Nothing outside Tallomo was asked, and nothing went wrong.
    QVERIFY(f.launcher.opened.isEmpty());
    QVERIFY(f.messages.messages.isEmpty());
    // The command again brings the same window forward instead of a second.
    viewDocumentation(f.context, &f.parent);
    QCOMPARE(f.parent.findChildren<HelpWindow*>().size(), 1);
    // Escape closes it, and closing destroys it.
    QTest::keyClick(f.browser(), Qt::Key_Escape);
    // The window is deleted from the event loop, not inside the key press, so the loop has to run
    // before the children are counted.
    settle();
    QVERIFY(f.parent.findChildren<HelpWindow*>().isEmpty());
}

void TestHelpWindow::picturesLoad() {
    Fixture f;
    QVERIFY(f.window);
    QStringList pictures;
    const QTextDocument* document = f.browser()->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures << it.fragment().charFormat().toImageFormat().name();
    // Guards the loop below, which would pass without checking anything if no picture were found.
    QVERIFY(pictures.size() > 5);
    for (const QString& name : pictures) {
        // Asks the browser for each picture by the name used in the page, as it does itself when
        // drawing. The answer may be the file's bytes or a finished image, and both are accepted.
        const QVariant data = f.browser()->loadResource(QTextDocument::ImageResource, QUrl(name));
        QImage image;
        if (data.typeId() == QMetaType::QByteArray)
            image = QImage::fromData(data.toByteArray());
        else
            image = data.value<QImage>();
        QVERIFY2(!image.isNull(), qPrintable(name));
    }
    // Each shows whole across the page, however narrow the window, in its proportions.
    for (const int width : {900, 420}) {
        f.window->resize(width, 500);
        // Lets the resize reach the browser first; otherwise the page width and the picture widths
        // could still be those of the old size.
        QCoreApplication::processEvents();
        const int page = f.browser()->viewport()->width();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (!it.fragment().charFormat().isImageFormat())
                    continue;
                const QTextImageFormat picture = it.fragment().charFormat().toImageFormat();
                // A width of 0 means that none was set on the picture, so this also proves the
                // window fitted each one. For a page 400 wide, anything from just above 0 to 400
                // passes.
                QVERIFY2(picture.width() > 0 && picture.width() <= page,
                         qPrintable(QStringLiteral("%1: %2 on %3")
                                        .arg(picture.name())
                                        .arg(picture.width())
                                        .arg(page)));
            }
    }
}

void TestHelpWindow::contentsListsTheSectionsAndGoesThere() {
    Fixture f;
    QVERIFY(f.window);
    auto* contents = f.find<QListWidget>("lstContents");
    QStringList sections;
    for (int i = 0; i < contents->count(); ++i)
        sections << contents->item(i)->text();
    QVERIFY2(sections.contains(QStringLiteral("What Tallomo does")),
             qPrintable(sections.join('|')));
    QVERIFY(sections.contains(QStringLiteral("Printing")));
    // A subsection is indented under its section.
    QVERIFY(sections.contains(QStringLiteral("  The pool open twice")));

    // Choosing a section by keyboard puts its heading at the top of the page.
    const int printing = static_cast<int>(sections.indexOf(QStringLiteral("Printing")));
    contents->setFocus();
    QTest::keyClick(contents, Qt::Key_Home);
    for (int i = 0; i < printing; ++i)
        QTest::keyClick(contents, Qt::Key_Down);
    // Choosing a section moves the text cursor to its heading, so the cursor's block tells where
    // the page went.
    QCOMPARE(f.browser()->textCursor().block().text(), QStringLiteral("Printing"));
    QVERIFY(f.browser()->verticalScrollBar()->value() > 0);
    // cursorRect() is in the viewport's coordinates, so it can be compared directly with the
    // viewport's own rectangle to show that the heading is in view.
    const QRect heading = f.browser()->cursorRect();
    QVERIFY(f.browser()->viewport()->rect().contains(heading));

    // Contents goes back to the start.
    QTest::mouseClick(f.find<QToolButton>("cmdContents"), Qt::LeftButton);
    QCOMPARE(f.browser()->verticalScrollBar()->value(), 0);
}

void TestHelpWindow::backAndForwardFollowLinks() {
    Fixture f;
    QVERIFY(f.window);
    auto* back = f.find<QToolButton>("cmdBack");
    auto* forward = f.find<QToolButton>("cmdForward");
    // A new window has no history, so there is nowhere to go in either direction.
    QVERIFY(!back->isEnabled());
    QVERIFY(!forward->isEnabled());

    // Click the first link to the Backups section.
    const int link = linkTo(f.browser()->document(), QStringLiteral("backups"));
    QVERIFY(link >= 0);
    QTextCursor cursor(f.browser()->document());
    // One past the link's start lies within its text, so a click at the cursor's rectangle lands
    // on the link and not beside it. Moving the cursor does not follow the link; it only gives the
    // click its place.
    cursor.setPosition(link + 1);
    f.browser()->setTextCursor(cursor);
    // The link may be far down the page, and a click can only hit what is scrolled into view.
    f.browser()->ensureCursorVisible();
    QTest::mouseClick(f.browser()->viewport(), Qt::LeftButton, {},
                      f.browser()->cursorRect().center());
    QTRY_COMPARE(f.browser()->source().fragment(), QStringLiteral("backups"));
    QVERIFY(back->isEnabled());

    QTest::mouseClick(back, Qt::LeftButton);
    // The manual was opened without a section, so going back leaves the fragment empty.
    QCOMPARE(f.browser()->source().fragment(), QString());
    QVERIFY(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    QCOMPARE(f.browser()->source().fragment(), QStringLiteral("backups"));
}

void TestHelpWindow::findWrapsAndSaysWhenNothingIsFound_data() {
    // Each row is a word to look for and whether the manual has it; the second value decides which
    // half of the test runs.
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("found");
    QTest::newRow("a word of the manual") << "lead lap" << true;
    QTest::newRow("case does not matter") << "BACKUPS" << true;
    QTest::newRow("not in the manual") << "zzqx" << false;
}

void TestHelpWindow::findWrapsAndSaysWhenNothingIsFound() {
    QFETCH(QString, word);
    QFETCH(bool, found);
    Fixture f;
    QVERIFY(f.window);
    // Ctrl+F reaches the find box from the page.
    f.browser()->setFocus();
    // The key is sent to the page, not to the box, to prove that the shortcut works from where the
    // user is reading.
    QTest::keyClick(f.browser(), Qt::Key_F, Qt::ControlModifier);
    auto* box = f.find<QLineEdit>("txtFind");
    QCOMPARE(QApplication::focusWidget(), box);
    QTest::keyClicks(box, word);
    QTest::keyClick(box, Qt::Key_Return);
    auto* status = f.find<QLabel>("lblFindStatus");
    if (!found) {
        // A failed search must not leave a selection that looks like a hit. The expected text has
        // the word "zzqx" written into it, so another word that is not found would need its own
        // text.
        QVERIFY(!f.browser()->textCursor().hasSelection());
        QCOMPARE(status->text(), QStringLiteral("\u201czzqx\u201d is not in the manual."));
        return;
    }
    // Both sides are lowered because the selection keeps the manual's spelling: searching for
    // "BACKUPS" may select "Backups".
    QCOMPARE(f.browser()->textCursor().selectedText().toLower(), word.toLower());
    // Where the first hit ends, to recognise it when the search comes round. The loop presses Next
    // until the status speaks of the start, at most 200 times, so a word with more hits than that
    // would fail here instead of looping without end.
    const int first = f.browser()->textCursor().position();
    // Next finds the following one; from the last, the search goes round to the first.
    for (int i = 0; i < 200 && !status->text().contains(QStringLiteral("start")); ++i)
        QTest::mouseClick(f.find<QToolButton>("cmdFindNext"), Qt::LeftButton);
    QCOMPARE(status->text(), QStringLiteral("Continued from the start."));
    // Coming round must land on the very first hit again, not merely somewhere near the top.
    QCOMPARE(f.browser()->textCursor().position(), first);
}

void TestHelpWindow::openInBrowserHandsOverTheManual() {
    Fixture f;
    QVERIFY(f.window);
    QTest::mouseClick(f.find<QToolButton>("cmdOpenInBrowser"), Qt::LeftButton);
    // Handed over once, as a plain file path.
    QCOMPARE(f.launcher.opened, QStringList{installedManual()});
    QVERIFY(f.messages.messages.isEmpty());
}

void TestHelpWindow::browserFailureNamesTheFile_data() {
    QTest::addColumn<QString>("script"); // empty: no opener can be started at all
    QTest::addColumn<QString>("reason");
    // The script ends with status 4, which has to reach the user as a sentence about the missing
    // program.
    QTest::newRow("no browser installed") << "exit 4"
                                          << "No program on this computer could show the file";
    QTest::newRow("no opener") << QString() << "No web browser could be started";
}

void TestHelpWindow::browserFailureNamesTheFile() {
    QFETCH(QString, script);
    QFETCH(QString, reason);
    Fixture f;
    QVERIFY(f.window);
    // A stand-in for the desktop's opener that ends as the row says.
    const QString opener = f.path(QStringLiteral("opener"));
    // For the first row this writes a small shell script whose only command is "exit 4".
    writeBytes(opener, "#!/bin/sh\n" + script.toUtf8() + "\n");
    // The script needs both rights: to be started, and to be read by the shell that runs it.
    QFile(opener).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QtDocumentLauncher launcher(opener);
    // Used by the row without a script: the recorder stays in place and reports that nothing could
    // be started. The other row swaps in the real launcher, which runs the script.
    f.launcher.succeeds = false;
    if (!script.isEmpty())
        f.context.launcher = &launcher;
    QTest::mouseClick(f.find<QToolButton>("cmdOpenInBrowser"), Qt::LeftButton);
    // The opener is a separate process, so its failure may arrive after the click has returned;
    // the check is repeated until the message is there.
    QTRY_COMPARE(f.messages.messages.size(), 1);
    const QString text = f.messages.messages[0].text;
    // The message has to give the manual's path, so the user can open it by hand, as well as the
    // reason.
    QVERIFY2(text.contains(installedManual()) && text.contains(reason), qPrintable(text));
    // The opener's exit status means nothing to a reader, so the word must not appear.
    QVERIFY2(!text.contains(QStringLiteral("status")), qPrintable(text));
    // The manual stays readable in the window.
    QVERIFY(f.window->isVisible());
}

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
