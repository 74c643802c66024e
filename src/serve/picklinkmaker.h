#pragma once

// Making and renewing the members' links, and writing them out.

#include "core/picklinks.h"
#include "core/poolchanges.h"

#include <QByteArray>
#include <QString>

namespace tallomo {

// A new random token: 192 bits from the system's cryptographic generator,
// in URL-safe base64 (32 characters).
QString newPickToken();

// Gives every member without a link (and the file without a form key or an
// office standings link) a new one, in one commit; stores nothing when all
// are there. `links`
// receives what is on file afterwards.
ChangeOutcome ensurePickLinks(PoolFolder& folder, const PoolData& pool, PickLinks& links);

// New Link: member's old link ends, a new one takes its place.
ChangeOutcome renewPickLink(PoolFolder& folder, const PoolData& pool, int member);
// New Link of the office standings page: its old link ends.
ChangeOutcome renewStandingsLink(PoolFolder& folder, const PoolData& pool);

// How the office standings link is named beside the members' links.
inline const QString StandingsLinkName = QStringLiteral("Standings");

// "http://192.168.1.20:8080/p/TOKEN" for base "http://192.168.1.20:8080".
QString memberLink(const QString& baseUrl, const QString& token);
// "http://192.168.1.20:8080/s/TOKEN": the office standings page.
QString standingsLink(const QString& baseUrl, const QString& token);

// What to say of a link that only the machine itself can open (its host is
// 127.0.0.1, ::1 or localhost); empty for any other link.
QString loopbackLinkWarning(const QString& link);

// CSV "Member,Link", one row per member with a link, then the row
// "Standings" with the office standings link when there is one.
QByteArray linksCsv(const PoolData& pool, const PickLinks& links, const QString& baseUrl);

} // namespace tallomo
