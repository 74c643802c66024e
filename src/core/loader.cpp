#include "loader.h"

#include "datafiles.h"
#include "filecommit.h"
#include "filesystem.h"
#include "platform/textformat.h"
#include "poolrules.h"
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
        if (value_ <= 100.0f)
            observer_.loadGauge(static_cast<int>(std::nearbyint(value_)));
    }
    LoadObserver& observer_;
    float value_ = 0;
};

} // namespace

QString seasonTitle(const QDate& season) {
    return DefaultTitle + QStringLiteral(" (") + formatDate(season, QStringLiteral("yyyy")) +
           QStringLiteral(" Season)");
}

QString unusableFilesMessage(const QStringList& lines) {
    return QStringLiteral("These files could not be used, so Tallomo starts with their default "
                          "values:\n") +
           lines.join(QLatin1Char('\n')) +
           QStringLiteral("\nThey are left as they are. The first save that replaces one "
                          "copies it to the Backups folder first.");
}

void loadPool(const QString& dir, PoolData& pool, LoadObserver& observer) {
    PoolFolder folder(dir);
    loadPool(folder, pool, observer);
}

void loadPool(PoolFolder& folder, PoolData& pool, LoadObserver& observer) {
    const QString& dir = folder.dir();
    FileSystem& fs = folder.fs();
    Progress progress(observer);
    pool.VersionText = QStringLiteral("Version 1.0");

    // A save cut short is finished (or undone) before anything is read.
    if (!folder.readOnly()) {
        const RecoveryOutcome recovery = recoverCommit(fs, dir);
        if (!recovery.ok) {
            folder.setReadOnly(true);
            observer.loadMessage(recovery.message +
                                 QStringLiteral(" The pool opens read-only, so that nothing is "
                                                "overwritten. Make sure the folder can be "
                                                "written, then start Tallomo again."));
        }
    } else if (commitPending(fs, dir)) {
        observer.loadMessage(QStringLiteral(
            "The last save in this folder was cut short. It is finished the next time Tallomo "
            "opens the pool for changes; until then some files may show their old contents."));
    }

    // Reads a data file's bytes; one that exists but cannot be used is noted.
    QStringList unusable;
    QStringList unusableLines;
    auto open = [&](const QString& name, ValueReader& in) {
        const QString path = QDir(dir).filePath(name);
        QByteArray bytes;
        const FsStatus s = fs.readFile(path, bytes);
        if (s) {
            in = ValueReader(bytes);
            return true;
        }
        if (s.error != ENOENT || fs.exists(path)) {
            unusable << name;
            unusableLines << QStringLiteral("%1 (%2)").arg(name, s.reason);
        }
        return false;
    };
    ValueReader in(QByteArray{});

    // Drivers.
    observer.loadStatus(QStringLiteral("Reading: drivers.dat"));
    if (open(files::Drivers, in))
        readDrivers(in, pool);
    else
        pool.DriverCount = 0;
    progress.set(5);
    markNoDriver(pool);

    // Scoring settings.
    observer.loadStatus(QStringLiteral("Reading: pool.dat"));
    if (open(files::Pool, in)) {
        readPool(in, pool);
    } else {
        for (size_t p = 0; p < ScoredPlaces; ++p)
            pool.PlacePoints[p] = static_cast<qint32>(100 - 10 * p);
        pool.HalfWayPoints = 0;
        pool.LapLeaderPoints = 0;
        pool.LeadLapPoints = 0;
    }

    // Schedule.
    observer.loadStatus(QStringLiteral("Reading: schedule.dat"));
    bool resultsAvailable = true;
    const QDate defaultSeason(1996, 1, 1);
    if (!pool.SeasonDate.isValid())
        pool.SeasonDate = defaultSeason; // kept when the file's first value is unreadable
    if (open(files::Schedule, in)) {
        readSchedule(in, pool);
        observer.loadTitle(seasonTitle(pool.SeasonDate));
        if (pool.RaceCount == 0) {
            resultsAvailable = false;
            observer.loadResultsEnabled(false);
            observer.loadMessage(QStringLiteral("No races on schedule !"));
        }
    } else {
        pool.SeasonDate = defaultSeason;
        pool.RaceCount = 0;
        pool.RaceName[0].clear();
        pool.RaceDateText[0] = QStringLiteral("01/01/1996");
        resultsAvailable = false;
        observer.loadMessage(QStringLiteral("No schedule file available!"));
        observer.loadPicksEnabled(false);
        observer.loadResultsEnabled(false);
    }

    // Members.
    observer.loadStatus(QStringLiteral("Reading: members.dat"));
    pool.MemberLimit = MaxMembers;
    if (open(files::Members, in)) {
        readMembers(in, pool);
    } else {
        pool.MemberCount = 0;
        pool.DefaultMember = 0;
    }
    observer.loadPicksEnabled(pool.MemberCount > 0 && pool.RaceCount > 0);
    progress.set(20);

    // Predictions.
    QString missing = MissingPredictionsText;
    bool anyMissing = false;
    for (int m = 0; m < pool.MemberCount; ++m) {
        const auto slot = static_cast<size_t>(m);
        observer.loadStatus(QStringLiteral("Reading: ") + pool.MemberName[slot] +
                            QStringLiteral("'s prediction file"));
        resetPredictions(pool, m);
        pool.MemberFile[slot] = memberFileName(m);
        if (open(memberFileName(m), in)) {
            readPredictions(in, pool, m);
        } else if (!unusable.contains(memberFileName(m))) {
            missing += QLatin1Char('\n') + pool.MemberName[slot];
            anyMissing = true;
        }
        progress.add(0.33f);
    }
    if (anyMissing)
        observer.loadMessage(missing);

    // Results. An empty or unreadable file means no race has results.
    resetResults(pool);
    pool.LastResultRace = -1;
    if (open(files::Results, in)) {
        observer.loadStatus(QStringLiteral("Reading: results.dat"));
        readResults(in, pool);
    }
    folder.setUnusableFiles(unusable);
    if (!unusableLines.isEmpty())
        observer.loadMessage(unusableFilesMessage(unusableLines));

    progress.set(55);
    progress.set(100);
    observer.loadFinished();

    observer.loadResultsEnabled(resultsAvailable);
    observer.loadStandingsEnabled(pool.LastResultRace != -1);
    pool.StandingsBuilt = FlagFalse;
}

} // namespace tallomo
