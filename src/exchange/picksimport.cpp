/*
 * Turns the bytes of a picks CSV into checked rows and stores the entries that differ from the
 * pool. readPicksImport takes records one at a time: the header goes to RowReader::readHeader,
 * which ties columns to fields, and the later records to readRow, which matches names, parses
 * values and compares them with the stored entry. That order matters, because reading a cell
 * relies on the column table the header fills. Problems are collected as text for the user instead
 * of ending the reading at the first one. Reading leaves the pool as it is; storePicksImport makes
 * the changes, and refuses an import that is not good.
 */
#include "picksimport.h"

#include "core/arrayindex.h"
#include "core/entryrules.h"
#include "core/pickfields.h"
#include "core/poolrules.h"
#include "core/raceentry.h"
#include "csv.h"
#include "csvreader.h"
#include "platform/textformat.h"
#include "racewords.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace tallomo {

namespace {

// The values a row can carry, in the export's column order.
enum Field {
    // The values index columns_ and headers_, and their order carries meaning: the driver picks
    // run from FirstPlaceField to LapLeaderField, and everything from FirstPlaceField to the end
    // is a pick. A new field has to keep both ranges unbroken.
    RaceField,
    MemberField,
    FirstPlaceField, // ten place fields follow one another
    // With ten scored places the places take 2 to 11, so this is 12.
    HalfWayField = FirstPlaceField + ScoredPlaces,
    LapLeaderField,
    LeadLapField,
    SpeedField,
    FieldCount
};

// The name a field is shown by in the list of changes.
QString fieldTitle(int field) {
    // The places are a range rather than single labels, so they are dealt with before the switch.
    if (field >= FirstPlaceField && field < HalfWayField)
        return placeOrdinal(field - FirstPlaceField);
    switch (field) {
    case RaceField:
        return QStringLiteral("Race");
    case MemberField:
        return QStringLiteral("Member");
    case HalfWayField:
        return pickCategory(PickCategory::HalfWay).caption;
    case LapLeaderField:
        return pickCategory(PickCategory::LapLeader).caption;
    case LeadLapField:
        return pickCategory(PickCategory::LeadLap).caption;
    default:
        return pickCategory(PickCategory::Speed).caption;
    }
}

// A header reduced to its letters and digits, folded: "Ave. Winning Speed"
// and "ave winning speed" both give "avewinningspeed".
QString headerKey(const QString& header) {
    // Spaces, dots and signs drop out, so "#1" gives "1". A heading made of punctuation alone
    // gives an empty key, which fieldOfHeading takes as unknown.
    QString key;
    for (const QChar c : foldedName(header))
        if (c.isLetterOrNumber())
            key += c;
    return key;
}

// Every header a column may carry, reduced by headerKey.
const QHash<QString, int>& headerFields() {
    // Built on the first call and shared by later ones, since every heading of a file is looked up
    // here, some more than once.
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        // The keys must be written as headerKey would leave them, in lower case without blanks or
        // signs, or no heading will ever match them.
        const auto add = [&t](int field, std::initializer_list<const char*> keys) {
            for (const char* key : keys)
                t.insert(QString::fromLatin1(key), field);
        };
        add(RaceField, {"race", "raceno", "racenr", "racenumber"});
        add(MemberField, {"member", "membername", "name", "yourname", "player"});
        for (int k = 0; k < ScoredPlaces; ++k) {
            const QString& ordinal = placeOrdinal(k);
            const QString& word = placeOrdinalWord(k);
            // Places count from 0 in the code and from 1 in headings: k = 2 gives "3", "p3" and
            // "pos3".
            const QString number = QString::number(k + 1);
            // "#1" and "1." reduce to "1".
            for (const QString& key :
                 {ordinal, ordinal + QStringLiteral("place"), word, word + QStringLiteral("place"),
                  QStringLiteral("p") + number, QStringLiteral("place") + number,
                  QStringLiteral("pos") + number, QStringLiteral("position") + number, number,
                  ordinal + QStringLiteral("placefinisher"), ordinal + QStringLiteral("finisher"),
                  word + QStringLiteral("placefinisher")})
                t.insert(key, FirstPlaceField + k);
        }
        // Other names for first place. A file with both "Winner" and "1st" therefore has two
        // columns for one field, which readHeader reports.
        add(FirstPlaceField, {"winner", "racewinner"});
        add(HalfWayField, {"halfwayleader", "halfway", "halfwayleaders", "leaderathalfway"});
        add(LapLeaderField, {"racelapleader", "lapleader", "mostlapsled", "lapsled"});
        add(LeadLapField, {"carsinleadlap", "carsontheleadlap", "carsonleadlap", "carsintheleadlap",
                           "leadlapcars", "leadlap"});
        add(SpeedField, {"avewinningspeed", "averagewinningspeed", "avgwinningspeed",
                         "averagespeed", "avespeed", "avgspeed", "winningspeed", "speed"});
        return t;
    }();
    return table;
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The field a heading names, -1 for none: the heading itself, then without a
// unit after it ("Average winning speed (mph)"), then the row of a form's grid
// question ("Top ten [1st]" is "1st").
int fieldOfHeading(const QString& heading) {
    // The attempts go from the most literal to the loosest, and the first that finds a field wins,
    // so a heading known as it stands is never cut down.
    const auto& known = headerFields();
    const auto lookup = [&known](const QString& text) {
        const QString key = headerKey(text);
        const auto it = known.constFind(key);
        return key.isEmpty() || it == known.constEnd() ? -1 : it.value();
    };
    if (const int field = lookup(heading); field >= 0)
        return field;
    // Takes one bracketed part at the very end. "Speed (mph)" as a whole reduces to "speedmph",
    // which is unknown; without the unit it is "speed".
    static const QRegularExpression unit(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    // The second lookup runs only when a unit was really removed; otherwise it would repeat the
    // first.
    if (QString plain = QString(heading).remove(unit); plain != heading)
        if (const int field = lookup(plain); field >= 0)
            return field;
    // Captures what stands in the last square brackets, which must end the heading.
    static const QRegularExpression grid(QStringLiteral("\\[([^\\[\\]]+)\\]\\s*$"));
    if (const QRegularExpressionMatch m = grid.match(heading); m.hasMatch())
        return lookup(m.captured(1));
    return -1;
}

QString joinQuoted(const QStringList& names) {
    QStringList q;
    for (const QString& name : names)
        q.append(quoted(name));
    return q.join(QStringLiteral(", "));
}

// The pick columns a file may have: "1st" to "10th", then each category quoted.
QString pickColumns() {
    // The range of places is built from the first and last ordinals, so the text follows
    // ScoredPlaces.
    QStringList names{quoted(placeOrdinal(0)) + QStringLiteral(" to ") +
                      quoted(placeOrdinal(ScoredPlaces - 1))};
    for (const PickCategoryNames& category : pickCategories())
        names << quoted(category.caption);
    return names.join(QStringLiteral(", "));
}

// "A", "A" or "B", "A", "B" or "C".
QString alternatives(const QStringList& names) {
    QStringList q;
    for (const QString& name : names)
        q.append(quoted(name));
    // With one name or none there is nothing to put "or" between.
    if (q.size() <= 1)
        return q.join(QString());
    // The last name is taken off the list first, so that the commas join only the names before it.
    const QString last = q.takeLast();
    return q.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// Expects text from foldedName, which leaves single blanks and none at the end: in "r. vantassel"
// the last blank is at 2, and the rest from 3 is "vantassel". A single word is returned whole.
QString lastWord(const QString& folded) {
    const qsizetype blank = folded.lastIndexOf(QLatin1Char(' '));
    return blank < 0 ? folded : folded.mid(blank + 1);
}

// What a typed name was matched to: one position, several, or none with the
// nearest names as suggestions.
struct NameMatch {
    QVector<int> found;       // one entry: matched; several: ambiguous
    QVector<int> suggestions; // nearest names when nothing matched
};

// A list of names (drivers, members or races) prepared for matching typed
// names against it, once per import: a full file asks it hundreds of
// thousands of times.
class NameList {
public:
    // Keeps the pointer and does not copy the names, so the array must outlive the list and stay
    // unchanged. Every position handed out later is an index into that array.
    NameList(const QString* names, int count, bool bySurname)
        : names_(names)
        , bySurname_(bySurname) {
        for (int i = 0; i < count; ++i) {
            const QString folded = foldedName(names[i]);
            folded_.append(folded);
            // Names that occur twice share one key, and the list under it holds both positions;
            // that is how a duplicate shows up as ambiguous.
            exact_[names[i]].append(i);
            byFolded_[folded].append(i);
            // A one-word name is left out because its folded form is already its last word, and
            // byFolded_ finds it.
            if (folded.contains(QLatin1Char(' ')))
                bySurnameMap_[lastWord(folded)].append(i);
        }
    }

    const QString* names() const { return names_; }

    // Exactly, then folded (case, accents and spacing ignored), then, for
    // drivers, a unique surname ("Vantassel", or "R. Vantassel" with the
    // initial of the first name); otherwise the nearest names.
    // The one name typed exactly as it is listed, -1 otherwise: the usual
    // case, answered without a match's lists.
    int exactlyOne(const QString& typed) const {
        // A name listed twice gives -1 as well, which sends the caller on to match() and its list
        // of every position.
        const auto it = exact_.constFind(typed);
        return it != exact_.constEnd() && it.value().size() == 1 ? it.value().front() : -1;
    }

    // Tries the stricter comparisons first and stops at the first that finds anything, even
    // several names: two exact duplicates are ambiguous and are not narrowed further. It can't be
    // const, because nearest() remembers its answers.
    NameMatch match(const QString& typed) {
        NameMatch result;
        if (const auto it = exact_.constFind(typed); it != exact_.constEnd()) {
            result.found = it.value();
            return result;
        }
        const QString folded = foldedName(typed);
        if (const auto it = byFolded_.constFind(folded); it != byFolded_.constEnd()) {
            result.found = it.value();
            return result;
        }
        // Folding leaves single blanks between words, so the number of words tells a lone surname
        // from a first name with a surname.
        const QStringList words = folded.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (bySurname_ && !words.isEmpty()) {
            // Stays empty for a single word, which below means that any first name will do.
            QString initial;
            // "r. vantassel" gives the initial "r". A full first name keeps more than one letter,
            // so a wrong one skips the surname search and ends in suggestions instead of a silent
            // match.
            if (words.size() == 2) {
                initial = words[0];
                initial.remove(QLatin1Char('.'));
            }
            if (words.size() == 1 || initial.size() == 1) {
                // An unknown surname gives an empty list. The initial is compared with the start
                // of the whole folded name, and drivers who share both surname and initial are all
                // added, leaving the choice to the caller.
                for (int i : bySurnameMap_.value(words.back()))
                    if (initial.isEmpty() || folded_[i].startsWith(initial))
                        result.found.append(i);
                // Nothing found here still goes on to the suggestions below.
                if (!result.found.isEmpty())
                    return result;
            }
        }
        result.suggestions = nearest(folded, words);
        return result;
    }

private:
    // The names a typing slip or two away. Suggestions are worked out for a
    // bounded number of distinct names, so that a file of nonsense still
    // reads quickly; later unknown names get no suggestion.
    QVector<int> nearest(const QString& folded, const QStringList& words) {
        // The answers are kept by folded spelling, so a slip repeated in many rows is compared
        // with the list once, and an empty answer is remembered too.
        if (const auto it = nearest_.constFind(folded); it != nearest_.constEnd())
            return it.value();
        // Answers refused here are not stored, so the cache stops growing at MaxSuggested entries.
        // Very long texts are refused because the cost of a comparison grows with the product of
        // both lengths.
        if (nearest_.size() >= MaxSuggested || folded.size() > MaxNameLength)
            return {};
        QVector<int> suggestions;
        // The largest distance still worth suggesting, growing with the text: up to 11 characters
        // allow 2, 12 allow 3 and 20 allow 5. A distance equal to it is accepted.
        int best = std::max<int>(2, static_cast<int>(folded.size()) / 4);
        for (int i = 0; i < folded_.size(); ++i) {
            int distance = editDistance(folded, folded_[i]);
            // A single word may be a misspelt surname, so it is also compared with the surname
            // alone: "vantasel" is one letter from "vantassel", but far from the full name.
            if (words.size() == 1)
                distance = std::min(distance, editDistance(folded, lastWord(folded_[i])));
            else if (words.size() > 1 && lastWord(folded_[i]) == words.back())
                distance = std::min(distance, 1); // the right surname with another first name
            // A nearer name lowers the limit and drops the farther ones, so the names left at the
            // end are all equally near.
            if (distance < best) {
                best = distance;
                suggestions.clear();
            }
            // At most three are kept, those that come first in the list.
            if (distance == best && suggestions.size() < 3)
                suggestions.append(i);
        }
        nearest_.insert(folded, suggestions);
        return suggestions;
    }

    // Counts distinct unknown names in one list, since drivers, members and races each have a
    // NameList of their own.
    static constexpr int MaxSuggested = 500;
    static constexpr int MaxNameLength = 80;

    // Borrowed from the pool, not owned.
    const QString* names_;
    bool bySurname_;
    // The folded names by position, in step with names_.
    QVector<QString> folded_;
    QHash<QString, QVector<int>> exact_;
    QHash<QString, QVector<int>> byFolded_;
    QHash<QString, QVector<int>> bySurnameMap_;
    QHash<QString, QVector<int>> nearest_;
};

// The positions must come from a NameList over the same array; they are not checked here.
QStringList namesAt(const QString* names, const QVector<int>& positions) {
    QStringList list;
    for (int i : positions)
        list.append(names[i]);
    return list;
}

// "no driver named "X"" with "(did you mean "Y"?)" when a name is near.
QString notFound(const QString& what, const QString& typed, const QString* names,
                 const NameMatch& match) {
    // Both texts go into one arg() call, so a "%1" typed inside a name is left as it is and not
    // filled in.
    QString text = QStringLiteral("no %1 named %2").arg(what, quoted(typed));
    if (!match.suggestions.isEmpty())
        text += QStringLiteral(" (did you mean %1?)")
                    .arg(alternatives(namesAt(names, match.suggestions)));
    return text;
}

QString ambiguous(const QString& typed, const QString* names, const QVector<int>& found) {
    return QStringLiteral("%1 could be %2").arg(quoted(typed), alternatives(namesAt(names, found)));
}

// Gives a pointer into the entry, so the same function serves for reading a pick and for setting
// it. The field must be one that isDriverField accepts, since anything else would index outside
// the places: field 4 is places[2], the third place.
qint16* driverSlot(RaceEntry& entry, int field) {
    if (field == HalfWayField)
        return &entry.halfWay;
    if (field == LapLeaderField)
        return &entry.lapLeader;
    return &entry.places[at(field - FirstPlaceField)];
}

// Rests on the order of Field: the ten places, halfway and lap leader adjoin, and the cars and the
// speed come after them.
bool isDriverField(int field) {
    return field >= FirstPlaceField && field <= LapLeaderField;
}

// Fills in either the member or the problem. The problem text carries no line or column, so that
// RowReader can put them in front and findMembers can use it alone.
MemberLookup lookUpMember(NameList& members, const PoolData& pool, const QString& typed) {
    MemberLookup found;
    // A name given exactly as one member's is that member, without the folding.
    if (const int exact = members.exactlyOne(typed); exact >= 0) {
        found.member = exact;
        return found;
    }
    // Reached for a name typed differently and also for one that several members share exactly.
    const NameMatch match = members.match(typed);
    if (match.found.size() == 1)
        found.member = match.found[0];
    else if (match.found.isEmpty())
        found.problem = notFound(QStringLiteral("member"), typed, pool.MemberName.data(), match);
    else
        found.problem =
            QStringLiteral("%1 members are named %2").arg(match.found.size()).arg(quoted(typed));
    return found;
}

// Checks one file's rows against the pool; one instance per import.
class RowReader {
public:
    // Keeps references to the pool and the result, so both must outlive the reader. Only drivers
    // are matched by surname; members and races need their full name.
    RowReader(const PoolData& pool, int race, PicksImport& result)
        : pool_(pool)
        , race_(race)
        , result_(result)
        , drivers_(pool.DriverName.data(), driverSpan(pool), true)
        , members_(pool.MemberName.data(), memberSpan(pool), false)
        , races_(pool.RaceName.data(), raceSpan(pool), false) {}

    // Finds the columns in the header; false when the rows can't be read.
    bool readHeader(const CsvRecord& header, const QStringList& ignore);
    void readRow(const CsvRecord& record);

private:
    // Call it only for a field whose column the header has, since headers_ is empty for the
    // others. The heading and the text go into one arg() call, so a percent sign in either does no
    // harm.
    QString columnProblem(const ImportRow& row, int field, const QString& text) const {
        return QStringLiteral("line %1, column %2: %3")
            .arg(row.line)
            .arg(quoted(headers_[at(field)]), text);
    }
    // The field trimmed, a guarding ' taken away; the field itself when that changes nothing.
    QString cell(const CsvRecord& record, int field) const {
        // A column the file lacks and a record that is too short both read as an empty text.
        const int column = columns_[at(field)];
        if (column < 0 || column >= record.fields.size())
            return QString();
        const QString& raw = record.fields[column];
        const QStringView text = QStringView(raw).trimmed();
        // Trimmed once more afterwards, as blanks may follow the apostrophe.
        if (text.startsWith(QLatin1Char('\'')))
            return csvTextRead(text.toString()).trimmed();
        // When nothing was trimmed the field itself is returned, which shares its text instead of
        // copying it.
        return text.size() == raw.size() ? raw : text.toString();
    }
    void findMember(const CsvRecord& record, ImportRow& row);
    void findRace(const CsvRecord& record, ImportRow& row);
    void readDriver(const QString& text, int field, ImportRow& row);
    void readSpeed(const QString& text, ImportRow& row);
    void readCars(const QString& text, ImportRow& row);
    void listChanges(ImportRow& row) const;

    const PoolData& pool_;
    // The race the picks are imported for, from 0; negative when each row has to name its own.
    int race_;
    PicksImport& result_;
    // Starts as zeros, which would mean the first column, so readHeader must set it to -1 before
    // anything reads it.
    std::array<int, FieldCount> columns_{}; // column of each field, -1 when missing
    std::array<QString, FieldCount> headers_{};
    // How many fields the header has, the least a row must have to be read.
    int headerFields_ = 0;
    // The line of each member's first row for each race, 0 for none yet.
    std::vector<int> seen_ = std::vector<int>(size_t(MemberSlots) * RaceSlots, 0);
    NameList drivers_;
    NameList members_;
    NameList races_;
};

// Goes through the whole header even after a problem, so that one reading names everything wrong
// with it. False means that the columns can't be relied on and no row may be read.
bool RowReader::readHeader(const CsvRecord& header, const QStringList& ignore) {
    columns_.fill(-1);
    headerFields_ = static_cast<int>(header.fields.size());
    bool ok = true;
    // Names leave this list as their columns turn up; what remains was asked for but is not in the
    // file.
    QStringList unused = ignore;
    for (int column = 0; column < header.fields.size(); ++column) {
        const QString title = header.fields[column].trimmed();
        // The reference holds for this pass only, since the next heading added may move the list.
        ImportColumn& use = result_.columns.emplace_back(ImportColumn{title, ColumnUse::Read});
        // Compared without regard to case and outer blanks, but not folded: accents count here.
        const auto asked =
            std::find_if(ignore.begin(), ignore.end(), [&title](const QString& name) {
                return name.trimmed().compare(title, Qt::CaseInsensitive) == 0;
            });
        // Comes before the field is looked up, so a column can be ignored whatever its heading
        // says. Ignoring the member column this way leads to the missing column problem below.
        if (asked != ignore.end()) {
            use.use = ColumnUse::Ignored;
            unused.removeAll(*asked);
            continue;
        }
        const int field = fieldOfHeading(title);
        if (field < 0) {
            // An unknown heading is harmless when it looks like a note, but stops the import when
            // it looks like a pick.
            use.use = looksLikePickHeading(title) ? ColumnUse::Refused : ColumnUse::Skipped;
            if (use.use == ColumnUse::Refused) {
                // Dropping it would store empty picks where the file has some.
                result_.fileProblems.append(
                    QStringLiteral("line %1: column %2 looks like a pick but is none that "
                                   "Tallomo reads; ignore the column to import the rest")
                        .arg(header.line)
                        .arg(quoted(title)));
                ok = false;
            }
            continue;
        }
        // Two different headings can name one field, as "Winner" and "1st" do, and there is no
        // telling which of them counts. The first column keeps the field.
        if (columns_[at(field)] >= 0) {
            result_.fileProblems.append(QStringLiteral("line %1: column %2 repeats column %3")
                                            .arg(header.line)
                                            .arg(quoted(title), quoted(headers_[at(field)])));
            ok = false;
            continue;
        }
        columns_[at(field)] = column;
        headers_[at(field)] = title;
    }
    for (const QString& name : unused) {
        result_.fileProblems.append(QStringLiteral("line %1: there is no column %2 to ignore")
                                        .arg(header.line)
                                        .arg(quoted(name.trimmed())));
        ok = false;
    }
    if (columns_[MemberField] < 0) {
        result_.fileProblems.append(
            QStringLiteral("line %1: no \"Member\" or \"Name\" column").arg(header.line));
        ok = false;
    }
    // Relies on the picks being the last fields of the enum.
    if (std::all_of(columns_.begin() + FirstPlaceField, columns_.end(),
                    [](int column) { return column < 0; })) {
        result_.fileProblems.append(
            QStringLiteral("line %1: no column of picks (%2)").arg(header.line).arg(pickColumns()));
        ok = false;
    }
    result_.hasRaceColumn = columns_[RaceField] >= 0;
    // Either source of the race is enough: a column, or the race given for the whole import.
    if (columns_[RaceField] < 0 && race_ < 0) {
        result_.fileProblems.append(
            QStringLiteral("line %1: no \"Race\" column, and no race was given").arg(header.line));
        ok = false;
    }
    return ok;
}

// Turns one record into an ImportRow, which is kept with its problems when it can't be used. Blank
// records leave no row at all.
void RowReader::readRow(const CsvRecord& record) {
    if (std::all_of(record.fields.begin(), record.fields.end(),
                    [](const QString& f) { return QStringView(f).trimmed().isEmpty(); }))
        return; // blank lines separate nothing and hold nothing
    ImportRow row;
    row.line = record.line;
    row.memberText = cell(record, MemberField);
    // With fields missing, the values may sit under the wrong headings, so the row is reported
    // without reading its picks. It is still added, so that its problem is listed.
    if (record.fields.size() < headerFields_) {
        row.problems.append(QStringLiteral("line %1: %2 fields where the header has %3")
                                .arg(row.line)
                                .arg(record.fields.size())
                                .arg(headerFields_));
        result_.rows.append(row);
        return;
    }
    findMember(record, row);
    findRace(record, row);
    // Only a row with both a member and a race has a stored entry to be compared with.
    const bool found = row.member >= 0 && row.race >= 0;
    if (found) {
        // One slot for each pair of member and race. The reference lets the first row leave its
        // line number for a later duplicate to name.
        int& first = seen_[size_t(row.member) * RaceSlots + size_t(row.race)];
        if (first > 0)
            row.problems.append(QStringLiteral("line %1: a second row for %2 in race %3 (the "
                                               "first is on line %4)")
                                    .arg(row.line)
                                    .arg(quoted(pool_.MemberName[at(row.member)]))
                                    .arg(row.race + 1)
                                    .arg(first));
        else
            first = row.line;
        row.stored = predictionOf(pool_, row.race, row.member);
    } else {
        // The readers below compare with the stored entry, so a row without one is given an empty
        // entry to compare with.
        row.stored = emptyEntry(pool_);
    }
    // The picks are checked even when the member or race is unknown, so that
    // one reading lists every problem of the row.
    row.picks = row.stored; // a column the file lacks keeps what is stored
    // A column that is present but blank clears the pick, unlike a missing column, which keeps it.
    for (int field = FirstPlaceField; field < FieldCount; ++field) {
        if (columns_[at(field)] < 0)
            continue;
        const QString text = cell(record, field);
        if (isDriverField(field))
            readDriver(text, field, row);
        else if (field == SpeedField)
            readSpeed(text, row);
        else
            readCars(text, row);
    }
    // Changes are worked out only for a row without problems, so a half-read entry is never shown
    // as a change.
    if (found && row.good()) {
        listChanges(row);
        // Stored as the file gives it, with what the entry window would have
        // asked of it said beside the row.
        if (row.changed())
            row.warnings = judgeEntry(pool_, row.picks, EntryPath::ImportedPicks).warnings;
    }
    result_.rows.append(row);
}

// Leaves the row's member unset on a problem, and readRow then looks up no stored entry.
void RowReader::findMember(const CsvRecord& record, ImportRow& row) {
    const QString typed = cell(record, MemberField);
    if (typed.isEmpty()) {
        row.problems.append(columnProblem(row, MemberField, QStringLiteral("no member given")));
        return;
    }
    const MemberLookup found = lookUpMember(members_, pool_, typed);
    row.member = found.member;
    if (found.member < 0)
        row.problems.append(columnProblem(row, MemberField, found.problem));
}

void RowReader::findRace(const CsvRecord& record, ImportRow& row) {
    const QString typed = cell(record, RaceField);
    // With no race in the row, the one given for the import stands in. The problem names no column
    // because the file may not have one.
    if (typed.isEmpty()) {
        if (race_ >= 0)
            row.race = race_;
        else
            row.problems.append(QStringLiteral("line %1: no race given").arg(row.line));
        return;
    }
    int race = -1;
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    // A text of digits alone is taken as a race number, and never as a race's name.
    if (digits.match(typed).hasMatch()) {
        bool ok = false;
        const int number = typed.toInt(&ok);
        // A number too large for an int, such as 9999999999, makes toInt fail and is answered like
        // any race that does not exist.
        if (!ok || number < 1 || number > pool_.RaceCount) {
            row.problems.append(
                columnProblem(row, RaceField, noSuchRaceText(typed, pool_.RaceCount)));
            return;
        }
        // Race 12 in the file is index 11 in the pool.
        race = number - 1;
    } else {
        const NameMatch match = races_.match(typed);
        // None and several are both refused, with a different text for each.
        if (match.found.size() != 1) {
            row.problems.append(columnProblem(
                row, RaceField,
                match.found.isEmpty()
                    ? notFound(QStringLiteral("race"), typed, pool_.RaceName.data(), match)
                    : QStringLiteral("%1 races are named %2 (give the race number)")
                          .arg(match.found.size())
                          .arg(quoted(typed))));
            return;
        }
        race = match.found[0];
    }
    // A file may name the race even when one was given, but the two must agree, or picks would
    // land in a race the user did not choose.
    if (race_ >= 0 && race != race_) {
        row.problems.append(
            columnProblem(row, RaceField,
                          QStringLiteral("race %1, but the picks are imported for race %2")
                              .arg(race + 1)
                              .arg(race_ + 1)));
        return;
    }
    row.race = race;
}

// Sets one driver pick of the row. When the name can't be settled the slot keeps the stored driver
// and the row gets a problem.
void RowReader::readDriver(const QString& text, int field, ImportRow& row) {
    const qint16 noDriver = NoDriver(pool_);
    qint16& slot = *driverSlot(row.picks, field);
    const qint16 stored = *driverSlot(row.stored, field);
    // Both texts clear the pick, even if one was stored.
    if (text.isEmpty() || text == QLatin1String("(none)")) {
        slot = noDriver;
        return;
    }
    // The usual case, answered without building a match.
    if (const int exact = drivers_.exactlyOne(text); exact >= 0) {
        slot = static_cast<qint16>(exact);
        return;
    }
    const NameMatch match = drivers_.match(text);
    if (match.found.size() == 1) {
        slot = static_cast<qint16>(match.found[0]);
    } else if (match.found.contains(stored)) {
        // Drivers who share a name: the one already picked stays picked.
        slot = stored;
    } else if (match.found.isEmpty()) {
        row.problems.append(columnProblem(
            row, field, notFound(QStringLiteral("driver"), text, pool_.DriverName.data(), match)));
    } else {
        row.problems.append(
            columnProblem(row, field, ambiguous(text, pool_.DriverName.data(), match.found)));
    }
}

// The number rules of the entry window: a decimal comma is a decimal point,
// the speed has at most three decimals and lies in 0..999.999. A value the
// pool already holds is kept as it stands, so an exported file reads back.
void RowReader::readSpeed(const QString& text, ImportRow& row) {
    // A blank cell clears the speed, and 0 stands for none.
    if (text.isEmpty()) {
        row.picks.speed = 0;
        return;
    }
    // "187,5" becomes "187.5". A thousands comma is not understood: "1,234.5" becomes "1.234.5",
    // which the form below refuses.
    QString number = text;
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    // Compared as text and copied from the stored value, so a stored speed that the rules below
    // would refuse still passes, and no rounding makes it look changed.
    if (number == plainNumber(row.stored.speed)) {
        row.picks.speed = row.stored.speed;
        return;
    }
    // Allows "187", "187." and ".5", but no sign or exponent. A lone "." fits the form too, which
    // is why both parts are checked for being empty.
    static const QRegularExpression form(QStringLiteral("^(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = form.match(number);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty())) {
        row.problems.append(
            columnProblem(row, SpeedField, QStringLiteral("%1 is not a speed").arg(quoted(text))));
        return;
    }
    const double value = number.toDouble();
    // The decimals are counted as typed, so "187.5000" has four and is refused although its value
    // would do.
    if (m.captured(2).size() > 3 || value > 999.999) {
        row.problems.append(columnProblem(
            row, SpeedField,
            QStringLiteral("%1 is not a speed from 0 to 999.999 with at most three decimals")
                .arg(quoted(text))));
        return;
    }
    row.picks.speed = value;
}

void RowReader::readCars(const QString& text, ImportRow& row) {
    if (text.isEmpty()) {
        row.picks.leadLap = 0;
        return;
    }
    // A stored count is accepted as it stands, even outside 0 to 99.
    if (text == QString::number(row.stored.leadLap)) {
        row.picks.leadLap = row.stored.leadLap;
        return;
    }
    // One or two digits, so "07" reads as 7, while "100" and "-1" are refused. The result is at
    // most 99 and fits the narrow type.
    static const QRegularExpression whole(QStringLiteral("^\\d{1,2}$"));
    if (!whole.match(text).hasMatch()) {
        row.problems.append(columnProblem(
            row, LeadLapField,
            QStringLiteral("%1 is not a whole number of cars from 0 to 99").arg(quoted(text))));
        return;
    }
    row.picks.leadLap = static_cast<qint16>(text.toInt());
}

// Writes a line for each pick that differs, in column order, places first. It runs after all cells
// are read, since it compares the finished entry with the stored one.
void RowReader::listChanges(ImportRow& row) const {
    const auto driver = [this](qint16 index) {
        // A driver index outside the name table gives an empty name instead of reading past its
        // end.
        return index >= 0 && index < DriverSlots ? pool_.DriverName[at(index)] : QString();
    };
    // The old value is mentioned only when there was one: a first pick reads "1st: X", a replaced
    // one "1st: X (was Y)".
    const auto change = [&row](int field, const QString& now, const QString& was, bool wasSet) {
        row.changes.append(wasSet
                               ? QStringLiteral("%1: %2 (was %3)").arg(fieldTitle(field), now, was)
                               : QStringLiteral("%1: %2").arg(fieldTitle(field), now));
    };
    const qint16 noDriver = NoDriver(pool_);
    for (int field = FirstPlaceField; field <= LapLeaderField; ++field) {
        const qint16 now = *driverSlot(row.picks, field);
        const qint16 was = *driverSlot(row.stored, field);
        if (now != was)
            change(field, driver(now), driver(was), was != noDriver);
    }
    if (row.picks.leadLap != row.stored.leadLap)
        change(LeadLapField, QString::number(row.picks.leadLap),
               QString::number(row.stored.leadLap), row.stored.leadLap != 0);
    // An exact comparison will do, because readSpeed copies the stored value when the text is the
    // same.
    if (row.picks.speed != row.stored.speed)
        change(SpeedField, plainNumber(row.picks.speed), plainNumber(row.stored.speed),
               row.stored.speed != 0);
    // Tells overwriting from a first entry: changes to an entry that was empty replace nothing.
    row.replacesPicks = !row.changes.isEmpty() && row.stored != emptyEntry(noDriver);
}

} // namespace

// Gives one answer for each typed name, in the same order. The list is prepared once for all of
// them, as that is the costly part.
QVector<MemberLookup> findMembers(const PoolData& pool, const QStringList& typed) {
    NameList members(pool.MemberName.data(), memberSpan(pool), false);
    QVector<MemberLookup> found;
    found.reserve(typed.size());
    for (const QString& name : typed)
        found.append(lookUpMember(members, pool, name));
    return found;
}

// Gives the form in which names are compared: "  ÉLAN   Cup " becomes "elan cup". Both sides of a
// comparison must go through it.
QString foldedName(const QString& name) {
    QString plain;
    // Form D splits an accented letter into its base letter and separate marks, and the marks are
    // then dropped. Letters that don't split, such as "ø", stay as they are.
    for (const QChar c : name.normalized(QString::NormalizationForm_D)) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        plain += c;
    }
    return plain.toCaseFolded().simplified();
}

// Counts the single-character insertions, deletions and replacements that turn one text into the
// other: "cat" to "cart" is 1. Two rows of the table are enough, since a cell needs only its left
// neighbour and the row above.
int editDistance(const QString& a, const QString& b) {
    QVector<int> previous(b.size() + 1);
    QVector<int> current(b.size() + 1);
    // Reaching the first j characters from an empty text takes j insertions.
    for (int j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            // The cell diagonally above, plus 1 unless the two characters are equal.
            const int substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        // The finished row becomes the one above; the other is overwritten in the next pass.
        std::swap(previous, current);
    }
    // The swap has left the last finished row in previous. With an empty first text the loop never
    // ran, and this is the length of the second.
    return previous[b.size()];
}

// Names the member as typed in the file, so that the line is easy to find there.
QStringList PicksImport::warnings() const {
    QStringList all;
    for (const ImportRow& row : rows)
        for (const QString& warning : row.warnings)
            all << QStringLiteral("line %1: %2, race %3: %4")
                       .arg(QString::number(row.line), row.memberText,
                            QString::number(row.race + 1), warning);
    return all;
}

// Problems of the file as a whole come first, then those of the rows in file order.
QStringList PicksImport::problems() const {
    QStringList all = fileProblems;
    for (const ImportRow& row : rows)
        all += row.problems;
    return all;
}

// Each item is a whole entry, not just the picks that changed: readRow started it from the stored
// entry, so picks without a column are carried along.
QVector<RacePicks> PicksImport::changedPicks() const {
    QVector<RacePicks> picks;
    for (const ImportRow& row : rows)
        if (row.changed())
            picks.append(RacePicks{row.member, row.race, row.picks});
    return picks;
}

QVector<int> PicksImport::races() const {
    // One flag for each race removes repeats and puts the list in ascending order, whatever the
    // order of the rows. Rows whose race was not found are left out.
    std::array<bool, RaceSlots> named{};
    for (const ImportRow& row : rows)
        if (row.race >= 0 && row.race < RaceSlots)
            named[at(row.race)] = true;
    QVector<int> list;
    for (int r = 0; r < RaceSlots; ++r)
        if (named[at(r)])
            list.append(r);
    return list;
}

QString PicksImport::countText() const {
    const QVector<int> raceList = races();
    const qsizetype n = rows.size();
    // With one race the rows stand for members, since a member's second row for a race is a
    // problem: "1 member's picks for race 4".
    if (raceList.size() <= 1)
        return QStringLiteral("%1 %2 picks for race %3")
            .arg(n)
            .arg(n == 1 ? QStringLiteral("member's") : QStringLiteral("members'"))
            .arg(raceList.isEmpty() ? QString() : QString::number(raceList[0] + 1));
    // Runs of races shortened: "races 1-3, 5".
    QStringList runs;
    // For the indexes 0, 1, 2 and 4, j runs from 0 to the third item and gives "1-3"; i then moves
    // to the fourth item and gives "5".
    for (qsizetype i = 0; i < raceList.size();) {
        qsizetype j = i;
        while (j + 1 < raceList.size() && raceList[j + 1] == raceList[j] + 1)
            ++j;
        runs.append(j == i ? QString::number(raceList[i] + 1)
                           : QStringLiteral("%1-%2").arg(raceList[i] + 1).arg(raceList[j] + 1));
        i = j + 1;
    }
    // A member may have a row for each race, so members are counted once by a flag and not by
    // rows.
    std::array<bool, MemberSlots> named{};
    int members = 0;
    for (const ImportRow& row : rows)
        if (row.member >= 0 && row.member < MemberSlots && !named[at(row.member)]) {
            named[at(row.member)] = true;
            ++members;
        }
    return QStringLiteral("%1 picks of %2 members for races %3")
        .arg(n)
        .arg(members)
        .arg(runs.join(QStringLiteral(", ")));
}

// Meant for after storing. Of 20 rows with 5 changed it adds "(5 changed, 15 stored already)";
// when every row changed it adds nothing.
QString PicksImport::importedText() const {
    const qsizetype changed = changedPicks().size();
    const qsizetype unchanged = rows.size() - changed;
    QString text = countText() + QStringLiteral(" imported");
    if (unchanged > 0)
        text +=
            changed == 0
                ? QStringLiteral(" (all of them were stored already)")
                : QStringLiteral(" (%1 changed, %2 stored already)").arg(changed).arg(unchanged);
    return text;
}

// Holds the columns the user asked to ignore and those skipped as unknown. Refused ones are left
// out, as they are listed as problems.
QStringList PicksImport::ignoredColumns() const {
    QStringList list;
    for (const ImportColumn& column : columns)
        if (column.use == ColumnUse::Ignored || column.use == ColumnUse::Skipped)
            list.append(column.heading);
    return list;
}

QString PicksImport::ignoredText() const {
    const QStringList list = ignoredColumns();
    if (list.isEmpty())
        return QString();
    return (list.size() == 1 ? QStringLiteral("column ignored: ")
                             : QStringLiteral("columns ignored: ")) +
           joinQuoted(list);
}

// Decides whether an unknown column may be skipped quietly, so it is deliberately broad: "12th",
// "#3", "7." or "Lap time" all count, while "Notes" does not.
bool looksLikePickHeading(const QString& heading) {
    static const QRegularExpression pickLike(
        QStringLiteral("\\b\\d+\\s*(st|nd|rd|th)\\b|#\\s*\\d|\\b\\d+\\.|\\b(first|second|third|"
                       "fourth|fifth|sixth|seventh|eighth|ninth|tenth|places?|positions?|"
                       "winners?|leaders?|laps?|cars?|speeds?|mph)\\b"));
    // The heading is folded first, which is why the pattern is in lower case only.
    return pickLike.match(foldedName(heading)).hasMatch();
}

Result<QByteArray> readPicksFile(const QString& path) {
    const Outcome tooLarge = Outcome::failure(
        QStringLiteral("it is larger than %1 MB").arg(MaxPicksFileBytes / (1024 * 1024)));
    const QFileInfo info(path);
    // A folder or a device is refused before it is opened. A path where nothing exists goes on, so
    // that opening it gives the system's own reason.
    if (info.exists() && !info.isFile())
        return Outcome::failure(QStringLiteral("it is not a file"));
    if (info.size() > MaxPicksFileBytes)
        return tooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::failure(file.errorString());
    // Asks for one byte more than allowed, so a file that grew after its size was checked, or
    // whose size was not known, is still caught without reading all of it.
    QByteArray bytes = file.read(MaxPicksFileBytes + 1);
    if (bytes.size() > MaxPicksFileBytes)
        return tooLarge;
    // A failed read can look like a short or empty file, so the error is checked before the bytes
    // are returned.
    if (file.error() != QFileDevice::NoError)
        return Outcome::failure(file.errorString());
    return bytes;
}

// Gives a result in every case; what went wrong is in its problems. The race is an index from 0,
// or negative when the file's race column decides.
PicksImport readPicksImport(const QByteArray& bytes, const PoolData& pool, int race,
                            const QStringList& ignore) {
    PicksImport result;
    // The records are checked as they are read, so that the file is never
    // held as records beside its bytes.
    CsvReader csv(bytes);
    CsvRecord record;
    // Put in front of the other problems, since an error in the CSV itself may explain those that
    // follow.
    const auto readingStopped = [&csv, &result] {
        if (!csv.error().isEmpty())
            result.fileProblems.prepend(csv.error());
    };
    // The reader also returns false on an error, so the file is called empty only when there was
    // none.
    if (!csv.next(record)) {
        if (csv.error().isEmpty())
            result.fileProblems.append(QStringLiteral("the file is empty"));
        readingStopped();
        return result;
    }
    RowReader reader(pool, race, result);
    if (!reader.readHeader(record, ignore)) {
        // What stopped the reading further on is still named, first.
        while (csv.next(record)) {
        }
        readingStopped();
        return result;
    }
    result.rows.reserve(csv.lineCount());
    while (csv.next(record))
        reader.readRow(record);
    readingStopped();
    // An error right after the header leaves no rows either, and is then already reported as what
    // it is.
    if (result.rows.isEmpty() && csv.error().isEmpty())
        result.fileProblems.append(QStringLiteral("the file holds no picks, only its header"));
    return result;
}

// For a caller without an editor of its own; the other overload adds the picks through one that
// already exists.
ChangeOutcome storePicksImport(PoolFolder& folder, PoolData& pool, const PicksImport& import) {
    PoolEditor changes(folder, pool);
    return storePicksImport(changes, import);
}

ChangeOutcome storePicksImport(PoolEditor& changes, const PicksImport& import) {
    // All or nothing: a problem in one row keeps the good rows from being stored too, so the file
    // can be corrected and imported again as a whole.
    if (!import.good()) {
        ChangeOutcome refused;
        refused.ok = false;
        refused.message = QStringLiteral("Nothing was imported: the file has problems.");
        return refused;
    }
    const QVector<RacePicks> picks = import.changedPicks();
    if (picks.isEmpty())
        return ChangeOutcome{}; // everything is stored already: no file is rewritten
    // Handed over in one call, so the import is a single change to the editor and not one for each
    // member.
    return changes.savePredictionsOfMany(picks);
}

} // namespace tallomo
