#include "pagehtml.h"

#include "core/arrayindex.h"
#include "core/pickfields.h"
#include "core/poolrules.h"
#include "core/valuefile.h"

#include <QCryptographicHash>

namespace tallomo {

namespace {

const QByteArray Style = QByteArrayLiteral(
    "body{font-family:sans-serif;margin:0;padding:0 1em;max-width:40em;line-height:1.4}"
    "h1{font-size:1.4em}h2{font-size:1.15em}"
    "label{display:block;margin-top:.6em;font-weight:bold}"
    "select,input,button{font-size:1em;width:100%;max-width:22em;padding:.3em;box-sizing:border-"
    "box}"
    "button{margin:1em 0;width:auto;padding:.5em 1.5em}"
    ".notice{background:#e6f4e6;border:1px solid #4a8f4a;padding:.5em}"
    ".problem{background:#fbe9e9;border:1px solid #b94a4a;padding:.5em}"
    "dt{font-weight:bold}dd{margin:0 0 .4em 0}"
    // Each race link a finger's target of at least 24 px, whatever the font.
    "nav a{display:inline-block;min-height:24px;min-width:24px;padding:.2em 0}");

QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

QString head(const QString& title) {
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, "
                          "initial-scale=1\"><title>") +
           esc(title) + QStringLiteral("</title><style>") + QString::fromLatin1(Style) +
           QStringLiteral("</style></head><body><main>");
}

const QString Tail = QStringLiteral("</main></body></html>\n");

QString driverSelect(const PoolData& pool, const QString& id, const QString& caption,
                     const QString& value) {
    QString html = QStringLiteral("<label for=\"%1\">%2</label><select id=\"%1\" name=\"%1\">")
                       .arg(id, esc(caption));
    const int none = driverSpan(pool);
    bool ok = false;
    int chosen = value.toInt(&ok);
    if (!ok || chosen < 0 || chosen > none)
        chosen = none;
    // "(none)" first, so a list not yet chosen reads as no pick.
    html += QStringLiteral("<option value=\"%1\"%2>(none)</option>")
                .arg(none)
                .arg(chosen == none ? QStringLiteral(" selected") : QString());
    for (int d = 0; d < none; ++d)
        html += QStringLiteral("<option value=\"%1\"%2>%3</option>")
                    .arg(d)
                    .arg(chosen == d ? QStringLiteral(" selected") : QString(),
                         esc(pool.DriverName[at(d)]));
    return html + QStringLiteral("</select>");
}

QString numberInput(const QString& id, const QString& caption, const QString& value,
                    const char* mode, const QString& hint) {
    return QStringLiteral("<label for=\"%1\">%2</label><input id=\"%1\" name=\"%1\" "
                          "inputmode=\"%3\" autocomplete=\"off\" aria-describedby=\"%1-hint\" "
                          "value=\"%4\"><div id=\"%1-hint\">%5</div>")
        .arg(id, esc(caption), QString::fromLatin1(mode), esc(value), esc(hint));
}

QString driverText(const PoolData& pool, const QString& value) {
    bool ok = false;
    const int d = value.toInt(&ok);
    if (!ok || d < 0 || d >= driverSpan(pool))
        return QStringLiteral("(none)");
    return pool.DriverName[at(d)];
}

QString readOnlyPicks(const PoolData& pool, const PickForm& form) {
    QString html = QStringLiteral("<dl>");
    auto item = [&](const QString& caption, const QString& value) {
        html += QStringLiteral("<dt>%1</dt><dd><bdi>%2</bdi></dd>").arg(esc(caption), esc(value));
    };
    for (int p = 0; p < ScoredPlaces; ++p) {
        if (pool.PlacePoints[at(p)] != 0)
            item(placeOrdinal(p), driverText(pool, form.places[at(p)]));
    }
    if (pool.HalfWayPoints != 0)
        item(pickCategory(PickCategory::HalfWay).caption, driverText(pool, form.halfWay));
    if (pool.LapLeaderPoints != 0)
        item(pickCategory(PickCategory::LapLeader).caption, driverText(pool, form.lapLeader));
    if (pool.LeadLapPoints != 0)
        item(pickCategory(PickCategory::LeadLap).caption,
             form.cars.isEmpty() ? QStringLiteral("0") : form.cars);
    item(pickCategory(PickCategory::Speed).caption,
         form.speed.isEmpty() ? QStringLiteral("0") : form.speed);
    return html + QStringLiteral("</dl>");
}

QString pickForm(const PoolData& pool, const MemberPageView& view) {
    QString html = QStringLiteral("<form method=\"post\" action=\"/p/%1\">").arg(esc(view.token));
    html += QStringLiteral("<input type=\"hidden\" name=\"race\" value=\"%1\">"
                           "<input type=\"hidden\" name=\"form\" value=\"%2\">"
                           "<input type=\"hidden\" name=\"list\" value=\"%3\">")
                .arg(view.race + 1)
                .arg(QString::fromLatin1(view.formValue), QString::fromLatin1(view.listValue));
    for (int p = 0; p < ScoredPlaces; ++p) {
        if (pool.PlacePoints[at(p)] != 0)
            html += driverSelect(pool, QStringLiteral("p%1").arg(p + 1), placeOrdinal(p),
                                 view.form.places[at(p)]);
    }
    if (pool.HalfWayPoints != 0)
        html += driverSelect(pool, QStringLiteral("halfway"),
                             pickCategory(PickCategory::HalfWay).caption, view.form.halfWay);
    if (pool.LapLeaderPoints != 0)
        html += driverSelect(pool, QStringLiteral("lapleader"),
                             pickCategory(PickCategory::LapLeader).caption, view.form.lapLeader);
    if (pool.LeadLapPoints != 0)
        html +=
            numberInput(QStringLiteral("cars"), pickCategory(PickCategory::LeadLap).caption,
                        view.form.cars, "numeric", QStringLiteral("A whole number from 0 to 99."));
    html += numberInput(QStringLiteral("speed"), pickCategory(PickCategory::Speed).caption,
                        view.form.speed, "decimal",
                        QStringLiteral("From 0 to 999.999; a comma may stand for the point."));
    return html + QStringLiteral("<div><button type=\"submit\">Save picks</button></div></form>");
}

} // namespace

PickForm formOf(const RaceEntry& entry) {
    PickForm form;
    for (int p = 0; p < ScoredPlaces; ++p)
        form.places[at(p)] = QString::number(entry.places[at(p)]);
    form.halfWay = QString::number(entry.halfWay);
    form.lapLeader = QString::number(entry.lapLeader);
    form.cars = entry.leadLap == 0 ? QString() : QString::number(entry.leadLap);
    form.speed = entry.speed == 0 ? QString() : realText(entry.speed);
    return form;
}

QByteArray memberPageHtml(const PoolData& pool, const MemberPageView& view) {
    QString html = head(QStringLiteral("Picks of %1").arg(view.member));
    html += QStringLiteral("<h1>Picks of <bdi>%1</bdi></h1>").arg(esc(view.member));
    if (!view.notice.isEmpty())
        html += QStringLiteral("<p class=\"notice\" role=\"status\">%1</p>").arg(esc(view.notice));
    if (!view.problems.isEmpty()) {
        html +=
            QStringLiteral("<div class=\"problem\" role=\"alert\"><p>Nothing was saved:</p><ul>");
        for (const QString& problem : view.problems)
            html += QStringLiteral("<li>%1</li>").arg(esc(problem));
        html += QStringLiteral("</ul></div>");
    }
    if (view.race < 0) {
        html += QStringLiteral("<p>No race is open for picks.</p>");
    } else {
        html += QStringLiteral("<h2><bdi>%1</bdi></h2><p><bdi>%2</bdi></p>")
                    .arg(esc(pool.RaceName[at(view.race)]), esc(pool.RaceDateText[at(view.race)]));
        if (view.open) {
            html += pickForm(pool, view);
        } else {
            html += QStringLiteral("<p class=\"problem\">%1</p>").arg(esc(view.closedText));
            html += readOnlyPicks(pool, view.form);
        }
    }
    html += QStringLiteral("<nav aria-label=\"Races\"><h2>Races</h2><ul>");
    for (int r = 0; r < view.raceLines.size(); ++r) {
        const QString line = QStringLiteral("<bdi>%1</bdi>, <bdi>%2</bdi> %3")
                                 .arg(esc(pool.RaceName[at(r)]), esc(pool.RaceDateText[at(r)]),
                                      esc(view.raceLines[r]));
        if (view.raceLinks.contains(r) && r != view.race)
            html += QStringLiteral("<li><a href=\"/p/%1?race=%2\">%3</a></li>")
                        .arg(esc(view.token))
                        .arg(r + 1)
                        .arg(line);
        else
            html += QStringLiteral("<li>%1</li>").arg(line);
    }
    html += QStringLiteral("</ul></nav>") + Tail;
    return html.toUtf8();
}

QByteArray plainPageHtml(const QString& title, const QString& text) {
    return (head(title) + QStringLiteral("<h1>%1</h1><p>%2</p>").arg(esc(title), esc(text)) + Tail)
        .toUtf8();
}

QByteArray pageStyleHash() {
    return "'sha256-" + QCryptographicHash::hash(Style, QCryptographicHash::Sha256).toBase64() +
           "'";
}

} // namespace tallomo
