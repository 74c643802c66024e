#include "core/arrayindex.h"
#include "core/entryrules.h"
#include "core/pickfields.h"
#include "core/poolrules.h"
#include "support/poolbuilder.h"

#include <QTest>

using namespace tallomo;

Q_DECLARE_METATYPE(tallomo::EntryPath)

// The one set of rules the entry window, the picks page and the import ask
// before they store a race entry: what is complete enough, what is refused,
// what is stored with a warning.
class TestEntryRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void verdicts_data();
    void verdicts();
    void missingSpansFollowTheScoredPlaces();
    void standingOrdinals_data();
    void standingOrdinals();
};

namespace {
constexpr int Drivers = 12; // 12 is "(none)"

RaceEntry entryOf(const QList<int>& places, int half, int lap) {
    RaceEntry entry = emptyEntry(Drivers);
    for (int p = 0; p < places.size(); ++p)
        entry.places[at(p)] = static_cast<qint16>(places.at(p));
    entry.halfWay = static_cast<qint16>(half);
    entry.lapLeader = static_cast<qint16>(lap);
    return entry;
}

const QList<int> Complete{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
const QList<int> Twice{0, 1, 2, 3, 1, 5, 6, 7, 8, 9};    // Driver 2 in 2nd and 5th
const QList<int> NoTenth{0, 1, 2, 3, 4, 5, 6, 7, 8, 12}; // 10th left "(none)"
const QList<int> Nothing{12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
} // namespace

void TestEntryRules::verdicts_data() {
    QTest::addColumn<EntryPath>("path");
    QTest::addColumn<QList<int>>("places");
    QTest::addColumn<int>("half"); // the lap leader is always Driver 4
    QTest::addColumn<QStringList>("refusals");
    QTest::addColumn<QStringList>("warnings");

    const QString missingTenth = QStringLiteral("Choose a driver for 10th to save.");
    const QString twicePicks = QStringLiteral("Driver 2 is picked for both 2nd and 5th.");
    const EntryPath all[] = {EntryPath::OrganiserPicks, EntryPath::MemberPicks,
                             EntryPath::ImportedPicks, EntryPath::OfficialResult};
    const char* names[] = {"organiser", "member", "import", "result"};
    for (int i = 0; i < 4; ++i)
        QTest::addRow("%s: complete", names[i])
            << all[i] << Complete << 3 << QStringList() << QStringList();

    // Completeness: the desk and the page refuse, naming what is missing; a
    // file's blank cell is no pick.
    QTest::newRow("organiser: 10th missing")
        << EntryPath::OrganiserPicks << NoTenth << 3 << QStringList{missingTenth} << QStringList();
    QTest::newRow("member: 10th missing")
        << EntryPath::MemberPicks << NoTenth << 3 << QStringList{missingTenth} << QStringList();
    QTest::newRow("result: 10th and the half-way leader missing")
        << EntryPath::OfficialResult << NoTenth << Drivers
        << QStringList{QStringLiteral("Choose a driver for 10th and Half Way Leader to save.")}
        << QStringList();
    QTest::newRow("import: a blank 10th is stored as no pick")
        << EntryPath::ImportedPicks << NoTenth << 3 << QStringList() << QStringList();

    // A driver in two places: a paper form and a file are stored as written,
    // with a warning; a member on the page and an official result are refused.
    QTest::newRow("organiser: a driver twice warns")
        << EntryPath::OrganiserPicks << Twice << 3 << QStringList() << QStringList{twicePicks};
    QTest::newRow("import: a driver twice warns")
        << EntryPath::ImportedPicks << Twice << 3 << QStringList() << QStringList{twicePicks};
    QTest::newRow("member: a driver twice is refused")
        << EntryPath::MemberPicks << Twice << 3 << QStringList{twicePicks} << QStringList();
    QTest::newRow("result: a driver twice is refused")
        << EntryPath::OfficialResult << Twice << 3
        << QStringList{QStringLiteral("Driver 2 is in both 2nd and 5th of the official result. A "
                                      "driver finishes in one place only: correct one of them "
                                      "before saving.")}
        << QStringList();
    QTest::newRow("member: both problems at once")
        << EntryPath::MemberPicks << QList<int>{0, 1, 2, 3, 1, 5, 6, 7, 8, 12} << 3
        << QStringList{missingTenth, twicePicks} << QStringList();

    // Picks cleared on purpose: the organiser stores "no picks"; nobody else does.
    QTest::newRow("organiser: cleared picks are stored")
        << EntryPath::OrganiserPicks << Nothing << Drivers << QStringList() << QStringList();
    QTest::newRow("member: an empty form is refused")
        << EntryPath::MemberPicks << Nothing << Drivers
        << QStringList{QStringLiteral(
               "Choose a driver for 1st to 10th and Half Way Leader to save.")}
        << QStringList();
}

void TestEntryRules::verdicts() {
    QFETCH(EntryPath, path);
    QFETCH(QList<int>, places);
    QFETCH(int, half);
    auto pool = test::makePool(Drivers, 3, 2);
    pool->HalfWayPoints = 5;
    pool->LapLeaderPoints = 0; // not scored: never asked for
    RaceEntry entry = entryOf(places, half, Drivers);
    if (places == Nothing)
        entry.lapLeader = Drivers;
    const EntryVerdict verdict = judgeEntry(*pool, entry, path);
    QTEST(verdict.refusals, "refusals");
    QTEST(verdict.warnings, "warnings");
    QCOMPARE(verdict.storable(), verdict.refusals.isEmpty());
}

// Places without points are neither asked for nor counted twice; a run of
// three or more reads as a span.
void TestEntryRules::missingSpansFollowTheScoredPlaces() {
    auto pool = test::makePool(Drivers, 3, 2);
    pool->HalfWayPoints = 0;
    pool->LapLeaderPoints = 0;
    const RaceEntry entry = entryOf({12, 12, 2, 12, 12, 12, 6, 6, 12, 12}, 12, 12);
    QCOMPARE(missingPicks(*pool, entry), (QStringList{"1st", "2nd", "4th to 6th", "9th", "10th"}));
    QCOMPARE(twicePicked(*pool, entry)->first, 6);
    pool->PlacePoints[7] = 0; // 8th switched off: Driver 7 is no longer twice
    QVERIFY(!twicePicked(*pool, entry));
    pool->PlacePoints[0] = 0;
    pool->PlacePoints[1] = 0;
    QCOMPARE(missingPicksText(missingPicks(*pool, entry)),
             QStringLiteral("Choose a driver for 4th to 6th, 9th and 10th to save."));
}

void TestEntryRules::standingOrdinals_data() {
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("text");
    for (const auto& [place, text] :
         std::initializer_list<std::pair<int, const char*>>{{1, "1st"},
                                                            {2, "2nd"},
                                                            {3, "3rd"},
                                                            {4, "4th"},
                                                            {11, "11th"},
                                                            {12, "12th"},
                                                            {13, "13th"},
                                                            {21, "21st"},
                                                            {102, "102nd"},
                                                            {111, "111th"},
                                                            {500, "500th"}})
        QTest::addRow("%d", place) << place << QString::fromLatin1(text);
}

void TestEntryRules::standingOrdinals() {
    QFETCH(int, place);
    QTEST(standingOrdinal(place), "text");
}

QTEST_GUILESS_MAIN(TestEntryRules)
#include "tst_entryrules.moc"
