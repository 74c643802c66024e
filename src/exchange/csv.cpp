/*
 * Turns rows of strings into CSV bytes and holds the conversions around them. Data passes through
 * two separate layers: csvText and csvNumber first shape a cell's content, then csvDocument hands
 * each record to csvRecord, which quotes fields through csvField. csvTextRead undoes only the
 * first layer, so the CSV quoting must already be gone from what it gets.
 */
#include "csv.h"

#include <QHash>
#include <QSet>

namespace tallomo {

std::optional<QChar> csvDelimiterFromName(const QString& name) {
    if (name == QLatin1String(","))
        return QLatin1Char(',');
    if (name == QLatin1String(";"))
        return QLatin1Char(';');
    if (name.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0 || name == QLatin1String("\t"))
        return QLatin1Char('\t');
    return std::nullopt;
}

QString csvDelimiterName(QChar delimiter) {
    return delimiter == QLatin1Char('\t') ? QStringLiteral("tab") : QString(delimiter);
}

CsvStyle csvStyleForLocale(const QLocale& locale) {
    CsvStyle style;
    style.decimalComma = locale.decimalPoint() == QLatin1String(",");
    // A decimal comma in a comma-separated file would force quotes around each fractional number,
    // so the delimiter becomes a semicolon.
    if (style.decimalComma)
        style.delimiter = QLatin1Char(';');
    return style;
}

bool looksLikeFormula(const QString& text) {
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
           first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
}

namespace {
// A text that is written with a guard: one that looks like a formula, or
// one made of quotes before such a text ("'=a" becomes "''=a"), so that
// removing the guard on reading gives back every text as it was typed.
bool needsGuard(const QString& text) {
    // Skipping leading quotes gives a text and its guarded form the same answer: =a, '=a and ''=a
    // all count, while 'abc does not.
    qsizetype quotes = 0;
    while (quotes < text.size() && text[quotes] == QLatin1Char('\''))
        ++quotes;
    return looksLikeFormula(text.mid(quotes));
}
} // namespace

QString csvText(const QString& text) {
    return needsGuard(text) ? QLatin1Char('\'') + text : text;
}

QString csvTextRead(const QString& field) {
    // Testing the rest of the field keeps typed quotes: '=a gives =a, but 'abc stays whole because
    // csvText never guards abc.
    if (field.startsWith(QLatin1Char('\'')) && needsGuard(field.mid(1)))
        return field.mid(1);
    return field;
}

QString csvNumber(const QString& number, const CsvStyle& style) {
    if (!style.decimalComma)
        return number;
    QString text = number;
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString csvField(const QString& text, QChar delimiter) {
    const bool quoted = text.contains(delimiter) || text.contains(QLatin1Char('"')) ||
                        text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!quoted)
        return text;
    QString doubled = text;
    // Doubling comes before the outer quotes are added, or those would be doubled too.
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString csvRecord(const QStringList& fields, QChar delimiter) {
    QStringList out;
    out.reserve(fields.size());
    for (const QString& field : fields)
        out << csvField(field, delimiter);
    return out.join(delimiter) + QStringLiteral("\r\n");
}

QByteArray csvDocument(const QList<QStringList>& records, QChar delimiter) {
    QString text;
    for (const QStringList& record : records)
        text += csvRecord(record, delimiter);
    return text.toUtf8();
}

QStringList distinctNames(const QStringList& names) {
    QStringList out;
    // Starts with all the given names, so a made-up name can't collide with one that comes later
    // in the list.
    QSet<QString> taken(names.begin(), names.end());
    QHash<QString, int> seen;
    for (const QString& name : names) {
        int& count = seen[name];
        ++count;
        if (count == 1) {
            out << name;
            continue;
        }
        // "Harbor 200 (2)", unless another race is called that already.
        QString candidate;
        do
            candidate = QStringLiteral("%1 (%2)").arg(name).arg(count++);
        while (taken.contains(candidate));
        // The loop leaves count one past the number it used. With A, A, A (2) the second A becomes
        // A (3) and count returns from 4 to 3, so a further A would try 4.
        --count;
        taken.insert(candidate);
        out << candidate;
    }
    return out;
}

} // namespace tallomo
