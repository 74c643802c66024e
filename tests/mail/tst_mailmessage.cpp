// The header lines of a letter: no typed text can end a line or start a
// header, non-ASCII names and subjects go as RFC 2047 words that decode to
// the text, and only single addresses are used.

#include "mail/mailmessage.h"
#include "mail/memberletters.h"

#include <QRegularExpression>
#include <QTest>

using namespace tallomo;

namespace {

// The text of RFC 2047 words (UTF-8, base64) as a mail reader shows it.
QString decoded(const QByteArray& header) {
    // Knows only UTF-8 words in base64; any other form stays in the result as it is, and the
    // comparison with the typed text then fails.
    static const QRegularExpression word(QStringLiteral(R"(=\?UTF-8\?B\?([A-Za-z0-9+/=]*)\?=)"));
    QString text = QString::fromLatin1(header);
    // Blanks between two encoded words are not part of the text.
    text.replace(QRegularExpression(QStringLiteral(R"(\?=\s+=\?)")), QStringLiteral("?==?"));
    QString out;
    qsizetype last = 0;
    // Copies the text between words unchanged and decodes each word, with last marking the end of
    // the previous one: "=?UTF-8?B?Wm/Dqw==?= Lee" becomes "Zoë Lee".
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        // Each word is decoded by itself, so a character whose bytes were split over two words
        // would come out damaged and fail the test.
        out += QString::fromUtf8(QByteArray::fromBase64(m.captured(1).toLatin1()));
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

// A letter that is valid apart from what the caller passes in. The fixed recipient address also
// gives the To line an ending of known length.
MailMessage letter(const QString& toName, const QString& subject) {
    MailMessage m;
    m.fromName = QStringLiteral("Office Pool");
    m.fromAddress = QStringLiteral("pool@office.example");
    m.toName = toName;
    m.toAddress = QStringLiteral("ann@office.example");
    m.subject = subject;
    return m;
}

} // namespace

class TestMailMessage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // "shown" is what a reader must see in the end. A line end turns into one blank, and CR LF
    // together also gives just one.
    void typedTextNeverAddsAHeader_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Ann Lee"
                               << "Ann Lee";
        QTest::newRow("CR LF and a header") << "Ann\r\nBcc: spy@evil.example"
                                            << "Ann Bcc: spy@evil.example";
        QTest::newRow("bare LF") << "Ann\nX-Evil: 1"
                                 << "Ann X-Evil: 1";
        QTest::newRow("bare CR") << "Ann\rX-Evil: 1"
                                 << "Ann X-Evil: 1";
        QTest::newRow("accents") << "Zoë Ávila"
                                 << "Zoë Ávila";
        QTest::newRow("accents and a line end") << "Zoë\r\nBcc: x@y.example"
                                                << "Zoë Bcc: x@y.example";
        // Typed text of this shape has to be encoded itself, or a mail reader would decode it and
        // show something else than was typed.
        QTest::newRow("looks like an encoded word") << "=?UTF-8?B?QmNjOg==?="
                                                    << "=?UTF-8?B?QmNjOg==?=";
        // 120 letters of two bytes each make 320 base64 characters, too many for one word of 75,
        // so this row forces a split into several.
        QTest::newRow("long") << QString(120, QChar(0x00e9)) << QString(120, QChar(0x00e9));
        QTest::newRow("emoji") << QString::fromUtf8("Ann \xf0\x9f\x8f\x81 Lee")
                               << QString::fromUtf8("Ann \xf0\x9f\x8f\x81 Lee");
    }
    // Puts the same text in the name and the subject, then checks the raw lines first and the
    // decoded text after.
    void typedTextNeverAddsAHeader() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const Result<QList<QByteArray>> headers = messageHeaders(letter(name, name));
        QVERIFY(headers.ok);
        // The number of headers is fixed, so a line smuggled in as an entry of its own would be
        // noticed here.
        QCOMPARE(headers.value.size(), 6);
        for (const QByteArray& line : headers.value) {
            QVERIFY2(!line.contains('\r') && !line.contains('\n'), line.constData());
            // Only printable ASCII may appear. The cast matters where char is signed: bytes from
            // 0x80 up would otherwise compare as negative numbers.
            for (const char c : line)
                QVERIFY(static_cast<unsigned char>(c) >= 0x20 &&
                        static_cast<unsigned char>(c) < 0x7f);
        }
        const QByteArray to = headers.value.at(1);
        QVERIFY(to.startsWith("To: "));
        QVERIFY(to.endsWith(" <ann@office.example>"));
        const QByteArray subject = headers.value.at(2);
        QVERIFY(subject.startsWith("Subject: "));
        // Encoded words are at most 75 characters each.
        for (const QByteArray& word : subject.mid(9).split(' '))
            QVERIFY2(word.size() <= 75, word.constData());
        QString phrase = decoded(to.mid(4, to.size() - 4 - 21));
        // A name with punctuation may come as a quoted string, so the outer quotes and the
        // escaping of inner ones are undone before comparing. The subject has no such form and is
        // compared directly.
        if (phrase.startsWith(QLatin1Char('"')))
            phrase = phrase.mid(1, phrase.size() - 2)
                         .replace(QStringLiteral("\\\""), QStringLiteral("\""));
        QCOMPARE(phrase, shown);
        QCOMPARE(decoded(subject.mid(9)), shown);
    }

    // Unquoted, the comma would end one address and start another, and <x@y> would read as the
    // address itself. Quoting keeps all of it in the name, with the inner quotes escaped by a
    // backslash.
    void punctuationInANameStaysInTheName() {
        const Result<QList<QByteArray>> headers =
            messageHeaders(letter(QStringLiteral("Lee, Ann \"Speedy\" <x@y>"), QString()));
        QVERIFY(headers.ok);
        QCOMPARE(headers.value.at(1),
                 QByteArray("To: \"Lee, Ann \\\"Speedy\\\" <x@y>\" <ann@office.example>"));
    }

    void onlySingleAddressesAreUsed_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("line end") << "ann@office.example\r\nBcc: x@y.example";
        QTest::newRow("list") << "ann@office.example, x@y.example";
        QTest::newRow("empty") << "";
    }
    // Tries each bad address first as recipient and then as sender.
    void onlySingleAddressesAreUsed() {
        QFETCH(QString, address);
        MailMessage m = letter(QStringLiteral("Ann"), QStringLiteral("Hi"));
        m.toAddress = address;
        QVERIFY(!messageHeaders(m).ok);
        // A good recipient is put back, so the second refusal can only be due to the sender.
        m.toAddress = QStringLiteral("ann@office.example");
        m.fromAddress = address;
        QVERIFY(!messageHeaders(m).ok);
    }

    void qrCodeIsAPngPicture() {
        const QByteArray png = qrCodePng(QStringLiteral("http://192.168.1.20:8080/p/abc"));
        // The eight bytes every PNG file starts with. Together with the chunk names and the
        // closing chunk they show a complete file; the code in the picture is not read back.
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        QVERIFY(png.contains("IHDR") && png.contains("IDAT") &&
                png.endsWith(QByteArray("IEND\xae\x42\x60\x82", 8)));
    }
};

// Runs without a GUI application, so the headers and the QR picture have to be made without one.
QTEST_GUILESS_MAIN(TestMailMessage)
#include "tst_mailmessage.moc"
