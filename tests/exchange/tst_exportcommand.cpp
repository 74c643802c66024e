// tallomo export through the real executable in different locales: a CSV
// export follows the locale as the Export window does, unless an option
// names the style, and says so when the locale chose the semicolon.

#include "support/poolbuilder.h"
#include "support/programrun.h"
#include "support/sharepool.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tallomo;
using namespace tallomo::test;

namespace {
// The full text of the error stream, line end included, since the test compares the whole stream.
const QString GermanNote =
    QStringLiteral("tallomo: as the locale de_DE writes CSV: fields separated by \";\", numbers "
                   "with a decimal comma (--delimiter and --decimal-comma choose otherwise)\n");
} // namespace

// The tests share one pool folder, written once, and choose the locale by setting environment
// variables in their own process before starting the program.
class TestExportCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        pool_ = dir_.filePath(QStringLiteral("pool"));
        QVERIFY(QDir().mkpath(pool_));
        writePoolFiles(pool_, *makeSharePool());
    }
    // Runs after each test and each data row, so a locale set by one does not reach the next.
    // LC_ALL outranks LANG, so while it is set LANG has no effect.
    void cleanup() { qputenv("LC_ALL", "C.UTF-8"); }

    void csvFollowsTheLocale_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("row"); // the results of race 1 from its winner on
        QTest::addColumn<QString>("err");
        // Fourteen fields: ten places, six of them empty, then half-way leader, lap leader, cars
        // and speed.
        const QString comma = QStringLiteral("Ann Rook,Bo Tarn,Cy Vale,Di Wren,,,,,,,Bo Tarn,"
                                             "Ann Rook,12,150.5");
        QTest::newRow("German: semicolons and decimal commas, said")
            << QByteArray("de_DE.UTF-8") << QStringList()
            << QStringLiteral("\"Ann Rook\";\"Bo Tarn\";\"Cy Vale\";\"Di Wren\";;;;;;;\"Bo Tarn\";"
                              "\"Ann Rook\";12;150,5")
            << GermanNote;
        // An empty locale tells the test to unset LC_ALL and set LANG instead.
        QTest::newRow("German through LANG alone")
            << QByteArray() << QStringList()
            << QStringLiteral("\"Ann Rook\";\"Bo Tarn\";\"Cy Vale\";\"Di Wren\";;;;;;;\"Bo Tarn\";"
                              "\"Ann Rook\";12;150,5")
            << GermanNote;
        QTest::newRow("English: commas and points, nothing said")
            << QByteArray("en_US.UTF-8") << QStringList() << comma << QString();
        // Naming the delimiter also drops the locale's decimal comma: the speed is 150.5, and no
        // note is printed.
        QTest::newRow("German, a comma named: commas and points")
            << QByteArray("de_DE.UTF-8") << QStringList{"--delimiter", ","} << comma << QString();
        QTest::newRow("German, tabs named: a decimal point")
            << QByteArray("de_DE.UTF-8") << QStringList{"--delimiter", "tab"}
            << QStringLiteral("Ann Rook\tBo Tarn\tCy Vale\tDi Wren\t\t\t\t\t\t\tBo Tarn\tAnn "
                              "Rook\t12\t150.5")
            << QString();
        // The delimiter stays a comma here, so the speed must be quoted or it would split into two
        // fields.
        QTest::newRow("English, a decimal comma named: commas between fields")
            << QByteArray("en_US.UTF-8") << QStringList{"--decimal-comma"}
            << QStringLiteral("Ann Rook,Bo Tarn,Cy Vale,Di Wren,,,,,,,Bo Tarn,Ann Rook,12,"
                              "\"150,5\"")
            << QString();
    }
    void csvFollowsTheLocale() {
        QFETCH(QByteArray, locale);
        QFETCH(QStringList, options);
        QFETCH(QString, row);
        QFETCH(QString, err);
        if (locale.isEmpty()) {
            qunsetenv("LC_ALL");
            qputenv("LANG", "de_DE.UTF-8");
        } else {
            qputenv("LC_ALL", locale);
        }
        const ProgramRun run =
            runTallomo(QStringList{"export", "results", "--race", "1"} + options, pool_);
        // Set before the checks, because a failing QCOMPARE returns at once and cleanup() resets
        // LC_ALL but not LANG.
        qputenv("LANG", "C.UTF-8");
        // Compared before the status, so a failed run shows what the program said.
        QCOMPARE(run.err, err);
        QCOMPARE(run.status, 0);
        const QStringList lines = run.out.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 3); // the header, race 1, and the end of the last line
        // Just the end is compared, as the row column leaves out the race's number, name and dates
        // in front of the places.
        QVERIFY2(lines[1].endsWith(row), qPrintable(lines[1]));
    }

    // The HTML standings have no separators to choose.
    void htmlSaysNothing() {
        // The locale that makes the CSV export print its note, so an empty error stream here is
        // due to the format.
        qputenv("LC_ALL", "de_DE.UTF-8");
        const ProgramRun run = runTallomo({"export", "standings", "--format", "html"}, pool_);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
    }

private:
    // Its destructor removes the pool folder when the test object goes.
    QTemporaryDir dir_;
    QString pool_;
};

QTEST_GUILESS_MAIN(TestExportCommand)
#include "tst_exportcommand.moc"
