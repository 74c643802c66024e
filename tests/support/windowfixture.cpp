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
    , context{*pool, dir.path(), messages, &commands, nullptr, nullptr, folder.get()} {
    context.fileChooser = &fileChooser;
    context.folderOpener = &folderOpener;
}

QString WindowFixture::path(const QString& name) const {
    return QDir(dir.path()).filePath(name);
}

QByteArray WindowFixture::bytes(const QString& name) const {
    return readBytes(path(name));
}

QMap<QString, QByteArray> WindowFixture::snapshot() const {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
        files.insert(name, bytes(name));
    return files;
}

void WindowFixture::writeFiles() const {
    writePoolFiles(dir.path(), *pool);
}

std::unique_ptr<PoolData> WindowFixture::reload(QStringList* loadMessages) const {
    return loadFrom(dir.path(), nullptr, loadMessages);
}

void WindowFixture::useFolder(const QString& path_) {
    folder = std::make_unique<PoolFolder>(path_, fs);
    context.dir = path_;
    context.folder = folder.get();
}

void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void click(QAbstractButton* button) {
    QVERIFY(button);
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton);
}

void typeInto(QLineEdit* edit, const QString& text) {
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void keyTo(QComboBox* combo, int index) {
    QVERIFY(combo);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

void keyToRow(QListWidget* list, int row) {
    QVERIFY(list);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int n = 0; n < row; ++n)
        QTest::keyClick(list, Qt::Key_Down);
}

} // namespace tallomo::test
