#include "backups.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <future>
#include <system_error>
#include <utility>

namespace tallomo {

namespace {

// Compared as the whole first line when a record is read, so with another text here the records
// already on disk would count as damaged.
const QByteArray RecordHeader = "Tallomo backup 1";

// A folder name: the time it was made, a number when several were made in
// the same second, and the kind.
struct FolderName {
    // Fixed width, from year down to second, so comparing it as text compares the times.
    QString stamp;
    // 1 stands for a name without a number; numbered names start at "(2)".
    int number = 1;
    QString kind;
};

// A name that ends in " (2) files" gives number 2 and kind "files"; a bare time gives number 1 and
// an empty kind. `out` is left as it was when the name does not match.
bool parseFolderName(const QString& name, FolderName& out) {
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d)(?: \\((\\d+)\\))?(?: ([a-z]+))?$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return false;
    out.stamp = match.captured(1);
    out.number = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
    out.kind = match.captured(3);
    return true;
}

// The time a backup is made, in milliseconds, later than the one before it
// in this run: changes made within one millisecond still list in order.
QDateTime backupTime() {
    // Three calls in the millisecond .250 return .250, .251 and .252, because each result is
    // remembered, not the clock's own time.
    static QDateTime last;
    QDateTime now = QDateTime::currentDateTime();
    if (last.isValid() && now <= last)
        now = last.addMSecs(1);
    last = now;
    return now;
}

// Numbers are compared as integers, so "(10)" comes after "(9)", which a comparison of the names
// as text would turn round.
bool olderFolder(const FolderName& a, const FolderName& b) {
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
}

// The hex form has no spaces, which lets it stand as one field of a "file" line.
QByteArray checksum(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// Copies a pool file into a backup: a hard link where the file system makes
// one (`linked`), else its bytes.
FsStatus copyInto(FileSystem& fs, const QString& from, const QString& to, const QByteArray* known,
                  bool& linked) {
    // The status of the failed link is kept: it is what the caller gets when `from` is neither a
    // folder nor a regular file. `known`, when given, saves reading the file a second time.
    FsStatus s = fs.link(from, to);
    linked = static_cast<bool>(s);
    if (s)
        return s;
    const FileKind kind = fs.kind(from);
    if (kind == FileKind::Directory)
        return {}; // a folder in a file's place holds nothing of the pool
    if (kind != FileKind::Regular)
        return s;
    if (known)
        return writeWholeFile(fs, to, *known);
    QByteArray bytes;
    s = fs.readFile(from, bytes);
    return s ? writeWholeFile(fs, to, bytes) : s;
}

// Hashing the bytes of hundreds of files read before a change goes on a
// second thread while this one links them, which waits on the disk.
constexpr qsizetype HashAsideFrom = 32;

// Gives one sum per entry, in the same positions, with an empty one for a null pointer, so the
// caller can look sums up by file position.
QVector<QByteArray> checksums(const QVector<const QByteArray*>& files) {
    QVector<QByteArray> sums;
    sums.reserve(files.size());
    for (const QByteArray* bytes : files)
        sums << (bytes ? checksum(*bytes) : QByteArray());
    return sums;
}

// Removes a backup folder Tallomo made: a folder itself (no link to one)
// that holds plain files only. Anything else was put there by someone else
// and is left as it is.
void removeBackup(FileSystem& fs, const QString& path) {
    if (!fs.isPlainFolder(path))
        return;
    const QStringList names = fs.entries(path);
    for (const QString& name : names) {
        if (!fs.isPlainFile(QDir(path).filePath(name)))
            return;
    }
    for (const QString& name : names)
        fs.remove(QDir(path).filePath(name));
    fs.removeDir(path);
}

// One line of text for the record: no line break can end it early.
QByteArray recordText(const QString& text) {
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line.toUtf8();
}

struct Record {
    QDateTime time;
    QString kind;
    QString action;
    struct Copy {
        QString name;
        qint64 size = 0;
        QByteArray sum;
    };
    QVector<Copy> copies;
    QStringList absent;
    BackupLists lists;
};

// Names from a record are joined to a folder's path, so each must be a single entry of that
// folder, and the record may not list itself as a copy.
bool plainName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && name != BackupRecordName;
}

// False when the bytes are no complete record (a folder cut short by a crash).
bool parseRecord(const QByteArray& bytes, Record& record) {
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 3 || lines.first() != RecordHeader)
        return false;
    bool ended = false;
    for (qsizetype i = 1; i < lines.size() && !ended; ++i) {
        const QByteArray& line = lines.at(i);
        const QString rest = QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
        if (line == "end") {
            ended = true;
        } else if (line.startsWith("time ")) {
            record.time = QDateTime::fromString(rest, Qt::ISODateWithMs);
        } else if (line.startsWith("kind ")) {
            record.kind = rest;
        } else if (line.startsWith("action ")) {
            record.action = rest;
        } else if (line.startsWith("file ")) {
            const QList<QByteArray> parts = line.mid(5).split(' ');
            if (parts.size() < 3)
                return false;
            Record::Copy copy;
            bool sized = parts.at(0) == "-";
            copy.size = sized ? -1 : parts.at(0).toLongLong(&sized);
            copy.sum = parts.at(1);
            copy.name =
                QString::fromUtf8(line.mid(5 + parts.at(0).size() + 1 + parts.at(1).size() + 1));
            if (!sized || !plainName(copy.name))
                return false;
            record.copies.push_back(copy);
        } else if (line == "lists") {
            record.lists.known = true;
        } else if (line.startsWith("driver ")) {
            record.lists.drivers << rest;
        } else if (line.startsWith("race ")) {
            record.lists.races << rest;
        } else if (line.startsWith("absent ")) {
            if (!plainName(rest))
                return false;
            record.absent << rest;
        } else {
            return false;
        }
    }
    return ended;
}

QByteArray recordBytes(const Record& record) {
    QByteArray out = RecordHeader + '\n';
    out += "time " + record.time.toString(Qt::ISODateWithMs).toUtf8() + '\n';
    out += "kind " + recordText(record.kind) + '\n';
    out += "action " + recordText(record.action) + '\n';
    for (const Record::Copy& copy : record.copies)
        out += "file " + (copy.size < 0 ? QByteArray("-") : QByteArray::number(copy.size)) + ' ' +
               copy.sum + ' ' + copy.name.toUtf8() + '\n';
    for (const QString& name : record.absent)
        out += "absent " + name.toUtf8() + '\n';
    if (record.lists.known) {
        out += "lists\n";
        for (const QString& name : record.lists.drivers)
            out += "driver " + recordText(name) + '\n';
        for (const QString& name : record.lists.races)
            out += "race " + recordText(name) + '\n';
    }
    out += "end\n";
    return out;
}

// Drops the oldest folders of `kind` beyond KeptBackups, in the order they
// were made; `made` (the folder just made) is never one of them, whatever
// the clock says.
void pruneKind(FileSystem& fs, const QString& root, const QString& kind, const QString& made) {
    QVector<std::pair<FolderName, QString>> folders;
    for (const QString& entry : fs.entries(root)) {
        FolderName name;
        if (entry != made && parseFolderName(entry, name) && name.kind == kind &&
            fs.isPlainFolder(QDir(root).filePath(entry)))
            folders.push_back({name, entry});
    }
    std::sort(folders.begin(), folders.end(),
              [](const auto& a, const auto& b) { return olderFolder(a.first, b.first); });
    for (qsizetype i = 0; i + KeptBackups - 1 < folders.size(); ++i)
        removeBackup(fs, QDir(root).filePath(folders.at(i).second));
}

} // namespace

BackupOutcome backUpFiles(FileSystem& fs, const QString& dir, const QStringList& names,
                          const BackupLabel& label, const FileStates& known, BackupSync sync,
                          const BackupLists& lists) {
    BackupOutcome out;
    const QDir pool(dir);
    QStringList present;
    QStringList absent;
    QSet<QString> seen;
    for (const QString& name : names) {
        if (seen.contains(name))
            continue;
        seen << name;
        const auto state = known.constFind(name);
        const bool exists =
            state != known.constEnd() ? state->exists : fs.exists(pool.filePath(name));
        if (exists)
            present << name;
        else
            absent << name;
    }
    if (present.isEmpty())
        return out;

    const QString root = pool.filePath(BackupsFolder);
    // Nothing is written through a link: a Backups that is one (or a file)
    // was not made by Tallomo, and its copies could land anywhere.
    if (fs.exists(root) && !fs.isPlainFolder(root)) {
        out.ok = false;
        out.message = QStringLiteral("%1 in the pool folder is a link or a file, not a folder "
                                     "Tallomo made, so the files this save replaces cannot be "
                                     "backed up there. Nothing was changed: move %1 away, and "
                                     "Tallomo makes a new %1 folder at the next save.")
                          .arg(BackupsFolder);
        return out;
    }
    if (!fs.isPlainFolder(root)) {
        const FsStatus s = fs.makeDir(root);
        if (!s && s.error != EEXIST) {
            out.ok = false;
            out.message = QStringLiteral("Could not create the folder %1: %2. Nothing was changed.")
                              .arg(BackupsFolder, s.reason);
            return out;
        }
    }
    const QString kind = label.kind.isEmpty() ? QStringLiteral("files") : label.kind;
    const QDateTime now = backupTime();
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    // Numbered after every folder of the same second and kind, so that a
    // name freed by pruning is never made again: the number tells the
    // order of making.
    int number = 1;
    for (const QString& entry : fs.entries(root)) {
        FolderName taken;
        if (parseFolderName(entry, taken) && taken.stamp == stamp && taken.kind == kind)
            number = std::max(number, taken.number + 1);
    }
    const auto nameOf = [&](int n) {
        return n == 1 ? stamp + QLatin1Char(' ') + kind
                      : QStringLiteral("%1 (%2) %3").arg(stamp).arg(n).arg(kind);
    };
    QString name = nameOf(number);
    while (fs.exists(QDir(root).filePath(name)))
        name = nameOf(++number);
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
    Record record;
    record.time = now;
    record.kind = kind;
    record.action = label.action;
    record.absent = absent;
    record.lists = lists;
    // The bytes read before the change, one entry per file (none: read here).
    QVector<const QByteArray*> knownBytes;
    knownBytes.reserve(present.size());
    for (const QString& file : present) {
        const auto it = known.constFind(file);
        knownBytes << (it != known.constEnd() && it->exists ? &it->bytes : nullptr);
    }
    std::future<QVector<QByteArray>> knownSums;
    if (present.size() >= HashAsideFrom) {
        try {
            knownSums = std::async(std::launch::async, checksums, std::cref(knownBytes));
        } catch (const std::system_error&) {
            // No thread to be had: each copy is hashed as it is made.
        }
    }
    // The copies whose checksum comes from knownSums: (copy, file) positions.
    QVector<std::pair<qsizetype, qsizetype>> hashedAside;
    const QDir copies(folder);
    for (qsizetype i = 0; i < present.size(); ++i) {
        const QString& file = present.at(i);
        const QString from = pool.filePath(file);
        const QByteArray* bytes = knownBytes.at(i);
        if (!bytes && fs.kind(from) != FileKind::Regular)
            continue; // a folder or device in a file's place holds nothing of the pool
        // A file too large or unreadable to be a pool file is kept all the
        // same (linked), recorded without a checksum.
        QByteArray read;
        if (!bytes && fs.readFile(from, read))
            bytes = &read;
        bool linked = false;
        if (const FsStatus s = copyInto(fs, from, copies.filePath(file), bytes, linked); !s)
            return fail(file, s);
        if (linked)
            out.linked << file;
        Record::Copy copy{file, bytes ? bytes->size() : -1, "-"};
        if (bytes && knownBytes.at(i) && knownSums.valid())
            hashedAside.push_back({record.copies.size(), i});
        else if (bytes)
            copy.sum = checksum(*bytes);
        record.copies.push_back(copy);
    }
    if (knownSums.valid()) {
        const QVector<QByteArray> sums = knownSums.get();
        for (const auto& [copy, file] : hashedAside)
            record.copies[copy].sum = sums.at(file);
    }
    // The record comes last: a folder without one was cut short. It and the
    // names are made durable here, so that the backup can be restored
    // whatever happens next, unless the commit that follows syncs the whole
    // file system before it changes anything.
    const QString recordPath = copies.filePath(BackupRecordName);
    const QByteArray recordData = recordBytes(record);
    if (const FsStatus s = sync == BackupSync::Now ? writeWholeFile(fs, recordPath, recordData)
                                                   : writeUnsyncedFile(fs, recordPath, recordData);
        !s)
        return fail(BackupRecordName, s);
    if (sync == BackupSync::Now) {
        if (const FsStatus s = fs.syncDir(folder); !s)
            return fail(name, s);
        if (const FsStatus s = fs.syncDir(root); !s)
            return fail(name, s);
    }
    pruneKind(fs, root, kind, name);
    return out;
}

BackupOutcome backUpFiles(FileSystem& fs, const QString& dir, const QStringList& names,
                          const BackupLabel& label) {
    const FileStates noneRead;
    return backUpFiles(fs, dir, names, label, noneRead, BackupSync::Now);
}

namespace {

// The entry of one folder from its record, with the presence of its copies checked.
BackupEntry entryOf(FileSystem& fs, const QString& folder, const QString& name, Record& record) {
    BackupEntry entry;
    entry.name = name;
    FolderName parsed;
    if (parseFolderName(name, parsed)) {
        entry.time = QDateTime::fromString(parsed.stamp, QStringLiteral("yyyy-MM-dd hh.mm.ss"));
        entry.kind = parsed.kind;
    }
    const QStringList present = fs.entries(folder);
    QByteArray bytes;
    if (!present.contains(BackupRecordName) && parsed.kind.isEmpty()) {
        // Folders named by the time alone were made before backups had records.
        entry.problem = QStringLiteral("It was made by an earlier Tallomo and has no record of "
                                       "what it holds; its files can be copied back by hand.");
    } else if (!present.contains(BackupRecordName)) {
        entry.problem = QStringLiteral("It has no record of what it holds: it may have been cut "
                                       "short, or made by hand.");
    } else if (const FsStatus s = fs.readFile(QDir(folder).filePath(BackupRecordName), bytes); !s) {
        entry.problem = QStringLiteral("Its record cannot be read: %1.").arg(s.reason);
    } else if (!parseRecord(bytes, record)) {
        entry.problem = QStringLiteral("Its record is damaged.");
    }
    for (const QString& file : present) {
        if (file != BackupRecordName)
            entry.files << file;
    }
    if (!entry.problem.isEmpty())
        return entry;
    if (record.time.isValid())
        entry.time = record.time;
    entry.kind = record.kind;
    entry.action = record.action;
    entry.absent = record.absent;
    entry.lists = record.lists;
    entry.files.clear();
    QStringList missing;
    for (const Record::Copy& copy : record.copies) {
        entry.files << copy.name;
        if (!present.contains(copy.name))
            missing << copy.name;
    }
    if (!missing.isEmpty())
        entry.problem =
            QStringLiteral("It is incomplete: %1 %2 missing.")
                .arg(missing.join(QStringLiteral(", ")),
                     missing.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    return entry;
}

} // namespace

QVector<BackupEntry> listBackups(FileSystem& fs, const QString& dir) {
    const QString root = QDir(dir).filePath(BackupsFolder);
    QVector<std::pair<FolderName, BackupEntry>> found;
    if (!fs.isPlainFolder(root))
        return {}; // a link is not followed: what it points to is not the pool's
    for (const QString& name : fs.entries(root)) {
        FolderName parsed;
        const QString folder = QDir(root).filePath(name);
        if (!parseFolderName(name, parsed) || !fs.isPlainFolder(folder))
            continue;
        Record record;
        found.push_back({parsed, entryOf(fs, folder, name, record)});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.second.time != b.second.time)
            return a.second.time > b.second.time;
        return olderFolder(b.first, a.first);
    });
    QVector<BackupEntry> out;
    out.reserve(found.size());
    for (const auto& f : found)
        out.push_back(f.second);
    return out;
}

// Counts the two numbered sorts of file instead of naming them and puts the counts after the other
// names: A, 00000001.PRD and 00000002.PRD become "A and 2 prediction files".
QString backupFilesText(const QStringList& files) {
    static const QRegularExpression predictionFile(QStringLiteral("^\\d{8}\\.PRD$"));
    static const QRegularExpression archiveFile(QStringLiteral("^X\\d{7}\\.PRD$"));
    QStringList parts;
    int predictions = 0;
    int archives = 0;
    for (const QString& file : files) {
        if (predictionFile.match(file).hasMatch())
            ++predictions;
        else if (archiveFile.match(file).hasMatch())
            ++archives;
        else
            parts << file;
    }
    if (predictions == 1)
        parts << QStringLiteral("1 prediction file");
    else if (predictions > 1)
        parts << QStringLiteral("%1 prediction files").arg(predictions);
    if (archives == 1)
        parts << QStringLiteral("1 archive file");
    else if (archives > 1)
        parts << QStringLiteral("%1 archive files").arg(archives);
    // value(0) gives an empty string for an empty list, where last() would need at least one part.
    if (parts.size() <= 1)
        return parts.value(0);
    return QStringList(parts.mid(0, parts.size() - 1)).join(QStringLiteral(", ")) +
           QStringLiteral(" and ") + parts.last();
}

BackupContents readBackup(FileSystem& fs, const QString& dir, const QString& name) {
    BackupContents out;
    const QString folder = QDir(QDir(dir).filePath(BackupsFolder)).filePath(name);
    FolderName parsed;
    if (!parseFolderName(name, parsed) || !fs.isPlainFolder(QDir(dir).filePath(BackupsFolder)) ||
        !fs.isPlainFolder(folder)) {
        out.problem =
            QStringLiteral("There is no backup named \"%1\" in %2.").arg(name, BackupsFolder);
        return out;
    }
    Record record;
    out.entry = entryOf(fs, folder, name, record);
    if (!out.entry.restorable()) {
        out.problem = out.entry.problem;
        return out;
    }
    FileStates files;
    for (const Record::Copy& copy : record.copies) {
        if (copy.size < 0) {
            out.problem = QStringLiteral("Its copy of %1 is not a file Tallomo can use, so it "
                                         "cannot be put back.")
                              .arg(copy.name);
            return out;
        }
        QByteArray bytes;
        const FsStatus s = fs.readFile(QDir(folder).filePath(copy.name), bytes);
        if (!s) {
            out.problem =
                QStringLiteral("Its copy of %1 cannot be read: %2.").arg(copy.name, s.reason);
            return out;
        }
        if (bytes.size() != copy.size || checksum(bytes) != copy.sum) {
            out.problem = QStringLiteral("Its copy of %1 is damaged: it is not the file that was "
                                         "backed up.")
                              .arg(copy.name);
            return out;
        }
        files.insert(copy.name, FileState::of(bytes));
    }
    for (const QString& absent : record.absent)
        files.insert(absent, FileState::none());
    out.files = files;
    return out;
}

} // namespace tallomo
