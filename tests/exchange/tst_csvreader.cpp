// Reading CSV text as spreadsheets and form tools write it.

#include "exchange/csvreader.h"

#include <QTest>

using namespace tallomo;

// QTest keeps column values in QVariants by type, so the row type has to be known to the meta-type
// system. The macro specialises a Qt template and so has to stand outside any namespace.
Q_DECLARE_METATYPE(QVector<QStringList>)

class TestCsvReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The lines column holds, counted from 1, the line of the text on which each expected record
    // starts. It runs parallel to the records column.
    void splitsRecords_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVector<QStringList>>("records");
        QTest::addColumn<QVector<int>>("lines");
        QTest::addColumn<QString>("separator");

        // A braced list cannot be an operand of <<, so this gives the nested braces a type to
        // become.
        const auto rows = [](std::initializer_list<QStringList> r) {
            return QVector<QStringList>(r);
        };
        QTest::newRow("LF lines") << QByteArray("a,b\n1,2\n") << rows({{"a", "b"}, {"1", "2"}})
                                  << QVector<int>{1, 2} << QStringLiteral(",");
        QTest::newRow("CR LF lines, no line end at the end")
            << QByteArray("a,b\r\n1,2") << rows({{"a", "b"}, {"1", "2"}}) << QVector<int>{1, 2}
            << QStringLiteral(",");
        QTest::newRow("quoted separator and doubled quote")
            << QByteArray("name,note\r\n\"Quill, Ada\",\"says \"\"hi\"\"\"\r\n")
            << rows({{"name", "note"}, {"Quill, Ada", "says \"hi\""}}) << QVector<int>{1, 2}
            << QStringLiteral(",");
        QTest::newRow("line end inside quotes counts its line")
            << QByteArray("a,b\r\n\"two\r\nlines\",x\r\nlast,y\r\n")
            << rows({{"a", "b"}, {"two\r\nlines", "x"}, {"last", "y"}}) << QVector<int>{1, 2, 4}
            << QStringLiteral(",");
        QTest::newRow("empty fields kept")
            << QByteArray("a,,c,\n,,,\n") << rows({{"a", "", "c", ""}, {"", "", "", ""}})
            << QVector<int>{1, 2} << QStringLiteral(",");
        // The data line has two commas and two semicolons and would not settle the matter; the
        // header has two semicolons and no comma.
        QTest::newRow("semicolons outnumber commas on the header")
            << QByteArray("Member;Speed;Note\nAda;145,5;x, y\n")
            << rows({{"Member", "Speed", "Note"}, {"Ada", "145,5", "x, y"}}) << QVector<int>{1, 2}
            << QStringLiteral(";");
        // The comma and the semicolon in the data line are plain text once the header has given
        // the tab.
        QTest::newRow("tabs") << QByteArray("Member\t1st\nAda, Quill\tx;y\n")
                              << rows({{"Member", "1st"}, {"Ada, Quill", "x;y"}})
                              << QVector<int>{1, 2} << QStringLiteral("\t");
        QTest::newRow("separator named on a first line")
            << QByteArray("sep=;\r\nMember,Note;1st\r\nAda;x\r\n")
            << rows({{"Member,Note", "1st"}, {"Ada", "x"}}) << QVector<int>{2, 3}
            << QStringLiteral(";");
        // Two semicolons stand inside the quotes and one comma outside them; the comma wins.
        QTest::newRow("separator inside a quoted header does not count")
            << QByteArray("\"a;b;c\",d\n1,2\n") << rows({{"a;b;c", "d"}, {"1", "2"}})
            << QVector<int>{1, 2} << QStringLiteral(",");
        // If the mark stayed, the first heading would begin with U+FEFF and not equal "Member".
        QTest::newRow("byte-order mark dropped")
            << QByteArray("\xEF\xBB\xBFMember,1st\nZo\xC3\xAB,x\n")
            << rows({{"Member", "1st"}, {QStringLiteral("Zo\u00EB"), "x"}}) << QVector<int>{1, 2}
            << QStringLiteral(",");
        // The ways a field is put together: a doubled quote, text after the
        // closing quote, a quoted empty field, a lone CR ending a record.
        QTest::newRow("field of doubled quotes only")
            << QByteArray("a,b\n\"\"\"\"\"\",x\n") << rows({{"a", "b"}, {"\"\"", "x"}})
            << QVector<int>{1, 2} << QStringLiteral(",");
        // The second quote closes the field here. Taken as half of a doubled quote, it would
        // swallow the comma.
        QTest::newRow("quoted empty field")
            << QByteArray("a,b\n\"\",x\n") << rows({{"a", "b"}, {"", "x"}}) << QVector<int>{1, 2}
            << QStringLiteral(",");
        // Of the three quotes in a row, the first two make one quote of text and the third closes
        // the field; " Jr" is then appended as it stands.
        QTest::newRow("text after the closing quote belongs to the field")
            << QByteArray("a,b\n\"Quill, \"\"A\"\"\" Jr,x\n\"ab\"c,y\n")
            << rows({{"a", "b"}, {"Quill, \"A\" Jr", "x"}, {"abc", "y"}}) << QVector<int>{1, 2, 3}
            << QStringLiteral(",");
        // The CR at the end closes the second record without starting an empty third one.
        QTest::newRow("lone CR ends a record")
            << QByteArray("a,b\r1,2\r") << rows({{"a", "b"}, {"1", "2"}}) << QVector<int>{1, 2}
            << QStringLiteral(",");
        QTest::newRow("a structure of quotes and commas in one field")
            << QByteArray("key,value\r\n1,\"{\"\"a\"\": [1, 2], \"\"b\"\": \"\"x,y\"\"}\"\r\n")
            << rows({{"key", "value"}, {"1", "{\"a\": [1, 2], \"b\": \"x,y\"}"}})
            << QVector<int>{1, 2} << QStringLiteral(",");
        QTest::newRow("accents in quoted and bare fields")
            << QByteArray("a,b\n\"Zo\xC3\xAB, \xC3\x81vila\",Gr\xC3\xBCn\n")
            << rows({{"a", "b"},
                     {QStringLiteral("Zo\u00EB, \u00C1vila"), QStringLiteral("Gr\u00FCn")}})
            << QVector<int>{1, 2} << QStringLiteral(",");
        // FC cannot occur in UTF-8, so the whole text is read as Windows-1252. There 96 is an en
        // dash and 80 the euro sign, where Latin-1 would have control codes.
        QTest::newRow("Windows-1252 when not UTF-8")
            << QByteArray("Member;1st\nM\xFCller \x96 Jr;\x80\n")
            << rows({{"Member", "1st"},
                     {QStringLiteral("M\u00FCller \u2013 Jr"), QStringLiteral("\u20AC")}})
            << QVector<int>{1, 2} << QStringLiteral(";");
    }
    // Fields and start lines are gathered in one loop, so entry i of both belongs to the same
    // record. A row's separator must not be empty, since its first character is taken.
    void splitsRecords() {
        QFETCH(QByteArray, bytes);
        QFETCH(QVector<QStringList>, records);
        QFETCH(QVector<int>, lines);
        QFETCH(QString, separator);
        const CsvTable table = readCsv(bytes);
        // Compared first, so that a reading that stopped early shows its message and not just a
        // difference in the records.
        QCOMPARE(table.error, QString());
        QCOMPARE(table.separator, separator.at(0));
        QVector<QStringList> fields;
        QVector<int> starts;
        for (const CsvRecord& record : table.records) {
            fields.append(record.fields);
            starts.append(record.line);
        }
        QCOMPARE(fields, records);
        QCOMPARE(starts, lines);
    }

    // The same word in both encodings: C3 AB is a complete UTF-8 pair, while EB opens a three-byte
    // sequence that the line feed breaks off.
    void tellsTheEncoding() {
        QVERIFY(readCsv("a\nZo\xC3\xAB\n").utf8);
        QVERIFY(!readCsv("a\nZo\xEB\n").utf8);
    }

    // A quote that never closes stops the reading where it opened; the
    // records before it are kept.
    void unclosedQuoteStopsAtItsLine() {
        const CsvTable table = readCsv("a,b\n1,2\n3,\"open\n4,5\n");
        QCOMPARE(table.error, QStringLiteral("line 3: a quoted field is never closed"));
        QCOMPARE(table.errorLine, 3);
        QCOMPARE(table.records.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"
