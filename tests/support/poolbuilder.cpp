/*
 * Builds a small, predictable pool in memory and writes it out as the files the program reads, so
 * that tests start from known data. makePool fills the structure and writePoolFiles turns it into
 * bytes with the program's own writers; a test may change the pool between the two calls. The
 * remaining functions read, write and copy raw bytes for fixtures and comparisons.
 */
#include "poolbuilder.h"

#include "core/datafiles.h"
#include "core/filebytes.h"
#include "core/poolrules.h"
#include "core/raceentry.h"
#include "platform/textformat.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace tallomo::test {

// Names count from 1 while indexes count from 0, so index 0 is "Driver 1", "Race 1" or "Member 1".
// The counts must fit the pool's arrays, as nothing here checks them.
std::unique_ptr<PoolData> makePool(int drivers, int races, int members) {
    auto pool = std::make_unique<PoolData>();
    pool->VersionText = QStringLiteral("Version 1.0");
    pool->DriverCount = static_cast<qint16>(drivers);
    for (int i = 0; i < drivers; ++i)
        pool->DriverName[static_cast<size_t>(i)] = QStringLiteral("Driver %1").arg(i + 1);
    markNoDriver(*pool);

    pool->SeasonDate = QDate(1996, 1, 1);
    pool->RaceCount = static_cast<qint16>(races);
    const QDate first(1996, 2, 18);
    // Races are a week apart: r = 0 falls on Feb 18 1996 and r = 1 on Feb 25.
    for (int r = 0; r < races; ++r) {
        pool->RaceName[static_cast<size_t>(r)] = QStringLiteral("Race %1").arg(r + 1);
        pool->RaceDateText[static_cast<size_t>(r)] =
            formatDate(first.addDays(7 * r), QStringLiteral("dddd, mmm d yyyy"));
    }

    pool->MemberCount = static_cast<qint16>(members);
    for (int m = 0; m < members; ++m) {
        pool->MemberName[static_cast<size_t>(m)] = QStringLiteral("Member %1").arg(m + 1);
        pool->MemberFile[static_cast<size_t>(m)] = memberFileName(m);
        resetPredictions(*pool, m);
    }

    // First place (p = 0) earns 100 points and each place after it 10 fewer, so p = 3 earns 70.
    for (size_t p = 0; p < ScoredPlaces; ++p)
        pool->PlacePoints[p] = static_cast<qint32>(100 - 10 * p);
    resetResults(*pool);
    pool->LastResultRace = -1;
    return pool;
}

void writePoolFiles(const QString& dir, const PoolData& pool) {
    // The writers' own bytes, written plainly: a fixture needs the files, not
    // a durable commit of each one.
    const QDir folder(dir);
    QStringList drivers;
    for (int i = 0; i < pool.DriverCount; ++i)
        drivers << pool.DriverName[static_cast<size_t>(i)];
    writeBytes(folder.filePath(files::Drivers), driversBytes(drivers));

    QStringList names, dates;
    for (int r = 0; r < pool.RaceCount; ++r) {
        names << pool.RaceName[static_cast<size_t>(r)];
        dates << pool.RaceDateText[static_cast<size_t>(r)];
    }
    writeBytes(folder.filePath(files::Schedule), scheduleBytes(pool.SeasonDate, names, dates));

    QStringList members;
    for (int m = 0; m < pool.MemberCount; ++m)
        members << pool.MemberName[static_cast<size_t>(m)];
    writeBytes(folder.filePath(files::Members), membersBytes(members, pool.DefaultMember));
    writeBytes(folder.filePath(files::Pool), poolBytes(scoringOf(pool)));
    writeBytes(folder.filePath(files::Results), resultsBytes(resultsOf(pool), pool.LastResultRace));
    // The file name comes from the member's index, not from the pool's MemberFile, so changing
    // that field does not change where the picks are written.
    for (int m = 0; m < pool.MemberCount; ++m)
        writeBytes(folder.filePath(memberFileName(m)), predictionsBytes(picksOf(pool, m)));
}

// Every line gets an ending, the last one too; an empty list gives no bytes.
QByteArray crlf(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines)
        out += line.toUtf8() + "\r\n";
    return out;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // On failure these checks mark the test as failed and return from this function only; the
    // caller carries on.
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

bool copyFile(const QString& from, const QString& to) {
    QFile source(from);
    QFile target(to);
    // Never overwrites: an existing target makes the copy fail, and NewOnly also covers one
    // created after the check.
    if (target.exists() || !source.open(QIODevice::ReadOnly) ||
        !target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray bytes = source.readAll();
    return target.write(bytes) == bytes.size() && target.setPermissions(source.permissions());
}

} // namespace tallomo::test
