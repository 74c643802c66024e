/*
 * Builds the picks page and the plain message pages, each as one UTF-8 byte string. memberPageHtml
 * appends the sections in page order: driver lists and race names come ready-made and escaped from
 * PageParts, the standings table from StandingsPart, the rest from the view. The parts must be up
 * to date with the pool passed in, because indexes and byte offsets taken from one are used on the
 * other. Places and categories the pool gives no points for are left out of the form, the lists
 * and the table alike.
 */
#include "pagehtml.h"

#include "core/arrayindex.h"
#include "core/pickfields.h"
#include "core/poolrules.h"
#include "core/valuefile.h"

#include <QCryptographicHash>

#include <iterator>

namespace tallomo {

namespace {

// pageStyleHash hashes these bytes and HeadEnd puts the same bytes between the style tags, so an
// edit here changes page and hash together. Keep the text plain ASCII: HeadEnd reads it as Latin-1
// and the page goes out as UTF-8, so another character would reach the browser as other bytes than
// were hashed.
const QByteArray Style = QByteArrayLiteral(
    "body{font-family:sans-serif;margin:0 auto;padding:0 1em;max-width:44em;line-height:1.4;"
    "color:#1a1a1a;background:#fafafa}"
    "h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.4em}h3{font-size:1em}"
    "label{display:block;margin-top:.6em;font-weight:bold}"
    // Every control and link a finger's target of at least 44 px, whatever the font.
    "select,input,button{font-size:1em;width:100%;max-width:22em;min-height:44px;padding:.3em;"
    "box-sizing:border-box}"
    "button{margin:1em 0;width:auto;padding:.5em 1.5em;background:#1a5fb4;color:#fff;"
    "border:0;border-radius:4px}"
    ".notice{background:#e6f4e6;border:2px solid #4a8f4a;padding:.75em;font-weight:bold}"
    ".next a{display:block;min-height:44px;padding:.6em;box-sizing:border-box;"
    "background:#e8f0fb;border:1px solid #1a5fb4;color:#1a1a1a}"
    ".problem{background:#fbe9e9;border:1px solid #b94a4a;padding:.5em}"
    ".place{font-size:1.2em;font-weight:bold}.closes{font-weight:bold}"
    "dt{font-weight:bold}dd{margin:0 0 .4em 0}"
    ".scroll{overflow-x:auto;max-width:100%}"
    ".scroll:focus-visible{outline:2px solid #1a5fb4}"
    "table{border-collapse:collapse}caption{text-align:left;font-weight:bold}"
    "th,td{border:1px solid #b4b4b4;padding:.2em .5em;text-align:left;background:#fff}"
    "thead th{background:#e6e6e6}"
    "tr.own th,tr.own td{background:#fff4c2;font-weight:bold}"
    "mark{background:#c8e6c9;color:#1a1a1a}"
    "nav ul,ul.raced{padding-left:0;list-style:none}"
    "nav a,ul.raced a{display:inline-block;min-height:44px;min-width:44px;padding:.6em 0;"
    "box-sizing:border-box}");

// Turns the angle brackets, the ampersand and the double quote into entities but leaves the single
// quote alone, so an attribute that takes escaped text must be written in double quotes.
QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

const QString HeadStart =
    QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                   "<meta name=\"viewport\" content=\"width=device-width, "
                   "initial-scale=1\"><title>");
// Nothing but Style may stand between the style tags, not even a line break, or the browser's hash
// of the element would differ from pageStyleHash. Style is defined further up in the same file, so
// it is initialised before this constant reads it.
const QString HeadEnd = QStringLiteral("</title><style>") + QString::fromLatin1(Style) +
                        QStringLiteral("</style></head><body><main>");

QString head(const QString& title) {
    return HeadStart + esc(title) + HeadEnd;
}

// The head as UTF-8, converted once at start-up, so memberPageHtml can append it around the title
// without a QString per page. It has to follow HeadStart and HeadEnd, whose values are copied
// during initialisation.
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
    // The value one past the last driver stands for no pick: with 3 drivers, 0 to 2 name drivers
    // and 3 is "(none)".
    const int none = driverSpan(pool);
    bool ok = false;
    int chosen = value.toInt(&ok);
    // An empty value, a non-number, a negative number and one past the list fall back to "(none)":
    // with 3 drivers, "-1" and "7" both become 3. This also keeps the offset lookup below within
    // the list.
    if (!ok || chosen < 0 || chosen > none)
        chosen = none;
    const QByteArray& options = parts.driverOptions();
    // The offset lies just behind the closing quote of the chosen option's value. The list is
    // copied in two pieces with the attribute between them, so the shared bytes stay unmarked for
    // the next list.
    const int end = parts.optionValueEnd(chosen);
    html.append(options.constData(), end);
    html += " selected";
    html.append(options.constData() + end, options.size() - end);
    html += "</select>";
}

QString numberInput(const QString& id, const QString& caption, const QString& value,
                    const char* mode, const QString& hint) {
    // The five values go into one arg call, which replaces the markers in a single pass, so a
    // typed "%5" stays as typed instead of being filled with the hint; chained calls would search
    // text already inserted. The id ties label, input and hint together, so it must be unique on
    // the page.
    return QStringLiteral("<label for=\"%1\">%2</label><input id=\"%1\" name=\"%1\" "
                          "inputmode=\"%3\" autocomplete=\"off\" aria-describedby=\"%1-hint\" "
                          "value=\"%4\"><div id=\"%1-hint\">%5</div>")
        .arg(id, esc(caption), QString::fromLatin1(mode), esc(value), esc(hint));
}

// Takes text because a PickForm may hold what the member typed. Text that is no number, or an
// index outside the drivers, gives "(none)", the same reading driverSelect gives it.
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
        // pickForm, resultsSection and everyonesPicksSection apply this same test, so a change to
        // which places count has to be made in each of them.
        if (pool.PlacePoints[at(p)] != 0)
            item(placeOrdinal(p), driverText(pool, form.places[at(p)]));
    }
    if (pool.HalfWayPoints != 0)
        item(pickCategory(PickCategory::HalfWay).caption, driverText(pool, form.halfWay));
    if (pool.LapLeaderPoints != 0)
        item(pickCategory(PickCategory::LapLeader).caption, driverText(pool, form.lapLeader));
    // formOf writes a count of 0 as empty text; it is turned back into "0" here, since a blank
    // entry would look like a missing value.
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
    // The race travels one-based, so index 0 is posted as 1, the numbering the ?race= links use
    // too. The form and list values are inserted unescaped and must hold no quotes or markup; the
    // list values PageParts makes are URL-safe Base64, which has neither.
    html += "<input type=\"hidden\" name=\"race\" value=\"" + QByteArray::number(view.race + 1) +
            "\"><input type=\"hidden\" name=\"form\" value=\"" + view.formValue +
            "\"><input type=\"hidden\" name=\"list\" value=\"" + view.listValue + "\">";
    static const char* const PlaceIds[] = {"p1", "p2", "p3", "p4", "p5",
                                           "p6", "p7", "p8", "p9", "p10"};
    // If ScoredPlaces changes, this stops the build until the names match, so the loop cannot read
    // past the array. A name belongs to a fixed place: when place 2 has no points, place 3 is
    // still p3.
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

// "3rd of 12 after Harborview 400, 435 points", then the member's points of
// each raced race, each linking to that race's results.
void placeSection(QByteArray& html, const PoolData& pool, const MemberPageView& view,
                  const PageParts& parts, const StandingsPart& standings) {
    html += "<section aria-labelledby=\"place\"><h2 id=\"place\">Your place</h2>";
    const int last = standings.lastRaced;
    const auto m = static_cast<size_t>(view.memberIndex);
    // With no raced race, standings.place is empty, so last is ruled out before it serves as an
    // index. A memberIndex of -1 becomes a huge size_t in m, hence the separate test of its sign.
    if (last < 0 || view.memberIndex < 0 || m >= standings.totalText.size()) {
        html += "<p>No race has results yet.</p></section>";
        return;
    }
    // The zero-based row of the member after the latest raced race, or -1 when no row named this
    // member.
    const int place = standings.place[static_cast<size_t>(last)][m];
    if (place < 0) {
        html += "<p>You have no place in the standings yet.</p></section>";
        return;
    }
    // The ordinal and the member count fill %1 and %2 first. The race name and the total go in
    // last, in one call and one pass, so a race named "%4" is not replaced by the total. The place
    // is zero-based, so 2 is passed on as 3.
    append(html, "<p class=\"place\">",
           escaped(QStringLiteral("%1 of %2 after %3, %4 points")
                       .arg(standingOrdinal(place + 1))
                       .arg(memberSpan(pool))
                       .arg(pool.RaceName[at(last)], standings.totalText[m])),
           "</p><ul class=\"raced\">");
    const QByteArray token = escaped(view.token);
    for (int r = 0; r <= last; ++r) {
        // lastRaced is capped at the pool's last race, so r stays within the race parts as long as
        // these were made from the same pool.
        const RacePart& race = parts.races()[static_cast<size_t>(r)];
        append(html, "<li><a href=\"/p/", token, "?race=", QByteArray::number(r + 1), "\"><bdi>",
               race.nameHtml,
               "</bdi></a>: ", QByteArray::number(standings.racePoints[static_cast<size_t>(r)][m]),
               " points</li>");
    }
    html += "</ul></section>";
}

// The pool's standings as of the latest raced race, the member's own row marked.
void standingsSection(QByteArray& html, const MemberPageView& view,
                      const StandingsPart& standings) {
    if (standings.lastRaced < 0)
        return;
    // The tab stop lets a keyboard user focus the box and scroll a table wider than the screen;
    // role and label tell a screen reader what was focused.
    html += "<section aria-labelledby=\"standings\"><h2 id=\"standings\">Standings</h2>"
            "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Standings "
            "table\">";
    const QByteArray& table = standings.tableHtml;
    int from = 0;
    const auto m = static_cast<size_t>(view.memberIndex);
    // place.back() relies on the return above: place has one entry per raced race, so it is not
    // empty here.
    if (view.memberIndex >= 0 && m < standings.place.back().size()) {
        const int k = standings.place.back()[m];
        // rowMarkAt[k] is the offset right after the opening "tr" of row k, where attributes can
        // be added. If the member has no row, from stays 0 and the whole table is appended
        // unmarked.
        if (k >= 0 && k < static_cast<int>(standings.rowMarkAt.size())) {
            // Inside this block at is a byte offset and hides the index helper of the same name.
            const int at = standings.rowMarkAt[static_cast<size_t>(k)];
            html.append(table.constData(), at);
            html += " class=\"own\" aria-current=\"true\"";
            from = at;
        }
    }
    html.append(table.constData() + from, table.size() - from);
    html += "</div></section>";
}

// The counterpart of driverText for driver numbers stored in the pool; here namesDriver decides
// which of them name a driver.
QString driverName(const PoolData& pool, qint16 driver) {
    return namesDriver(pool, driver) ? pool.DriverName[at(driver)] : QStringLiteral("(none)");
}

// What the race's results say, as the member's picks are shown.
void resultsSection(QByteArray& html, const PoolData& pool, int race) {
    const auto r = at(race);
    html += "<h3>Results</h3><dl>";
    auto item = [&](const QString& caption, const QString& value) {
        append(html, "<dt>", escaped(caption), "</dt><dd><bdi>", escaped(value), "</bdi></dd>");
    };
    for (int p = 0; p < ScoredPlaces; ++p) {
        if (pool.PlacePoints[at(p)] != 0)
            item(placeOrdinal(p), driverName(pool, pool.ResultPlace[r][at(p)]));
    }
    if (pool.HalfWayPoints != 0)
        item(pickCategory(PickCategory::HalfWay).caption, driverName(pool, pool.ResultHalfWay[r]));
    if (pool.LapLeaderPoints != 0)
        item(pickCategory(PickCategory::LapLeader).caption,
             driverName(pool, pool.ResultLapLeader[r]));
    if (pool.LeadLapPoints != 0)
        item(pickCategory(PickCategory::LeadLap).caption, QString::number(pool.ResultLeadLap[r]));
    item(pickCategory(PickCategory::Speed).caption, realText(pool.ResultSpeed[r]));
    html += "</dl>";
}

// Every member's picks of a closed race, the member's own row marked; once
// the race has results, each pick that scores (as the standings count it) marked too.
void everyonesPicksSection(QByteArray& html, const PoolData& pool, const MemberPageView& view) {
    const auto r = at(view.race);
    // A race can be closed before its results are in; raced is then false and no cell is marked,
    // whatever the result fields hold.
    const bool raced = view.race <= pool.LastResultRace;
    html += "<h3>Everyone's picks</h3><div class=\"scroll\" tabindex=\"0\" role=\"region\" "
            "aria-label=\"Everyone's picks\"><table class=\"picks\"><thead><tr><th "
            "scope=\"col\">Member</th>";
    // The header cells and the cells of each row are chosen by the same tests in the same order;
    // changing one without the other shifts the columns.
    for (int p = 0; p < ScoredPlaces; ++p) {
        if (pool.PlacePoints[at(p)] != 0)
            append(html, "<th scope=\"col\">", escaped(placeOrdinal(p)), "</th>");
    }
    if (pool.HalfWayPoints != 0)
        append(html, "<th scope=\"col\">", escaped(pickCategory(PickCategory::HalfWay).caption),
               "</th>");
    if (pool.LapLeaderPoints != 0)
        append(html, "<th scope=\"col\">", escaped(pickCategory(PickCategory::LapLeader).caption),
               "</th>");
    if (pool.LeadLapPoints != 0)
        append(html, "<th scope=\"col\">", escaped(pickCategory(PickCategory::LeadLap).caption),
               "</th>");
    html += "</tr></thead><tbody>";
    auto driverCell = [&](qint16 pick, qint16 official) {
        const QByteArray name = escaped(driverName(pool, pick));
        // Equal numbers alone are not enough: a pick and a result that both name no driver can be
        // equal too, and a missing pick must not look like a scoring one. Pick 4 with result 4 is
        // marked, two equal "(none)" values are not.
        if (raced && namesDriver(pool, pick) && pick == official)
            append(html, "<td class=\"match\"><mark><bdi>", name, "</bdi></mark> \u2713</td>");
        else
            append(html, "<td><bdi>", name, "</bdi></td>");
    };
    for (int member = 0; member < memberSpan(pool); ++member) {
        const auto m = at(member);
        // With a memberIndex of -1 no row is marked as the reader's own.
        const bool own = member == view.memberIndex;
        append(html,
               own ? "<tr class=\"own\"><th scope=\"row\"><bdi>" : "<tr><th scope=\"row\"><bdi>",
               escaped(pool.MemberName[m]), own ? "</bdi> (you)</th>" : "</bdi></th>");
        for (int p = 0; p < ScoredPlaces; ++p) {
            if (pool.PlacePoints[at(p)] != 0)
                driverCell(pool.PredPlace[r][at(p)][m], pool.ResultPlace[r][at(p)]);
        }
        if (pool.HalfWayPoints != 0)
            driverCell(pool.PredHalfWay[r][m], pool.ResultHalfWay[r]);
        if (pool.LapLeaderPoints != 0)
            driverCell(pool.PredLapLeader[r][m], pool.ResultLapLeader[r]);
        if (pool.LeadLapPoints != 0) {
            const qint16 cars = pool.PredLeadLap[r][m];
            const QByteArray text = QByteArray::number(cars);
            // A count of 0 is not marked even when the result is 0 as well; formOf likewise treats
            // 0 as nothing entered.
            if (raced && cars > 0 && cars == pool.ResultLeadLap[r])
                append(html, "<td class=\"match\"><mark>", text, "</mark> \u2713</td>");
            else
                append(html, "<td>", text, "</td>");
        }
        html += "</tr>";
    }
    html += "</tbody></table></div>";
}

} // namespace

// Turns a stored entry into form text, so stored picks and typed ones are shown by the same code.
// A driver number is written as it is, even one that names no driver; driverSelect and driverText
// read that as "(none)".
PickForm formOf(const RaceEntry& entry) {
    PickForm form;
    for (int p = 0; p < ScoredPlaces; ++p)
        form.places[at(p)] = QString::number(entry.places[at(p)]);
    form.halfWay = QString::number(entry.halfWay);
    form.lapLeader = QString::number(entry.lapLeader);
    // A 0 becomes an empty field, so a member with nothing entered can type at once without
    // deleting a 0 first. The speed below follows the same rule.
    form.cars = entry.leadLap == 0 ? QString() : QString::number(entry.leadLap);
    form.speed = entry.speed == 0 ? QString() : realText(entry.speed);
    return form;
}

// view.race must be -1 or an index into parts.races(), and view.raceStates no longer than that
// list, since both are used to index it without a check.
QByteArray memberPageHtml(const PoolData& pool, const MemberPageView& view, const PageParts& parts,
                          const StandingsPart& standings) {
    QByteArray html;
    // The driver options can appear up to 12 times, for ten places, half way and lap leader, and
    // they make up the bulk of the page. With 2,000 bytes of options this reserves 32,192 bytes,
    // which spares repeated growing and copying.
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
    // The next race first: where to pick, and until when, above everything else.
    if (view.open && view.race >= 0)
        append(html, "<p class=\"next\"><a href=\"#race\">Next race: <bdi>",
               parts.races()[static_cast<size_t>(view.race)].nameHtml, "</bdi>",
               view.closeLine.isEmpty() ? QByteArray() : ". " + escaped(view.closeLine),
               "</a></p>");
    placeSection(html, pool, view, parts, standings);
    standingsSection(html, view, standings);
    const std::vector<RacePart>& races = parts.races();
    if (view.race < 0) {
        html += "<p>No race is open for picks.</p>";
    } else {
        const RacePart& race = races[static_cast<size_t>(view.race)];
        append(html, "<section id=\"race\"><h2><bdi>", race.nameHtml, "</bdi></h2><p><bdi>",
               race.dateHtml, "</bdi></p>");
        if (view.open) {
            if (!view.closeLine.isEmpty())
                append(html, "<p class=\"closes\">", escaped(view.closeLine), "</p>");
            pickForm(html, pool, view, parts);
        } else {
            html += "<p class=\"problem\">" + escaped(view.closedText) + "</p>";
            html += "<h3>Your picks</h3>";
            html += readOnlyPicks(pool, view.form).toUtf8();
            // A closed race may still be waiting for its results, so they are shown only up to the
            // last race that has them.
            if (view.race <= pool.LastResultRace)
                resultsSection(html, pool, view.race);
            // Being inside the closed branch, the table stays hidden while the view says the race
            // is open, even if everyonesPicks is set. Moved out of it, members could copy each
            // other's picks before the close.
            if (view.everyonesPicks)
                everyonesPicksSection(html, pool, view);
        }
        html += "</section>";
    }
    html += "<nav aria-label=\"Races\"><h2>Races</h2><ul>";
    const QByteArray token = escaped(view.token);
    for (int r = 0; r < static_cast<int>(view.raceStates.size()); ++r) {
        const RacePart& race = races[static_cast<size_t>(r)];
        const RaceState state = view.raceStates[static_cast<size_t>(r)];
        // The race on show is plain text, the others are links. The same test picks the closing
        // tags below, so the two must stay alike.
        if (r != view.race)
            append(html, "<li><a href=\"/p/", token, "?race=", QByteArray::number(r + 1), "\">");
        else
            html += "<li>";
        append(html, "<bdi>", race.nameHtml, "</bdi>, <bdi>", race.dateHtml, "</bdi> ");
        // openHtml was escaped when it was made and brings its own brackets, so it goes in as it
        // is.
        if (state == RaceState::Open)
            html += race.openHtml;
        else
            html += state == RaceState::Raced ? "(raced)" : "(closed)";
        html += r != view.race ? "</a></li>" : "</li>";
    }
    append(html, "</ul></nav>", Tail.toUtf8());
    return html;
}

// Both arguments are plain text: markup in them shows as characters. They fill the body in one arg
// call, so a "%2" in the title is not replaced by the text.
QByteArray plainPageHtml(const QString& title, const QString& text) {
    return (head(title) + QStringLiteral("<h1>%1</h1><p>%2</p>").arg(esc(title), esc(text)) + Tail)
        .toUtf8();
}

// The single quotes are part of the Content-Security-Policy syntax for a hash and must stay in the
// value.
QByteArray pageStyleHash() {
    return "'sha256-" + QCryptographicHash::hash(Style, QCryptographicHash::Sha256).toBase64() +
           "'";
}

} // namespace tallomo
