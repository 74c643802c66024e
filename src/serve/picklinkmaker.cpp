/*
 * Keeps one random link token per member, one for the standings page and the key that signs forms,
 * and turns the tokens into addresses and a CSV list. Both renewals first run ensurePickLinks, so
 * they change one token in a complete set, then store the whole set again. The address and CSV
 * functions only build text from what they are given and store nothing.
 */
#include "picklinkmaker.h"

#include "visibletext.h"

#include "core/arrayindex.h"
#include "core/poolrules.h"
#include "exchange/csv.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QUrl>

#include <array>

namespace tallomo {

namespace {

// `words` must be 1 to 8, the size of the array. Six words are 24 bytes and give 32 characters;
// eight are 32 bytes and give 43, the padding being dropped.
QString randomText(int words) {
    std::array<quint32, 8> bits{};
    QRandomGenerator::system()->fillRange(bits.data(), static_cast<qsizetype>(words));
    const QByteArray raw(reinterpret_cast<const char*>(bits.data()),
                         static_cast<int>(sizeof(quint32)) * words);
    return QString::fromLatin1(
        raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A name a spreadsheet would run as a formula is written with a leading '.
QString sheetSafe(const QString& text) {
    static const QString risky = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && risky.contains(text.front()) ? QLatin1Char('\'') + text : text;
}

} // namespace

QString newPickToken() {
    return randomText(6);
}

ChangeOutcome ensurePickLinks(PoolFolder& folder, const PoolData& pool, PickLinks& links) {
    PickLinks current;
    loadPickLinks(folder.fs(), folder.dir(), current);
    PickLinks wanted;
    // A key under 32 characters is replaced. PicksPage::formValue is keyed with it, so forms
    // opened under the old key are then refused.
    wanted.formKey = current.formKey.size() >= 32 ? current.formKey : randomText(8);
    wanted.count = memberSpan(pool);
    wanted.officeToken = current.officeToken.isEmpty() ? newPickToken() : current.officeToken;
    bool changed = wanted.formKey != current.formKey || wanted.count != current.count ||
                   wanted.officeToken != current.officeToken;
    for (int m = 0; m < wanted.count; ++m) {
        // Asked by member and name together: where tokenOf finds no link for the member now at
        // this place, a new token is made and the set counts as changed.
        const QString token = current.tokenOf(pool, m);
        wanted.token[at(m)] = token.isEmpty() ? newPickToken() : token;
        wanted.name[at(m)] = pool.MemberName[at(m)];
        changed = changed || token.isEmpty();
    }
    if (!changed) {
        links = current;
        return ChangeOutcome{};
    }
    ChangeOutcome out = savePickLinks(folder, wanted);
    // After a failed save the caller gets the set as loaded, so no new token is handed out that
    // was not stored.
    if (out)
        links = wanted;
    else
        links = current;
    return out;
}

ChangeOutcome renewPickLink(PoolFolder& folder, const PoolData& pool, int member) {
    PickLinks links;
    ChangeOutcome out = ensurePickLinks(folder, pool, links);
    if (!out)
        return out;
    // Checked against the count ensurePickLinks has just brought in line with the pool. `member`
    // counts from 0 and the message from 1, so 4 is reported as member 5.
    if (member < 0 || member >= links.count) {
        out.ok = false;
        out.message = QStringLiteral("There is no member %1 to renew the link of.").arg(member + 1);
        return out;
    }
    links.token[at(member)] = newPickToken();
    return savePickLinks(folder, links);
}

ChangeOutcome renewStandingsLink(PoolFolder& folder, const PoolData& pool) {
    PickLinks links;
    ChangeOutcome out = ensurePickLinks(folder, pool, links);
    if (!out)
        return out;
    links.officeToken = newPickToken();
    return savePickLinks(folder, links);
}

namespace {

QString linkOf(const QString& baseUrl, const QString& prefix, const QString& token) {
    QString base = baseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + prefix + token;
}

} // namespace

QString memberLink(const QString& baseUrl, const QString& token) {
    return linkOf(baseUrl, QStringLiteral("/p/"), token);
}

QString standingsLink(const QString& baseUrl, const QString& token) {
    return linkOf(baseUrl, QStringLiteral("/s/"), token);
}

QString loopbackLinkWarning(const QString& link) {
    const QString host = QUrl(link).host();
    if (host.isEmpty())
        return {};
    const QHostAddress address(host);
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0 &&
        (address.isNull() || !address.isLoopback()))
        return {};
    return QStringLiteral("%1 is this machine's own address: other machines cannot open links "
                          "to it.")
        .arg(host);
}

QByteArray linksCsv(const PoolData& pool, const PickLinks& links, const QString& baseUrl) {
    QList<QStringList> records;
    records.append({QStringLiteral("Member"), QStringLiteral("Link")});
    for (int m = 0; m < memberSpan(pool); ++m) {
        const QString token = links.tokenOf(pool, m);
        // The guard against formulas comes after visibleText, so it tests the first character
        // really written: "=A1" becomes "'=A1".
        if (!token.isEmpty())
            records.append(
                {sheetSafe(visibleText(pool.MemberName[at(m)])), memberLink(baseUrl, token)});
    }
    if (!links.officeToken.isEmpty())
        records.append({StandingsLinkName, standingsLink(baseUrl, links.officeToken)});
    return csvDocument(records);
}

} // namespace tallomo
