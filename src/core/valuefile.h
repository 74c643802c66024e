#pragma once

// The value-line format shared by every data file.
//
// ValueReader hands out one value at a time: leading blanks and tabs are
// skipped; a value starting with a double quote runs to the first double
// quote on its line that only blanks separate from a comma or the line end
// (commas and inner quotes included); failing that, to the next double quote,
// and the rest of its line up to a comma or line end is skipped (a quote that
// never closes ends with its line). Any other value runs to the next comma or
// line end and keeps its trailing blanks. A double quote inside a text reads
// as an apostrophe, and ValueWriter writes it so: the format cannot hold one. Each read... call
// consumes one value and returns whether it converted; on failure the target keeps what it held.
// Past the end of the data every read fails.
//
// ValueWriter builds a file's lines in memory, one value per CR LF line; a
// FileCommit stores them.

#include "pooldata.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

namespace tallomo {

// Decodes file bytes: UTF-8, or Windows-1252 when the bytes are not valid UTF-8.
QString decodeFileText(const QByteArray& bytes);
// Decodes bytes as Windows-1252 (a part of a file that is not valid UTF-8).
QString decodeCp1252(QByteArrayView bytes);

class ValueReader {
public:
    explicit ValueReader(const QByteArray& bytes);
    explicit ValueReader(const QString& text);

    bool atEnd() const { return pos_ >= bytes_.size(); }

    bool readText(QString& target);
    bool readInt16(qint16& target) {
        int value = 0;
        if (!nextShortInteger(value))
            return readInt16Value(target);
        target = static_cast<qint16>(value);
        return true;
    }
    bool readInt32(qint32& target);
    bool readDouble(double& target);
    bool readDate(QDate& target);
    // A driver index that fits the driver slots (0..64); anything else keeps the target.
    bool readDriverIndex(qint16& target) {
        int value = 0;
        if (!nextShortInteger(value))
            return readDriverIndexValue(target);
        if (value >= DriverSlots)
            return false; // read, but no driver
        target = static_cast<qint16>(value);
        return true;
    }

private:
    // Takes the next raw value; false at the end of the data.
    bool next(QByteArrayView& value);
    // The text of a raw value, decoded as the whole file is.
    QString decode(QByteArrayView raw) const;
    // Start-up reads a quarter of a million integers, nearly all of them
    // driver indexes and car counts as the files are written: one or two
    // digits, then CR LF. Those are taken here, inline; every other form (and
    // a value this one does not take) goes through the full reading.
    bool nextShortInteger(int& value) {
        if (bytes_.size() - pos_ < 4)
            return false;
        const char* const p = bytes_.constData() + pos_;
        const auto first = static_cast<unsigned>(p[0] - '0');
        const auto second = static_cast<unsigned>(p[1] - '0');
        if (first >= 10)
            return false;
        if (second >= 10) {
            if (p[1] != '\r' || p[2] != '\n')
                return false;
            value = static_cast<int>(first);
            pos_ += 3;
            return true;
        }
        if (p[2] != '\r' || p[3] != '\n')
            return false;
        value = static_cast<int>(first * 10 + second);
        pos_ += 4;
        return true;
    }
    bool readInt16Value(qint16& target);
    bool readDriverIndexValue(qint16& target);
    bool nextInteger(qint64& value);
    // Only digits followed by CR LF, the form every writer uses.
    bool nextWrittenInteger(qint64& value);
    // A plain period-decimal real of at most 15 digits; false (consuming
    // nothing) for any other form.
    bool nextPlainReal(double& target);
    // Consumes the comma or the one line end that ends a value.
    void skipDelimiter();

    QByteArray bytes_;
    bool utf8_ = true; // false: the file is Windows-1252
    qsizetype pos_ = 0;
};

class ValueWriter {
public:
    ValueWriter& text(const QString& value);
    ValueWriter& integer(qint64 value);
    ValueWriter& real(double value);
    ValueWriter& date(const QDate& value);
    // Lines already in the file format.
    ValueWriter& raw(const QByteArray& lines);

    const QByteArray& bytes() const { return bytes_; }

private:
    void line(const QByteArray& value);
    QByteArray bytes_;
};

// Text form of a real in the files: plain period-decimal, up to 15 significant digits.
QString realText(double value);

} // namespace tallomo
