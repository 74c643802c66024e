#pragma once

// What the entry window's tests share: a pool on disk with its context, the
// window opened in either mode, its controls by name, and the gestures and
// file contents the tests build on.

#include "core/arrayindex.h"
#include "core/datafiles.h"
#include "core/poolchanges.h"
#include "core/poolrules.h"
#include "platform/messageservice.h"
#include "platform/twips.h"
#include "scoring/standings.h"
#include "support/modal.h"
#include "support/poolbuilder.h"
#include "support/windowfixture.h"
#include "ui/entry/resultspredict.h"
#include "ui/windows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <array>
#include <memory>
#include <vector>

namespace tallomo::test {

// A pool on disk with its context, as the main window would hand it over.
struct Fixture : WindowFixture {
    explicit Fixture(int drivers = 12, int races = 4, int members = 3)
        : WindowFixture(drivers, races, members) {
        writeFiles();
    }

    // Makes the file impossible to replace (a folder stands where it would go).
    void blockFile(const QString& name) {
        QFile::remove(path(name));
        QVERIFY(QDir(dir.path()).mkdir(name));
    }
};

// The entry mode of a test's row: 0 predictions, 1 results.
inline EntryMode entryMode(int mode) {
    return mode == 0 ? EntryMode::Predictions : EntryMode::Results;
}

inline std::unique_ptr<ResultsPredict> openWindow(Fixture& f, int mode) {
    auto window = std::make_unique<ResultsPredict>(f.context, entryMode(mode));
    window->show();
    // Active, so that keys go where the focus is, as they do for the user.
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("entry window not active");
    return window;
}

inline QComboBox* list(QWidget* w, const char* name) {
    return find<QComboBox>(w, QString::fromLatin1(name));
}
inline QLineEdit* box(QWidget* w, const char* name) {
    return find<QLineEdit>(w, QString::fromLatin1(name));
}
inline QToolButton* button(QWidget* w, const char* name) {
    return find<QToolButton>(w, QString::fromLatin1(name));
}
inline QLabel* driverLabel(QWidget* w, int k) {
    return find<QLabel>(w, QStringLiteral("lblDriver%1").arg(k));
}
inline QWidget* positionPanel(QWidget* w, int k) {
    return find<QWidget>(w, QStringLiteral("pnlPosition%1").arg(k));
}

// Chooses an entry with the keyboard and checks that the list took it.
inline void choose(QComboBox* combo, int index) {
    keyTo(combo, index);
    QCOMPARE(combo->currentIndex(), index);
}

// Keys as the user gives them: to whatever control has the focus.
inline QWidget* focused() {
    return QApplication::focusWidget();
}
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QVERIFY(focused());
    QTest::keyClick(focused(), key, modifiers);
}
inline void type(const QString& text) {
    QVERIFY(focused());
    QTest::keyClicks(focused(), text);
}
// Presses Tab until the named control has the focus.
inline void tabTo(const QString& name) {
    for (int i = 0; i < 40 && focused() && focused()->objectName() != name; ++i)
        press(Qt::Key_Tab);
    QVERIFY(focused());
    QCOMPARE(focused()->objectName(), name);
}

// Chooses an entry by opening the list and clicking it.
inline void chooseWithMouse(QComboBox* combo, int index) {
    QVERIFY(combo);
    // The opened list ignores a release that comes within a double-click time
    // of opening; a short double-click time keeps that wait short.
    const int doubleClick = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(100);
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex item = view->model()->index(index, 0);
    view->scrollTo(item);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QApplication::setDoubleClickInterval(doubleClick);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    QTRY_VERIFY(!view->isVisible());
}

// Hovers every scored row and picks its driver, then the leaders, speed and cars.
inline void keyPicks(QWidget* w, const std::array<int, 10>& places, int half, int lap,
                     const QString& speed, const QString& cars) {
    for (int k = 0; k < 10; ++k) {
        hover(driverLabel(w, k));
        choose(list(w, "lstDrivers"), places[at(k)]);
    }
    if (list(w, "lstHalf")->isVisible())
        choose(list(w, "lstHalf"), half);
    if (list(w, "lstLap")->isVisible())
        choose(list(w, "lstLap"), lap);
    typeInto(box(w, "txtSpeed"), speed);
    if (box(w, "txtCars")->isVisible())
        typeInto(box(w, "txtCars"), cars);
}

// The 14 lines of one race block.
inline QStringList block(const std::array<int, 10>& places, const QString& speed, int half, int lap,
                         int cars) {
    QStringList lines;
    for (int p : places)
        lines << QString::number(p);
    lines << speed << QString::number(half) << QString::number(lap) << QString::number(cars);
    return lines;
}

inline QStringList emptyBlock(int noDriver) {
    std::array<int, 10> none;
    none.fill(noDriver);
    return block(none, QStringLiteral("0"), noDriver, noDriver, 0);
}

// A prediction file: the given first blocks, then empty ones up to 40 races.
inline QByteArray predictionFile(const QList<QStringList>& firstBlocks, int noDriver) {
    QStringList lines;
    for (const QStringList& b : firstBlocks)
        lines << b;
    for (int r = firstBlocks.size(); r < MaxRaces; ++r)
        lines << emptyBlock(noDriver);
    return crlf(lines);
}

inline void setResult(PoolData& pool, int race, const std::array<int, 10>& places, double speed,
                      int half, int lap, int cars) {
    for (int p = 0; p < 10; ++p)
        pool.ResultPlace[at(race)][at(p)] = static_cast<qint16>(places[at(p)]);
    pool.ResultSpeed[at(race)] = speed;
    pool.ResultHalfWay[at(race)] = static_cast<qint16>(half);
    pool.ResultLapLeader[at(race)] = static_cast<qint16>(lap);
    pool.ResultLeadLap[at(race)] = static_cast<qint16>(cars);
}

inline void setPicks(PoolData& pool, int race, int member, const std::array<int, 10>& places) {
    for (int p = 0; p < 10; ++p)
        pool.PredPlace[at(race)][at(p)][at(member)] = static_cast<qint16>(places[at(p)]);
}

// Every place a driver of its own, as an official result has it.
inline const std::array<int, 10> Ascending{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Made-up drivers, tracks and members, deliberately out of alphabetical order
// so that a sorted list would show.
inline const QStringList InventedDrivers{
    "Rollo Vantassel",    "Marek Quillfeather", "Dusty Penhallow",  "Cass Orlinder",
    "Wade Brinkerhoff",   "Lanny Ostrowick",    "Hollis Fenwright", "Tobin Greaves",
    "Jory Calloway-Pike", "Buck Hanratty",      "Emmet Sorbonne",   "Gage Whitlock-Ames",
    "Ferris Dunmore",     "Orrin Tasker",       "Pell Mackintyre",  "Abner Rooksby",
    "Corwin Lathe",       "Nash Ellery"};
inline const QStringList InventedTracks{"Tallomo Ridge Raceway", "Cobbler's Bend Speedbowl",
                                        "Harrowgate Oval", "Saltmarsh Motor Mile"};
inline const QStringList InventedMembers{"Wren Abernethy", "Quincy Dolan", "Ada Kettleby"};

// Gives the pool's first drivers, races and members the invented names.
inline void nameInventedPool(PoolData& pool) {
    for (int i = 0; i < std::min<int>(InventedDrivers.size(), pool.DriverCount); ++i)
        pool.DriverName[at(i)] = InventedDrivers.at(i);
    for (int r = 0; r < std::min<int>(InventedTracks.size(), pool.RaceCount); ++r)
        pool.RaceName[at(r)] = InventedTracks.at(r);
    for (int m = 0; m < std::min<int>(InventedMembers.size(), pool.MemberCount); ++m)
        pool.MemberName[at(m)] = InventedMembers.at(m);
}

inline QStringList items(QComboBox* combo) {
    QStringList texts;
    for (int i = 0; combo && i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Notes the entry window's pointer when a store is announced and when a
// message shows.
class PointerWatch final : public MessageService {
public:
    void listen(PoolAnnouncer& announcer) {
        QObject::connect(&announcer, &PoolAnnouncer::picksChanged, window,
                         [this] { atStored = shape(); });
        QObject::connect(&announcer, &PoolAnnouncer::resultsChanged, window,
                         [this] { atStored = shape(); });
    }
    void information(const QString& text, const QString&) override { note(text); }
    void exclamation(const QString& text, const QString&) override { note(text); }
    void beep() override {}

    QWidget* window = nullptr;
    Qt::CursorShape atStored = Qt::BlankCursor; // BlankCursor: nothing stored
    Qt::CursorShape atMessage = Qt::BlankCursor;
    QString message;

private:
    Qt::CursorShape shape() const { return window ? window->cursor().shape() : Qt::BlankCursor; }
    void note(const QString& text) {
        atMessage = shape();
        message = text;
    }
};

} // namespace tallomo::test
