#include "changecommit.h"

#include "arrayindex.h"
#include "backups.h"
#include "datafiles.h"
#include "valuefile.h"

#include <memory>

namespace tallomo {

ChangeOutcome changeRefused(const QString& message) {
    ChangeOutcome out;
    out.ok = false;
    out.message = message;
    return out;
}

QStringList namesOf(const FileCommit& commit) {
    QStringList names = commit.touchedNames();
    for (const FileCommit::Move& m : commit.moves())
        names << m.from;
    names.removeDuplicates();
    return names;
}

FileStates statesAfter(const FileCommit& commit, const FileStates& before) {
    // The order the commit applies them in: new contents and moved files
    // take their names, then removals.
    FileStates after;
    for (const FileCommit::Put& p : commit.puts())
        after.insert(p.name, FileState::of(p.bytes));
    for (const FileCommit::Move& m : commit.moves())
        after.insert(m.to, before.value(m.from));
    for (const QString& name : commit.removes())
        after.insert(name, FileState::none());
    return after;
}

QString backupKind(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::Picks:
        return QStringLiteral("picks");
    case ChangeKind::Import:
        return QStringLiteral("import");
    case ChangeKind::Results:
        return QStringLiteral("results");
    case ChangeKind::Drivers:
        return QStringLiteral("drivers");
    case ChangeKind::Schedule:
        return QStringLiteral("schedule");
    case ChangeKind::Members:
        return QStringLiteral("members");
    case ChangeKind::Scoring:
        return QStringLiteral("scoring");
    case ChangeKind::Restore:
        return QStringLiteral("restore");
    }
    return QStringLiteral("files");
}

namespace {

// The driver list and the schedule on disk, as start-up reads them: what
// the positions in the files a backup keeps mean.
BackupLists listsOnDisk(PoolFolder& folder, const FileStates& known) {
    FileStates states;
    QStringList missing;
    for (const QString& name : {files::Drivers, files::Schedule}) {
        if (known.contains(name))
            states.insert(name, known.value(name));
        else
            missing << name;
    }
    if (!missing.isEmpty())
        addReadableStates(folder.fs(), folder.dir(), missing, states);
    auto pool = std::make_unique<PoolData>();
    if (const FileState drivers = states.value(files::Drivers); drivers.exists) {
        ValueReader in(drivers.bytes);
        readDrivers(in, *pool);
    }
    if (const FileState schedule = states.value(files::Schedule); schedule.exists) {
        ValueReader in(schedule.bytes);
        readSchedule(in, *pool);
    }
    BackupLists lists;
    lists.known = true;
    for (int d = 0; d < pool->DriverCount; ++d)
        lists.drivers << pool->DriverName[at(d)];
    for (int r = 0; r < pool->RaceCount; ++r)
        lists.races << pool->RaceName[at(r)];
    return lists;
}

// Who makes the backup's copies durable: the commit, when it syncs the
// whole file system before it changes a file, or else the backup itself.
BackupSync backupSyncBefore(const FileCommit& commit) {
    return commit.syncsFileSystem() ? BackupSync::WithCommit : BackupSync::Now;
}

} // namespace

ChangeOutcome commitUnrecorded(PoolFolder& folder, FileCommit& commit, const BackupLabel& backup,
                               BackupScope scope) {
    FileStates statesBefore;
    return commitUnrecorded(folder, commit, backup, scope, statesBefore);
}

ChangeOutcome commitUnrecorded(PoolFolder& folder, FileCommit& commit, const BackupLabel& backup,
                               BackupScope scope, FileStates& states) {
    ChangeOutcome out;
    const bool backUp = scope == BackupScope::ReplacedFiles;
    const QStringList touched = commit.touchedNames();
    // The commit's lock is taken before the backup is made: the copies are
    // then part of what the commit syncs, and of whose failed write-back it
    // hears.
    const FolderLock lock(folder.fs(), folder.dir(), true, FolderLock::CommitWaitMs);
    if (!lock)
        return changeRefused(commit.commit(lock).message());
    addReadableStates(folder.fs(), folder.dir(), namesOf(commit), states);
    // What the commit replaces or removes is copied first; a file that
    // could not be read (too large, not a regular file) is copied as it is.
    // A file start-up could not use is copied whatever the commit does.
    QStringList keep;
    for (const QString& name : touched) {
        if (backUp || folder.unusableFiles().contains(name))
            keep << name;
    }
    const BackupOutcome copies = backUpFiles(folder.fs(), folder.dir(), keep, backup, states,
                                             backupSyncBefore(commit), listsOnDisk(folder, states));
    if (!copies.ok)
        return changeRefused(copies.message);
    out.backupFolder = copies.folder;
    // A backup of every file the commit replaces keeps their old bytes for
    // the commit as well, so it makes no second copy of them.
    if (backUp && !copies.folder.isEmpty())
        commit.keepOldFilesIn(copies.folder, copies.linked);
    const WriteStatus status = commit.commit(lock);
    if (!status && status.inPlace) {
        // The change is in place and memory follows it; only its lasting
        // is in doubt, and the user is told so rather than "not saved".
        out.diskProblem = QStringLiteral("the disk reported a problem (%1) after %2 was put in "
                                         "place: it may not survive a power cut. Save again "
                                         "once the disk works.")
                              .arg(status.reason, status.fileName);
    } else if (!status) {
        // Memory no longer tells what is on disk: saving anything computed
        // from it could undo what the disk holds now.
        if (!status.onDisk.isEmpty())
            folder.stop(status.onDisk);
        return changeRefused(status.message());
    }
    QStringList unusable = folder.unusableFiles();
    for (const QString& name : touched)
        unusable.removeAll(name);
    folder.setUnusableFiles(unusable);
    return out;
}

ChangeOutcome commitChange(PoolFolder& folder, FileCommit& commit, const ChangeLabel& label) {
    StoredChange change;
    change.label = label;
    const QString& source = folder.history().source();
    if (!source.isEmpty()) {
        change.label.action += QStringLiteral(" (%1)").arg(source);
        change.label.subject += QStringLiteral(" (%1)").arg(source);
    }
    const QStringList names = namesOf(commit);
    change.unreadable = readFileStates(folder.fs(), folder.dir(), names, change.before).unreadable;
    change.after = statesAfter(commit, change.before);
    // A save that leaves every file as it was (Save pressed twice, a member
    // switch with nothing edited) replaces nothing: there is nothing to back
    // up and nothing to undo.
    bool changes = !change.unreadable.isEmpty();
    for (auto it = change.after.constBegin(); it != change.after.constEnd() && !changes; ++it)
        changes = change.before.value(it.key()) != *it;
    ChangeOutcome out = commitUnrecorded(
        folder, commit, {backupKind(label.kind), change.label.action},
        changes ? BackupScope::ReplacedFiles : BackupScope::UnusableFilesOnly, change.before);
    if (!out || !changes)
        return out;
    change.time = QDateTime::currentDateTime();
    // The change holds the files it left different: not one it only read
    // from (a moved member's old name that stays), nor one it wrote again
    // with the same bytes, which a later change may touch freely.
    for (const QString& name : names) {
        const auto after = change.after.constFind(name);
        const auto before = change.before.constFind(name);
        if (after == change.after.constEnd() ||
            (before != change.before.constEnd() && *before == *after)) {
            change.before.remove(name);
            change.after.remove(name);
        }
    }
    folder.history().record(std::move(change));
    return out;
}

} // namespace tallomo
