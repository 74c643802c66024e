#pragma once

// The letters Tallomo mails to members: the member's own link to the picks
// page (with its QR code as a PNG picture), and the reminder of a race whose
// picks the member has not entered yet.

#include "core/pooldata.h"
#include "mailmessage.h"
#include "mailsettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace tallomo {

// The QR code of `text` as a PNG picture (black on white, 8 pixels a module,
// the quiet zone around it); empty when the text cannot be encoded.
QByteArray qrCodePng(const QString& text);

// One member's link letter, with the office standings page's link when one is given.
MailMessage linkLetter(const MailSettings& settings, const PoolData& pool, int member,
                       const QString& address, const QString& link,
                       const QString& standingsLink = QString());

// One member's reminder for `race`, whose picks close at `close` (none when
// the race's date cannot be read).
MailMessage reminderLetter(const MailSettings& settings, const PoolData& pool, int member,
                           const QString& address, const QString& link, int race,
                           const std::optional<QDateTime>& close);

} // namespace tallomo
