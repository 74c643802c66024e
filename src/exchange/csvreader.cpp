#include "csvreader.h"

#include "core/valuefile.h"

#include <QRegularExpression>

namespace tallomo {

namespace {

const QChar Quote = QLatin1Char('"');
const QChar Cr = QLatin1Char('\r');
const QChar Lf = QLatin1Char('\n');

} // namespace

QChar detectSeparator(const QString& text) {
    const QChar candidates[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    int counts[] = {0, 0, 0};
    bool quoted = false;
    for (const QChar c : text) {
        if (c == Quote) {
            quoted = !quoted; // a doubled quote toggles twice and changes nothing
            continue;
        }
        if (quoted)
            continue;
        if (c == Cr || c == Lf)
            break;
        for (int i = 0; i < 3; ++i)
            if (c == candidates[i])
                ++counts[i];
    }
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if (counts[i] > counts[best])
            best = i;
    return candidates[best];
}

CsvTable parseCsv(const QString& text, QChar separator, int firstLine) {
    CsvTable table;
    table.separator = separator;
    int line = firstLine;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        CsvRecord record;
        record.line = line;
        QString field;
        bool done = false;
        while (!done) {
            if (i < n && text[i] == Quote) {
                // A quoted field runs to the quote not followed by another one.
                const int quoteLine = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = text[i];
                    if (c == Quote) {
                        if (i + 1 < n && text[i + 1] == Quote) {
                            field += Quote;
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (c == Lf)
                        ++line;
                    field += c;
                    ++i;
                }
                if (!closed) {
                    table.error =
                        QStringLiteral("line %1: a quoted field is never closed").arg(quoteLine);
                    table.errorLine = quoteLine;
                    return table;
                }
            }
            // Unquoted text, or what follows a closing quote, up to the separator or line end.
            while (i < n && text[i] != separator && text[i] != Cr && text[i] != Lf)
                field += text[i++];
            record.fields.append(field);
            field.clear();
            if (i < n && text[i] == separator) {
                ++i;
                continue;
            }
            // The record ends: CR LF, LF, a lone CR, or the end of the text.
            if (i < n && text[i] == Cr)
                ++i;
            if (i < n && text[i] == Lf)
                ++i;
            ++line;
            done = true;
        }
        table.records.append(record);
    }
    return table;
}

CsvTable readCsv(const QByteArray& bytes) {
    QString text = decodeFileText(bytes);
    // A spreadsheet may name the separator on a first line of its own: "sep=;".
    static const QRegularExpression sepLine(QStringLiteral("^sep=(.)(\r\n|\n|\r)"));
    if (const QRegularExpressionMatch m = sepLine.match(text); m.hasMatch()) {
        const QChar separator = m.captured(1).at(0);
        CsvTable table = parseCsv(text.mid(m.capturedLength()), separator, 2);
        table.utf8 = bytes.isValidUtf8();
        return table;
    }
    CsvTable table = parseCsv(text, detectSeparator(text));
    table.utf8 = bytes.isValidUtf8();
    return table;
}

} // namespace tallomo
