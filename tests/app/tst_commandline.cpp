// The command line through the real tallomo executable: exit statuses, the
// usage, --help and --version, exports to standard output and to files, and
// a pool that is only read.

#include "app/commandline.h"
#include "core/datafiles.h"
#include "core/filecommit.h"
#include "core/loader.h"
#include "core/poolfolder.h"
#include "serve/picklinkmaker.h"
#include "support/poolbuilder.h"
#include "support/programrun.h"
#include "support/sharepool.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace tallomo;
using namespace tallomo::test;

namespace {
// The text up to the first line break, or the whole text if there is none.
QString firstLine(const QString& text) {
    return text.section(QLatin1Char('\n'), 0, 0);
}
} // namespace

// Most tests run the program as a separate process in or beside a fresh pool and compare its
// status, its two outputs and the files left behind. Qt Test calls a _data function once, then
// init() before each of its rows, so a row may change the pool freely but a _data function must
// not rely on it.
class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void helpAndVersion_data();
    void helpAndVersion();
    void versionAndHelpFollowTheConventions();
    void everyFormTakesTheOptionsItsUsageNames_data();
    void everyFormTakesTheOptionsItsUsageNames();
    void globalOptionsComeBeforeTheCommandToo();
    void outputGoesToWhatItNames_data();
    void outputGoesToWhatItNames();
    void linkToAPoolFileIsRefused();
    void outputToStandardOutputByName_data();
    void outputToStandardOutputByName();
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
    void exportLinksSaysOnlyWhatConcernsTheLinks_data();
    void exportLinksSaysOnlyWhatConcernsTheLinks();
    void parseArgsReadsBothOptionForms();

private:
    // Held by pointer because each call of init() needs a new folder; replacing the object removes
    // the old one.
    std::unique_ptr<QTemporaryDir> dir_;
    // A folder inside dir_ and not dir_ itself, so that tests can put output files beside the pool
    // and see whether anything else turned up there.
    QString pool_;
};

void TestCommandLine::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    pool_ = dir_->filePath(QStringLiteral("pool"));
    QVERIFY(QDir().mkpath(pool_));
    // The expected texts in this file rest on this pool: three members, three races, and results
    // for the first two races.
    writePoolFiles(pool_, *makeSharePool());
}

void TestCommandLine::helpAndVersion_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("first");
    QTest::newRow("--help") << QStringList{"--help"} << "Usage: tallomo [--help | --version]";
    QTest::newRow("-h") << QStringList{"-h"} << "Usage: tallomo [--help | --version]";
    QTest::newRow("--version") << QStringList{"--version"} << "tallomo 1.0";
    QTest::newRow("export --help")
        << QStringList{"export", "--help"}
        << "Usage: tallomo export KIND [--race N] [--format csv|html] [--output FILE] "
           "[--delimiter ,|;|tab] [--decimal-comma] [--allow-pending] [--pool DIR]";
    // Help goes by the first word, so asking for it after "export links" begins with the usage of
    // export as a whole.
    QTest::newRow("export links --help")
        << QStringList{"export", "links", "--help"}
        << "Usage: tallomo export KIND [--race N] [--format csv|html] [--output FILE] "
           "[--delimiter ,|;|tab] [--decimal-comma] [--allow-pending] [--pool DIR]";
    QTest::newRow("serve --help")
        << QStringList{"serve", "--help"}
        << "Usage: tallomo serve [--listen ADDR:PORT] [--close HH:MM] [--cert FILE --key FILE] "
           "[--remind DURATION [--smtp-host HOST] [--smtp-port PORT] [--smtp-tls "
           "starttls|tls|none] [--smtp-user USER] [--smtp-password-file FILE] [--smtp-ca-file "
           "FILE] [--mail-from ADDRESS]] [--pool DIR]";
    QTest::newRow("restore --help") << QStringList{"restore", "--help"}
                                    << "Usage: tallomo restore BACKUP [--dry-run] [--pool DIR]";
    QTest::newRow("import picks --help")
        << QStringList{"import", "picks", "--help"}
        << "Usage: tallomo import picks FILE [--race N] [--ignore-column NAME]... [--allow-raced] "
           "[--dry-run] [--pool DIR]";
}

void TestCommandLine::helpAndVersion() {
    QFETCH(QStringList, args);
    QFETCH(QString, first);
    const ProgramRun run = runTallomo(args, pool_);
    QCOMPARE(run.status, 0);
    QCOMPARE(firstLine(run.out), first);
    // Help that was asked for is ordinary output, so nothing may go to standard error.
    QVERIFY(run.err.isEmpty());
}

// Each row gives the first line of standard error in full; badCommandLines() adds the pointer to
// --help.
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
    // Races count from 1 on the command line, so 0 is refused. The row also covers a value joined
    // with an equals sign.
    QTest::newRow("race zero") << QStringList{"export", "picks", "--race=0"}
                               << "tallomo: --race needs a race number of 1 or more";
    QTest::newRow("race without value")
        << QStringList{"export", "picks", "--race"} << "tallomo: --race needs a value";
    QTest::newRow("unknown format") << QStringList{"export", "standings", "--format", "xlsx"}
                                    << "tallomo: --format is csv or html, not xlsx";
    QTest::newRow("html picks") << QStringList{"export", "picks", "--format", "html"}
                                << "tallomo: only the standings can be exported as html";
    // The option exists, but for restore and import. Each form knows only its own options, so
    // export calls it unknown.
    QTest::newRow("unknown export option")
        << QStringList{"export", "picks", "--dry-run"} << "tallomo: unknown option --dry-run";
    QTest::newRow("option twice") << QStringList{"export", "picks", "--race", "1", "--race", "2"}
                                  << "tallomo: --race given twice";
    // --version and --help stand alone: a word after them is an error, even the name of a real
    // command as in the next row.
    QTest::newRow("--version with more")
        << QStringList{"--version", "extra"} << "tallomo: unexpected argument extra";
    QTest::newRow("--help with more")
        << QStringList{"--help", "export"} << "tallomo: unexpected argument export";
    QTest::newRow("export --help with more")
        << QStringList{"export", "--help", "picks"} << "tallomo: unexpected argument picks";
    QTest::newRow("unknown option after the KIND")
        << QStringList{"export", "picks", "--colour"} << "tallomo: unknown option --colour";
    // After -- nothing is read as an option. "picks" is already the KIND, so --race is an argument
    // too many and not an option without its value.
    QTest::newRow("after --, an option is an argument")
        << QStringList{"export", "picks", "--", "--race"} << "tallomo: unexpected argument --race";
    QTest::newRow("export links with more")
        << QStringList{"export", "links", "extra"} << "tallomo: unexpected argument extra";
    // "export links" is a form of its own: it refuses --race although the other exports take it.
    QTest::newRow("export links with an export option")
        << QStringList{"export", "links", "--race", "2"} << "tallomo: unknown option --race";
    QTest::newRow("serve with an import option")
        << QStringList{"serve", "--dry-run"} << "tallomo: unknown option --dry-run";
    // The option was given as two words, but the message shows it joined to its value.
    QTest::newRow("--pool before --version")
        << QStringList{"--pool", ".", "--version"} << "tallomo: unexpected argument --pool=.";
    // An option before the command counts together with those after it, so the same value in both
    // places is still given twice.
    QTest::newRow("--pool before and after the command")
        << QStringList{"--pool", ".", "export", "picks", "--pool", "."}
        << "tallomo: --pool given twice";
    QTest::newRow("--pool without a value")
        << QStringList{"--pool"} << "tallomo: --pool needs a value";
    QTest::newRow("--pool and no command")
        << QStringList{"--pool", "."} << "tallomo: no command given";
    QTest::newRow("unknown delimiter") << QStringList{"export", "picks", "--delimiter", "|"}
                                       << "tallomo: --delimiter is , or ; or tab, not |";
    // The delimiter itself is a valid one; it is refused because html has no use for it.
    QTest::newRow("delimiter for html")
        << QStringList{"export", "standings", "--format", "html", "--delimiter", ";"}
        << "tallomo: --delimiter and --decimal-comma are for csv";
    // An empty value after the equals sign is not a missing one, so it has its own message, which
    // also tells how to name standard output.
    QTest::newRow("empty output") << QStringList{"export", "picks", "--output="}
                                  << "tallomo: --output needs a file name (- for standard output)";
}

void TestCommandLine::badCommandLines() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const ProgramRun run = runTallomo(args, pool_);
    // Status 2 marks a wrong command line; a right one that cannot be carried out gives 1.
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.isEmpty());
    // One line that says what is wrong and where help is, not the whole usage.
    QCOMPARE(run.err, message + QStringLiteral("\nTry 'tallomo --help' for more information.\n"));
}

// These command lines are well formed but ask for what the pool or the file system cannot give.
// POOL and TOP stand for the pool folder and the folder around it, whose paths change from run to
// run.
void TestCommandLine::exportsThatTheDataCannotGive_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // Only races 1 and 2 have results, so race 3 is in the schedule but can have no standings.
    QTest::newRow("standings as of a race without results")
        << QStringList{"export", "standings", "--race", "3"}
        << "tallomo: race 3 has no results yet";
    QTest::newRow("results of a race past the schedule")
        << QStringList{"export", "results", "--race", "9"}
        << "tallomo: there is no race 9; the schedule has 3 races";
    // The relative name is taken from the folder the program runs in, which is the pool, hence
    // POOL/nowhere.
    QTest::newRow("missing pool folder") << QStringList{"export", "schedule", "--pool", "nowhere"}
                                         << "tallomo: no pool folder POOL/nowhere";
    QTest::newRow("output over a data file of the pool")
        << QStringList{"export", "schedule", "--output", "members.dat"}
        << "tallomo: POOL/members.dat is one of the pool's own files; export to another file";
    // The way out of the pool and back in is resolved before the names are compared, so it does
    // not hide that the target is a pool file.
    QTest::newRow("output over a prediction file, any case")
        << QStringList{"export", "picks", "--output", "../pool/00000001.prd"}
        << "tallomo: POOL/00000001.prd is one of the pool's own files; export to another file";
    // The folder above the pool holds nothing but the pool's own folder.
    QTest::newRow("folder without a pool") << QStringList{"export", "schedule", "--pool", ".."}
                                           << "tallomo: TOP holds no Tallomo pool";
}

void TestCommandLine::exportsThatTheDataCannotGive() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const QMap<QString, QByteArray> before = folderSnapshot(pool_);
    const ProgramRun run = runTallomo(args, pool_);
    // Compared before the status and the message, so that a changed pool is reported first,
    // whatever else went wrong.
    QCOMPARE(folderSnapshot(pool_), before);
    QCOMPARE(run.status, 1);
    QVERIFY(run.out.isEmpty());
    // Folders are named in full, resolved from the folder the command ran in.
    QString expected = message;
    // The program prints full paths even where the command line had relative ones, so the
    // placeholders become full paths.
    expected.replace(QStringLiteral("POOL"), pool_).replace(QStringLiteral("TOP"), dir_->path());
    QCOMPARE(run.err, expected + QLatin1Char('\n'));
}

// The expected lines are given without line ends; crlf() supplies them before the whole output is
// compared.
void TestCommandLine::exportsToStandardOutput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("lines");
    // Mike leads with 155 + 350 = 505 over Alma Pruett's 285 + 175 = 460. The speed difference is
    // not added up over the races: Nils Oduya has 140 here and 150 as of race 1. The second race's
    // name contains a comma and is therefore quoted.
    QTest::newRow("standings by default as of the last race with results")
        << QStringList{"export", "standings"}
        << QStringList{"Place,Member,Total,Speed difference,Harbor 200,\"Mesa, Night 300\"",
                       "1,<b>Mike</b>,505,140,155,350", "2,Alma Pruett,460,1,285,175",
                       "3,Nils Oduya,100,140,100,0"};
    // Races after the one asked for add neither points nor a column. Without race 2 the order
    // changes: Alma Pruett's 285 is ahead of Mike's 155.
    QTest::newRow("standings as of race 1")
        << QStringList{"export", "standings", "--race", "1", "--format", "csv"}
        << QStringList{"Place,Member,Total,Speed difference,Harbor 200", "1,Alma Pruett,285,0,285",
                       "2,<b>Mike</b>,155,2,155", "3,Nils Oduya,100,150,100"};
    // The date is quoted because the text has a comma in it; the ISO form needs no quotes.
    QTest::newRow("schedule") << QStringList{"export", "schedule"}
                              << QStringList{
                                     "Race,Race name,Date,Date (ISO)",
                                     "1,Harbor 200,\"Sunday, Feb 18 1996\",1996-02-18",
                                     "2,\"Mesa, Night 300\",\"Sunday, Feb 25 1996\",1996-02-25",
                                     "3,Pine 400,\"Sunday, Mar 3 1996\",1996-03-03"};
    // Only four places are filled. The seven commas after Di Wren make six empty fields, 5th to
    // 10th, so that the leaders stay under their own headings.
    QTest::newRow("results of race 1")
        << QStringList{"export", "results", "--race=1"}
        << QStringList{"Race,Race name,Date,Date (ISO),1st,2nd,3rd,4th,5th,6th,7th,8th,9th,10th,"
                       "Half Way Leader,Race Lap Leader,Cars In Lead Lap,Ave. Winning Speed",
                       "1,Harbor 200,\"Sunday, Feb 18 1996\",1996-02-18,Ann Rook,Bo Tarn,Cy "
                       "Vale,Di Wren,,,,"
                       ",,,Bo Tarn,Ann Rook,12,150.5"};
    // Missing picks keep their fields. Alma Pruett has seven empty ones after Di Wren, 5th to 10th
    // and the half way leader, and another before 139.4. A member with no picks at all still gets
    // a row, with 14 empty fields.
    QTest::newRow("picks of race 2")
        << QStringList{"export", "picks", "--race", "2"}
        << QStringList{"Race,Member,1st,2nd,3rd,4th,5th,6th,7th,8th,9th,10th,"
                       "Half Way Leader,Race Lap Leader,Cars In Lead Lap,Ave. Winning Speed",
                       "2,Alma Pruett,Cy Vale,Bo Tarn,Ann Rook,Di Wren,,,,,,,,Cy Vale,,139.4",
                       "2,<b>Mike</b>,Cy Vale,Ann Rook,Bo Tarn,Di Wren,,,,,,,Cy Vale,Ann Rook,20,",
                       "2,Nils Oduya,,,,,,,,,,,,,,"};
    // With a semicolon as the delimiter the texts are quoted whether they need it or not, except
    // the first heading, while numbers and ISO dates stay bare. 150,5 needs no quotes because the
    // comma does not separate fields here.
    QTest::newRow("results for a decimal-comma spreadsheet")
        << QStringList{"export", "results", "--race=1", "--delimiter", ";", "--decimal-comma"}
        << QStringList{
               "Race;\"Race name\";\"Date\";\"Date (ISO)\";\"1st\";\"2nd\";\"3rd\";"
               "\"4th\";\"5th\";\"6th\";\"7th\";\"8th\";\"9th\";\"10th\";"
               "\"Half Way Leader\";\"Race Lap Leader\";\"Cars In Lead Lap\";"
               "\"Ave. Winning Speed\"",
               "1;\"Harbor 200\";\"Sunday, Feb 18 1996\";1996-02-18;\"Ann Rook\";"
               "\"Bo Tarn\";\"Cy Vale\";\"Di Wren\";;;;;;;\"Bo Tarn\";\"Ann Rook\";12;150,5"};
    // Commas are ordinary characters between tabs, so neither the race name nor the date is
    // quoted. The row also shows that --race cuts the schedule down to one race.
    QTest::newRow("schedule with tabs")
        << QStringList{"export", "schedule", "--race", "2", "--delimiter=tab"}
        << QStringList{"Race\tRace name\tDate\tDate (ISO)",
                       "2\tMesa, Night 300\tSunday, Feb 25 1996\t1996-02-25"};
    // The comma is both the delimiter and the decimal sign here, so 139,4 has to be quoted or it
    // would read as two fields. The whole number 20 stays bare.
    QTest::newRow("a comma delimiter with a decimal comma quotes the number")
        << QStringList{"export", "picks", "--race", "2", "--decimal-comma", "--output", "-"}
        << QStringList{"Race,Member,1st,2nd,3rd,4th,5th,6th,7th,8th,9th,10th,"
                       "Half Way Leader,Race Lap Leader,Cars In Lead Lap,Ave. Winning Speed",
                       "2,Alma Pruett,Cy Vale,Bo Tarn,Ann Rook,Di Wren,,,,,,,,Cy Vale,,\"139,4\"",
                       "2,<b>Mike</b>,Cy Vale,Ann Rook,Bo Tarn,Di Wren,,,,,,,Cy Vale,Ann Rook,20,",
                       "2,Nils Oduya,,,,,,,,,,,,,,"};
}

void TestCommandLine::exportsToStandardOutput() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, lines);
    const ProgramRun run = runTallomo(args, pool_);
    // Checked before the status, so that a failing run shows its own message in the test log.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QString::fromUtf8(crlf(lines)));
}

void TestCommandLine::exportsToAFileAndNeverWritesThePool() {
    const QMap<QString, QByteArray> before = folderSnapshot(pool_);
    const QString output = dir_->filePath(QStringLiteral("standings.html"));
    // Run from the folder above with --pool, so the pool is found by the option and not by the
    // folder the program starts in.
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
    // The member's name contains markup on purpose: it must reach the page as text, escaped, and
    // not as a tag. The csv exports give the same name unchanged.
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
    // Only the part up to the colon is compared; the reason after it is left open, and the next
    // check holds the message to one line.
    QVERIFY2(err.startsWith(QStringLiteral("tallomo: cannot write ") + output + QLatin1Char(':')),
             qPrintable(err));
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
    // What stood under the output's name is still there: the failed export did not remove the
    // folder to make room.
    QVERIFY(QFileInfo(output).isDir());
}

// Each row lists the expected lines of standard error. The first comes whether or not
// --allow-pending is given; the second, which names that option as the way on, comes only when the
// export refuses.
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
    // The option changes whether the files are exported, not whether the user is told: the first
    // line still comes, with status 0.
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
    // The new contents of members.dat as the save left them beside the old file. They name someone
    // else, so that the output tells which of the two files was read.
    writeBytes(QDir(pool_).filePath(QStringLiteral("members.dat") + NewSuffix),
               crlf({"1", "\"Someone Else\"", "0"}));
    if (record == QLatin1String("folder")) {
        // A folder under the record's name cannot be read as a file by any user, root included, so
        // the row does not depend on file permissions.
        QVERIFY(QDir(pool_).mkdir(CommitRecordName));
    } else {
        CommitRecord commit;
        commit.puts << CommitRecord::Put{QStringLiteral("members.dat"), true};
        // Marked complete although nothing has been put in place yet: this is the state of a save
        // that stopped between the two steps.
        commit.complete = true;
        writeBytes(QDir(pool_).filePath(CommitRecordName), commitRecordBytes(commit));
    }
    const QMap<QString, QByteArray> before = folderSnapshot(pool_);
    QStringList args{QStringLiteral("export"), QStringLiteral("standings")};
    if (allowPending)
        args << QStringLiteral("--allow-pending");
    const ProgramRun run = runTallomo(args, pool_);
    QCOMPARE(run.status, status);
    // Tests both directions: the old member list is exported when the status is 0, and none of it
    // gets out when the export refuses.
    QCOMPARE(run.out.contains(QStringLiteral("Alma Pruett")), status == 0);
    QCOMPARE(run.err, err.join(QLatin1Char('\n')).replace(QStringLiteral("POOL"), pool_) +
                          QLatin1Char('\n'));
    // The record and the new file must still be there unchanged: the export neither finishes the
    // save nor tidies up after it.
    QCOMPARE(folderSnapshot(pool_), before);
}

// While a save holds the folder, an export waits and then shows the pool
// as the save left it, never half of it.
void TestCommandLine::exportWaitsForASaveInProgress() {
    const QString schedule = QDir(pool_).filePath(QStringLiteral("schedule.dat"));
    // Read before the save begins, because the test removes the file halfway through it.
    const QByteArray renamed = readBytes(schedule).replace("Harbor 200", "Harbor 250");
    // Declared outside the block so that the process outlives the lock: it starts while the folder
    // is held and finishes after it is released.
    QProcess exporter;
    {
        // Taken before the program starts; otherwise the export could read the pool before there
        // was a save to wait for. It is released at the end of the block.
        const FolderLock saving(realFileSystem(), pool_, true, 0);
        QVERIFY(saving);
        exporter.setWorkingDirectory(pool_);
        exporter.start(tallomoExecutable(), {QStringLiteral("export"), QStringLiteral("schedule")});
        QVERIFY(exporter.waitForStarted());
        // The first half of the save, then a pause the export must wait through.
        QVERIFY(QFile::remove(schedule));
        // Running into the time-out is the result wanted here: after half a second the export must
        // still be waiting, although schedule.dat is gone.
        QVERIFY(!exporter.waitForFinished(500));
        writeBytes(schedule, renamed);
    }
    // The lock has been released by now. The limit is generous for slow machines and is reached
    // only if the export hangs.
    QVERIFY(exporter.waitForFinished(30000));
    QCOMPARE(exporter.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(exporter.readAllStandardError()), QString());
    // The new race name shows that the file was read after the save had written it, not before.
    QVERIFY(exporter.readAllStandardOutput().contains("1,Harbor 250,"));
}

void TestCommandLine::fullStandardOutputFails() {
    // On Linux each write to this device fails as if the disk were full, which tests the error
    // path without filling a disk.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    const ProgramRun run = runTallomo({QStringLiteral("export"), QStringLiteral("picks")}, pool_,
                                      QStringLiteral("/dev/full"));
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, QStringLiteral("tallomo: cannot write to standard output\n"));
}

void TestCommandLine::versionAndHelpFollowTheConventions() {
    const ProgramRun version = runTallomo({QStringLiteral("--version")}, pool_);
    QCOMPARE(version.status, 0);
    // The lines are read with value(), which gives an empty string past the end, so output that is
    // too short fails a check instead of stopping the program.
    const QStringList lines = version.out.split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("tallomo 1.0"));
    QVERIFY2(lines.value(1).startsWith(QStringLiteral("Copyright (C) ")), qPrintable(version.out));
    QVERIFY2(
        lines.value(2).startsWith(QStringLiteral("License GPLv3+: GNU GPL version 3 or later")),
        qPrintable(version.out));
    QVERIFY(version.out.endsWith(QLatin1Char('\n')));

    const ProgramRun help = runTallomo({QStringLiteral("--help")}, pool_);
    QCOMPARE(help.status, 0);
    // Trimmed first, so that the last entry is the last line of text and not the empty piece after
    // the final line break.
    const QStringList helpLines = help.out.trimmed().split(QLatin1Char('\n'));
    QVERIFY2(
        helpLines.value(helpLines.size() - 2).startsWith(QStringLiteral("Report problems at <")),
        qPrintable(help.out));
    QVERIFY2(helpLines.last().startsWith(QStringLiteral("Tallomo home page: <")),
             qPrintable(help.out));
    // One option a line under "Options:", each option named once, the
    // command's usage naming only options that are listed.
    const qsizetype start = helpLines.indexOf(QStringLiteral("Options:"));
    QVERIFY(start > 0);
    QStringList listed;
    // The list of options ends at the first empty line or at the end of the text.
    for (qsizetype i = start + 1; i < helpLines.size() && !helpLines[i].isEmpty(); ++i) {
        QVERIFY2(helpLines[i].startsWith(QStringLiteral("  --")), qPrintable(helpLines[i]));
        // Skips the two spaces of indent and keeps the text up to the next space: "  --race N"
        // gives "--race".
        listed << helpLines[i].mid(2).section(QLatin1Char(' '), 0, 0);
    }
    // The usage texts come from the command table linked into this test, the option list from the
    // program's output, so the two are checked against each other.
    for (const cli::Command& command : cli::commands()) {
        // Splits at brackets as well as spaces, so "[--race N]" gives "--race" and "N", and the
        // option can be looked up as it stands.
        const QStringList words = command.usage.split(
            QRegularExpression(QStringLiteral("[\\s\\[\\]]+")), Qt::SkipEmptyParts);
        for (const QString& word : words)
            if (word.startsWith(QStringLiteral("--")))
                QVERIFY2(listed.contains(word), qPrintable(word));
    }
}

// Each usage line of --help ("export links [--base-url URL] ...") against
// every option the program lists: the form takes exactly the options its
// line names, and its command's own --help explains each of them.
void TestCommandLine::everyFormTakesTheOptionsItsUsageNames_data() {
    QTest::addColumn<QStringList>("form");
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("commandHelp");
    // Its own folder, because this function runs before init() has made a pool for the test. Help
    // needs no pool.
    QTemporaryDir empty;
    const QStringList help =
        runTallomo({QStringLiteral("--help")}, empty.path()).out.split(QLatin1Char('\n'));
    QStringList options;
    const qsizetype start = help.indexOf(QStringLiteral("Options:"));
    QVERIFY(start > 0);
    for (qsizetype i = start + 1; i < help.size() && !help[i].isEmpty(); ++i) {
        const QString option = help[i].mid(2).section(QLatin1Char(' '), 0, 0);
        // These two are left out because the commands' usage lines do not name them, so the
        // comparison would not fit them.
        if (option != QStringLiteral("--help") && option != QStringLiteral("--version"))
            options << option;
    }
    // Guards the test itself: if the help changed its layout and few options were found, there
    // would be hardly any rows and the test would pass without testing much.
    QVERIFY(options.size() >= 15);
    // Matches the first usage line, which starts with "Usage:", and the ones indented below it,
    // and captures what follows the program's name.
    static const QRegularExpression usage(QStringLiteral(R"(^(?:Usage:)?\s+tallomo (.*)$)"));
    static const QRegularExpression named(QStringLiteral(R"(--[a-z-]+)"));
    int forms = 0;
    for (const QString& line : help) {
        const QRegularExpressionMatch match = usage.match(line);
        // The line for --help and --version starts with a bracket and not with a command, so it is
        // no form to test.
        if (!match.hasMatch() || match.captured(1).startsWith(QLatin1Char('[')))
            continue;
        ++forms;
        // The command words: up to the first placeholder or option.
        QStringList form;
        // "import picks FILE" gives the words import and picks, "restore BACKUP" just restore: a
        // placeholder in capitals or a bracket ends the form.
        for (const QString& word : match.captured(1).split(QLatin1Char(' '))) {
            if (!QRegularExpression(QStringLiteral("^[a-z]+$")).match(word).hasMatch())
                break;
            form << word;
        }
        QSet<QString> names;
        for (auto it = named.globalMatch(match.captured(1)); it.hasNext();)
            names.insert(it.next().captured(0));
        // Help is asked for by the first word alone, so "export links" is checked against the help
        // of export.
        const QString commandHelp =
            runTallomo({form.first(), QStringLiteral("--help")}, empty.path()).out;
        // One row for each pair of form and option, so the options a form must refuse are tested
        // as well as those it takes.
        for (const QString& option : std::as_const(options))
            QTest::addRow("%s %s", qPrintable(form.join(' ')), qPrintable(option))
                << form << option << names.contains(option) << commandHelp;
    }
    // A form added to the help has to be counted here. The number also shows that the pattern
    // above has not missed a usage line.
    QCOMPARE(forms, 9);
}

void TestCommandLine::everyFormTakesTheOptionsItsUsageNames() {
    QFETCH(QStringList, form);
    QFETCH(QString, option);
    QFETCH(bool, named);
    QFETCH(QString, commandHelp);
    // In a folder without a pool, so that nothing runs past its checks.
    QTemporaryDir empty;
    // The options listed here take no value; the others get one that is mostly nonsense, which is
    // enough to see whether the option is known. A new option without a value has to be added to
    // the list.
    const QString value = option == QStringLiteral("--decimal-comma") ||
                                  option == QStringLiteral("--allow-pending") ||
                                  option == QStringLiteral("--allow-raced") ||
                                  option == QStringLiteral("--dry-run")
                              ? QString()
                              : QStringLiteral("=nowhere-x");
    const ProgramRun run = runTallomo(form + QStringList{option + value}, empty.path());
    // Arguments the form needs are not given, so an option it does not know must be reported
    // before the missing argument: "export --dry-run" has to complain of --dry-run and not of the
    // KIND.
    const bool refused = run.err.startsWith(QStringLiteral("tallomo: unknown option ") + option);
    // Exactly one of the two must hold: a named option is not called unknown, and one that is not
    // named is.
    QVERIFY2(refused != named, qPrintable(run.err));
    // No row may succeed: there is no pool to work on, even when the option itself is accepted.
    QVERIFY(run.status == 1 || run.status == 2);
    if (named)
        QVERIFY2(commandHelp.contains(QStringLiteral("\n  ") + option + QLatin1Char(' ')),
                 qPrintable(commandHelp));
}

void TestCommandLine::globalOptionsComeBeforeTheCommandToo() {
    // The usual order serves as the reference. Both this run and those in the loop start outside
    // the pool, so the standings can only come from what --pool names.
    const ProgramRun after = runTallomo(
        {QStringLiteral("export"), QStringLiteral("standings"), QStringLiteral("--pool"), pool_},
        dir_->path());
    QCOMPARE(after.status, 0);
    for (const QStringList& args :
         {QStringList{QStringLiteral("--pool"), pool_, QStringLiteral("export"),
                      QStringLiteral("standings")},
          QStringList{QStringLiteral("--pool=") + pool_, QStringLiteral("export"),
                      QStringLiteral("standings")}}) {
        const ProgramRun before = runTallomo(args, dir_->path());
        QCOMPARE(before.err, QString());
        QCOMPARE(before.status, 0);
        QCOMPARE(before.out, after.out);
    }
    // A command of two words after the option. Status 1 and a message about the file, which does
    // not exist, show that the command line was accepted and the import got as far as reading.
    const ProgramRun import = runTallomo({QStringLiteral("--pool"), pool_, QStringLiteral("import"),
                                          QStringLiteral("picks"), QStringLiteral("missing.csv"),
                                          QStringLiteral("--dry-run")},
                                         dir_->path());
    QCOMPARE(import.status, 1);
    QVERIFY2(import.err.startsWith(QStringLiteral("tallomo: cannot read ") + dir_->path()),
             qPrintable(import.err));
}

// OUT stands for the full path of the output. In each row that path already names something other
// than an ordinary file, and it must still be the same thing afterwards.
void TestCommandLine::outputGoesToWhatItNames_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("a FIFO is written, not replaced") << "fifo" << 0 << "";
    QTest::newRow("a null device takes it and stays") << "null" << 0 << "";
    QTest::newRow("a full device fails and stays")
        << "full" << 1 << "tallomo: cannot write OUT: No space left on device";
    QTest::newRow("a folder is refused")
        << "folder" << 1 << "tallomo: cannot write OUT: it is a folder";
    QTest::newRow("a link to a file replaces the file, the link stays") << "link" << 0 << "";
    QTest::newRow("a link to nothing yet makes its target") << "dangling" << 0 << "";
}

// The node the export is written to, made inside the test's own folder: the
// machine's own /dev is never touched.
void TestCommandLine::outputGoesToWhatItNames() {
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, error);
    const QString out = dir_->filePath(QStringLiteral("out"));
    const QString target = dir_->filePath(QStringLiteral("target.csv"));
    // The POSIX calls below take bytes, so the name is converted as Qt does for the file system.
    const QByteArray outName = QFile::encodeName(out);
    if (kind == QStringLiteral("null") || kind == QStringLiteral("full")) {
        if (::geteuid() != 0)
            QSKIP("device nodes can only be made by root; the FIFO rows cover writing in place");
        // On Linux, major number 1 with minor 3 is the null device and with minor 7 the full one.
        const dev_t device = makedev(1, kind == QStringLiteral("null") ? 3 : 7);
        QVERIFY2(::mknod(outName.constData(), S_IFCHR | 0666, device) == 0, std::strerror(errno));
    } else if (kind == QStringLiteral("fifo")) {
        QVERIFY(::mkfifo(outName.constData(), 0600) == 0);
    } else if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkdir(out));
    } else {
        if (kind == QStringLiteral("link"))
            writeBytes(target, "old\r\n");
        // The link's text is relative and so resolves in the link's own folder. In the "link" row
        // the target already has old contents; in the "dangling" row it does not exist yet.
        QVERIFY(QFile::link(QStringLiteral("target.csv"), out));
    }
    // A reader waits on the FIFO, as a pipeline would; the export fits its buffer.
    int reader = -1;
    if (kind == QStringLiteral("fifo")) {
        // Without O_NONBLOCK this open would wait for a writer, which starts only further down,
        // and the test would hang. An open reader in turn lets the program open the FIFO for
        // writing at once.
        reader = ::open(outName.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
    }
    struct stat before {};
    // lstat() looks at a link itself and not at what it leads to, which is what has to stay the
    // same here.
    QCOMPARE(::lstat(outName.constData(), &before), 0);

    const ProgramRun run = runTallomo(
        {QStringLiteral("export"), QStringLiteral("schedule"), QStringLiteral("--output"), out},
        pool_);
    QCOMPARE(run.status, status);
    QCOMPARE(run.err, error.isEmpty()
                          ? QString()
                          : QString(error).replace(QStringLiteral("OUT"), out) + QLatin1Char('\n'));
    QVERIFY(run.out.isEmpty());

    // The name still holds what it held: the same node, never renamed over.
    struct stat after {};
    QCOMPARE(::lstat(outName.constData(), &after), 0);
    // A file renamed over the name would bring another inode with it, so an equal number shows
    // that the node was written through and not replaced.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    // A plain export to standard output is the reference for what should have arrived.
    const QByteArray schedule =
        runTallomo({QStringLiteral("export"), QStringLiteral("schedule")}, pool_).out.toUtf8();
    if (reader >= 0) {
        // The program has ended, but what it wrote stays in the FIFO as long as the reader is
        // open. A failed read counts as nothing received and so fails the comparison.
        QByteArray got(65536, '\0');
        const ssize_t n = ::read(reader, got.data(), static_cast<size_t>(got.size()));
        ::close(reader);
        QCOMPARE(got.left(n < 0 ? 0 : n), schedule);
    }
    // For a link the data must have arrived in the file it leads to, replacing the old contents or
    // making the file.
    if (kind == QStringLiteral("link") || kind == QStringLiteral("dangling"))
        QCOMPARE(readBytes(target), schedule);
    // Nothing else appears beside it: no temporary left, no file named after it.
    QStringList expected{QStringLiteral("out"), QStringLiteral("pool")};
    if (kind == QStringLiteral("link") || kind == QStringLiteral("dangling"))
        expected << QStringLiteral("target.csv");
    // QDir::System is needed to list FIFOs, devices and links that lead nowhere; without it "out"
    // would be missing in some rows.
    QCOMPARE(QDir(dir_->path())
                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System),
             expected);
}

// A link elsewhere that leads to one of the pool's files is refused like the file itself.
void TestCommandLine::linkToAPoolFileIsRefused() {
    const QString link = dir_->filePath(QStringLiteral("innocent.csv"));
    QVERIFY(QFile::link(QDir(pool_).filePath(QStringLiteral("members.dat")), link));
    const QMap<QString, QByteArray> before = folderSnapshot(pool_);
    const ProgramRun run = runTallomo(
        {QStringLiteral("export"), QStringLiteral("schedule"), QStringLiteral("--output"), link},
        pool_);
    QCOMPARE(run.status, 1);
    // The message names the link as the user gave it, not the pool file behind it.
    QCOMPARE(run.err,
             QStringLiteral("tallomo: %1 is one of the pool's own files; export to another file\n")
                 .arg(link));
    QCOMPARE(folderSnapshot(pool_), before);
}

// The program may find a pipe or a regular file as its standard output, and both names for it must
// work with either.
void TestCommandLine::outputToStandardOutputByName_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("toFile");
    QTest::newRow("- into a pipe") << "-" << false;
    QTest::newRow("/dev/stdout into a pipe") << "/dev/stdout" << false;
    QTest::newRow("- into a file") << "-" << true;
    QTest::newRow("/dev/stdout into a file") << "/dev/stdout" << true;
}

void TestCommandLine::outputToStandardOutputByName() {
    QFETCH(QString, output);
    QFETCH(bool, toFile);
    const QByteArray schedule =
        runTallomo({QStringLiteral("export"), QStringLiteral("schedule")}, pool_).out.toUtf8();
    const QString file = dir_->filePath(QStringLiteral("captured.csv"));
    // The last argument sends the program's standard output to a file; an empty one leaves it to
    // be captured in run.out.
    const ProgramRun run = runTallomo(
        {QStringLiteral("export"), QStringLiteral("schedule"), QStringLiteral("--output"), output},
        pool_, toFile ? file : QString());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(toFile ? readBytes(file) : run.out.toUtf8(), schedule);
    // The dash must not be taken for a file name, which would have put a file into the pool, the
    // folder the program ran in.
    QVERIFY(!QFileInfo::exists(QDir(pool_).filePath(QStringLiteral("-"))));
}

void TestCommandLine::exportLinksSaysOnlyWhatConcernsTheLinks_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err");
    // The address comes from a block reserved for documentation. It is only written into the
    // links, and being no address of this machine it brings no warning.
    QTest::newRow("links to a network address")
        << QStringList{"--base-url", "http://192.0.2.7:9000"} << QString();
    QTest::newRow("links to this machine's own address")
        << QStringList{} // the page was never started elsewhere: 127.0.0.1
        << "tallomo: warning: 127.0.0.1 is this machine's own address: other machines cannot "
           "open links to it.\n";
}

// A member without a prediction file is the window's business, not the
// links': the export says nothing of it, only when the links open nowhere
// but here.
void TestCommandLine::exportLinksSaysOnlyWhatConcernsTheLinks() {
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    {
        // Makes the links beforehand, in this process, so that the export finds them there. The
        // block ends before the program starts, and the PoolFolder with it.
        PoolFolder folder(pool_);
        auto pool = std::make_unique<PoolData>();
        // Takes whatever the load has to report and keeps it out of the test's output.
        SilentLoadObserver silent;
        loadPool(folder, *pool, silent);
        PickLinks links;
        QVERIFY(ensurePickLinks(folder, *pool, links).ok);
    }
    // Removed only after the links are made, so that the program, and not the preparation above,
    // is the one to meet the missing file.
    QVERIFY(QFile::remove(QDir(pool_).filePath(memberFileName(1))));
    const ProgramRun run =
        runTallomo(QStringList{QStringLiteral("export"), QStringLiteral("links")} + args, pool_);
    QCOMPARE(run.err, err);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.startsWith(QStringLiteral("Member,Link\r\n")), qPrintable(run.out));
}

void TestCommandLine::parseArgsReadsBothOptionForms() {
    // The second argument lists the options that take a value, the third those that do not.
    // Without that difference the parser could not tell that "a b" belongs to --pool while
    // file.csv after --dry-run is an argument of its own.
    const cli::ParsedArgs parsed = cli::parseArgs(
        {QStringLiteral("picks"), QStringLiteral("--race=4"), QStringLiteral("--pool"),
         QStringLiteral("a b"), QStringLiteral("--dry-run"), QStringLiteral("file.csv")},
        {QStringLiteral("--race"), QStringLiteral("--pool")}, {QStringLiteral("--dry-run")});
    QVERIFY(parsed.error.isEmpty());
    // Arguments keep their order, however many options stand between them.
    QCOMPARE(parsed.positional, QStringList({"picks", "file.csv"}));
    QCOMPARE(parsed.options.value(QStringLiteral("--race")), QStringLiteral("4"));
    QCOMPARE(parsed.options.value(QStringLiteral("--pool")), QStringLiteral("a b"));
    QVERIFY(parsed.flags.contains(QStringLiteral("--dry-run")));
    // Turns the number a user types into an index from 0: "12" gives 11.
    QCOMPARE(cli::parseRaceNumber(QStringLiteral("12")), 11);
    // Here -1 means that the text is no race number; it is not the input handed back, nor the
    // input less one, which would be -2.
    QCOMPARE(cli::parseRaceNumber(QStringLiteral("-1")), -1);

    // In process: the dispatcher writes to the devices it is given.
    QBuffer out, err;
    // A QBuffer takes no data until it is opened for writing, so both must be open before the
    // command runs.
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    // The folder is passed in along with the two devices, so the command finds the pool without a
    // change of this process's current folder.
    cli::CommandIo io{out, err, pool_};
    QCOMPARE(cli::run({QStringLiteral("export"), QStringLiteral("schedule"),
                       QStringLiteral("--race"), QStringLiteral("3")},
                      io),
             cli::ExitOk);
    // With --race 3 the schedule has its heading and that one race. The buffer holds the raw
    // bytes, CRLF line ends included.
    QCOMPARE(out.data(), crlf({"Race,Race name,Date,Date (ISO)",
                               "3,Pine 400,\"Sunday, Mar 3 1996\",1996-03-03"}));
}

// Uses a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
