/*
 * Turns each edit of the pool into one file commit and then brings memory into line with it. The
 * save functions share an order: refuse while the folder is read-only, check the input, work out
 * the new values on copies, gather the file writes in a FileCommit and commit. Only after success
 * do they update the PoolData, where the change concerns it, and emit the announcer's signal, so a
 * failure leaves memory as it was and announces nothing. Edited lists carry an origin for each
 * entry, by which stored indexes, prediction files, links and addresses move with their owners.
 */
#include "poolchanges.h"

#include "changecommit.h"
#include "core/arrayindex.h"
#include "filebytes.h"
#include "filecommit.h"
#include "poolrules.h"

#include <QDir>

#include <algorithm>
#include <vector>

namespace tallomo {

namespace {

ChangeOutcome refused(const QString& message) {
    return changeRefused(message);
}

ChangeOutcome readOnlyRefusal(const PoolFolder& folder) {
    return refused(folder.refusal());
}

// The files every save of picks or results is worked out with: an earlier
// change of one of them cannot be undone under a later save.
const QStringList PicksRelyOn = {files::Drivers, files::Schedule, files::Members};
// Results name races and drivers but no member, so the member list is not among them.
const QStringList ResultsRelyOn = {files::Drivers, files::Schedule};

// Commits the change with its label.
ChangeOutcome runCommit(PoolFolder& folder, FileCommit& commit, const ChangeLabel& label) {
    return commitChange(folder, commit, label);
}

// "Ann Lee", "Ann Lee and Bob Ray", "Ann Lee, Bob Ray and Cy Dunn",
// "4 members": the names a change's label lists.
QString listed(const QStringList& names, const QString& many) {
    // Four or more names give only their number, which keeps a label short; `many` must then hold
    // a %1.
    if (names.size() > 3)
        return many.arg(names.size());
    // value(0) gives an empty text for an empty list, where at(0) would be out of range.
    if (names.size() <= 1)
        return names.value(0);
    return QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", ")) +
           QStringLiteral(" and ") + names.last();
}

// "deleted Ann Lee; added Bob Ray and Cy Dunn" after `head`, as `open`
// and `close` enclose it ("Members OK (deleted Ann Lee)"); `head` alone when
// the list kept every entry and added none.
QString withChanges(const QString& head, const QStringList& gone, const QStringList& added,
                    const QString& many, const QString& open, const QString& close) {
    QStringList what;
    // A part whose list is empty is left out, so `open` and `close` appear only when they have
    // something to enclose.
    if (!gone.isEmpty())
        what << QStringLiteral("deleted ") + listed(gone, many);
    if (!added.isEmpty())
        what << QStringLiteral("added ") + listed(added, many);
    return what.isEmpty() ? head : head + open + what.join(QStringLiteral("; ")) + close;
}

// "Race 3", "Races 3 and 4", "Races 1 to 40", "12 races", "No race
// changed": the races of a save, counted from 1.
QString racesText(const QVector<int>& races) {
    if (races.isEmpty())
        return QStringLiteral("No race changed");
    // This test needs the races in ascending order without duplicates, as racesThatDiffer gives
    // them. Races 0 to 39 make 39 - 0 + 1 = 40, the size of the list, and so "Races 1 to 40"; two
    // neighbours fall through to "Races 3 and 4".
    if (races.size() > 2 && races.last() - races.first() + 1 == races.size())
        return QStringLiteral("Races %1 to %2").arg(races.first() + 1).arg(races.last() + 1);
    if (races.size() > 3)
        return QStringLiteral("%1 races").arg(races.size());
    QStringList numbers;
    for (const int r : races)
        numbers << QString::number(r + 1);
    // At most three numbers get here, so listed never uses its `many` text and an empty one will
    // do.
    return (races.size() == 1 ? QStringLiteral("Race ") : QStringLiteral("Races ")) +
           listed(numbers, QString());
}

// Whether a save only emptied what it changed: the entry window's Clear Picks.
bool onlyCleared(const PoolData& pool, const SeasonEntries& after, const QVector<int>& races) {
    const RaceEntry none = emptyEntry(pool);
    for (const int r : races) {
        if (after[at(r)] != none)
            return false;
    }
    // A save that changed no race emptied nothing, so it does not count as a clearing.
    return !races.isEmpty();
}

// Anything but a regular file at that path, a folder for instance, counts as no file.
bool fileThere(PoolFolder& folder, const QString& name) {
    return folder.fs().kind(QDir(folder.dir()).filePath(name)) == FileKind::Regular;
}

// A name as the files store it (and so as memory keeps it): no file can
// hold a double quote inside a text.
QString stored(const QString& text) {
    QString out = text;
    return out.replace(QLatin1Char('"'), QLatin1Char('\''));
}

// Records that an edited list keeps the old entry `origin` (-1 for an entry
// new in the list). False when origin names no old entry, or one that an
// earlier entry of the list keeps already.
bool keepOrigin(std::vector<bool>& kept, int origin) {
    // With three old entries, the origins 0, -1, 2 pass in turn; a second 2 is refused as a
    // duplicate and a 3 as out of range. The range is tested before kept is indexed.
    if (origin < -1 || origin >= static_cast<int>(kept.size()) || (origin >= 0 && kept[at(origin)]))
        return false;
    if (origin >= 0)
        kept[at(origin)] = true;
    return true;
}

// Every member's picks after `change`, which moves or renumbers the values of
// a season, go into `picks`; a member whose picks change and who has a file
// gets it rewritten by the commit. Returns whether any file is rewritten.
template <typename Change>
bool changeEveryMembersPicks(PoolFolder& folder, const PoolData& pool, FileCommit& commit,
                             const Change& change, std::vector<SeasonEntries>& picks) {
    bool rewritten = false;
    const int members = memberSpan(pool);
    picks.reserve(at(members));
    for (int m = 0; m < members; ++m) {
        // Every member gets an element in `picks`, with or without a file, because storeSeasons
        // takes the position in the vector as the member's number.
        const SeasonEntries before = picksOf(pool, m);
        picks.push_back(change(before));
        // A member without a file gets none made here; the changed picks still reach memory
        // through `picks`.
        if (picks.back() != before && fileThere(folder, memberFileName(m))) {
            commit.put(memberFileName(m), predictionsBytes(picks.back()));
            rewritten = true;
        }
    }
    return rewritten;
}

// Whether any result of the races up to `last` differs.
bool resultsDiffer(const SeasonEntries& a, const SeasonEntries& b, int last) {
    // With no results yet `last` is -1, the loop does not run and the seasons count as equal.
    for (int r = 0; r <= last; ++r) {
        if (a[at(r)] != b[at(r)])
            return true;
    }
    return false;
}

// The races whose entries differ between two seasons.
QVector<int> racesThatDiffer(const SeasonEntries& before, const SeasonEntries& after) {
    // The list comes out in ascending order and counts races from 0; racesText relies on the order
    // and adds the 1 for display.
    QVector<int> races;
    for (int r = 0; r < MaxRaces; ++r) {
        if (before[at(r)] != after[at(r)])
            races << r;
    }
    return races;
}

// Puts every member's changed picks and the changed results into memory.
void storeSeasons(PoolData& pool, const std::vector<SeasonEntries>& picks,
                  const SeasonEntries& results) {
    for (size_t m = 0; m < picks.size(); ++m)
        storePicks(pool, static_cast<int>(m), picks[m]);
    // All race slots are stored, not just the raced ones, because an empty entry also holds the
    // number of "(none)", which moves when the number of drivers changes.
    for (int r = 0; r < MaxRaces; ++r)
        storeResult(pool, r, results[at(r)]);
}

// The links after a Members OK: each kept member takes its link and its new
// name to its new position; a new member has none; a removed member's link ends.
PickLinks movedLinks(const PickLinks& before, const PoolData& pool,
                     const QVector<MemberListEntry>& entries) {
    PickLinks after;
    after.formKey = before.formKey;
    after.count = static_cast<int>(entries.size());
    for (int i = 0; i < after.count; ++i) {
        // tokenOf compares the name beside the token with the pool's, so this has to run while the
        // pool still holds the old names. A link whose name did not match before the edit is not
        // carried over.
        const int o = entries.at(i).origin;
        after.name[at(i)] = stored(entries.at(i).name);
        if (o >= 0)
            after.token[at(i)] = before.tokenOf(pool, o);
    }
    return after;
}

// The addresses after a Members OK: as movedLinks, with the addresses the
// dialog typed in place of the stored ones.
MemberAddresses movedAddresses(const MemberAddresses& before, const PoolData& pool,
                               const QVector<MemberListEntry>& entries) {
    MemberAddresses after;
    after.count = static_cast<int>(entries.size());
    for (int i = 0; i < after.count; ++i) {
        // The address is optional: one that is set replaces the stored one even when it is empty,
        // which clears it, while an unset one keeps the address found at the member's old
        // position. A new member without one stays empty.
        const MemberListEntry& entry = entries.at(i);
        after.name[at(i)] = stored(entry.name);
        if (entry.address)
            after.address[at(i)] = *entry.address;
        else if (entry.origin >= 0)
            after.address[at(i)] = before.addressOf(pool, entry.origin);
    }
    return after;
}

// The first typed address that cannot be stored, as a refusal; empty when all can.
QString addressRefusal(const QString& member, const QString& address) {
    const QString problem = addressProblem(address);
    // Both values go in through one arg() call, so a "%2" typed in a member's name is not taken
    // for the place of the problem text.
    return problem.isEmpty()
               ? QString()
               : QStringLiteral("%1's address cannot be stored. %2 Nothing was saved.")
                     .arg(member, problem);
}

} // namespace

ChangeOutcome savePredictions(PoolFolder& folder, PoolData& pool, int member,
                              const SeasonEntries& picks) {
    if (folder.readOnly())
        return readOnlyRefusal(folder);
    // The message counts members from 1, the code from 0.
    if (member < 0 || member >= memberSpan(pool))
        return refused(QStringLiteral("There is no member %1 to save picks for.").arg(member + 1));
    FileCommit commit(folder.fs(), folder.dir());
    commit.put(memberFileName(member), predictionsBytes(picks));
    // Worked out before storePicks runs: afterwards the pool would hold the new picks and no race
    // would seem changed.
    const QVector<int> races = racesThatDiffer(picksOf(pool, member), picks);
    const QString& name = pool.MemberName[at(member)];
    ChangeLabel label;
    label.kind = ChangeKind::Picks;
    label.member = member;
    label.action = onlyCleared(pool, picks, races) ? QStringLiteral("Clear Picks")
                                                   : QStringLiteral("Save picks of %1").arg(name);
    label.subject = QStringLiteral("%1's picks were saved").arg(name);
    label.details = QStringLiteral("%1's picks: %2").arg(name, racesText(races));
    label.reliesOn = PicksRelyOn;
    ChangeOutcome out = runCommit(folder, commit, label);
    if (!out)
        return out;
    // From here on the files hold the new picks, so memory may follow. A member's first save also
    // makes the file, hence the file name is set again.
    storePicks(pool, member, picks);
    pool.MemberFile[at(member)] = memberFileName(member);
    Q_EMIT folder.announcer().picksChanged(member, races);
    return out;
}

ChangeOutcome savePredictionsOfMany(PoolFolder& folder, PoolData& pool,
                                    const QVector<RacePicks>& picks) {
    if (folder.readOnly())
        return readOnlyRefusal(folder);
    std::vector<int> members;
    std::vector<SeasonEntries> seasons;
    // Gathers the entries by member, so that each file is written once. Entries for members 2, 5
    // and 2 again give members {2, 5} and two seasons, the first with both of member 2's races
    // changed. If a member and race occur twice, the later entry wins.
    for (const RacePicks& p : picks) {
        // One bad entry refuses the whole import; up to here only local copies have been touched.
        if (p.member < 0 || p.member >= memberSpan(pool) || p.race < 0 || p.race >= MaxRaces)
            return refused(QStringLiteral("Picks for member %1, race %2 cannot be stored: there "
                                          "is no such member or race. Nothing was saved.")
                               .arg(p.member + 1)
                               .arg(p.race + 1));
        auto found = std::find(members.begin(), members.end(), p.member);
        if (found == members.end()) {
            members.push_back(p.member);
            // A new season starts from the member's picks in memory, so races the import does not
            // mention keep theirs.
            seasons.push_back(picksOf(pool, p.member));
            // push_back may move the vector's storage, which makes the iterator from std::find
            // invalid, so it is taken anew. `members` and `seasons` grow together and share their
            // positions.
            found = members.end() - 1;
        }
        seasons[at(static_cast<int>(found - members.begin()))][at(p.race)] = p.picks;
    }
    FileCommit commit(folder.fs(), folder.dir());
    QStringList names;
    for (size_t i = 0; i < members.size(); ++i) {
        commit.put(memberFileName(members[i]), predictionsBytes(seasons[i]));
        names << pool.MemberName[at(members[i])];
    }
    ChangeLabel label;
    label.kind = ChangeKind::Import;
    label.action = names.size() == 1
                       ? QStringLiteral("Import of 1 member's picks")
                       : QStringLiteral("Import of %1 members' picks").arg(names.size());
    label.subject = QStringLiteral("The picks of %1 were imported")
                        .arg(listed(names, QStringLiteral("%1 members")));
    label.details = QStringLiteral("Picks of %1").arg(listed(names, QStringLiteral("%1 members")));
    label.reliesOn = PicksRelyOn;
    ChangeOutcome out = runCommit(folder, commit, label);
    if (!out)
        return out;
    std::vector<QVector<int>> changedRaces;
    for (size_t i = 0; i < members.size(); ++i) {
        // The difference must be taken before storePicks overwrites the old picks.
        changedRaces.push_back(racesThatDiffer(picksOf(pool, members[i]), seasons[i]));
        storePicks(pool, members[i], seasons[i]);
        pool.MemberFile[at(members[i])] = memberFileName(members[i]);
    }
    // The signals wait for a loop of their own: a slot that reads the whole pool on the first one
    // already finds every imported member's picks in memory.
    for (size_t i = 0; i < members.size(); ++i)
        Q_EMIT folder.announcer().picksChanged(members[i], changedRaces[i]);
    return out;
}

ChangeOutcome saveResults(PoolFolder& folder, PoolData& pool, int race,
                          const SeasonEntries& results) {
    if (folder.readOnly())
        return readOnlyRefusal(folder);
    if (race < 0 || race >= raceSpan(pool))
        return refused(QStringLiteral("There is no race %1 to save results for.").arg(race + 1));
    // The raced range may grow by one race at a time and has no gaps. With LastResultRace 4, race
    // index 5 is accepted, while index 6 is refused with "race 6 comes first". With no results yet
    // it is -1 and only race 0 passes.
    if (race > pool.LastResultRace + 1)
        return refused(QStringLiteral("Results are entered in race order: race %1 comes first.")
                           .arg(pool.LastResultRace + 2));
    // Saving an earlier race never lowers the raced range.
    const int last = std::max<int>(race, pool.LastResultRace);
    FileCommit commit(folder.fs(), folder.dir());
    // The file covers the races up to `last`, so correcting an early race writes the later results
    // out again with it.
    commit.put(files::Results, resultsBytes(results, last));
    const QVector<int> races = racesThatDiffer(resultsOf(pool), results);
    ChangeLabel label;
    label.kind = ChangeKind::Results;
    // Both tests are needed: the saved race must be empty now, and it must be the one race that
    // differs from memory. Saving an already empty race unchanged is therefore labelled as
    // results.
    label.action = onlyCleared(pool, results, {race}) && races == QVector<int>{race}
                       ? QStringLiteral("Clear Picks")
                       : QStringLiteral("Results of race %1").arg(race + 1);
    label.subject = QStringLiteral("The results of race %1 were saved").arg(race + 1);
    label.details = QStringLiteral("Results: %1").arg(racesText(races));
    label.reliesOn = ResultsRelyOn;
    ChangeOutcome out = runCommit(folder, commit, label);
    if (!out)
        return out;
    // Memory takes the same range of races as the file.
    for (int r = 0; r <= last; ++r)
        storeResult(pool, r, results[at(r)]);
    pool.LastResultRace = static_cast<qint16>(last);
    Q_EMIT folder.announcer().resultsChanged(race);
    return out;
}

ChangeOutcome saveDriverList(PoolFolder& folder, PoolData& pool, const QStringList& names,
                             const QVector<int>& origin) {
    if (folder.readOnly())
        return readOnlyRefusal(folder);
    const int oldCount = driverSpan(pool);
    const int newCount = static_cast<int>(names.size());
    if (newCount > MaxDrivers)
        return refused(QStringLiteral("The pool holds at most %1 drivers.").arg(MaxDrivers));
    // The two lists are read by the same position below, so each name needs its origin.
    if (origin.size() != names.size())
        return refused(QStringLiteral("The driver list is incomplete. Nothing was saved."));

    // Where every stored index goes: a kept driver to its new place, a
    // deleted one and "(none)" to the new "(none)".
    std::array<qint16, DriverSlots> map{};
    // Starting with "(none)" everywhere leaves only the kept drivers to fill in. If the second of
    // three drivers is deleted and a new one appended, the origins are {0, 2, -1}: old 0 stays 0,
    // old 2 becomes 1, and old 1 and the old "(none)", 3, become 3.
    map.fill(static_cast<qint16>(newCount));
    std::vector<bool> kept(at(oldCount), false);
    for (int i = 0; i < newCount; ++i) {
        const int o = origin.at(i);
        if (!keepOrigin(kept, o))
            return refused(QStringLiteral("The driver list is inconsistent. Nothing was saved."));
        if (o >= 0)
            map[at(o)] = static_cast<qint16>(i);
    }
    // A stored value outside the table, negative ones included, also becomes "(none)" instead of
    // indexing past the map.
    auto remap = [&](qint16 v) {
        return v >= 0 && v < DriverSlots ? map[at(v)] : static_cast<qint16>(newCount);
    };
    // Only the places, the half way and the lap leader are renumbered; the entry's other fields
    // pass through unchanged.
    auto remapEntry = [&](RaceEntry e) {
        for (qint16& p : e.places)
            p = remap(p);
        e.halfWay = remap(e.halfWay);
        e.lapLeader = remap(e.lapLeader);
        return e;
    };
    auto remapSeason = [&](SeasonEntries s) {
        for (RaceEntry& e : s)
            e = remapEntry(e);
        return s;
    };
    // True when no driver number changes, as when names are only respelled; then no picks or
    // results need rewriting. The number of drivers counts too, since "(none)" is the number after
    // the last driver: going from 40 to 41 drivers, an empty pick stored as 40 would name the new
    // driver unless it became 41.
    bool identity = newCount == oldCount;
    for (int d = 0; d <= oldCount && identity; ++d)
        identity = map[at(d)] == d;

    FileCommit commit(folder.fs(), folder.dir());
    commit.put(files::Drivers, driversBytes(names));
    std::vector<SeasonEntries> picks;
    SeasonEntries results = resultsOf(pool);
    bool renumbered = false;
    if (!identity) {
        renumbered = changeEveryMembersPicks(folder, pool, commit, remapSeason, picks);
        const SeasonEntries before = results;
        results = remapSeason(before);
        // Only the raced range is compared, because that is what the results file is written with.
        if (resultsDiffer(results, before, pool.LastResultRace)) {
            commit.put(files::Results, resultsBytes(results, pool.LastResultRace));
            renumbered = true;
        }
    }
    QStringList gone, added;
    // The deleted names are read from the pool, so this comes before the commit and the renaming
    // that follows it.
    for (int d = 0; d < oldCount; ++d) {
        if (!kept[at(d)])
            gone << pool.DriverName[at(d)];
    }
    for (int i = 0; i < newCount; ++i) {
        if (origin.at(i) < 0)
            added << names.at(i);
    }
    ChangeLabel label;
    label.kind = ChangeKind::Drivers;
    label.action = QStringLiteral("Drivers OK");
    label.subject = QStringLiteral("The driver list was stored (Drivers OK)");
    label.details = withChanges(QStringLiteral("%1 drivers").arg(newCount), gone, added,
                                QStringLiteral("%1 drivers"), QStringLiteral(": "), QString()) +
                    (renumbered ? QStringLiteral("; picks and results renumbered") : QString());
    ChangeOutcome out = runCommit(folder, commit, label);
    if (!out)
        return out;

    // Every slot is emptied first, so a shorter list leaves no old name behind its end.
    for (int i = 0; i < DriverSlots; ++i)
        pool.DriverName[at(i)].clear();
    for (int i = 0; i < newCount; ++i)
        pool.DriverName[at(i)] = stored(names.at(i));
    pool.DriverCount = static_cast<qint16>(newCount);
    markNoDriver(pool);
    // With an identity map `picks` was never filled and memory already has the right numbers.
    if (!identity)
        storeSeasons(pool, picks, results);
    Q_EMIT folder.announcer().driversChanged();
    return out;
}

namespace {
// Looks at the same fields that saveDriverList renumbers, so a driver found here is one whose
// deletion would leave "(none)" in the entry.
bool namesDriverOf(const RaceEntry& entry, qint16 driver) {
    return std::find(entry.places.begin(), entry.places.end(), driver) != entry.places.end() ||
           entry.halfWay == driver || entry.lapLeader == driver;
}
} // namespace

DriverUse driverUse(const PoolData& pool, int driver) {
    DriverUse use;
    // A number that names no driver has no use to report, so empty places are not counted as picks
    // of someone.
    if (!namesDriver(pool, static_cast<qint16>(driver)))
        return use;
    const auto d = static_cast<qint16>(driver);
    const int races = raceSpan(pool);
    // Held to the schedule's last race as well; without results it is -1 and the loop finds
    // nothing.
    const int raced = std::min<int>(pool.LastResultRace, races - 1);
    for (int r = 0; r <= raced; ++r)
        if (namesDriverOf(resultOf(pool, r), d))
            use.racesWithResults << r;
    for (int m = 0; m < memberSpan(pool); ++m) {
        for (int r = 0; r < races; ++r) {
            if (namesDriverOf(predictionOf(pool, r, m), d)) {
                ++use.membersWithPicks;
                // One race is enough: members are counted, not their picks.
                break;
            }
        }
    }
    return use;
}

RaceContents raceContents(const PoolData& pool, int race) {
    RaceContents contents;
    if (race < 0 || race >= MaxRaces)
        return contents;
    // Goes by the raced range alone, so a race inside it whose results were cleared still counts
    // as having results.
    contents.hasResults = race <= pool.LastResultRace;
    const RaceEntry none = emptyEntry(pool);
    for (int m = 0; m < memberSpan(pool); ++m) {
        if (predictionOf(pool, race, m) != none)
            ++contents.membersWithPicks;
    }
    return contents;
}

ChangeOutcome saveSchedule(PoolFolder& folder, PoolData& pool, const QDate& season,
                           const QVector<ScheduleEntry>& races) {
    if (folder.readOnly())
        return readOnlyRefusal(folder);
    const int oldCount = raceSpan(pool);
    const int newCount = static_cast<int>(races.size());
    if (newCount > MaxRaces)
        return refused(QStringLiteral("The schedule holds at most %1 races.").arg(MaxRaces));

    std::vector<bool> kept(at(oldCount), false);
    int raced = 0; // kept races with results, which must stay first and in order
    for (int i = 0; i < newCount; ++i) {
        const int o = races.at(i).origin;
        if (!keepOrigin(kept, o))
            return refused(QStringLiteral("The schedule is inconsistent. Nothing was saved."));
        // The raced races must fill the front of the new list in their old order, as the file
        // keeps them as one run from race 0. With LastResultRace 2, the origins {0, 2, 5} pass and
        // count two raced races; {0, 5, 1} fails because an unraced race stands before 1, and {1,
        // 0} because the order is reversed.
        if (o >= 0 && o <= pool.LastResultRace) {
            if (raced != i || (i > 0 && races.at(i - 1).origin > o))
                return refused(QStringLiteral("Races with results must stay first, in their "
                                              "order. Nothing was saved."));
            ++raced;
        }
    }
    // Deleting raced races shortens the range; with none left it becomes -1.
    const int newLast = raced - 1;

    // A race without an old one behind it starts with no results and no picks.
    const RaceEntry none = emptyEntry(pool);
    auto moveSeason = [&](const SeasonEntries& before) {
        SeasonEntries after;
        // Filling the whole season first also empties the slots behind the new count, so nothing
        // of a dropped or moved race stays there.
        after.fill(none);
        for (int i = 0; i < newCount; ++i) {
            if (races.at(i).origin >= 0)
                after[at(i)] = before[at(races.at(i).origin)];
        }
        return after;
    };

    QStringList names, dates;
    for (const ScheduleEntry& race : races) {
        names << race.name;
        dates << race.dateText;
    }
    FileCommit commit(folder.fs(), folder.dir());
    commit.put(files::Schedule, scheduleBytes(season, names, dates));

    const SeasonEntries oldResults = resultsOf(pool);
    const SeasonEntries results = moveSeason(oldResults);
    // The comparison covers only the races that remain, so the range is tested separately:
    // deleting the last raced race leaves the others equal, yet the file still has to become
    // shorter.
    if (newLast != pool.LastResultRace || resultsDiffer(results, oldResults, newLast))
        commit.put(files::Results, resultsBytes(results, newLast));
    std::vector<SeasonEntries> picks;
    // Moves the picks with the same function as the results, so both keep to the same races.
    changeEveryMembersPicks(folder, pool, commit, moveSeason, picks);
    QStringList gone;
    for (int r = 0; r < oldCount; ++r) {
        if (!kept[at(r)])
            gone << pool.RaceName[at(r)];
    }
    QStringList added;
    for (const ScheduleEntry& race : races) {
        if (race.origin < 0)
            added << stored(race.name);
    }
    ChangeLabel label;
    label.kind = ChangeKind::Schedule;
    label.action = QStringLiteral("Schedule OK");
    label.subject = QStringLiteral("The schedule was stored (Schedule OK)");
    label.details = withChanges(QStringLiteral("%1 races").arg(newCount), gone, added,
                                QStringLiteral("%1 races"), QStringLiteral(": "), QString());
    ChangeOutcome out = runCommit(folder, commit, label);
    if (!out)
        return out;

    pool.SeasonDate = season;
    // Emptied in full before the new list goes in, so a shorter schedule leaves no old names or
    // dates behind its end.
    for (int r = 0; r < RaceSlots; ++r) {
        pool.RaceName[at(r)].clear();
        pool.RaceDateText[at(r)].clear();
    }
    for (int r = 0; r < newCount; ++r) {
        pool.RaceName[at(r)] = stored(names.at(r));
        pool.RaceDateText[at(r)] = stored(dates.at(r));
    }
    pool.RaceCount = static_cast<qint16>(newCount);
    storeSeasons(pool, picks, results);
    pool.LastResultRace = static_cast<qint16>(newLast);
    Q_EMIT folder.announcer().scheduleChanged();
    return out;
}

ChangeOutcome saveMemberList(PoolFolder& folder, PoolData& pool,
                             const QVector<MemberListEntry>& entries, int defaultMember) {
    if (folder.readOnly())
        return readOnlyRefusal(folder);
    const int count = static_cast<int>(entries.size());
    // The pool's own limit may be lower than the number of slots; the lower of the two holds.
    if (count > std::min<int>(pool.MemberLimit, MaxMembers))
        return refused(QStringLiteral("The pool holds at most %1 members.")
                           .arg(std::min<int>(pool.MemberLimit, MaxMembers)));
    const int oldCount = memberSpan(pool);
    // Covers the longer of the two lists: old positions may have files to move, archive or remove,
    // and new ones may already have a file in the way.
    const int span = std::max(count, oldCount);

    // Which positions have a prediction file, looked up in parts where the
    // file system allows (char, not vector<bool>: each step sets its own).
    std::vector<char> exists(at(span));
    char* const there = exists.data();
    forEachInParts(folder.fs(), span, [&](qsizetype p) {
        there[p] = fileThere(folder, memberFileName(static_cast<int>(p)));
    });

    FileCommit commit(folder.fs(), folder.dir());
    std::vector<SeasonEntries> picks;
    picks.reserve(at(count));
    std::vector<bool> kept(at(oldCount), false);
    bool renumbered = false;
    const SeasonEntries empty = emptySeason(NoDriver(pool));
    for (int i = 0; i < count; ++i) {
        const int o = entries.at(i).origin;
        if (!keepOrigin(kept, o))
            return refused(QStringLiteral("The member list is inconsistent. Nothing was saved."));
        // A kept member's picks are carried over only when there is a file for them. With the
        // origins {1, 0}, two members swapped, the commit gets the moves 1 to 0 and 0 to 1, which
        // make sense only as one set, not as renames done in turn.
        if (o >= 0 && exists[at(o)]) {
            picks.push_back(picksOf(pool, o));
            if (o != i) {
                // The member's own file takes the new number: renamed, not rewritten.
                commit.move(memberFileName(o), memberFileName(i));
                renumbered = true;
            }
        } else {
            // A new member, or one without a file: nothing on file at this position.
            picks.push_back(empty);
            // Whatever is on file here belongs to another member or to none. Inserting a member at
            // the top, origins {-1, 0}, asks for the removal of file 0 and its move to 1, so both
            // calls have to refer to the files as they were before the commit.
            if (exists[at(i)]) {
                commit.remove(memberFileName(i));
                renumbered = true;
            }
        }
    }
    // When the list gets shorter, the old positions behind its end must finish without a file,
    // whether its member moved up or was deleted.
    for (int p = count; p < oldCount; ++p) {
        if (exists[at(p)]) {
            commit.remove(memberFileName(p));
            renumbered = true;
        }
    }
    // The picks of every removed member that had a file are archived.
    for (int p = 0; p < oldCount; ++p) {
        // The archive is named after the old position and takes its picks from memory, which still
        // has the old order and race count here.
        if (!kept[at(p)] && exists[at(p)])
            commit.put(archiveFileName(p), archiveBytes(picksOf(pool, p), pool.RaceCount));
    }
    QStringList names;
    names.reserve(count);
    for (const MemberListEntry& entry : entries)
        names << entry.name;
    const int defaultPosition = std::clamp(defaultMember, 0, MaxMembers - 1);
    commit.put(files::Members, membersBytes(names, defaultPosition));
    // The picks page's links follow their members in the same commit.
    PickLinks links;
    // Without a links file there is nothing to move and none is made. The pool's old names are
    // still needed for matching the links.
    if (loadPickLinks(folder.fs(), folder.dir(), links))
        commit.put(files::PickLinks, pickLinksBytes(movedLinks(links, pool, entries)));
    // And so do their e-mail addresses.
    MemberAddresses addresses;
    // The addresses file is written when there was one already or when at least one typed address
    // is not empty; emptied fields alone do not create it.
    bool addressesKept = loadAddresses(folder.fs(), folder.dir(), addresses);
    for (const MemberListEntry& entry : entries) {
        if (!entry.address)
            continue;
        // Refusing this late still changes nothing, because the commit has only been gathered, not
        // run.
        if (const QString refusal = addressRefusal(entry.name, *entry.address); !refusal.isEmpty())
            return refused(refusal);
        addressesKept = addressesKept || !entry.address->isEmpty();
    }
    if (addressesKept)
        commit.put(files::Addresses, addressesBytes(movedAddresses(addresses, pool, entries)));

    QStringList gone, added;
    // Listed before the loops below replace the old names.
    for (int p = 0; p < oldCount; ++p) {
        if (!kept[at(p)])
            gone << pool.MemberName[at(p)];
    }
    for (const MemberListEntry& entry : entries) {
        if (entry.origin < 0)
            added << stored(entry.name);
    }
    ChangeLabel label;
    label.kind = ChangeKind::Members;
    label.action =
        withChanges(QStringLiteral("Members OK"), gone, added, QStringLiteral("%1 members"),
                    QStringLiteral(" ("), QStringLiteral(")"));
    label.subject = QStringLiteral("The member list was stored (Members OK)");
    label.details = QStringLiteral("%1 members").arg(count) +
                    (renumbered ? QStringLiteral("; prediction files renumbered") : QString());
    ChangeOutcome out = runCommit(folder, commit, label);
    if (!out)
        return out;

    // `picks` holds copies in the new order, so storing position 0 cannot spoil the picks that
    // another member brings from there.
    for (int i = 0; i < count; ++i) {
        pool.MemberName[at(i)] = stored(names.at(i));
        pool.MemberFile[at(i)] = memberFileName(i);
        storePicks(pool, i, picks[at(i)]);
    }
    // Positions the shorter list no longer uses are emptied, so the picks of a former member do
    // not linger there.
    for (int p = count; p < oldCount; ++p) {
        pool.MemberName[at(p)].clear();
        pool.MemberFile[at(p)].clear();
        resetPredictions(pool, p);
    }
    pool.MemberCount = static_cast<qint16>(count);
    pool.DefaultMember = static_cast<qint16>(defaultPosition);
    Q_EMIT folder.announcer().membersChanged();
    return out;
}

// Asks the file system and not the pool's MemberFile, which saveMemberList fills in for members
// without a file as well.
int predictionFilesOnDisk(PoolFolder& folder, const PoolData& pool) {
    int count = 0;
    for (int m = 0; m < memberSpan(pool); ++m) {
        if (fileThere(folder, memberFileName(m)))
            ++count;
    }
    return count;
}

ChangeOutcome savePickLinks(PoolFolder& folder, const PickLinks& links) {
    if (folder.readOnly())
        return readOnlyRefusal(folder);
    FileCommit commit(folder.fs(), folder.dir());
    commit.put(files::PickLinks, pickLinksBytes(links));
    // Links are keys, not pool data: a renewed link is never brought back by
    // an undo, and no copy of the keys goes to Backups/.
    ChangeOutcome out = commitUnrecorded(
        folder, commit, {QStringLiteral("links"), QStringLiteral("Picks page links")},
        BackupScope::UnusableFilesOnly);
    // The links are no part of PoolData, so there is no memory to update here. onEveryChange does
    // not listen to linksChanged; whoever shows links connects to it directly.
    if (out)
        Q_EMIT folder.announcer().linksChanged();
    return out;
}

ChangeOutcome saveMemberAddresses(PoolFolder& folder, const PoolData& pool,
                                  const QVector<MemberAddress>& changes) {
    if (folder.readOnly())
        return readOnlyRefusal(folder);
    MemberAddresses addresses;
    loadAddresses(folder.fs(), folder.dir(), addresses);
    // Every member of the pool gets its row, under its name as it is now.
    MemberAddresses after;
    after.count = memberSpan(pool);
    // Starting from all stored addresses keeps those of members the import does not mention.
    for (int m = 0; m < after.count; ++m) {
        after.name[at(m)] = pool.MemberName[at(m)];
        after.address[at(m)] = addresses.addressOf(pool, m);
    }
    QStringList names;
    for (const MemberAddress& change : changes) {
        // One unknown member or unusable address refuses them all; `after` is a local copy, so the
        // changes already entered in it are simply dropped.
        if (change.member < 0 || change.member >= after.count)
            return refused(QStringLiteral("There is no member %1 to store an address for. "
                                          "Nothing was saved.")
                               .arg(change.member + 1));
        const QString& name = pool.MemberName[at(change.member)];
        if (const QString refusal = addressRefusal(name, change.address); !refusal.isEmpty())
            return refused(refusal);
        after.address[at(change.member)] = change.address;
        names << name;
    }
    FileCommit commit(folder.fs(), folder.dir());
    commit.put(files::Addresses, addressesBytes(after));
    ChangeLabel label;
    label.kind = ChangeKind::Members;
    label.action = names.size() == 1
                       ? QStringLiteral("Import of 1 member's address")
                       : QStringLiteral("Import of %1 members' addresses").arg(names.size());
    label.subject = QStringLiteral("The addresses of %1 were imported")
                        .arg(listed(names, QStringLiteral("%1 members")));
    label.details =
        QStringLiteral("E-mail addresses of %1").arg(listed(names, QStringLiteral("%1 members")));
    // The rows are matched by member position and name, so this change builds on the member list
    // as it is stored now.
    label.reliesOn = {files::Members};
    ChangeOutcome out = runCommit(folder, commit, label);
    // Addresses have no signal of their own and share the member list's, and they are not kept in
    // PoolData.
    if (out)
        Q_EMIT folder.announcer().membersChanged();
    return out;
}

ChangeOutcome saveScoring(PoolFolder& folder, PoolData& pool, const ScoringSettings& settings) {
    if (folder.readOnly())
        return readOnlyRefusal(folder);
    FileCommit commit(folder.fs(), folder.dir());
    // Picks and results hold entries, not points, so new points need no other file rewritten.
    commit.put(files::Pool, poolBytes(settings));
    ChangeLabel label;
    label.kind = ChangeKind::Scoring;
    label.action = QStringLiteral("Pool Profile OK");
    label.subject = QStringLiteral("The scoring points were stored (Pool Profile OK)");
    label.details = QStringLiteral("Points of the places and categories");
    ChangeOutcome out = runCommit(folder, commit, label);
    if (!out)
        return out;
    // The points in memory change only after the file has been stored, and before the signal, so a
    // slot that recalculates standings reads the new ones.
    applyScoring(pool, settings);
    Q_EMIT folder.announcer().scoringChanged();
    return out;
}

} // namespace tallomo
