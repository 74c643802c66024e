/*
 * Converts the members' e-mail addresses to and from the bytes of their file, and decides which
 * text counts as an address. Reading puts each stored address through the same check as a typed
 * one, and a lookup compares the stored name with the pool's current one before it gives an
 * address out.
 */
#include "addresses.h"

#include "core/arrayindex.h"
#include "poolrules.h"
#include "valuefile.h"

#include <QDir>

#include <algorithm>

namespace tallomo {

QString MemberAddresses::addressOf(const PoolData& pool, int member) const {
    // The range check comes first because at() would turn -1 into a huge index. With 12 entries
    // held and a pool spanning 10, member 11 has no address.
    if (member < 0 || member >= std::min(count, memberSpan(pool)))
        return QString();
    if (name[at(member)] != pool.MemberName[at(member)])
        return QString();
    return address[at(member)];
}

QByteArray addressesBytes(const MemberAddresses& addresses) {
    ValueWriter out;
    // Clamped so that the loop stays inside the arrays and the count written matches the pairs
    // that follow it.
    const int count = std::clamp(addresses.count, 0, MaxMembers);
    out.integer(count);
    for (int m = 0; m < count; ++m)
        out.text(addresses.address[at(m)]).text(addresses.name[at(m)]);
    return out.bytes();
}

void readAddresses(const QByteArray& bytes, MemberAddresses& addresses) {
    ValueReader in(bytes);
    qint16 count = 0;
    in.readInt16(count);
    // A count of -3 becomes 0 and no pair is read; entries past the count keep their old text.
    addresses.count = std::clamp<int>(count, 0, MaxMembers);
    for (int m = 0; m < addresses.count; ++m) {
        in.readText(addresses.address[at(m)]);
        in.readText(addresses.name[at(m)]);
        // A value written by hand that could never have been typed is nobody's.
        if (!addressProblem(addresses.address[at(m)]).isEmpty())
            addresses.address[at(m)].clear();
    }
}

bool loadAddresses(FileSystem& fs, const QString& dir, MemberAddresses& addresses) {
    QByteArray bytes;
    // Returns before addresses is touched, so the caller's values survive a failed read.
    if (!fs.readFile(QDir(dir).filePath(files::Addresses), bytes))
        return false;
    readAddresses(bytes, addresses);
    return true;
}

QString addressProblem(const QString& address) {
    if (address.isEmpty())
        return QString();
    const QString shown = address.size() > 60 ? address.left(60) + QStringLiteral("...") : address;
    const auto refused = [&shown](const QString& why) {
        // Both texts go in with one arg call, so a "%2" inside the address is not taken for a
        // placeholder.
        return QStringLiteral("\"%1\" is not an e-mail address: %2.").arg(shown, why);
    };
    for (const QChar c : address) {
        // Tested before isSpace, which also matches line ends and would give the vaguer reason.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return refused(QStringLiteral("it holds a line end"));
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return refused(QStringLiteral("it holds a blank or a control character"));
        if (QStringLiteral(",;<>\"'()[]\\").contains(c))
            return refused(QStringLiteral("it holds \"%1\", which is for lists and names, not one "
                                          "address")
                               .arg(c));
    }
    // From here on this position hides the at() helper. In "a@b@c" it is 1, and the search from 2
    // finds the second "@".
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at < 0 || address.indexOf(QLatin1Char('@'), at + 1) >= 0)
        return refused(QStringLiteral("it needs exactly one \"@\""));
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    if (local.isEmpty() || domain.isEmpty())
        return refused(QStringLiteral("it needs a name before the \"@\" and a domain after it"));
    // A domain without a dot passes, as in "ann@localhost".
    if (domain.startsWith(QLatin1Char('.')) || domain.endsWith(QLatin1Char('.')) ||
        domain.contains(QStringLiteral("..")) || local.startsWith(QLatin1Char('.')) ||
        local.endsWith(QLatin1Char('.')) || local.contains(QStringLiteral("..")))
        return refused(QStringLiteral("a dot stands at its start or end, or twice"));
    if (address.size() > 254)
        return refused(QStringLiteral("it is longer than 254 characters"));
    return QString();
}

} // namespace tallomo
