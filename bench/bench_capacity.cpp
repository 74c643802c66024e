// Times the data layer at full capacity: 64 drivers, 40 races, 500 members
// with every prediction file, and results for all 40 races.
//
// Prints the median, minimum and maximum of several runs of: reading the
// pool's bytes with plain open and read (the floor), start-up loading (and its
// ratio to the floor, the two timed in turn), building the standings from
// scratch beside its floor (scoring and one sort per race), the import
// check beside plain reads of what it reads and its peak memory, writing
// every data file, and three changes of the pool: one
// member's picks saved, Members OK after deleting the first of the 500
// members timed in turn with the floor of renaming its files
// ("rename-floor"), and its undo, and Drivers OK after deleting the last
// driver and adding one that sorts first (every stored pick and result is
// renumbered); then the peak resident memory, and last how load, the
// standings, Members OK and the import check grow over 50 to 500 members.
//
//   tallomo_bench [RUNS [FIGURE]]   FIGURE alone, for profiling: raw-read, load, ...

#include "fullpool.h"

#include "core/changehistory.h"
#include "core/loader.h"
#include "core/poolchanges.h"
#include "core/poolrules.h"
#include "core/undochanges.h"
#include "exchange/exports.h"
#include "exchange/picksimport.h"
#include "scoring/standings.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace tallomo;
using namespace tallomo::bench;

extern char** environ;

namespace {

// The floor of building the standings: every member scored as the build
// scores them, then each race's rows put in order by one std::sort on the
// total and the speed rule.
void standingsFloor(const PoolData& pool, StandingsCache& table) {
    ComputeStandings(pool, table);
    const auto speedScore = [](qint16 diff) {
        return diff >= 0 ? 100000 + (32767 - diff) : 32768 + diff;
    };
    for (int r = 0; r <= std::min<int>(pool.LastResultRace, MaxRaces - 1); ++r) {
        auto& rows = table.StandingTable[static_cast<size_t>(r)];
        std::sort(rows.begin(), rows.begin() + pool.MemberCount,
                  [&](const StandingRow& a, const StandingRow& b) {
                      if (a.TotalPoints != b.TotalPoints)
                          return a.TotalPoints > b.TotalPoints;
                      const auto& speeds = pool.PredSpeed[static_cast<size_t>(r)];
                      const double actual = pool.ResultSpeed[static_cast<size_t>(r)];
                      return speedScore(speedDiff(actual, speeds[static_cast<size_t>(a.Member)])) >
                             speedScore(speedDiff(actual, speeds[static_cast<size_t>(b.Member)]));
                  });
    }
}

// Every file's bytes through plain open and read into one buffer.
qint64 readFiles(const std::vector<QByteArray>& paths, std::vector<char>& buffer) {
    qint64 got = 0;
    for (const QByteArray& path : paths) {
        const int fd = ::open(path.constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ssize_t n = 0;
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
            got += n;
        ::close(fd);
    }
    return got;
}

// `cat` of the files to /dev/null, from its start to its end.
void catFiles(const std::vector<QByteArray>& paths) {
    std::vector<char*> argv{const_cast<char*>("cat")};
    for (const QByteArray& path : paths)
        argv.push_back(const_cast<char*>(path.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cat", &actions, nullptr, argv.data(), environ) != 0)
        std::exit(1);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atol(line.c_str() + prefix.size());
    return -1;
}

// The peak resident memory from here on starts at what is resident now.
bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear.flush());
}

// Copies the pool's files from `from` into `to` with plain writes, then syncs
// the disk: a fresh pool for each run of a change, faster than a commit a file.
void copyPool(const QString& from, const QString& to) {
    for (const QString& name : QDir(from).entryList(QDir::Files, QDir::Name))
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            std::exit(1);
    const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || ::syncfs(fd) != 0)
        std::exit(1);
    ::close(fd);
}

// Load, standings, Members OK (the first member deleted), import check and
// their floors over pools of 50 to 500 members: "growth: NAME k=...".
void printGrowthFigures(int runs) {
    const std::vector<int> sizes{50, 100, 250, 500};
    std::vector<double> load, standings, floor, ranking, membersOk, importCheck;
    SilentLoadObserver observer;
    for (const int members : sizes) {
        const auto source = poolOfMembers(members);
        QTemporaryDir dir;
        if (!dir.isValid() || !writeAll(dir.path(), *source))
            std::exit(1);
        auto pool = std::make_unique<PoolData>();
        load.push_back(medianMs(
            runs, [&] { *pool = PoolData(); }, [&] { loadPool(dir.path(), *pool, observer); }));
        auto table = std::make_unique<StandingsCache>();
        standings.push_back(medianMs(
            runs, [&] { table->invalidate(); }, [&] { BuildStandings(*pool, *table); }));
        floor.push_back(medianMs(
            runs, [] {}, [&] { standingsFloor(*pool, *table); }));
        // The ranking alone: every race's scored rows ordered again.
        auto scored = std::make_unique<StandingsCache>();
        ComputeStandings(*pool, *scored);
        ranking.push_back(medianMs(
            runs, [&] { table->StandingTable = scored->StandingTable; },
            [&] {
                for (int r = 0; r <= pool->LastResultRace; ++r)
                    RankRace(*pool, *table, static_cast<qint16>(r));
            }));
        const QByteArray picks = picksCsv(*pool, -1);
        PicksImport checked;
        importCheck.push_back(medianMs(
            runs, [] {}, [&] { checked = readPicksImport(picks, *pool); }));
        if (!checked.problems().isEmpty())
            std::exit(1);

        QVector<MemberListEntry> lessFirst;
        for (int m = 1; m < members; ++m)
            lessFirst.push_back({source->MemberName[static_cast<size_t>(m)], m});
        std::unique_ptr<QTemporaryDir> changeDir;
        std::unique_ptr<PoolFolder> folder;
        membersOk.push_back(medianMs(
            runs,
            [&] {
                folder.reset();
                changeDir = std::make_unique<QTemporaryDir>();
                copyPool(dir.path(), changeDir->path());
                folder = std::make_unique<PoolFolder>(changeDir->path());
                *pool = PoolData();
                loadPool(changeDir->path(), *pool, observer);
            },
            [&] {
                if (!saveMemberList(*folder, *pool, lessFirst, 0).ok)
                    std::exit(1);
            }));
        folder.reset();
    }
    printGrowth("load", sizes, load);
    printGrowth("build-standings", sizes, standings);
    printGrowth("standings-floor", sizes, floor);
    printGrowth("rank-races", sizes, ranking);
    printGrowth("members-ok-delete-first", sizes, membersOk);
    printGrowth("import-check", sizes, importCheck);
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    auto wanted = [&](const char* figure) {
        return only.isEmpty() || only == QLatin1String(figure);
    };
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        std::fprintf(stderr, "cannot create a temporary directory\n");
        return 1;
    }
    const QString dir = tmp.path();
    const auto source = fullPool();
    if (!writeAll(dir, *source))
        return 1;

    const QStringList names = QDir(dir).entryList(QDir::Files, QDir::Name);
    qint64 totalBytes = 0;
    for (const QString& name : names)
        totalBytes += QFileInfo(QDir(dir).filePath(name)).size();
    std::printf("pool: %lld files, %lld bytes in %s; %d runs each\n",
                static_cast<long long>(names.size()), static_cast<long long>(totalBytes),
                qPrintable(dir), runs);

    auto noPrep = [] {};
    qint64 sink = 0;
    // The floor: every file's bytes through plain open and read into one
    // buffer, as large as the largest file.
    std::vector<QByteArray> paths;
    qint64 largest = 0;
    for (const QString& name : names) {
        paths.push_back(QFile::encodeName(QDir(dir).filePath(name)));
        largest = std::max(largest, QFileInfo(QDir(dir).filePath(name)).size());
    }
    std::vector<char> buffer(static_cast<size_t>(largest) + 1);
    auto rawRead = [&] { sink += readFiles(paths, buffer); };
    // Start-up loading, timed in turn with the floor.
    auto loaded = std::make_unique<PoolData>();
    SilentLoadObserver observer;
    const TimedWork loadWork{[&] { *loaded = PoolData(); },
                             [&] { loadPool(dir, *loaded, observer); }};
    const bool reading = wanted("raw-read") || wanted("load");
    const std::vector<Timing> readings =
        timeInTurn(reading ? runs : 1, {{noPrep, rawRead}, loadWork});
    const Timing& raw = readings[0];
    const Timing& load = readings[1];
    if (loaded->MemberCount != MaxMembers || loaded->LastResultRace != MaxRaces - 1 ||
        loaded->PredSpeed[39][499] != source->PredSpeed[39][499]) {
        std::fprintf(stderr, "the loaded pool differs from the one written\n");
        return 1;
    }

    // Building the standings, timed in turn with its floor: scoring every
    // member and one sort per race.
    auto table = std::make_unique<StandingsCache>();
    auto floorTable = std::make_unique<StandingsCache>();
    const bool ranking = wanted("build-standings") || wanted("standings-floor");
    const std::vector<Timing> rankings =
        timeInTurn(ranking ? runs : 1,
                   {{[&] { table->invalidate(); }, [&] { BuildStandings(*loaded, *table); }},
                    {noPrep, [&] { standingsFloor(*loaded, *floorTable); }}});
    const Timing& standings = rankings[0];
    const Timing& standingsFloorTime = rankings[1];

    const Timing write = timeRuns(wanted("write-all") ? runs : 1, noPrep, [&] {
        if (!writeAll(dir, *loaded))
            std::exit(1);
    });

    // Checking a file of every member's picks for every race against the
    // pool, as the import does before it stores anything.
    const QByteArray picksFile = picksCsv(*loaded, -1);
    // The import's own peak: the file's bytes and all the check holds at
    // once, over what was resident before.
    PicksImport checked;
    const long residentBefore = statusKb("VmRSS");
    const bool peakKnown = resetPeak();
    checked = readPicksImport(picksFile, *loaded);
    const long importPeakKb = statusKb("VmHWM") - residentBefore;
    checked = PicksImport();
    // The floor of a check: the pool's files and the picks file read, by
    // plain open and read, and by `cat` as a shell reads them.
    QTemporaryDir picksDir;
    const QString picksPath = picksDir.filePath(QStringLiteral("picks.csv"));
    if (!picksDir.isValid() || !writeFile(picksDir.path(), QStringLiteral("picks.csv"), picksFile))
        return 1;
    std::vector<QByteArray> importPaths = paths;
    importPaths.push_back(QFile::encodeName(picksPath));
    std::vector<char> importBuffer(static_cast<size_t>(picksFile.size()) + 1);
    const bool importing = wanted("import-check") || wanted("import-read-floor");
    const std::vector<Timing> imports = timeInTurn(
        importing ? runs : 1, {{noPrep, [&] { checked = readPicksImport(picksFile, *loaded); }},
                               {noPrep, [&] { sink += readFiles(importPaths, importBuffer); }},
                               {noPrep, [&] { catFiles(importPaths); }}});
    const Timing& importCheck = imports[0];
    const Timing& importReadFloor = imports[1];
    const Timing& importCatFloor = imports[2];
    if (!checked.problems().isEmpty() || !checked.changedPicks().isEmpty()) {
        std::fprintf(stderr, "the exported picks do not read back unchanged\n");
        return 1;
    }
    // The exports from a built table, as the command line makes them.
    BuildStandings(*loaded, *table);
    QByteArray exported;
    const Timing standingsHtml = timeRuns(wanted("export-standings-html") ? runs : 1, noPrep, [&] {
        exported =
            makeExport(*loaded, *table, {ExportKind::Standings, -1, ExportFormat::Html}).bytes;
    });
    sink += exported.size();
    const Timing picksCsvTime = timeRuns(wanted("export-picks-csv") ? runs : 1, noPrep, [&] {
        exported = makeExport(*loaded, *table, {ExportKind::Picks, -1, ExportFormat::Csv}).bytes;
    });
    sink += exported.size();
    // Each change starts from a fresh copy of the full pool in its own
    // folder, loaded from there as the program loads it at start-up, with
    // the disk settled since: what the load changed on it (the files' access
    // times) is written back, as it is long before anyone presses OK.
    std::unique_ptr<QTemporaryDir> changeDir;
    std::unique_ptr<PoolFolder> folder;
    auto freshPool = [&] {
        changeDir = std::make_unique<QTemporaryDir>(dir + QStringLiteral("-change-XXXXXX"));
        if (!changeDir->isValid() || !writeAll(changeDir->path(), *source))
            std::exit(1);
        folder = std::make_unique<PoolFolder>(changeDir->path());
        *loaded = PoolData();
        loadPool(changeDir->path(), *loaded, observer);
        const int fd =
            ::open(QFile::encodeName(changeDir->path()).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || ::syncfs(fd) != 0)
            std::exit(1);
        ::close(fd);
    };
    auto check = [](const ChangeOutcome& out) {
        if (!out.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(out.message));
            std::exit(1);
        }
    };
    const SeasonEntries picks = picksOf(*source, 3);
    const Timing savePicks = timeRuns(wanted("save-picks") ? runs : 1, freshPool,
                                      [&] { check(savePredictions(*folder, *loaded, 17, picks)); });

    // The floor of a member renumbering: the 499 prediction files after
    // the first renamed down one position, then one sync of the folder.
    // Timed in turn with Members OK deleting the first member, which the
    // floor is the measure of.
    std::vector<std::pair<QByteArray, QByteArray>> renames;
    const TimedWork floorWork{
        [&] {
            freshPool();
            renames.clear();
            const QDir changed(changeDir->path());
            for (int m = 1; m < MaxMembers; ++m)
                renames.emplace_back(QFile::encodeName(changed.filePath(memberFileName(m))),
                                     QFile::encodeName(changed.filePath(memberFileName(m - 1))));
        },
        [&] {
            for (const auto& [from, to] : renames) {
                if (::rename(from.constData(), to.constData()) != 0)
                    std::exit(1);
            }
            const int fd =
                ::open(QFile::encodeName(changeDir->path()).constData(), O_RDONLY | O_DIRECTORY);
            if (fd < 0 || ::fsync(fd) != 0)
                std::exit(1);
            ::close(fd);
        }};
    QVector<MemberListEntry> lessFirst;
    for (int m = 1; m < MaxMembers; ++m)
        lessFirst.push_back({source->MemberName[static_cast<size_t>(m)], m});
    const TimedWork membersWork{freshPool,
                                [&] { check(saveMemberList(*folder, *loaded, lessFirst, 0)); }};
    const bool inTurn = wanted("rename-floor") || wanted("members-ok-delete-first");
    const std::vector<Timing> renumbering = timeInTurn(inTurn ? runs : 1, {floorWork, membersWork});
    const Timing& renameFloor = renumbering[0];
    const Timing& membersDelete = renumbering[1];
    // Undo of that Members OK: every prediction file back under its old
    // name, the archive gone, members.dat back, memory read again.
    const Timing membersUndo = timeRuns(
        wanted("undo-members-ok") ? runs : 1,
        [&] {
            freshPool();
            check(saveMemberList(*folder, *loaded, lessFirst, 0));
        },
        [&] { check(undoChange(*folder, *loaded)); });

    QStringList drivers{QStringLiteral("Aaberg, Anders")};
    QVector<int> origins{-1};
    for (int d = 0; d + 1 < MaxDrivers; ++d) {
        drivers << source->DriverName[static_cast<size_t>(d)];
        origins << d;
    }
    const Timing driversRenumber =
        timeRuns(wanted("drivers-ok-renumber") ? runs : 1, freshPool,
                 [&] { check(saveDriverList(*folder, *loaded, drivers, origins)); });

    // The undo history after 100 Drivers OK on a full pool, each of which
    // renumbers every stored pick (a driver deleted, another each time, then
    // a new one added first, in turn, so that no two changes leave the same
    // files): what the process grew by, beside what the history counts and
    // its cap. The program's window holds the same.
    long historyGrowthKb = -1;
    qint64 historyHeld = 0;
    int historyKept = 0;
    if (wanted("history-100-drivers-ok")) {
        freshPool();
        const long residentAtStart = statusKb("VmRSS");
        for (int i = 0; i < 100; ++i) {
            QStringList now;
            QVector<int> from;
            const bool add = loaded->DriverCount < MaxDrivers;
            if (add) {
                now << QStringLiteral("Aaberg, Anders %1").arg(i);
                from << -1;
            }
            const int deleted = add ? -1 : 1 + i % (MaxDrivers - 2);
            for (int d = 0; d < loaded->DriverCount; ++d) {
                if (d == deleted)
                    continue;
                now << loaded->DriverName[static_cast<size_t>(d)];
                from << d;
            }
            check(saveDriverList(*folder, *loaded, now, from));
        }
        historyGrowthKb = statusKb("VmRSS") - residentAtStart;
        historyHeld = folder->history().heldBytes();
        historyKept = static_cast<int>(folder->history().undoable().size());
    }
    folder.reset();
    changeDir.reset();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (sink < 0)
        return 1;
    printFigure("raw-read", raw);
    printFigure("load", load);
    std::printf("load / raw-read: %.2f\n", load.median / raw.median);
    printFigure("build-standings", standings);
    printFigure("standings-floor", standingsFloorTime);
    std::printf("build-standings / standings-floor: %.2f\n",
                standings.median / standingsFloorTime.median);
    printFigure("write-all", write);
    std::printf("import file: %lld rows, %lld bytes\n", static_cast<long long>(checked.rows.size()),
                static_cast<long long>(picksFile.size()));
    printFigure("import-check", importCheck);
    printFigure("import-read-floor", importReadFloor);
    printFigure("import-read-floor-cat", importCatFloor);
    std::printf("import-check / import-read-floor: %.2f\n",
                importCheck.median / importReadFloor.median);
    std::printf("import-check / import-read-floor-cat: %.2f\n",
                importCheck.median / importCatFloor.median);
    if (peakKnown)
        std::printf(
            "import-peak-memory: %.1f MB (%.2f x the file)\n",
            static_cast<double>(importPeakKb) / 1024.0 +
                static_cast<double>(picksFile.size()) / (1024.0 * 1024.0),
            (static_cast<double>(importPeakKb) * 1024.0 + static_cast<double>(picksFile.size())) /
                static_cast<double>(picksFile.size()));
    printFigure("export-standings-html", standingsHtml);
    printFigure("export-picks-csv", picksCsvTime);
    printFigure("save-picks", savePicks);
    printFigure("rename-floor", renameFloor);
    printFigure("members-ok-delete-first", membersDelete);
    std::printf("members-ok-delete-first / rename-floor: %.2f\n",
                membersDelete.median / renameFloor.median);
    printFigure("undo-members-ok", membersUndo);
    printFigure("drivers-ok-renumber", driversRenumber);
    if (historyGrowthKb >= 0)
        std::printf("history-100-drivers-ok: grew %.1f MB; the history holds %.1f MB in %d "
                    "changes, cap %.0f MB (growth / cap %.2f)\n",
                    static_cast<double>(historyGrowthKb) / 1024.0,
                    static_cast<double>(historyHeld) / (1024.0 * 1024.0), historyKept,
                    static_cast<double>(ChangeHistory::KeptBytes) / (1024.0 * 1024.0),
                    static_cast<double>(historyGrowthKb) * 1024.0 /
                        static_cast<double>(ChangeHistory::KeptBytes));
    std::printf("peak-rss: %ld MB\n", (usage.ru_maxrss + 1023) / 1024);
    if (only.isEmpty() || only == QLatin1String("growth"))
        printGrowthFigures(runs);
    return 0;
}
