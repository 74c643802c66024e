#pragma once

// Comma-separated text as spreadsheets read it: UTF-8, one record a line,
// each line ended by CR LF, a field quoted when it holds the delimiter, a
// double quote, a CR or an LF, with its double quotes doubled.
//
// A text cell (a name, never a number) that a spreadsheet would take for a
// formula, because it begins with =, +, -, @, a tab or a carriage return, is
// written with a leading ' so that spreadsheets show it as typed (so is a
// text of quotes before such a text); reading removes that one ' again.

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tallomo {

// How the numbers and fields of a CSV file are written: the delimiter
// between fields (comma, semicolon or tab) and the decimal separator.
struct CsvStyle {
    QChar delimiter = QLatin1Char(',');
    bool decimalComma = false;

    friend bool operator==(const CsvStyle& a, const CsvStyle& b) {
        return a.delimiter == b.delimiter && a.decimalComma == b.decimalComma;
    }
};

// "," ";" and "tab" (also "\t" itself); nothing for anything else.
std::optional<QChar> csvDelimiterFromName(const QString& name);
// The name csvDelimiterFromName reads back: ",", ";" or "tab".
QString csvDelimiterName(QChar delimiter);
// What spreadsheets in the locale expect: a decimal-comma locale reads ";"
// between fields and "," in numbers; the others "," and ".".
CsvStyle csvStyleForLocale(const QLocale& locale);

// Whether a spreadsheet would read the text as a formula.
bool looksLikeFormula(const QString& text);
// A text cell: with a leading ' when it looks like a formula.
QString csvText(const QString& text);
// A text cell as it was typed: the one ' that csvText adds is removed.
QString csvTextRead(const QString& field);
// A number written by plainNumber or formatNumber, with the style's decimal separator.
QString csvNumber(const QString& number, const CsvStyle& style);

// One field, quoted when it holds the delimiter, a double quote, a CR or an
// LF, or begins with the ' of a guarded text (a spreadsheet that guesses
// the delimiter takes a bare ' for a quote character and reads one column).
QString csvField(const QString& text, QChar delimiter = QLatin1Char(','));
// A field at its place in a record: with a delimiter other than comma and
// tab, every text field after the record's first is quoted, numbers and
// dates are not. A spreadsheet that guesses the delimiter finds it as the
// character before the file's first quote, and otherwise reads a ";" file
// as one column; the first field stays bare, since a quote opening the file
// tells it nothing.
QString csvField(const QString& text, QChar delimiter, bool first);
// One record: the fields joined by the delimiter, ended by CR LF.
QString csvRecord(const QStringList& fields, QChar delimiter = QLatin1Char(','));
// Every record in order, as UTF-8 bytes.
QByteArray csvDocument(const QList<QStringList>& records, QChar delimiter = QLatin1Char(','));

// Builds a document in UTF-8 bytes a field at a time, as csvDocument writes
// it, without lists of strings in between; a field that repeats (a driver's
// name) can be written once with cell() and added as bytes.
class CsvWriter {
public:
    explicit CsvWriter(QChar delimiter = QLatin1Char(','))
        : delimiter_(delimiter) {}
    void reserve(qsizetype bytes) { bytes_.reserve(bytes); }
    void add(const QString& field) { addCell(cell(field, atFirst_)); }
    // A field written by cell(..., false), for any place after the first.
    void addCell(QByteArrayView cell);
    void endRecord();
    // The bytes of a field at the record's first place or after it.
    QByteArray cell(const QString& field, bool first = false) const {
        return csvField(field, delimiter_, first).toUtf8();
    }
    QByteArray take() { return std::move(bytes_); }

private:
    QChar delimiter_;
    QByteArray bytes_;
    bool atFirst_ = true;
};

// Names made unique for a header: a repeated name gets " (2)", " (3)".
QStringList distinctNames(const QStringList& names);

} // namespace tallomo
