/*
 * Puts a pool's files back to other stored bytes: undoing a recorded change, redoing an undone
 * one, or restoring a backup. Each way compares the files on disk with the wanted states, commits
 * only what differs and, once the commit succeeds, loads the in-memory pool anew from the files.
 * Undo and redo first look for a reason to refuse, and the file states read by that check also
 * feed the commit. A restore first works out a plan, which moves picks and results to new driver
 * and race positions by name where the lists differ and tells the effects in words.
 */
#include "undochanges.h"

#include "arrayindex.h"
#include "changecommit.h"
#include "datafiles.h"
#include "filebytes.h"
#include "loader.h"
#include "poolrules.h"
#include "valuefile.h"

#include <QHash>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <memory>

namespace tallomo {

namespace {

bool shareAny(const QStringList& a, const QStringList& b) {
    for (const QString& name : a) {
        if (b.contains(name))
            return true;
    }
    return false;
}

QString clock(const QDateTime& time) {
    return time.toString(QStringLiteral("hh:mm"));
}

// The commit that turns the files from `current` into `target`. A file
// whose wanted bytes another file of the change holds now is linked from it
// rather than written again (the renumbered prediction files of a Members
// OK go back by name, not by rewriting every one).
FileCommit commitTowards(PoolFolder& folder, const FileStates& target, const FileStates& current) {
    FileCommit commit(folder.fs(), folder.dir());
    QHash<QByteArray, QString> holder;
    // Index the present files by content. Where several hold the same bytes, the first one met
    // stands for them all; files that do not exist have no bytes to offer and stay out.
    for (auto it = current.constBegin(); it != current.constEnd(); ++it) {
        if (it->exists && !holder.contains(it->bytes))
            holder.insert(it->bytes, it.key());
    }
    for (auto it = target.constBegin(); it != target.constEnd(); ++it) {
        const QString& name = it.key();
        const FileState now = current.value(name);
        if (now == *it)
            continue;
        if (!it->exists) {
            commit.remove(name);
            continue;
        }
        // Say the deletion of member 3 moved 00000004.PRD to 00000003.PRD. Undoing it wants the
        // old bytes under 00000004.PRD, finds them held by 00000003.PRD and moves them from there.
        // Bytes that no present file holds are written out with put.
        const QString from = holder.value(it->bytes);
        if (!from.isEmpty() && from != name)
            commit.move(from, name);
        else
            commit.put(name, it->bytes);
    }
    return commit;
}

// The first file of `expected` that is no longer as it says, or empty.
QString firstDifference(PoolFolder& folder, const FileStates& expected, FileStates& current) {
    // A file that cannot be read counts as a difference, since nothing shows that it still
    // matches. The states read stay in `current`, so the caller can build its commit from the same
    // reading that passed this check.
    if (const FileStatesRead read =
            readFileStates(folder.fs(), folder.dir(), expected.keys(), current);
        !read)
        return read.unreadable;
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        if (current.value(it.key()) != *it)
            return it.key();
    }
    return {};
}

// Whether a later change stores the same thing again: the same member's
// picks, the results, the same list.
bool sameThing(const StoredChange& later, const StoredChange& earlier) {
    if (later.label.kind != earlier.label.kind)
        return false;
    // Only picks belong to one member; for the other kinds an equal kind is enough. The answer
    // merely decides whether the refusal says "again", not whether the undo is refused.
    return later.label.kind != ChangeKind::Picks || later.label.member == earlier.label.member;
}

QString changedOutsideText(const QString& file, const StoredChange& change) {
    return QStringLiteral("%1 was changed outside Tallomo after %2 at %3, so it cannot be "
                          "undone without losing that change.")
        .arg(file, change.label.action, clock(change.time));
}

// Members, drivers and races as a data file's bytes give them.
std::unique_ptr<PoolData> parsed(const FileStates& files) {
    // Built on the heap because a PoolData is too big to put on the stack lightly. The parameter
    // `files` does not hide the namespace of that name: before `::` the compiler looks up only
    // namespaces and types.
    auto pool = std::make_unique<PoolData>();
    auto read = [&](const QString& name, void (*reader)(ValueReader&, PoolData&)) {
        const FileState state = files.value(name);
        if (!state.exists)
            return false;
        ValueReader in(state.bytes);
        reader(in, *pool);
        return true;
    };
    // A count of -1 marks a list whose file is absent, which an empty list with count 0 does not.
    // effectsOf relies on this to say "no file" and to choose whose member names to use, and loops
    // up to the count simply do not run.
    if (!read(files::Drivers, readDrivers))
        pool->DriverCount = -1;
    if (!read(files::Schedule, readSchedule))
        pool->RaceCount = -1;
    if (!read(files::Members, readMembers))
        pool->MemberCount = -1;
    pool->LastResultRace = -1;
    read(files::Results, readResults);
    return pool;
}

// `one` is used as it stands, while `many` needs a %1 for the number. Zero takes the plural: "0
// drivers".
QString countText(int count, const QString& one, const QString& many) {
    return count == 1 ? one : many.arg(count);
}

// "A", "A and B", "A, B and C".
QString joined(const QStringList& names) {
    // value(0) gives an empty string for an empty list, where at(0) would be out of range.
    if (names.size() <= 1)
        return names.value(0);
    return QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", ")) +
           QStringLiteral(" and ") + names.last();
}

// The eight digits captured are the zero-based member index, so 00000012.PRD gives 12. An archive
// such as X0000012.PRD does not match because it starts with a letter.
const QRegularExpression& memberFilePattern() {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{8})\\.PRD$"));
    return pattern;
}

// Reads prediction and results files into values, reusing one pool's room
// (a pool is about a megabyte; a restore may read hundreds of files).
class SeasonReader {
public:
    // Member slot 0 serves every file, whichever member it belongs to. The driver count must be
    // set before the reset, which takes it as the "no driver" index, and the reset must come
    // before reading, or picks of the previous file would show through. A missing file gives a
    // season without picks.
    SeasonEntries picks(const FileState& file, int drivers) {
        pool_->DriverCount = static_cast<qint16>(drivers);
        resetPredictions(*pool_, 0);
        if (file.exists) {
            ValueReader in(file.bytes);
            readPredictions(in, *pool_, 0);
        }
        return picksOf(*pool_, 0);
    }
    // `last` receives the index of the last race with results, or -1 when there is none. It is set
    // back to -1 before each reading because the pool still holds the values of the file read
    // before.
    SeasonEntries results(const FileState& file, int drivers, int& last) {
        pool_->DriverCount = static_cast<qint16>(drivers);
        resetResults(*pool_);
        pool_->LastResultRace = -1;
        if (file.exists) {
            ValueReader in(file.bytes);
            readResults(in, *pool_);
        }
        last = pool_->LastResultRace;
        return resultsOf(*pool_);
    }

private:
    std::unique_ptr<PoolData> pool_ = std::make_unique<PoolData>();
};

// The driver list and schedule in effect after putting `target` back: its
// own copies of drivers.dat and schedule.dat where it has them, else the
// pool's.
BackupLists listsAfter(const FileStates& target, const PoolData& pool) {
    BackupLists lists;
    lists.known = true;
    const auto then = parsed(target);
    // What counts is whether `target` mentions the file, not whether the file exists in it. If
    // `target` says drivers.dat is to be absent, the parsed count is -1 and the list comes out
    // empty instead of falling back to the pool's.
    const PoolData& drivers = target.contains(files::Drivers) ? *then : pool;
    const PoolData& races = target.contains(files::Schedule) ? *then : pool;
    for (int d = 0; d < drivers.DriverCount; ++d)
        lists.drivers << drivers.DriverName[at(d)];
    for (int r = 0; r < races.RaceCount; ++r)
        lists.races << races.RaceName[at(r)];
    return lists;
}

// Where each name of `from` is in `to` (each of `to` taken once), -1 where gone.
QVector<int> positionsByName(const QStringList& from, const QStringList& to) {
    // Names taken once keep duplicates apart: from A, B, A to A, A, C gives 0, -1, 1, as the
    // second A passes over the position the first one took.
    QVector<int> map;
    std::vector<bool> taken(static_cast<size_t>(to.size()), false);
    for (const QString& name : from) {
        int found = -1;
        for (qsizetype i = 0; i < to.size() && found < 0; ++i) {
            if (!taken[static_cast<size_t>(i)] && to.at(i) == name) {
                found = static_cast<int>(i);
                taken[static_cast<size_t>(i)] = true;
            }
        }
        map << found;
    }
    return map;
}

// Picks and results of a backup made under other lists, put into the
// positions of the lists in effect after the restore by driver and race name.
class ListMapping {
public:
    ListMapping(const BackupLists& made, const BackupLists& after)
        : made_(made)
        , after_(after)
        , drivers_(positionsByName(made.drivers, after.drivers))
        , races_(positionsByName(made.races, after.races)) {}

    bool driversChanged() const { return made_.drivers != after_.drivers; }
    bool racesChanged() const { return made_.races != after_.races; }
    // The lists are compared in order, so a mere reordering needs mapping too, because the files
    // store positions and not names. A backup whose lists are not known is put back as it is.
    bool needed() const { return made_.known && (driversChanged() || racesChanged()); }

    // The season in the new positions; `problem` says what cannot be mapped.
    // Picks carry only the races with picks; results every raced race, which
    // must stay first and in order.
    SeasonEntries map(const SeasonEntries& in, int last, bool results, QString& problem) const {
        // The "no driver" index is the driver count, so it differs between the lists: a backup
        // made with 11 drivers stores 11 for nobody, which under 12 drivers would name the last
        // one.
        const int oldNone = static_cast<int>(made_.drivers.size());
        const auto newNone = static_cast<qint16>(after_.drivers.size());
        SeasonEntries out = emptySeason(newNone);
        // `last` is an index, so last 4 means five races to map. Picks ignore `last` and go
        // through the schedule the backup was made under.
        const int races = results ? last + 1 : static_cast<int>(made_.races.size());
        for (int r = 0; r < races && r < MaxRaces && problem.isEmpty(); ++r) {
            const RaceEntry& entry = in[at(r)];
            // A race without picks loses nothing when it is no longer on the schedule, so it must
            // not stop the restore.
            if (!results && entry == emptyEntry(static_cast<qint16>(oldNone)))
                continue;
            const int to = r < races_.size() ? races_.at(r) : -1;
            if (to < 0 || to >= MaxRaces) {
                problem = QStringLiteral("It was made under another schedule, and %1, for which "
                                         "it holds %2, is no longer on it.")
                              .arg(made_.races.value(r, QStringLiteral("race %1").arg(r + 1)),
                                   results ? QStringLiteral("results") : QStringLiteral("picks"));
                break;
            }
            // Translates one driver index from the old list to the new. The old "no driver" index
            // and values outside the old list become the new "no driver". A driver who is gone
            // sets `problem`, and only the first one found is reported; the season returned is
            // then incomplete and the callers drop it.
            const auto driver = [&](qint16 d) -> qint16 {
                if (d < 0 || d >= oldNone)
                    return newNone;
                const int now = drivers_.value(d, -1);
                if (now < 0 && problem.isEmpty())
                    problem = QStringLiteral("It was made under another driver list, and %1, "
                                             "whom its %2 name, is no longer on it.")
                                  .arg(made_.drivers.at(d), results ? QStringLiteral("results")
                                                                    : QStringLiteral("picks"));
                return now < 0 ? newNone : static_cast<qint16>(now);
            };
            // Starting from a copy carries over the speed and the lead lap count, which do not
            // depend on either list.
            RaceEntry mapped = entry;
            for (qint16& place : mapped.places)
                place = driver(place);
            mapped.halfWay = driver(mapped.halfWay);
            mapped.lapLeader = driver(mapped.lapLeader);
            out[at(to)] = mapped;
        }
        if (results && problem.isEmpty()) {
            // The raced races keep coming first: their new positions are 0..last.
            std::vector<bool> filled(static_cast<size_t>(last + 1), false);
            bool first = true;
            // Each new position must lie in 0..last and be used once. With last 2, the positions
            // 0, 2, 1 pass, while 0, 1, 3 fail: position 2 would be left without results and race
            // 3 would lie beyond the stored last race. With last -1 the loop does not run.
            for (int r = 0; r <= last; ++r) {
                const int to = races_.value(r, -1);
                if (to < 0 || to > last || filled[static_cast<size_t>(to)])
                    first = false;
                else
                    filled[static_cast<size_t>(to)] = true;
            }
            if (!first)
                problem = QStringLiteral("It was made under another schedule, and its races "
                                         "with results would no longer come first.");
        }
        return out;
    }

    // What the restore says of the mapping.
    QString effect() const {
        // Meant to be called only when needed() is true: the last choice says "another schedule"
        // without checking that the races differ.
        const QString which = driversChanged() && racesChanged()
                                  ? QStringLiteral("another driver list and schedule")
                                  : (driversChanged() ? QStringLiteral("another driver list")
                                                      : QStringLiteral("another schedule"));
        const QString by =
            driversChanged() && racesChanged()
                ? QStringLiteral("driver and race name")
                : (driversChanged() ? QStringLiteral("driver name") : QStringLiteral("race name"));
        return QStringLiteral("It was made under %1: its picks and results are put back by %2.")
            .arg(which, by);
    }

private:
    BackupLists made_;
    BackupLists after_;
    QVector<int> drivers_;
    QVector<int> races_;
};

// Puts the backup's picks and results into the positions of the lists in
// effect after the restore; false with `problem` when one cannot be mapped.
bool mapToLists(FileStates& files, const ListMapping& mapping, int madeDrivers, QString& problem) {
    // Replaces the bytes in place, so after a false return some files may be mapped and others
    // not, and the whole set must be dropped. Files other than predictions and results stay as
    // they are. Assigning through the iterator adds no key, so the loop stays valid.
    SeasonReader reader;
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!it->exists)
            continue;
        if (memberFilePattern().match(it.key()).hasMatch()) {
            const SeasonEntries mapped =
                mapping.map(reader.picks(*it, madeDrivers), -1, false, problem);
            if (!problem.isEmpty())
                return false;
            *it = FileState::of(predictionsBytes(mapped));
        } else if (it.key() == files::Results) {
            int last = -1;
            const SeasonEntries results = reader.results(*it, madeDrivers, last);
            const SeasonEntries mapped = mapping.map(results, last, true, problem);
            if (!problem.isEmpty())
                return false;
            *it = FileState::of(resultsBytes(mapped, last));
        }
    }
    return true;
}

// A race's picks as driver names and numbers, so that picks stored under
// two driver lists compare.
QStringList entryText(const RaceEntry& e, const QStringList& drivers) {
    // An index outside the list becomes an empty name, so "no driver" reads the same under lists
    // of different length.
    const auto name = [&](qint16 d) {
        return d >= 0 && d < drivers.size() ? drivers.at(d) : QString();
    };
    QStringList out;
    for (const qint16 d : e.places)
        out << name(d);
    // 17 significant digits are enough to tell any two different doubles apart, so no change of
    // speed is lost in the text.
    out << name(e.halfWay) << name(e.lapLeader) << QString::number(e.speed, 'g', 17)
        << QString::number(e.leadLap);
    return out;
}

// "Carmen Díaz's picks for Race 1 are removed.": per race, what putting
// `then` (under the lists in effect after) in place of `now` (under the
// pool's) does to one member's picks.
QStringList picksEffects(const QString& member, const SeasonEntries& now, const PoolData& pool,
                         const SeasonEntries& then, const BackupLists& after) {
    // Each side is tested for emptiness against its own "no driver" index. With 11 drivers now and
    // 12 after, an empty race holds 11 on one side and 12 on the other, and a single index would
    // take one of them for picks.
    const auto nowNone = static_cast<qint16>(std::max<int>(pool.DriverCount, 0));
    const auto thenNone = static_cast<qint16>(after.drivers.size());
    QStringList nowDrivers;
    for (int d = 0; d < nowNone; ++d)
        nowDrivers << pool.DriverName[at(d)];
    QStringList removed, replaced, returned;
    // The longer of the two schedules sets the range, so picks for races beyond the end of the
    // shorter one are still reported.
    const int races = std::min<int>(
        MaxRaces, std::max<int>(static_cast<int>(after.races.size()), raceSpan(pool)));
    for (int r = 0; r < races; ++r) {
        const bool had = now[at(r)] != emptyEntry(nowNone);
        const bool gets = then[at(r)] != emptyEntry(thenNone);
        QString race = after.races.value(r);
        if (race.isEmpty())
            race = QStringLiteral("race %1").arg(r + 1);
        if (had && !gets)
            removed << race;
        else if (!had && gets)
            returned << race;
        else if (had && entryText(now[at(r)], nowDrivers) != entryText(then[at(r)], after.drivers))
            replaced << race;
    }
    QStringList out;
    if (!removed.isEmpty())
        out << QStringLiteral("%1's picks for %2 are removed.").arg(member, joined(removed));
    if (!replaced.isEmpty())
        out << QStringLiteral("%1's picks for %2 are replaced by the backup's.")
                   .arg(member, joined(replaced));
    if (!returned.isEmpty())
        out << QStringLiteral("%1's picks for %2 are brought back.").arg(member, joined(returned));
    return out;
}

// What putting `target` in place of `current` changes, in the user's words.
QStringList effectsOf(PoolFolder& folder, const FileStates& target, const FileStates& current,
                      const PoolData& pool) {
    // A member's present picks may lie under a name that `target` does not mention, so `current`
    // may not have it; then the file is read from disk.
    const auto readNow = [&](const QString& name) {
        if (current.contains(name))
            return current.value(name);
        FileStates read;
        addReadableStates(folder.fs(), folder.dir(), {name}, read);
        return read.value(name);
    };
    QStringList effects;
    const auto then = parsed(target);
    const auto now = parsed(current);
    // A file that `target` does not mention is left alone by the commit, so it never counts as
    // different.
    const auto differs = [&](const QString& name) {
        return target.contains(name) && target.value(name) != current.value(name);
    };
    // "The driver list goes back to 12 drivers (now 11)."
    const auto list = [&](const QString& file, const QString& what, int was, int is,
                          const QString& one, const QString& many) {
        if (!differs(file))
            return;
        const QString count = was < 0 ? QStringLiteral("no file") : countText(was, one, many);
        effects
            << QStringLiteral("%1 goes back to %2 (now %3).").arg(what, count).arg(std::max(is, 0));
    };
    list(files::Drivers, QStringLiteral("The driver list"), then->DriverCount, now->DriverCount,
         QStringLiteral("1 driver"), QStringLiteral("%1 drivers"));
    list(files::Schedule, QStringLiteral("The schedule"), then->RaceCount, now->RaceCount,
         QStringLiteral("1 race"), QStringLiteral("%1 races"));
    list(files::Members, QStringLiteral("The member list"), then->MemberCount, now->MemberCount,
         QStringLiteral("1 member"), QStringLiteral("%1 members"));
    if (differs(files::Pool))
        effects << QStringLiteral("The points of the places and categories go back.");
    // The stored value is a zero-based index: 4 is told as "races 1 to 5".
    if (differs(files::Results))
        effects << (then->LastResultRace < 0
                        ? QStringLiteral("The results go back to none entered.")
                        : QStringLiteral("The results go back to races 1 to %1.")
                              .arg(then->LastResultRace + 1));
    // The members by the list put back, or the one in effect; a member whose
    // picks only move to another position (a deletion undone) keeps them.
    const PoolData& names = then->MemberCount >= 0 ? *then : pool;
    // Looks the member up by name in the pool in memory, because the position in `target` may
    // belong to someone else now. The first member of that name is taken.
    const auto position = [&pool](const QString& name) {
        for (int m = 0; m < memberSpan(pool); ++m) {
            if (pool.MemberName[at(m)] == name)
                return m;
        }
        return -1;
    };
    const QRegularExpression& memberFile = memberFilePattern();
    const BackupLists after = listsAfter(target, pool);
    SeasonReader reader;
    QStringList back, returning, gone, archives;
    for (auto it = target.constBegin(); it != target.constEnd(); ++it) {
        if (!differs(it.key()))
            continue;
        const QRegularExpressionMatch match = memberFile.match(it.key());
        if (!match.hasMatch()) {
            // Only archives that the target wants absent are listed.
            if (it.key().startsWith(QLatin1Char('X')) && !it->exists)
                archives << it.key();
            continue;
        }
        // Eight digits fit an int, but the index may exceed the member arrays, so it is checked
        // before use. Without a name, 00000012.PRD is told as "member 13".
        const int m = match.captured(1).toInt();
        const QString name = m < MaxMembers && !names.MemberName[at(m)].isEmpty()
                                 ? names.MemberName[at(m)]
                                 : QStringLiteral("member %1").arg(m + 1);
        // Compares by person, not by file name. If Carmen goes back from position 3 to 4, the
        // wanted 00000004.PRD is held against today's 00000003.PRD; when they are equal her picks
        // only move and nothing is said.
        const int held = position(name);
        if (!it->exists)
            gone << name;
        else if (held < 0)
            returning << name;
        else if (const FileState heldFile = readNow(memberFileName(held)); heldFile != *it)
            back << picksEffects(name, reader.picks(heldFile, pool.DriverCount), pool,
                                 reader.picks(*it, static_cast<int>(after.drivers.size())), after);
    }
    if (!returning.isEmpty())
        effects << QStringLiteral("These members come back with their picks: %1.")
                       .arg(returning.join(QStringLiteral(", ")));
    effects << back;
    if (!gone.isEmpty())
        effects << QStringLiteral("These members' prediction files are removed: %1.")
                       .arg(gone.join(QStringLiteral(", ")));
    if (!archives.isEmpty())
        effects << QStringLiteral("Archive files made since are removed: %1.")
                       .arg(archives.join(QStringLiteral(", ")));
    return effects;
}

// Copies what is there to Backups/, puts `target` in place, reads memory again.
ChangeOutcome putBack(PoolFolder& folder, PoolData& pool, const FileStates& target,
                      FileStates& current, const QString& action) {
    // `current` must already hold the state of the files in `target`, as the refusal checks leave
    // it. The commit goes in as unrecorded, and undoChange and redoChange move the history
    // themselves afterwards. Memory is reloaded only on success, so a failed commit leaves the
    // pool as it was.
    FileCommit commit = commitTowards(folder, target, current);
    ChangeOutcome out = commitUnrecorded(folder, commit, {QStringLiteral("undo"), action},
                                         BackupScope::ReplacedFiles, current);
    if (out)
        reloadPool(folder, pool);
    return out;
}

} // namespace

void reloadPool(PoolFolder& folder, PoolData& pool) {
    // Memory changes in one step once the files are read, and only then is
    // it announced: no window sees a half-read pool.
    auto fresh = std::make_unique<PoolData>();
    {
        // The blocker lives only in this inner block. Signals from the loading are held back, and
        // the blocker must be gone before poolReloaded is emitted below, or that signal would be
        // lost as well.
        const QSignalBlocker quiet(folder.announcer());
        SilentLoadObserver silent;
        loadPool(folder, *fresh, silent);
    }
    // The old values end up in `fresh` and are freed with it. References to the pool itself stay
    // valid, only its contents change.
    std::swap(pool, *fresh);
    Q_EMIT folder.announcer().poolReloaded();
}

namespace {

// Why the change cannot be undone, with the files as they are now in `current`.
QString undoRefusal(PoolFolder& folder, int index, FileStates& current) {
    // Index 0 is the newest change, so the indexes below `index` are the later ones. The checks on
    // the history come first and the files are read last; an empty answer means the undo may go
    // ahead and `current` is filled.
    const QVector<StoredChange>& stack = folder.history().undoable();
    if (index < 0 || index >= stack.size())
        return QStringLiteral("There is no change to undo.");
    if (folder.readOnly())
        return folder.refusal();
    const StoredChange& change = stack.at(index);
    if (!change.unreadable.isEmpty())
        return QStringLiteral("%1 could not be read before %2, so it cannot be put back. A "
                              "copy is in the Backups folder.")
            .arg(change.unreadable, change.label.action);
    const QStringList files = change.files();
    // The newest later change that touched one of its files, or was worked
    // out with one, is the one to undo first.
    for (int later = 0; later < index; ++later) {
        // A later change blocks in two ways: it touched one of these files, so undoing would
        // overwrite its work, or it relied on one of them for its own values. Going from the
        // newest down names the change that can be undone first.
        const StoredChange& next = stack.at(later);
        const bool touched = shareAny(next.files(), files);
        if (!touched && !shareAny(next.label.reliesOn, files))
            continue;
        return QStringLiteral("%1%2 at %3; undo that first.")
            .arg(next.label.subject,
                 touched && sameThing(next, change) ? QStringLiteral(" again") : QString(),
                 clock(next.time));
    }
    // The files must still be exactly as the change left them; otherwise putting back the earlier
    // bytes would wipe out an edit the history does not know.
    const QString changed = firstDifference(folder, change.after, current);
    if (!changed.isEmpty())
        return changedOutsideText(changed, change);
    return {};
}

// Only the first redoable change is ever offered, so no search for changes in between is needed.
// The check mirrors undo: the files must be as they were before the change, which is how its undo
// left them.
QString redoRefusal(PoolFolder& folder, FileStates& current) {
    const QVector<StoredChange>& stack = folder.history().redoable();
    if (stack.isEmpty())
        return QStringLiteral("There is no change to redo.");
    if (folder.readOnly())
        return folder.refusal();
    const StoredChange& change = stack.first();
    const QString changed = firstDifference(folder, change.before, current);
    if (!changed.isEmpty())
        return QStringLiteral("%1 was changed after %2 was undone, so it cannot be redone "
                              "without losing that change.")
            .arg(changed, change.label.action);
    return {};
}

} // namespace

// For asking only: the file states read are thrown away, and undoChange checks again when it acts.
QString undoRefusal(PoolFolder& folder, int index) {
    FileStates current;
    return undoRefusal(folder, index, current);
}

ChangeOutcome undoChange(PoolFolder& folder, PoolData& pool, int index) {
    FileStates current;
    if (const QString why = undoRefusal(folder, index, current); !why.isEmpty())
        return changeRefused(why);
    // `change` refers into the history, so markUndone comes last, after its final use, and only
    // when the files really went back. A failed commit leaves the change undoable.
    const StoredChange& change = folder.history().undoable().at(index);
    ChangeOutcome out = putBack(folder, pool, change.before, current,
                                QStringLiteral("Undo ") + change.label.action);
    if (out)
        folder.history().markUndone(index);
    return out;
}

QString redoRefusal(PoolFolder& folder) {
    FileStates current;
    return redoRefusal(folder, current);
}

ChangeOutcome redoChange(PoolFolder& folder, PoolData& pool) {
    FileStates current;
    if (const QString why = redoRefusal(folder, current); !why.isEmpty())
        return changeRefused(why);
    const StoredChange& change = folder.history().redoable().first();
    ChangeOutcome out =
        putBack(folder, pool, change.after, current, QStringLiteral("Redo ") + change.label.action);
    if (out)
        folder.history().markRedone();
    return out;
}

// Works out what a restore would do, without committing anything. A backup that cannot be read or
// mapped returns early with `problem` set and no list of files.
RestorePlan planRestore(PoolFolder& folder, const PoolData& pool, const QString& backup) {
    RestorePlan plan;
    plan.backup = readBackup(folder.fs(), folder.dir(), backup);
    if (!plan.backup) {
        plan.problem = plan.backup.problem;
        return plan;
    }
    // Made under another driver list or schedule: its picks and results go
    // back by driver and race name, or not at all.
    const ListMapping mapping(plan.backup.entry.lists, listsAfter(plan.backup.files, pool));
    QString unmapped;
    // The mapping rewrites plan.backup.files itself, so the comparison, the effects and the later
    // commit all work with the bytes that will be stored, not with those in the backup.
    if (mapping.needed() &&
        !mapToLists(plan.backup.files, mapping,
                    static_cast<int>(plan.backup.entry.lists.drivers.size()), unmapped)) {
        plan.problem = unmapped;
        return plan;
    }
    FileStates current;
    // A file that cannot be read now is kept in the plan whatever the comparison says, so the
    // restore replaces it.
    const QString unreadable =
        readFileStates(folder.fs(), folder.dir(), plan.backup.files.keys(), current).unreadable;
    for (auto it = plan.backup.files.constBegin(); it != plan.backup.files.constEnd(); ++it) {
        if (current.value(it.key()) != *it || it.key() == unreadable)
            plan.files << it.key();
    }
    plan.effects = effectsOf(folder, plan.backup.files, current, pool);
    // With no file to change, this one sentence replaces whatever was gathered, and the note on
    // the mapping is left out too.
    if (plan.files.isEmpty())
        plan.effects = QStringList{QStringLiteral("Nothing: the pool holds these files already.")};
    else if (mapping.needed())
        plan.effects.prepend(mapping.effect());
    return plan;
}

ChangeOutcome restoreBackup(PoolFolder& folder, PoolData& pool, const QString& backup) {
    if (folder.readOnly())
        return changeRefused(folder.refusal());
    // The plan is made afresh here, so the restore acts on the files as they are now and not as
    // they were when a plan was last shown.
    const RestorePlan plan = planRestore(folder, pool, backup);
    if (!plan)
        return changeRefused(
            QStringLiteral("The backup %1 cannot be restored. %2 Nothing was changed.")
                .arg(backup, plan.problem));
    FileStates current;
    addReadableStates(folder.fs(), folder.dir(), plan.files, current);
    FileStates target;
    // Only the files that differ go into the target; the rest of the backup is already in place
    // and is not written again.
    for (const QString& name : plan.files)
        target.insert(name, plan.backup.files.value(name));
    FileCommit commit = commitTowards(folder, target, current);
    // Unlike undo and redo, a restore goes through commitChange with a label of its own. Its
    // details are the sentences the plan gives for the same restore.
    ChangeLabel label;
    label.kind = ChangeKind::Restore;
    label.action = QStringLiteral("Restore from Backup %1").arg(backup);
    label.subject = QStringLiteral("The backup %1 was restored").arg(backup);
    label.details = plan.effects.join(QLatin1Char(' '));
    ChangeOutcome out = commitChange(folder, commit, label);
    if (out)
        reloadPool(folder, pool);
    return out;
}

} // namespace tallomo
