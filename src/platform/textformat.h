#pragma once

// Text forms of numbers and dates shared by the files, the windows and the
// reports. Locale-independent: periods for decimals, English day and month names.

#include <QDate>
#include <QString>

namespace tallomo {

// Plain decimal: up to 15 significant digits, never an exponent, no trailing
// zeros, no decimal point for whole values ("0", "152", "145.5", "-0.25").
QString plainNumber(double value);

// A digit pattern made of '0' (digit, always shown), '#' (digit, shown when
// significant) and at most one '.', with literal text around it:
// "#0", "####0", "00000000", "##0.00", "0", "00 ", "##0 ", "###0 |".
// The value is rounded to the pattern's decimals, an exact half away from zero,
// on its shortest decimal form: 1.005 with "##0.00" gives "1.01", as typed.
QString formatNumber(double value, const QString& pattern);

// Right-aligns text in a field of `width` characters ("@@@" is width 3); a
// longer text is returned whole.
QString alignRight(const QString& text, int width);

// Text lengths as a reader counts them: one per character seen (a grapheme
// cluster), so a letter outside the Basic Multilingual Plane or a letter with
// a combining accent counts once.
int visibleLength(const QString& text);
// The first `count` characters seen; never splits one in half.
QString visibleLeft(const QString& text, int count);
// Cut to `width` characters seen, or padded with spaces on the right to it.
QString fitToWidth(const QString& text, int width);

// Date patterns built from dddd (weekday), ddd, mmmm (month), mmm, mm, m, dd, d,
// yyyy and yy, with English names: "dddd, mmm d yyyy" gives "Sunday, Feb 18 1996".
QString formatDate(const QDate& date, const QString& pattern);

// Reads a race date text: "Sunday, Feb 18 1996", "Feb 18, 1996", "18 February 1996",
// "2/18/1996" or "1996-02-18" (English names, any letter case; a weekday in
// front is ignored). An invalid date when the text is none of these.
QDate readRaceDate(const QString& text);

// Reads the leading number of a text, as a typed number box stores it:
// "145.5abc" gives 145.5, "" and "abc" give 0. Blanks before the number are skipped.
double leadingNumber(const QString& text);

} // namespace tallomo
