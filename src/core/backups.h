#pragma once

// Copies of pool files kept before a change removes or renumbers stored
// data: Backups/<yyyy-mm-dd hh.mm.ss>/ in the pool folder, newest 20 kept.
// Restoring one is copying its files back into the pool folder while
// Tallomo is not running.

#include "filesystem.h"
#include "outcome.h"

#include <QString>
#include <QStringList>

namespace tallomo {

inline const QString BackupsFolder = QStringLiteral("Backups");
constexpr int KeptBackups = 20;

// On failure the message names the file.
struct BackupOutcome : Outcome {
    QString folder; // "Backups/2026-12-21 05.01.02", empty when nothing needed copying
};

// Copies the named files of dir that exist into a new Backups/ folder (hard
// links where the file system has them: a pool file is never changed in
// place, so the link keeps the old bytes), then drops the oldest folders
// beyond KeptBackups.
BackupOutcome backUpFiles(FileSystem& fs, const QString& dir, const QStringList& names);

} // namespace tallomo
