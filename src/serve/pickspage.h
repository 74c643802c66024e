#pragma once

// The picks page: what a member's browser gets for each request.
//
// GET /p/TOKEN[?race=N] shows the member's name, the races, and a form with
// the member's stored picks for race N (default: the next open race); POST
// /p/TOKEN stores the form's picks for one open race through the change
// module (one commit, announced to every window) and logs it. Any other
// path, and any token that is not a member's, gets the same 404 page; more
// than 20 failed tokens a minute from one address get 429 for the rest of
// that minute. A POST must carry the form's anti-forgery value (a keyed
// hash of the token) and come from the page's own origin.

#include "core/picklinks.h"
#include "core/poolchanges.h"
#include "core/pooleditor.h"
#include "httpserver.h"
#include "pagehtml.h"
#include "pickwindow.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTime>

#include <functional>

namespace tallomo {

struct PicksPageSettings {
    QTime closeTime = DefaultCloseTime;
    bool https = false;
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

class PicksPage final : public QObject {
    Q_OBJECT
public:
    // Reads the pool and stores each save through `editor`.
    explicit PicksPage(PoolEditor& editor, PicksPageSettings settings = {},
                       QObject* parent = nullptr);

    // Makes the links of members that have none (the first start makes them all).
    ChangeOutcome prepare();
    HttpResponse handle(const HttpRequest& request);
    // The headers every response carries.
    static QList<QPair<QByteArray, QByteArray>> commonHeaders();

    const PickLinks& links() const { return links_; }
    void setCloseTime(const QTime& closeTime) { settings_.closeTime = closeTime; }
    const PicksPageSettings& settings() const { return settings_; }

Q_SIGNALS:
    void saved(const PicksLogEntry& entry);
    // A save is stored but picks.log could not be written: the message names it.
    void logFailed(const QString& message);

private:
    struct Failures {
        qint64 since = 0;
        int count = 0;
    };
    int memberOfToken(const QByteArray& token) const;
    bool limited(const QString& address);
    void countFailure(const QString& address);
    HttpResponse post(const HttpRequest& request, int member, const QByteArray& token);
    HttpResponse memberPage(int member, const QByteArray& token, MemberPageView& view,
                            int status) const;
    bool sameOrigin(const HttpRequest& request) const;
    QByteArray formValue(const QByteArray& token) const;
    void logSave(const PicksLogEntry& entry);
    void reloadLinks();
    QDateTime now() const;

    PoolEditor& editor_;
    PoolFolder& folder_;
    const PoolData& pool_;
    PicksPageSettings settings_;
    PickLinks links_;
    QHash<QString, Failures> failures_;
};

} // namespace tallomo
