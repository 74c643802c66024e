#pragma once

// Reads comma-separated text as spreadsheets and form tools write it
// (RFC 4180): quoted fields may hold separators, doubled quotes and line
// ends; records end with CR LF or LF. The bytes may be UTF-8, with or
// without a byte-order mark, or Windows-1252 when they are not valid UTF-8.
// The separator is a comma, a semicolon (as spreadsheets in many European
// locales write it) or a tab; the header line tells which, unless the file
// starts with a spreadsheet's "sep=;" line, which names it.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace tallomo {

struct CsvRecord {
    int line = 0; // the line of the file on which the record starts, from 1
    QStringList fields;
};

struct CsvTable {
    QVector<CsvRecord> records; // the header first
    QChar separator = QLatin1Char(',');
    bool utf8 = true; // false: the bytes were read as Windows-1252
    // Empty when the whole text was read; otherwise what stopped the reading
    // (records before it are kept).
    QString error;
    int errorLine = 0;
};

// Hands out the records of a file one at a time, read straight from its
// bytes: separators, quotes and line ends are single bytes in UTF-8 and in
// Windows-1252 alike, so only each field's own bytes are decoded, and a
// file is never held as text beside its bytes.
class CsvReader {
public:
    // The bytes must outlive the reader.
    explicit CsvReader(const QByteArray& bytes);
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    QChar separator() const { return separator_; }
    bool utf8() const { return utf8_; }
    // The next record, its fields put into `record` (the list's room is
    // reused); false at the end of the text or where the reading stopped.
    bool next(CsvRecord& record);
    // Empty while the text reads; otherwise what stopped the reading.
    const QString& error() const { return error_; }
    int errorLine() const { return errorLine_; }
    // About how many records the text holds (its line ends), for reserving.
    qsizetype lineCount() const;

    class Scanner; // the splitting over bytes or over decoded text

private:
    QChar separator_ = QLatin1Char(',');
    bool utf8_ = true;
    QString error_;
    int errorLine_ = 0;
    std::unique_ptr<Scanner> scanner_;
};

// The separator of the text: whichever of comma, semicolon and tab occurs
// most often outside quotes on its first line (a comma when none does).
QChar detectSeparator(const QString& text);

// Splits text into records of fields; the text's first line is line `firstLine`.
CsvTable parseCsv(const QString& text, QChar separator, int firstLine = 1);

// Decodes the bytes, finds the separator and splits them.
CsvTable readCsv(const QByteArray& bytes);

} // namespace tallomo
