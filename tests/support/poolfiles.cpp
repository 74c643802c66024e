/*
 * Writes and reads single data files of a pool through the program's own byte builders and
 * parsers. A writer turns its arguments into bytes and hands them to commitBytes, which replaces
 * one file in one commit. A reader passes a parser to readFile, which loads the bytes and runs the
 * parser over them. The pool is the only state passed between calls, and the files may be written
 * in whatever order a test wants.
 */
#include "poolfiles.h"

#include "core/filebytes.h"
#include "core/filecommit.h"
#include "core/filesystem.h"
#include "core/poolrules.h"
#include "core/valuefile.h"

#include <QDir>

namespace tallomo::test {

namespace {

// Each call makes a commit holding just this file, so writing two files takes two commits and the
// second can fail after the first has succeeded.
WriteStatus commitBytes(const QString& dir, const QString& fileName, const QByteArray& bytes) {
    FileCommit commit(realFileSystem(), dir);
    commit.put(fileName, bytes);
    return commit.commit();
}

// Reads dir/fileName with `read` when it can be opened.
template <typename Read> bool readFile(const QString& dir, const QString& fileName, Read read) {
    QByteArray bytes;
    if (!realFileSystem().readFile(QDir(dir).filePath(fileName), bytes))
        return false;
    ValueReader in(bytes);
    // What the parser finds does not affect the return value: true means the bytes were read, not
    // that they held good data.
    read(in);
    return true;
}

} // namespace

WriteStatus writeDrivers(const QString& dir, const QStringList& names) {
    return commitBytes(dir, files::Drivers, driversBytes(names));
}

WriteStatus writeSchedule(const QString& dir, const QDate& season, const QStringList& names,
                          const QStringList& dateTexts) {
    return commitBytes(dir, files::Schedule, scheduleBytes(season, names, dateTexts));
}

WriteStatus writeMembers(const QString& dir, const QStringList& names, int defaultMember) {
    return commitBytes(dir, files::Members, membersBytes(names, defaultMember));
}

WriteStatus writePool(const QString& dir, const ScoringSettings& settings) {
    return commitBytes(dir, files::Pool, poolBytes(settings));
}

WriteStatus writeResults(const QString& dir, const PoolData& pool, int lastResultRace) {
    // The lastResultRace argument sets the range written; pool.LastResultRace is not consulted
    // here.
    return commitBytes(dir, files::Results, resultsBytes(resultsOf(pool), lastResultRace));
}

// The two positions differ when a test stores one member's picks under another's file, as after a
// member has moved: source 2 with file position 0 puts member 2's picks in the first file.
WriteStatus writePredictions(const QString& dir, const PoolData& pool, int sourceMember,
                             int filePosition) {
    const QString fileName = memberFileName(filePosition);
    // The check is against MaxMembers, not MemberCount, so a slot beyond the current members can
    // be written too. The file name is made beforehand because the failure status carries it.
    if (sourceMember < 0 || sourceMember >= MaxMembers)
        return WriteStatus::failure(fileName, QStringLiteral("no such member"));
    return commitBytes(dir, fileName, predictionsBytes(picksOf(pool, sourceMember)));
}

WriteStatus writePredictions(const QString& dir, const PoolData& pool, int member) {
    return writePredictions(dir, pool, member, member);
}

WriteStatus writeArchive(const QString& dir, const PoolData& pool, int sourceMember,
                         int filePosition) {
    const QString fileName = archiveFileName(filePosition);
    if (sourceMember < 0 || sourceMember >= MaxMembers)
        return WriteStatus::failure(fileName, QStringLiteral("no such member"));
    // RaceCount goes along because the archive covers the scheduled races only, while picksOf
    // hands over the member's whole season.
    return commitBytes(dir, fileName, archiveBytes(picksOf(pool, sourceMember), pool.RaceCount));
}

bool readDrivers(const QString& dir, PoolData& pool) {
    // The namespace prefix selects the parser that takes a ValueReader, not this function of the
    // same name.
    return readFile(dir, files::Drivers, [&](ValueReader& in) { tallomo::readDrivers(in, pool); });
}

bool readSchedule(const QString& dir, PoolData& pool) {
    return readFile(dir, files::Schedule,
                    [&](ValueReader& in) { tallomo::readSchedule(in, pool); });
}

bool readMembers(const QString& dir, PoolData& pool) {
    return readFile(dir, files::Members, [&](ValueReader& in) { tallomo::readMembers(in, pool); });
}

bool readPool(const QString& dir, PoolData& pool) {
    return readFile(dir, files::Pool, [&](ValueReader& in) { tallomo::readPool(in, pool); });
}

bool readResults(const QString& dir, PoolData& pool) {
    return readFile(dir, files::Results, [&](ValueReader& in) { tallomo::readResults(in, pool); });
}

bool readPredictions(const QString& dir, PoolData& pool, int member) {
    // An index outside the member slots counts as a file that cannot be read, and the pool stays
    // untouched.
    if (member < 0 || member >= MaxMembers)
        return false;
    return readFile(dir, memberFileName(member),
                    [&](ValueReader& in) { tallomo::readPredictions(in, pool, member); });
}

bool predictionFileExists(const QString& dir, int member) {
    // A folder or other non-regular entry under that name gives false, just as a missing file
    // does.
    return realFileSystem().kind(QDir(dir).filePath(memberFileName(member))) == FileKind::Regular;
}

} // namespace tallomo::test
