#pragma once

// One e-mail as Tallomo sends it: a plain-text part and an HTML part of the
// same text, and attachments (the member's QR code). The header lines are
// built here; no text a member or the organiser typed can end a header line
// or start another: names and subjects are put on one line and encoded as
// RFC 2047 words where they hold anything but plain printable ASCII, and an
// address is used only when it is one address (core/addresses.h).

#include "core/outcome.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tallomo {

struct MailAttachment {
    QString fileName; // "tallomo-link.png"
    QByteArray type;  // "image/png"
    QByteArray bytes;
    QByteArray contentId; // for an inline image the HTML names as cid:...; empty otherwise
};

struct MailMessage {
    QString fromName;
    QString fromAddress;
    QString toName;
    QString toAddress;
    QString subject;
    QString text; // the plain-text part
    QString html; // the HTML part (a whole document)
    QList<MailAttachment> attachments;
};

// A header's text as one line that can stand in a header: line ends, tabs
// and other control characters become blanks, runs of blanks one blank.
QString oneLine(const QString& text);

// The text as it goes into a header: ASCII words as they are, otherwise one
// or more RFC 2047 encoded words (UTF-8, base64), each at most 75 bytes.
QByteArray encodedWords(const QString& text);

// "=?UTF-8?B?...?= <ann@office.example>", or the bare address without a name.
QByteArray mailbox(const QString& name, const QString& address);

// The message's header lines (From, To, Subject, Date, Message-ID,
// MIME-Version), without line ends; fails when an address cannot be used.
Result<QList<QByteArray>> messageHeaders(const MailMessage& message);

// Text as HTML element content: &, <, >, " and ' escaped.
QString htmlEscaped(const QString& text);

} // namespace tallomo
