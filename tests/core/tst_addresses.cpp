// The members' e-mail addresses: checked when typed, owner-only on disk and
// in backups, and following their members through Members OK, undo and
// restore as the member list does.

#include "core/addresses.h"
#include "core/backups.h"
#include "core/poolchanges.h"
#include "core/undochanges.h"
#include "support/poolbuilder.h"
#include "support/poolchecks.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Returns only the nine permission bits, so a regular file's 0100600 compares as 0600. A failed
// stat gives -1, which no real mode equals, so a missing file fails a mode check instead of
// passing it.
int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 0777);
}

QString addressOf(int member) {
    return QStringLiteral("member%1@office.example").arg(member + 1);
}

// A pool on disk in its own temporary folder, with an address stored for each member through
// saveMemberAddresses, so the tests start from a file the program's own code wrote.
struct AddressedPool {
    explicit AddressedPool(int members = 4)
        : pool(makePool(4, 3, members)) {
        writePoolFiles(dir.path(), *pool);
        folder = std::make_unique<PoolFolder>(dir.path());
        QVector<MemberAddress> all;
        for (int m = 0; m < members; ++m)
            all.push_back({m, addressOf(m)});
        const ChangeOutcome out = saveMemberAddresses(*folder, *pool, all);
        QVERIFY2(out.ok, qPrintable(out.message));
    }
    // Reads the file anew on each call, so a test sees what was really stored and not something
    // kept in memory.
    MemberAddresses onFile() const {
        MemberAddresses addresses;
        loadAddresses(realFileSystem(), dir.path(), addresses);
        return addresses;
    }
    // Looks up the addresses on disk with the member list in memory, giving one entry per member
    // in list order and an empty string where there is none. The two must agree on the names, so a
    // save that changed only one of them shows up here.
    QStringList addresses() const {
        const MemberAddresses file = onFile();
        QStringList out;
        for (int m = 0; m < pool->MemberCount; ++m)
            out << file.addressOf(*pool, m);
        return out;
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Declared first so that it is destroyed last: the folder object made on this path is gone
    // before the directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<PoolData> pool;
    std::unique_ptr<PoolFolder> folder;
};

} // namespace

// Qt Test calls each private slot as a test, once per row where a slot of the same name ending in
// _data exists. The tests that need a pool build their own, so they don't depend on the order they
// run in.
class TestAddresses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedAddressIsChecked_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("storable");
        QTest::newRow("plain") << "ann.lee@office.example" << true;
        // An empty address is storable because it is how a member's address is taken away.
        QTest::newRow("empty clears") << "" << true;
        QTest::newRow("plus and subdomain") << "ann+pool@mail.office.example" << true;
        QTest::newRow("no at") << "ann.office.example" << false;
        QTest::newRow("two ats") << "ann@lee@office.example" << false;
        QTest::newRow("nothing before at") << "@office.example" << false;
        QTest::newRow("nothing after at") << "ann@" << false;
        QTest::newRow("blank inside") << "ann lee@office.example" << false;
        QTest::newRow("tab") << "ann\t@office.example" << false;
        QTest::newRow("line feed adds a header")
            << "ann@office.example\nBcc: all@office.example" << false;
        QTest::newRow("carriage return") << "ann@office.example\r" << false;
        QTest::newRow("a list") << "ann@office.example,bob@office.example" << false;
        QTest::newRow("a display name") << "Ann <ann@office.example>" << false;
        QTest::newRow("quote") << "\"ann\"@office.example" << false;
        QTest::newRow("double dot") << "ann@office..example" << false;
        // 250 letters and the 15 characters of "@office.example" make 265, with nothing else wrong
        // in the address.
        QTest::newRow("too long") << QString(250, QLatin1Char('a')) + "@office.example" << false;
    }
    void typedAddressIsChecked() {
        QFETCH(QString, address);
        QFETCH(bool, storable);
        // addressProblem answers with a text, and an empty one means the address can be stored.
        // Only that is compared, so the wording can change freely.
        QCOMPARE(addressProblem(address).isEmpty(), storable);
    }

    void fileRoundTripsAndIsOwnerOnly() {
        AddressedPool p;
        QCOMPARE(p.addresses(),
                 (QStringList{addressOf(0), addressOf(1), addressOf(2), addressOf(3)}));
        QCOMPARE(modeOf(p.path(files::Addresses)), 0600);
        const QByteArray bytes = readBytes(p.path(files::Addresses));
        MemberAddresses read;
        readAddresses(bytes, read);
        // Parsing the file and writing it out again must give the same bytes, so reading loses
        // nothing that writing put there.
        QCOMPARE(addressesBytes(read), bytes);
        // The Members OK that moves members backs the file up, owner-only too.
        const ChangeOutcome out =
            saveMemberList(*p.folder, *p.pool, keptMembers(*p.pool, {1, 0}), 0);
        QVERIFY2(out.ok, qPrintable(out.message));
        QVERIFY(!out.backupFolder.isEmpty());
        QCOMPARE(modeOf(QDir(p.path(out.backupFolder)).filePath(files::Addresses)), 0600);
        // Checked again because the save has just rewritten this file with two members swapped and
        // two dropped, and the new contents must not come with wider permissions.
        QCOMPARE(modeOf(p.path(files::Addresses)), 0600);
    }

    void addressesFollowTheirMembers_data() {
        // Each number is the old index of the member now in that place, and -1 is a new member.
        // {0, -1, 1} keeps the first, puts a newcomer second, moves the old second to third and
        // drops the other two.
        QTest::addColumn<QList<int>>("origins");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first deleted")
            << QList<int>{1, 2, 3} << QStringList{addressOf(1), addressOf(2), addressOf(3)};
        QTest::newRow("reversed") << QList<int>{3, 2, 1, 0}
                                  << QStringList{addressOf(3), addressOf(2), addressOf(1),
                                                 addressOf(0)};
        QTest::newRow("new member between")
            << QList<int>{0, -1, 1} << QStringList{addressOf(0), QString(), addressOf(1)};
    }
    void addressesFollowTheirMembers() {
        QFETCH(QList<int>, origins);
        QFETCH(QStringList, expected);
        AddressedPool p;
        const QByteArray members = readBytes(p.path(files::Members));
        QVector<MemberListEntry> entries = keptMembers(*p.pool, origins);
        for (int i = 0; i < entries.size(); ++i) {
            if (entries[i].origin < 0)
                entries[i].name = QStringLiteral("Newcomer");
        }
        QVERIFY(saveMemberList(*p.folder, *p.pool, entries, 0).ok);
        QCOMPARE(p.addresses(), expected);
        // members.dat keeps its own format: the names and the default only.
        QVERIFY(readBytes(p.path(files::Members)) != members);
        QVERIFY(!readBytes(p.path(files::Members)).contains("@"));
    }

    void typedAddressIsStoredWithTheList() {
        AddressedPool p(2);
        QVector<MemberListEntry> entries = keptMembers(*p.pool, {1, 0});
        // The first entry is the old second member. A typed address replaces the one on file, and
        // the empty one below clears the old first member's.
        entries[0].address = QStringLiteral("new@office.example");
        entries[1].address = QString();
        QVERIFY(saveMemberList(*p.folder, *p.pool, entries, 0).ok);
        QCOMPARE(p.addresses(), (QStringList{"new@office.example", QString()}));
    }

    void unstorableAddressRefusesTheWholeList() {
        AddressedPool p(2);
        const auto before = contents(p.dir.path());
        QVector<MemberListEntry> entries = keptMembers(*p.pool, {1, 0});
        entries[0].address = QStringLiteral("x@office.example\r\nBcc: y@office.example");
        const ChangeOutcome out = saveMemberList(*p.folder, *p.pool, entries, 0);
        QVERIFY(!out.ok);
        // The bad entry is first in the new list but was second in the old one, so the message
        // must go by the member and not by the new position.
        QVERIFY2(out.message.contains(QStringLiteral("Member 2's address")),
                 qPrintable(out.message));
        QCOMPARE(contents(p.dir.path()), before);
        // The pool in memory must be untouched too: had the swap been applied, "Member 2" would
        // stand here.
        QCOMPARE(p.pool->MemberName[0], QStringLiteral("Member 1"));
        QVERIFY(
            !saveMemberAddresses(*p.folder, *p.pool, {{0, QStringLiteral("a b@c.example")}}).ok);
        QCOMPARE(contents(p.dir.path()), before);
    }

    void listWithoutAddressesWritesNoFile() {
        QTemporaryDir dir;
        auto pool = makePool(4, 3, 3);
        writePoolFiles(dir.path(), *pool);
        PoolFolder folder(dir.path());
        QVERIFY(saveMemberList(folder, *pool, keptMembers(*pool, {2, 1, 0}), 0).ok);
        QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath(files::Addresses)));
    }

    void membersChangedElsewhereGetNoAddress() {
        AddressedPool p(2);
        // members.dat rewritten by hand: the addresses' names no longer match.
        p.pool->MemberName[0] = QStringLiteral("Someone Else");
        // A name that doesn't match gets an empty address rather than the former member's, while
        // the second member, still matching, keeps its own.
        QCOMPARE(p.addresses(), (QStringList{QString(), addressOf(1)}));
    }

    void undoAndRestoreTreatAddressesAsTheMemberList() {
        AddressedPool p(3);
        const QStringList before = p.addresses();
        const ChangeOutcome out =
            saveMemberList(*p.folder, *p.pool, keptMembers(*p.pool, {2, 0}), 0);
        QVERIFY(out.ok);
        QCOMPARE(p.addresses(), (QStringList{addressOf(2), addressOf(0)}));
        QVERIFY(undoChange(*p.folder, *p.pool, 0).ok);
        QCOMPARE(p.pool->MemberCount, qint16(3));
        QCOMPARE(p.addresses(), before);
        // Redo brings back the two-member list, so that the restore below has something to change.
        QVERIFY(redoChange(*p.folder, *p.pool).ok);
        QCOMPARE(p.addresses(), (QStringList{addressOf(2), addressOf(0)}));
        // The backup made before the Members OK puts the addresses back with the list.
        const ChangeOutcome restored =
            restoreBackup(*p.folder, *p.pool, QFileInfo(out.backupFolder).fileName());
        QVERIFY2(restored.ok, qPrintable(restored.message));
        QCOMPARE(p.pool->MemberCount, qint16(3));
        QCOMPARE(p.addresses(), before);
    }

    void importedAddressesAreOneUndoableChange() {
        AddressedPool p(3);
        // One call clears the first address and replaces the third. The second member isn't named
        // in it and keeps its address.
        QVERIFY(saveMemberAddresses(*p.folder, *p.pool,
                                    {{0, QString()}, {2, QStringLiteral("c@office.example")}})
                    .ok);
        QCOMPARE(p.addresses(), (QStringList{QString(), addressOf(1), "c@office.example"}));
        // The label counts both entries, the cleared one included. The newest change comes first,
        // ahead of the fixture's own save, so undoing index 0 takes back both edits in one step.
        QCOMPARE(p.folder->history().undoable().first().label.action,
                 QStringLiteral("Import of 2 members' addresses"));
        QVERIFY(undoChange(*p.folder, *p.pool, 0).ok);
        QCOMPARE(p.addresses(), (QStringList{addressOf(0), addressOf(1), addressOf(2)}));
    }
};

QTEST_GUILESS_MAIN(TestAddresses)
#include "tst_addresses.moc"
