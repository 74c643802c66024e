#pragma once

// What the tests of the two modeless setup dialogs add to the window fixture:
// the dialog opened the way the main window opens it, and the gestures on its
// name box, buttons and lists.

#include "core/poolchanges.h"
#include "core/pooldata.h"
#include "platform/messageservice.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/appcontext.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <utility>

namespace tallomo::test {

// Closes every window named `name` and lets it be destroyed.
inline void closeWindows(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name)
            w->close();
    }
    settle();
}

template <typename Dialog> struct ModelessFixture : WindowFixture {
    using Opener = void (*)(AppContext&, QWidget*);

    ModelessFixture(std::unique_ptr<PoolData> pool_, Opener opener, QString windowName)
        : WindowFixture(std::move(pool_))
        , open_(opener)
        , windowName_(std::move(windowName)) {}

    // The dialog works on this pool: it must be gone before the pool is.
    ~ModelessFixture() {
        // Agree to throw away whatever the test left unsaved.
        messages.answers.clear();
        messages.answer = true;
        if (dialog)
            dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ModelessFixture(const ModelessFixture&) = delete;
    ModelessFixture& operator=(const ModelessFixture&) = delete;

    // Opens the dialog as the main window does; the visible one, or nullptr.
    Dialog* open() {
        open_(context, nullptr);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == windowName_ && w->isVisible())
                dialog = qobject_cast<Dialog*>(w);
        }
        return dialog;
    }

    // How many windows of this dialog exist.
    int windowsOpen() const {
        int open = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            open += w->objectName() == windowName_ ? 1 : 0;
        return open;
    }

    template <typename T> T* find(const char* name) const {
        return child<T>(dialog, QString::fromLatin1(name));
    }
    QLineEdit* nameInput() const { return find<QLineEdit>("nameInput"); }
    void click(const char* button) const {
        QTest::mouseClick(find<QToolButton>(button), Qt::LeftButton);
    }
    void type(const QString& text) const {
        nameInput()->clear();
        QTest::keyClicks(nameInput(), text);
    }
    void add(const QString& text) const {
        type(text);
        click("cmdAdd");
    }

    // Leaves the dialog the way `how` names: "cmdCancel", "Escape" or "close".
    void leaveBy(const QString& how) const {
        if (how == QLatin1String("Escape")) {
            // A window shortcut answers only in the active window.
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QTest::keyClick(nameInput(), Qt::Key_Escape);
        } else if (how == QLatin1String("close")) {
            dialog->close();
        } else {
            click("cmdCancel");
        }
        settle();
    }
    // The three ways of leaving a dialog without OK, as test rows.
    static void leaveRows() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "cmdCancel";
        QTest::newRow("Escape key") << "Escape";
        QTest::newRow("window closed") << "close";
    }

    static void clickRow(QListWidget* list, int row) {
        QListWidgetItem* item = list->item(row);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    }
    static QStringList rows(const QListWidget* list) {
        QStringList out;
        for (int row = 0; row < list->count(); ++row)
            out << list->item(row)->text();
        return out;
    }

    // Points the dialog at a working folder that is a plain file, where
    // nothing can be created, not even by root; returns that file's path.
    QString blockWorkingFolder() {
        const QString notAFolder = QDir(dir.path()).filePath(QStringLiteral("plain"));
        writeBytes(notAFolder, "x");
        useFolder(notAFolder);
        return notAFolder;
    }
    // Points the dialog back at the pool's own folder.
    void unblockWorkingFolder() { useFolder(dir.path()); }

    QPointer<Dialog> dialog;

private:
    Opener open_;
    QString windowName_;
};

} // namespace tallomo::test
