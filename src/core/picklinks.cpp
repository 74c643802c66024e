/*
 * Converts the links between memory and the bytes of picklinks.dat, and finds a member's token by
 * position and name together. Nothing in the file names its values, so pickLinksBytes and
 * readPickLinks must keep the same order.
 */
#include "picklinks.h"

#include "addresses.h"
#include "core/arrayindex.h"
#include "poolrules.h"
#include "valuefile.h"

#include <QDir>

#include <algorithm>

namespace tallomo {

bool ownerOnlyFileName(const QString& fileName) {
    for (const QString& name :
         {files::PickLinks, files::PicksLog, files::MailLog, files::Addresses}) {
        // The dot takes in copies such as "picks.log.old" but not "picks.logs"; equality is tested
        // first, so at() finds a character there.
        if (fileName == name || (fileName.startsWith(name) && fileName.at(name.size()) == '.'))
            return true;
    }
    return false;
}

QString PickLinks::tokenOf(const PoolData& pool, int member) const {
    // The links may hold more or fewer members than the pool, so the smaller number is the bound.
    if (member < 0 || member >= std::min(count, memberSpan(pool)))
        return QString();
    if (name[at(member)] != pool.MemberName[at(member)])
        return QString();
    return token[at(member)];
}

bool PickLinks::anyLink(const PoolData& pool) const {
    for (int m = 0; m < memberSpan(pool); ++m) {
        if (!tokenOf(pool, m).isEmpty())
            return true;
    }
    return false;
}

QByteArray pickLinksBytes(const PickLinks& links) {
    ValueWriter out;
    const int count = std::clamp(links.count, 0, MaxMembers);
    out.text(links.formKey).integer(count);
    for (int m = 0; m < count; ++m)
        out.text(links.token[at(m)]).text(links.name[at(m)]);
    if (!links.officeToken.isEmpty())
        out.text(links.officeToken);
    return out.bytes();
}

void readPickLinks(const QByteArray& bytes, PickLinks& links) {
    ValueReader in(bytes);
    in.readText(links.formKey);
    qint16 count = 0;
    in.readInt16(count);
    // An out-of-range count is held to the arrays' size, so the loop cannot run past them.
    links.count = std::clamp<int>(count, 0, MaxMembers);
    for (int m = 0; m < links.count; ++m) {
        in.readText(links.token[at(m)]);
        in.readText(links.name[at(m)]);
    }
    in.readText(links.officeToken);
}

bool loadPickLinks(FileSystem& fs, const QString& dir, PickLinks& links) {
    QByteArray bytes;
    if (!fs.readFile(QDir(dir).filePath(files::PickLinks), bytes))
        return false;
    readPickLinks(bytes, links);
    return true;
}

} // namespace tallomo
