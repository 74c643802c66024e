/*
 * Builds delimited text in two steps: csvText and csvNumber settle what a cell says, then csvField
 * settles whether it needs quotes. The order matters, because csvField also quotes a field for the
 * leading ' that csvText may have put there. csvDocument feeds its records through CsvWriter,
 * whose atFirst_ decides both whether a delimiter goes before a cell and whether the cell is
 * quoted as a record's first.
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
    qsizetype quotes = 0;
    while (quotes < text.size() && text[quotes] == QLatin1Char('\''))
        ++quotes;
    // A text of quotes alone leaves an empty rest and gets no guard; nor does "'abc", which
    // csvTextRead hands back unchanged.
    return looksLikeFormula(text.mid(quotes));
}
} // namespace

QString csvText(const QString& text) {
    return needsGuard(text) ? QLatin1Char('\'') + text : text;
}

QString csvTextRead(const QString& field) {
    // The test runs on what follows the ', so only a quote that csvText would have added is
    // dropped: "'=a" gives "=a", while "'tis" stays whole.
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

namespace {
// A number or an ISO date as the exports write them: digits, signs and
// separators only.
bool looksLikeNumber(const QString& text) {
    bool digit = false;
    for (const QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (c != QLatin1Char('.') && c != QLatin1Char(',') && c != QLatin1Char('-') &&
                 c != QLatin1Char('+'))
            return false;
    }
    // A lone "-" or "." has no digit and counts as text.
    return digit;
}
} // namespace

QString csvField(const QString& text, QChar delimiter) {
    return csvField(text, delimiter, true);
}

QString csvField(const QString& text, QChar delimiter, bool first) {
    const bool needed = text.contains(delimiter) || text.contains(QLatin1Char('"')) ||
                        text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
                        text.startsWith(QLatin1Char('\''));
    // With ";" a second field Ann is written in quotes while 12,5 and an empty field stay bare.
    const bool shown = !first && delimiter != QLatin1Char(',') && delimiter != QLatin1Char('\t') &&
                       !text.isEmpty() && !looksLikeNumber(text);
    if (!needed && !shown)
        return text;
    QString doubled = text;
    // Inner quotes are doubled before the outer ones go on, so a"b becomes "a""b".
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString csvRecord(const QStringList& fields, QChar delimiter) {
    QStringList out;
    out.reserve(fields.size());
    for (const QString& field : fields)
        out << csvField(field, delimiter, out.isEmpty());
    return out.join(delimiter) + QStringLiteral("\r\n");
}

QByteArray csvDocument(const QList<QStringList>& records, QChar delimiter) {
    CsvWriter writer(delimiter);
    for (const QStringList& record : records) {
        for (const QString& field : record)
            writer.add(field);
        writer.endRecord();
    }
    return writer.take();
}

void CsvWriter::addCell(QByteArrayView cell) {
    // The delimiter goes before every cell but the first, so a record never ends in one.
    if (!atFirst_) {
        if (delimiter_.unicode() < 0x80)
            bytes_.append(static_cast<char>(delimiter_.unicode()));
        else
            bytes_.append(QString(delimiter_).toUtf8());
    }
    atFirst_ = false;
    bytes_.append(cell);
}

void CsvWriter::endRecord() {
    bytes_.append("\r\n", 2);
    atFirst_ = true;
}

QStringList distinctNames(const QStringList& names) {
    QStringList out;
    // Starts with all the names, later ones included, so that a suffixed name cannot take one that
    // comes further down the list.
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
        // The count moves on with each try and ends one past the number used, hence the step back
        // below. For A, A, "A (2)" the second A finds (2) taken and becomes "A (3)", leaving the
        // count at 3, so another A would try (4).
        do
            candidate = QStringLiteral("%1 (%2)").arg(name).arg(count++);
        while (taken.contains(candidate));
        --count;
        taken.insert(candidate);
        out << candidate;
    }
    return out;
}

} // namespace tallomo
