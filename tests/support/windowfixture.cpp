/*
 * Sets up what a window needs for a test, a pool, its folder, an editor, a standings cache and the
 * context joining them, and drives widgets with simulated input. The fixture records the name of
 * each announcer signal it hears in heard, so a test can check which changes were announced.
 * useFolder moves the whole set to another folder while keeping the same pool object. The free
 * functions act through mouse and key events rather than setters, so the widgets' own handling
 * runs.
 */
#include "windowfixture.h"

#include "support/poolchecks.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <utility>

namespace tallomo::test {

WindowFixture::WindowFixture(int drivers, int races, int members)
    : WindowFixture(makePool(drivers, races, members)) {}

WindowFixture::WindowFixture(std::unique_ptr<PoolData> pool_)
    : pool(std::move(pool_))
    , folder(std::make_unique<PoolFolder>(dir.path(), fs))
    , changes(std::make_unique<PoolEditor>(*folder, *pool))
    , standings(std::make_unique<StandingsCache>(folder->announcer()))
    , context{*pool, *standings, dir.path(), messages} {
    // The context holds a plain pointer to the editor, so it must be set again whenever changes is
    // replaced, as useFolder does.
    context.changes = changes.get();
    context.fileChooser = &fileChooser;
    context.folderOpener = &folderOpener;
    listen();
}

void WindowFixture::listen() {
    // Replacing the listener destroys the previous one, and Qt drops its connections with it.
    // Calling listen again therefore never records a signal twice.
    listener_ = std::make_unique<QObject>();
    PoolAnnouncer& announcer = folder->announcer();
    // Returns a slot bound to one name. Keeping the bare pointer is fine because string literals
    // live as long as the program.
    const auto note = [this](const char* name) { return [this, name] { heard << name; }; };
    QObject* l = listener_.get();
    QObject::connect(&announcer, &PoolAnnouncer::driversChanged, l, note("driversChanged"));
    QObject::connect(&announcer, &PoolAnnouncer::scheduleChanged, l, note("scheduleChanged"));
    QObject::connect(&announcer, &PoolAnnouncer::membersChanged, l, note("membersChanged"));
    QObject::connect(&announcer, &PoolAnnouncer::scoringChanged, l, note("scoringChanged"));
    QObject::connect(&announcer, &PoolAnnouncer::picksChanged, l, note("picksChanged"));
    QObject::connect(&announcer, &PoolAnnouncer::resultsChanged, l, note("resultsChanged"));
    QObject::connect(&announcer, &PoolAnnouncer::poolReloaded, l, note("poolReloaded"));
}

QString WindowFixture::path(const QString& name) const {
    return QDir(dir.path()).filePath(name);
}

QByteArray WindowFixture::bytes(const QString& name) const {
    return readBytes(path(name));
}

QMap<QString, QByteArray> WindowFixture::snapshot() const {
    QMap<QString, QByteArray> files;
    // Hidden files are left out here, unlike in filesIn.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
        files.insert(name, bytes(name));
    return files;
}

void WindowFixture::writeFiles() const {
    writePoolFiles(dir.path(), *pool);
}

std::unique_ptr<PoolData> WindowFixture::reload(QStringList* loadMessages) const {
    // Passes no file system, so the load does not go through the fixture's fs.
    return loadFrom(dir.path(), nullptr, loadMessages);
}

void WindowFixture::useFolder(const QString& path_) {
    // The old folder stays alive until the cache and the editor have switched to the new one.
    // Moving the unique_ptr afterwards does not move the PoolFolder itself, so references to it
    // stay valid. Nothing is loaded or saved here: the pool keeps its contents.
    auto moved = std::make_unique<PoolFolder>(path_, fs);
    standings->follow(moved->announcer());
    changes = std::make_unique<PoolEditor>(*moved, *pool);
    folder = std::move(moved);
    context.dir = path_;
    context.changes = changes.get();
    listen();
}

PoolContext::PoolContext(const QString& dir_, MessageService& messages_)
    : folder(dir_)
    , changes(folder, *pool)
    , standings(std::make_unique<StandingsCache>(folder.announcer()))
    , context{*pool, *standings, dir_, messages_} {
    context.changes = &changes;
}

void settle() {
    // Objects given to deleteLater may outlive a plain processEvents when no event loop is
    // running, so their deletion is forced first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void click(QAbstractButton* button) {
    // A failed check returns from this helper only; the test is marked as failed, but the calling
    // function carries on.
    QVERIFY(button);
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton);
}

void typeInto(QLineEdit* edit, const QString& text) {
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    // Clears the selected old text first, so an empty text leaves the field empty.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void keyTo(QComboBox* combo, int index) {
    QVERIFY(combo);
    combo->setFocus();
    // Home gives a known start whatever was selected before: index 2 is Home, then Down twice.
    // Down skips disabled items, so the count holds only when the entries up to index are enabled.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

void keyToRow(QListWidget* list, int row) {
    QVERIFY(list);
    list->setFocus();
    // Works like keyTo, counting from the first row, so the rows passed on the way become current
    // one after another, and their handlers run too.
    QTest::keyClick(list, Qt::Key_Home);
    for (int n = 0; n < row; ++n)
        QTest::keyClick(list, Qt::Key_Down);
}

} // namespace tallomo::test
