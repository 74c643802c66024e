#include "membersupdate.h"

#include "core/poolrules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace tallomo {

namespace {

size_t at(int index) {
    return static_cast<size_t>(index);
}

// One member's predictions for races 0..39.
struct Picks {
    std::array<std::array<qint16, ScoredPlaces>, MaxRaces> place{};
    std::array<double, MaxRaces> speed{};
    std::array<qint16, MaxRaces> halfWay{};
    std::array<qint16, MaxRaces> lapLeader{};
    std::array<qint16, MaxRaces> leadLap{};
};

Picks picksOf(const PoolData& pool, int member) {
    Picks p;
    const size_t m = at(member);
    for (size_t r = 0; r < MaxRaces; ++r) {
        for (size_t k = 0; k < ScoredPlaces; ++k)
            p.place[r][k] = pool.PredPlace[r][k][m];
        p.speed[r] = pool.PredSpeed[r][m];
        p.halfWay[r] = pool.PredHalfWay[r][m];
        p.lapLeader[r] = pool.PredLapLeader[r][m];
        p.leadLap[r] = pool.PredLeadLap[r][m];
    }
    return p;
}

Picks emptyPicks(const PoolData& pool) {
    Picks p;
    const qint16 none = NoDriver(pool);
    for (size_t r = 0; r < MaxRaces; ++r) {
        p.place[r].fill(none);
        p.halfWay[r] = none;
        p.lapLeader[r] = none;
    }
    return p;
}

void storePicks(PoolData& pool, int member, const Picks& p) {
    const size_t m = at(member);
    for (size_t r = 0; r < MaxRaces; ++r) {
        for (size_t k = 0; k < ScoredPlaces; ++k)
            pool.PredPlace[r][k][m] = p.place[r][k];
        pool.PredSpeed[r][m] = p.speed[r];
        pool.PredHalfWay[r][m] = p.halfWay[r];
        pool.PredLapLeader[r][m] = p.lapLeader[r];
        pool.PredLeadLap[r][m] = p.leadLap[r];
    }
}

// A prediction file as it was before this change, so that it can be put back.
struct SavedFile {
    bool existed = false;
    QByteArray bytes;
};

class FileJournal {
public:
    explicit FileJournal(const QString& dir)
        : dir_(dir) {}

    // Remembers the file of `position` the first time it is about to change.
    void remember(int position) {
        if (saved_.count(position))
            return;
        SavedFile saved;
        QFile file(path(position));
        saved.existed = QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly);
        if (saved.existed)
            saved.bytes = file.readAll();
        saved_.emplace(position, saved);
    }

    // Best effort: every remembered file back to its old bytes, or gone when it did not exist.
    void rollBack() {
        for (const auto& [position, saved] : saved_) {
            if (saved.existed) {
                QSaveFile file(path(position));
                if (file.open(QIODevice::WriteOnly) &&
                    file.write(saved.bytes) == saved.bytes.size())
                    file.commit();
            } else if (QFileInfo(path(position)).isFile()) {
                QFile::remove(path(position));
            }
        }
    }

    QString path(int position) const { return QDir(dir_).filePath(memberFileName(position)); }

private:
    QString dir_;
    std::map<int, SavedFile> saved_;
};

} // namespace

WriteStatus applyMemberList(const QString& dir, PoolData& pool,
                            const QVector<MemberListEntry>& entries, int defaultMember) {
    const int count = static_cast<int>(entries.size());
    if (count > std::min<int>(pool.MemberLimit, MaxMembers))
        return WriteStatus::failure(files::Members, QStringLiteral("too many members"));
    const int oldCount = std::clamp<int>(pool.MemberCount, 0, MaxMembers);

    // Which prediction files exist, before anything is touched.
    const int span = std::max(count, oldCount);
    std::vector<bool> exists(at(span));
    for (int p = 0; p < span; ++p)
        exists[at(p)] = predictionFileExists(dir, p);

    // The new predictions of every position, built from memory before any file changes.
    std::vector<Picks> picks;
    picks.reserve(at(count));
    std::vector<int> rewrite; // positions whose file is written from the member that moved there
    std::vector<int> remove;  // positions whose file must not stay
    std::vector<bool> kept(at(oldCount), false);
    for (int i = 0; i < count; ++i) {
        const int origin = entries.at(i).origin;
        const bool known = origin >= 0 && origin < oldCount;
        if (known)
            kept[at(origin)] = true;
        if (known && origin == i) {
            picks.push_back(exists[at(i)] ? picksOf(pool, i) : emptyPicks(pool));
        } else if (known && exists[at(origin)]) {
            picks.push_back(picksOf(pool, origin));
            rewrite.push_back(i);
        } else {
            picks.push_back(emptyPicks(pool));
            if (exists[at(i)])
                remove.push_back(i);
        }
    }
    for (int p = count; p < oldCount; ++p) {
        if (exists[at(p)])
            remove.push_back(p);
    }

    // Files first, each one remembered so that a failure puts every file back.
    FileJournal journal(dir);
    auto fail = [&journal](const WriteStatus& status) {
        journal.rollBack();
        return status;
    };
    for (const int i : rewrite) {
        journal.remember(i);
        const WriteStatus status = writePredictions(dir, pool, entries.at(i).origin, i);
        if (!status)
            return fail(status);
    }
    for (const int p : remove) {
        journal.remember(p);
        QFile file(journal.path(p));
        if (!file.remove())
            return fail(WriteStatus::failure(memberFileName(p), file.errorString()));
    }
    QStringList names;
    names.reserve(count);
    for (const MemberListEntry& entry : entries)
        names << entry.name;
    const int defaultPosition = std::max(0, defaultMember);
    const WriteStatus status = writeMembers(dir, names, defaultPosition);
    if (!status)
        return fail(status);

    // The change is on disk. Archive the picks of every removed member that had a file
    // (from memory, which still has the old predictions); a member that only moved keeps
    // its picks in its new file and gets no archive. An archive that cannot be written is
    // not an error.
    for (int p = 0; p < oldCount; ++p) {
        if (exists[at(p)] && !kept[at(p)])
            writeArchive(dir, pool, p, p);
    }

    // Memory follows.
    for (int i = 0; i < count; ++i) {
        pool.MemberName[at(i)] = names.at(i);
        pool.MemberFile[at(i)] = memberFileName(i);
        storePicks(pool, i, picks[at(i)]);
    }
    pool.MemberCount = static_cast<qint16>(count);
    pool.DefaultMember = static_cast<qint16>(std::min(defaultPosition, MaxMembers));
    invalidateStandings(pool);
    return {};
}

} // namespace tallomo
