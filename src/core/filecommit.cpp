#include "filecommit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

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

// Runs the recorded renames and removals; every step can be repeated.
FsStatus rollForward(FileSystem& fs, const QDir& dir, const CommitRecord& record, QString& failed,
                     QStringList* discarded = nullptr) {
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
    auto restore = [&](const QString& name, bool existed) {
        const QString target = dir.filePath(name);
        const QString staged = dir.filePath(name + NewSuffix);
        const QString old = dir.filePath(name + OldSuffix);
        FsStatus s;
        if (fs.exists(staged)) {
            s = fs.remove(staged); // never renamed: the file is as it was
        } else if (fs.exists(old)) {
            if (refuseNotPlain(fs, old, name + OldSuffix, discarded, failed, s))
                return s;
            s = fs.rename(old, target);
        } else if (!existed && fs.exists(target)) {
            s = fs.remove(target);
        }
        if (!s)
            failed = name;
        return s;
    };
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

// Removes every temporary and old file left in the folder.
void discardLeftovers(FileSystem& fs, const QDir& dir) {
    const QStringList names = fs.entries(dir.path());
    for (const QString& name : names) {
        if (name.endsWith(NewSuffix) || name.endsWith(OldSuffix))
            fs.remove(dir.filePath(name));
    }
}

} // namespace

QByteArray commitRecordBytes(const CommitRecord& record) {
    QByteArray out = RecordHeader + '\n';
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
    , dir_(dir) {}

QString FileCommit::path(const QString& name) const {
    return QDir(dir_).filePath(name);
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
    const QString old = path(name + OldSuffix);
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
        if (fs_.exists(path(name + OldSuffix)))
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
        FsStatus back = existed ? fs_.rename(old, target) : fs_.remove(target);
        if (back)
            back = fs_.syncDir(dir_);
        if (!back)
            failure.onDisk = QStringLiteral("The new %1 is in place, but it may not survive "
                                            "a power cut.")
                                 .arg(p.name);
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
    CommitRecord record_;
    QStringList staged_; // names with a temporary or old file to discard on failure
    QStringList olds_;   // names whose file keeps a second name until the end
};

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
    for (const Move& m : commit_.moves_) {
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
    for (const CommitRecord::Put& p : record_.puts) {
        if (p.existed)
            olds_ << p.name;
    }
    olds_ << record_.removes;
    for (const QString& name : olds_) {
        if (!staged_.contains(name))
            staged_ << name;
        if (fs_.exists(path(name + OldSuffix)))
            fs_.remove(path(name + OldSuffix));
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
        return fail(more > 0 ? QStringLiteral("%1 (and %2 more files)").arg(name).arg(more) : name,
                    s);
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
    return rollForward(fs_, folder_, record_, failed);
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
    for (const QString& name : olds_)
        fs_.remove(path(name + OldSuffix));
    fs_.remove(path(CommitRecordName));
    fs_.syncDir(dir_);
}

WriteStatus FileCommit::commit() {
    if (isEmpty() && !fs_.exists(path(CommitRecordName)))
        return {};
    // The folder is opened (and locked) before anything is written.
    const FolderLock lock(fs_, dir_, true, FolderLock::CommitWaitMs);
    if (!lock)
        return WriteStatus::failure(touchedNames().value(0, QDir(dir_).dirName()),
                                    lock.status().reason);
    return commitLocked(lock);
}

WriteStatus FileCommit::commitLocked(const FolderLock& lock) {
    // An earlier commit that did not finish is finished first, so that its
    // record and temporary names are free.
    if (fs_.exists(path(CommitRecordName))) {
        const RecoveryOutcome earlier = recoverCommit(fs_, dir_);
        if (!earlier.ok)
            return WriteStatus::failure(CommitRecordName, earlier.message);
    }
    if (isEmpty())
        return {};
    if (moves_.isEmpty() && removes_.isEmpty() && puts_.size() == 1)
        return commitSingle();

    Run run(*this, lock.fd());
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
                                       : rollForward(fs, dir, record, failed, &outcome.discarded);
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
    discardLeftovers(fs, dir);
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
