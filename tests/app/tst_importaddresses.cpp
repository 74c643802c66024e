// tallomo import addresses through the real program: all rows or none,
// names matched as the picks import matches them, an empty address clearing
// one.

#include "core/addresses.h"
#include "support/poolbuilder.h"
#include "support/poolchecks.h"
#include "support/programrun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// A throwaway pool folder on disk with three named members, which the tests run the program
// against. Each import leaves its result in that folder, so a later import in the same test starts
// from what the earlier one stored.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<PoolData> pool;
    Fixture() {
        pool = makePool(4, 3, 0);
        const QStringList names = {"Ann Lee", "Bob Ray", "Zoë Ávila"};
        for (int m = 0; m < names.size(); ++m)
            pool->MemberName[static_cast<size_t>(m)] = names.at(m);
        // The count is cut to the three names, and both are set before the write, because the
        // program sees only what is in the files.
        pool->MemberCount = static_cast<qint16>(names.size());
        writePoolFiles(dir.path(), *pool);
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    ProgramRun import(const QByteArray& csv) const {
        writeBytes(path(QStringLiteral("in.csv")), csv);
        return runTallomo({"import", "addresses", "in.csv"}, dir.path());
    }
    // Reads the stored addresses afresh from disk, in member order: Ann, Bob, Zoë. A member
    // without one compares equal to QString().
    QStringList addresses() const {
        MemberAddresses file;
        loadAddresses(realFileSystem(), dir.path(), file);
        QStringList out;
        for (int m = 0; m < pool->MemberCount; ++m)
            out << file.addressOf(*pool, m);
        return out;
    }
};

} // namespace

class TestImportAddresses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // "ann lee" and "Zoe Avila" must find "Ann Lee" and "Zoë Ávila", so neither case nor accents
    // count. The two files also differ in column order and line ends, so the heading has to decide
    // which column is which.
    void storesEveryRowMatchedByName() {
        Fixture f;
        const ProgramRun run = f.import("E-mail,Member\r\nann@office.example,ann lee\r\n"
                                        "zoe@office.example,Zoe Avila\r\n");
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("2 members' addresses imported\n"));
        QCOMPARE(f.addresses(),
                 (QStringList{"ann@office.example", QString(), "zoe@office.example"}));
        // Ann's empty cell clears her address but still counts among the 2 rows, and Zoë, whom
        // this file does not name, keeps hers.
        const ProgramRun again = f.import("Member,E-mail\nAnn Lee,\nBob Ray,bob@office.example\n");
        QCOMPARE(again.status, 0);
        QCOMPARE(again.out, QStringLiteral("2 members' addresses imported (1 cleared)\n"));
        QCOMPARE(f.addresses(),
                 (QStringList{QString(), "bob@office.example", "zoe@office.example"}));
    }

    void anyProblemStoresNothing_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("problem");
        QTest::newRow("unknown member")
            << QByteArray("Member,E-mail\nAnn Lee,ann@office.example\nBob Roy,b@office.example\n")
            << "line 3: no member named \"Bob Roy\" (did you mean \"Bob Ray\"?)";
        QTest::newRow("address with a blank")
            << QByteArray("Member,E-mail\nAnn Lee,ann lee@office.example\n")
            << "line 2: \"ann lee@office.example\" is not an e-mail address";
        QTest::newRow("line end inside a quoted address")
            << QByteArray("Member,E-mail\nAnn Lee,\"ann@office.example\r\nBcc: x@y.example\"\n")
            << "line 2: ";
        // The two spellings differ in case, so the repeat shows only once both are matched to the
        // same member.
        QTest::newRow("member twice") << QByteArray("Member,E-mail\nAnn Lee,a@office.example\n"
                                                    "ann lee,b@office.example\n")
                                      << "line 3: Ann Lee was given an address on line 2 already";
        QTest::newRow("no e-mail column")
            << QByteArray("Member,Phone\nAnn Lee,555\n") << "the column \"Phone\" is not read";
        QTest::newRow("empty file") << QByteArray() << "the file is empty";
    }
    void anyProblemStoresNothing() {
        QFETCH(QByteArray, csv);
        QFETCH(QString, problem);
        Fixture f;
        writeBytes(f.path(QStringLiteral("in.csv")), csv);
        // Taken after in.csv is written, or the input file itself would show up as a change.
        const auto before = contents(f.dir.path());
        const ProgramRun run = runTallomo({"import", "addresses", "in.csv"}, f.dir.path());
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(problem), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("nothing was imported")), qPrintable(run.err));
        QCOMPARE(contents(f.dir.path()), before);
    }

    // The pool and the working folder differ here: in.csv exists only in the latter, so the
    // relative name must be resolved there while the addresses go to the --pool folder.
    void poolOptionAndUsage() {
        Fixture f;
        QTemporaryDir elsewhere;
        writeBytes(QDir(elsewhere.path()).filePath(QStringLiteral("in.csv")),
                   "Member,E-mail\nBob Ray,bob@office.example\n");
        const ProgramRun run =
            runTallomo({"import", "addresses", "in.csv", "--pool", f.dir.path()}, elsewhere.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(f.addresses(), (QStringList{QString(), "bob@office.example", QString()}));
        // Leaving out the file name is a usage error, status 2, apart from the 1 that a rejected
        // file gives.
        QCOMPARE(runTallomo({"import", "addresses"}, f.dir.path()).status, 2);
    }
};

QTEST_GUILESS_MAIN(TestImportAddresses)
#include "tst_importaddresses.moc"
