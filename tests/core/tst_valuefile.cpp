/*
 * Checks reading and writing of values kept as text, separated by commas or line ends, together
 * with the byte decoding and real-number formatting beneath them. The table-driven slots take rows
 * from their matching data functions; the reading table names a kind for each read, and readOne
 * turns the outcome into a string so that mixed types compare as one list. Writer tests compare
 * exact bytes first and then mostly feed those bytes to a reader, so both directions must agree.
 * Locale tests hold a LocaleScope while they format, because its destructor puts the previous
 * locales back.
 */
#include "core/valuefile.h"

#include <QLocale>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <clocale>
#include <string>

using namespace tallomo;

namespace {

// Reads one value of the given kind and describes the outcome: the value read,
// or "!" when the read failed. A failed read must leave the target as it was.
QString readOne(ValueReader& in, const QString& kind) {
    if (kind == QLatin1String("text")) {
        // The marker is looked at only after a failed read, so a text that really equals it would
        // still be reported as read.
        QString target = QStringLiteral("<kept>");
        if (in.readText(target))
            return target;
        // No table row expects "changed", so a failed read that touched its target shows up as a
        // mismatch.
        return target == QLatin1String("<kept>") ? QStringLiteral("!") : QStringLiteral("changed");
    }
    // Both kinds fill a qint16 and share the untouched check; only the accepted range differs, as
    // the driver rows show.
    if (kind == QLatin1String("int16") || kind == QLatin1String("driver")) {
        qint16 target = 4321;
        const bool ok =
            kind == QLatin1String("int16") ? in.readInt16(target) : in.readDriverIndex(target);
        if (ok)
            return QString::number(target);
        return target == 4321 ? QStringLiteral("!") : QStringLiteral("changed");
    }
    if (kind == QLatin1String("int32")) {
        qint32 target = 4321;
        if (in.readInt32(target))
            return QString::number(target);
        return target == 4321 ? QStringLiteral("!") : QStringLiteral("changed");
    }
    if (kind == QLatin1String("double")) {
        double target = 43.21;
        if (in.readDouble(target))
            return realText(target);
        // Exact comparison is fine here: an untouched target still holds the very same literal.
        return target == 43.21 ? QStringLiteral("!") : QStringLiteral("changed");
    }
    if (kind == QLatin1String("date")) {
        const QDate kept(2001, 2, 3);
        QDate target = kept;
        if (in.readDate(target))
            return target.toString(Qt::ISODate);
        return target == kept ? QStringLiteral("!") : QStringLiteral("changed");
    }
    // A misspelled kind gives a string that no row expects, so the row fails instead of passing
    // silently.
    return QStringLiteral("unknown kind ") + kind;
}

// Switches Qt's default locale and the C library's locale for one scope.
class LocaleScope {
public:
    // Asking for "C" changes nothing: the locales already in force stay, and cChanged_ remains
    // false for the destructor.
    explicit LocaleScope(const QString& name)
        : saved_(QLocale()) {
        if (name == QLatin1String("C"))
            return;
        QLocale::setDefault(QLocale(name));
        // A null locale argument only queries. The returned string may be overwritten by the next
        // setlocale call, so it is copied into savedC_ before the switch.
        const char* previous = std::setlocale(LC_ALL, nullptr);
        savedC_ = previous ? previous : "C";
        const std::string cName = name.toStdString() + ".UTF-8";
        // "de_DE" becomes "de_DE.UTF-8" here. If the system lacks that locale, setlocale returns
        // null and changes nothing, and the scope then switches Qt's locale alone.
        cChanged_ = std::setlocale(LC_ALL, cName.c_str()) != nullptr;
    }
    ~LocaleScope() {
        QLocale::setDefault(saved_);
        if (cChanged_)
            std::setlocale(LC_ALL, savedC_.c_str());
    }
    // A copy would restore the locales a second time, possibly in the middle of another scope.
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale saved_;
    std::string savedC_;
    bool cChanged_ = false;
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs a slot named with _data first,
// then calls its partner once per row.
class TestValueFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readingRules_data();
    void readingRules();
    void decoding_data();
    void decoding();
    void realText_data();
    void realText();
    void plainRealsReadExactly();
    void writerLines();
    void writerNeverUsesLocale();
    void quoteInTextKeepsTheLines();
};

void TestValueFile::readingRules_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("reads");    // kinds, one per read, in order
    QTest::addColumn<QStringList>("expected"); // value read, or "!" for a failed read

    // Streams the cells in the order the columns were added; reads and expected need equal
    // lengths, since each read yields one string.
    auto row = [](const char* name, const QByteArray& bytes, const QStringList& reads,
                  const QStringList& expected) {
        QTest::newRow(name) << bytes << reads << expected;
    };
    const QString t = QStringLiteral("text");
    const QString i = QStringLiteral("int16");
    const QString l = QStringLiteral("int32");
    const QString d = QStringLiteral("double");
    const QString dt = QStringLiteral("date");
    const QString drv = QStringLiteral("driver");

    row("quoted text keeps its commas", "\"Hartwell, Dale\"\r\n\"a,b,c\"\r\n", {t, t, t},
        {"Hartwell, Dale", "a,b,c", "!"});
    row("junk after closing quote is skipped to the comma", "\"a\" junk,b\r\n\"c\"\r\n", {t, t, t},
        {"a", "b", "c"});
    // The blank after the comma is skipped, which leaves an empty value before the line end, so
    // the second read succeeds with "".
    row("junk after closing quote is skipped to the line end", "\"a\"junk, \r\n", {t, t},
        {"a", ""});
    row("junk after closing quote up to line end", "\"a\"junk\r\n\"b\"\r\n", {t, t, t},
        {"a", "b", "!"});
    row("empty quoted text", "\"\"\r\n5\r\n", {t, i}, {"", "5"});
    row("unquoted text runs to the comma", "plain words,more\r\nlast\r\n", {t, t, t, t},
        {"plain words", "more", "last", "!"});
    row("unquoted text keeps its trailing blanks", "name  \t\r\n name ,x\r\n", {t, t, t},
        {"name  \t", "name ", "x"});
    // Compare `"a" junk,b` above, where the second quote closes the text: here later quotes follow
    // on the line, and the text runs to the one standing before the line end or before a blank and
    // comma.
    row("a quote inside quoted text reads as an apostrophe",
        "\"Bob \"The Rocket\" Smith\"\r\n\"a \"b\" c\" , 5\r\n", {t, t, i},
        {"Bob 'The Rocket' Smith", "a 'b' c", "5"});
    row("a quote inside unquoted text reads as an apostrophe", "Bob \"Bo\" Jones,x\r\n", {t, t},
        {"Bob 'Bo' Jones", "x"});
    row("several values on one line", "1,2,3\r\n4\r\n", {i, i, i, i, i}, {"1", "2", "3", "4", "!"});
    row("leading blanks and tabs are skipped", " \t 12\r\n\t\"x\"\r\n   -3 ,7\r\n", {i, t, i, i},
        {"12", "x", "-3", "7"});
    row("a number can be quoted", "\"12\"\r\n", {i}, {"12"});
    row("an empty line is an empty value", "\r\n\"a\"\r\n", {t, t}, {"", "a"});
    // The failed read still uses up the empty line; otherwise the 9 would never be reached.
    row("an empty line is not a number", "\r\n9\r\n", {i, i}, {"!", "9"});
    row("bare line feeds and carriage returns end lines", "\"a\"\n\"b\"\r\"c\"", {t, t, t},
        {"a", "b", "c"});
    // No second quote exists anywhere in the data, so the text stops at the line end but keeps its
    // comma. In the next row a closing quote does follow, and the line break becomes part of the
    // text.
    row("a quote that never closes ends with its line", "\"abc, def\r\n5\r\n", {t, i},
        {"abc, def", "5"});
    row("a quoted text may span lines", "\"two\r\nlines\"\r\n5\r\n", {t, i}, {"two\r\nlines", "5"});
    row("byte order mark is skipped", "\xEF\xBB\xBF\"a\"\r\n", {t}, {"a"});

    row("text where a number belongs fails and reading goes on", "abc\r\n7\r\n\"x\"\r\n8\r\n",
        {i, i, i, i}, {"!", "7", "!", "8"});
    // A blank does not separate values: "12 3" is one value that fails as a whole, not 12 followed
    // by 3.
    row("a number with junk does not convert", "12abc\r\n12 3\r\n0x10\r\n5\r\n", {i, i, i, i},
        {"!", "!", "!", "5"});
    row("an integer with a fraction does not convert", "12.5\r\n6\r\n", {i, i}, {"!", "6"});
    // Tries both limits and the first value beyond each, plus a number too large even for 64 bits,
    // which must fail rather than wrap.
    row("int16 range", "32768\r\n-32769\r\n32767\r\n-32768\r\n99999999999999999999\r\n",
        {i, i, i, i, i}, {"!", "!", "32767", "-32768", "!"});
    row("int32 range", "2147483648\r\n-2147483649\r\n2147483647\r\n-2147483648\r\n", {l, l, l, l},
        {"!", "!", "2147483647", "-2147483648"});
    row("reals", "145.5\r\n-0.25\r\n152\r\n1e3\r\n.5\r\n", {d, d, d, d, d},
        {"145.5", "-0.25", "152", "1000", "0.5"});
    row("reals in short forms", "5.\r\n-.5\r\n007\r\n-0\r\n", {d, d, d, d},
        {"5", "-0.5", "7", "0"});
    row("integers with leading zeros and signs", "007\r\n-0\r\n+5\r\n--5\r\n", {i, i, i, i},
        {"7", "0", "5", "!"});
    row("a comma separates values, it is no decimal point", "145,5\r\n", {d, d}, {"145", "5"});
    // 1e999 is well formed but overflows a double to infinity, so it fails like the spelled-out
    // inf.
    row("non-finite reals do not convert", "inf\r\nnan\r\n1e999\r\nabc\r\n2\r\n", {d, d, d, d, d},
        {"!", "!", "!", "!", "2"});
    // The slashed form is read month first: 1/2/1998 is 2 January. A day that does not exist, such
    // as 30 February, fails.
    row("dates", "#1996-01-01#\r\n#1996-02-30#\r\n1997-03-04\r\n#1/2/1998#\r\n\"1999-12-31\"\r\n",
        {dt, dt, dt, dt, dt}, {"1996-01-01", "!", "1997-03-04", "1998-01-02", "1999-12-31"});
    row("text is not a date", "soon\r\n##\r\n#1996-01-01#\r\n", {dt, dt, dt},
        {"!", "!", "1996-01-01"});
    // Indexes 0 to 64 are accepted; 65 and -1 are the first values outside on either side.
    row("driver indexes fit the driver slots", "0\r\n64\r\n65\r\n-1\r\n200\r\n3\r\n",
        {drv, drv, drv, drv, drv, drv}, {"0", "64", "!", "!", "!", "3"});
    row("past the end every read fails", "", {t, i, l, d, dt, drv}, {"!", "!", "!", "!", "!", "!"});
    // Trailing blanks without a line end hold no value, so the text read fails instead of giving
    // an empty text.
    row("blanks only at the end", "5\r\n   \t", {i, t}, {"5", "!"});
    row("short numbers end where the data ends", "7\r\n12\r\n3\r4\n56", {drv, i, i, i, i},
        {"7", "12", "3", "4", "56"});
    row("a short number with a blank before its line end", "7 \r\n12\t\r\n", {drv, i}, {"7", "12"});
    // Expected strings have passed through realText, which keeps 15 significant digits: the
    // 16-digit 1234567890123456 shows as 1234567890123460, and -0.0 shows as 0.
    row("reals at the edge of the short form",
        "0.000000000000001\r\n123456789012345\r\n"
        "1234567890123456\r\n-0.0\r\n1.5 \r\n",
        {d, d, d, d, d}, {"0.000000000000001", "123456789012345", "1234567890123460", "0", "1.5"});
}

void TestValueFile::readingRules() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, reads);
    QFETCH(QStringList, expected);
    // One reader serves the whole row, so each read starts where the one before it stopped, even
    // after a failure.
    ValueReader in(bytes);
    QStringList got;
    for (const QString& kind : reads)
        got << readOne(in, kind);
    QCOMPARE(got, expected);
}

void TestValueFile::decoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain ASCII") << QByteArray("Jed Corrigan") << QStringLiteral("Jed Corrigan");
    QTest::newRow("UTF-8 e acute") << QByteArray("Ren\xC3\xA9") << QStringLiteral("Ren\u00e9");
    QTest::newRow("Windows-1252 e acute") << QByteArray("Ren\xE9") << QStringLiteral("Ren\u00e9");
    QTest::newRow("Windows-1252 curly quotes and dash")
        << QByteArray("\x93Smokey\x94 \x96 \x80")
        << QStringLiteral("\u201cSmokey\u201d \u2013 \u20ac");
    // C3 A9 alone would be a valid é, but the lone E9 rules out UTF-8 for the whole input, so
    // those two bytes become two characters.
    QTest::newRow("one bad byte makes the whole file Windows-1252")
        << QByteArray("\xC3\xA9 \xE9") << QStringLiteral("\u00c3\u00a9 \u00e9");
    // These bytes would spell U+D800, half of a surrogate pair, which UTF-8 forbids; they are
    // therefore taken one by one.
    QTest::newRow("encoded surrogate is no UTF-8")
        << QByteArray("\xED\xA0\x80") << QStringLiteral("\u00ed\u00a0\u20ac");
    // C0 AF is a two-byte spelling of "/", which UTF-8 allows only as the single byte 2F.
    QTest::newRow("overlong slash is no UTF-8")
        << QByteArray("\xC0\xAF") << QStringLiteral("\u00c0\u00af");
    QTest::newRow("UTF-8 byte order mark is dropped")
        << QByteArray("\xEF\xBB\xBFZo\xC3\xAB") << QStringLiteral("Zo\u00eb");
}

void TestValueFile::decoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeFileText(bytes), text);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return; // a byte order mark only counts at the start of a file
    // The reader hands the decoded text out unchanged.
    ValueReader in(QByteArray("\"") + bytes + "\"\r\n");
    QString read;
    // Works because no row contains a plain double quote or a line end; the curly quotes are
    // different characters and do not close the text.
    QVERIFY(in.readText(read));
    QCOMPARE(read, text);
}

void TestValueFile::realText_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    struct Case {
        const char* name;
        double value;
        const char* text;
    };
    // 0.1 + 0.2 is stored as about 0.30000000000000004, and rounding to 15 significant digits
    // gives 0.3. Tiny and huge values are written out without an exponent, and NaN becomes 0.
    const Case cases[] = {
        {"zero", 0.0, "0"},
        {"negative zero", -0.0, "0"},
        {"whole", 152.0, "152"},
        {"one decimal", 145.5, "145.5"},
        {"tiny", 1e-7, "0.0000001"},
        {"huge", 1e20, "100000000000000000000"},
        {"negative fraction", -0.25, "-0.25"},
        {"sum rounded to 15 digits", 0.1 + 0.2, "0.3"},
        {"third", 1.0 / 3.0, "0.333333333333333"},
        {"15 significant digits", 1234567.89012345, "1234567.89012345"},
        {"beyond 15 digits", 123456789012345678.0, "123456789012346000"},
        {"negative tiny", -1.5e-10, "-0.00000000015"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    // Each case runs under both locales with the same expected text; German formatting would give
    // 145,5 for 145.5.
    for (const char* locale : {"C", "de_DE"}) {
        for (const Case& c : cases)
            QTest::addRow("%s %s", locale, c.name)
                << QString::fromLatin1(locale) << c.value << QString::fromLatin1(c.text);
    }
}

void TestValueFile::realText() {
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    LocaleScope scope(locale);
    // The qualifier is needed because the test slot of the same name hides the free function
    // inside this class.
    QCOMPARE(tallomo::realText(value), text);
    ValueWriter out;
    out.real(value);
    QCOMPARE(out.bytes(), text.toLatin1() + "\r\n");
}

// Every real as the files write it reads back as the very same double the
// standard conversion gives, bit for bit.
void TestValueFile::plainRealsReadExactly() {
    QByteArray bytes;
    std::vector<double> expected;
    for (int k = 0; k < 20000; ++k) {
        // Spreads signs, sizes and long fractions: k = 1 gives -(0.37 + 1/7) / 2, about -0.2564.
        const double value = (k % 2 ? -1 : 1) * (k * 0.37 + k / 7.0) / (1 + k % 13);
        const QByteArray text = tallomo::realText(value).toLatin1();
        bytes += text + "\r\n";
        // The text is already rounded to 15 digits, so the reference is its own conversion, not
        // value. strtod follows the C library's locale, so the decimal point there must be ".".
        expected.push_back(std::strtod(text.constData(), nullptr));
    }
    ValueReader in(bytes);
    for (const double want : expected) {
        double got = 0;
        QVERIFY(in.readDouble(got));
        // Compares bytes because QCOMPARE on doubles allows a small tolerance and would hide a
        // difference in the last bits.
        QCOMPARE(std::memcmp(&got, &want, sizeof got), 0);
    }
}

void TestValueFile::writerLines() {
    ValueWriter out;
    out.text(QStringLiteral("Hartwell, Dale"))
        .text(QString())
        .text(QStringLiteral("Ren\u00e9"))
        .integer(10)
        .integer(-1)
        .real(145.5)
        .date(QDate(1996, 1, 1))
        .date(QDate(2003, 11, 9));
    // A null QString is written as an empty quoted text, so it still takes up a line and the
    // values after it keep their positions.
    QCOMPARE(out.bytes(), QByteArray("\"Hartwell, Dale\"\r\n\"\"\r\n\"Ren\xC3\xA9\"\r\n10\r\n-1\r\n"
                                     "145.5\r\n#1996-01-01#\r\n#2003-11-09#\r\n"));

    // What the writer writes, the reader reads back.
    ValueReader in(out.bytes());
    QStringList got;
    for (const char* kind : {"text", "text", "text", "int16", "int16", "double", "date", "date"})
        got << readOne(in, QString::fromLatin1(kind));
    QCOMPARE(got, QStringList({"Hartwell, Dale", "", "Ren\u00e9", "10", "-1", "145.5", "1996-01-01",
                               "2003-11-09"}));
    // The final line end must count as consumed, with no further value behind it.
    QVERIFY(in.atEnd());
}

void TestValueFile::writerNeverUsesLocale() {
    LocaleScope scope(QStringLiteral("de_DE"));
    ValueWriter out;
    // German formatting would give 12.345.678 and -1234,5, and that comma would split the real
    // into two values on reading.
    out.integer(12345678).real(-1234.5).date(QDate(1996, 12, 31));
    QCOMPARE(out.bytes(), QByteArray("12345678\r\n-1234.5\r\n#1996-12-31#\r\n"));
    ValueReader in(out.bytes());
    qint32 whole = 0;
    double real = 0;
    // The German locale is still in force here, so the reader is checked for independence from it
    // as well.
    QVERIFY(in.readInt32(whole));
    QVERIFY(in.readDouble(real));
    QCOMPARE(whole, 12345678);
    QCOMPARE(real, -1234.5);
}

// The format cannot hold a double quote inside a text: a name read from a
// hand-edited file with quotes in it comes back whole, with apostrophes, and
// stays so through every save; the values after it stay on their lines.
void TestValueFile::quoteInTextKeepsTheLines() {
    ValueReader file(QByteArray("\"Bob \"The Rocket\" Smith\"\r\n3\r\n"));
    QString name;
    QVERIFY(file.readText(name));
    QCOMPARE(name, QStringLiteral("Bob 'The Rocket' Smith"));

    ValueWriter out;
    // The first name already has apostrophes and must pass through unchanged; the second has raw
    // quotes, which the writer itself must replace.
    out.text(name).text(QStringLiteral("Dale \"The Hammer\" Hartwell")).integer(3);
    QCOMPARE(out.bytes(),
             QByteArray("\"Bob 'The Rocket' Smith\"\r\n\"Dale 'The Hammer' Hartwell\"\r\n3\r\n"));
    ValueReader in(out.bytes());
    QStringList got;
    for (const char* kind : {"text", "text", "int16", "text"})
        got << readOne(in, QString::fromLatin1(kind));
    // The last text read must fail, which shows that the quotes left no stray value behind the 3.
    QCOMPARE(got, QStringList({"Bob 'The Rocket' Smith", "Dale 'The Hammer' Hartwell", "3", "!"}));
}

QTEST_GUILESS_MAIN(TestValueFile)
#include "tst_valuefile.moc"
