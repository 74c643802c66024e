#include "backups.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>

namespace tallomo {

namespace {

bool isBackupName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d( \\(\\d+\\))?$"));
    return pattern.match(name).hasMatch();
}

FsStatus copyInto(FileSystem& fs, const QString& from, const QString& to) {
    FsStatus s = fs.link(from, to);
    if (s)
        return s;
    const FileKind kind = fs.kind(from);
    if (kind == FileKind::Directory)
        return {}; // a folder in a file's place holds nothing of the pool
    if (kind != FileKind::Regular)
        return s;
    QByteArray bytes;
    s = fs.readFile(from, bytes);
    return s ? writeWholeFile(fs, to, bytes) : s;
}

void removeBackup(FileSystem& fs, const QString& path) {
    const QStringList names = fs.entries(path);
    for (const QString& name : names)
        fs.remove(QDir(path).filePath(name));
    fs.removeDir(path);
}

} // namespace

BackupOutcome backUpFiles(FileSystem& fs, const QString& dir, const QStringList& names) {
    BackupOutcome out;
    const QDir pool(dir);
    QStringList present;
    QSet<QString> seen;
    for (const QString& name : names) {
        if (!seen.contains(name) && fs.exists(pool.filePath(name))) {
            seen << name;
            present << name;
        }
    }
    if (present.isEmpty())
        return out;

    const QString root = pool.filePath(BackupsFolder);
    if (fs.kind(root) != FileKind::Directory) {
        const FsStatus s = fs.makeDir(root);
        if (!s && s.error != EEXIST) {
            out.ok = false;
            out.message = QStringLiteral("Could not create the folder %1: %2. Nothing was changed.")
                              .arg(BackupsFolder, s.reason);
            return out;
        }
    }
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    QString name = stamp;
    for (int n = 2; fs.exists(QDir(root).filePath(name)); ++n)
        name = QStringLiteral("%1 (%2)").arg(stamp).arg(n);
    const QString folder = QDir(root).filePath(name);
    out.folder = BackupsFolder + QLatin1Char('/') + name;
    auto fail = [&](const QString& file, const FsStatus& s) {
        removeBackup(fs, folder);
        out.ok = false;
        out.message = QStringLiteral("Could not copy %1 to %2: %3. Nothing was changed.")
                          .arg(file, out.folder, s.reason);
        out.folder.clear();
        return out;
    };
    if (const FsStatus s = fs.makeDir(folder); !s)
        return fail(name, s);
    for (const QString& file : present) {
        if (const FsStatus s = copyInto(fs, pool.filePath(file), QDir(folder).filePath(file)); !s)
            return fail(file, s);
    }
    if (const FsStatus s = fs.syncDir(folder); !s)
        return fail(name, s);
    fs.syncDir(root);

    QStringList folders;
    for (const QString& entry : fs.entries(root)) {
        if (isBackupName(entry) && fs.kind(QDir(root).filePath(entry)) == FileKind::Directory)
            folders << entry;
    }
    std::sort(folders.begin(), folders.end());
    for (qsizetype i = 0; i + KeptBackups < folders.size(); ++i)
        removeBackup(fs, QDir(root).filePath(folders.at(i)));
    return out;
}

} // namespace tallomo
