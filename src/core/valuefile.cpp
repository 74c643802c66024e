#include "valuefile.h"

#include "platform/textformat.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace tallomo {

namespace {

// Windows-1252 code points for bytes 0x80..0x9F; the rest matches Latin-1.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeCp1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += (b >= 0x80 && b <= 0x9F) ? QChar(Cp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
bool isLineEnd(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

QString decodeFileText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return decodeCp1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

ValueReader::ValueReader(const QByteArray& bytes)
    : text_(decodeFileText(bytes)) {}

ValueReader::ValueReader(QString text)
    : text_(std::move(text)) {}

bool ValueReader::fromFile(const QString& path, ValueReader& reader) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    reader = ValueReader(file.readAll());
    return true;
}

bool ValueReader::next(QStringView& value) {
    const qsizetype size = text_.size();
    const QChar* data = text_.constData();
    while (pos_ < size && isBlank(data[pos_]))
        ++pos_;
    if (pos_ >= size)
        return false;

    // Runs to the next comma or line end.
    auto toDelimiter = [&](qsizetype from) {
        while (from < size && data[from] != QLatin1Char(',') && !isLineEnd(data[from]))
            ++from;
        return from;
    };
    // Consumes the delimiter that ends a value: a comma or one line end.
    auto endValue = [&] {
        if (pos_ >= size)
            return;
        if (data[pos_] == QLatin1Char(',')) {
            ++pos_;
        } else if (data[pos_] == QLatin1Char('\r')) {
            ++pos_;
            if (pos_ < size && data[pos_] == QLatin1Char('\n'))
                ++pos_;
        } else if (data[pos_] == QLatin1Char('\n')) {
            ++pos_;
        }
    };

    if (data[pos_] == QLatin1Char('"')) {
        const qsizetype start = pos_ + 1;
        const qsizetype close = text_.indexOf(QLatin1Char('"'), start);
        if (close < 0) {
            // No closing quote anywhere: the text ends with its line, so a
            // damaged value cannot swallow the rest of the file.
            qsizetype end = start;
            while (end < size && !isLineEnd(data[end]))
                ++end;
            value = QStringView(text_).mid(start, end - start);
            pos_ = end;
        } else {
            value = QStringView(text_).mid(start, close - start);
            pos_ = toDelimiter(close + 1);
        }
        endValue();
        return true;
    }

    const qsizetype start = pos_;
    pos_ = toDelimiter(pos_);
    qsizetype end = pos_;
    while (end > start && isBlank(data[end - 1]))
        --end;
    value = QStringView(text_).mid(start, end - start);
    endValue();
    return true;
}

bool ValueReader::readText(QString& target) {
    QStringView value;
    if (!next(value))
        return false;
    target = value.toString();
    return true;
}

bool ValueReader::nextInteger(qint64& value) {
    QStringView raw;
    if (!next(raw))
        return false;
    bool ok = false;
    const qint64 whole = raw.toLongLong(&ok);
    if (!ok)
        return false;
    value = whole;
    return true;
}

bool ValueReader::readInt16(qint16& target) {
    qint64 value = 0;
    if (!nextInteger(value) || value < std::numeric_limits<qint16>::min() ||
        value > std::numeric_limits<qint16>::max())
        return false;
    target = static_cast<qint16>(value);
    return true;
}

bool ValueReader::readInt32(qint32& target) {
    qint64 value = 0;
    if (!nextInteger(value) || value < std::numeric_limits<qint32>::min() ||
        value > std::numeric_limits<qint32>::max())
        return false;
    target = static_cast<qint32>(value);
    return true;
}

bool ValueReader::readDriverIndex(qint16& target) {
    qint16 value = 0;
    if (!readInt16(value) || value < 0 || value >= DriverSlots)
        return false;
    target = value;
    return true;
}

bool ValueReader::readDouble(double& target) {
    QStringView raw;
    if (!next(raw))
        return false;
    bool ok = false;
    const double value = raw.toDouble(&ok); // C locale: period decimals
    if (!ok || !std::isfinite(value))
        return false;
    target = value;
    return true;
}

bool ValueReader::readDate(QDate& target) {
    QStringView view;
    if (!next(view))
        return false;
    QString raw = view.trimmed().toString();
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
    line('"' + value.toUtf8() + '"');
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

WriteStatus ValueWriter::commit(const QString& dir, const QString& fileName) const {
    QSaveFile file(QDir(dir).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly))
        return WriteStatus::failure(fileName, file.errorString());
    if (file.write(bytes_) != bytes_.size())
        return WriteStatus::failure(fileName, file.errorString());
    if (!file.commit())
        return WriteStatus::failure(fileName, file.errorString());
    return {};
}

} // namespace tallomo
