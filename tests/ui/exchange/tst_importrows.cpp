// The import check's table: one line a row whatever the file's problems,
// each long text shortened in its cell with the whole of it in the cell's
// tool tip and, for the row chosen, under the table.

#include "exchange/importfixture.h"
#include "support/modal.h"
#include "support/windowfixture.h"
#include "ui/exchange/importdialog.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Rows a member the pool does not have, an unknown driver, and a good row.
const QByteArray WithProblems =
    exportHeader() + "1,Nobody Known At All In This Pool,Ike Dubecq,,,,,,,,,,,,,\r\n"
                     "1,Ada Quill,Not A Driver Of This Season Whatsoever,,,,,,,,,,,,,\r\n"
                     "1,Cleo Varga,,,,,,,,,,,,,,\r\n";

} // namespace

class TestImportRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTestStyle(); }
    void rowsKeepOneLine();
};

void TestImportRows::rowsKeepOneLine() {
    WindowFixture f(makeImportPool());
    f.writeFiles();
    QTemporaryDir outside;
    const QString file = QDir(outside.path()).filePath(QStringLiteral("picks.csv"));
    writeBytes(file, WithProblems);
    f.fileChooser.openAnswer = file;
    ImportDialog dialog(f.context);
    dialog.resize(640, 360);
    dialog.show();
    QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("cmdBrowse")), Qt::LeftButton);
    auto* table = child<QTableWidget>(&dialog, QStringLiteral("grdRows"));
    QVERIFY(table->rowCount() >= 3);

    const int line = table->fontMetrics().lineSpacing();
    QStringList problems;
    for (int r = 0; r < table->rowCount(); ++r) {
        QVERIFY2(table->rowHeight(r) <= line + 10,
                 qPrintable(QString::number(table->rowHeight(r))));
        const QTableWidgetItem* cell = table->item(r, 4);
        QVERIFY(cell);
        QCOMPARE(cell->toolTip(), cell->text());
        if (!cell->text().isEmpty())
            problems << cell->text();
    }
    QVERIFY(problems.size() >= 2);
    // Several rows show in the table at once.
    QVERIFY(table->viewport()->height() >= 3 * table->rowHeight(0));

    // Under the table: the whole of the first row with a problem, then of the row chosen.
    auto* whole = child<QLabel>(&dialog, QStringLiteral("lblRowText"));
    QVERIFY(whole->isVisible());
    QVERIFY2(whole->text().contains(problems.first()), qPrintable(whole->text()));
    table->setFocus();
    table->setCurrentCell(0, 0);
    QTest::keyClick(table, Qt::Key_Down);
    QVERIFY2(whole->text().contains(table->item(1, 4)->text()), qPrintable(whole->text()));
    QVERIFY(whole->text().startsWith(QStringLiteral("Line: ")));
}

QTEST_MAIN(TestImportRows)
#include "tst_importrows.moc"
