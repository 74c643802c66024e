// The command line through the real tallomo executable: exit statuses, the
// usage, --help and --version, exports to standard output and to files, and
// a pool that is only read.

#include "app/commandline.h"
#include "core/filecommit.h"
#include "support/poolbuilder.h"
#include "support/programrun.h"
#include "support/sharepool.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tallomo;
using namespace tallomo::test;

namespace {
QString firstLine(const QString& text) {
    return text.section(QLatin1Char('\n'), 0, 0);
}
} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void helpAndVersion_data();
    void helpAndVersion();
    void badCommandLines_data();
    void badCommandLines();
    void exportsThatTheDataCannotGive_data();
    void exportsThatTheDataCannotGive();
    void exportsToStandardOutput_data();
    void exportsToStandardOutput();
    void exportsToAFileAndNeverWritesThePool();
    void failedOutputNamesTheFileAndKeepsTheOldOne();
    void interruptedSaveIsLeftForTheWindow_data();
    void interruptedSaveIsLeftForTheWindow();
    void exportWaitsForASaveInProgress();
    void fullStandardOutputFails();
    void parseArgsReadsBothOptionForms();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString pool_;
};

void TestCommandLine::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    pool_ = dir_->filePath(QStringLiteral("pool"));
    QVERIFY(QDir().mkpath(pool_));
    writePoolFiles(pool_, *makeSharePool());
}

void TestCommandLine::helpAndVersion_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("first");
    QTest::newRow("--help") << QStringList{"--help"} << "Usage: tallomo [--help | --version]";
    QTest::newRow("-h") << QStringList{"-h"} << "Usage: tallomo [--help | --version]";
    QTest::newRow("--version") << QStringList{"--version"} << "Tallomo 1.0";
    QTest::newRow("export --help")
        << QStringList{"export", "--help"}
        << "Usage: tallomo export KIND [--race N] [--format csv|html] [--output FILE] [--pool DIR] "
           "[--allow-pending]";
}

void TestCommandLine::helpAndVersion() {
    QFETCH(QStringList, args);
    QFETCH(QString, first);
    const ProgramRun run = runTallomo(args, pool_);
    QCOMPARE(run.status, 0);
    QCOMPARE(firstLine(run.out), first);
    QVERIFY(run.err.isEmpty());
}

void TestCommandLine::badCommandLines_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown command")
        << QStringList{"frobnicate"} << "tallomo: unknown command frobnicate";
    QTest::newRow("unknown option")
        << QStringList{"--colour"} << "tallomo: unknown option --colour";
    QTest::newRow("export without kind") << QStringList{"export"} << "tallomo: export needs a KIND";
    QTest::newRow("unknown kind") << QStringList{"export", "drivers"}
                                  << "tallomo: unknown export drivers";
    QTest::newRow("two kinds") << QStringList{"export", "picks", "results"}
                               << "tallomo: unexpected argument results";
    QTest::newRow("race not a number") << QStringList{"export", "picks", "--race", "two"}
                                       << "tallomo: --race needs a race number of 1 or more";
    QTest::newRow("race zero") << QStringList{"export", "picks", "--race=0"}
                               << "tallomo: --race needs a race number of 1 or more";
    QTest::newRow("race without value")
        << QStringList{"export", "picks", "--race"} << "tallomo: --race needs a value";
    QTest::newRow("unknown format") << QStringList{"export", "standings", "--format", "xlsx"}
                                    << "tallomo: --format is csv or html, not xlsx";
    QTest::newRow("html picks") << QStringList{"export", "picks", "--format", "html"}
                                << "tallomo: only the standings can be exported as html";
    QTest::newRow("unknown export option")
        << QStringList{"export", "picks", "--dry-run"} << "tallomo: unknown option --dry-run";
    QTest::newRow("option twice") << QStringList{"export", "picks", "--race", "1", "--race", "2"}
                                  << "tallomo: --race given twice";
}

void TestCommandLine::badCommandLines() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const ProgramRun run = runTallomo(args, pool_);
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.isEmpty());
    const QStringList lines = run.err.split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), message);
    QCOMPARE(lines.value(1), QStringLiteral("Usage: tallomo [--help | --version]"));
}

void TestCommandLine::exportsThatTheDataCannotGive_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("standings as of a race without results")
        << QStringList{"export", "standings", "--race", "3"}
        << "tallomo: race 3 has no results yet";
    QTest::newRow("results of a race past the schedule")
        << QStringList{"export", "results", "--race", "9"}
        << "tallomo: there is no race 9; the schedule has races 1 to 3";
    QTest::newRow("missing pool folder") << QStringList{"export", "schedule", "--pool", "nowhere"}
                                         << "tallomo: no pool folder POOL/nowhere";
    QTest::newRow("output over a data file of the pool")
        << QStringList{"export", "schedule", "--output", "members.dat"}
        << "tallomo: POOL/members.dat is one of the pool's own files; export to another file";
    QTest::newRow("output over a prediction file, any case")
        << QStringList{"export", "picks", "--output", "../pool/00000001.prd"}
        << "tallomo: POOL/00000001.prd is one of the pool's own files; export to another file";
    QTest::newRow("folder without a pool") << QStringList{"export", "schedule", "--pool", ".."}
                                           << "tallomo: TOP holds no Tallomo pool";
}

void TestCommandLine::exportsThatTheDataCannotGive() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const QMap<QString, QByteArray> before = folderSnapshot(pool_);
    const ProgramRun run = runTallomo(args, pool_);
    QCOMPARE(folderSnapshot(pool_), before);
    QCOMPARE(run.status, 1);
    QVERIFY(run.out.isEmpty());
    // Folders are named in full, resolved from the folder the command ran in.
    QString expected = message;
    expected.replace(QStringLiteral("POOL"), pool_).replace(QStringLiteral("TOP"), dir_->path());
    QCOMPARE(run.err, expected + QLatin1Char('\n'));
}

void TestCommandLine::exportsToStandardOutput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("standings by default as of the last race with results")
        << QStringList{"export", "standings"}
        << QStringList{"Place,Member,Total,Speed difference,Harbor 200,\"Mesa, Night 300\"",
                       "1,<b>Mike</b>,505,140,155,350", "2,Alma Pruett,460,1,285,175",
                       "3,Nils Oduya,100,140,100,0"};
    QTest::newRow("standings as of race 1")
        << QStringList{"export", "standings", "--race", "1", "--format", "csv"}
        << QStringList{"Place,Member,Total,Speed difference,Harbor 200", "1,Alma Pruett,285,0,285",
                       "2,<b>Mike</b>,155,2,155", "3,Nils Oduya,100,150,100"};
    QTest::newRow("schedule") << QStringList{"export", "schedule"}
                              << QStringList{"Race,Race name,Date",
                                             "1,Harbor 200,\"Sunday, Feb 18 1996\"",
                                             "2,\"Mesa, Night 300\",\"Sunday, Feb 25 1996\"",
                                             "3,Pine 400,\"Sunday, Mar 3 1996\""};
    QTest::newRow("results of race 1")
        << QStringList{"export", "results", "--race=1"}
        << QStringList{"Race,Race name,Date,1st,2nd,3rd,4th,5th,6th,7th,8th,9th,10th,"
                       "Half Way Leader,Race Lap Leader,Cars In Lead Lap,Ave. Winning Speed",
                       "1,Harbor 200,\"Sunday, Feb 18 1996\",Ann Rook,Bo Tarn,Cy Vale,Di Wren,,,,"
                       ",,,Bo Tarn,Ann Rook,12,150.5"};
    QTest::newRow("picks of race 2")
        << QStringList{"export", "picks", "--race", "2"}
        << QStringList{"Race,Member,1st,2nd,3rd,4th,5th,6th,7th,8th,9th,10th,"
                       "Half Way Leader,Race Lap Leader,Cars In Lead Lap,Ave. Winning Speed",
                       "2,Alma Pruett,Cy Vale,Bo Tarn,Ann Rook,Di Wren,,,,,,,,Cy Vale,,139.4",
                       "2,<b>Mike</b>,Cy Vale,Ann Rook,Bo Tarn,Di Wren,,,,,,,Cy Vale,Ann Rook,20,",
                       "2,Nils Oduya,,,,,,,,,,,,,,"};
}

void TestCommandLine::exportsToStandardOutput() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, lines);
    const ProgramRun run = runTallomo(args, pool_);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QString::fromUtf8(crlf(lines)));
}

void TestCommandLine::exportsToAFileAndNeverWritesThePool() {
    const QMap<QString, QByteArray> before = folderSnapshot(pool_);
    const QString output = dir_->filePath(QStringLiteral("standings.html"));
    const ProgramRun run =
        runTallomo({QStringLiteral("export"), QStringLiteral("standings"),
                    QStringLiteral("--format"), QStringLiteral("html"), QStringLiteral("--output"),
                    output, QStringLiteral("--pool"), pool_},
                   dir_->path());
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.isEmpty());
    const QByteArray html = readBytes(output);
    QVERIFY(html.startsWith("<!DOCTYPE html>"));
    QVERIFY(html.contains("&lt;b&gt;Mike&lt;/b&gt;"));
    QVERIFY(!html.contains("<b>Mike</b>"));
    QCOMPARE(folderSnapshot(pool_), before);
    // Only the output file is new beside the pool: no temporary left behind.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList({"pool", "standings.html"}));
}

void TestCommandLine::failedOutputNamesTheFileAndKeepsTheOldOne() {
    // A folder where the output file should be: the write fails, even for root.
    const QString output = dir_->filePath(QStringLiteral("taken"));
    QVERIFY(QDir().mkdir(output));
    const ProgramRun run = runTallomo(
        {QStringLiteral("export"), QStringLiteral("schedule"), QStringLiteral("--output"), output},
        pool_);
    QCOMPARE(run.status, 1);
    QVERIFY(run.out.isEmpty());
    const QString& err = run.err;
    QVERIFY2(err.startsWith(QStringLiteral("tallomo: cannot write ") + output + QLatin1Char(':')),
             qPrintable(err));
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
    QVERIFY(QFileInfo(output).isDir());
}

void TestCommandLine::interruptedSaveIsLeftForTheWindow_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("allowPending");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("err");
    const QString pending =
        QStringLiteral("tallomo: The last save in this folder was cut short. It is finished the "
                       "next time Tallomo opens the pool for changes; until then some files may "
                       "show their old contents.");
    QTest::newRow("a save cut short: the export fails")
        << "complete" << false << 1
        << QStringList{pending, "tallomo: the last save in POOL was cut short, so its files may "
                                "be half old and half new; open the pool in Tallomo to finish "
                                "it, or add --allow-pending to export the files as they are"};
    QTest::newRow("a save cut short, --allow-pending: the files as they are")
        << "complete" << true << 0 << QStringList{pending};
    const QString unreadable =
        QStringLiteral("tallomo: tallomo-commit.record cannot be read (it is a folder, not a "
                       "file), so Tallomo cannot tell whether the last save was finished. "
                       "Nothing in the folder is changed until that file can be read or is "
                       "removed.");
    QTest::newRow("a record that is a folder: the export fails")
        << "folder" << false << 1
        << QStringList{unreadable, "tallomo: tallomo-commit.record cannot be read (it is a "
                                   "folder, not a file), so the files may be half old and half "
                                   "new; add --allow-pending to export them as they are"};
    QTest::newRow("a record that is a folder, --allow-pending")
        << "folder" << true << 0 << QStringList{unreadable};
}

// A save stopped after its record was complete: start-up of the window
// would finish it; an export only reads, says so on standard error and
// gives nothing unless told to export the files as they are.
void TestCommandLine::interruptedSaveIsLeftForTheWindow() {
    QFETCH(QString, record);
    QFETCH(bool, allowPending);
    QFETCH(int, status);
    QFETCH(QStringList, err);
    writeBytes(QDir(pool_).filePath(QStringLiteral("members.dat") + NewSuffix),
               crlf({"1", "\"Someone Else\"", "0"}));
    if (record == QLatin1String("folder")) {
        QVERIFY(QDir(pool_).mkdir(CommitRecordName));
    } else {
        CommitRecord commit;
        commit.puts << CommitRecord::Put{QStringLiteral("members.dat"), true};
        commit.complete = true;
        writeBytes(QDir(pool_).filePath(CommitRecordName), commitRecordBytes(commit));
    }
    const QMap<QString, QByteArray> before = folderSnapshot(pool_);
    QStringList args{QStringLiteral("export"), QStringLiteral("standings")};
    if (allowPending)
        args << QStringLiteral("--allow-pending");
    const ProgramRun run = runTallomo(args, pool_);
    QCOMPARE(run.status, status);
    QCOMPARE(run.out.contains(QStringLiteral("Alma Pruett")), status == 0);
    QCOMPARE(run.err, err.join(QLatin1Char('\n')).replace(QStringLiteral("POOL"), pool_) +
                          QLatin1Char('\n'));
    QCOMPARE(folderSnapshot(pool_), before);
}

// While a save holds the folder, an export waits and then shows the pool
// as the save left it, never half of it.
void TestCommandLine::exportWaitsForASaveInProgress() {
    const QString schedule = QDir(pool_).filePath(QStringLiteral("schedule.dat"));
    const QByteArray renamed = readBytes(schedule).replace("Harbor 200", "Harbor 250");
    QProcess exporter;
    {
        const FolderLock saving(realFileSystem(), pool_, true, 0);
        QVERIFY(saving);
        exporter.setWorkingDirectory(pool_);
        exporter.start(tallomoExecutable(), {QStringLiteral("export"), QStringLiteral("schedule")});
        QVERIFY(exporter.waitForStarted());
        // The first half of the save, then a pause the export must wait through.
        QVERIFY(QFile::remove(schedule));
        QVERIFY(!exporter.waitForFinished(500));
        writeBytes(schedule, renamed);
    }
    QVERIFY(exporter.waitForFinished(30000));
    QCOMPARE(exporter.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(exporter.readAllStandardError()), QString());
    QVERIFY(exporter.readAllStandardOutput().contains("1,Harbor 250,"));
}

void TestCommandLine::fullStandardOutputFails() {
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    const ProgramRun run = runTallomo({QStringLiteral("export"), QStringLiteral("picks")}, pool_,
                                      QStringLiteral("/dev/full"));
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, QStringLiteral("tallomo: cannot write to standard output\n"));
}

void TestCommandLine::parseArgsReadsBothOptionForms() {
    const cli::ParsedArgs parsed = cli::parseArgs(
        {QStringLiteral("picks"), QStringLiteral("--race=4"), QStringLiteral("--pool"),
         QStringLiteral("a b"), QStringLiteral("--dry-run"), QStringLiteral("file.csv")},
        {QStringLiteral("--race"), QStringLiteral("--pool")}, {QStringLiteral("--dry-run")});
    QVERIFY(parsed.error.isEmpty());
    QCOMPARE(parsed.positional, QStringList({"picks", "file.csv"}));
    QCOMPARE(parsed.options.value(QStringLiteral("--race")), QStringLiteral("4"));
    QCOMPARE(parsed.options.value(QStringLiteral("--pool")), QStringLiteral("a b"));
    QVERIFY(parsed.flags.contains(QStringLiteral("--dry-run")));
    QCOMPARE(cli::parseRaceNumber(QStringLiteral("12")), 11);
    QCOMPARE(cli::parseRaceNumber(QStringLiteral("-1")), -1);

    // In process: the dispatcher writes to the devices it is given.
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    cli::CommandIo io{out, err, pool_};
    QCOMPARE(cli::run({QStringLiteral("export"), QStringLiteral("schedule"),
                       QStringLiteral("--race"), QStringLiteral("3")},
                      io),
             cli::ExitOk);
    QCOMPARE(out.data(), crlf({"Race,Race name,Date", "3,Pine 400,\"Sunday, Mar 3 1996\""}));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
