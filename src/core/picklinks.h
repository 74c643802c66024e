#pragma once

// The members' personal links to the picks page: one random token per
// member, kept in picklinks.dat in the pool folder (readable and writable by
// its owner only).
//
// The file is in the value-line format of the other pool files:
//   line 1   the form key (text): the secret the page's anti-forgery values
//            are made from
//   line 2   the number of members it holds (integer)
//   then per member in member order: the token (text, empty for no link),
//            and the member's name when the file was written (text).
//   then, once the office standings link is made: its token (text). A
//            reader that knows only the members' lines stops before it, and
//            a file without it has no office link.
// A token belongs to the member at its position only while the name stored
// beside it is that member's name: the Members dialog's OK moves and renames
// both with their member, so a link follows its member. When members.dat was
// changed by something that does not know the links, a link whose name does
// not match opens nothing.

#include "filesystem.h"
#include "pooldata.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace tallomo {

namespace files {
inline const QString PickLinks = QStringLiteral("picklinks.dat");
inline const QString PicksLog = QStringLiteral("picks.log");
// The account of the mail sent to members (addresses and the server's answers).
inline const QString MailLog = QStringLiteral("mail.log");
} // namespace files

// Whether a file of this name holds what only the pool's owner may read
// (the links, the log of saves and the members' addresses): such files are made with mode 0600,
// staged copies, old links and backups included.
bool ownerOnlyFileName(const QString& fileName);

struct PickLinks {
    QString formKey;
    int count = 0; // members held: positions 0..count-1
    std::array<QString, MaxMembers> token{};
    std::array<QString, MaxMembers> name{};
    // The office standings page's token; empty while there is none.
    QString officeToken;

    // The token of member m when it is still that member's (empty otherwise).
    QString tokenOf(const PoolData& pool, int member) const;
    // Whether any member of the pool has a link.
    bool anyLink(const PoolData& pool) const;
};

QByteArray pickLinksBytes(const PickLinks& links);
// Reads the file's values into links (missing values keep what links held).
void readPickLinks(const QByteArray& bytes, PickLinks& links);
// Reads dir's picklinks.dat; false when there is none that can be read.
bool loadPickLinks(FileSystem& fs, const QString& dir, PickLinks& links);

} // namespace tallomo
