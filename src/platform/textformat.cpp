/*
 * Turns numbers and dates into text and back under fixed rules that ignore the user's locale, and
 * measures and pads text by grapheme cluster. Numbers are edited as strings of decimal digits, so
 * rounding and carrying act on the digits a reader sees, not on the binary value. The padding
 * functions rest on visibleLength, so they count width alike. Input that can't be read comes back
 * as 0 or an invalid date, not as an error.
 */
#include "textformat.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace tallomo {

QString plainNumber(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // 15 significant digits, then drop the exponent by expanding it.
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(QLatin1Char('e')))
        return text == QStringLiteral("-0") ? QStringLiteral("0") : text;

    // Rebuild exponent notation as plain digits.
    const int ePos = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(ePos);
    const int exponent = text.mid(ePos + 1).toInt();
    const bool negative = mantissa.startsWith(QLatin1Char('-'));
    if (negative)
        mantissa.remove(0, 1);
    QString digits = mantissa;
    const int dot = digits.indexOf(QLatin1Char('.'));
    int intDigits = dot < 0 ? digits.size() : dot;
    digits.remove(QLatin1Char('.'));
    // Moves the decimal point by the exponent; intDigits is the count of digits before it and may
    // be negative. For 1.5e-07 the digits are "15" and intDigits is 1 - 7 = -6, so six zeros
    // follow "0." and give 0.00000015. For 1.5e+20 it is 21, so 19 zeros follow "15".
    intDigits += exponent;
    QString result;
    if (intDigits <= 0) {
        result = QStringLiteral("0.") + QString(-intDigits, QLatin1Char('0')) + digits;
    } else if (intDigits >= digits.size()) {
        result = digits + QString(intDigits - digits.size(), QLatin1Char('0'));
    } else {
        result = digits.left(intDigits) + QLatin1Char('.') + digits.mid(intDigits);
    }
    // Zeros are cut only behind a decimal point; at the end of a whole number they carry its size.
    if (result.contains(QLatin1Char('.'))) {
        while (result.endsWith(QLatin1Char('0')))
            result.chop(1);
        if (result.endsWith(QLatin1Char('.')))
            result.chop(1);
    }
    return negative ? QLatin1Char('-') + result : result;
}

namespace {

// A non-negative value with exactly `decimals` decimals, rounded half away
// from zero on the shortest decimal text that reads back as the value. The
// binary value of 1.005 lies just below it; rounding that would give 1.00
// where the user typed and the file holds 1.005.
QString roundedDecimal(double value, int decimals) {
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const int dot = text.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? text : text.left(dot);
    QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    // The first dropped digit alone decides, since later digits can't turn a half or more into
    // less. For 1.005 with two decimals the fraction is "005" and its third digit is 5, so "100"
    // is raised to "101" and comes back as 1.01.
    bool up = fraction.size() > decimals && fraction.at(decimals) >= QLatin1Char('5');
    fraction = fraction.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    QString digits = whole + fraction;
    // Adds one to the last kept digit and carries leftwards through nines. 9.996 with two decimals
    // goes from "999" to "000" with up still set; the prepended 1 then gives "1000", and the
    // result is 10.00.
    for (int i = static_cast<int>(digits.size()) - 1; up && i >= 0; --i) {
        if (digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits.at(i).unicode() + 1);
            up = false;
        }
    }
    if (up)
        digits.prepend(QLatin1Char('1'));
    const int wholeDigits = static_cast<int>(digits.size()) - decimals;
    QString result = digits.left(wholeDigits);
    if (result.isEmpty())
        result = QStringLiteral("0");
    if (decimals > 0)
        result += QLatin1Char('.') + digits.mid(wholeDigits);
    return result;
}

} // namespace

// The stretch from the first to the last digit character of the pattern is the number's place, and
// the text on either side is kept. roundedDecimal sees only the absolute value; the sign is put
// back last, directly before the digits.
QString formatNumber(double value, const QString& pattern) {
    int first = -1;
    int last = -1;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return pattern;
    const QString digits = pattern.mid(first, last - first + 1);
    const int dot = digits.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? digits : digits.left(dot);
    const QString fracPart = dot < 0 ? QString() : digits.mid(dot + 1);
    // Zeros set the least width of the whole part: "00000000" has eight, so 42 becomes 00000042. A
    // longer whole part is not cut.
    const int minIntDigits = static_cast<int>(intPart.count(QLatin1Char('0')));
    const int decimals = static_cast<int>(fracPart.size());

    if (!std::isfinite(value))
        value = 0;
    const QString number = roundedDecimal(std::fabs(value), decimals);
    const int numberDot = number.indexOf(QLatin1Char('.'));
    QString whole = numberDot < 0 ? number : number.left(numberDot);
    const QString fraction = numberDot < 0 ? QString() : number.mid(numberDot);
    if (whole == QStringLiteral("0") && minIntDigits == 0)
        whole.clear();
    while (whole.size() < minIntDigits)
        whole.prepend(QLatin1Char('0'));
    // The sign is judged on the rounded digits, so a value that rounds to zero shows no minus:
    // with "0.00", -0.004 gives 0.00 but -0.005 gives -0.01.
    const bool negative = value < 0 && std::any_of(number.cbegin(), number.cend(), [](QChar c) {
                              return c != QLatin1Char('0') && c != QLatin1Char('.');
                          });
    QString body = (negative ? QStringLiteral("-") : QString()) + whole + fraction;
    return pattern.left(first) + body + pattern.mid(last + 1);
}

QString alignRight(const QString& text, int width) {
    const int length = visibleLength(text);
    if (length >= width)
        return text;
    return QString(width - length, QLatin1Char(' ')) + text;
}

int visibleLength(const QString& text) {
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder starts at 0 and each call moves to the end of the next cluster, then returns -1
    // after the last, so the boundaries passed equal the characters seen.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString visibleLeft(const QString& text, int count) {
    if (count <= 0)
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int end = 0;
    // end moves from one cluster boundary to the next, so left() can't part an accent from its
    // letter. A text with fewer than count clusters runs out of boundaries and is returned whole.
    for (int seen = 0; seen < count; ++seen) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = static_cast<int>(next);
    }
    return text.left(end);
}

QString fitToWidth(const QString& text, int width) {
    const QString cut = visibleLeft(text, width);
    const int length = visibleLength(cut);
    return length >= width ? cut : cut + QString(width - length, QLatin1Char(' '));
}

namespace {

// Month 1..12 for an English month name or its first three letters, 0 otherwise.
int monthNumber(const QString& word) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (int m = 1; m <= 12; ++m) {
        const QString full = english.monthName(m, QLocale::LongFormat);
        // Longer prefixes count too, so "Sept" gives 9. Three letters are the least because "Ju"
        // and "Ma" would each fit two months.
        if (word.compare(full, Qt::CaseInsensitive) == 0 ||
            (word.size() >= 3 && full.startsWith(word, Qt::CaseInsensitive)))
            return m;
    }
    return 0;
}

bool isWeekday(const QString& word) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (int d = 1; d <= 7; ++d) {
        const QString full = english.dayName(d, QLocale::LongFormat);
        if (word.size() >= 3 && full.startsWith(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

QDate readRaceDate(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QDate iso = QDate::fromString(trimmed, Qt::ISODate);
    if (iso.isValid())
        return iso;

    static const QRegularExpression numeric(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    // The month comes first. Once the slashes fit, no other form is tried: 2/30/1996 gives the
    // invalid date that QDate makes of impossible parts.
    if (const QRegularExpressionMatch m = numeric.match(trimmed); m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());

    // Words and numbers, separated by blanks and commas.
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    // Commas and blanks part the text alike: "Sunday, Feb 18 1996" gives four parts, and dropping
    // the weekday leaves the three needed below.
    QStringList parts = trimmed.split(separators, Qt::SkipEmptyParts);
    if (!parts.isEmpty() && isWeekday(parts.first()) && monthNumber(parts.first()) == 0)
        parts.removeFirst();
    if (parts.size() != 3)
        return {};
    static const QRegularExpression digits(QStringLiteral("^\\d{1,4}$"));
    // 0 stands for "not a number"; it can't clash with a real value, as neither a day 0 nor a year
    // 0 exists.
    const auto number = [](const QString& s) { return digits.match(s).hasMatch() ? s.toInt() : 0; };
    int month = monthNumber(parts.at(0));
    int day = number(parts.at(1));
    if (month == 0) { // "18 February 1996"
        day = number(parts.at(0));
        month = monthNumber(parts.at(1));
    }
    // Two-digit years are refused rather than guessed at, so "Feb 18 96" is no date.
    if (parts.at(2).size() != 4)
        return {};
    const int year = number(parts.at(2));
    if (month == 0 || day == 0 || year == 0)
        return {};
    return QDate(year, month, day);
}

QString formatDate(const QDate& date, const QString& pattern) {
    if (!date.isValid())
        return QString();
    // Qt's own patterns use M for months and y for years; translate ours
    // token by token so that literal text stays as it is.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QString out;
    int i = 0;
    // Counts how often the letter repeats from position i without moving i; each branch adds the
    // count itself. Pattern letters are compared in lower case, so "MMM" works like "mmm".
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < pattern.size() && pattern.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    while (i < pattern.size()) {
        const QChar c = pattern.at(i).toLower();
        if (c == QLatin1Char('d')) {
            const int n = run(c);
            if (n >= 4)
                out += english.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (n == 3)
                out += english.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 2)
                out += QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
            else
                out += QString::number(date.day());
            i += n;
        } else if (c == QLatin1Char('m')) {
            const int n = run(c);
            if (n >= 4)
                out += english.monthName(date.month(), QLocale::LongFormat);
            else if (n == 3)
                out += english.monthName(date.month(), QLocale::ShortFormat);
            else if (n == 2)
                out += QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
            else
                out += QString::number(date.month());
            i += n;
        } else if (c == QLatin1Char('y')) {
            const int n = run(c);
            if (n >= 3)
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            else
                out += QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
            i += n;
        } else {
            out += pattern.at(i);
            ++i;
        }
    }
    return out;
}

double leadingNumber(const QString& text) {
    int i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    const int start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    bool seenDigit = false;
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        seenDigit = true;
    }
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            ++i;
            seenDigit = true;
        }
    }
    if (!seenDigit)
        return 0;
    // An exponent only counts when digits follow it.
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        // j skips an optional sign and k the digits after it; i moves on only if there were
        // digits. "3e2x" gives 300, while "12e" and "12e+" give 12.
        int j = i + 1;
        if (j < text.size() && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+')))
            ++j;
        int k = j;
        while (k < text.size() && text.at(k).isDigit() && text.at(k).unicode() < 128)
            ++k;
        if (k > j)
            i = k;
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    // A value too large for a double, such as 1e999, gives 0, so callers never get infinity.
    return ok && std::isfinite(value) ? value : 0;
}

} // namespace tallomo
