#include "pagehtml.h"

#include "core/arrayindex.h"
#include "core/pickfields.h"
#include "core/poolrules.h"
#include "core/valuefile.h"

#include <QCryptographicHash>

#include <iterator>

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

const QString HeadStart =
    QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                   "<meta name=\"viewport\" content=\"width=device-width, "
                   "initial-scale=1\"><title>");
const QString HeadEnd = QStringLiteral("</title><style>") + QString::fromLatin1(Style) +
                        QStringLiteral("</style></head><body><main>");

QString head(const QString& title) {
    return HeadStart + esc(title) + HeadEnd;
}

const QByteArray HeadStartBytes = HeadStart.toUtf8();
const QByteArray HeadEndBytes = HeadEnd.toUtf8();

const QString Tail = QStringLiteral("</main></body></html>\n");

QByteArray escaped(const QString& text) {
    return esc(text).toUtf8();
}

// Appends each piece in turn, making no string in between.
template <typename... Pieces> void append(QByteArray& html, const Pieces&... pieces) {
    (html.append(pieces), ...);
}

// A driver list from the shared options, the chosen one (the "(none)" when
// the value names no driver) selected.
void driverSelect(QByteArray& html, const PoolData& pool, const PageParts& parts, const char* id,
                  const QString& caption, const QString& value) {
    append(html, "<label for=\"", id, "\">", escaped(caption), "</label><select id=\"", id,
           "\" name=\"", id, "\">");
    const int none = driverSpan(pool);
    bool ok = false;
    int chosen = value.toInt(&ok);
    if (!ok || chosen < 0 || chosen > none)
        chosen = none;
    const QByteArray& options = parts.driverOptions();
    const int end = parts.optionValueEnd(chosen);
    html.append(options.constData(), end);
    html += " selected";
    html.append(options.constData() + end, options.size() - end);
    html += "</select>";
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

void pickForm(QByteArray& html, const PoolData& pool, const MemberPageView& view,
              const PageParts& parts) {
    html += "<form method=\"post\" action=\"/p/" + escaped(view.token) + "\">";
    html += "<input type=\"hidden\" name=\"race\" value=\"" + QByteArray::number(view.race + 1) +
            "\"><input type=\"hidden\" name=\"form\" value=\"" + view.formValue +
            "\"><input type=\"hidden\" name=\"list\" value=\"" + view.listValue + "\">";
    static const char* const PlaceIds[] = {"p1", "p2", "p3", "p4", "p5",
                                           "p6", "p7", "p8", "p9", "p10"};
    static_assert(std::size(PlaceIds) == ScoredPlaces);
    for (int p = 0; p < ScoredPlaces; ++p) {
        if (pool.PlacePoints[at(p)] != 0)
            driverSelect(html, pool, parts, PlaceIds[p], placeOrdinal(p), view.form.places[at(p)]);
    }
    if (pool.HalfWayPoints != 0)
        driverSelect(html, pool, parts, "halfway", pickCategory(PickCategory::HalfWay).caption,
                     view.form.halfWay);
    if (pool.LapLeaderPoints != 0)
        driverSelect(html, pool, parts, "lapleader", pickCategory(PickCategory::LapLeader).caption,
                     view.form.lapLeader);
    if (pool.LeadLapPoints != 0)
        html +=
            numberInput(QStringLiteral("cars"), pickCategory(PickCategory::LeadLap).caption,
                        view.form.cars, "numeric", QStringLiteral("A whole number from 0 to 99."))
                .toUtf8();
    html += numberInput(QStringLiteral("speed"), pickCategory(PickCategory::Speed).caption,
                        view.form.speed, "decimal",
                        QStringLiteral("From 0 to 999.999; a comma may stand for the point."))
                .toUtf8();
    html += "<div><button type=\"submit\">Save picks</button></div></form>";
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

QByteArray memberPageHtml(const PoolData& pool, const MemberPageView& view,
                          const PageParts& parts) {
    QByteArray html;
    html.reserve(8192 + 12 * parts.driverOptions().size());
    const QByteArray member = escaped(view.member);
    append(html, HeadStartBytes, "Picks of ", member, HeadEndBytes, "<h1>Picks of <bdi>", member,
           "</bdi></h1>");
    if (!view.notice.isEmpty())
        html += "<p class=\"notice\" role=\"status\">" + escaped(view.notice) + "</p>";
    if (!view.problems.isEmpty()) {
        html += "<div class=\"problem\" role=\"alert\"><p>Nothing was saved:</p><ul>";
        for (const QString& problem : view.problems)
            html += "<li>" + escaped(problem) + "</li>";
        html += "</ul></div>";
    }
    const std::vector<RacePart>& races = parts.races();
    if (view.race < 0) {
        html += "<p>No race is open for picks.</p>";
    } else {
        const RacePart& race = races[static_cast<size_t>(view.race)];
        append(html, "<h2><bdi>", race.nameHtml, "</bdi></h2><p><bdi>", race.dateHtml,
               "</bdi></p>");
        if (view.open) {
            pickForm(html, pool, view, parts);
        } else {
            html += "<p class=\"problem\">" + escaped(view.closedText) + "</p>";
            html += readOnlyPicks(pool, view.form).toUtf8();
        }
    }
    html += "<nav aria-label=\"Races\"><h2>Races</h2><ul>";
    const QByteArray token = escaped(view.token);
    for (int r = 0; r < static_cast<int>(view.raceStates.size()); ++r) {
        const RacePart& race = races[static_cast<size_t>(r)];
        const RaceState state = view.raceStates[static_cast<size_t>(r)];
        if (r != view.race)
            append(html, "<li><a href=\"/p/", token, "?race=", QByteArray::number(r + 1), "\">");
        else
            html += "<li>";
        append(html, "<bdi>", race.nameHtml, "</bdi>, <bdi>", race.dateHtml, "</bdi> ");
        if (state == RaceState::Open)
            html += race.openHtml;
        else
            html += state == RaceState::Raced ? "(raced)" : "(closed)";
        html += r != view.race ? "</a></li>" : "</li>";
    }
    append(html, "</ul></nav>", Tail.toUtf8());
    return html;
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
