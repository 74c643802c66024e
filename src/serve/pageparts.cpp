/*
 * Keeps the page pieces that are the same for every member, so they are built once and not per
 * request. update() compares the copied names, dates and close time with the pool and rebuilds the
 * race and driver parts on a difference; it has to run before open() and nextOpen(), which read
 * those parts. standings() is cached separately and follows the StandingsBuilt flag of the table
 * instead of comparing the pool.
 */
#include "pageparts.h"

#include "core/arrayindex.h"
#include "core/poolrules.h"
#include "pickwindow.h"
#include "platform/textformat.h"
#include "scoring/standings.h"

#include <QCryptographicHash>

#include <algorithm>

namespace tallomo {

namespace {

QByteArray escaped(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

// Names the driver list and the race a form was made for, so a form made
// before the drivers or the schedule changed cannot store the wrong names.
QByteArray listValueOf(const QStringList& drivers, const QString& race) {
    // The line break after each name keeps the borders apart: "Al", "Bo" and "AlBo" hash
    // differently. The first 12 bytes of the hash give 16 Base64 characters without padding, fit
    // for a form field as they are.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& name : drivers)
        hash.addData((name + QLatin1Char('\n')).toUtf8());
    hash.addData(race.toUtf8());
    return hash.result().left(12).toBase64(QByteArray::Base64UrlEncoding);
}

} // namespace

const StandingsPart& PageParts::standings(const PoolData& pool, StandingsCache& table) {
    // While the flag stays true the kept copy is returned without a look at the pool, so a change
    // to results or member names shows only once the flag is cleared. The returned reference is
    // overwritten by the next rebuild.
    if (standingsMade_ && isTrue(table.StandingsBuilt))
        return standings_;
    standingsMade_ = false;
    BuildStandings(pool, table);
    StandingsPart part;
    const int members = memberSpan(pool);
    // Capped to the schedule: with 5 races, a LastResultRace of 7 gives 4. A negative value means
    // nothing is raced and leaves the table empty.
    part.lastRaced = std::min<int>(pool.LastResultRace, raceSpan(pool) - 1);
    for (int r = 0; r <= part.lastRaced; ++r) {
        std::vector<int> place(static_cast<size_t>(members), -1);
        std::vector<int> points(static_cast<size_t>(members), 0);
        for (int k = 0; k < members; ++k) {
            const StandingRow& row = table.StandingTable[at(r)][at(k)];
            // Turns the table round, from row to member: if row 0 holds member 2, place[2] becomes
            // 0. A row with a number outside the members is skipped, and a member without a row
            // keeps -1.
            if (row.Member >= 0 && row.Member < members) {
                place[static_cast<size_t>(row.Member)] = k;
                points[static_cast<size_t>(row.Member)] = row.RacePoints;
            }
        }
        part.place.push_back(std::move(place));
        part.racePoints.push_back(std::move(points));
    }
    part.totalText.assign(static_cast<size_t>(members), QStringLiteral("0"));
    if (part.lastRaced >= 0) {
        QByteArray& html = part.tableHtml;
        html += "<table class=\"standings\"><caption>Standings after <bdi>" +
                escaped(pool.RaceName[at(part.lastRaced)]) +
                "</bdi></caption><thead><tr><th scope=\"col\">Place</th><th "
                "scope=\"col\">Member</th><th scope=\"col\">Race points</th><th "
                "scope=\"col\">Total</th></tr></thead><tbody>";
        for (int k = 0; k < members; ++k) {
            const StandingRow& row = table.StandingTable[at(part.lastRaced)][at(k)];
            const bool known = row.Member >= 0 && row.Member < members;
            const QString total = formatNumber(row.TotalPoints, QStringLiteral("####0"));
            if (known)
                part.totalText[static_cast<size_t>(row.Member)] = total;
            html += "<tr";
            // Marks the spot between "tr" and its closing bracket, where a page adds the
            // attributes of the reader's own row. Rows without a known member get an entry too, so
            // index k here matches k in place.
            part.rowMarkAt.push_back(static_cast<int>(html.size()));
            html += "><td>" + QByteArray::number(k + 1) + "</td><td><bdi>" +
                    (known ? escaped(pool.MemberName[at(row.Member)]) : QByteArray()) +
                    "</bdi></td><td>" + QByteArray::number(row.RacePoints) + "</td><td>" +
                    total.toUtf8() + "</td></tr>";
        }
        html += "</tbody></table>";
    }
    standings_ = std::move(part);
    standingsMade_ = true;
    return standings_;
}

bool PageParts::current(const PoolData& pool, const QTime& closeTime) const {
    // The sizes are compared first, so the loops below stay within the pool's current drivers and
    // races.
    if (!made_ || closeTime != closeTime_ || driverNames_.size() != driverSpan(pool) + 1 ||
        raceNames_.size() != raceSpan(pool))
        return false;
    for (int d = 0; d < driverNames_.size(); ++d) {
        if (driverNames_[d] != pool.DriverName[at(d)])
            return false;
    }
    for (int r = 0; r < raceNames_.size(); ++r) {
        if (raceNames_[r] != pool.RaceName[at(r)] || raceDates_[r] != pool.RaceDateText[at(r)])
            return false;
    }
    return true;
}

void PageParts::update(const PoolData& pool, const QTime& closeTime) {
    if (!current(pool, closeTime))
        make(pool, closeTime);
}

bool PageParts::open(const PoolData& pool, int race, qint64 nowMs) const {
    if (race < 0 || race >= static_cast<int>(races_.size()) || race <= pool.LastResultRace)
        return false;
    const std::optional<qint64>& close = races_[static_cast<size_t>(race)].closeMs;
    // A race without a close moment counts as not open. The close itself is already too late: with
    // a close of 1000, 999 is open and 1000 is not.
    return close && nowMs < *close;
}

// Takes the first open race in schedule order, not the one that closes soonest; -1 when none is
// open.
int PageParts::nextOpen(const PoolData& pool, qint64 nowMs) const {
    for (int r = 0; r < static_cast<int>(races_.size()); ++r) {
        if (open(pool, r, nowMs))
            return r;
    }
    return -1;
}

void PageParts::make(const PoolData& pool, const QTime& closeTime) {
    closeTime_ = closeTime;
    driverNames_.clear();
    // Copies one entry beyond the selectable drivers, which is why current() expects driverSpan +
    // 1 names.
    for (int d = 0; d <= driverSpan(pool); ++d)
        driverNames_ << pool.DriverName[at(d)];
    raceNames_.clear();
    raceDates_.clear();
    races_.clear();
    for (int r = 0; r < raceSpan(pool); ++r) {
        raceNames_ << pool.RaceName[at(r)];
        raceDates_ << pool.RaceDateText[at(r)];
        RacePart part;
        const std::optional<QDateTime> close = closeMoment(pool, r, closeTime);
        if (close) {
            part.closeMs = close->toMSecsSinceEpoch();
            part.closeText = momentText(*close);
            part.openHtml = escaped(QStringLiteral("(open until %1)").arg(part.closeText));
        } else {
            part.openHtml = escaped(QStringLiteral("(open)"));
        }
        part.nameHtml = escaped(pool.RaceName[at(r)]);
        part.dateHtml = escaped(pool.RaceDateText[at(r)]);
        // Needs driverNames_ complete, so the names are copied before this loop.
        part.listValue = listValueOf(driverNames_, pool.RaceName[at(r)]);
        races_.push_back(std::move(part));
    }

    // "(none)" first, so a list not yet chosen reads as no pick.
    const int none = driverSpan(pool);
    options_.clear();
    // Indexed by option value, not by position: "(none)" is written first but its offset is stored
    // last. With 3 drivers its value is 3 and valueEnds_[3] is 17, the length of the opening tag
    // up to the quote after the 3.
    valueEnds_.assign(static_cast<size_t>(none) + 1, 0);
    auto option = [this](int value, const QByteArray& text) {
        options_ += "<option value=\"" + QByteArray::number(value) + '"';
        valueEnds_[static_cast<size_t>(value)] = static_cast<int>(options_.size());
        options_ += '>' + text + "</option>";
    };
    option(none, QByteArrayLiteral("(none)"));
    for (int d = 0; d < none; ++d)
        option(d, escaped(pool.DriverName[at(d)]));
    // Set last, so current() does not accept parts whose first build was cut short.
    made_ = true;
}

} // namespace tallomo
