#pragma once

// The picks page: what a member's browser gets for each request.
//
// GET /s/TOKEN, with the office's own token, shows the standings and the
// season chart as the HTML export makes them, and no form.
// GET /p/TOKEN[?race=N] shows the member's place and the pool's standings
// as of the latest raced race, then race N (default: the next open race):
// a form with the member's stored picks while it is open; once its picks
// have closed, the member's picks read-only, its results when it has them,
// and (unless the organiser turned it off) every member's picks, matches
// marked. Every member's picks of a race are never shown while it is open,
// nor for a closed race whose close moment cannot be read, until it has
// results. POST
// /p/TOKEN stores the form's picks for one open race through the change
// module (one commit, announced to every window) and logs it. Any other
// path, and any token that is not a member's, gets the same 404 page; more
// than 20 failed tokens a minute from one address get 429 for the rest of
// that minute. A POST must carry the form's anti-forgery value (a keyed
// hash of the token) and come from the page's own origin. A member's saves
// are limited to 10 a minute; the log keeps its names escaped and is kept to
// two files of 2 MB.

#include "core/picklinks.h"
#include "core/poolchanges.h"
#include "core/pooleditor.h"
#include "httpserver.h"
#include "pagehtml.h"
#include "pageparts.h"
#include "pickwindow.h"
#include "scoring/standingscache.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTime>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace tallomo {

struct PicksPageSettings {
    QTime closeTime = DefaultCloseTime;
    bool https = false;
    // Whether every member's picks of a race are shown once its picks close.
    bool showPicks = true;
    // The wall clock for close times and the log; the monotonic clock (ms)
    // for the failed-token counts. Tests set both.
    std::function<QDateTime()> now;
    std::function<qint64()> clockMs;
};

// One stored save, as the picks log keeps it.
struct PicksLogEntry {
    QDateTime time;
    QString member;
    QString race;
    QString address;
};

// The log's line for an entry: "2026-12-21 10:02:03,Member 1,Race 3,127.0.0.1".
QByteArray picksLogLine(const PicksLogEntry& entry);
// The newest `count` entries of the pool's picks log, newest first.
QList<PicksLogEntry> latestPicksLog(FileSystem& fs, const QString& dir, int count);

// Failed tokens allowed per address and minute before the address gets 429.
constexpr int FailedTokensPerMinute = 20;
// Addresses whose failed tokens are counted at once; past it the oldest is forgotten.
constexpr int MaxFailingAddresses = 10000;
// Saves stored per member and minute; the next gets 429 until the minute is over.
constexpr int SavesPerMemberPerMinute = 10;
// The size at which the picks log becomes its one older copy ("picks.log.1").
constexpr qint64 MaxPicksLogBytes = 2 * 1024 * 1024;

class PicksPage final : public QObject {
    Q_OBJECT
public:
    // Reads the pool and stores each save through `editor`.
    explicit PicksPage(PoolEditor& editor, PicksPageSettings settings = {},
                       QObject* parent = nullptr);

    // Makes the links of members that have none (the first start makes them all).
    ChangeOutcome prepare();
    // The answer to a request, compressed when the browser takes that.
    HttpResponse handle(const HttpRequest& request);
    // The headers every response carries.
    static QList<QPair<QByteArray, QByteArray>> commonHeaders();

    const PickLinks& links() const { return links_; }
    void setCloseTime(const QTime& closeTime) { settings_.closeTime = closeTime; }
    void setShowPicks(bool show) { settings_.showPicks = show; }
    const PicksPageSettings& settings() const { return settings_; }
    // How many addresses' failed tokens are being counted.
    int failingAddresses() const { return static_cast<int>(failures_.size()); }

Q_SIGNALS:
    void saved(const PicksLogEntry& entry);
    // A save is stored but picks.log could not be written: the message names it.
    void logFailed(const QString& message);

private:
    HttpResponse answer(const HttpRequest& request);
    struct Failures {
        qint64 since = 0;
        int count = 0;
    };
    int memberOfToken(const QByteArray& token) const;
    bool limited(const QString& address);
    void countFailure(const QString& address);
    bool tooManySaves(int member);
    HttpResponse post(const HttpRequest& request, int member, const QByteArray& token);
    // The office standings page: the standings and the season chart, no form.
    HttpResponse officePage() const;
    // The standings table built again when a change cleared it, and the
    // parts made from it dropped.
    void freshStandings() const;
    HttpResponse memberPage(int member, const QByteArray& token, MemberPageView& view,
                            int status) const;
    bool sameOrigin(const HttpRequest& request) const;
    QByteArray formValue(const QByteArray& token) const;
    void logSave(const PicksLogEntry& entry);
    void reloadLinks();
    void setLinks(const PickLinks& links);
    QDateTime now() const;
    // The shared parts brought up to date, and the moment of `t` as they compare it.
    const PageParts& parts() const;
    static qint64 momentMs(const QDateTime& t);

    PoolEditor& editor_;
    PoolFolder& folder_;
    const PoolData& pool_;
    PicksPageSettings settings_;
    PickLinks links_;
    // Each link's token as the request's path spells it.
    std::vector<QByteArray> tokenBytes_;
    QByteArray officeToken_;
    mutable QByteArray officeHtml_;
    // What every member's page shares: made again only when what it is made from changed.
    mutable PageParts parts_;
    // The pool's standings, cleared by every change announced that moves them.
    mutable StandingsCache standings_;
    QHash<QString, Failures> failures_;
    // The addresses in the order their minutes began.
    std::deque<std::pair<QString, qint64>> failureOrder_;
    QHash<int, QList<qint64>> recentSaves_;
};

} // namespace tallomo
