#pragma once

// Start-up loading: reads every data file into PoolData in a fixed order and
// reports its progress, messages and the resulting command states.

#include "pooldata.h"
#include "poolfolder.h"

#include <QString>

namespace tallomo {

// What the loading shows. The main window implements it on screen; tests record it.
class LoadObserver {
public:
    virtual ~LoadObserver() = default;
    virtual void loadStatus(const QString& text) = 0;
    virtual void loadGauge(int value) = 0; // 0..100
    // Blocks until the user has acknowledged the message.
    virtual void loadMessage(const QString& text) = 0;
    virtual void loadTitle(const QString& title) = 0;
    virtual void loadPicksEnabled(bool enabled) = 0;
    virtual void loadResultsEnabled(bool enabled) = 0;
    virtual void loadStandingsEnabled(bool enabled) = 0;
    // Loading is over: hide gauge and status, show the program notice.
    virtual void loadFinished() = 0;
};

// Shows nothing: for loading a pool where no one watches (tools, tests).
class SilentLoadObserver : public LoadObserver {
public:
    void loadStatus(const QString&) override {}
    void loadGauge(int) override {}
    void loadMessage(const QString&) override {}
    void loadTitle(const QString&) override {}
    void loadPicksEnabled(bool) override {}
    void loadResultsEnabled(bool) override {}
    void loadStandingsEnabled(bool) override {}
    void loadFinished() override {}
};

// Runs the whole start-up load from the data files in folder.dir() into `pool`.
//
// Unless the folder is read-only, a save that was interrupted (a crash, a
// power cut) is finished or undone first; a read-only load changes nothing
// on disk and says when such a save is pending. Only regular files of at
// most MaxDataFileBytes are read, so nothing can block or grow. A data file
// that exists but cannot be used is named in one message, the pool starts
// with that file's defaults, and the file is recorded in
// folder.unusableFiles() so that the first save replacing it backs it up.
// Once done, the folder's announcer tells of it (poolReloaded).
void loadPool(PoolFolder& folder, PoolData& pool, LoadObserver& observer);
// The same for the real file system, writable.
void loadPool(const QString& dir, PoolData& pool, LoadObserver& observer);

// The message naming the files that could not be used, one "NAME (reason)" a line.
QString unusableFilesMessage(const QStringList& lines);

} // namespace tallomo
