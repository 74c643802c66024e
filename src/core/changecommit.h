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

// The same without recording it in the history: undo and redo, which move
// a change between the history's stacks themselves. `before` receives the
// files' states as read; without `backUp` only files start-up could not use
// are copied.
ChangeOutcome commitUnrecorded(PoolFolder& folder, FileCommit& commit, const BackupLabel& backup,
                               FileStates* before = nullptr, bool backUp = true);

// Every name a commit changes or reads from: its targets and the files it moves.
QStringList namesOf(const FileCommit& commit);
// The files as the commit leaves them, given their states before it.
FileStates statesAfter(const FileCommit& commit, const FileStates& before);

// The group of Backups/ a change's copies are kept in.
QString backupKind(ChangeKind kind);

} // namespace tallomo
