// Reading members' picks from CSV files and storing them in one commit.

#include "core/loader.h"
#include "exchange/csv.h"
#include "exchange/exports.h"
#include "exchange/picksimport.h"
#include "exchange/racedimpact.h"
#include "fixtures.h"
#include "formulanames.h"
#include "importfixture.h"
#include "support/sharepool.h"

#include <QDirIterator>
#include <QFile>

#include <QTest>

using namespace tallomo;
using namespace tallomo::test;

// Runs picksCsv, readPicksImport and storePicksImport against small pools and compares the outcome
// with exact values, messages and file bytes. A test builds a pool, turns CSV bytes into a
// PicksImport and looks at its rows, problems and warnings; some go on to store it and compare the
// pool's files before and after. Reading measures a file against the picks the pool already holds,
// so a test has to store its starting picks before it reads. GoodFields and GoodEntry hold the
// same picks as text and as numbers, and goodFileWith varies one field of them so that a case
// shows one effect.
Q_DECLARE_METATYPE(tallomo::RaceEntry)

namespace {

// Ada Quill's picks for race 1 as the export writes them.
const QStringList GoodFields = {QStringLiteral("1"),
                                QStringLiteral("Ada Quill"),
                                QStringLiteral("Rollo Vantassel"),
                                QStringLiteral("Mira Vantassel"),
                                QStringLiteral("Zo\u00EB \u00C1vila"),
                                QStringLiteral("Bram Okonkwo"),
                                QStringLiteral("Ike Dubecq"),
                                QStringLiteral("Tessa Marlow"),
                                QStringLiteral("Juno Perrault"),
                                QStringLiteral("Dag Lindqvist"),
                                QString(),
                                QString(),
                                QStringLiteral("Ike Dubecq"),
                                QStringLiteral("Bram Okonkwo"),
                                QStringLiteral("12"),
                                QStringLiteral("145.5")};

// GoodFields as numbers: places hold driver indices from 0, and 8 marks a pick left empty, as for
// the blank 9th and 10th. After the ten places come half way leader 4 (Ike Dubecq), lap leader 3
// (Bram Okonkwo), 12 cars and the speed. The two constants must change together, since many cases
// expect this entry from those fields.
const RaceEntry GoodEntry = raceEntry({0, 1, 2, 3, 4, 5, 6, 7, 8, 8}, 4, 3, 12, 145.5);

// Joins the fields with commas into one record. Fields must hold no line break, because only a
// comma or a quote leads to quoting here.
QByteArray csvLine(const QStringList& fields) {
    QStringList quoted;
    for (QString field : fields) {
        // Quotes inside a field are doubled before the outer pair is added, so 145,5 becomes
        // "145,5" and a lone quote becomes four. The loop variable is a copy because replace()
        // edits it in place.
        if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')))
            field = QLatin1Char('"') + field.replace(QLatin1String("\""), QLatin1String("\"\"")) +
                    QLatin1Char('"');
        quoted.append(field);
    }
    return quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

// The export's header and Ada's good row with one field replaced.
QByteArray goodFileWith(int column, const QString& value) {
    QStringList fields = GoodFields;
    fields[column] = value;
    return exportHeader() + csvLine(fields);
}

} // namespace

// Indices passed in code count from 0, while files and messages count races from 1: givenRace 1 is
// "race 2" in a message. A givenRace of -1 means that no race was given and the file has to name
// it.
class TestPicksImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Export the picks, import the file unchanged: no byte of any file
    // changes, and the pool in memory still equals a fresh load.
    void exportedPicksReadBackUnchanged_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("demo pool, every race") << QString::fromUtf8(TALLOMO_FIXTURES_DIR "/demo");
        QTest::newRow("names with a comma and markup, picks left empty") << QString();
    }
    // Works on a copy in a temporary folder, so the fixture itself is never written. The order
    // matters: load, export, take the snapshot, import, store, then compare both the files and a
    // second export.
    void exportedPicksReadBackUnchanged() {
        QFETCH(QString, fixture);
        QTemporaryDir dir;
        if (fixture.isEmpty()) {
            writePoolFiles(dir.path(), *makeSharePool());
        } else {
            // Copies the files directly in the fixture folder; the iterator is not told to enter
            // subfolders.
            QDirIterator it(fixture, QDir::Files);
            while (it.hasNext()) {
                const QString from = it.next();
                QVERIFY(copyFile(from, QDir(dir.path()).filePath(it.fileName())));
            }
        }
        // Maps each listed path under the folder to its bytes, so that one comparison catches a
        // file added, removed or altered.
        const auto files = [&dir] {
            QMap<QString, QByteArray> all;
            QDirIterator it(dir.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // A folder has no bytes to read, so it gets a fixed marker; a folder that appears
                // or vanishes then still changes the map.
                all.insert(path, QFileInfo(path).isDir() ? QByteArray("dir") : readBytes(path));
            }
            return all;
        };
        auto pool = std::make_unique<PoolData>();
        SilentLoadObserver silent;
        loadPool(dir.path(), *pool, silent);
        const QByteArray csv = picksCsv(*pool, -1);
        // Taken after loadPool, so anything that loading may write is not blamed on the import.
        const auto before = files();

        const PicksImport import = readPicksImport(csv, *pool);
        QCOMPARE(import.problems(), QStringList());
        // The export asked for with -1 covers all races and has a row for each member in each
        // race, also where nothing was picked.
        QCOMPARE(import.rows.size(), pool->MemberCount * pool->RaceCount);
        QVERIFY(import.changedPicks().isEmpty());
        PoolFolder folder(dir.path());
        // Storing an import without changes has to succeed, not fail for want of work, and must
        // leave the folder byte for byte as it was.
        QVERIFY(storePicksImport(folder, *pool, import).ok);
        QCOMPARE(files(), before);
        QCOMPARE(picksCsv(*pool, -1), csv);
    }

    // A picks export for a decimal-comma spreadsheet reads back unchanged.
    void localisedExportReadsBack_data() {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("decimalComma");
        QTest::newRow("semicolons and decimal commas") << ";" << true;
        QTest::newRow("commas and decimal commas, quoted") << "," << true;
        QTest::newRow("tabs") << "\t" << false;
    }
    // The reader is given the bytes but not the CsvStyle, so it has to find the delimiter and the
    // decimal mark by itself.
    void localisedExportReadsBack() {
        QFETCH(QString, delimiter);
        QFETCH(bool, decimalComma);
        const auto pool = makeSharePool();
        const QByteArray csv = picksCsv(*pool, -1, CsvStyle{delimiter.at(0), decimalComma});
        // Shows that the style took effect: the pool holds a speed of 139.4, which must appear as
        // 139,4 exactly when decimal commas were asked for. Without this the test could pass on a
        // plain export.
        QCOMPARE(csv.contains("139,4"), decimalComma);
        const PicksImport import = readPicksImport(csv, *pool);
        QCOMPARE(import.problems(), QStringList());
        // Three members by three races.
        QCOMPARE(import.rows.size(), 9);
        QVERIFY(import.changedPicks().isEmpty());
    }

    void foldsNames_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("case") << QStringLiteral("ROLLO vantassel")
                              << QStringLiteral("Rollo Vantassel");
        QTest::newRow("accents") << QStringLiteral("Zoe Avila")
                                 << QStringLiteral("Zo\u00EB \u00C1vila");
        // The left name spells the last letter as e followed by a combining diaeresis, two code
        // points; the right one uses the single code point. They look alike but differ as strings
        // until folded.
        QTest::newRow("composed and decomposed")
            << QStringLiteral("Zoe\u0308") << QStringLiteral("Zo\u00EB");
        QTest::newRow("spacing") << QStringLiteral("  Ike   Dubecq ")
                                 << QStringLiteral("Ike Dubecq");
    }
    // Folds both sides and compares the results, so the test fixes which names count as equal and
    // leaves the folded form itself open.
    void foldsNames() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QCOMPARE(foldedName(a), foldedName(b));
    }

    // Two insertions turn the first text into the second, an l and an s. Below, three insertions
    // build "abc" from nothing, and kitten becomes sitting by two substitutions (k to s, e to i)
    // and one added g.
    void measuresEditDistance() {
        QCOMPARE(editDistance(QStringLiteral("rolo vantasel"), QStringLiteral("rollo vantassel")),
                 2);
        QCOMPARE(editDistance(QString(), QStringLiteral("abc")), 3);
        QCOMPARE(editDistance(QStringLiteral("kitten"), QStringLiteral("sitting")), 3);
    }

    // Each row holds the file, the race given by the caller, then the member, race and picks
    // expected. Where a file lacks a column, the expected 8 or 0 is what makeImportPool already
    // holds, because a missing column keeps the stored value.
    void readsGoodFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("givenRace");
        QTest::addColumn<int>("member");
        QTest::addColumn<int>("race");
        QTest::addColumn<RaceEntry>("expected");

        QTest::newRow("the export's own form")
            << goodFileWith(0, QStringLiteral("1")) << -1 << 0 << 0 << GoodEntry;
        QTest::newRow("race by name, any case")
            << goodFileWith(0, QStringLiteral("pine RIDGE 400")) << -1 << 0 << 1 << GoodEntry;
        // An empty Race field is no error when the caller gives a race: index 2 is taken from
        // givenRace.
        QTest::newRow("race given, Race field empty")
            << goodFileWith(0, QString()) << 2 << 0 << 2 << GoodEntry;
        // Timestamp and Email address are passed over without a problem. P1 and P2 give drivers 4
        // and 5, the eight blanks up to P10 give 8, and the race comes from givenRace alone.
        QTest::newRow("a form tool's columns, no Race column")
            << QByteArrayLiteral(
                   "Timestamp,Email address,Name,P1,P2,P3,P4,P5,P6,P7,P8,P9,P10,Halfway "
                   "leader,Lap leader,Lead lap cars,Average speed\n"
                   "2026/12/19 10:02:11,cleo@example.org,Cleo Varga,Ike Dubecq,Tessa "
                   "Marlow,,,,,,,,,Juno Perrault,Dag Lindqvist,7,131.25\n")
            << 1 << 2 << 1 << raceEntry({4, 5, 8, 8, 8, 8, 8, 8, 8, 8}, 6, 7, 7, 131.25);
        // Columns are found by heading, not by position: 2nd stands before 1st here, yet places
        // starts with 5 (Tessa Marlow) and then 4 (Ike Dubecq). Race 3 in the file is index 2.
        QTest::newRow("columns in any order, case and spacing ignored")
            << QByteArrayLiteral("ave. winning SPEED , 2nd Place,  MEMBER ,1st place,race\n"
                                 "99,Ike Dubecq,Benno Strack,Tessa Marlow,3\n")
            << -1 << 1 << 2 << raceEntry({5, 4, 8, 8, 8, 8, 8, 8, 8, 8}, 8, 8, 0, 99);
        QTest::newRow("driver ignoring case, accents and spacing")
            << goodFileWith(4, QStringLiteral("  zoe   AVILA")) << -1 << 0 << 0 << GoodEntry;
        QTest::newRow("driver by a unique surname")
            << goodFileWith(5, QStringLiteral("okonkwo")) << -1 << 0 << 0 << GoodEntry;
        // Rollo and Mira share the surname, so it alone would be ambiguous; the initial M leaves
        // driver 1.
        QTest::newRow("shared surname told apart by the initial")
            << goodFileWith(3, QStringLiteral("M. Vantassel")) << -1 << 0 << 0 << GoodEntry;
        QTest::newRow("member ignoring case")
            << goodFileWith(1, QStringLiteral("ada quill")) << -1 << 0 << 0 << GoodEntry;
        QTest::newRow("(none) typed out")
            << goodFileWith(10, QStringLiteral("(none)")) << -1 << 0 << 0 << GoodEntry;
        // The comma is also the delimiter of this file, so csvLine quotes the field and the reader
        // meets 145,5 as one value, equal to 145.5.
        QTest::newRow("decimal comma")
            << goodFileWith(15, QStringLiteral("145,5")) << -1 << 0 << 0 << GoodEntry;
        QTest::newRow("three decimals at the top of the range")
            << goodFileWith(15, QStringLiteral("999.999")) << -1 << 0 << 0
            << raceEntry({0, 1, 2, 3, 4, 5, 6, 7, 8, 8}, 4, 3, 12, 999.999);
        // The columns are present but blank, which is different from missing: blank places read as
        // 8, blank cars and speed as 0.
        QTest::newRow("empty speed and cars are not entered")
            << exportHeader() + csvLine({"1", "Ada Quill", "", "", "", "", "", "", "", "", "", "",
                                         "", "", "", ""})
            << -1 << 0 << 0 << raceEntry({8, 8, 8, 8, 8, 8, 8, 8, 8, 8}, 8, 8, 0, 0);
        // The place is taken from the brackets of a grid heading, so "Top ten [2nd]" is 2nd, and
        // "(mph)" does not hinder the match. "Most laps led" fills the lap leader, and cars stay 0
        // for want of a column.
        QTest::newRow("a form's grid question and a unit after the name")
            << QByteArrayLiteral(
                   "Timestamp,Name,Top ten [1st],Top ten [2nd],Top ten [3rd],Halfway leader,Most "
                   "laps led,Average winning speed (mph)\n"
                   "2026/12/19 10:02:11,Cleo Varga,Ike Dubecq,Tessa Marlow,Okonkwo,Juno "
                   "Perrault,Dag Lindqvist,131.25\n")
            << 1 << 2 << 1 << raceEntry({4, 5, 3, 8, 8, 8, 8, 8, 8, 8}, 6, 7, 0, 131.25);
        // "Winner", "#2", "3." and "4th place finisher" stand for places 1 to 4, giving drivers 4,
        // 5, 3 and 7.
        QTest::newRow("Winner, #2, 3. and 4th place finisher, Avg. speed")
            << QByteArrayLiteral("Member,Winner,#2,3.,4th place finisher,Avg. speed\n"
                                 "Benno Strack,Ike Dubecq,Tessa Marlow,Okonkwo,Dag Lindqvist,99\n")
            << 0 << 1 << 0 << raceEntry({4, 5, 3, 7, 8, 8, 8, 8, 8, 8}, 8, 8, 0, 99);
        // A line of nothing but commas counts as blank too. It has 4 fields where the header has
        // 16, so it must be skipped before the field count is checked, or it would be reported as
        // cut short.
        QTest::newRow("blank lines skipped")
            << exportHeader() + "\r\n" + csvLine(GoodFields) + ",,,\r\n"
            << -1 << 0 << 0 << GoodEntry;
    }
    // One check for all the cases: a clean reading with a single row. The parts of the picks are
    // compared one by one, so a failure tells which part differs.
    void readsGoodFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, givenRace);
        QFETCH(int, member);
        QFETCH(int, race);
        QFETCH(RaceEntry, expected);
        const auto pool = makeImportPool();
        const PicksImport import = readPicksImport(bytes, *pool, givenRace);
        QCOMPARE(import.problems(), QStringList());
        QCOMPARE(import.rows.size(), 1);
        const ImportRow& row = import.rows[0];
        QCOMPARE(row.member, member);
        QCOMPARE(row.race, race);
        QCOMPARE(row.picks.places, expected.places);
        QCOMPARE(row.picks.halfWay, expected.halfWay);
        QCOMPARE(row.picks.lapLeader, expected.lapLeader);
        QCOMPARE(row.picks.leadLap, expected.leadLap);
        QCOMPARE(row.picks.speed, expected.speed);
        // Compares with the pool after reading, which relies on readPicksImport leaving the stored
        // picks alone. A row counts as changed only if its picks differ from those, not merely
        // because the file names the member.
        QCOMPARE(row.changed(), expected != predictionOf(*pool, race, member));
        QVERIFY(!row.replacesPicks);
    }

    // Every damaged or ambiguous file names its problems exactly, and nothing is stored.
    void reportsProblems_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("givenRace");
        QTest::addColumn<QStringList>("problems");

        // Two letters are missing, one l and one s. A near name is suggested but never taken,
        // since a guess could store the wrong driver.
        QTest::newRow("unknown driver, a near name suggested")
            << goodFileWith(4, QStringLiteral("Rolo Vantasel")) << -1
            << QStringList{"line 2, column \"3rd\": no driver named \"Rolo Vantasel\" (did you "
                           "mean \"Rollo Vantassel\"?)"};
        QTest::newRow("unknown driver, nothing near")
            << goodFileWith(2, QStringLiteral("Xavier Quintanilla")) << -1
            << QStringList{"line 2, column \"1st\": no driver named \"Xavier Quintanilla\""};
        // The surname matches exactly but fits two drivers, so the message says "could be" and
        // names both. The misspelt form in the next case matches nobody, so it reads "no driver
        // named" with the same two as suggestions.
        QTest::newRow("surname shared by two drivers")
            << goodFileWith(2, QStringLiteral("Vantassel")) << -1
            << QStringList{"line 2, column \"1st\": \"Vantassel\" could be \"Rollo Vantassel\" or "
                           "\"Mira Vantassel\""};
        QTest::newRow("misspelt surname suggests both")
            << goodFileWith(13, QStringLiteral("Vantasel")) << -1
            << QStringList{"line 2, column \"Race Lap Leader\": no driver named \"Vantasel\" (did "
                           "you mean \"Rollo Vantassel\" or \"Mira Vantassel\"?)"};
        // Otto is far from Ike, but an equal surname is enough for a suggestion. It is not enough
        // for a match: a full name with the wrong first name stays an error.
        QTest::newRow("another first name with a known surname")
            << goodFileWith(12, QStringLiteral("Otto Dubecq")) << -1
            << QStringList{"line 2, column \"Half Way Leader\": no driver named \"Otto Dubecq\" "
                           "(did you mean \"Ike Dubecq\"?)"};
        QTest::newRow("unknown member")
            << goodFileWith(1, QStringLiteral("Ada Quil")) << -1
            << QStringList{"line 2, column \"Member\": no member named \"Ada Quil\" (did you mean "
                           "\"Ada Quill\"?)"};
        QTest::newRow("member missing")
            << goodFileWith(1, QString()) << -1
            << QStringList{"line 2, column \"Member\": no member given"};
        QTest::newRow("race past the schedule")
            << goodFileWith(0, QStringLiteral("7")) << -1
            << QStringList{"line 2, column \"Race\": there is no race 7; the schedule has 3 races"};
        // A heading that resembles a pick stops the import instead of being dropped in silence, so
        // no picks are lost unnoticed. Timestamp resembles none and passes without a word.
        QTest::newRow("a grid row Tallomo does not read")
            << QByteArrayLiteral("Name,Top ten [1st],Top ten [11th],Timestamp\n"
                                 "Ada Quill,Ike Dubecq,Dag Lindqvist,today\n")
            << 0
            << QStringList{"line 1: column \"Top ten [11th]\" looks like a pick but is none that "
                           "Tallomo reads; ignore the column to import the rest"};
        // "Winner" alone is read as 1st, but "Winner's car number" is not. Unknown headings are
        // reported one by one, in the order of the columns.
        QTest::newRow("words of a pick in an unknown heading")
            << QByteArrayLiteral("Name,Winner,Points per lap,Winner's car number,Pole position\n"
                                 "Ada Quill,Ike Dubecq,3,24,Dag Lindqvist\n")
            << 0
            << QStringList{"line 1: column \"Points per lap\" looks like a pick but is none that "
                           "Tallomo reads; ignore the column to import the rest",
                           "line 1: column \"Winner's car number\" looks like a pick but is none "
                           "that Tallomo reads; ignore the column to import the rest",
                           "line 1: column \"Pole position\" looks like a pick but is none that "
                           "Tallomo reads; ignore the column to import the rest"};
        QTest::newRow("race 0") << goodFileWith(0, QStringLiteral("0")) << -1
                                << QStringList{"line 2, column \"Race\": there is no race 0; the "
                                               "schedule has 3 races"};
        QTest::newRow("unknown race name")
            << goodFileWith(0, QStringLiteral("Harbour 300")) << -1
            << QStringList{"line 2, column \"Race\": no race named \"Harbour 300\" (did you mean "
                           "\"Harbor 300\"?)"};
        // givenRace 1 is race 2 in the message. A race in the file that contradicts the caller is
        // an error; neither side overrides the other.
        QTest::newRow("race other than the one given")
            << goodFileWith(0, QStringLiteral("1")) << 1
            << QStringList{
                   "line 2, column \"Race\": race 1, but the picks are imported for race 2"};
        QTest::newRow("no race at all")
            << goodFileWith(0, QString()) << -1 << QStringList{"line 2: no race given"};
        QTest::newRow("speed not a number")
            << goodFileWith(15, QStringLiteral("fast")) << -1
            << QStringList{"line 2, column \"Ave. Winning Speed\": \"fast\" is not a speed"};
        QTest::newRow("speed too high")
            << goodFileWith(15, QStringLiteral("1000")) << -1
            << QStringList{"line 2, column \"Ave. Winning Speed\": \"1000\" is not a speed from 0 "
                           "to 999.999 with at most three decimals"};
        // The comma is read as a decimal mark, leaving four decimals, one more than allowed. The
        // message repeats the text as typed, comma included.
        QTest::newRow("speed with four decimals")
            << goodFileWith(15, QStringLiteral("145,1234")) << -1
            << QStringList{"line 2, column \"Ave. Winning Speed\": \"145,1234\" is not a speed "
                           "from 0 to 999.999 with at most three decimals"};
        // A minus sign makes the text no speed at all, so the message differs from that for 1000,
        // which is a number but out of range.
        QTest::newRow("negative speed")
            << goodFileWith(15, QStringLiteral("-5")) << -1
            << QStringList{"line 2, column \"Ave. Winning Speed\": \"-5\" is not a speed"};
        QTest::newRow("cars not whole")
            << goodFileWith(14, QStringLiteral("12.5")) << -1
            << QStringList{"line 2, column \"Cars In Lead Lap\": \"12.5\" is not a whole number "
                           "of cars from 0 to 99"};
        QTest::newRow("cars too many")
            << goodFileWith(14, QStringLiteral("100")) << -1
            << QStringList{"line 2, column \"Cars In Lead Lap\": \"100\" is not a whole number "
                           "of cars from 0 to 99"};
        // The two rows are identical and still refused. The problem is put on the later line and
        // points back to the first.
        QTest::newRow("a member twice for one race")
            << exportHeader() + csvLine(GoodFields) + csvLine(GoodFields) << -1
            << QStringList{"line 3: a second row for \"Ada Quill\" in race 1 (the first is on "
                           "line 2)"};
        // Short rows are refused rather than filled up with blanks, because a blank pick is a
        // valid value and could wipe stored picks.
        QTest::newRow("row cut short")
            << exportHeader() + "1,Ada Quill,Ike Dubecq\r\n"
            << -1 << QStringList{"line 2: 3 fields where the header has 16"};
        QTest::newRow("quote never closed")
            << exportHeader() + csvLine(GoodFields) + "1,\"Benno Strack,Ike Dubecq\r\n"
            << -1 << QStringList{"line 3: a quoted field is never closed"};
        // The file is checked as it is read: a reading stopped further on is
        // still named, before the header's problems.
        QTest::newRow("quote never closed after a header without members")
            << QByteArrayLiteral("Race,1st\r\n1,Ike Dubecq\r\n1,\"Ike\r\n") << -1
            << QStringList{"line 3: a quoted field is never closed",
                           "line 1: no \"Member\" or \"Name\" column"};
        QTest::newRow("no member column")
            << QByteArrayLiteral("Race,1st\r\n1,Ike Dubecq\r\n") << -1
            << QStringList{"line 1: no \"Member\" or \"Name\" column"};
        QTest::newRow("no pick column")
            << QByteArrayLiteral("Race,Member,Email\r\n1,Ada Quill,ada@example.org\r\n") << -1
            << QStringList{"line 1: no column of picks (\"1st\" to \"10th\", \"Half Way Leader\", "
                           "\"Race Lap Leader\", \"Cars In Lead Lap\", \"Ave. Winning Speed\")"};
        QTest::newRow("no race column and no race given")
            << QByteArrayLiteral("Member,1st\r\nAda Quill,Ike Dubecq\r\n") << -1
            << QStringList{"line 1: no \"Race\" column, and no race was given"};
        // "P1" and "1st" mean the same pick. The later column is reported even though both hold
        // the same driver here.
        QTest::newRow("one pick in two columns")
            << QByteArrayLiteral("Race,Member,1st,P1\r\n1,Ada Quill,Ike Dubecq,Ike Dubecq\r\n")
            << -1 << QStringList{"line 1: column \"P1\" repeats column \"1st\""};
        // Race 0 is given in this case and the next, so the empty content is the only thing left
        // to complain about.
        QTest::newRow("empty file") << QByteArray() << 0 << QStringList{"the file is empty"};
        QTest::newRow("header only")
            << exportHeader() << 0 << QStringList{"the file holds no picks, only its header"};
        QTest::newRow("every problem of a file, in line order")
            << exportHeader() + csvLine(GoodFields) +
                   "2,Benno Strack,Vantassel,,,,,,,,,,Rolo Vantasel,,,\r\n"
                   "2,Cleo Varga,,,,,,,,,,,,,x,\r\n"
            << -1
            << QStringList{"line 3, column \"1st\": \"Vantassel\" could be \"Rollo Vantassel\" "
                           "or \"Mira Vantassel\"",
                           "line 3, column \"Half Way Leader\": no driver named \"Rolo Vantasel\" "
                           "(did you mean \"Rollo Vantassel\"?)",
                           "line 4, column \"Cars In Lead Lap\": \"x\" is not a whole number of "
                           "cars from 0 to 99"};
    }
    // Besides the messages, this checks that a refused import leaves both the files on disk and
    // the pool in memory as they were.
    void reportsProblems() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, givenRace);
        QFETCH(QStringList, problems);
        ImportFixture f;
        const auto before = f.snapshot();
        const PicksImport import = readPicksImport(bytes, *f.pool, givenRace);
        QCOMPARE(import.problems(), problems);
        QVERIFY(!import.good());

        // Stores despite the problems on purpose: storePicksImport has to refuse by itself and
        // must not count on its caller having asked good() first.
        const ChangeOutcome outcome = storePicksImport(*f.folder, *f.pool, import);
        QVERIFY(!outcome.ok);
        QCOMPARE(f.snapshot(), before);
        // A newly built pool serves as the reference for all three members and three races, so the
        // fixture's pool must start with the same picks as makeImportPool().
        const auto untouched = makeImportPool();
        for (int m = 0; m < 3; ++m)
            for (int r = 0; r < 3; ++r)
                QCOMPARE(predictionOf(*f.pool, r, m), predictionOf(*untouched, r, m));
    }

    // Names that spreadsheets would take for formulas are exported with a
    // leading ' and read back as typed; a ' the name itself begins with stays.
    void formulaLikeNamesReadBack_data() {
        // Comes first because this call sets up the "name" column that the extra row below fills.
        addFormulaLikeNameRows();
        QTest::newRow("an apostrophe of its own") << QStringLiteral("'Tis Ferrow");
    }
    // The same name is given to member 1 and driver 3, so it passes through both the member column
    // and the pick columns of one exported row.
    void formulaLikeNamesReadBack() {
        QFETCH(QString, name);
        ImportFixture f;
        f.pool->MemberName[1] = name;
        f.pool->DriverName[3] = name;
        f.store(1, 0, raceEntry({3, 1, 2, 0, 4, 5, 6, 7, 8, 8}, 3, 3, 12, 140));
        const QByteArray csv = picksCsv(*f.pool, 0);
        // A name that itself starts with '= is guarded as well: written bare, its own apostrophe
        // would be taken for the guard and lost on reading. It goes out with two apostrophes,
        // while 'Tis Ferrow goes out as it is.
        const bool guarded = looksLikeFormula(name) || name.startsWith(QStringLiteral("'="));
        const QString cell = csvField((guarded ? QStringLiteral("'") : QString()) + name);
        // The commas on both sides make this match a whole field, so an unguarded or doubly
        // guarded name is not accepted as part of a longer one.
        QVERIFY2(csv.contains(("," + cell + ",").toUtf8()), csv.constData());
        const PicksImport import = readPicksImport(csv, *f.pool);
        QCOMPARE(import.problems(), QStringList());
        QCOMPARE(import.rows[1].member, 1);
        QCOMPARE(import.rows[1].picks.places[0], qint16(3));
        QVERIFY(import.changedPicks().isEmpty());
    }

    // A column named to be ignored is not read, whatever it holds; every
    // column not read is listed.
    void ignoredColumnsAreSkippedAndListed() {
        ImportFixture f;
        f.store(0, 0, raceEntry({0, 1, 2, 3, 4, 5, 6, 7, 8, 8}, 4, 3, 12, 150));
        const QByteArray bytes = "Timestamp,Name,Top ten [1st],Top ten [11th],2nd\n"
                                 "today,Ada Quill,Dag Lindqvist,Ike Dubecq,nobody at all\n";
        const PicksImport refused = readPicksImport(bytes, *f.pool, 0);
        // One problem only, although "nobody at all" under 2nd names no driver: while the header
        // is refused, the rows' picks are not reported on.
        QCOMPARE(refused.problems().size(), 1);
        // The names to ignore match in spite of a leading space or other case. An ignored column
        // acts like a missing one, so 2nd keeps the stored driver 1 while 1st changes from 0 to 7.
        const PicksImport import = readPicksImport(
            bytes, *f.pool, 0, {QStringLiteral(" top ten [11th]"), QStringLiteral("2ND")});
        QCOMPARE(import.problems(), QStringList());
        QCOMPARE(import.rows[0].picks, raceEntry({7, 1, 2, 3, 4, 5, 6, 7, 8, 8}, 4, 3, 12, 150));
        // Listed in file order and spelled as in the header, not as the caller typed them.
        // Timestamp is listed too, though nobody asked to ignore it.
        QCOMPARE(import.ignoredColumns(), (QStringList{"Timestamp", "Top ten [11th]", "2nd"}));
        QCOMPARE(import.ignoredText(),
                 QStringLiteral("columns ignored: \"Timestamp\", \"Top ten [11th]\", \"2nd\""));
        // A name that fits no column is a problem, so a typing error does not pass unnoticed.
        // last() is used because the unread [11th] column is still a problem of this file as well.
        QCOMPARE(readPicksImport(bytes, *f.pool, 0, {QStringLiteral("Top ten [12th]")})
                     .fileProblems.last(),
                 QStringLiteral("line 1: there is no column \"Top ten [12th]\" to ignore"));
        // Ignoring wins over need: without Name the file has no member column, and it is refused
        // for that.
        QCOMPARE(readPicksImport(bytes, *f.pool, 0, {QStringLiteral("Name")}).fileProblems.last(),
                 QStringLiteral("line 1: no \"Member\" or \"Name\" column"));
    }

    // Picks for a race with results rewrite past standings: what would change is told.
    void racedImpact_data() {
        // races holds indices from 0 while text counts from 1, so {0, 1} reads as "races 1 ... and
        // 2".
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVector<int>>("races");
        QTest::addColumn<int>("standings");
        QTest::addColumn<QString>("text");
        const QByteArray head = "Race,Member,1st,2nd,3rd,4th,Half Way Leader,Race Lap Leader,"
                                "Cars In Lead Lap,Ave. Winning Speed\r\n";
        QTest::newRow("Nils picks race 1 as it finished: every place moves")
            << head + "1,Nils Oduya,Ann Rook,Bo Tarn,Cy Vale,Di Wren,Bo Tarn,Ann Rook,12,150.5\r\n"
            << QVector<int>{0} << 3
            << "race 1 \"Harbor 200\" has results; the import changes 1 member's picks for it "
               "and the standings of 3 members";
        // The race is listed although no standing moves: having results and changed picks is
        // enough, and the text then says "no member's standings".
        QTest::newRow("a change that scores nothing")
            << head + "2,Nils Oduya,,,,,,,,99\r\n"
            << QVector<int>{1} << 0
            << "race 2 \"Mesa, Night 300\" has results; the import changes 1 member's picks for "
               "it and no member's standings";
        // Three rows change picks, two of them by Nils Oduya, so "3 members' picks" counts a
        // member once for each race. The standings count is separate, here 2.
        QTest::newRow("two raced races")
            << head +
                   "1,Nils Oduya,,,,,,,,99\r\n2,Nils Oduya,,,,,,,,99\r\n2,Alma Pruett,,,,,,,,1\r\n"
            << QVector<int>{0, 1} << 2
            << "races 1 \"Harbor 200\" and 2 \"Mesa, Night 300\" have results; the import changes "
               "3 members' picks for them and the standings of 2 members";
        QTest::newRow("a race still to be run") << head + "3,Nils Oduya,Ann Rook,,,,,,,\r\n"
                                                << QVector<int>{} << 0 << "";
    }
    void racedImpact() {
        QFETCH(QByteArray, bytes);
        QFETCH(QVector<int>, races);
        QFETCH(int, standings);
        QFETCH(QString, text);
        const auto pool = makeSharePool();
        const PicksImport import = readPicksImport(bytes, *pool);
        QCOMPARE(import.problems(), QStringList());
        // The namespace is needed: inside the class, the plain name would find this test method
        // instead of the function.
        const RacedImpact impact = tallomo::racedImpact(*pool, import);
        QCOMPARE(impact.races, races);
        QCOMPARE(impact.changedStandings, standings);
        // For a race still to be run there is no impact to describe, so its empty text is not
        // compared.
        if (impact.any())
            QCOMPARE(impact.text(*pool), text);
    }

    // Picks that replace stored ones are listed as changes; equal values are not.
    void listsChanges() {
        // The stored picks differ from GoodEntry in two values, driver 3 for 1st and speed 140.
        // The other values are equal and must not show up in changes.
        ImportFixture f;
        f.store(0, 0, raceEntry({3, 1, 2, 3, 4, 5, 6, 7, 8, 8}, 4, 3, 12, 140));
        const PicksImport import = readPicksImport(goodFileWith(0, QStringLiteral("1")), *f.pool);
        QCOMPARE(import.problems(), QStringList());
        const ImportRow& row = import.rows[0];
        QVERIFY(row.replacesPicks);
        QCOMPARE(row.changes, (QStringList{"1st: Rollo Vantassel (was Bram Okonkwo)",
                                           "Ave. Winning Speed: 145.5 (was 140)"}));
    }

    // A paper form or a file may name one driver twice: the row is stored as
    // written, the desk's rule, and the check says so beside the row.
    void driverTwiceIsStoredWithAWarning() {
        ImportFixture f;
        QStringList fields = GoodFields;
        fields[3] = fields[2]; // Rollo Vantassel for 1st and 2nd
        const PicksImport import = readPicksImport(exportHeader() + csvLine(fields), *f.pool);
        QCOMPARE(import.problems(), QStringList());
        QVERIFY(import.rows[0].changed());
        QCOMPARE(
            import.warnings(),
            QStringList{QStringLiteral(
                "line 2: Ada Quill, race 1: Rollo Vantassel is picked for both 1st and 2nd.")});
    }

    // Drivers who share a name: the one already picked stays picked, so an
    // exported file always reads back.
    void sharedNameKeepsTheStoredDriver() {
        ImportFixture f;
        // This also removes the name Juno Perrault from the pool, which is why the 7th place field
        // that holds it is blanked below; otherwise it would be an unknown driver.
        f.pool->DriverName[6] = f.pool->DriverName[5]; // two "Tessa Marlow"
        // Stores driver 6, the second of the two, for 6th place. Taking the first match for "Tessa
        // Marlow" would give 5 and show up as a change nobody made.
        f.store(0, 0, raceEntry({0, 1, 2, 3, 4, 6, 8, 7, 8, 8}, 4, 3, 12, 145.5));
        QStringList fields = GoodFields;
        fields[8] = QString();
        const PicksImport import = readPicksImport(exportHeader() + csvLine(fields), *f.pool);
        QCOMPARE(import.problems(), QStringList());
        QCOMPARE(import.rows[0].picks.places[5], qint16(6));
        QVERIFY(!import.rows[0].changed());
    }

    // A column the file lacks keeps what is stored.
    void missingColumnKeepsStoredValue() {
        ImportFixture f;
        f.store(1, 0, raceEntry({0, 1, 2, 3, 4, 5, 6, 7, 8, 8}, 4, 3, 12, 150));
        // Semicolons separate this file. Driver 0 gives way to 7 in 1st and the other values stay;
        // 7 then stands in both 1st and 8th, which is no problem for the reading.
        const PicksImport import =
            readPicksImport("Member;1st\nBenno Strack;Dag Lindqvist\n", *f.pool, 0);
        QCOMPARE(import.problems(), QStringList());
        QCOMPARE(import.rows[0].picks, raceEntry({7, 1, 2, 3, 4, 5, 6, 7, 8, 8}, 4, 3, 12, 150));
    }

    // All rows go into one commit; importing the same file again writes nothing.
    void storesOnceThenChangesNothing() {
        // The second reading has to come after the first store, because it is compared with the
        // pool as that store left it.
        ImportFixture f;
        const QByteArray bytes = exportHeader() + csvLine(GoodFields) +
                                 "1,Cleo Varga,Ike Dubecq,,,,,,,,,,,,3,101.125\r\n";
        const PicksImport first = readPicksImport(bytes, *f.pool);
        QCOMPARE(first.countText(), QStringLiteral("2 members' picks for race 1"));
        const auto before = f.snapshot();
        QVERIFY(storePicksImport(*f.folder, *f.pool, first).ok);
        QCOMPARE(predictionOf(*f.pool, 0, 0), GoodEntry);
        QCOMPARE(predictionOf(*f.pool, 0, 2).speed, 101.125);
        const auto after = f.snapshot();
        QVERIFY(after != before);
        // Benno Strack has no row in the file, so the commit must leave his member file untouched.
        QCOMPARE(after.value(memberFileName(1)), before.value(memberFileName(1)));

        const PicksImport second = readPicksImport(bytes, *f.pool);
        QCOMPARE(second.problems(), QStringList());
        QVERIFY(second.changedPicks().isEmpty());
        QVERIFY(storePicksImport(*f.folder, *f.pool, second).ok);
        QCOMPARE(f.snapshot(), after);
    }

    // What a spreadsheet in a German locale saves: semicolons, decimal
    // commas, Windows-1252 text, no byte-order mark.
    void readsGermanSpreadsheet() {
        ImportFixture f;
        const QByteArray bytes =
            "Race;Member;1st;2nd;3rd;4th;5th;6th;7th;8th;9th;10th;Half Way Leader;Race Lap "
            "Leader;Cars In Lead Lap;Ave. Winning Speed\r\n"
            "2;Ada Quill;Zo\xEB \xC1vila;Ike Dubecq;;;;;;;;;Zo\xEB \xC1vila;Ike Dubecq;9;"
            "152,375\r\n"
            "2;Benno Strack;Dag Lindqvist;\"Marlow; Tessa\";;;;;;;;;;;0;0\r\n";
        // Guards the input itself: if these bytes were valid UTF-8, the test would no longer
        // exercise the Windows-1252 reading.
        QVERIFY(!bytes.isValidUtf8());
        const PicksImport import = readPicksImport(bytes, *f.pool);
        // The quoted field contains the delimiter and must stay whole. Split in two, it would give
        // the row a field too many instead of this unknown name.
        QCOMPARE(import.problems(),
                 QStringList{"line 3, column \"2nd\": no driver named \"Marlow; Tessa\""});

        // With the one bad name replaced, the same bytes read cleanly, so the accented names, the
        // decimal comma and the 16 columns were never the trouble.
        QByteArray fixed = bytes;
        fixed.replace("\"Marlow; Tessa\"", "Tessa Marlow");
        const PicksImport good = readPicksImport(fixed, *f.pool);
        QCOMPARE(good.problems(), QStringList());
        QVERIFY(storePicksImport(*f.folder, *f.pool, good).ok);
        // Race 2 of the file is index 1. Driver 2 is found from the accented name, and 152,375
        // becomes 152.375 with all three decimals kept.
        QCOMPARE(predictionOf(*f.pool, 1, 0),
                 raceEntry({2, 4, 8, 8, 8, 8, 8, 8, 8, 8}, 2, 4, 9, 152.375));
        QCOMPARE(predictionOf(*f.pool, 1, 1),
                 raceEntry({7, 5, 8, 8, 8, 8, 8, 8, 8, 8}, 8, 8, 0, 0));
    }
};

// The tests need no window, so they run without a GUI application. The include below brings in
// moc's output, which a Q_OBJECT class defined in a .cpp file needs in order to link.
QTEST_GUILESS_MAIN(TestPicksImport)
#include "tst_picksimport.moc"
