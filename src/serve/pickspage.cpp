#include "pickspage.h"

#include "compression.h"
#include "core/arrayindex.h"
#include "core/changehistory.h"
#include "core/entryrules.h"
#include "core/pickfields.h"
#include "core/poolrules.h"
#include "exchange/exports.h"
#include "pagehtml.h"
#include "picklinkmaker.h"
#include "scoring/standings.h"
#include "visibletext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

#include <cerrno>

#include <iterator>
#include <limits>

namespace tallomo {

namespace {

const QByteArray TokenPrefix = QByteArrayLiteral("/p/");
const QByteArray StandingsPrefix = QByteArrayLiteral("/s/");

const QString CarsProblem =
    QStringLiteral("The Cars In Lead Lap box takes a whole number of cars from 0 to 99.");
const QString SpeedProblem = QStringLiteral(
    "The Ave. Winning Speed box takes a speed from 0 to 999.999, with at most three decimals.");

// Compares two byte strings in time that depends only on their lengths.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    // Each differing bit is gathered in diff instead of ending the loop, so an early mismatch
    // takes as long as a late one.
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

HttpResponse page(int status, const QByteArray& body) {
    HttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

HttpResponse notFound() {
    return page(404, plainPageHtml(QStringLiteral("Not found"),
                                   QStringLiteral("There is no page at this address.")));
}

HttpResponse refusedForm() {
    return page(403, plainPageHtml(QStringLiteral("Not saved"),
                                   QStringLiteral("This form did not come from your own picks "
                                                  "page, so nothing was changed. Open your "
                                                  "link again and save from there.")));
}

// The member's own page carries the origin of its form's POST, which an
// origin check needs: a "no-referrer" page makes browsers send "Origin: null".
// Same-origin sends nothing at all to any other site.
void ownPagePolicy(HttpResponse& response) {
    response.headers.append(qMakePair(QByteArray("Referrer-Policy"), QByteArray("same-origin")));
}

// ok is false for a missing or empty field as well as for text that is no number; the result is
// then 0 and must not be used.
int formInt(const QUrlQuery& form, const QString& name, bool& ok) {
    return form.queryItemValue(name, QUrl::FullyDecoded).trimmed().toInt(&ok);
}

// Form bodies decode '+' as a blank, which QUrlQuery leaves as it is.
QUrlQuery formQuery(const QByteArray& body) {
    QByteArray text = body;
    // This has to happen before percent-decoding: a plus the member really typed arrives as "%2B",
    // is untouched here and becomes "+" only when the field is read.
    text.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(text));
}

// A stored speed as the form shows it, and the speed typed: 0..999.999, at
// most three decimals, a comma for the point.
bool parseSpeed(const QString& text, double& speed) {
    // Both halves may be empty, so an empty box and a lone point pass and count as zero. "161,5"
    // gives 161.5 and ",5" gives 0.5, while "1234" and "1.2345" are refused. speed keeps its old
    // value on refusal.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{0,3}([.,][0-9]{0,3})?$"));
    const QString t = text.trimmed();
    if (!pattern.match(t).hasMatch())
        return false;
    QString number = t;
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    if (number.isEmpty() || number == QStringLiteral("."))
        speed = 0;
    else
        speed = number.toDouble();
    return true;
}

bool parseCars(const QString& text, qint16& cars) {
    // An empty box passes and stores 0. No sign is allowed, so the result is 0 to 99 and fits the
    // 16 bits; cars is left alone on refusal.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{0,2}$"));
    const QString t = text.trimmed();
    if (!pattern.match(t).hasMatch())
        return false;
    cars = static_cast<qint16>(t.toInt());
    return true;
}

} // namespace

QByteArray picksLogLine(const PicksLogEntry& entry) {
    // `tail picks.log` in a terminal shows the names; it must never run them.
    auto field = [](const QString& text) {
        QString t = visibleText(text);
        t.replace(QLatin1Char('"'), QLatin1Char('\''));
        return QLatin1Char('"') + t + QLatin1Char('"');
    };
    return (entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(',') +
            field(entry.member) + QLatin1Char(',') + field(entry.race) + QLatin1Char(',') +
            entry.address + QStringLiteral("\r\n"))
        .toUtf8();
}

// Returns at most count entries, the newest first. No log, or one that cannot be opened, gives an
// empty list and not an error.
QList<PicksLogEntry> latestPicksLog(FileSystem& fs, const QString& dir, int count) {
    QList<PicksLogEntry> entries;
    // The log grows all season: only its end is read, whatever its size.
    const QString path = QDir(dir).filePath(files::PicksLog);
    if (fs.kind(path) != FileKind::Regular)
        return entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const qint64 tail = 64 * 1024;
    if (file.size() > tail)
        file.seek(file.size() - tail);
    // The read is limited as well as the seek, so a log that grows meanwhile does not enlarge the
    // buffer.
    const QByteArray bytes = file.read(tail);
    static const QRegularExpression line(
        QStringLiteral("^([0-9-]+ [0-9:]+),\"([^\"]*)\",\"([^\"]*)\",(.*)$"));
    const QList<QByteArray> lines = bytes.split('\n');
    // Goes backwards from the end and stops as soon as enough entries are found. The empty piece
    // after the last line break does not match the pattern and is passed over; trimmed takes off
    // the carriage return.
    for (auto it = lines.crbegin(); it != lines.crend() && entries.size() < count; ++it) {
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(it->trimmed()));
        if (!m.hasMatch())
            continue;
        PicksLogEntry entry;
        entry.time = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        entry.member = m.captured(2);
        entry.race = m.captured(3);
        entry.address = m.captured(4);
        entries << entry;
    }
    return entries;
}

PicksPage::PicksPage(PoolEditor& editor, PicksPageSettings settings, QObject* parent)
    : QObject(parent)
    , editor_(editor)
    , folder_(editor.folder())
    , pool_(editor.pool())
    , settings_(std::move(settings)) {
    if (!settings_.now)
        settings_.now = [] { return QDateTime::currentDateTime(); };
    if (!settings_.clockMs) {
        settings_.clockMs = [] {
            static QElapsedTimer monotonic;
            if (!monotonic.isValid())
                monotonic.start();
            return monotonic.elapsed();
        };
    }
    // A Members OK moves the links with their members; New Link renews one.
    // New members get their links as soon as the change that added them is
    // over (not inside it).
    connect(&folder_.announcer(), &PoolAnnouncer::membersChanged, this, [this] {
        reloadLinks();
        // Nobody waits for this outcome: should the links not be stored, the
        // new members stay without one until the page is prepared again.
        QTimer::singleShot(0, this, [this] { (void)prepare(); });
    });
    connect(&folder_.announcer(), &PoolAnnouncer::linksChanged, this, &PicksPage::reloadLinks);
    connect(&folder_.announcer(), &PoolAnnouncer::poolReloaded, this, &PicksPage::reloadLinks);
    // The shared parts are made from the drivers' names, the schedule and
    // the close time: a stored change of the first two, or a pool read
    // again, drops them. (Picks, results, members and points are read from
    // the pool on every view.)
    for (auto changed : {&PoolAnnouncer::driversChanged, &PoolAnnouncer::scheduleChanged,
                         &PoolAnnouncer::poolReloaded})
        connect(&folder_.announcer(), changed, this, [this] { parts_.clear(); });
    // The standings are made from everything but the links, and from the
    // picks of raced races only: a member's save (always of an open race,
    // never raced) leaves them as they are, so the page after it does not
    // compute the whole season again.
    for (auto changed : {&PoolAnnouncer::driversChanged, &PoolAnnouncer::scheduleChanged,
                         &PoolAnnouncer::membersChanged, &PoolAnnouncer::scoringChanged,
                         &PoolAnnouncer::poolReloaded})
        connect(&folder_.announcer(), changed, this, [this] { standings_.invalidate(); });
    connect(&folder_.announcer(), &PoolAnnouncer::resultsChanged, this,
            [this] { standings_.invalidate(); });
    connect(&folder_.announcer(), &PoolAnnouncer::picksChanged, this,
            [this](int, const QVector<int>& races) {
                for (const int race : races) {
                    if (race <= pool_.LastResultRace)
                        standings_.invalidate();
                }
            });
    reloadLinks();
}

ChangeOutcome PicksPage::prepare() {
    PickLinks links;
    ChangeOutcome out = ensurePickLinks(folder_, pool_, links);
    setLinks(links);
    return out;
}

void PicksPage::reloadLinks() {
    PickLinks links;
    loadPickLinks(folder_.fs(), folder_.dir(), links);
    setLinks(links);
}

void PicksPage::setLinks(const PickLinks& links) {
    links_ = links;
    tokenBytes_.clear();
    for (int m = 0; m < links_.count; ++m)
        tokenBytes_.push_back(links_.token[at(m)].toLatin1());
    officeToken_ = links_.officeToken.toLatin1();
}

void PicksPage::freshStandings() const {
    // Every change announced clears the table: what was made from it is made
    // again, once, by the next view that needs it.
    if (!isTrue(standings_.StandingsBuilt)) {
        BuildStandings(pool_, standings_);
        parts_.clearStandings();
        officeHtml_.clear();
    }
}

HttpResponse PicksPage::officePage() const {
    freshStandings();
    if (officeHtml_.isEmpty()) {
        const int last = std::min<int>(pool_.LastResultRace, raceSpan(pool_) - 1);
        officeHtml_ = last >= 0 ? standingsHtml(pool_, standings_, last)
                                : plainPageHtml(QStringLiteral("Standings"),
                                                QStringLiteral("No race has results yet."));
    }
    return page(200, officeHtml_);
}

QDateTime PicksPage::now() const {
    return settings_.now();
}

const PageParts& PicksPage::parts() const {
    parts_.update(pool_, settings_.closeTime);
    return parts_;
}

qint64 PicksPage::momentMs(const QDateTime& t) {
    // An invalid moment comes before every close moment, as QDateTime orders them.
    return t.isValid() ? t.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

QList<QPair<QByteArray, QByteArray>> PicksPage::commonHeaders() {
    // The office standings page is the HTML export's own page, with its style sheet.
    static const QByteArray standingsStyle =
        "'sha256-" +
        QCryptographicHash::hash(standingsHtmlStyle().toUtf8(), QCryptographicHash::Sha256)
            .toBase64() +
        "'";
    return {{"Content-Security-Policy", "default-src 'none'; style-src " + pageStyleHash() + ' ' +
                                            standingsStyle +
                                            "; form-action 'self'; frame-ancestors 'none'; "
                                            "base-uri 'none'"},
            {"Referrer-Policy", "no-referrer"},
            {"Cache-Control", "no-store"},
            {"X-Content-Type-Options", "nosniff"},
            {"X-Frame-Options", "DENY"}};
}

int PicksPage::memberOfToken(const QByteArray& token) const {
    // Every member's token is compared to the end, so the time taken says
    // nothing about which token came close.
    // (A link counts while the name beside it is still the member's, as
    // PickLinks::tokenOf has it.)
    int found = -1;
    const int held = std::min(static_cast<int>(tokenBytes_.size()), memberSpan(pool_));
    for (int m = 0; m < held; ++m) {
        const QByteArray& mine = tokenBytes_[static_cast<size_t>(m)];
        if (!mine.isEmpty() && links_.name[at(m)] == pool_.MemberName[at(m)] &&
            sameBytes(mine, token) && found < 0)
            found = m;
    }
    return found;
}

// Tells whether an address is blocked, and forgets its entry once the minute is over. The minute
// runs from the first failure counted, not the last: with since at 5000, the entry still counts at
// 64999 and is gone at 65000.
bool PicksPage::limited(const QString& address) {
    auto it = failures_.find(address);
    if (it == failures_.end())
        return false;
    if (settings_.clockMs() - it->since >= 60 * 1000) {
        failures_.erase(it);
        return false;
    }
    return it->count > FailedTokensPerMinute;
}

void PicksPage::countFailure(const QString& address) {
    const qint64 t = settings_.clockMs();
    // Forget, oldest first, the addresses whose minute is over, and when the
    // table is full the oldest of all: each entry is looked at once, never
    // the whole table per failure.
    while (!failureOrder_.empty() && (t - failureOrder_.front().second >= 60 * 1000 ||
                                      failures_.size() >= MaxFailingAddresses)) {
        const auto [oldest, since] = failureOrder_.front();
        failureOrder_.pop_front();
        const auto it = failures_.find(oldest);
        if (it != failures_.end() && it->since == since)
            failures_.erase(it);
    }
    Failures& f = failures_[address];
    if (f.count == 0 || t - f.since >= 60 * 1000) {
        f = Failures{t, 0};
        failureOrder_.emplace_back(address, t);
    }
    ++f.count;
}

bool PicksPage::tooManySaves(int member) {
    // The member's saves of the last minute, at most the allowed number kept.
    QList<qint64>& times = recentSaves_[member];
    const qint64 t = settings_.clockMs();
    while (!times.isEmpty() && t - times.first() >= 60 * 1000)
        times.removeFirst();
    while (times.size() > SavesPerMemberPerMinute)
        times.removeFirst();
    return times.size() >= SavesPerMemberPerMinute;
}

// An HMAC of the token under the stored form key, so it can be computed again at the POST without
// remembering which forms were handed out. Renewing the link or replacing the key makes earlier
// forms invalid.
QByteArray PicksPage::formValue(const QByteArray& token) const {
    return QMessageAuthenticationCode::hash(token, links_.formKey.toLatin1(),
                                            QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Accepts a POST only if the browser says it came from this same host and port. The scheme comes
// from the settings, because the Host header does not carry it.
bool PicksPage::sameOrigin(const HttpRequest& request) const {
    const QByteArray host = request.header("host");
    if (host.isEmpty())
        return false;
    const QByteArray own = (settings_.https ? "https://" : "http://") + host;
    const QByteArray origin = request.header("origin");
    // If an Origin is there it alone decides; "null" is refused without a look at Referer.
    if (!origin.isNull())
        return origin == own;
    // A browser that sends no Origin names the page in Referer.
    const QByteArray referer = request.header("referer");
    return !referer.isNull() && referer.startsWith(own + "/");
}

HttpResponse PicksPage::handle(const HttpRequest& request) {
    return compressedFor(request, answer(request));
}

HttpResponse PicksPage::answer(const HttpRequest& request) {
    if (limited(request.remoteAddress))
        return page(429, plainPageHtml(QStringLiteral("Too many tries"),
                                       QStringLiteral("Too many wrong links came from this "
                                                      "address. Wait a minute and try again.")));
    if (request.path == "/" && request.method == "GET")
        return page(200, plainPageHtml(QStringLiteral("Tallomo picks page"),
                                       QStringLiteral("Open the personal link you were given "
                                                      "to enter your picks.")));
    if (request.path.startsWith(StandingsPrefix) && request.method == "GET") {
        if (sameBytes(officeToken_, request.path.mid(StandingsPrefix.size())) &&
            !officeToken_.isEmpty())
            return officePage();
    } else if (!request.path.startsWith(TokenPrefix) ||
               (request.method != "GET" && request.method != "POST")) {
        return notFound();
    }
    const QByteArray token = request.path.mid(TokenPrefix.size());
    const int member = request.path.startsWith(TokenPrefix) ? memberOfToken(token) : -1;
    if (member < 0) {
        countFailure(request.remoteAddress);
        if (limited(request.remoteAddress))
            return page(429, plainPageHtml(QStringLiteral("Too many tries"),
                                           QStringLiteral("Too many wrong links came from this "
                                                          "address. Wait a minute and try "
                                                          "again.")));
        return notFound();
    }
    if (request.method == "POST")
        return post(request, member, token);

    MemberPageView view;
    const QUrlQuery query(QString::fromLatin1(request.query));
    bool ok = false;
    const int asked = query.queryItemValue(QStringLiteral("race")).toInt(&ok) - 1;
    view.race = ok && asked >= 0 && asked < raceSpan(pool_)
                    ? asked
                    : parts().nextOpen(pool_, momentMs(now()));
    return memberPage(member, token, view, 200);
}

HttpResponse PicksPage::memberPage(int member, const QByteArray& token, MemberPageView& view,
                                   int status) const {
    view.member = pool_.MemberName[at(member)];
    view.memberIndex = member;
    view.token = QString::fromLatin1(token);
    view.formValue = formValue(token);
    const PageParts& shared = parts();
    const qint64 t = momentMs(now());
    view.raceStates.clear();
    for (int r = 0; r < raceSpan(pool_); ++r)
        view.raceStates.push_back(r <= pool_.LastResultRace  ? RaceState::Raced
                                  : shared.open(pool_, r, t) ? RaceState::Open
                                                             : RaceState::Closed);
    if (view.race >= 0) {
        const RacePart& race = shared.races()[static_cast<size_t>(view.race)];
        view.open = shared.open(pool_, view.race, t);
        view.listValue = race.listValue;
        const bool raced = view.race <= pool_.LastResultRace;
        // Every member's picks only once nobody can change them: after the
        // close moment, or once the race has results. A closed race whose
        // date cannot be read may not have been run yet: its picks stay private.
        view.everyonesPicks =
            settings_.showPicks && !view.open && (raced || (race.closeMs && t >= *race.closeMs));
        if (view.open && race.closeMs)
            view.closeLine = closesText(QDateTime::fromMSecsSinceEpoch(*race.closeMs), now());
        if (!view.open) {
            const QString& name = pool_.RaceName[at(view.race)];
            if (race.closeMs)
                view.closedText =
                    QStringLiteral("Picks for %1 closed at %2.").arg(name, race.closeText);
            else if (view.race <= pool_.LastResultRace)
                view.closedText =
                    QStringLiteral("Picks for %1 are closed: the race has results.").arg(name);
            else
                view.closedText = QStringLiteral("Picks for %1 are closed: its date cannot be "
                                                 "read. The organiser can correct it.")
                                      .arg(name);
            view.form = formOf(predictionOf(pool_, view.race, member));
        } else if (view.problems.isEmpty()) {
            view.form = formOf(predictionOf(pool_, view.race, member));
        }
    }
    freshStandings();
    HttpResponse response =
        page(status, memberPageHtml(pool_, view, shared, parts_.standings(pool_, standings_)));
    ownPagePolicy(response);
    return response;
}

HttpResponse PicksPage::post(const HttpRequest& request, int member, const QByteArray& token) {
    const QUrlQuery form = formQuery(request.body);
    if (!sameOrigin(request) ||
        !sameBytes(form.queryItemValue(QStringLiteral("form")).toLatin1(), formValue(token)))
        return refusedForm();
    if (tooManySaves(member))
        return page(429, plainPageHtml(QStringLiteral("Too many saves"),
                                       QStringLiteral("Your picks were saved %1 times in the last "
                                                      "minute. Wait a minute and save again.")
                                           .arg(SavesPerMemberPerMinute)));
    bool ok = false;
    MemberPageView view;
    const int race = formInt(form, QStringLiteral("race"), ok) - 1;
    if (!ok || race < 0 || race >= raceSpan(pool_))
        return refusedForm();
    view.race = race;
    if (!parts().open(pool_, race, momentMs(now())))
        return memberPage(member, token, view, 409);

    // What the member typed, kept for the answer whatever happens.
    RaceEntry entry = predictionOf(pool_, race, member);
    view.form = formOf(entry);
    const int none = driverSpan(pool_);
    auto driverField = [&](const QString& name, const QString& caption, QString& shown,
                           qint16& target) {
        shown = form.queryItemValue(name, QUrl::FullyDecoded).trimmed();
        bool fine = false;
        const int d = shown.toInt(&fine);
        if (!fine || d < 0 || d > none) {
            view.problems << QStringLiteral("%1: choose a driver from the list.").arg(caption);
            return;
        }
        target = static_cast<qint16>(d);
    };
    for (int p = 0; p < ScoredPlaces; ++p) {
        if (pool_.PlacePoints[at(p)] != 0)
            driverField(QStringLiteral("p%1").arg(p + 1), placeOrdinal(p), view.form.places[at(p)],
                        entry.places[at(p)]);
    }
    if (pool_.HalfWayPoints != 0)
        driverField(QStringLiteral("halfway"), pickCategory(PickCategory::HalfWay).caption,
                    view.form.halfWay, entry.halfWay);
    if (pool_.LapLeaderPoints != 0)
        driverField(QStringLiteral("lapleader"), pickCategory(PickCategory::LapLeader).caption,
                    view.form.lapLeader, entry.lapLeader);
    if (pool_.LeadLapPoints != 0) {
        view.form.cars = form.queryItemValue(QStringLiteral("cars"), QUrl::FullyDecoded);
        if (!parseCars(view.form.cars, entry.leadLap))
            view.problems << CarsProblem;
    }
    view.form.speed = form.queryItemValue(QStringLiteral("speed"), QUrl::FullyDecoded);
    if (!parseSpeed(view.form.speed, entry.speed))
        view.problems << SpeedProblem;
    // What every way into the pool asks of a member's picks: complete, and
    // each driver in one place (the member can put it right at once).
    if (view.problems.isEmpty())
        view.problems << judgeEntry(pool_, entry, EntryPath::MemberPicks).refusals;
    if (form.queryItemValue(QStringLiteral("list")).toLatin1() !=
        parts().races()[static_cast<size_t>(race)].listValue) {
        view.problems = QStringList{QStringLiteral(
            "The driver list or the schedule changed while you were picking. Your stored "
            "picks are shown again; please pick and save once more.")};
        view.form = formOf(predictionOf(pool_, race, member));
        return memberPage(member, token, view, 409);
    }
    if (!view.problems.isEmpty())
        return memberPage(member, token, view, 422);

    SeasonEntries season = picksOf(pool_, member);
    season[at(race)] = entry;
    // The Edit menu and the history name where these picks came from.
    const ChangeSource source(editor_.folder().history(), QStringLiteral("picks page"));
    const ChangeOutcome out = editor_.savePredictions(member, season);
    if (!out) {
        view.problems << out.message;
        return memberPage(member, token, view, 503);
    }
    recentSaves_[member].append(settings_.clockMs());
    const QDateTime t = now();
    const QString clock = t.toString(QStringLiteral("HH:mm:ss"));
    view.notice =
        out.diskProblem.isEmpty()
            ? QStringLiteral("Your picks for %1 are saved. (%2)")
                  .arg(pool_.RaceName[at(race)], clock)
            : QStringLiteral("Your picks are saved, but %1 (%2)").arg(out.diskProblem, clock);
    view.form = formOf(predictionOf(pool_, race, member));
    const PicksLogEntry logged{t, pool_.MemberName[at(member)], pool_.RaceName[at(race)],
                               request.remoteAddress};
    logSave(logged);
    Q_EMIT saved(logged);
    return memberPage(member, token, view, 200);
}

void PicksPage::logSave(const PicksLogEntry& entry) {
    // The log is an account of the saves, not pool data: a failure to write
    // it leaves the save stored.
    FileSystem& fs = folder_.fs();
    const QString path = QDir(folder_.dir()).filePath(files::PicksLog);
    // A full log becomes the one older copy, so the two never pass twice the bound.
    if (fs.kind(path) == FileKind::Regular && QFileInfo(path).size() >= MaxPicksLogBytes)
        fs.rename(path, path + QStringLiteral(".1"));
    // A failure is told to whoever runs the page.
    int fd = -1;
    FsStatus s = fs.openForAppend(path, fd);
    if (!s && s.error == ENOENT)
        s = fs.openForWrite(path, fd);
    if (s) {
        s = fs.write(fd, picksLogLine(entry));
        const FsStatus closed = fs.close(fd);
        if (s)
            s = closed;
    }
    if (!s)
        Q_EMIT logFailed(QStringLiteral("Could not write %1: %2. The picks of %3 are saved all "
                                        "the same.")
                             .arg(files::PicksLog, s.reason, entry.member));
}

} // namespace tallomo
