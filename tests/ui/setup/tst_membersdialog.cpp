/*
 * Drives the pool members dialog through its widgets, with simulated keys and clicks, and checks
 * three places for the outcome: the lists on screen, the shared pool in memory and the files in
 * the pool's folder. A test builds a Fixture, prepares the pool and its files, and then opens the
 * dialog, so the preparation has to come before open(). Edits stay inside the dialog until OK,
 * which is why many tests copy the pool or take a snapshot of the files first and compare
 * afterwards. Reloading the files into a fresh pool shows what the next start would see,
 * independently of what memory holds.
 */
#include "controltable.h"
#include "core/addresses.h"
#include "core/arrayindex.h"
#include "core/datafiles.h"
#include "core/loader.h"
#include "core/poolchanges.h"
#include "core/poolrules.h"
#include "core/valuefile.h"
#include "platform/messageservice.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/poolfiles.h"
#include "support/windowfixture.h"
#include "ui/setup/membersdialog.h"
#include "ui/windows.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <map>
#include <memory>

#include <sys/stat.h>

using namespace tallomo;
using namespace tallomo::test;

namespace {

// Returns just the nine permission bits, since the mask drops the file type that stat also puts in
// st_mode. A failed stat gives -1, which no masked mode can equal, so a missing file fails a
// comparison instead of matching by accident.
int fileMode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0
               ? static_cast<int>(st.st_mode & 0777)
               : -1;
}

// Distinct picks for member m, so that any mix-up between members shows.
void givePicks(PoolData& pool, int member) {
    // The picks reduced modulo 6 repeat after six members: members 0 and 6 get the same places,
    // half-way and lap leader. Speed and lead lap are not reduced, so they still tell such a pair
    // apart.
    const size_t m = at(member);
    for (size_t r = 0; r < MaxRaces; ++r) {
        for (size_t p = 0; p < ScoredPlaces; ++p)
            pool.PredPlace[r][p][m] = static_cast<qint16>((member + static_cast<int>(p)) % 6);
        // The speed also depends on the race, so races swapped within one member show up too.
        // Member 1 has 141.5 in race 0 and 142.0 in race 2.
        pool.PredSpeed[r][m] = 140.5 + member + 0.25 * static_cast<double>(r);
        pool.PredHalfWay[r][m] = static_cast<qint16>(member % 6);
        pool.PredLapLeader[r][m] = static_cast<qint16>((member + 1) % 6);
        pool.PredLeadLap[r][m] = static_cast<qint16>(10 + member);
    }
}

// Empty when the picks of `a`'s member ma equal those of `b`'s member mb for
// races 0..39; otherwise the first difference.
QString differences(const PoolData& a, int ma, const PoolData& b, int mb) {
    // The two members are indexed separately so that a member who moved up after a deletion can be
    // compared with the picks held at the old position.
    const size_t x = at(ma), y = at(mb);
    for (size_t r = 0; r < MaxRaces; ++r) {
        for (size_t p = 0; p < ScoredPlaces; ++p) {
            // Exact comparison also suits the speeds further down: steps of 0.25 from 140.5 have
            // exact binary values, so a correct trip through memory or a file brings back the same
            // number.
            if (a.PredPlace[r][p][x] != b.PredPlace[r][p][y])
                return QStringLiteral("race %1 place %2").arg(r).arg(p);
        }
        if (a.PredSpeed[r][x] != b.PredSpeed[r][y])
            return QStringLiteral("race %1 speed").arg(r);
        if (a.PredHalfWay[r][x] != b.PredHalfWay[r][y] ||
            a.PredLapLeader[r][x] != b.PredLapLeader[r][y] ||
            a.PredLeadLap[r][x] != b.PredLeadLap[r][y])
            return QStringLiteral("race %1 leaders or cars").arg(r);
    }
    // A null QString counts as empty and compares equal to QString(). Tests that compare the
    // result with QString() therefore print the first differing race when they fail.
    return {};
}

// Builds a reference pool whose member 0 has just been reset and compares the given member with
// it, so the test does not need to know which values stand for an empty pick.
bool hasEmptyPicks(const PoolData& pool, int member) {
    PoolData empty;
    // The driver count is set before the reset, so that reset values which depend on it come out
    // as they would for the pool being tested.
    empty.DriverCount = pool.DriverCount;
    resetPredictions(empty, 0);
    return differences(pool, member, empty, 0).isEmpty();
}

// Reads the entries in order, so that one expected list of names can be compared with both the
// list box and the default member drop-down.
QStringList comboTexts(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// A pool in its own directory with the dialog open on it.
struct Fixture : WindowFixture {
    explicit Fixture(int members, int drivers = 6, int races = 3)
        : WindowFixture(drivers, races, members) {
        for (int m = 0; m < members; ++m)
            givePicks(*pool, m);
        // Starts from standings marked as built, so that a successful OK is seen to turn the flag
        // to FlagFalse, while a cancelled or failed one is seen to leave it alone.
        standings->StandingsBuilt = FlagTrue;
    }
    // May be called again to open a second dialog on the same pool and files. The new dialog is
    // built before the assignment destroys the previous one.
    void open() {
        dialog = std::make_unique<MembersDialog>(context);
        dialog->show();
    }

    // The widgets are looked up by object name at each call rather than kept, so they belong to
    // the current dialog even after a second open(). Renaming a widget in the dialog breaks these
    // lookups.
    QLineEdit* nameInput() const { return child<QLineEdit>(dialog.get(), "nameInput"); }
    QListWidget* nameList() const { return child<QListWidget>(dialog.get(), "nameList"); }
    QComboBox* defaults() const { return child<QComboBox>(dialog.get(), "defmemList"); }
    QLabel* countPanel() const { return child<QLabel>(dialog.get(), "nolmPanel"); }
    QLineEdit* emailInput() const { return child<QLineEdit>(dialog.get(), "emailInput"); }
    // Types an address for the selected member and ends it with Return.
    void typeAddress(const QString& address) const {
        // Selecting the whole text and pressing Backspace empties the box by keyboard, as a user
        // would. With an empty address no further characters are typed, and Return then ends an
        // empty box, which is how a test clears a stored address.
        QLineEdit* input = emailInput();
        input->setFocus();
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, address);
        QTest::keyClick(input, Qt::Key_Return);
    }
    // Each member's address as the next start reads it.
    QStringList storedAddresses() const {
        // Reads the pool and the addresses from disk rather than from the dialog or the shared
        // pool, so an address that was accepted but not saved comes back empty. The loaded pool is
        // passed along because addresses are looked up per member of that pool.
        const auto loaded = reload();
        MemberAddresses addresses;
        loadAddresses(realFileSystem(), dir.path(), addresses);
        QStringList out;
        for (int m = 0; m < loaded->MemberCount; ++m)
            out << addresses.addressOf(*loaded, m);
        return out;
    }
    QToolButton* button(const char* name) const { return child<QToolButton>(dialog.get(), name); }

    void click(const char* name) const {
        // A failed check here leaves this helper but not the calling test. The test is marked as
        // failed and carries on, so later failures in the same run may merely follow from the
        // first one.
        QToolButton* b = button(name);
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Selects the row by keyboard, as a user moving down the list would.
    void select(int row) const {
        QListWidget* list = nameList();
        QVERIFY(list && row < list->count());
        keyToRow(list, row);
        // The current row and the selection are separate states in a list widget, and the dialog's
        // Edit and Delete act on the selection. Both are checked, so that a test cannot go on with
        // a row that is current but not selected.
        QCOMPARE(list->currentRow(), row);
        QVERIFY(list->item(row)->isSelected());
    }
    // Clears the box first, which also discards a name that cmdEdit has put there. A pending edit
    // survives the clearing, so after cmdEdit this call renames the member, and otherwise it adds
    // one.
    void type(const QString& name) const {
        nameInput()->clear();
        QTest::keyClicks(nameInput(), name);
        QTest::keyClick(nameInput(), Qt::Key_Return);
    }

    // Being a member of the derived struct, the dialog is destroyed before the WindowFixture part
    // that supplies the context it was built with.
    std::unique_ptr<MembersDialog> dialog;
};

} // namespace

// Qt Test runs the private slots one after another and calls a slot once per row of the matching
// _data function. The tests that open the dialog build their own Fixture, so they share no pool,
// folder or messages and do not depend on their order.
class TestMembersDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots, so the style is in place before the first dialog is
    // created.
    void initTestCase() { applyTestStyle(); }

    void controls_data() {
        controlTableColumns();
        controlRow("frmMembers", "3-D frame");
        controlRow("pnlDefaultCaption", "3-D panel", "Default Member");
        controlRow("defmemList", "drop-down list");
        controlRow("pnlNameCaption", "3-D panel", "Name Of League Member");
        controlRow("nameInput", "text box");
        controlRow("nameList", "list box");
        controlRow("emailLabel", "3-D panel", "E-mail Of Selected Member");
        controlRow("emailInput", "text box");
        controlRow("pnlCountCaption", "3-D panel", "Number Of League Members");
        // The expected text is the member count, so it has to agree with the three members that
        // controls() puts into its Fixture.
        controlRow("nolmPanel", "3-D panel", "3");
        nameListButtonRows();
        controlRow("cmdClear", "3-D push button", "Clear");
    }
    void controls() {
        Fixture f(3);
        f.open();
        checkControlRow(f.dialog.get());
    }

    void controlsDoNotOverlap() {
        Fixture f(3);
        f.open();
        // The helper returns a text rather than a bool. An empty one means no overlap, and
        // anything else is printed by the failed comparison.
        QCOMPARE(overlappingControls(f.dialog.get()), QString());
    }

    void addedMemberIsScrolledIntoView() {
        // Sixty members are there to fill more than the visible part of the list, so the added
        // one, at row 60, would be out of sight without scrolling.
        Fixture f(60);
        f.open();
        f.type(QStringLiteral("Latecomer"));
        QListWidget* list = f.nameList();
        QCOMPARE(list->count(), 61);
        const QRect shown = list->visualItemRect(list->item(60));
        // The viewport has to contain the whole rectangle of the row, so a newcomer that is only
        // partly visible fails as well.
        QVERIFY(list->viewport()->rect().contains(shown));
    }

    void namesAreTrimmed_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("blanks at both ends")
            << " \tNell Ardy  " << QStringList{"Member 1", "Nell Ardy"};
        // A name that is empty after trimming adds no member: the expected list keeps its one
        // entry and the count panel stays at 1.
        QTest::newRow("only blanks") << "     " << QStringList{"Member 1"};
    }
    void namesAreTrimmed() {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        Fixture f(1);
        f.open();
        f.type(typed);
        QCOMPARE(listTexts(f.nameList()), names);
        QCOMPARE(comboTexts(f.defaults()), names);
        QCOMPARE(f.countPanel()->text(), QString::number(names.size()));
        // A blank rename is no rename either.
        f.select(0);
        f.click("cmdEdit");
        f.type(QStringLiteral("  "));
        QCOMPARE(f.nameList()->item(0)->text(), QStringLiteral("Member 1"));
    }

    // OK after Clear names what goes and does nothing unless the user agrees.
    void okAfterClearAsksFirst_data() {
        QTest::addColumn<bool>("agree");
        QTest::newRow("agreed") << true;
        QTest::newRow("refused") << false;
    }
    void okAfterClearAsksFirst() {
        QFETCH(bool, agree);
        Fixture f(3);
        f.writeFiles();
        // Removing one prediction file makes the two numbers in the question differ: three members
        // are stored but just two files are left. A message that used the member count for both
        // would fail.
        QVERIFY(QFile::remove(f.path(memberFileName(1))));
        // Taken after the removal, so that the refused case is compared with the folder as the
        // dialog found it.
        const auto files = f.snapshot();
        f.open();
        f.click("cmdClear");
        f.type(QStringLiteral("Newcomer"));
        // The answer must be set before OK is clicked, because the question is asked and answered
        // during that click.
        f.messages.answer = agree;
        f.click("cmdOK");
        QCOMPARE(f.messages.texts(),
                 QStringList{"The list was cleared: OK removes 3 members and 2 prediction files. "
                             "Go on?"});
        QVERIFY(f.messages.messages.first().icon == RecordingMessageService::Icon::Question);
        QCOMPARE(f.dialog->isVisible(), !agree);
        // After agreement the newcomer is the sole member. After a refusal the shared pool still
        // has its three, while the dialog stays open with the edited list.
        QCOMPARE(f.pool->MemberCount, qint16(agree ? 1 : 3));
        if (!agree) {
            QVERIFY(f.snapshot() == files);
            QCOMPARE(listTexts(f.nameList()), QStringList{"Newcomer"});
        }
    }

    // Deleting members one by one is no Clear: OK asks nothing.
    void okAfterDeletingAllAsksNothing() {
        Fixture f(2);
        f.writeFiles();
        f.open();
        f.select(0);
        f.click("cmdDelete");
        // Row 0 is selected again because a deletion leaves nothing selected and the remaining
        // member has moved up from row 1. Without this the second cmdDelete would do nothing.
        f.select(0);
        f.click("cmdDelete");
        f.click("cmdOK");
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(f.pool->MemberCount, qint16(0));
    }

    // The picture for the manual, when TALLOMO_SCREENSHOTS names a folder.
    void screenshot() {
        const QString out = qEnvironmentVariable("TALLOMO_SCREENSHOTS");
        // QSKIP leaves the slot at once, so an ordinary run neither builds the pool nor writes a
        // picture.
        if (out.isEmpty())
            QSKIP("set TALLOMO_SCREENSHOTS to a folder to take the picture");
        // Invented members, none of them a real person.
        const QStringList names{"Anne Bishop",  "Carl Dawson", "Eve Franklin", "Gus Harper",
                                "Ida Jensen",   "Kurt Larsen", "Mona Nash",    "Otto Price",
                                "Quinn Rhodes", "Sara Tate",   "Uma Vance",    "Walt Young",
                                "Zoe Abbott",   "Ben Carter"};
        Fixture f(static_cast<int>(names.size()));
        for (int m = 0; m < names.size(); ++m)
            f.pool->MemberName[at(m)] = names.at(m);
        f.pool->DefaultMember = 2;
        f.writeFiles();
        // The addresses are saved before open(), so that the dialog finds them. The numbers are
        // member positions counted from 0, and position 3 is the row selected below, whose address
        // then appears in the picture.
        QVERIFY(f.changes
                    ->saveMemberAddresses({{2, QStringLiteral("eve.franklin@office.example")},
                                           {3, QStringLiteral("gus.harper@office.example")}})
                    .ok);
        f.open();
        f.select(3);
        f.nameInput()->setFocus();
        // Runs the event loop for a moment, so that pending layout, focus and paint events are
        // handled before the window is grabbed.
        QTest::qWait(100);
        // The folder must already exist: saving a pixmap does not create directories, and a failed
        // save fails the test.
        QVERIFY(f.dialog->grab().save(QDir(out).filePath(QStringLiteral("members.png"))));
    }

    void untouchedListClosesUnasked() {
        Fixture f(2);
        f.open();
        f.select(1);
        // Edit copies the name into the input box, but nothing has been committed yet. Cancel must
        // not take the filled box for a change and ask about it.
        f.click("cmdEdit");
        f.click("cmdCancel");
        QVERIFY(!f.dialog->isVisible());
        QVERIFY(f.messages.messages.isEmpty());
    }

    void opensWithMembersAndDefaultMember() {
        Fixture f(3);
        f.pool->DefaultMember = 2;
        f.open();
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Pool Members"));
        QCOMPARE(f.dialog->objectName(), QStringLiteral("LeagueMembers"));
        const QStringList names{"Member 1", "Member 2", "Member 3"};
        QCOMPARE(listTexts(f.nameList()), names);
        QCOMPARE(comboTexts(f.defaults()), names);
        // Positions count from 0 in both the pool and the drop-down, so a default member of 2
        // shows as "Member 3".
        QCOMPARE(f.defaults()->currentIndex(), 2);
        QCOMPARE(f.countPanel()->text(), QStringLiteral("3"));
        QVERIFY(f.button("cmdAdd")->isEnabled());
        QVERIFY(f.nameInput()->text().isEmpty());
    }

    void addKeepsBothListsAlikeAndOkWritesMembersFile() {
        Fixture f(0);
        // Writes the files of an empty pool, so that the OK further down replaces an existing
        // members file.
        f.writeFiles();
        f.open();
        // The comma checks that a name survives as one field: the members file encloses it in
        // double quotes, as the expected bytes below show.
        f.type(QStringLiteral("Ann, the first"));
        QTest::keyClicks(f.nameInput(), QStringLiteral("Bob"));
        // This name is committed with the button, whereas type() uses Return, so both ways of
        // adding are covered.
        f.click("cmdAdd");
        f.type(QStringLiteral("Bob")); // the same name twice is accepted
        const QStringList names{"Ann, the first", "Bob", "Bob"};
        QCOMPARE(listTexts(f.nameList()), names);
        QCOMPARE(comboTexts(f.defaults()), names);
        QCOMPARE(f.defaults()->currentIndex(), -1); // adding selects no default member
        QCOMPARE(f.countPanel()->text(), QStringLiteral("3"));
        QVERIFY(f.nameInput()->text().isEmpty());
        QCOMPARE(f.pool->MemberCount, qint16(0)); // nothing shared changes before OK

        f.defaults()->setCurrentIndex(1);
        f.click("cmdOK");
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        // The file is compared byte by byte: the count, one quoted name per line, then the
        // position of the default member, each ended by a carriage return and a line feed. The
        // final 1 is the index chosen in the drop-down above.
        QCOMPARE(readBytes(f.path("members.dat")),
                 crlf({"3", "\"Ann, the first\"", "\"Bob\"", "\"Bob\"", "1"}));
        QCOMPARE(f.pool->MemberCount, qint16(3));
        QCOMPARE(f.pool->MemberName[2], QStringLiteral("Bob"));
        QCOMPARE(f.pool->DefaultMember, qint16(1));
        // The prediction file is named after the member's position, not the name, which is why two
        // members called Bob do not collide and why a deletion has to move files.
        QCOMPARE(f.pool->MemberFile[2], QStringLiteral("00000002.PRD"));
        for (int m = 0; m < 3; ++m)
            QVERIFY2(hasEmptyPicks(*f.pool, m), qPrintable(QString::number(m)));
        QCOMPARE(f.announced(QStringLiteral("membersChanged")), 1);
        QCOMPARE(f.standings->StandingsBuilt, FlagFalse);
        QVERIFY(f.messages.messages.isEmpty());
    }

    void emptyNameAddsNothing() {
        Fixture f(2);
        f.open();
        f.click("cmdAdd");
        QTest::keyClick(f.nameInput(), Qt::Key_Return);
        QCOMPARE(f.nameList()->count(), 2);
        // Neither the button nor Return treats an empty box as an error, in contrast to a name
        // with a double quote, which beeps and shows a message.
        QCOMPARE(f.messages.beeps, 0);
        QVERIFY(f.messages.messages.isEmpty());
    }

    void nameWithDoubleQuoteIsRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("editing");
        QTest::newRow("quote inside, added") << QStringLiteral("Ann \"Speedy\" Lee") << false;
        QTest::newRow("only a quote, added") << QStringLiteral("\"") << false;
        // The edited row shows that a rename goes through the same check as an addition; the
        // expected list still has the old name "Member 1".
        QTest::newRow("quote at the end, edited") << QStringLiteral("Member 1\"") << true;
    }
    void nameWithDoubleQuoteIsRefused() {
        QFETCH(QString, name);
        QFETCH(bool, editing);
        Fixture f(2);
        f.open();
        if (editing) {
            f.select(0);
            f.click("cmdEdit");
        }
        // Sets the text directly, so the name is judged when cmdAdd is clicked. In the editing
        // case it also replaces the old name that cmdEdit put into the box.
        f.nameInput()->setText(name);
        f.click("cmdAdd");
        QCOMPARE(f.messages.beeps, 1);
        QCOMPARE(f.messages.texts(),
                 QStringList{"A member's name cannot contain the double quote character (\")."});
        QCOMPARE(f.messages.messages.at(0).title, QStringLiteral("Tallomo Message"));
        QCOMPARE(listTexts(f.nameList()), (QStringList{"Member 1", "Member 2"}));
        QCOMPARE(f.nameInput()->text(), name); // kept, so that it can be corrected
    }

    void typedAddressesFollowTheirMembers() {
        Fixture f(3);
        f.writeFiles();
        f.open();
        QVERIFY(!f.emailInput()->isEnabled()); // no member selected
        f.select(0);
        f.typeAddress(QStringLiteral("first@office.example"));
        f.select(2);
        f.typeAddress(QStringLiteral("third@office.example"));
        f.select(0);
        QCOMPARE(f.emailInput()->text(), QStringLiteral("first@office.example"));
        f.click("cmdDelete"); // member 1 goes, and its address with it
        // With the first member gone, the third has moved from row 2 to row 1, and its address
        // must have moved with it. An address list still tied to the old rows would show an empty
        // box here.
        f.select(1);
        QCOMPARE(f.emailInput()->text(), QStringLiteral("third@office.example"));
        f.click("cmdOK");
        QVERIFY(!f.dialog->isVisible());
        // Two members remain. The former second one never had an address, so its entry is empty,
        // and the address typed for the third is now at position 1.
        QCOMPARE(f.storedAddresses(), (QStringList{QString(), "third@office.example"}));
        // Read and write for the owner and nothing for group or others, as the file holds personal
        // e-mail addresses.
        QCOMPARE(fileMode(f.path(files::Addresses)), 0600);

        // The next opening shows them, and a cleared box clears one.
        f.open();
        f.select(1);
        QCOMPARE(f.emailInput()->text(), QStringLiteral("third@office.example"));
        f.typeAddress(QString());
        f.click("cmdOK");
        QCOMPARE(f.storedAddresses(), (QStringList{QString(), QString()}));
    }

    void unusableAddressIsRefusedWhenTyped_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("blank") << QStringLiteral("ann lee@office.example");
        QTest::newRow("two addresses") << QStringLiteral("a@office.example,b@office.example");
        QTest::newRow("no at") << QStringLiteral("ann.office.example");
    }
    void unusableAddressIsRefusedWhenTyped() {
        QFETCH(QString, address);
        Fixture f(2);
        f.writeFiles();
        // Taken after the files are written and before the dialog opens, so it must still match
        // once the refused address has kept OK from saving.
        const auto before = f.snapshot();
        f.open();
        f.select(1);
        f.typeAddress(address);
        // Counted before OK is clicked: Return alone must already bring up the one message,
        // without waiting for the attempt to save.
        QCOMPARE(f.messages.texts().size(), 1);
        QVERIFY2(f.messages.texts().first().contains(QStringLiteral("is not an e-mail address")),
                 qPrintable(f.messages.texts().first()));
        QCOMPARE(f.emailInput()->text(), address); // kept, so that it can be corrected
        // The bad address is still in the box, so OK must neither close the dialog nor save the
        // rest without it.
        f.click("cmdOK");
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.snapshot(), before);
    }

    void addStopsAtTheMemberLimit() {
        // One member below the limit of 500, so a single addition is accepted and the next one is
        // refused.
        Fixture f(499, 3, 1);
        f.open();
        QVERIFY(f.button("cmdAdd")->isEnabled());
        f.type(QStringLiteral("Last One"));
        QCOMPARE(f.nameList()->count(), 500);
        QCOMPARE(f.countPanel()->text(), QStringLiteral("500"));
        QVERIFY(!f.button("cmdAdd")->isEnabled());

        // The disabled button does not stop Return in the name box, so the limit has to be
        // enforced there too, with a beep and a message.
        f.type(QStringLiteral("One Too Many"));
        QCOMPARE(f.nameList()->count(), 500);
        QCOMPARE(f.messages.beeps, 1);
        QCOMPARE(f.messages.texts(),
                 QStringList{"The pool is full: it can hold at most 500 members."});

        // A full pool still lets a member be renamed, by button and by Enter.
        f.select(10);
        f.click("cmdEdit");
        // The same button commits a rename, so it has to be enabled during an edit even in a full
        // pool. It is disabled again once the rename is done, because it would then add.
        QVERIFY(f.button("cmdAdd")->isEnabled());
        f.type(QStringLiteral("Renamed"));
        QCOMPARE(f.nameList()->item(10)->text(), QStringLiteral("Renamed"));
        QCOMPARE(f.defaults()->itemText(10), QStringLiteral("Renamed"));
        QCOMPARE(f.nameList()->count(), 500);
        QVERIFY(!f.button("cmdAdd")->isEnabled());
        f.select(20);
        f.click("cmdEdit");
        f.nameInput()->clear();
        QTest::keyClicks(f.nameInput(), QStringLiteral("Renamed Too"));
        f.click("cmdAdd");
        QCOMPARE(f.nameList()->item(20)->text(), QStringLiteral("Renamed Too"));
        // Still the one beep from the refused addition: neither rename was mistaken for a new
        // member.
        QCOMPARE(f.messages.beeps, 1);
        f.click("cmdOK");
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.pool->MemberName[10], QStringLiteral("Renamed"));
        QCOMPARE(f.pool->MemberCount, qint16(500));
    }

    void deleteAtTheMemberLimitEnablesAdd() {
        Fixture f(500, 3, 1);
        f.open();
        QVERIFY(!f.button("cmdAdd")->isEnabled());
        f.select(3);
        f.click("cmdDelete");
        QCOMPARE(f.nameList()->count(), 499);
        QVERIFY(f.button("cmdAdd")->isEnabled());
    }

    void deleteKeyBeepsAndDeletes() {
        Fixture f(1);
        f.open();
        QTest::keyClicks(f.nameInput(), QStringLiteral("Abc"));
        // Puts the cursor before the "A", so Delete removes that letter and leaves "bc". The key
        // has to do its normal work besides beeping.
        f.nameInput()->setCursorPosition(0);
        QTest::keyClick(f.nameInput(), Qt::Key_Delete);
        QCOMPARE(f.messages.beeps, 1);
        QCOMPARE(f.nameInput()->text(), QStringLiteral("bc"));
        QTest::keyClick(f.nameInput(), Qt::Key_Backspace);
        // The count stays at 1, so the beep belongs to the Delete key and not to Backspace.
        QCOMPARE(f.messages.beeps, 1);
    }

    void editRenamesAndTheMemberKeepsItsPicks() {
        Fixture f(3);
        f.writeFiles();
        f.open();
        f.select(1);
        f.click("cmdEdit");
        QCOMPARE(f.nameInput()->text(), QStringLiteral("Member 2"));
        // Typed without clearing the box first, so this relies on cmdEdit leaving the cursor
        // behind the name with no text selected. Otherwise the result would not be "Member 2 Jr.".
        QTest::keyClicks(f.nameInput(), QStringLiteral(" Jr."));
        f.click("cmdAdd");
        const QStringList names{"Member 1", "Member 2 Jr.", "Member 3"};
        QCOMPARE(listTexts(f.nameList()), names);
        QCOMPARE(comboTexts(f.defaults()), names);
        QCOMPARE(f.countPanel()->text(), QStringLiteral("3"));

        // Copied before OK, since OK rewrites the shared pool. Comparing the pool with itself
        // afterwards would prove nothing.
        const auto before = std::make_unique<PoolData>(*f.pool);
        f.click("cmdOK");
        QCOMPARE(f.pool->MemberName[1], QStringLiteral("Member 2 Jr."));
        const auto loaded = f.reload();
        for (int m = 0; m < 3; ++m) {
            QCOMPARE(differences(*f.pool, m, *before, m), QString());
            QCOMPARE(differences(*loaded, m, *before, m), QString());
        }
    }

    void editWithNothingSelectedOnlyEndsTheEdit() {
        Fixture f(2);
        f.open();
        f.select(0);
        f.click("cmdEdit");
        // Clearing the selection does not change the current row of a Qt item view. The second
        // cmdEdit must therefore go by the selection, or it would start editing row 0 again and
        // "New" would replace "Member 1".
        f.nameList()->clearSelection();
        f.click("cmdEdit");
        f.type(QStringLiteral("New"));
        QCOMPARE(listTexts(f.nameList()), (QStringList{"Member 1", "Member 2", "New"}));
    }

    void deleteAndClearEndAPendingEdit_data() {
        QTest::addColumn<bool>("clear");
        QTest::newRow("delete") << false;
        QTest::newRow("clear") << true;
    }
    void deleteAndClearEndAPendingEdit() {
        QFETCH(bool, clear);
        Fixture f(3);
        f.open();
        f.select(2);
        f.click("cmdEdit");
        if (clear) {
            f.click("cmdClear");
        } else {
            // The edit was begun on row 2 but row 0 is deleted, so the edited row moves up. A
            // still pending edit would let the next name overwrite a member instead of being added
            // at the end.
            f.select(0);
            f.click("cmdDelete");
        }
        f.type(QStringLiteral("New"));
        const QStringList expected =
            clear ? QStringList{"New"} : QStringList{"Member 2", "Member 3", "New"};
        QCOMPARE(listTexts(f.nameList()), expected);
        QCOMPARE(comboTexts(f.defaults()), expected);
    }

    void deleteWithNothingSelectedDoesNothing() {
        Fixture f(2);
        f.open();
        f.click("cmdDelete");
        QCOMPARE(f.nameList()->count(), 2);
        f.select(1);
        f.click("cmdDelete");
        f.click("cmdDelete"); // the neighbour is not selected after a deletion
        QCOMPARE(listTexts(f.nameList()), QStringList{"Member 1"});
        QCOMPARE(f.countPanel()->text(), QStringLiteral("1"));
    }

    void defaultMemberFollowsDeletions_data() {
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("shownDefault");
        QTest::addColumn<int>("storedDefault");
        // Each row starts from default member 2 of four. Deleting position 0 shifts the default to
        // 1, and deleting position 3 leaves it at 2.
        QTest::newRow("member before the default") << 0 << 1 << 1;
        // With the default deleted, the drop-down shows no choice (-1), but the pool and the file
        // get 0, so -1 is not stored as a member position.
        QTest::newRow("the default itself") << 2 << -1 << 0;
        QTest::newRow("member after the default") << 3 << 2 << 2;
    }
    void defaultMemberFollowsDeletions() {
        QFETCH(int, deleted);
        QFETCH(int, shownDefault);
        QFETCH(int, storedDefault);
        Fixture f(4);
        f.pool->DefaultMember = 2;
        f.writeFiles();
        f.open();
        f.select(deleted);
        f.click("cmdDelete");
        QCOMPARE(f.defaults()->currentIndex(), shownDefault);
        f.click("cmdOK");
        QCOMPARE(f.pool->DefaultMember, qint16(storedDefault));
        // Splitting at the line feed leaves the carriage return on each piece, which is why the
        // expected value ends with one.
        QCOMPARE(readBytes(f.path("members.dat")).split('\n').at(4), // count, three names, default
                 QByteArray::number(storedDefault) + "\r");
    }

    // The deletion proof: every remaining member keeps exactly its own picks,
    // in memory and after a restart, and the deleted member's picks are archived.
    void deletingAMemberKeepsEveryOthersPicks() {
        Fixture f(4);
        f.writeFiles();
        const auto before = std::make_unique<PoolData>(*f.pool);
        f.open();
        f.select(1);
        f.click("cmdDelete");
        QCOMPARE(listTexts(f.nameList()), (QStringList{"Member 1", "Member 3", "Member 4"}));
        QCOMPARE(f.countPanel()->text(), QStringLiteral("3"));
        f.click("cmdOK");
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(f.announced(QStringLiteral("membersChanged")), 1);
        QCOMPARE(f.standings->StandingsBuilt, FlagFalse);
        QCOMPARE(readBytes(f.path("members.dat")),
                 crlf({"3", "\"Member 1\"", "\"Member 3\"", "\"Member 4\"", "0"}));

        // Maps each new position to the old one. Former member 1 is gone, so new position 1 must
        // hold the picks of former member 2, and new position 2 those of former member 3.
        const int formerPosition[] = {0, 2, 3};
        for (int m = 0; m < 3; ++m)
            QCOMPARE(differences(*f.pool, m, *before, formerPosition[m]), QString());

        QStringList loadMessages;
        // Memory could be right while the prediction files were not moved. The reload reads them
        // under their new positions and so checks the files separately.
        const auto loaded = f.reload(&loadMessages);
        QCOMPARE(loadMessages, QStringList());
        QCOMPARE(loaded->MemberCount, qint16(3));
        for (int m = 0; m < 3; ++m) {
            QCOMPARE(loaded->MemberName[at(m)], before->MemberName[at(formerPosition[m])]);
            QCOMPARE(differences(*loaded, m, *before, formerPosition[m]), QString());
        }
        // Four members used positions 0 to 3. With three left, the last file has to go, or a
        // member added later at position 3 could find someone else's picks.
        QVERIFY(!QFileInfo::exists(f.path("00000003.PRD")));

        // The archive holds the deleted member's place picks and speed per scheduled race.
        QStringList archive;
        // Three is the Fixture's default number of races, not MaxRaces, so the unscheduled races
        // must be absent from the archive. For the deleted member the speeds are 141.5, 141.75 and
        // 142.0.
        for (size_t r = 0; r < 3; ++r) {
            for (size_t p = 0; p < ScoredPlaces; ++p)
                archive << QString::number(before->PredPlace[r][p][1]);
            archive << realText(before->PredSpeed[r][1]);
        }
        QCOMPARE(readBytes(f.path("X0000001.PRD")), crlf(archive));
        // Only the deleted member is archived; the members that moved up are not.
        QCOMPARE(QDir(f.dir.path()).entryList({QStringLiteral("X*.PRD")}, QDir::Files),
                 QStringList{"X0000001.PRD"});
    }

    void deletionWithoutAnArchive() {
        Fixture f(3);
        f.writeFiles();
        // Without a prediction file there is nothing to archive for the deleted member. OK must
        // still succeed silently and must not leave an empty archive behind.
        QVERIFY(QFile::remove(f.path("00000001.PRD")));
        const auto before = std::make_unique<PoolData>(*f.pool);
        f.open();
        f.select(1);
        f.click("cmdDelete");
        f.click("cmdOK");
        QVERIFY(!f.dialog->isVisible());
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(QFileInfo(f.path("X0000001.PRD")).isFile(), false);
        const auto loaded = f.reload();
        QCOMPARE(loaded->MemberCount, qint16(2));
        QCOMPARE(differences(*loaded, 0, *before, 0), QString());
        // Former member 2 now sits at position 1, the very position whose file was missing, and
        // must have its own picks there.
        QCOMPARE(differences(*loaded, 1, *before, 2), QString());
    }

    // An archive that cannot be written stops the whole OK: the deleted
    // member's picks are never lost without their archive.
    void archiveThatCannotBeWrittenStopsOk() {
        Fixture f(3);
        f.writeFiles();
        // A directory with the archive's name makes writing that file fail. It is created before
        // the snapshot, so it counts as part of the unchanged state.
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("X0000001.PRD")));
        const auto files = f.snapshot();
        f.open();
        f.select(1);
        f.click("cmdDelete");
        f.click("cmdOK");
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.messages.messages.size(), 1);
        QVERIFY(f.messages.messages.at(0).icon == RecordingMessageService::Icon::Exclamation);
        QVERIFY2(f.messages.texts().at(0).contains(QStringLiteral("X0000001.PRD")),
                 qPrintable(f.messages.texts().at(0)));
        QCOMPARE(f.pool->MemberCount, qint16(3));
        QVERIFY(f.snapshot() == files);
    }

    void clearedAndNewMembersStartWithEmptyPicks() {
        Fixture f(3);
        f.writeFiles();
        f.open();
        f.click("cmdClear");
        QCOMPARE(f.nameList()->count(), 0);
        QCOMPARE(f.defaults()->count(), 0);
        QCOMPARE(f.countPanel()->text(), QStringLiteral("0"));
        f.type(QStringLiteral("Newcomer A"));
        f.type(QStringLiteral("Newcomer B"));
        // No answer is set here, so the test relies on the recording message service agreeing by
        // default to the question that follows a Clear.
        f.click("cmdOK");
        QCOMPARE(f.pool->MemberCount, qint16(2));
        for (int m = 0; m < 2; ++m)
            QVERIFY(hasEmptyPicks(*f.pool, m));

        QStringList loadMessages;
        const auto loaded = f.reload(&loadMessages);
        QCOMPARE(loaded->MemberCount, qint16(2));
        for (int m = 0; m < 2; ++m)
            QVERIFY(hasEmptyPicks(*loaded, m));
        // No old file is left for the newcomers to pick up; the old members' picks are archived.
        for (int m = 0; m < 3; ++m) {
            // Also covers positions 0 and 1, which the newcomers now hold: OK writes no prediction
            // files for them, so the loader reports both as missing in the message below.
            QVERIFY(!QFileInfo::exists(f.path(memberFileName(m))));
            QVERIFY(QFileInfo::exists(f.path(archiveFileName(m))));
        }
        QCOMPARE(loadMessages,
                 QStringList{"The following member(s) do not have their predictions on file: "
                             "\nNewcomer A\nNewcomer B"});
    }

    void newMemberDoesNotInheritALeftOverFile() {
        Fixture f(2);
        f.writeFiles();
        // Stores member 0's picks under position 2, which is beyond the two members but exactly
        // where the added one will go.
        QVERIFY(writePredictions(f.dir.path(), *f.pool, 0, 2).ok); // an old file at position 2
        f.open();
        f.type(QStringLiteral("Third"));
        f.click("cmdOK");
        QVERIFY(hasEmptyPicks(*f.pool, 2));
        // The reload is the stricter check: with the old file still in place, memory could be
        // empty now and the foreign picks would appear at the next start.
        QVERIFY(hasEmptyPicks(*f.reload(), 2));
    }

    void cancelLeavesEverythingAsItWas() {
        Fixture f(4);
        f.pool->DefaultMember = 3;
        f.writeFiles();
        const auto before = std::make_unique<PoolData>(*f.pool);
        const auto files = f.snapshot();
        f.open();
        // Delete, rename, clear and add are all done before Cancel, so a change that reached the
        // pool or the files early would show below.
        f.select(1);
        f.click("cmdDelete");
        f.select(0);
        f.click("cmdEdit");
        f.type(QStringLiteral("Changed"));
        f.click("cmdClear");
        f.type(QStringLiteral("Someone"));
        f.click("cmdCancel");
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
        QCOMPARE(f.pool->MemberCount, qint16(4));
        QCOMPARE(f.pool->DefaultMember, qint16(3));
        for (int m = 0; m < 4; ++m) {
            QCOMPARE(f.pool->MemberName[at(m)], before->MemberName[at(m)]);
            QCOMPARE(differences(*f.pool, m, *before, m), QString());
        }
        QCOMPARE(f.standings->StandingsBuilt, FlagTrue);
        QCOMPARE(f.announced(QStringLiteral("membersChanged")), 0);
        QVERIFY(f.snapshot() == files);
    }

    void okWithNoMembersDisablesPicks() {
        Fixture f(2);
        f.writeFiles();
        f.open();
        f.click("cmdClear");
        f.click("cmdOK");
        // An empty pool is written as its count and a default member of 0, with no name lines
        // between them.
        QCOMPARE(readBytes(f.path("members.dat")), crlf({"0", "0"}));
        QCOMPARE(f.pool->MemberCount, qint16(0));
        QCOMPARE(f.pool->DefaultMember, qint16(0));
        QCOMPARE(f.announced(QStringLiteral("membersChanged")), 1);
    }

    void okWithoutPredictionFileGivesEmptyPicks() {
        Fixture f(2);
        f.writeFiles();
        // Memory still holds this member's picks, while the file is gone. The empty picks after OK
        // show that OK takes them from the files, even when the list was not changed.
        QVERIFY(QFile::remove(f.path("00000001.PRD")));
        f.open();
        f.click("cmdOK");
        QVERIFY(!hasEmptyPicks(*f.pool, 0));
        QVERIFY(hasEmptyPicks(*f.pool, 1));
    }

    // A write that fails names the file, leaves memory and every file as they
    // were and keeps the dialog open.
    void failedWriteChangesNothing_data() {
        QTest::addColumn<QString>("blocked");
        QTest::newRow("members file") << QStringLiteral("members.dat");
        // Deleting the first of four members moves the others to positions 0 to 2, so this file is
        // one that has to be rewritten. It covers a failure other than that of the members file.
        QTest::newRow("prediction file of a moved member") << QStringLiteral("00000002.PRD");
    }
    void failedWriteChangesNothing() {
        QFETCH(QString, blocked);
        Fixture f(4);
        f.writeFiles();
        // A directory where the file should go makes the write fail, even for root.
        QFile::remove(f.path(blocked));
        QVERIFY(QDir(f.dir.path()).mkdir(blocked));
        const auto before = std::make_unique<PoolData>(*f.pool);
        const auto files = f.snapshot();
        f.open();
        f.select(0);
        f.click("cmdDelete");
        f.click("cmdOK");
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.messages.messages.size(), 1);
        QCOMPARE(f.messages.messages.at(0).icon, RecordingMessageService::Icon::Exclamation);
        QVERIFY2(f.messages.messages.at(0).text.contains(blocked),
                 qPrintable(f.messages.messages.at(0).text));
        QCOMPARE(f.pool->MemberCount, qint16(4));
        for (int m = 0; m < 4; ++m) {
            QCOMPARE(f.pool->MemberName[at(m)], before->MemberName[at(m)]);
            QCOMPARE(differences(*f.pool, m, *before, m), QString());
        }
        QCOMPARE(f.standings->StandingsBuilt, FlagTrue);
        QCOMPARE(f.announced(QStringLiteral("membersChanged")), 0);
        QVERIFY(f.snapshot() == files);
        // The dialog keeps the edited list although the pool was left alone, so the user can try
        // OK again without repeating the deletion.
        QCOMPARE(listTexts(f.nameList()), (QStringList{"Member 2", "Member 3", "Member 4"}));
    }

    void mainWindowEntryPointRunsTheDialogModally() {
        Fixture f(1);
        f.writeFiles();
        bool seen = false;
        // Has to be registered before showMembersDialog, which does not return until the dialog is
        // closed. The callback therefore also has to end the dialog with OK, or the test would
        // hang.
        whenModalOpens([&seen](QWidget* modal) {
            seen = modal->objectName() == QLatin1String("LeagueMembers");
            auto* input = child<QLineEdit>(modal, "nameInput");
            QVERIFY(input);
            QTest::keyClicks(input, QStringLiteral("Second"));
            QTest::keyClick(input, Qt::Key_Return);
            QTest::mouseClick(child<QToolButton>(modal, "cmdOK"), Qt::LeftButton);
        });
        showMembersDialog(f.context, nullptr);
        // Needed because the checks inside the callback would go unnoticed if no modal window had
        // opened at all.
        QVERIFY(seen);
        QCOMPARE(f.pool->MemberCount, qint16(2));
        QCOMPARE(f.pool->MemberName[1], QStringLiteral("Second"));
        // Announced once, so that the title and the main window's commands follow it.
        QCOMPARE(f.announced(QStringLiteral("membersChanged")), 1);
    }

    void workingDirectoryThatIsAFileFailsTheWrite() {
        Fixture f(1);
        const QString file = f.path("not-a-directory");
        writeBytes(file, "x");
        // Points the program at a plain file instead of a folder, so no file can be created
        // beneath it. This must precede open() and OK, and the failure has to be reported under
        // the name of the members file.
        f.useFolder(file);
        f.open();
        f.type(QStringLiteral("Second"));
        f.click("cmdOK");
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.messages.messages.size(), 1);
        QVERIFY(f.messages.messages.at(0).text.contains(QStringLiteral("members.dat")));
        QCOMPARE(f.pool->MemberCount, qint16(1));
    }
};

// Provides main() with an application object and runs the slots. The generated .moc is included
// below because a class with Q_OBJECT defined in a .cpp file needs its meta-object code after the
// definition.
QTEST_MAIN(TestMembersDialog)
#include "tst_membersdialog.moc"
