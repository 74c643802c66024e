#include "filecommit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cerrno>

namespace tallomo {

namespace {

const QByteArray RecordHeader = "Tallomo commit 1";

bool plainName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// Link failures that mean "this file system has no hard links here": the
// bytes are copied instead.
bool noLinks(const FsStatus& s) {
    return s.error == EPERM || s.error == ENOTSUP || s.error == EOPNOTSUPP || s.error == EXDEV ||
           s.error == EMLINK || s.error == ENOSYS;
}

const QString PartlyForward = QStringLiteral(
    "Some files are already changed: quit Tallomo and start it again, and it finishes "
    "the change before the pool opens.");
const QString PartlyBack = QStringLiteral(
    "Some files are changed and some are not: quit Tallomo and start it again, and it puts "
    "the old files back before the pool opens.");

const QString Undecided = QStringLiteral(
    "Tallomo could not tidy up after the failure: quit Tallomo and start it again, and the pool "
    "opens either as it was or with this change finished.");

const QString NotPlain = QStringLiteral("it is not a file Tallomo wrote");

// A staged or old name that is not a plain file (a symbolic link, a device,
// a folder) was not written by a commit: it is never renamed into place.
// Recovery removes it and notes it in `discarded`; a commit in progress
// (discarded null) fails instead.
bool refuseNotPlain(FileSystem& fs, const QString& path, const QString& name,
                    QStringList* discarded, QString& failed, FsStatus& s) {
    if (fs.isPlainFile(path))
        return false;
    if (discarded) {
        fs.remove(path);
        *discarded << name;
        return true;
    }
    failed = name;
    s = FsStatus::failure(NotPlain);
    return true;
}

// A folder path inside the pool folder: plain names joined by '/'.
bool plainFolder(const QString& folder) {
    const QStringList parts = folder.split(QLatin1Char('/'));
    return std::all_of(parts.begin(), parts.end(), plainName);
}

// Where the record keeps the old file of `name`.
QString recordedOld(const QDir& dir, const CommitRecord& record, const QString& name) {
    return record.oldFolder.isEmpty() ? dir.filePath(name + OldSuffix)
                                      : dir.filePath(record.oldFolder + QLatin1Char('/') + name);
}

bool sameFile(FileSystem& fs, const QString& a, const QString& b) {
    FileId first, second;
    return fs.fileId(a, first) && fs.fileId(b, second) && first == second;
}

// Gives `to` the file kept at `kept` in one step: a link under the
// temporary name, renamed over whatever `to` holds.
FsStatus relinkKept(FileSystem& fs, const QString& kept, const QString& to) {
    const QString staged = to + NewSuffix;
    if (fs.exists(staged))
        fs.remove(staged);
    if (const FsStatus s = fs.link(kept, staged); !s)
        return s;
    return fs.rename(staged, to);
}

// Whether the recorded moves may have run before: the commit's own first
// run knows that none did.
enum class EarlierRun { Possible, None };

// Runs the recorded renames and removals; every step can be repeated.
FsStatus rollForward(FileSystem& fs, const QDir& dir, const CommitRecord& record, QString& failed,
                     EarlierRun earlier = EarlierRun::Possible, QStringList* discarded = nullptr) {
    for (const CommitRecord::Move& move : record.moves) {
        const QString from = dir.filePath(move.from);
        if (earlier == EarlierRun::None) {
            if (const FsStatus s = fs.rename(from, dir.filePath(move.to)); !s) {
                failed = move.to;
                return s;
            }
            continue;
        }
        FileId kept, now;
        if (!fs.fileId(recordedOld(dir, record, move.from), kept)) {
            // Without its old file a move cannot tell whether it ran.
            failed = move.from;
            return FsStatus::failure(
                QStringLiteral("its copy in %1 is missing").arg(record.oldFolder));
        }
        // Until it is renamed, the old name is a link of the kept copy; after,
        // the name is gone or holds the file moved there next. Should that be
        // the same file (two names linked by hand), its new name holds it
        // already, and renaming a file onto a name of its own does nothing.
        const QString to = dir.filePath(move.to);
        if (fs.fileId(from, now) && now == kept) {
            if (const FsStatus s = fs.rename(from, to); !s) {
                failed = move.to;
                return s;
            }
            continue;
        }
        // Neither name holds the file: the rename ran, and the next move's
        // rename onto its old name reached the disk while this one did not
        // (a file system may keep renames in one folder out of order until
        // the folder is synced). No later step of the commit changes a
        // straight move's new name, so the file is linked there again from
        // its kept copy, which is the same file.
        if (fs.fileId(to, now) && now == kept)
            continue;
        if (const FsStatus s = relinkKept(fs, recordedOld(dir, record, move.from), to); !s) {
            failed = move.to;
            return s;
        }
    }
    for (const CommitRecord::Put& put : record.puts) {
        const QString staged = dir.filePath(put.name + NewSuffix);
        if (!fs.exists(staged))
            continue; // renamed before
        FsStatus refused;
        if (refuseNotPlain(fs, staged, put.name + NewSuffix, discarded, failed, refused)) {
            if (!refused)
                return refused;
            continue;
        }
        const FsStatus s = fs.rename(staged, dir.filePath(put.name));
        if (!s) {
            failed = put.name;
            return s;
        }
    }
    for (const QString& name : record.removes) {
        if (!fs.exists(dir.filePath(name)))
            continue;
        const FsStatus s = fs.remove(dir.filePath(name));
        if (!s) {
            failed = name;
            return s;
        }
    }
    const FsStatus s = fs.syncDir(dir.path());
    if (!s)
        failed = dir.dirName();
    return s;
}

// Puts every recorded file back as it was; every step can be repeated.
FsStatus rollBack(FileSystem& fs, const QDir& dir, const CommitRecord& record, QString& failed,
                  QStringList* discarded = nullptr) {
    // A staged file that was never renamed leaves its name as it was; a name
    // a straight move touched may hold its old file already.
    auto restore = [&](const QString& name, bool existed, bool moved = false) {
        const QString target = dir.filePath(name);
        const QString staged = dir.filePath(name + NewSuffix);
        const QString old = recordedOld(dir, record, name);
        FsStatus s;
        if (!moved && fs.exists(staged)) {
            s = fs.remove(staged);
        } else if (fs.exists(old)) {
            if (!moved || !sameFile(fs, target, old)) {
                const QString oldName = record.oldFolder.isEmpty()
                                            ? name + OldSuffix
                                            : record.oldFolder + QLatin1Char('/') + name;
                if (refuseNotPlain(fs, old, oldName, discarded, failed, s))
                    return s;
                s = fs.rename(old, target);
            }
        } else if (!existed && fs.exists(target)) {
            s = fs.remove(target);
        }
        if (!s)
            failed = name;
        return s;
    };
    for (const CommitRecord::Move& move : record.moves) {
        if (const FsStatus s = restore(move.from, true, true); !s)
            return s;
        if (const FsStatus s = restore(move.to, move.existed, true); !s)
            return s;
    }
    for (const CommitRecord::Put& put : record.puts) {
        if (const FsStatus s = restore(put.name, put.existed); !s)
            return s;
    }
    for (const QString& name : record.removes) {
        if (const FsStatus s = restore(name, true); !s)
            return s;
    }
    const FsStatus s = fs.syncDir(dir.path());
    if (!s)
        failed = dir.dirName();
    return s;
}

// Removes every temporary and old file left in the folder; those that
// would not go are noted in `kept`, each with the reason.
void discardLeftovers(FileSystem& fs, const QDir& dir, QStringList& kept) {
    const QStringList names = fs.entries(dir.path());
    for (const QString& name : names) {
        if (!name.endsWith(NewSuffix) && !name.endsWith(OldSuffix))
            continue;
        if (const FsStatus s = fs.remove(dir.filePath(name)); !s)
            kept << QStringLiteral("%1 (%2)").arg(name, s.reason);
    }
}

} // namespace

QByteArray commitRecordBytes(const CommitRecord& record) {
    QByteArray out = RecordHeader + '\n';
    if (!record.oldFolder.isEmpty())
        out += "old " + record.oldFolder.toUtf8() + '\n';
    for (const CommitRecord::Move& move : record.moves)
        out += "move " + QByteArray(move.existed ? "1 " : "0 ") + move.from.toUtf8() + '/' +
               move.to.toUtf8() + '\n';
    for (const CommitRecord::Put& put : record.puts)
        out += "put " + QByteArray(put.existed ? "1 " : "0 ") + put.name.toUtf8() + '\n';
    for (const QString& name : record.removes)
        out += "remove " + name.toUtf8() + '\n';
    out += "end\n";
    if (record.undo)
        out += "undo\n";
    return out;
}

bool parseCommitRecord(const QByteArray& bytes, CommitRecord& record) {
    record = CommitRecord();
    QList<QByteArray> lines = bytes.split('\n');
    // What follows the last line end is a line cut short by a crash: it
    // never counted, since every step after the record waits for its sync.
    lines.removeLast();
    if (lines.isEmpty() || lines.first() != RecordHeader)
        return false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (record.complete) {
            if (line == "undo")
                record.undo = true;
            else if (!line.isEmpty())
                return false;
            continue;
        }
        if (line == "end") {
            record.complete = true;
        } else if (line.startsWith("old ") && i == 1) {
            record.oldFolder = QString::fromUtf8(line.mid(4));
            if (!plainFolder(record.oldFolder))
                return false;
        } else if (line.startsWith("move 0 ") || line.startsWith("move 1 ")) {
            const QStringList names = QString::fromUtf8(line.mid(7)).split(QLatin1Char('/'));
            if (names.size() != 2 || !plainName(names.at(0)) || !plainName(names.at(1)) ||
                record.oldFolder.isEmpty() || !record.puts.isEmpty() || !record.removes.isEmpty())
                return false;
            record.moves.push_back({names.at(0), names.at(1), line.at(5) == '1'});
        } else if (line.startsWith("put 0 ") || line.startsWith("put 1 ")) {
            const QString name = QString::fromUtf8(line.mid(6));
            if (!plainName(name))
                return false;
            record.puts.push_back({name, line.at(4) == '1'});
        } else if (line.startsWith("remove ")) {
            const QString name = QString::fromUtf8(line.mid(7));
            if (!plainName(name))
                return false;
            record.removes << name;
        } else {
            return false;
        }
    }
    return true;
}

FolderLock::FolderLock(FileSystem& fs, const QString& dir, bool exclusive, int waitMs)
    : fs_(fs) {
    status_ = fs.openFolder(dir, fd_);
    if (!status_) {
        fd_ = -1;
        return;
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const FsStatus s = fs.lockFolder(fd_, exclusive);
        if (s || s.error != EWOULDBLOCK)
            return; // held, or a file system without such locks: go on without
        if (clock.elapsed() >= waitMs) {
            status_ = FsStatus::failure(
                exclusive ? QStringLiteral("another program is reading the pool")
                          : QStringLiteral("a save in the pool is still running"));
            status_.error = EWOULDBLOCK;
            return;
        }
        QThread::msleep(20);
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0)
        fs_.closeFolder(fd_);
}

FileCommit::FileCommit(FileSystem& fs, const QString& dir)
    : fs_(fs)
    , dir_(dir)
    , prefix_(QDir(dir).filePath(QStringLiteral("x")).chopped(1)) {}

QString FileCommit::path(const QString& name) const {
    return prefix_ + name;
}

QString FileCommit::oldPath(const QString& name) const {
    return oldFolder_.isEmpty() ? path(name + OldSuffix)
                                : path(oldFolder_ + QLatin1Char('/') + name);
}

void FileCommit::keepOldFilesIn(const QString& folder, const QStringList& linked) {
    oldFolder_ = folder;
    linkedOld_ = QSet<QString>(linked.begin(), linked.end());
}

bool FileCommit::single() const {
    return moves_.isEmpty() && removes_.isEmpty() && puts_.size() == 1;
}

void FileCommit::put(const QString& name, const QByteArray& bytes) {
    for (Put& p : puts_) {
        if (p.name == name) {
            p.bytes = bytes;
            return;
        }
    }
    puts_.push_back({name, bytes});
}

void FileCommit::move(const QString& from, const QString& to) {
    if (from != to)
        moves_.push_back({from, to});
}

void FileCommit::remove(const QString& name) {
    if (!removes_.contains(name))
        removes_ << name;
}

QStringList FileCommit::touchedNames() const {
    QStringList names;
    for (const Put& p : puts_)
        names << p.name;
    for (const Move& m : moves_)
        names << m.to;
    names << removes_;
    return names;
}

FsStatus FileCommit::stageMove(const Move& m) {
    const QString staged = path(m.to + NewSuffix);
    FsStatus s = fs_.link(path(m.from), staged);
    if (s || !noLinks(s))
        return s;
    QByteArray bytes;
    s = fs_.readFile(path(m.from), bytes);
    return s ? writeWholeFile(fs_, staged, bytes) : s;
}

FsStatus FileCommit::keepOld(const QString& name) {
    const QString old = oldPath(name);
    FsStatus s = fs_.link(path(name), old);
    if (s || !noLinks(s))
        return s;
    QByteArray bytes;
    s = fs_.readFile(path(name), bytes);
    return s ? writeWholeFile(fs_, old, bytes) : s;
}

void FileCommit::discardStaged(const QStringList& names) {
    for (const QString& name : names) {
        if (fs_.exists(path(name + NewSuffix)))
            fs_.remove(path(name + NewSuffix));
        // Old files kept in a backup folder stay there: they are the backup.
        if (oldFolder_.isEmpty() && fs_.exists(path(name + OldSuffix)))
            fs_.remove(path(name + OldSuffix));
    }
}

WriteStatus FileCommit::commitSingle() {
    const Put& p = puts_.first();
    const QString target = path(p.name);
    const QString staged = path(p.name + NewSuffix);
    const QString old = path(p.name + OldSuffix);
    if (fs_.exists(staged))
        fs_.remove(staged);
    FsStatus s = writeWholeFile(fs_, staged, p.bytes);
    if (!s) {
        discardStaged({p.name});
        return WriteStatus::failure(p.name, s.reason);
    }
    const bool existed = fs_.exists(target);
    if (existed) {
        if (fs_.exists(old))
            fs_.remove(old);
        s = keepOld(p.name);
        if (!s) {
            discardStaged({p.name});
            return WriteStatus::failure(p.name, s.reason);
        }
    }
    s = fs_.rename(staged, target);
    if (!s) {
        discardStaged({p.name});
        return WriteStatus::failure(p.name, s.reason);
    }
    s = fs_.syncDir(dir_);
    if (!s) {
        // The new file may not survive a power cut: put the old one back.
        WriteStatus failure = WriteStatus::failure(p.name, s.reason);
        const FsStatus back = existed ? fs_.rename(old, target) : fs_.remove(target);
        if (!back) {
            failure.inPlace = true;
            failure.onDisk = QStringLiteral("The new %1 is in place, but it may not survive "
                                            "a power cut.")
                                 .arg(p.name);
        } else if (!fs_.syncDir(dir_)) {
            failure.onDisk = QStringLiteral("The old %1 is back in place, but the new one may "
                                            "come back after a power cut.")
                                 .arg(p.name);
        }
        discardStaged({p.name});
        return failure;
    }
    if (existed)
        fs_.remove(old);
    return {};
}

// The state the phases of a multi-file commit share: the intent record,
// the names with a temporary or old file to discard on failure, and the
// names that keep an old file until the end.
class FileCommit::Run {
public:
    Run(FileCommit& commit, int folderFd)
        : commit_(commit)
        , fs_(commit.fs_)
        , dir_(commit.dir_)
        , folder_(commit.dir_)
        , folderFd_(folderFd) {}

    // The record names the backup folder that keeps the old files.
    void keepOldFolder() { record_.oldFolder = commit_.oldFolder_; }
    WriteStatus stage();
    WriteStatus keepOldNames();
    WriteStatus writeRecord();
    FsStatus renameAll(QString& failed);
    WriteStatus undo(const QString& failed, const FsStatus& done);
    void cleanUp();

private:
    QString path(const QString& name) const { return commit_.path(name); }
    WriteStatus fail(const QString& name, const FsStatus& s);
    FsStatus markUndo();

    FileCommit& commit_;
    FileSystem& fs_;
    const QString dir_;
    const QDir folder_;
    const int folderFd_; // opened before the first new file was written
    // Whether move m may rename its file straight to the new name (see filecommit.h).
    struct Names {
        QSet<QString> puts;    // names given new contents
        QSet<QString> removes; // names that go
        QSet<QString> targets; // names moved files take
    };
    bool direct(const Move& m, const Names& names, const QSet<QString>& earlierTargets,
                const QHash<QString, FileId>& ids) const;
    // The file each existing name of a move refers to, where the old files
    // are kept in a backup folder (none otherwise).
    QHash<QString, FileId> movedFiles() const;

    CommitRecord record_;
    QStringList staged_; // names with a temporary or old file to discard on failure
    QStringList olds_;   // names whose file keeps a second name until the end
};

QHash<QString, FileId> FileCommit::Run::movedFiles() const {
    QHash<QString, FileId> ids;
    if (commit_.oldFolder_.isEmpty())
        return ids;
    QStringList names;
    QSet<QString> seen;
    for (const Move& m : commit_.moves_) {
        for (const QString& name : {m.from, m.to}) {
            if (!seen.contains(name)) {
                seen << name;
                names << name;
            }
        }
    }
    // A Members OK moves every prediction file: in parts where it can.
    QVector<FileId> found(names.size());
    QVector<char> there(names.size());
    FileId* const id = found.data(); // each step sets its own entries
    char* const exists = there.data();
    forEachInParts(fs_, names.size(), [&](qsizetype i) {
        exists[i] = static_cast<bool>(fs_.fileId(path(names.at(i)), id[i]));
    });
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (there.at(i))
            ids.insert(names.at(i), found.at(i));
    }
    return ids;
}

bool FileCommit::Run::direct(const Move& m, const Names& names, const QSet<QString>& earlierTargets,
                             const QHash<QString, FileId>& ids) const {
    // Renamed first of all, the file must still be where the move finds it
    // (no earlier move took its name), its old name must end up vacated or
    // refilled by a move, and no new content may claim either name.
    const bool vacated = names.removes.contains(m.from) || names.targets.contains(m.from);
    // Only a plain file is renamed into place, as a staged one would be.
    if (!ids.value(m.from).plain || earlierTargets.contains(m.from) || !vacated ||
        names.puts.contains(m.from) || names.puts.contains(m.to) || names.removes.contains(m.to))
        return false;
    if (!ids.contains(m.to) && fs_.exists(path(m.to)))
        return false;
    // The kept copy must be a link of the file, so that the link tells.
    if (commit_.linkedOld_.contains(m.from))
        return true;
    FileId kept;
    return fs_.fileId(commit_.oldPath(m.from), kept) && kept == ids.value(m.from);
}

WriteStatus FileCommit::Run::fail(const QString& name, const FsStatus& s) {
    WriteStatus failure = WriteStatus::failure(name, s.reason);
    // A record that stays may be complete, and the next start would finish it.
    if (fs_.exists(path(CommitRecordName)) && !fs_.remove(path(CommitRecordName)))
        failure.onDisk = Undecided;
    commit_.discardStaged(staged_);
    return failure;
}

// 1. New contents and moved files under their temporary names.
WriteStatus FileCommit::Run::stage() {
    for (const Put& p : commit_.puts_) {
        staged_ << p.name;
        if (fs_.exists(path(p.name + NewSuffix)))
            fs_.remove(path(p.name + NewSuffix));
        if (const FsStatus s = writeUnsyncedFile(fs_, path(p.name + NewSuffix), p.bytes); !s)
            return fail(p.name, s);
        record_.puts.push_back({p.name, fs_.exists(path(p.name))});
    }
    const QHash<QString, FileId> ids = movedFiles();
    Names names;
    names.removes = QSet<QString>(commit_.removes_.begin(), commit_.removes_.end());
    for (const Put& p : commit_.puts_)
        names.puts << p.name;
    for (const Move& m : commit_.moves_)
        names.targets << m.to;
    QSet<QString> earlierTargets;
    for (const Move& m : commit_.moves_) {
        const bool straight = direct(m, names, earlierTargets, ids);
        earlierTargets << m.to;
        if (straight) {
            record_.moves.push_back({m.from, m.to, ids.contains(m.to)});
            continue;
        }
        staged_ << m.to;
        if (fs_.exists(path(m.to + NewSuffix)))
            fs_.remove(path(m.to + NewSuffix));
        if (const FsStatus s = commit_.stageMove(m); !s)
            return fail(m.from, s);
        record_.puts.push_back({m.to, fs_.exists(path(m.to))});
    }
    for (const QString& name : commit_.removes_) {
        if (fs_.exists(path(name)))
            record_.removes << name;
    }
    return {};
}

// 2. The files being replaced or removed keep a second name until the end.
WriteStatus FileCommit::Run::keepOldNames() {
    for (const CommitRecord::Move& m : record_.moves) {
        if (m.existed)
            olds_ << m.to;
    }
    for (const CommitRecord::Put& p : record_.puts) {
        if (p.existed)
            olds_ << p.name;
    }
    olds_ << record_.removes;
    QSet<QString> staged(staged_.begin(), staged_.end());
    const bool inBackup = !commit_.oldFolder_.isEmpty();
    for (const QString& name : olds_) {
        // The backup made just before holds this file's copy already.
        if (inBackup && (commit_.linkedOld_.contains(name) || fs_.exists(commit_.oldPath(name))))
            continue;
        if (!staged.contains(name)) {
            staged << name;
            staged_ << name;
        }
        if (fs_.exists(commit_.oldPath(name)))
            fs_.remove(commit_.oldPath(name));
        if (const FsStatus s = commit_.keepOld(name); !s)
            return fail(name, s);
    }
    return {};
}

// 3. The record, once every new file is on the disk.
WriteStatus FileCommit::Run::writeRecord() {
    // Every new file reaches the disk before the record can. The folder was
    // opened before the first of them was written, so a write-back failure
    // of any of them since is reported here, whoever else synced meanwhile.
    if (const FsStatus s = fs_.syncFileSystem(folderFd_); !s) {
        const QVector<Put>& puts = commit_.puts_;
        const QString name = puts.isEmpty() ? folder_.dirName() : puts.first().name;
        const qsizetype more = puts.size() - 1;
        const QString others = more == 1
                                   ? QStringLiteral("%1 (and 1 more file)").arg(name)
                                   : QStringLiteral("%1 (and %2 more files)").arg(name).arg(more);
        return fail(more > 0 ? others : name, s);
    }
    if (const FsStatus s = fs_.syncDir(dir_); !s)
        return fail(folder_.dirName(), s);

    record_.complete = true;
    if (const FsStatus s = writeWholeFile(fs_, path(CommitRecordName), commitRecordBytes(record_));
        !s)
        return fail(CommitRecordName, s);
    if (const FsStatus s = fs_.syncDir(dir_); !s)
        return fail(CommitRecordName, s);
    return {};
}

// 4. The renames and removals.
FsStatus FileCommit::Run::renameAll(QString& failed) {
    return rollForward(fs_, folder_, record_, failed, EarlierRun::None);
}

// Marks the record so that a crash from here on also undoes the change.
FsStatus FileCommit::Run::markUndo() {
    int fd = -1;
    FsStatus marked = fs_.openForAppend(path(CommitRecordName), fd);
    if (marked) {
        marked = fs_.write(fd, "undo\n");
        if (marked)
            marked = fs_.sync(fd);
        const FsStatus closed = fs_.close(fd);
        if (marked)
            marked = closed;
    }
    return marked;
}

// After a failed rename or removal: puts the old files back, or finishes
// the change when the record cannot be marked to undo it.
WriteStatus FileCommit::Run::undo(const QString& failed, const FsStatus& done) {
    WriteStatus failure = WriteStatus::failure(failed, done.reason);
    const FsStatus marked = markUndo();
    QString ignored;
    if (!marked) {
        // The record still says "finish": try once more to finish.
        if (rollForward(fs_, folder_, record_, ignored)) {
            commit_.discardStaged(olds_);
            fs_.remove(path(CommitRecordName));
            fs_.syncDir(dir_);
            return {};
        }
        failure.onDisk = PartlyForward;
        return failure;
    }
    if (!rollBack(fs_, folder_, record_, ignored)) {
        failure.onDisk = PartlyBack;
        return failure;
    }
    commit_.discardStaged(staged_);
    // The old files are back. Should the marked record stay, the next
    // start only repeats the undoing, which changes nothing more.
    if (fs_.remove(path(CommitRecordName)))
        fs_.syncDir(dir_);
    return failure;
}

// 5. Done: the old names and the record go (leftovers are cleared at the next start).
void FileCommit::Run::cleanUp() {
    if (commit_.oldFolder_.isEmpty()) {
        for (const QString& name : olds_)
            fs_.remove(path(name + OldSuffix));
    }
    fs_.remove(path(CommitRecordName));
    fs_.syncDir(dir_);
}

WriteStatus FileCommit::commit() {
    if (isEmpty() && !fs_.exists(path(CommitRecordName)))
        return {};
    // The folder is opened (and locked) before anything is written.
    const FolderLock lock(fs_, dir_, true, FolderLock::CommitWaitMs);
    return commit(lock);
}

WriteStatus FileCommit::commit(const FolderLock& lock) {
    if (!lock)
        return WriteStatus::failure(touchedNames().value(0, QDir(dir_).dirName()),
                                    lock.status().reason);
    // An earlier commit that did not finish is finished first, so that its
    // record and temporary names are free.
    if (fs_.exists(path(CommitRecordName))) {
        const RecoveryOutcome earlier = recoverCommit(fs_, dir_);
        if (!earlier.ok)
            return WriteStatus::failure(CommitRecordName, earlier.message);
    }
    if (isEmpty())
        return {};
    if (single()) {
        oldFolder_.clear(); // one rename needs no old file beside the backup
        linkedOld_.clear();
        return commitSingle();
    }

    Run run(*this, lock.fd());
    run.keepOldFolder();
    if (WriteStatus s = run.stage(); !s)
        return s;
    if (WriteStatus s = run.keepOldNames(); !s)
        return s;
    if (WriteStatus s = run.writeRecord(); !s)
        return s;
    QString failed;
    if (const FsStatus s = run.renameAll(failed); !s)
        return run.undo(failed, s);
    run.cleanUp();
    return {};
}

RecoveryOutcome recoverCommit(FileSystem& fs, const QString& dirPath) {
    RecoveryOutcome outcome;
    const QDir dir(dirPath);
    const QString recordPath = dir.filePath(CommitRecordName);
    CommitRecord record;
    bool haveRecord = false;
    if (fs.exists(recordPath)) {
        outcome.found = true;
        outcome.unreadable = unreadableRecord(fs, dirPath);
        if (!outcome.unreadable.isEmpty()) {
            outcome.ok = false;
            outcome.message = unreadableRecordMessage(outcome.unreadable);
            return outcome;
        }
        QByteArray bytes;
        fs.readFile(recordPath, bytes);
        haveRecord = parseCommitRecord(bytes, record);
    }
    if (haveRecord && record.complete) {
        QString failed;
        const FsStatus s = record.undo ? rollBack(fs, dir, record, failed, &outcome.discarded)
                                       : rollForward(fs, dir, record, failed, EarlierRun::Possible,
                                                     &outcome.discarded);
        if (!s) {
            outcome.ok = false;
            outcome.message =
                QStringLiteral("Could not finish the last save of %1: %2.").arg(failed, s.reason);
            return outcome;
        }
    }
    // Temporary files of an incomplete commit (and old names of a finished one) go.
    const QStringList names = fs.entries(dirPath);
    for (const QString& name : names) {
        if (name.endsWith(NewSuffix) || name.endsWith(OldSuffix))
            outcome.found = true;
    }
    discardLeftovers(fs, dir, outcome.leftover);
    if (fs.exists(recordPath)) {
        const FsStatus s = fs.remove(recordPath);
        if (!s) {
            outcome.ok = false;
            outcome.message =
                QStringLiteral("Could not remove %1: %2.").arg(CommitRecordName, s.reason);
            return outcome;
        }
    }
    if (outcome.found)
        fs.syncDir(dirPath);
    return outcome;
}

bool commitPending(FileSystem& fs, const QString& dir) {
    const QString recordPath = QDir(dir).filePath(CommitRecordName);
    if (!fs.exists(recordPath) || !fs.isPlainFile(recordPath))
        return false;
    QByteArray bytes;
    CommitRecord record;
    return fs.readFile(recordPath, bytes) && parseCommitRecord(bytes, record) && record.complete;
}

QString unreadableRecord(FileSystem& fs, const QString& dir) {
    const QString recordPath = QDir(dir).filePath(CommitRecordName);
    if (!fs.exists(recordPath))
        return {};
    // A link is not read: the record is only ever a file Tallomo wrote here.
    if (!fs.isPlainFile(recordPath)) {
        if (QFileInfo(recordPath).isSymLink())
            return QStringLiteral("it is a link, not a file Tallomo wrote");
        return fs.kind(recordPath) == FileKind::Directory
                   ? QStringLiteral("it is a folder, not a file")
                   : QStringLiteral("it is not a regular file");
    }
    QByteArray bytes;
    const FsStatus s = fs.readFile(recordPath, bytes);
    return s ? QString() : s.reason;
}

QString unreadableRecordMessage(const QString& reason) {
    return QStringLiteral("%1 cannot be read (%2), so Tallomo cannot tell whether the last save "
                          "was finished. Nothing in the folder is changed until that file can be "
                          "read or is removed.")
        .arg(CommitRecordName, reason);
}

} // namespace tallomo
