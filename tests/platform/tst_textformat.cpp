/*
 * Checks the helpers that turn numbers and dates into text, pad or cut text to a width, and read a
 * number from the start of a text. Each check is a pair of slots: the one ending in _data fills a
 * table, and Qt Test runs its partner once for each row. A new case therefore needs only a new
 * row. The expected texts are in English notation, while the tests run under a German default
 * locale.
 */
#include "platform/textformat.h"

#include <QLocale>
#include <QTest>

using namespace tallomo;

class TestTextFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // German writes a decimal comma and has its own day and month names, so results such as
    // "145.50" or "Sunday" come out only if the helpers ignore the default locale. That default is
    // shared by the whole process, which is why cleanup() sets the C locale again.
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void formatNumber_data();
    void formatNumber();
    void alignRight_data();
    void alignRight();
    void fitToWidth_data();
    void fitToWidth();
    void formatDate_data();
    void formatDate();
    void leadingNumber_data();
    void leadingNumber();
};

// In a pattern, 0 is a place that shows a digit even when there is none to show, and # is a place
// that stays empty then. The places after the point fix the number of decimals, and the value is
// rounded to them.
void TestTextFormat::formatNumber_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::newRow("#0 single digit") << 5.0 << "#0"
                                     << "5";
    QTest::newRow("#0 zero shows its digit") << 0.0 << "#0"
                                             << "0";
    QTest::newRow("#0 rounds") << 12.6 << "#0"
                               << "13";
    QTest::newRow("#0 negative") << -3.0 << "#0"
                                 << "-3";
    QTest::newRow("####0 no padding") << 42.0 << "####0"
                                      << "42";
    // The places before the point are a minimum, not a limit: five places still show all seven
    // digits.
    QTest::newRow("####0 wider than the pattern") << 1234567.0 << "####0"
                                                  << "1234567";
    QTest::newRow("00000000 member file number") << 3.0 << "00000000"
                                                 << "00000003";
    QTest::newRow("00000000 larger number") << 123.0 << "00000000"
                                            << "00000123";
    QTest::newRow("##0.00 speed") << 145.5 << "##0.00"
                                  << "145.50";
    QTest::newRow("##0.00 zero") << 0.0 << "##0.00"
                                 << "0.00";
    // 0.125 is exact in binary, so this is a true tie. Rounding half to even would give 0.12; here
    // ties go away from zero, as in the rows for 2.5 and -2.5 below.
    QTest::newRow("##0.00 half rounds away from zero") << 0.125 << "##0.00"
                                                       << "0.13";
    QTest::newRow("##0.00 more decimals") << 1234.567 << "##0.00"
                                          << "1234.57";
    QTest::newRow("##0.00 negative") << -2.5 << "##0.00"
                                     << "-2.50";
    QTest::newRow("0 half up") << 2.5 << "0"
                               << "3";
    QTest::newRow("0 negative half away from zero") << -2.5 << "0"
                                                    << "-3";
    // The sign follows the rounded result, not the input: -0.4 rounds to 0 and so loses its minus.
    QTest::newRow("0 small negative is no negative zero") << -0.4 << "0"
                                                          << "0";
    // The blank is literal text and not a place for a digit, so it follows the number however many
    // digits that has.
    QTest::newRow("00 with trailing blank") << 5.0 << "00 "
                                            << "05 ";
    QTest::newRow("00 with trailing blank, three digits") << 123.0 << "00 "
                                                          << "123 ";
    QTest::newRow("##0 with trailing blank") << 7.0 << "##0 "
                                             << "7 ";
    QTest::newRow("###0 | with literal text") << 12.0 << "###0 |"
                                              << "12 |";
    // Without any 0 in the pattern nothing forces a digit, and zero becomes an empty text.
    QTest::newRow("# alone hides zero") << 0.0 << "#"
                                        << "";
    // Values whose binary form lies just below the typed half.
    QTest::newRow("##0.00 1.005 as typed") << 1.005 << "##0.00"
                                           << "1.01";
    QTest::newRow("##0.00 128.015 as typed") << 128.015 << "##0.00"
                                             << "128.02";
    QTest::newRow("##0.00 0.285 as typed") << 0.285 << "##0.00"
                                           << "0.29";
    QTest::newRow("##0.00 negative 1.005") << -1.005 << "##0.00"
                                           << "-1.01";
    // The counterpart to the rows above: whatever lifts 1.005 to 1.01 must not be so generous that
    // it lifts 1.00499 as well.
    QTest::newRow("##0.00 just under a half stays") << 1.00499 << "##0.00"
                                                    << "1.00";
    // The carry has to cross the decimal point and add a digit in front: 99.995 becomes 100.00.
    QTest::newRow("##0.00 carry through the nines") << 99.995 << "##0.00"
                                                    << "100.00";
    QTest::newRow("0 carry to a new digit") << 9.5 << "0"
                                            << "10";
    QTest::newRow("##0.00 tiny negative is no negative zero") << -0.001 << "##0.00"
                                                              << "0.00";
}

void TestTextFormat::formatNumber() {
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    // The namespace must be spelled out, because inside the class the slot of the same name hides
    // the function under test. The other test slots do the same.
    QCOMPARE(tallomo::formatNumber(value, pattern), text);
}

void TestTextFormat::alignRight_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("aligned");
    QTest::newRow("padded") << "7" << 3 << "  7";
    QTest::newRow("exact") << "123" << 3 << "123";
    // A text wider than the column is never cut here, unlike in fitToWidth(), so no digit of a
    // number gets lost.
    QTest::newRow("longer text stays whole") << "12345" << 3 << "12345";
    QTest::newRow("empty") << "" << 2 << "  ";
    // Characters outside the Basic Multilingual Plane are two UTF-16 units.
    QTest::newRow("astral letters count once")
        << QString::fromUtf8("\xF0\x9D\x90\x80\xF0\x9D\x90\x81") << 3
        << QString::fromUtf8(" \xF0\x9D\x90\x80\xF0\x9D\x90\x81");
    // The letter and its accent are two characters in the string but one on the screen, so width 2
    // leaves room for one blank.
    QTest::newRow("combining accent counts with its letter")
        << QString::fromUtf8("e\xCC\x81") << 2 << QString::fromUtf8(" e\xCC\x81");
}

void TestTextFormat::fitToWidth_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("fitted");
    QTest::newRow("short plain name padded") << "Ann" << 5 << "Ann  ";
    QTest::newRow("long plain name cut") << "Alexandrina" << 4 << "Alex";
    // The first letter counts once, so with "bc" three places are taken and two blanks fill up to
    // 5. The literal is split because b and c are hex digits and would otherwise be read as part
    // of the \x80 escape.
    QTest::newRow("astral name padded to full width") << QString::fromUtf8("\xF0\x9D\x90\x80"
                                                                           "bc")
                                                      << 5
                                                      << QString::fromUtf8("\xF0\x9D\x90\x80"
                                                                           "bc  ");
    // Three visible letters take four UTF-16 units here; a cut after three units would leave half
    // a surrogate pair.
    QTest::newRow("astral letter never cut in half")
        << QString::fromUtf8("ab\xF0\x9D\x90\x80\xF0\x9D\x90\x81") << 3
        << QString::fromUtf8("ab\xF0\x9D\x90\x80");
    // Width 2 keeps three characters: R, e and the accent that belongs to the e.
    QTest::newRow("accent stays with its letter") << QString::fromUtf8("Re\xCC\x81"
                                                                       "my")
                                                  << 2 << QString::fromUtf8("Re\xCC\x81");
    QTest::newRow("zero width") << "abc" << 0 << "";
}

void TestTextFormat::fitToWidth() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, fitted);
    QCOMPARE(tallomo::fitToWidth(text, width), fitted);
    // The result equals the expected text by now, so this checks that it fills the width exactly,
    // neither shorter nor longer, also for width 0.
    QCOMPARE(tallomo::visibleLength(fitted), width);
}

void TestTextFormat::alignRight() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, aligned);
    QCOMPARE(tallomo::alignRight(text, width), aligned);
}

// The letters are not those of QDate::toString(), where the month is an upper-case M: here m means
// the month in either case. One or two letters give a number, three the short name and four the
// full name.
void TestTextFormat::formatDate_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    const QDate raceDay(1996, 2, 18);
    QTest::newRow("schedule date") << raceDay << "dddd, mmm d yyyy"
                                   << "Sunday, Feb 18 1996";
    QTest::newRow("single-digit day") << QDate(1996, 3, 3) << "dddd, mmm d yyyy"
                                      << "Sunday, Mar 3 1996";
    QTest::newRow("season year") << raceDay << "yyyy"
                                 << "1996";
    QTest::newRow("long month") << QDate(1997, 9, 1) << "mmmm d, yyyy"
                                << "September 1, 1997";
    // Doubled letters pad to two digits, so February gives 02, while a single d leaves the 3 of
    // March 3 as it is.
    QTest::newRow("numeric with two-digit year") << raceDay << "mm/dd/yy"
                                                 << "02/18/96";
    QTest::newRow("short day name") << QDate(1996, 2, 24) << "ddd d"
                                    << "Sat 24";
    QTest::newRow("upper-case tokens") << raceDay << "DDDD, MMM D YYYY"
                                       << "Sunday, Feb 18 1996";
    QTest::newRow("invalid date") << QDate() << "dddd, mmm d yyyy"
                                  << "";
}

void TestTextFormat::formatDate() {
    QFETCH(QDate, date);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(tallomo::formatDate(date, pattern), text);
}

// The longest start of the text that forms a number counts and the rest is ignored. Where no
// number can be formed the result is 0, so a caller cannot tell "abc" from a typed 0.
void TestTextFormat::leadingNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("number then letters") << "145.5abc" << 145.5;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters only") << "abc" << 0.0;
    QTest::newRow("leading blanks") << "  \t12" << 12.0;
    QTest::newRow("negative") << "-3.5x" << -3.5;
    QTest::newRow("plus sign") << "+7" << 7.0;
    QTest::newRow("fraction without whole part") << ".5" << 0.5;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    // An e belongs to the number only if digits follow, with or without a sign between; otherwise
    // the number ends before it.
    QTest::newRow("exponent without digits is ignored") << "1e" << 1.0;
    QTest::newRow("signed exponent without digits") << "2E+" << 2.0;
    // The comma is the decimal sign of the German default locale set in init(), so 12 instead of
    // 12.5 shows that the locale plays no part.
    QTest::newRow("comma ends the number") << "12,5" << 12.0;
    QTest::newRow("second point ends the number") << "1.2.3" << 1.2;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("point alone") << "." << 0.0;
    // Blanks are skipped only in front of the number; after the first digit a blank ends it.
    QTest::newRow("blank inside ends the number") << "1 000" << 1.0;
}

void TestTextFormat::leadingNumber() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(tallomo::leadingNumber(text), value);
}

QTEST_GUILESS_MAIN(TestTextFormat)
#include "tst_textformat.moc"
