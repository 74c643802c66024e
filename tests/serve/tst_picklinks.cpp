// The members' links: random, owner-only, and following their members
// through every change of the member list.

#include "core/picklinks.h"
#include "core/poolchanges.h"
#include "pagefixture.h"
#include "serve/picklinkmaker.h"
#include "support/poolbuilder.h"
#include "support/poolchecks.h"

#include <QDir>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// A pool of four members in its own temporary folder, with their links already made. The
// constructor writes the pool files before it opens the folder, then lets ensurePickLinks give
// every member a token, so a test starts from the state after a first start of the page.
struct LinkedPool {
    LinkedPool()
        : pool(makePool(4, 2, 4)) {
        writePoolFiles(dir.path(), *pool);
        folder = std::make_unique<PoolFolder>(dir.path());
        PickLinks made;
        QVERIFY(ensurePickLinks(*folder, *pool, made).ok);
    }
    // Reads the links from disk at every call, so a test compares what was really written and not
    // a copy kept from before the change.
    PickLinks onFile() const {
        PickLinks links;
        loadPickLinks(realFileSystem(), dir.path(), links);
        return links;
    }
    // Looks up the links on disk against the pool in memory. The result is empty when the name
    // kept with the link is not the member's name in the pool.
    QString tokenOf(int member) const { return onFile().tokenOf(*pool, member); }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Declared first so that it is destroyed last: the folder and the pool are gone before the
    // directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<PoolData> pool;
    std::unique_ptr<PoolFolder> folder;
};

} // namespace

class TestPickLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tokensAreLongRandomAndDistinct();
    void fileIsOwnerOnly();
    void linksFollowTheirMembers_data();
    void linksFollowTheirMembers();
    void membersFileKeepsItsFormat();
    void newLinkEndsOnlyThatLink();
    void membersChangedElsewhereOpenNothing();
    void firstStartMakesLinksOnce();
    void linksCsvListsEveryMember();
    void officeLinkExtendsTheFile();
    void newStandingsLinkEndsOnlyThatLink();
};

void TestPickLinks::tokensAreLongRandomAndDistinct() {
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        // 24 random bytes make 24 / 3 * 4 = 32 characters, so there is never any padding.
        const QString token = newPickToken();
        // 192 bits in URL-safe base64.
        QCOMPARE(token.size(), 32);
        // Decoding skips characters outside the alphabet, so a token with one stray character
        // would come out shorter than 24 bytes.
        QCOMPARE(QByteArray::fromBase64(token.toLatin1(), QByteArray::Base64UrlEncoding).size(),
                 24);
        for (const QChar c : token)
            QVERIFY(c.isLetterOrNumber() || c == '-' || c == '_');
        seen.insert(token);
    }
    // The set drops repeats, so 2000 entries mean that no token came twice.
    QCOMPARE(seen.size(), 2000);
}

void TestPickLinks::fileIsOwnerOnly() {
    LinkedPool p;
    // The mode is octal: read and write for the owner, nothing for the group or others.
    QCOMPARE(fileMode(p.path(files::PickLinks)), 0600);
    // A links file left readable by everyone is narrowed by the next write.
    QFile::setPermissions(p.path(files::PickLinks), QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ReadOther);
    QVERIFY(renewPickLink(*p.folder, *p.pool, 1).ok);
    QCOMPARE(fileMode(p.path(files::PickLinks)), 0600);
    // A Members OK that moves members writes it anew and backs it up: both owner-only.
    const ChangeOutcome out = saveMemberList(
        *p.folder, *p.pool, {{QStringLiteral("Member 2"), 1}, {QStringLiteral("Member 1"), 0}}, 0);
    QVERIFY(out.ok);
    QCOMPARE(fileMode(p.path(files::PickLinks)), 0600);
    // An empty backup name would turn the next path into the live links file, and the mode check
    // would pass without any backup.
    QVERIFY(!out.backupFolder.isEmpty());
    QCOMPARE(fileMode(QDir(p.path(out.backupFolder)).filePath(files::PickLinks)), 0600);
}

// origins[i] is the old index, from 0, of the member now at position i, or -1 for a new one. In
// the last row {2, 0, 3} puts Member 3 first, and the missing 1 means that Member 2 was deleted.
void TestPickLinks::linksFollowTheirMembers_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("origins");
    QTest::newRow("first deleted")
        << QStringList{"Member 2", "Member 3", "Member 4"} << QList<int>{1, 2, 3};
    QTest::newRow("reversed") << QStringList{"Member 4", "Member 3", "Member 2", "Member 1"}
                              << QList<int>{3, 2, 1, 0};
    QTest::newRow("renamed") << QStringList{"Member 1", "Renamed Two", "Member 3", "Member 4"}
                             << QList<int>{0, 1, 2, 3};
    QTest::newRow("added in front")
        << QStringList{"Newcomer", "Member 1", "Member 2", "Member 3", "Member 4"}
        << QList<int>{-1, 0, 1, 2, 3};
    QTest::newRow("moved and one deleted")
        << QStringList{"Member 3", "Member 1", "Member 4"} << QList<int>{2, 0, 3};
}

void TestPickLinks::linksFollowTheirMembers() {
    QFETCH(QStringList, names);
    QFETCH(QList<int>, origins);
    LinkedPool p;
    // Taken before the save, because afterwards the same index may stand for another member.
    QStringList before;
    for (int m = 0; m < 4; ++m)
        before << p.tokenOf(m);
    QVector<MemberListEntry> entries;
    for (int i = 0; i < names.size(); ++i)
        entries.push_back({names[i], origins[i]});
    QVERIFY(saveMemberList(*p.folder, *p.pool, entries, 0).ok);
    for (int i = 0; i < names.size(); ++i) {
        if (origins[i] >= 0)
            QCOMPARE(p.tokenOf(i), before[origins[i]]);
        else
            QCOMPARE(p.tokenOf(i), QString()); // a new member gets one when the page starts
    }
    // A deleted member's link opens nothing any more.
    for (int o = 0; o < 4; ++o) {
        if (!origins.contains(o)) {
            // Every new position is searched, so a deleted member's token cannot survive under
            // somebody else's name either.
            for (int i = 0; i < names.size(); ++i)
                QVERIFY(p.tokenOf(i) != before[o]);
        }
    }
    // The next start of the page gives the new members theirs and keeps the others.
    PickLinks links;
    // Starts from an empty PickLinks, so the tokens compared below come from the file or are new.
    QVERIFY(ensurePickLinks(*p.folder, *p.pool, links).ok);
    for (int i = 0; i < names.size(); ++i) {
        QVERIFY(!links.tokenOf(*p.pool, i).isEmpty());
        if (origins[i] >= 0)
            QCOMPARE(links.tokenOf(*p.pool, i), before[origins[i]]);
    }
}

void TestPickLinks::membersFileKeepsItsFormat() {
    // The same Members OK with and without links writes the same members.dat
    // and the same prediction files.
    LinkedPool linked;
    QTemporaryDir plainDir;
    writePoolFiles(plainDir.path(), *makePool(4, 2, 4));
    PoolFolder plainFolder(plainDir.path());
    // The files above came from a temporary pool. This second, equal one is what saveMemberList
    // changes in memory, so makePool must give the same pool each time.
    auto plainPool = makePool(4, 2, 4);
    const QVector<MemberListEntry> entries = {{QStringLiteral("Member 3"), 2},
                                              {QStringLiteral("Member 1"), 0}};
    QVERIFY(saveMemberList(*linked.folder, *linked.pool, entries, 1).ok);
    QVERIFY(saveMemberList(plainFolder, *plainPool, entries, 1).ok);
    QStringList linkedFiles = filesIn(linked.dir.path());
    // Only the linked list is filtered: a links file turning up in the plain folder would fail the
    // comparison.
    linkedFiles.removeAll(files::PickLinks);
    QCOMPARE(linkedFiles, filesIn(plainDir.path()));
    for (const QString& name : linkedFiles)
        QCOMPARE(readBytes(linked.path(name)), readBytes(QDir(plainDir.path()).filePath(name)));
}

void TestPickLinks::newLinkEndsOnlyThatLink() {
    LinkedPool p;
    const QString first = p.tokenOf(0), second = p.tokenOf(1);
    // Set up after LinkedPool has made its links, so that only the renewal is counted.
    QSignalSpy announced(&p.folder->announcer(), &PoolAnnouncer::linksChanged);
    QVERIFY(renewPickLink(*p.folder, *p.pool, 1).ok);
    QCOMPARE(announced.size(), 1);
    QCOMPARE(p.tokenOf(0), first);
    QVERIFY(p.tokenOf(1) != second);
    // An empty token would also differ from the old one, so this shows that a new link was made.
    QVERIFY(!p.tokenOf(1).isEmpty());
}

void TestPickLinks::membersChangedElsewhereOpenNothing() {
    // members.dat written by something that does not know the links: the
    // link of a position whose member is another one opens nothing.
    LinkedPool p;
    // Changed in memory only; the links file still holds "Member 2" for this position, and that
    // mismatch is what empties the token.
    p.pool->MemberName[1] = QStringLiteral("Someone Else");
    QCOMPARE(p.tokenOf(1), QString());
    QVERIFY(!p.tokenOf(0).isEmpty());
}

void TestPickLinks::firstStartMakesLinksOnce() {
    LinkedPool p;
    const QByteArray before = readBytes(p.path(files::PickLinks));
    PickLinks links;
    QVERIFY(ensurePickLinks(*p.folder, *p.pool, links).ok);
    // Equal bytes mean that the second call neither made new tokens nor changed the form key.
    QCOMPARE(readBytes(p.path(files::PickLinks)), before);
    QVERIFY(!p.onFile().formKey.isEmpty());
}

void TestPickLinks::linksCsvListsEveryMember() {
    LinkedPool p;
    p.pool->MemberName[2] = QStringLiteral("=Sum, Jr.");
    p.pool->MemberName[1] = QStringLiteral("Bo\x1b]0;x\x07"
                                           "b\u202E\u2028");
    PickLinks links = p.onFile();
    links.name[2] = p.pool->MemberName[2];
    links.name[1] = p.pool->MemberName[1];
    const QString csv =
        QString::fromUtf8(linksCsv(*p.pool, links, QStringLiteral("http://10.0.0.5:8080/")));
    const QStringList rows = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows[0], QStringLiteral("Member,Link"));
    QCOMPARE(rows[1], QStringLiteral("Member 1,http://10.0.0.5:8080/p/") + links.token[0]);
    // A name a spreadsheet would run is written as text.
    QCOMPARE(rows[3], QStringLiteral("\"'=Sum, Jr.\",http://10.0.0.5:8080/p/") + links.token[2]);
    // A terminal showing the list shows the control characters, never runs them.
    QCOMPARE(rows[2],
             QStringLiteral("Bo\\u001B]0;x\\u0007b\\u202E\\u2028,http://10.0.0.5:8080/p/") +
                 links.token[1]);
    // The office standings link last, under its own name.
    QVERIFY(!links.officeToken.isEmpty());
    QCOMPARE(rows[5], QStringLiteral("Standings,http://10.0.0.5:8080/s/") + links.officeToken);
}

void TestPickLinks::officeLinkExtendsTheFile() {
    LinkedPool p;
    const PickLinks made = p.onFile();
    QCOMPARE(made.officeToken.size(), 32);
    // The file as it was before office links: the same lines, minus the last.
    PickLinks without = made;
    without.officeToken.clear();
    const QByteArray today = pickLinksBytes(without);
    const QByteArray extended = pickLinksBytes(made);
    QCOMPARE(extended, today + '"' + made.officeToken.toLatin1() + "\"\r\n");
    // Read, a file of today has no office link and keeps every member's.
    PickLinks read;
    readPickLinks(today, read);
    QVERIFY(read.officeToken.isEmpty());
    QCOMPARE(read.token, made.token);
    QCOMPARE(read.formKey, made.formKey);
    PickLinks again;
    readPickLinks(extended, again);
    QCOMPARE(again.officeToken, made.officeToken);
    QCOMPARE(again.token, made.token);
    // The first start after today's file makes the office link and keeps the members'.
    writeBytes(p.path(files::PickLinks), today);
    PickLinks ensured;
    QVERIFY(ensurePickLinks(*p.folder, *p.pool, ensured).ok);
    QVERIFY(!p.onFile().officeToken.isEmpty());
    QVERIFY(p.onFile().officeToken != made.officeToken);
    QCOMPARE(p.onFile().token, made.token);
}

void TestPickLinks::newStandingsLinkEndsOnlyThatLink() {
    LinkedPool p;
    const PickLinks before = p.onFile();
    QSignalSpy announced(&p.folder->announcer(), &PoolAnnouncer::linksChanged);
    QVERIFY(renewStandingsLink(*p.folder, *p.pool).ok);
    QCOMPARE(announced.size(), 1);
    const PickLinks after = p.onFile();
    QCOMPARE(after.token, before.token);
    QVERIFY(after.officeToken != before.officeToken);
    QCOMPARE(after.officeToken.size(), 32);
}

QTEST_GUILESS_MAIN(TestPickLinks)
#include "tst_picklinks.moc"
