#pragma once

// The HTML of the picks page: plain forms that work without scripts, sized
// for a phone, every control with its label, every name escaped and set
// apart in <bdi>, so that a right-to-left name (or one holding U+202E)
// never turns the text around it.

#include "core/pooldata.h"
#include "core/raceentry.h"
#include "pageparts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace tallomo {

// What the form shows: the stored picks, or what the member typed.
struct PickForm {
    std::array<QString, ScoredPlaces> places; // driver indexes as text
    QString halfWay;
    QString lapLeader;
    QString cars;
    QString speed;
};

PickForm formOf(const RaceEntry& entry);

enum class RaceState { Raced, Open, Closed };

struct MemberPageView {
    QString member;
    QString token;
    int race = -1;      // the race shown; -1: none is open
    bool open = false;  // the form can be saved
    QString closedText; // "Picks for RACE closed at ..." when not open
    QString notice;     // "Your picks for RACE are saved. ..."
    QStringList problems;
    PickForm form;
    QByteArray formValue; // the anti-forgery value
    QByteArray listValue; // names the driver list and race the form was made for
    // One per race: its state in the race list, "(raced)", "(open until ...)", "(closed)".
    std::vector<RaceState> raceStates;
    int memberIndex = -1;        // the member's position in the member list
    QString closeLine;           // "Picks close Sunday 12:00 (in 2 h 14 min)" while open
    bool everyonesPicks = false; // the table of every member's picks of the race
};

// The member's page, from the parts every page shares (brought up to date
// with the pool) and the view's own.
QByteArray memberPageHtml(const PoolData& pool, const MemberPageView& view, const PageParts& parts,
                          const StandingsPart& standings);
// The page for "/" and the 404, 403 and 429 pages: no pool data.
QByteArray plainPageHtml(const QString& title, const QString& text);
// The inline style's hash for the Content-Security-Policy.
QByteArray pageStyleHash();

} // namespace tallomo
