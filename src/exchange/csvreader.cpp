#include "csvreader.h"

#include "core/valuefile.h"

#include <QByteArrayView>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace tallomo {

namespace {

constexpr char Utf8Bom[] = "\xEF\xBB\xBF";

// Which of comma, semicolon and tab occurs most often outside quotes on the
// first line of the characters (a comma when none does).
template <typename Char> char separatorOf(const Char* data, qsizetype size) {
    const char candidates[] = {',', ';', '\t'};
    int counts[] = {0, 0, 0};
    bool quoted = false;
    for (qsizetype i = 0; i < size; ++i) {
        const Char c = data[i];
        if (c == Char('"')) {
            quoted = !quoted; // a doubled quote toggles twice and changes nothing
            continue;
        }
        if (quoted)
            continue;
        if (c == Char('\r') || c == Char('\n'))
            break;
        for (int k = 0; k < 3; ++k)
            if (c == Char(candidates[k]))
                ++counts[k];
    }
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (counts[k] > counts[best])
            best = k;
    return candidates[best];
}

} // namespace

class CsvReader::Scanner {
public:
    virtual ~Scanner() = default;
    // The next record; false at the end, or with `error` set where a quoted
    // field never closes.
    virtual bool next(CsvRecord& record, QString& error, int& errorLine) = 0;
    virtual qsizetype lineCount() const = 0;
};

namespace {

// Splits characters (bytes of UTF-8 or Windows-1252, or decoded text) into
// records. A field that is one run of the text, unquoted or quoted without a
// doubled quote, is decoded straight from it; only a field with doubled
// quotes, or with text after its closing quote, is put together in one
// buffer kept across fields.
template <typename Char> class Splitter final : public CsvReader::Scanner {
public:
    using Decode = void (*)(const Char*, qsizetype, QString&);

    Splitter(const Char* data, qsizetype size, Char separator, int firstLine, Decode decode)
        : data_(data)
        , size_(size)
        , separator_(separator)
        , line_(firstLine)
        , decode_(decode) {}

    bool next(CsvRecord& record, QString& error, int& errorLine) override {
        qsizetype i = pos_;
        const qsizetype n = size_;
        if (i >= n)
            return false;
        record.line = line_;
        qsizetype count = 0; // the fields of the record so far
        const Char quote('"');
        const Char cr('\r');
        const Char lf('\n');
        while (true) {
            qsizetype start = i;
            qsizetype end = i;
            bool pieced = false; // the field is in buffer_
            if (i < n && data_[i] == quote) {
                // A quoted field runs to the quote not followed by another one.
                const int quoteLine = line_;
                buffer_.clear();
                ++i;
                start = i;
                bool closed = false;
                while (i < n) {
                    const Char c = data_[i];
                    if (c == quote) {
                        if (i + 1 < n && data_[i + 1] == quote) {
                            buffer_.insert(buffer_.end(), data_ + start, data_ + i + 1);
                            pieced = true;
                            i += 2;
                            start = i;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    if (c == lf)
                        ++line_;
                    ++i;
                }
                if (!closed) {
                    error =
                        QStringLiteral("line %1: a quoted field is never closed").arg(quoteLine);
                    errorLine = quoteLine;
                    pos_ = n;
                    return false;
                }
                end = i;
                ++i;
                // What follows the closing quote, up to the separator or line end, belongs to it.
                const qsizetype tail = i;
                while (i < n && data_[i] != separator_ && data_[i] != cr && data_[i] != lf)
                    ++i;
                if (pieced || i > tail) {
                    buffer_.insert(buffer_.end(), data_ + start, data_ + end);
                    buffer_.insert(buffer_.end(), data_ + tail, data_ + i);
                    pieced = true;
                }
            } else {
                while (i < n && data_[i] != separator_ && data_[i] != cr && data_[i] != lf)
                    ++i;
                end = i;
            }
            QString& field = fieldAt(record.fields, count++);
            if (pieced)
                decode_(buffer_.data(), static_cast<qsizetype>(buffer_.size()), field);
            else
                decode_(data_ + start, end - start, field);
            if (i < n && data_[i] == separator_) {
                ++i;
                continue;
            }
            // The record ends: CR LF, LF, a lone CR, or the end of the text.
            if (i < n && data_[i] == cr)
                ++i;
            if (i < n && data_[i] == lf)
                ++i;
            ++line_;
            break;
        }
        record.fields.resize(count);
        pos_ = i;
        return true;
    }

    qsizetype lineCount() const override {
        qsizetype lines = 1;
        if constexpr (std::is_same_v<Char, char>) {
            const char* p = data_ + pos_;
            const char* const end = data_ + size_;
            while ((p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) !=
                   nullptr) {
                ++lines;
                ++p;
            }
        } else {
            lines += std::count(data_ + pos_, data_ + size_, Char('\n'));
        }
        return lines;
    }

private:
    // The list's k-th string, to be written over: its room is reused when
    // nothing else shares it.
    static QString& fieldAt(QStringList& fields, qsizetype k) {
        if (k == fields.size())
            fields.emplace_back();
        return fields[k];
    }

    const Char* data_;
    qsizetype size_;
    qsizetype pos_ = 0;
    Char separator_;
    int line_;
    Decode decode_;
    std::vector<Char> buffer_;
};

// Each decoder writes a field over `to`; an empty field is a null string.
void fromUtf8(const char* from, qsizetype length, QString& to) {
    if (length == 0) {
        to = QString();
        return;
    }
    // Plain ASCII, the usual field, is widened in place.
    for (qsizetype i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(from[i]) >= 0x80) {
            to = QString::fromUtf8(from, length);
            return;
        }
    }
    to.resize(length);
    QChar* out = to.data();
    for (qsizetype i = 0; i < length; ++i)
        out[i] = QLatin1Char(from[i]);
}
void fromCp1252(const char* from, qsizetype length, QString& to) {
    to = length == 0 ? QString() : decodeCp1252(QByteArrayView(from, length));
}
void fromText(const QChar* from, qsizetype length, QString& to) {
    to = length == 0 ? QString() : QString(from, length);
}

// Splits text that the reader keeps itself.
class TextSplitter final : public CsvReader::Scanner {
public:
    TextSplitter(QString text, QChar separator, int firstLine)
        : text_(std::move(text))
        , splitter_(text_.constData(), text_.size(), separator, firstLine, fromText) {}
    bool next(CsvRecord& record, QString& error, int& errorLine) override {
        return splitter_.next(record, error, errorLine);
    }
    qsizetype lineCount() const override { return splitter_.lineCount(); }

private:
    QString text_;
    Splitter<QChar> splitter_;
};

} // namespace

CsvReader::CsvReader(const QByteArray& bytes)
    : utf8_(bytes.isValidUtf8()) {
    QByteArrayView view(bytes);
    if (utf8_ && view.startsWith(Utf8Bom))
        view = view.sliced(3);
    const auto decode = utf8_ ? fromUtf8 : fromCp1252;
    // A spreadsheet may name the separator on a first line of its own: "sep=;".
    if (view.startsWith("sep=")) {
        static const QRegularExpression sepLine(QStringLiteral("^sep=(.)(\r\n|\n|\r)"));
        // The line is at most "sep=", one character of up to four bytes and CR LF.
        QString head;
        decode(view.data(), std::min<qsizetype>(view.size(), 16), head);
        if (const QRegularExpressionMatch m = sepLine.match(head); m.hasMatch()) {
            separator_ = m.captured(1).at(0);
            const qsizetype skip = m.capturedLength();
            if (separator_.unicode() < 0x80) {
                const QByteArrayView rest = view.sliced(skip);
                scanner_ = std::make_unique<Splitter<char>>(
                    rest.data(), rest.size(), static_cast<char>(separator_.unicode()), 2, decode);
            } else {
                // A separator beyond ASCII is found only in decoded text.
                scanner_ =
                    std::make_unique<TextSplitter>(decodeFileText(bytes).mid(skip), separator_, 2);
            }
            return;
        }
    }
    const char separator = separatorOf(view.data(), view.size());
    separator_ = QLatin1Char(separator);
    scanner_ = std::make_unique<Splitter<char>>(view.data(), view.size(), separator, 1, decode);
}

CsvReader::~CsvReader() = default;

bool CsvReader::next(CsvRecord& record) {
    if (!error_.isEmpty())
        return false;
    return scanner_->next(record, error_, errorLine_);
}

qsizetype CsvReader::lineCount() const {
    return scanner_->lineCount();
}

QChar detectSeparator(const QString& text) {
    return QLatin1Char(separatorOf(text.constData(), text.size()));
}

CsvTable parseCsv(const QString& text, QChar separator, int firstLine) {
    CsvTable table;
    table.separator = separator;
    Splitter<QChar> splitter(text.constData(), text.size(), separator, firstLine, fromText);
    CsvRecord record;
    while (splitter.next(record, table.error, table.errorLine))
        table.records.append(record);
    return table;
}

CsvTable readCsv(const QByteArray& bytes) {
    CsvTable table;
    CsvReader reader(bytes);
    table.separator = reader.separator();
    table.utf8 = reader.utf8();
    CsvRecord record;
    while (reader.next(record))
        table.records.append(record);
    table.error = reader.error();
    table.errorLine = reader.errorLine();
    return table;
}

} // namespace tallomo
