#pragma once

// The real tallomo program run as a user would run it, for the command-line
// tests, and a picture of a folder to show what a run left behind.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tallomo::test {

struct ProgramRun {
    // The exit code; -1 when the program ran past the time limit and was
    // killed, -2 when it crashed.
    int status = -1;
    QString out;
    QString err;
};

// The tallomo program under test, for tests that start it themselves.
QString tallomoExecutable();

// Runs tallomo with args in workingDir without any display, its standard
// output going to the file standardOutput when one is given.
ProgramRun runTallomo(const QStringList& args, const QString& workingDir,
                      const QString& standardOutput = QString());

// The same with `input` on its standard input.
ProgramRun runTallomoWithInput(const QStringList& args, const QString& workingDir,
                               const QByteArray& input);

// Every file and folder under dir (hidden ones too), by relative path, with
// each file's bytes and time stamp: two equal snapshots mean nothing was
// written, made or removed.
QMap<QString, QByteArray> folderSnapshot(const QString& dir);

} // namespace tallomo::test
