#pragma once

// The commit under every stored change, shared by the change module and by
// undo, redo and restore.

#include "backups.h"
#include "changehistory.h"
#include "filecommit.h"
#include "filestate.h"
#include "poolchanges.h"
#include "poolfolder.h"

#include <QString>

namespace tallomo {

// A change that was not stored, with the message to show.
ChangeOutcome changeRefused(const QString& message);

// Commits a change: reads every file the commit writes, creates or removes
// as it is, copies the ones that exist to Backups/ (and any file start-up
// could not use), commits, and records the change with both states in the
// folder's history. A change that leaves every file as it was is committed
// but neither backed up nor recorded. The unusable files the commit replaced are usable from
// then on. On failure nothing is recorded.
ChangeOutcome commitChange(PoolFolder& folder, FileCommit& commit, const ChangeLabel& label);

// Which files a commit copies to Backups/ before it changes anything.
enum class BackupScope {
    // Every file it replaces or removes; the copies then serve as the
    // commit's old files as well.
    ReplacedFiles,
    // Only the files start-up could not use (keys that are no pool data,
    // a save that changes nothing).
    UnusableFilesOnly,
};

// The same without recording it in the history: undo and redo, which move
// a change between the history's stacks themselves, and changes kept out
// of the history. Two steps under the commit lock: the backup `scope`
// names, then the commit.
ChangeOutcome commitUnrecorded(PoolFolder& folder, FileCommit& commit, const BackupLabel& backup,
                               BackupScope scope);
// The same, with the files' states as read before the commit added to
// `statesBefore` (those it holds already are taken as they are).
ChangeOutcome commitUnrecorded(PoolFolder& folder, FileCommit& commit, const BackupLabel& backup,
                               BackupScope scope, FileStates& statesBefore);

// Every name a commit changes or reads from: its targets and the files it moves.
QStringList namesOf(const FileCommit& commit);
// The files as the commit leaves them, given their states before it.
FileStates statesAfter(const FileCommit& commit, const FileStates& before);

// The group of Backups/ a change's copies are kept in.
QString backupKind(ChangeKind kind);

} // namespace tallomo
