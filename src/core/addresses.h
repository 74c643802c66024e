#pragma once

// The members' e-mail addresses, kept in addresses.dat in the pool folder
// (readable and writable by its owner only, as the links are).
//
// The file is in the value-line format of the other pool files:
//   line 1   the number of members it holds (integer)
//   then per member in member order: the address (text, empty for none),
//            and the member's name when the file was written (text).
// An address belongs to the member at its position only while the name
// stored beside it is that member's name: Members OK moves and renames both
// with their member, in the same commit as members.dat. When members.dat was
// changed by something that does not know the addresses, an address whose
// name does not match is nobody's.

#include "filesystem.h"
#include "pooldata.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace tallomo {

namespace files {
inline const QString Addresses = QStringLiteral("addresses.dat");
} // namespace files

struct MemberAddresses {
    int count = 0; // members held: positions 0..count-1
    std::array<QString, MaxMembers> address{};
    std::array<QString, MaxMembers> name{};

    // The address of member m when it is still that member's (empty otherwise).
    QString addressOf(const PoolData& pool, int member) const;
};

QByteArray addressesBytes(const MemberAddresses& addresses);
// Reads the file's values into addresses (missing values keep what it held).
void readAddresses(const QByteArray& bytes, MemberAddresses& addresses);
// Reads dir's addresses.dat; false when there is none that can be read.
bool loadAddresses(FileSystem& fs, const QString& dir, MemberAddresses& addresses);

// Why a typed address cannot be stored, or an empty text when it can. An
// empty address is storable (it clears one). One address only: a local part
// and a domain around one "@", no blanks, no line ends, nothing that would
// make it a list or a display name (",", ";", "<", ">", quotes, brackets).
QString addressProblem(const QString& address);

} // namespace tallomo
