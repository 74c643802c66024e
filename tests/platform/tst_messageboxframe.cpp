// Message boxes framed as dialogs: a title bar with its close button alone
// and room for the whole title; and a label that shortens a path too long
// for it in the middle instead of cutting it off.

#include "platform/messageservice.h"
#include "platform/widgets3d.h"
#include "support/modal.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <QTest>

using namespace tallomo;

class TestMessageBoxFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::applyTestStyle(); }
    void boxesHaveADialogsTitleBar_data();
    void boxesHaveADialogsTitleBar();
    void longPathIsShortenedInTheMiddle();
};

void TestMessageBoxFrame::boxesHaveADialogsTitleBar_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("a short text") << MessageTitle << "OK.";
    QTest::newRow("a long title") << "Select Printer !"
                                  << "Select a printer from the list before pressing Select !";
}

void TestMessageBoxFrame::boxesHaveADialogsTitleBar() {
    QFETCH(QString, title);
    QFETCH(QString, text);
    const auto box = createMessageBox(QMessageBox::Information, title, text, nullptr);
    // The flags are read before show(), so createMessageBox() itself must have set them.
    const Qt::WindowFlags flags = box->windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    box->show();
    QFont bold = box->font();
    bold.setBold(true);
    // The title is measured in bold, the wider case, and 100 pixels more are asked for the rest of
    // the title bar. On failure the actual width is printed.
    QVERIFY2(box->width() > QFontMetrics(bold).horizontalAdvance(title) + 100,
             qPrintable(QString::number(box->width())));
    QCOMPARE(box->windowTitle(), title);
}

void TestMessageBoxFrame::longPathIsShortenedInTheMiddle() {
    const QString path = QStringLiteral(
        "/home/organiser/pools/office-pool-of-the-season/share/tallomo/manual-folder");
    Panel3D panel(path);
    panel.setWordWrap(true);
    // The geometry must be set before shortenLongWords() runs, because the label's width decides
    // how much of the path can stay.
    panel.setGeometry(0, 0, 120, 40);
    shortenLongWords(&panel);
    // The tooltip keeps the full path, so shortening loses nothing. The label itself keeps both
    // ends of the path, with an ellipsis (U+2026) for what was taken out.
    QCOMPARE(panel.toolTip(), path);
    QVERIFY(panel.text().contains(QChar(0x2026)));
    QVERIFY(panel.text().startsWith(QStringLiteral("/home")));
    QVERIFY(panel.text().endsWith(QStringLiteral("folder")));
    // The limit is the room inside the frame, contentsRect(), and not the full 120 pixels of the
    // widget.
    QVERIFY(panel.fontMetrics().horizontalAdvance(panel.text()) <= panel.contentsRect().width());

    // Words that wrap stay as they are.
    Panel3D words(QStringLiteral("Manual (Help menu):"));
    words.setGeometry(0, 0, 120, 40);
    shortenLongWords(&words);
    QCOMPARE(words.text(), QStringLiteral("Manual (Help menu):"));
    // A tooltip appears only together with a shortened text, so an empty one shows that the label
    // was left alone.
    QVERIFY(words.toolTip().isEmpty());
}

QTEST_MAIN(TestMessageBoxFrame)
#include "tst_messageboxframe.moc"
