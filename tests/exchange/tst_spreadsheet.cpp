// The CSV exports opened in a real spreadsheet (Gnumeric's ssconvert): names
// that look like formulas stay text as typed, numbers and ISO dates are
// values, and a file saved back by the spreadsheet imports without change.

#include "exchange/csv.h"
#include "exchange/csvreader.h"
#include "exchange/exports.h"
#include "exchange/picksimport.h"
#include "formulanames.h"
#include "support/poolbuilder.h"
#include "support/sharepool.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Gnumeric's value types.
constexpr int Number = 40;
constexpr int Text = 60;
constexpr int Formula = -1; // a cell without a value type holds an expression

struct Cell {
    int type = 0;
    QString text;
};
using Sheet = QHash<QPair<int, int>, Cell>; // (row, column) from 0

// Runs a program of the spreadsheet with its settings in `home`; its output.
bool runTool(const QString& program, const QStringList& args, const QString& home,
             QByteArray* out = nullptr) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        qWarning("%s did not finish", qPrintable(program));
        return false;
    }
    if (out)
        *out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s: %s", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    return true;
}

QByteArray exported(PoolData& pool, ExportKind kind, int race) {
    StandingsCache table;
    const ExportResult result = makeExport(pool, table, {kind, race});
    if (!result.ok)
        qWarning("export failed: %s", qPrintable(result.message));
    return result.bytes;
}

// The cells of a workbook as the spreadsheet keeps them.
Sheet readWorkbook(const QByteArray& xml) {
    Sheet sheet;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != QLatin1String("Cell"))
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        const int row = a.value(QLatin1String("Row")).toInt();
        const int column = a.value(QLatin1String("Col")).toInt();
        Cell cell;
        cell.type = a.hasAttribute(QLatin1String("ValueType"))
                        ? a.value(QLatin1String("ValueType")).toInt()
                        : Formula;
        cell.text = reader.readElementText();
        sheet.insert({row, column}, cell);
    }
    return sheet;
}

} // namespace

class TestSpreadsheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void formulaLikeNamesStayText_data();
    void formulaLikeNamesStayText();
    void savedBackByTheSpreadsheetImportsUnchanged();
    void everyExportOpensInColumns_data();
    void everyExportOpensInColumns();

private:
    // Opens the CSV in the spreadsheet and returns its cells.
    Sheet open(const QByteArray& csv);

    QString ssconvert_;
    QString gzip_;
    QTemporaryDir dir_;
};

void TestSpreadsheet::initTestCase() {
    ssconvert_ = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    gzip_ = QStandardPaths::findExecutable(QStringLiteral("gzip"));
    if (ssconvert_.isEmpty() || gzip_.isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("ssconvert (Debian's gnumeric) is needed: run scripts/bootstrap");
        QSKIP("ssconvert (Debian's gnumeric) is not installed");
    }
}

Sheet TestSpreadsheet::open(const QByteArray& csv) {
    const QString source = dir_.filePath(QStringLiteral("export.csv"));
    const QString book = dir_.filePath(QStringLiteral("export.gnumeric"));
    writeBytes(source, csv);
    QFile::remove(book);
    if (!runTool(ssconvert_, {source, book}, dir_.path()))
        return {};
    QByteArray xml;
    if (!runTool(gzip_, {QStringLiteral("-dc"), book}, dir_.path(), &xml))
        return {};
    return readWorkbook(xml);
}

void TestSpreadsheet::formulaLikeNamesStayText_data() {
    addFormulaLikeNameRows();
}

// The name as member, driver and race: every cell shows it as typed, as
// text; the numbers beside it are numbers and the ISO date a value.
void TestSpreadsheet::formulaLikeNamesStayText() {
    QFETCH(QString, name);
    auto pool = makeSharePool();
    pool->MemberName[0] = name;
    pool->DriverName[0] = name;
    pool->RaceName[0] = name;

    const Sheet picks = open(exported(*pool, ExportKind::Picks, 0));
    QVERIFY(!picks.isEmpty());
    // Row 1: Alma's picks of race 1: member, first pick Ann Rook (now the name).
    for (const auto& at : {qMakePair(1, 1), qMakePair(1, 2)}) {
        QCOMPARE(picks.value(at).type, Text);
        QCOMPARE(picks.value(at).text, name);
    }
    QCOMPARE(picks.value({1, 0}).type, Number);
    QCOMPARE(picks.value({1, 15}).type, Number);
    QCOMPARE(picks.value({1, 15}).text, QStringLiteral("151"));

    const Sheet results = open(exported(*pool, ExportKind::Results, -1));
    QCOMPARE(results.value({1, 1}).type, Text);
    QCOMPARE(results.value({1, 1}).text, name);
    QCOMPARE(results.value({1, 4}).type, Text); // the winner
    QCOMPARE(results.value({1, 4}).text, name);
    // The ISO date is a date value (a number the spreadsheet sorts); the speed a number.
    QCOMPARE(results.value({1, 3}).type, Number);
    QCOMPARE(results.value({1, 17}).type, Number);
    QCOMPARE(results.value({1, 17}).text, QStringLiteral("150.5"));

    const Sheet standings = open(exported(*pool, ExportKind::Standings, -1));
    QCOMPARE(standings.value({0, 4}).type, Text); // the race in the header
    QCOMPARE(standings.value({0, 4}).text, name);
    for (int row = 1; row <= 3; ++row)
        for (int column : {0, 2, 3, 4, 5})
            QCOMPARE(standings.value({row, column}).type, Number);
    for (auto it = standings.cbegin(); it != standings.cend(); ++it)
        QVERIFY2(it.value().type != Formula, qPrintable(it.value().text));
}

// Export, open and save in the spreadsheet, import: nothing new is stored.
void TestSpreadsheet::savedBackByTheSpreadsheetImportsUnchanged() {
    auto pool = makeSharePool();
    pool->MemberName[0] = QStringLiteral("=1+2");
    pool->MemberName[2] = QStringLiteral("@cmd");
    pool->DriverName[0] = QStringLiteral("-1+1");
    pool->DriverName[1] = QStringLiteral("+SUM(A1)");
    const QByteArray csv = exported(*pool, ExportKind::Picks, -1);
    const QString source = dir_.filePath(QStringLiteral("picks.csv"));
    const QString book = dir_.filePath(QStringLiteral("picks.gnumeric"));
    const QString saved = dir_.filePath(QStringLiteral("saved.csv"));
    writeBytes(source, csv);
    QVERIFY(runTool(ssconvert_, {source, book}, dir_.path()));
    QVERIFY(runTool(ssconvert_, {book, saved}, dir_.path()));
    const QByteArray back = readBytes(saved);
    QVERIFY(!back.isEmpty());
    for (const QByteArray& bytes : {csv, back}) {
        const PicksImport import = readPicksImport(bytes, *pool);
        QCOMPARE(import.problems(), QStringList());
        QCOMPARE(import.rows.size(), 9);
        QVERIFY(import.changedPicks().isEmpty());
    }
}

// Every export, with commas and with semicolons and decimal commas, and with
// names a spreadsheet would take for formulas in the header and the rows:
// the spreadsheet's own guess of the separator puts each field in its column.
void TestSpreadsheet::everyExportOpensInColumns_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("delimiter");
    const QList<QPair<const char*, ExportKind>> kinds{
        {"standings", ExportKind::Standings},
        {"picks", ExportKind::Picks},
        {"results", ExportKind::Results},
        {"schedule", ExportKind::Schedule},
        {"entry template", ExportKind::EntryTemplate}};
    for (const auto& [name, kind] : kinds) {
        QTest::addRow("%s, comma", name) << static_cast<int>(kind) << QStringLiteral(",");
        QTest::addRow("%s, semicolon", name) << static_cast<int>(kind) << QStringLiteral(";");
    }
}

void TestSpreadsheet::everyExportOpensInColumns() {
    QFETCH(int, kind);
    QFETCH(QString, delimiter);
    auto pool = makeSharePool();
    pool->MemberName[0] = QStringLiteral("=10+20");
    // Guarded texts around a quoted one, as in a row of race names.
    pool->RaceName[0] = QStringLiteral("=10+20");
    pool->RaceName[1] = QStringLiteral("Track 02, Night \u2026");
    pool->RaceName[2] = QStringLiteral("@Home 300");
    pool->LastResultRace = 2; // every race in the standings' header
    pool->DriverName[0] = QStringLiteral("-1+1");
    const CsvStyle style{delimiter.at(0), delimiter == QLatin1String(";")};
    StandingsCache table;
    const ExportResult result =
        makeExport(*pool, table, {static_cast<ExportKind>(kind), -1, ExportFormat::Csv, style});
    QVERIFY2(result.ok, qPrintable(result.message));
    const CsvTable written = readCsv(result.bytes);
    QCOMPARE(written.error, QString());
    QVERIFY(written.records.size() >= 2);

    const Sheet sheet = open(result.bytes);
    QVERIFY(!sheet.isEmpty());
    for (int r = 0; r < written.records.size(); ++r) {
        const QStringList& fields = written.records[r].fields;
        for (int c = 0; c < fields.size(); ++c) {
            const QString field = csvTextRead(fields[c]);
            const QString where = QStringLiteral("row %1, column %2: %3").arg(r).arg(c).arg(field);
            if (field.isEmpty())
                continue;
            QVERIFY2(sheet.contains({r, c}), qPrintable(where));
            const Cell cell = sheet.value({r, c});
            QVERIFY2(cell.type != Formula, qPrintable(where));
            if (cell.type == Text)
                QCOMPARE(cell.text, field);
        }
        for (auto it = sheet.cbegin(); it != sheet.cend(); ++it)
            if (it.key().first == r)
                QVERIFY2(it.key().second < fields.size(), qPrintable(it.value().text));
    }
}

QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
