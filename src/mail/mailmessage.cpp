#include "mailmessage.h"

#include "core/addresses.h"

#include <QDateTime>
#include <QUuid>

namespace tallomo {

namespace {

bool plainAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    // "=?" would be read as the start of an encoded word.
    return !text.contains(QStringLiteral("=?"));
}

// A display name that may stand unquoted: letters, digits, blanks and the
// few marks RFC 5322 allows in an atom.
bool plainPhrase(const QString& text) {
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char(' ') &&
            !QStringLiteral("!#$%&*+-/=?^_`{|}~").contains(c))
            return false;
    }
    return !text.contains(QStringLiteral("=?"));
}

} // namespace

QString oneLine(const QString& text) {
    QString line;
    line.reserve(text.size());
    for (const QChar c : text)
        line += c.category() == QChar::Other_Control || c.isSpace() ? QLatin1Char(' ') : c;
    return line.simplified();
}

QByteArray encodedWords(const QString& text) {
    const QString line = oneLine(text);
    if (plainAscii(line))
        return line.toLatin1();
    // Each word holds whole characters: at most 45 bytes of UTF-8, 60 of base64.
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&]() {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += ' ';
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (int i = 0; i < line.size(); ++i) {
        const int length = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        const QByteArray bytes = line.mid(i, length).toUtf8();
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
        i += length - 1;
    }
    flush();
    return out;
}

QByteArray mailbox(const QString& name, const QString& address) {
    const QString line = oneLine(name);
    if (line.isEmpty())
        return address.toLatin1();
    // An atom as it is; other plain ASCII as a quoted string (so that "Bcc:"
    // or a comma in a name stays part of the name); anything else encoded.
    QByteArray phrase;
    if (plainPhrase(line)) {
        phrase = line.toLatin1();
    } else if (plainAscii(line)) {
        QByteArray quoted = line.toLatin1();
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        phrase = '"' + quoted + '"';
    } else {
        phrase = encodedWords(line);
    }
    return phrase + " <" + address.toUtf8() + '>';
}

Result<QList<QByteArray>> messageHeaders(const MailMessage& message) {
    for (const QString& address : {message.fromAddress, message.toAddress}) {
        if (address.isEmpty())
            return Outcome::failure(QStringLiteral("a message needs a sender and a recipient"));
        if (const QString problem = addressProblem(address); !problem.isEmpty())
            return Outcome::failure(problem);
    }
    const QString domain = message.fromAddress.section(QLatin1Char('@'), 1);
    QList<QByteArray> headers;
    headers << "From: " + mailbox(message.fromName, message.fromAddress);
    headers << "To: " + mailbox(message.toName, message.toAddress);
    headers << "Subject: " + encodedWords(message.subject);
    headers << "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
    headers << "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() +
                   '@' + domain.toUtf8() + '>';
    headers << "MIME-Version: 1.0";
    return headers;
}

QString htmlEscaped(const QString& text) {
    QString out = text.toHtmlEscaped();
    return out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

} // namespace tallomo
