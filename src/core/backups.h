#pragma once

// Copies of pool files kept before a change replaces stored data:
// Backups/<yyyy-mm-dd hh.mm.ss> <kind>/ in the pool folder. Each folder holds
// the copies and a record (tallomo-backup.txt, written last) of when it was
// made, by which action, and every file with its size and checksum, so that
// a damaged or partial folder is known as such. The newest KeptBackups of
// each kind are kept, so that a session of ordinary saves never pushes the
// backup of a Members OK out.

#include "filestate.h"
#include "filesystem.h"
#include "outcome.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tallomo {

inline const QString BackupsFolder = QStringLiteral("Backups");
inline const QString BackupRecordName = QStringLiteral("tallomo-backup.txt");
constexpr int KeptBackups = 20;

// What a backup is made for: its kind names the group it is kept in
// ("picks", "members", ...), its action is what the user did.
struct BackupLabel {
    QString kind;
    QString action;
};

// The driver list and the schedule a backup was made under: the positions
// its picks and results name mean these drivers and races.
struct BackupLists {
    bool known = false; // false: made by a Tallomo that kept no such record
    QStringList drivers;
    QStringList races;
};

// On failure the message names the file.
struct [[nodiscard]] BackupOutcome : Outcome {
    QString folder;     // "Backups/2026-12-21 05.01.02 members", empty when nothing needed copying
    QStringList linked; // the copies that are hard links of the files as they are
};

// When the copies' names reach the disk: at once, or with the commit that
// follows, which syncs the whole file system before it changes a file.
enum class BackupSync { Now, WithCommit };

// Copies the named files of dir that exist into a new Backups/ folder (hard
// links where the file system has them: a pool file is never changed in
// place, so the link keeps the old bytes) and records the names that do not
// exist as absent; then drops the oldest folders of the same kind beyond
// KeptBackups. Nothing is made when none of the files exists.
BackupOutcome backUpFiles(FileSystem& fs, const QString& dir, const QStringList& names,
                          const BackupLabel& label = {});
// The same when the files' bytes are known already (read before the
// change); a file `known` does not hold is read here.
BackupOutcome backUpFiles(FileSystem& fs, const QString& dir, const QStringList& names,
                          const BackupLabel& label, const FileStates& known, BackupSync sync,
                          const BackupLists& lists = {});

// One folder of Backups/, as its record and its contents show it.
struct BackupEntry {
    QString name; // the folder's name under Backups/
    QDateTime time;
    QString kind;
    QString action;     // empty when the folder has no record
    QStringList files;  // the copies it holds
    QStringList absent; // files that did not exist when it was made
    QString problem;    // why it cannot be restored; empty when it looks whole
    BackupLists lists;  // the driver list and schedule it was made under
    bool restorable() const { return problem.isEmpty(); }
};

// Every backup folder of the pool, newest first. Only the presence of the
// recorded copies is checked here; readBackup() checks their bytes.
QVector<BackupEntry> listBackups(FileSystem& fs, const QString& dir);

// "members.dat, drivers.dat and 12 prediction files": a backup's files in few words.
QString backupFilesText(const QStringList& files);

// The exact contents a restore puts back: every recorded copy (checked
// against its size and checksum) and every absent file. On failure `problem`
// says what is damaged or missing and `files` is empty.
struct BackupContents {
    BackupEntry entry;
    FileStates files;
    QString problem;
    explicit operator bool() const { return problem.isEmpty(); }
};
BackupContents readBackup(FileSystem& fs, const QString& dir, const QString& name);

} // namespace tallomo
