#pragma once

// Undo and redo of the changes this run stored, and restoring a backup.
//
// An undo is a change like any other: one crash-safe commit that puts back
// exactly the files the change wrote, created or removed (after copying
// what it replaces to Backups/), then memory is read again from the files,
// so that memory and disk are what they were before the change, and the
// announcer tells every window that the pool was read again. Redo puts the change back the same
// way.
//
// An undo never goes over another change: it is refused while a later
// change in effect touched one of its files, or was worked out with one of
// them (picks saved with the driver list a Drivers OK stored), and while a
// file is no longer as the change left it.

#include "backups.h"
#include "poolchanges.h"

#include <QString>
#include <QStringList>

namespace tallomo {

// Why folder.history().undoable()[index] cannot be undone now; empty when it can.
QString undoRefusal(PoolFolder& folder, int index = 0);
ChangeOutcome undoChange(PoolFolder& folder, PoolData& pool, int index = 0);

// Why folder.history().redoable()[0] cannot be redone now; empty when it can.
QString redoRefusal(PoolFolder& folder);
ChangeOutcome redoChange(PoolFolder& folder, PoolData& pool);

// Reads the pool again from the folder's files into memory, then announces
// it (poolReloaded).
void reloadPool(PoolFolder& folder, PoolData& pool);

// What restoring a backup would do.
struct RestorePlan {
    BackupContents backup;
    QStringList effects; // what it changes, in the user's words, one line each
    QStringList files;   // the files it writes or removes
    QString problem;     // why it cannot be restored; empty when it can
    explicit operator bool() const { return problem.isEmpty(); }
};
RestorePlan planRestore(PoolFolder& folder, const PoolData& pool, const QString& backup);

// Puts back every file of the backup in one commit, after backing up what
// it replaces, then reloads memory and announces it. A damaged or partial
// backup is refused whole. The restore can be undone like any change.
ChangeOutcome restoreBackup(PoolFolder& folder, PoolData& pool, const QString& backup);

} // namespace tallomo
