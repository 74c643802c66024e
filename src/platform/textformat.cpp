#include "textformat.h"

#include <QLocale>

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
    intDigits += exponent;
    QString result;
    if (intDigits <= 0) {
        result = QStringLiteral("0.") + QString(-intDigits, QLatin1Char('0')) + digits;
    } else if (intDigits >= digits.size()) {
        result = digits + QString(intDigits - digits.size(), QLatin1Char('0'));
    } else {
        result = digits.left(intDigits) + QLatin1Char('.') + digits.mid(intDigits);
    }
    if (result.contains(QLatin1Char('.'))) {
        while (result.endsWith(QLatin1Char('0')))
            result.chop(1);
        if (result.endsWith(QLatin1Char('.')))
            result.chop(1);
    }
    return negative ? QLatin1Char('-') + result : result;
}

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
    const int minIntDigits = static_cast<int>(intPart.count(QLatin1Char('0')));
    const int decimals = static_cast<int>(fracPart.size());

    if (!std::isfinite(value))
        value = 0;
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(std::fabs(value) * scale) / scale; // half away from zero
    QString number = QString::number(rounded, 'f', decimals);
    const int numberDot = number.indexOf(QLatin1Char('.'));
    QString whole = numberDot < 0 ? number : number.left(numberDot);
    const QString fraction = numberDot < 0 ? QString() : number.mid(numberDot);
    if (whole == QStringLiteral("0") && minIntDigits == 0)
        whole.clear();
    while (whole.size() < minIntDigits)
        whole.prepend(QLatin1Char('0'));
    const bool negative = value < 0 && rounded != 0;
    QString body = (negative ? QStringLiteral("-") : QString()) + whole + fraction;
    return pattern.left(first) + body + pattern.mid(last + 1);
}

QString alignRight(const QString& text, int width) {
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), QLatin1Char(' ')) + text;
}

QString formatDate(const QDate& date, const QString& pattern) {
    if (!date.isValid())
        return QString();
    // Qt's own patterns use M for months and y for years; translate ours
    // token by token so that literal text stays as it is.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QString out;
    int i = 0;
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
    return ok && std::isfinite(value) ? value : 0;
}

} // namespace tallomo
