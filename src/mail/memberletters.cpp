/*
 * Composes the mails to members, each as plain text and as HTML with the same content, and draws
 * the QR code of a link as a PNG without an image library. Both letter functions start from
 * letterTo for sender and recipient, fill in the text, and pass an HTML body to page for the
 * surrounding document. Nothing is sent here: the finished MailMessage goes back to the caller.
 * Values are escaped for the HTML half only, so each one is inserted twice, raw and escaped.
 */
#include "memberletters.h"

#include "core/arrayindex.h"
#include "serve/pickwindow.h"
#include "serve/qrcode.h"

#include <QtEndian>

#include <zlib.h>

namespace tallomo {

namespace {

// Ties the picture to the page: the HTML names it after "cid:", and the attachment carries the
// same id. It stands here without angle brackets, which the sender adds when it writes the
// Content-ID header.
const QByteArray QrContentId = "picks-link-qr@tallomo";

// Writes one PNG chunk: length, type, data, checksum. The length counts the data alone, while the
// CRC covers type and data, which is why those two are joined first. Both numbers are big-endian,
// as PNG demands. A chunk without data, such as IEND, still takes 12 bytes: 4 of length (zero), 4
// of type and 4 of CRC.
void appendChunk(QByteArray& png, const char* type, const QByteArray& data) {
    QByteArray chunk(type, 4);
    chunk += data;
    char length[4];
    qToBigEndian(static_cast<quint32>(data.size()), length);
    png.append(length, 4);
    png += chunk;
    const auto crc = static_cast<quint32>(crc32(
        0L, reinterpret_cast<const Bytef*>(chunk.constData()), static_cast<uInt>(chunk.size())));
    char sum[4];
    qToBigEndian(crc, sum);
    png.append(sum, 4);
}

// Escapes the title but inserts `body` as it is, so callers must escape the values in it
// themselves. The two-argument arg() replaces both places in one pass, so a "%1" inside the body
// is not taken for a placeholder.
QString page(const QString& title, const QString& body) {
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                          "<title>%1</title></head>\n<body style=\"font-family: sans-serif\">\n%2"
                          "</body></html>\n")
        .arg(htmlEscaped(title), body);
}

// `member` is an index into the pool's member names and must be valid; the address comes from the
// caller, not from the pool.
MailMessage letterTo(const MailSettings& settings, const PoolData& pool, int member,
                     const QString& address) {
    MailMessage message;
    message.fromName = settings.fromName;
    message.fromAddress = settings.from;
    message.toName = pool.MemberName[at(member)];
    message.toAddress = address;
    return message;
}

} // namespace

QByteArray qrCodePng(const QString& text) {
    const QrCode code = makeQrCode(text);
    if (code.size <= 0)
        return {};
    constexpr int Scale = 8;
    constexpr int Quiet = 4;
    // The quiet zone is 4 modules on each side: a code of 21 modules gives (21 + 8) * 8 = 232
    // pixels a side.
    const int side = (code.size + 2 * Quiet) * Scale;
    // 8-bit grey, one filter byte before each row.
    QByteArray raw;
    // One byte a pixel plus the filter byte of each row: 233 * 232 = 54056 bytes for a side of
    // 232.
    raw.reserve((side + 1) * side);
    for (int y = 0; y < side; ++y) {
        // Filter type 0: the row's pixels are stored unchanged.
        raw += '\0';
        // Turns a pixel into a module: pixels 0 to 31 give -4 to -1, in the quiet zone, and pixel
        // 32 gives module 0. isDark is thus also asked about places outside the code, on all four
        // sides.
        const int my = y / Scale - Quiet;
        for (int x = 0; x < side; ++x)
            raw += code.isDark(x / Scale - Quiet, my) ? '\0' : '\xff';
    }
    // compressBound gives the largest size the packed data can reach, so the buffer cannot be too
    // small. compress2 then changes packedSize from that room to the length really used, to which
    // the buffer is cut afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    QByteArray packed(static_cast<qsizetype>(packedSize), '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.constData()), static_cast<uLong>(raw.size()),
                  9) != Z_OK)
        return {};
    packed.truncate(static_cast<qsizetype>(packedSize));
    // Width and height take the first 8 bytes. The last three, for compression, filter and
    // interlace method, stay at the 0 they are filled with: deflate, the standard filters, no
    // interlacing.
    QByteArray header(13, '\0');
    qToBigEndian(static_cast<quint32>(side), header.data());
    qToBigEndian(static_cast<quint32>(side), header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 0; // greyscale
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    return png;
}

MailMessage linkLetter(const MailSettings& settings, const PoolData& pool, int member,
                       const QString& address, const QString& link, const QString& standingsLink) {
    MailMessage message = letterTo(settings, pool, member, address);
    const QString& name = message.toName;
    message.subject = QStringLiteral("Your link to the office pool's picks page");
    message.text =
        QStringLiteral("Hello %1,\n\n"
                       "this is your own link to the office pool's picks page:\n\n%2\n\n"
                       "Open it on your phone or computer to enter your picks for each race "
                       "before they close. The link is yours alone: whoever has it can change "
                       "your picks, so keep it to yourself.\n\n"
                       "The QR code attached opens the same page from a phone's camera.\n")
            .arg(name, link);
    QString standingsHtml;
    // The standings paragraph is filled in by its own arg() call and appended to the finished
    // body, so without a standings link both halves of the letter simply lack it.
    if (!standingsLink.isEmpty()) {
        message.text +=
            QStringLiteral("\nThe pool's standings, for everyone in the office:\n\n%1\n")
                .arg(standingsLink);
        standingsHtml = QStringLiteral("<p>The pool's standings, for everyone in the office: "
                                       "<a href=\"%1\">%1</a></p>\n")
                            .arg(htmlEscaped(standingsLink));
    }
    message.html = page(
        message.subject,
        QStringLiteral("<p>Hello %1,</p>\n<p>this is your own link to the office pool's picks "
                       "page:</p>\n<p><a href=\"%2\">%2</a></p>\n"
                       "<p>Open it on your phone or computer to enter your picks for each race "
                       "before they close. The link is yours alone: whoever has it can change "
                       "your picks, so keep it to yourself.</p>\n"
                       "<p><img src=\"cid:%3\" width=\"200\" height=\"200\" alt=\"QR code of "
                       "your link\"></p>\n")
                .arg(htmlEscaped(name), htmlEscaped(link), QString::fromLatin1(QrContentId)) +
            standingsHtml);
    // Encodes the link as given, not the escaped form used in the HTML, since a camera reads the
    // characters literally.
    const QByteArray png = qrCodePng(link);
    if (!png.isEmpty())
        message.attachments.append(
            {QStringLiteral("picks-page-link.png"), "image/png", png, QrContentId});
    return message;
}

// `race` counts from 0 but is shown from 1: index 2 reads "race 3".
MailMessage reminderLetter(const MailSettings& settings, const PoolData& pool, int member,
                           const QString& address, const QString& link, int race,
                           const std::optional<QDateTime>& close) {
    MailMessage message = letterTo(settings, pool, member, address);
    const QString& name = message.toName;
    const QString raceName = pool.RaceName[at(race)];
    // Both forms begin with a space because they follow "picks" directly: "and picks close ..."
    // with a closing time, "and picks are still open" without one.
    const QString when = close ? QStringLiteral(" close %1").arg(momentText(*close))
                               : QStringLiteral(" are still open");
    message.subject = QStringLiteral("Your picks for %1").arg(raceName);
    message.text = QStringLiteral("Hello %1,\n\n"
                                  "you have no picks yet for %2 (race %3), and picks%4.\n\n"
                                  "Enter them on your own page:\n\n%5\n")
                       .arg(name, raceName, QString::number(race + 1), when, link);
    message.html =
        page(message.subject,
             QStringLiteral("<p>Hello %1,</p>\n<p>you have no picks yet for %2 "
                            "(race %3), and picks%4.</p>\n"
                            "<p>Enter them on your own page: <a href=\"%5\">%5</a></p>\n")
                 .arg(htmlEscaped(name), htmlEscaped(raceName), QString::number(race + 1),
                      htmlEscaped(when), htmlEscaped(link)));
    return message;
}

} // namespace tallomo
