#include "valuefile.h"

#include "platform/textformat.h"

#include <QByteArrayView>

#include <charconv>
#include <cmath>
#include <limits>

namespace tallomo {

namespace {

// Windows-1252 code points for bytes 0x80..0x9F; the rest matches Latin-1.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char Utf8Bom[] = "\xEF\xBB\xBF";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// The first byte from p on that is no blank, or end.
const char* skipBlanks(const char* p, const char* end) {
    while (p < end && isBlank(*p))
        ++p;
    return p;
}

// Fast path for the reals the files hold: digits with at most one period and
// an optional minus. Anything else goes to Qt's conversion, which gives the
// same result for these forms and decides every other one.
bool plainReal(QByteArrayView text, double& value) {
    bool digit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!isDigit(c) && c != '.' && !(c == '-' && i == 0))
            return false;
        digit = digit || isDigit(c);
    }
    if (!digit)
        return false;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

} // namespace

QString decodeCp1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* to = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *to++ = (b >= 0x80 && b <= 0x9F) ? QChar(Cp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

QString decodeFileText(const QByteArray& bytes) {
    if (!bytes.isValidUtf8())
        return decodeCp1252(bytes);
    QByteArrayView text(bytes);
    if (text.startsWith(Utf8Bom))
        text = text.sliced(3);
    return QString::fromUtf8(text);
}

// The reader scans the bytes themselves: quotes, commas, blanks and line
// ends are single bytes in UTF-8 and in Windows-1252 alike, so only the
// values that are kept as text need decoding.
ValueReader::ValueReader(const QByteArray& bytes)
    : bytes_(bytes)
    , utf8_(bytes.isValidUtf8()) {
    if (utf8_ && bytes_.startsWith(Utf8Bom))
        pos_ = 3;
}

ValueReader::ValueReader(const QString& text)
    : ValueReader(text.toUtf8()) {}

QString ValueReader::decode(QByteArrayView raw) const {
    return utf8_ ? QString::fromUtf8(raw) : decodeCp1252(raw);
}

void ValueReader::skipDelimiter() {
    const qsizetype size = bytes_.size();
    if (pos_ >= size)
        return;
    const char c = bytes_.at(pos_);
    if (c == ',' || c == '\n') {
        ++pos_;
    } else if (c == '\r') {
        ++pos_;
        if (pos_ < size && bytes_.at(pos_) == '\n')
            ++pos_;
    }
}

bool ValueReader::next(QByteArrayView& value) {
    const qsizetype size = bytes_.size();
    const char* data = bytes_.constData();
    while (pos_ < size && isBlank(data[pos_]))
        ++pos_;
    if (pos_ >= size)
        return false;

    // Runs to the next comma or line end.
    auto toDelimiter = [&](qsizetype from) {
        while (from < size && data[from] != ',' && !isLineEnd(data[from]))
            ++from;
        return from;
    };
    if (data[pos_] == '"') {
        const qsizetype start = pos_ + 1;
        qsizetype close = bytes_.indexOf('"', start);
        // A quote inside the text (a hand-edited `"Bob "The Rocket" Smith"`)
        // is not its end: the text ends at the first quote of the line that
        // is followed by nothing but blanks up to a comma or the line end.
        // With no such quote the first one ends it, as in a damaged line.
        auto ends = [&](qsizetype quote) {
            qsizetype after = quote + 1;
            while (after < size && isBlank(data[after]))
                ++after;
            return after >= size || data[after] == ',' || isLineEnd(data[after]);
        };
        if (close >= 0 && !ends(close)) {
            for (qsizetype q = close + 1; q < size && !isLineEnd(data[q]); ++q) {
                if (data[q] == '"' && ends(q)) {
                    close = q;
                    break;
                }
            }
        }
        if (close < 0) {
            // No closing quote anywhere: the text ends with its line, so a
            // damaged value cannot swallow the rest of the file.
            qsizetype end = start;
            while (end < size && !isLineEnd(data[end]))
                ++end;
            value = QByteArrayView(data + start, end - start);
            pos_ = end;
        } else {
            value = QByteArrayView(data + start, close - start);
            pos_ = toDelimiter(close + 1);
        }
        skipDelimiter();
        return true;
    }

    // An unquoted value keeps its trailing blanks: only leading ones are skipped.
    const qsizetype start = pos_;
    pos_ = toDelimiter(pos_);
    value = QByteArrayView(data + start, pos_ - start);
    skipDelimiter();
    return true;
}

bool ValueReader::readText(QString& target) {
    QByteArrayView value;
    if (!next(value))
        return false;
    target = decode(value);
    // No file can store a double quote inside a text; it reads as an apostrophe,
    // and every save writes it so, so a name is never cut at a quote.
    target.replace(QLatin1Char('"'), QLatin1Char('\''));
    return true;
}

// The integers as the files are written, longer than nextShortInteger takes:
// digits, then CR LF, in one pass; every other form goes through nextInteger().
inline bool ValueReader::nextWrittenInteger(qint64& value) {
    const qsizetype size = bytes_.size();
    const char* const data = bytes_.constData();
    qsizetype i = pos_;
    qint64 whole = 0;
    while (i < size && i - pos_ < 18 && isDigit(data[i]))
        whole = whole * 10 + (data[i++] - '0');
    if (i == pos_ || i + 1 >= size || data[i] != '\r' || data[i + 1] != '\n')
        return false;
    pos_ = i + 2;
    value = whole;
    return true;
}

bool ValueReader::nextInteger(qint64& value) {
    // Digits straight up to the delimiter, with blanks and a sign: still
    // scanned as raw bytes, consuming the delimiter.
    const char* const data = bytes_.constData();
    const char* const end = data + bytes_.size();
    const char* const p = skipBlanks(data + pos_, end);
    const bool negative = p < end && *p == '-';
    const char* const first = negative ? p + 1 : p;
    const char* digit = first;
    qint64 whole = 0;
    while (digit < end && digit - first < 18 && isDigit(*digit)) {
        whole = whole * 10 + (*digit - '0');
        ++digit;
    }
    if (digit > first) {
        const char* after = skipBlanks(digit, end);
        if (after >= end || *after == ',' || *after == '\n') {
            pos_ = (after < end ? after + 1 : after) - data;
            value = negative ? -whole : whole;
            return true;
        }
        if (*after == '\r') {
            ++after;
            if (after < end && *after == '\n')
                ++after;
            pos_ = after - data;
            value = negative ? -whole : whole;
            return true;
        }
    }

    QByteArrayView raw;
    if (!next(raw))
        return false;
    bool ok = false;
    const qint64 converted = decode(raw).toLongLong(&ok);
    if (!ok)
        return false;
    value = converted;
    return true;
}

bool ValueReader::nextPlainReal(double& target) {
    // The reals the files hold (period decimals of at most 15 digits, straight
    // up to the delimiter) are an exact integer divided by an exact power of
    // ten, which IEEE division rounds correctly: the value from_chars gives.
    static constexpr double Tens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* const data = bytes_.constData();
    const char* const end = data + bytes_.size();
    const char* p = skipBlanks(data + pos_, end);
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    qint64 mantissa = 0;
    int digits = 0;
    int decimals = 0;
    const char* const intStart = p;
    // One digit past the limit is enough to refuse, and keeps the mantissa in range.
    for (; p < end && isDigit(*p) && digits <= 15; ++p, ++digits)
        mantissa = mantissa * 10 + (*p - '0');
    if (p == intStart || digits > 15)
        return false;
    if (p < end && *p == '.') {
        const char* const fracStart = ++p;
        for (; p < end && isDigit(*p) && digits <= 15; ++p, ++digits, ++decimals)
            mantissa = mantissa * 10 + (*p - '0');
        if (p == fracStart || digits > 15)
            return false;
    }
    if (p < end && *p != ',' && !isLineEnd(*p))
        return false;
    const double value = static_cast<double>(mantissa) / Tens[decimals];
    target = negative ? -value : value;
    pos_ = p - data;
    skipDelimiter();
    return true;
}

bool ValueReader::readInt16Value(qint16& target) {
    qint64 value = 0;
    if (!(nextWrittenInteger(value) || nextInteger(value)) ||
        value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return false;
    target = static_cast<qint16>(value);
    return true;
}

bool ValueReader::readInt32(qint32& target) {
    qint64 value = 0;
    if (!(nextWrittenInteger(value) || nextInteger(value)) ||
        value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return false;
    target = static_cast<qint32>(value);
    return true;
}

bool ValueReader::readDriverIndexValue(qint16& target) {
    qint64 value = 0;
    if (!(nextWrittenInteger(value) || nextInteger(value)) || value < 0 || value >= DriverSlots)
        return false;
    target = static_cast<qint16>(value);
    return true;
}

bool ValueReader::readDouble(double& target) {
    if (nextPlainReal(target))
        return true;
    QByteArrayView raw;
    if (!next(raw))
        return false;
    double value = 0;
    bool ok = plainReal(raw, value);
    if (!ok)
        value = decode(raw).toDouble(&ok); // C locale: period decimals
    if (!ok || !std::isfinite(value))
        return false;
    target = value;
    return true;
}

bool ValueReader::readDate(QDate& target) {
    QByteArrayView view;
    if (!next(view))
        return false;
    QString raw = decode(view).trimmed();
    if (raw.size() > 2 && raw.startsWith(QLatin1Char('#')) && raw.endsWith(QLatin1Char('#')))
        raw = raw.mid(1, raw.size() - 2);
    QDate date = QDate::fromString(raw, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        date = QDate::fromString(raw, QStringLiteral("M/d/yyyy"));
    if (!date.isValid())
        return false;
    target = date;
    return true;
}

QString realText(double value) {
    return plainNumber(value);
}

void ValueWriter::line(const QByteArray& value) {
    bytes_ += value;
    bytes_ += "\r\n";
}

ValueWriter& ValueWriter::text(const QString& value) {
    QByteArray bytes = value.toUtf8();
    bytes.replace('"', '\'');
    line('"' + bytes + '"');
    return *this;
}

ValueWriter& ValueWriter::integer(qint64 value) {
    line(QByteArray::number(value));
    return *this;
}

ValueWriter& ValueWriter::real(double value) {
    line(realText(value).toLatin1());
    return *this;
}

ValueWriter& ValueWriter::date(const QDate& value) {
    const QDate d = value.isValid() ? value : QDate(1996, 1, 1);
    line('#' + d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + '#');
    return *this;
}

ValueWriter& ValueWriter::raw(const QByteArray& lines) {
    bytes_ += lines;
    return *this;
}

} // namespace tallomo
