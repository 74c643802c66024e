#include "loader.h"

#include "datafiles.h"
#include "platform/textformat.h"
#include "poolrules.h"
#include "valuefile.h"

#include <QDir>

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
    return DesignTitle + QStringLiteral(" (") + formatDate(season, QStringLiteral("yyyy")) +
           QStringLiteral(" Season)");
}

void loadPool(const QString& dir, PoolData& pool, LoadObserver& observer) {
    Progress progress(observer);
    pool.VersionText = QStringLiteral("Version 1.0");

    // Drivers.
    observer.loadStatus(QStringLiteral("Reading: drivers.dat"));
    if (!readDrivers(dir, pool))
        pool.DriverCount = 0;
    progress.set(5);
    markNoDriver(pool);

    // Scoring settings.
    observer.loadStatus(QStringLiteral("Reading: pool.dat"));
    if (!readPool(dir, pool)) {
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
    if (readSchedule(dir, pool)) {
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
    if (!readMembers(dir, pool)) {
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
        if (!readPredictions(dir, pool, m)) {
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
    ValueReader results(QByteArray{});
    if (ValueReader::fromFile(QDir(dir).filePath(files::Results), results)) {
        observer.loadStatus(QStringLiteral("Reading: results.dat"));
        readResults(results, pool);
    }

    progress.set(55);
    progress.set(100);
    observer.loadFinished();

    observer.loadResultsEnabled(resultsAvailable);
    observer.loadStandingsEnabled(pool.LastResultRace != -1);
    pool.StandingsBuilt = FlagFalse;
}

} // namespace tallomo
