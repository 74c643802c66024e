#pragma once

// What every window test starts from: a pool in its own folder, the folder
// and the editor the windows commit through, the standings cache, a message
// recorder, a file chooser and a folder opener that answer instead of the
// desktop, and the context a window is opened with. Then the gestures the
// tests repeat on the real widgets: find by object name, click, type, and
// choose an entry by keyboard.

#include "core/pooldata.h"
#include "core/pooleditor.h"
#include "core/poolfolder.h"
#include "platform/filechooser.h"
#include "platform/messageservice.h"
#include "scoring/standingscache.h"
#include "support/faultyfs.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "ui/appcontext.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace tallomo::test {

struct WindowFixture {
    // A pool of `drivers`, `races` and `members` as makePool builds it.
    WindowFixture(int drivers, int races, int members);
    explicit WindowFixture(std::unique_ptr<PoolData> pool);
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    // How many times the folder's announcer emitted `signal` ("resultsChanged").
    int announced(const QString& signal) const { return heard.count(signal); }

    QString path(const QString& name) const;
    QByteArray bytes(const QString& name) const;
    // Every file of the pool's folder with its content.
    QMap<QString, QByteArray> snapshot() const;
    // Writes the pool in memory as the pool's files.
    void writeFiles() const;
    // The pool as the next start would read it from the folder; the messages
    // that start would show go to `loadMessages` when given.
    std::unique_ptr<PoolData> reload(QStringList* loadMessages = nullptr) const;
    // Points the context at another folder, as if the pool lived there.
    void useFolder(const QString& path);

    QTemporaryDir dir;
    // Written by the tests to set a case up, by the windows only through `changes`.
    std::unique_ptr<PoolData> pool;
    // The folder's files on the real disk; it fails only what a test asks it
    // to, and its syncs do not wait for the disk, which no window test is about.
    std::shared_ptr<FaultyFileSystem> fs = std::make_shared<FaultyFileSystem>();
    std::unique_ptr<PoolFolder> folder;
    std::unique_ptr<PoolEditor> changes;
    std::unique_ptr<StandingsCache> standings;
    RecordingMessageService messages;
    RecordingFileChooser fileChooser;
    RecordingFolderOpener folderOpener;
    AppContext context;
    // The names of the signals the folder's announcer emitted, in order.
    QStringList heard;

private:
    void listen();
    std::unique_ptr<QObject> listener_;
};

// What main() hands the main window for a pool folder on disk: an empty
// record that loading fills, the folder and the editor over them, the
// standings and the context.
struct PoolContext {
    PoolContext(const QString& dir, MessageService& messages);
    PoolContext(const PoolContext&) = delete;
    PoolContext& operator=(const PoolContext&) = delete;

    std::unique_ptr<PoolData> pool = std::make_unique<PoolData>();
    PoolFolder folder;
    PoolEditor changes;
    std::unique_ptr<StandingsCache> standings;
    AppContext context;
};

// Lets closed windows be destroyed and queued events run.
void settle();

// A child found by object name; a warning names a missing one (the test then
// fails on the null it gets).
template <typename T> T* find(QWidget* parent, const QString& name) {
    T* found = child<T>(parent, name);
    if (!found)
        qWarning("no control %s", qPrintable(name));
    return found;
}

// Clicks an enabled button with the mouse.
void click(QAbstractButton* button);
// Replaces the box's text by typing, as a user selecting all and typing over it.
void typeInto(QLineEdit* edit, const QString& text);
// Steps a closed list to an entry with the keyboard: Home, then Down. Each
// step is a choice of the user's.
void keyTo(QComboBox* combo, int index);
// Selects a list's row with the keyboard: Home, then Down to the row.
void keyToRow(QListWidget* list, int row);

} // namespace tallomo::test
