#include "loader.h"

#include "datafiles.h"
#include "filecommit.h"
#include "filestate.h"
#include "filesystem.h"
#include "platform/textformat.h"
#include "poolrules.h"
#include "poolstate.h"
#include "valuefile.h"

#include <QDir>

#include <cerrno>
#include <cmath>

namespace tallomo {

namespace {

const QString MissingPredictionsText =
    QStringLiteral("The following member(s) do not have their predictions on file: ");

// The gauge shows the running progress while it fits; past 100 it keeps the
// last value it could show.
class Progress {
public:
    explicit Progress(LoadObserver& observer)
        : observer_(observer) {}
    void set(float value) {
        value_ = value;
        show();
    }
    void add(float step) {
        value_ += step;
        show();
    }

private:
    void show() {
        // value_ keeps its fraction and only the shown number is rounded, so small steps add up:
        // 20.33 shows as 20, 20.66 as 21.
        if (value_ <= 100.0f)
            observer_.loadGauge(static_cast<int>(std::nearbyint(value_)));
    }
    LoadObserver& observer_;
    float value_ = 0;
};

} // namespace

QString unusableFilesMessage(const QStringList& lines) {
    return QStringLiteral("These files could not be used, so Tallomo starts with their default "
                          "values:\n") +
           lines.join(QLatin1Char('\n')) +
           QStringLiteral("\nThey are left as they are. The first save that replaces one "
                          "copies it to the Backups folder first.");
}

void loadPool(const QString& dir, PoolData& pool, LoadObserver& observer) {
    // This PoolFolder lives for the call only, so the caller does not get back what the load
    // records in it, such as a switch to read-only or the unusable files. Code that needs these
    // passes its own folder to the other overload.
    PoolFolder folder(dir);
    loadPool(folder, pool, observer);
}

namespace {

// One start-up load, step by step in the order the user watches it. Each
// step reads one kind of data file and leaves its defaults where the file is
// missing or cannot be used.
class PoolLoad {
public:
    PoolLoad(PoolFolder& folder, PoolData& pool, LoadObserver& observer)
        : folder_(folder)
        , pool_(pool)
        , observer_(observer)
        , progress_(observer) {}

    // The result of readRaceSchedule is carried along because commandStates needs it twice, after
    // the member list and again at the end; PoolData itself does not record whether the file was
    // read.
    void run() {
        pool_.VersionText = QStringLiteral("Version 1.0");
        recover();
        readDriverList();
        readScoringSettings();
        const bool scheduleRead = readRaceSchedule();
        readMemberList(scheduleRead);
        readMemberPredictions();
        readRaceResults();
        finish(scheduleRead);
    }

private:
    // A save cut short is finished (or undone) before anything is read.
    void recover() {
        FileSystem& fs = folder_.fs();
        const QString& dir = folder_.dir();
        if (folder_.readOnly()) {
            if (const QString why = unreadableRecord(fs, dir); !why.isEmpty())
                observer_.loadMessage(unreadableRecordMessage(why));
            else if (commitPending(fs, dir))
                observer_.loadMessage(QStringLiteral(
                    "The last save in this folder was cut short. It is finished the next time "
                    "Tallomo opens the pool for changes; until then some files may show their "
                    "old contents."));
            return;
        }
        // Readers of the folder see it before or after, never half-way.
        const FolderLock lock(fs, dir, true, FolderLock::CommitWaitMs);
        const RecoveryOutcome recovery = recoverCommit(fs, dir);
        if (!recovery.discarded.isEmpty())
            observer_.loadMessage(
                QStringLiteral("The last save named these files, but they are not files Tallomo "
                               "wrote (a link, a device or a folder), so they were removed and "
                               "nothing was put in their place:\n") +
                recovery.discarded.join(QLatin1Char('\n')));
        // Leftovers that went are not worth a word; those that stay are named.
        if (!recovery.leftover.isEmpty())
            observer_.loadMessage(
                QStringLiteral("A save that did not finish left these temporary files in the "
                               "pool folder, and Tallomo could not remove them. They are not "
                               "part of the pool: remove them once the folder can be "
                               "written.\n") +
                recovery.leftover.join(QLatin1Char('\n')));
        if (recovery.ok)
            return;
        if (!recovery.unreadable.isEmpty()) {
            folder_.setReadOnly(true, unreadableRecordMessage(recovery.unreadable));
            observer_.loadMessage(recovery.message + QStringLiteral(" The pool opens read-only."));
            return;
        }
        folder_.setReadOnly(true, QStringLiteral("The last save could not be finished when "
                                                 "Tallomo started, so the pool is open "
                                                 "read-only."));
        observer_.loadMessage(
            recovery.message +
            QStringLiteral(" The pool opens read-only, so that nothing is overwritten. "
                           "Make sure the folder can be written, then start Tallomo "
                           "again."));
    }

    // Reads a data file's bytes into in_, or takes them from those read
    // before; a file that exists but cannot be used is noted for the
    // message at the end of the load.
    bool open(const QString& name, const FileStates& read = {}) {
        // A name found in `read` is answered without touching the disk, and a file known to be
        // absent returns false without being noted as unusable. A name that is not in the map
        // falls through to a read of its own, which yields the reason for a failure.
        if (const auto known = read.constFind(name); known != read.constEnd()) {
            if (known->exists)
                in_ = ValueReader(known->bytes);
            return known->exists;
        }
        const QString path = QDir(folder_.dir()).filePath(name);
        QByteArray bytes;
        const FsStatus s = folder_.fs().readFile(path, bytes);
        if (s) {
            in_ = ValueReader(bytes);
            return true;
        }
        // ENOENT with nothing at the path is an ordinary missing file and stays unnoted. Any other
        // error, or a path where exists still finds something, counts as unusable.
        if (s.error != ENOENT || folder_.fs().exists(path)) {
            unusable_ << name;
            unusableLines_ << QStringLiteral("%1 (%2)").arg(name, s.reason);
        }
        return false;
    }

    void readDriverList() {
        observer_.loadStatus(QStringLiteral("Reading: drivers.dat"));
        if (open(files::Drivers))
            readDrivers(in_, pool_);
        else
            pool_.DriverCount = 0;
        progress_.set(5);
        // Needed after both branches, because the place of "(none)" follows from DriverCount: it
        // is the index just behind the last driver, so 0 for an empty list.
        markNoDriver(pool_);
    }

    void readScoringSettings() {
        observer_.loadStatus(QStringLiteral("Reading: pool.dat"));
        if (open(files::Pool)) {
            readPool(in_, pool_);
            return;
        }
        // Default points fall by 10 a place: index 0 gets 100, index 1 gets 90 and index 9 gets
        // 10.
        for (size_t p = 0; p < ScoredPlaces; ++p)
            pool_.PlacePoints[p] = static_cast<qint32>(100 - 10 * p);
        pool_.HalfWayPoints = 0;
        pool_.LapLeaderPoints = 0;
        pool_.LeadLapPoints = 0;
    }

    // Whether schedule.dat was read.
    bool readRaceSchedule() {
        observer_.loadStatus(QStringLiteral("Reading: schedule.dat"));
        const QDate defaultSeason(1996, 1, 1);
        if (!pool_.SeasonDate.isValid())
            pool_.SeasonDate = defaultSeason; // kept when the file's first value is unreadable
        if (open(files::Schedule)) {
            readSchedule(in_, pool_);
            observer_.loadTitle(seasonTitle(pool_.SeasonDate));
            if (pool_.RaceCount == 0) {
                observer_.loadResultsEnabled(false);
                observer_.loadMessage(QStringLiteral("No races on schedule !"));
            }
            // True means that the file was read, even if it lists no races; RaceCount tells the
            // two cases apart.
            return true;
        }
        pool_.SeasonDate = defaultSeason;
        pool_.RaceCount = 0;
        pool_.RaceName[0].clear();
        pool_.RaceDateText[0] = QStringLiteral("01/01/1996");
        observer_.loadMessage(QStringLiteral("No schedule file available!"));
        // These switch the commands off while the remaining steps run. readMemberList and finish
        // set them again from commandStates.
        observer_.loadPicksEnabled(false);
        observer_.loadResultsEnabled(false);
        return false;
    }

    void readMemberList(bool scheduleRead) {
        observer_.loadStatus(QStringLiteral("Reading: members.dat"));
        pool_.MemberLimit = MaxMembers;
        if (open(files::Members)) {
            readMembers(in_, pool_);
        } else {
            // With no members the prediction step below has nothing to loop over, so a missing
            // member list also means that no prediction file is looked for.
            pool_.MemberCount = 0;
            pool_.DefaultMember = 0;
        }
        // The same rules give the states again whenever the schedule or the
        // member list is stored later.
        observer_.loadPicksEnabled(commandStates(pool_, scheduleRead).picks);
        progress_.set(20);
    }

    void readMemberPredictions() {
        // The prediction files are read together, in parts where the file
        // system allows; one that cannot be read is read again below, to
        // tell why.
        QStringList names;
        for (int m = 0; m < pool_.MemberCount; ++m)
            names << memberFileName(m);
        FileStates read;
        addReadableStates(folder_.fs(), folder_.dir(), names, read);
        QString missing = MissingPredictionsText;
        bool anyMissing = false;
        for (int m = 0; m < pool_.MemberCount; ++m) {
            const auto slot = static_cast<size_t>(m);
            observer_.loadStatus(QStringLiteral("Reading: ") + pool_.MemberName[slot] +
                                 QStringLiteral("'s prediction file"));
            resetPredictions(pool_, m);
            pool_.MemberFile[slot] = memberFileName(m);
            if (open(memberFileName(m), read)) {
                readPredictions(in_, pool_, m);
            } else if (!unusable_.contains(memberFileName(m))) {
                missing += QLatin1Char('\n') + pool_.MemberName[slot];
                anyMissing = true;
            }
            progress_.add(0.33f);
        }
        if (anyMissing)
            observer_.loadMessage(missing);
    }

    // An empty or unreadable file means no race has results.
    void readRaceResults() {
        // The results are emptied and the last raced index set to -1, meaning no race, before the
        // file is tried. A missing file therefore needs no branch of its own.
        resetResults(pool_);
        pool_.LastResultRace = -1;
        if (open(files::Results)) {
            observer_.loadStatus(QStringLiteral("Reading: results.dat"));
            readResults(in_, pool_);
        }
    }

    void finish(bool scheduleRead) {
        // Recorded even when the list is empty, so a folder that is loaded again does not keep the
        // names from an earlier load.
        folder_.setUnusableFiles(unusable_);
        if (!unusableLines_.isEmpty())
            observer_.loadMessage(unusableFilesMessage(unusableLines_));

        progress_.set(55);
        progress_.set(100);
        observer_.loadFinished();

        // Worked out only now because the states are taken from the whole pool, and the results
        // were read after the last call of commandStates.
        const PoolCommandStates states = commandStates(pool_, scheduleRead);
        observer_.loadResultsEnabled(states.results);
        observer_.loadStandingsEnabled(states.standings);
    }

    PoolFolder& folder_;
    PoolData& pool_;
    LoadObserver& observer_;
    Progress progress_;
    // Starts over no bytes and is replaced by each successful open. After an open that returned
    // false it still holds the previous file's reader, so a step may use it only when open
    // returned true.
    ValueReader in_{QByteArray{}};
    QStringList unusable_;
    QStringList unusableLines_;
};

} // namespace

void loadPool(PoolFolder& folder, PoolData& pool, LoadObserver& observer) {
    // The temporary PoolLoad has finished, messages included, before the signal goes out, so
    // subscribers find the pool completely loaded.
    PoolLoad(folder, pool, observer).run();
    Q_EMIT folder.announcer().poolReloaded();
}

} // namespace tallomo
