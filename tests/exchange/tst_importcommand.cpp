// tallomo import picks and tallomo export entry-template through the real
// executable: exit statuses, the lines printed, and what is stored.

#include "core/loader.h"
#include "core/poollock.h"
#include "importfixture.h"
#include "support/programrun.h"
#include "support/sharepool.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Runs the tallomo program as a separate process and compares its exit status, its two output
// streams and the pool folder with what is expected. Each test builds its own pool, snapshots the
// folder where nothing may change, runs the command and compares again. Status 2 stands for a
// command line that cannot be understood, 1 for one that was understood but refused, 0 for
// success. Where an import must have stored something, the pool is loaded afresh from disk, so the
// check covers the files written and not any state held in the test. Bad command lines, bad picks
// files and ways to name the input are tables of rows, while the other tests are written as
// sequences of runs.
std::unique_ptr<PoolData> reload(const QString& dir) {
    auto pool = std::make_unique<PoolData>();
    SilentLoadObserver silent;
    loadPool(dir, *pool, silent);
    return pool;
}

// Valid input for race 1, shared by several tests. Ada gives a winner and 9 cars but no speed;
// Cleo gives two drivers and a speed but no cars. The second row names its drivers loosely on
// purpose, "zoe avila" in lower case and "Okonkwo" by surname alone, so a successful import also
// shows that such names are matched. The fixture's third member, Benno Strack, has no row.
const QByteArray TwoMembers = exportHeader() +
                              "1,Ada Quill,Ike Dubecq,,,,,,,,,,,,9,\r\n"
                              "1,Cleo Varga,zoe avila,Okonkwo,,,,,,,,,,,,150.5\r\n";

} // namespace

// Qt Test pairs a slot with the table in the slot of the same name plus "_data" and runs it once
// per row. The tests share no members, so they pass or fail independently of their order.
class TestImportCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The texts must match the program's messages exactly. The column holds the first line only,
    // because the second is the same for every row and is added in the test.
    void badCommandLines_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("nothing to import")
            << QStringList{"import"} << "tallomo: import needs what to import (picks or addresses)";
        QTest::newRow("unknown kind")
            << QStringList{"import", "results", "f.csv"} << "tallomo: unknown import results";
        QTest::newRow("no file") << QStringList{"import", "picks"}
                                 << "tallomo: import picks needs a FILE";
        QTest::newRow("two files") << QStringList{"import", "picks", "a.csv", "b.csv"}
                                   << "tallomo: unexpected argument b.csv";
        QTest::newRow("race 0") << QStringList{"import", "picks", "a.csv", "--race", "0"}
                                << "tallomo: --race needs a race number of 1 or more";
        QTest::newRow("race without a number")
            << QStringList{"import", "picks", "a.csv", "--race"} << "tallomo: --race needs a value";
        QTest::newRow("unknown option") << QStringList{"import", "picks", "a.csv", "--force"}
                                        << "tallomo: unknown option --force";
        // The same message as for "--race 0" on import: text that is no number and a number below
        // 1 are refused alike, for both commands.
        QTest::newRow("template race not a number")
            << QStringList{"export", "entry-template", "--race", "x"}
            << "tallomo: --race needs a race number of 1 or more";
        QTest::newRow("template as html")
            << QStringList{"export", "entry-template", "--format", "html"}
            << "tallomo: the entry template is written as csv only";
    }
    // The program runs inside a valid pool, and a.csv does not exist there. Status 2 with a
    // message about the arguments therefore shows that they are judged before the file is opened;
    // otherwise the run would end with status 1 and "cannot read".
    void badCommandLines() {
        QFETCH(QStringList, args);
        QFETCH(QString, firstLine);
        ImportFixture f;
        const auto before = folderSnapshot(f.dir.path());
        const ProgramRun run = runTallomo(args, f.dir.path());
        QCOMPARE(run.status, 2);
        // The problem and where help is, as GNU tools say it; not the whole usage.
        QCOMPARE(run.err,
                 firstLine + QStringLiteral("\nTry 'tallomo --help' for more information.\n"));
        QCOMPARE(run.out, QString());
        QCOMPARE(folderSnapshot(f.dir.path()), before);
    }

    // One line per problem, then how many; exit 1 and nothing stored.
    void problemsStoreNothing_data() {
        // The args column holds only what is added to the common "import picks FILE --pool DIR",
        // so an empty list means a plain import.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("err");
        QTest::newRow("two problems")
            << exportHeader() + "1,Ada Quill,Ike Dubecq,,,,,,,,,,,,9,\r\n"
                                "1,Benno Strack,,,Rolo Vantasel,,,,,,,,,,,1000\r\n"
            << QStringList{}
            << "line 3, column \"3rd\": no driver named \"Rolo Vantasel\" (did you mean \"Rollo "
               "Vantassel\"?)\n"
               "line 3, column \"Ave. Winning Speed\": \"1000\" is not a speed from 0 to 999.999 "
               "with at most three decimals\n"
               "2 problems: nothing was imported\n";
        QTest::newRow("no Race column and no --race")
            << QByteArray("Name,P1\nAda Quill,Ike Dubecq\n") << QStringList{}
            << "line 1: no \"Race\" column, and no race was given\n"
               "1 problem: nothing was imported\n";
        // This refusal concerns the option and not a line of the file, so it begins with
        // "tallomo:" and has no closing count of problems.
        QTest::newRow("race past the schedule")
            << TwoMembers << QStringList{"--race", "9"}
            << "tallomo: there is no race 9; the schedule has 3 races\n";
        // Timestamp is passed over without complaint, but a heading shaped like the pick columns
        // stops the import, since dropping it silently could lose picks. The test of ignored
        // columns below shows the same heading accepted once --ignore-column names it.
        QTest::newRow("a form's column that looks like a pick")
            << QByteArray("Timestamp,Name,Top ten [1st],Top ten [11th]\n"
                          "today,Ada Quill,Ike Dubecq,Dag Lindqvist\n")
            << QStringList{"--race", "1"}
            << "line 1: column \"Top ten [11th]\" looks like a pick but is none that Tallomo "
               "reads; ignore the column to import the rest\n"
               "1 problem: nothing was imported\n";
        QTest::newRow("a column to ignore that the file lacks")
            << TwoMembers << QStringList{"--ignore-column", "Timestamp"}
            << "line 1: there is no column \"Timestamp\" to ignore\n"
               "1 problem: nothing was imported\n";
        // --race does not override the file's Race column. Both rows say race 1, so each is a
        // problem of its own and the count is 2.
        QTest::newRow("rows of another race than --race")
            << TwoMembers << QStringList{"--race", "2"}
            << "line 2, column \"Race\": race 1, but the picks are imported for race 2\n"
               "line 3, column \"Race\": race 1, but the picks are imported for race 2\n"
               "2 problems: nothing was imported\n";
    }
    // The picks file and the working directory lie outside the pool, so the pool is found through
    // --pool alone and the picks file never appears in the snapshots.
    void problemsStoreNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, args);
        QFETCH(QString, err);
        ImportFixture f;
        QTemporaryDir outside;
        const QString file = QDir(outside.path()).filePath(QStringLiteral("picks.csv"));
        writeBytes(file, bytes);
        const auto before = folderSnapshot(f.dir.path());
        const ProgramRun run = runTallomo(
            QStringList{"import", "picks", file, "--pool", f.dir.path()} + args, outside.path());
        QCOMPARE(run.err, err);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.status, 1);
        QCOMPARE(folderSnapshot(f.dir.path()), before);
    }

    // Only the start of the message is compared, as the reason after the colon comes from the
    // system and may vary. The relative name is reported as a full path under the working
    // directory.
    void unreadableFileOrPool() {
        ImportFixture f;
        ProgramRun run = runTallomo({"import", "picks", "missing.csv"}, f.dir.path());
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("tallomo: cannot read ") +
                                    f.path(QStringLiteral("missing.csv")) + QStringLiteral(": ")),
                 qPrintable(run.err));
        QTemporaryDir empty;
        // Here the pool and the file are both missing, and it is the pool that is reported.
        run = runTallomo({"import", "picks", "missing.csv"}, empty.path());
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("tallomo: %1 holds no Tallomo pool\n").arg(empty.path()));
    }

    // While another run holds the pool nothing is stored; a dry run still checks.
    void refusedWhileThePoolIsInUse() {
        ImportFixture f;
        QTemporaryDir outside;
        const QString file = QDir(outside.path()).filePath(QStringLiteral("picks.csv"));
        writeBytes(file, TwoMembers);
        // The test process holds the lock itself, and the program is another process, so it meets
        // a pool in real use. The lock lasts until the end of the function and so covers both runs
        // below.
        PoolLock lock(f.dir.path());
        QCOMPARE(lock.tryLock(), PoolLock::State::Taken);
        // Taken after locking, so that anything the lock itself puts in the folder is in both
        // snapshots.
        const auto before = folderSnapshot(f.dir.path());
        ProgramRun run =
            runTallomo({"import", "picks", file, "--pool", f.dir.path()}, outside.path());
        QCOMPARE(run.status, 1);
        // The middle of the message names the holder, which differs from run to run, so only the
        // fixed ends are compared.
        QVERIFY2(run.err.startsWith(QStringLiteral("tallomo: the pool is in use by ")) &&
                     run.err.endsWith(QStringLiteral("; nothing was imported\n")),
                 qPrintable(run.err));
        QCOMPARE(run.out, QString());
        QCOMPARE(folderSnapshot(f.dir.path()), before);

        run = runTallomo({"import", "picks", file, "--pool", f.dir.path(), "--dry-run"},
                         outside.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(folderSnapshot(f.dir.path()), before);
    }

    // A folder or a pipe named as the file is refused without blocking.
    void refusesWhatIsNotAFile() {
        ImportFixture f;
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("folder.csv")));
        ProgramRun run = runTallomo({"import", "picks", "folder.csv"}, f.dir.path());
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("tallomo: cannot read %1: it is not a file\n")
                              .arg(f.path(QStringLiteral("folder.csv"))));
        // Opening a pipe for reading normally waits until something opens it for writing, and
        // nothing here ever does. A program that simply opened the name would hang instead of
        // returning status 1.
        const QByteArray fifo = QFile::encodeName(f.path(QStringLiteral("pipe.csv")));
        QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
        run = runTallomo({"import", "picks", "pipe.csv"}, f.dir.path());
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("tallomo: cannot read %1: it is not a file\n")
                              .arg(f.path(QStringLiteral("pipe.csv"))));
    }

    // A dry run checks and stores nothing; the import stores every row in
    // the working directory's pool; a second run changes no file.
    void importsOnceThenChangesNothing() {
        ImportFixture f;
        writeBytes(f.path(QStringLiteral("picks.csv")), TwoMembers);
        const auto before = folderSnapshot(f.dir.path());
        ProgramRun run = runTallomo({"import", "picks", "picks.csv", "--dry-run"}, f.dir.path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("2 members' picks for race 1 checked: 2 would change; "
                                         "nothing was stored (dry run)\n"));
        QCOMPARE(run.status, 0);
        QCOMPARE(folderSnapshot(f.dir.path()), before);

        run = runTallomo({"import", "picks", "picks.csv"}, f.dir.path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("2 members' picks for race 1 imported\n"));
        QCOMPARE(run.status, 0);
        const auto pool = reload(f.dir.path());
        // Arguments are race index 0 and member index 0, both counted from zero. Ike Dubecq is
        // driver 4; the value 8 is what an empty driver field is stored as, and an empty speed
        // becomes 0. For Cleo, member 2, the two loosely written names became drivers 2 and 3, and
        // the empty car count became 0.
        QCOMPARE(predictionOf(*pool, 0, 0), raceEntry({4, 8, 8, 8, 8, 8, 8, 8, 8, 8}, 8, 8, 9, 0));
        QCOMPARE(predictionOf(*pool, 0, 2),
                 raceEntry({2, 3, 8, 8, 8, 8, 8, 8, 8, 8}, 8, 8, 0, 150.5));
        const auto stored = folderSnapshot(f.dir.path());
        // Benno, member 1, has no row in the file, so his own file must be as it was before the
        // import.
        QCOMPARE(stored.value(memberFileName(1)), before.value(memberFileName(1)));

        run = runTallomo({"import", "picks", "picks.csv"}, f.dir.path());
        QCOMPARE(run.out, QStringLiteral("2 members' picks for race 1 imported (all of them were "
                                         "stored already)\n"));
        QCOMPARE(run.status, 0);
        QCOMPARE(folderSnapshot(f.dir.path()), stored);
    }

    void fileNamedAsOnTheCommandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("file"); // where TwoMembers is; empty for standard input
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString imported = QStringLiteral("2 members' picks for race 1 imported\n");
        const QString checked = QStringLiteral("2 members' picks for race 1 checked: 2 would "
                                               "change; nothing was stored (dry run)\n");
        // Rows that expect "imported" without "stored already" rely on a new pool for each row; on
        // a shared one the second import would find its picks in place.
        QTest::newRow("- is standard input") << QStringList{"import", "picks", "-", "--dry-run"}
                                             << QString() << 0 << checked << QString();
        QTest::newRow("- as the FILE, then options")
            << QStringList{"import", "picks", "-", "--race", "1"} << QString() << 0 << imported
            << QString();
        QTest::newRow("-- ends the options: a file named --dry-run")
            << QStringList{"import", "picks", "--", "--dry-run"} << "--dry-run" << 0 << imported
            << QString();
        // As for cat: "-" after "--" is standard input still; ./- names the file.
        QTest::newRow("- after -- is standard input")
            << QStringList{"import", "picks", "--dry-run", "--", "-"} << QString() << 0 << checked
            << QString();
        QTest::newRow("./- is a file named -") << QStringList{"import", "picks", "--dry-run", "./-"}
                                               << "-" << 0 << checked << QString();
        QTest::newRow("-- ends the options: --help after it is a file")
            << QStringList{"import", "picks", "--", "--help"} << "--help" << 0 << imported
            << QString();
        // The lone "--" only ends the options and is not taken as the name, although a file called
        // "--" holding valid picks is in the folder. The result is the usage error, with status 2.
        QTest::newRow("nothing after --")
            << QStringList{"import", "picks", "--dry-run", "--"} << "--" << 2 << QString()
            << "tallomo: import picks needs a FILE\nTry 'tallomo --help' for more information.\n";
    }

    // "-" reads standard input; "--" ends the options, so a file may be
    // named like one.
    void fileNamedAsOnTheCommandLine() {
        QFETCH(QStringList, args);
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        ImportFixture f;
        if (!file.isEmpty())
            writeBytes(f.path(file), TwoMembers);
        // Standard input carries the picks only when no file does. For a named file it is empty,
        // so a program that wrongly read standard input would find no picks and fail the
        // comparison.
        const ProgramRun run =
            runTallomoWithInput(args, f.dir.path(), file.isEmpty() ? TwoMembers : QByteArray());
        QCOMPARE(run.err, err);
        QCOMPARE(run.out, out);
        QCOMPARE(run.status, status);
    }

    // Every column not read is named in the summary; --ignore-column may repeat.
    void ignoredColumnsAreListed() {
        ImportFixture f;
        writeBytes(f.path(QStringLiteral("form.csv")),
                   "Timestamp,Name,Top ten [1st],Top ten [11th],Speed (mph),Email\n"
                   "today,Ada Quill,Ike Dubecq,Dag Lindqvist,x,ada@example.org\n");
        // Both spellings of the option are used, with the value as the next argument and after
        // "=". "speed (MPH)" matches the heading "Speed (mph)" regardless of case, and the summary
        // shows the file's own spelling, in the file's column order. The "x" under that heading is
        // no speed, so success also shows that the column was not read. Timestamp and Email are
        // listed though no option named them.
        const ProgramRun run =
            runTallomo({"import", "picks", "form.csv", "--race", "2", "--ignore-column",
                        "Top ten [11th]", "--ignore-column=speed (MPH)", "--dry-run"},
                       f.dir.path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("1 member's picks for race 2 checked: 1 would change; "
                                         "nothing was stored (dry run); columns ignored: "
                                         "\"Timestamp\", \"Top ten [11th]\", \"Speed (mph)\", "
                                         "\"Email\"\n"));
        QCOMPARE(run.status, 0);
    }

    // Picks for a race with results are refused, naming the race and what
    // changes, unless --allow-raced; a dry run says the same.
    void racedRacesNeedAllowRaced() {
        QTemporaryDir dir;
        // This pool, unlike the fixture, has a race with results, and its picks go to 4th place
        // only, hence the shorter header below.
        writePoolFiles(dir.path(), *makeSharePool());
        writeBytes(QDir(dir.path()).filePath(QStringLiteral("late.csv")),
                   "Race,Member,1st,2nd,3rd,4th,Half Way Leader,Race Lap Leader,Cars In Lead "
                   "Lap,Ave. Winning Speed\r\n"
                   "1,Nils Oduya,Ann Rook,Bo Tarn,Cy Vale,Di Wren,Bo Tarn,Ann Rook,12,150.5\r\n");
        const auto before = folderSnapshot(dir.path());
        const QString refusal =
            QStringLiteral("tallomo: race 1 \"Harbor 200\" has results; the import changes 1 "
                           "member's picks for it and the standings of 3 members; nothing was "
                           "imported (--allow-raced imports it)\n");
        // With --dry-run the refusal and status 1 are the same, unlike the dry run on a pool in
        // use, which succeeds. One changed entry can move other members in the standings, so the
        // message counts 1 member's picks but 3 members' standings.
        for (const QStringList& extra : {QStringList{}, QStringList{"--dry-run"}}) {
            const ProgramRun run =
                runTallomo(QStringList{"import", "picks", "late.csv"} + extra, dir.path());
            QCOMPARE(run.err, refusal);
            QCOMPARE(run.status, 1);
            QCOMPARE(folderSnapshot(dir.path()), before);
        }
        const ProgramRun run =
            runTallomo({"import", "picks", "late.csv", "--allow-raced"}, dir.path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("1 member's picks for race 1 imported\n"));
        QCOMPARE(run.status, 0);
        // Loaded from disk: race index 0 and member index 2, Nils Oduya, now hold the speed from
        // the file.
        QCOMPARE(predictionOf(*reload(dir.path()), 0, 2).speed, 150.5);
    }

    // The template lists every member for the race; filled in, it imports.
    void entryTemplateFilledInImports() {
        ImportFixture f;
        ProgramRun run = runTallomo({"export", "entry-template", "--race", "2"}, f.dir.path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        // Each row has the race, the member and 14 empty fields: ten places, two leaders, the car
        // count and the speed. That makes the same 16 columns the import reads.
        const QString expected = QString::fromUtf8(exportHeader()) +
                                 "2,Ada Quill,,,,,,,,,,,,,,\r\n"
                                 "2,Benno Strack,,,,,,,,,,,,,,\r\n"
                                 "2,Cleo Varga,,,,,,,,,,,,,,\r\n";
        QCOMPARE(run.out, expected);

        QString filled = run.out;
        // Fills the empty 1st field and keeps the comma after it, so the remaining columns do not
        // shift.
        filled.replace(QStringLiteral("2,Benno Strack,,"),
                       QStringLiteral("2,Benno Strack,Dubecq,"));
        writeBytes(f.path(QStringLiteral("filled.csv")), filled.toUtf8());
        run = runTallomo({"import", "picks", "filled.csv"}, f.dir.path());
        // Rows left blank are not errors. Ada's and Cleo's equal what is stored, so only Benno's
        // counts as changed, and the surname "Dubecq" alone is stored as driver 4.
        QCOMPARE(run.out, QStringLiteral("3 members' picks for race 2 imported (1 changed, 2 "
                                         "stored already)\n"));
        QCOMPARE(predictionOf(*reload(f.dir.path()), 1, 1).places[0], qint16(4));

        // A well-formed number beyond the schedule is known to be wrong only once the pool is
        // read, so the status is 1, where "--race x" gives 2.
        run = runTallomo({"export", "entry-template", "--race", "4"}, f.dir.path());
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err,
                 QStringLiteral("tallomo: there is no race 4; the schedule has 3 races\n"));
    }
};

// Supplies a main without a graphical application, so no display is needed. The moc file is
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestImportCommand)
#include "tst_importcommand.moc"
