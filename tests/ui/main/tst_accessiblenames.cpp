// What a screen reader hears in every window: each control the keyboard
// reaches has a name of its own (not just the value it holds), the entry
// window's pick lists are named by their places, labels lead to their
// controls, and the dialogs say they are dialogs.

#include "support/everywindow.h"
#include "support/modal.h"
#include "support/windowfixture.h"
#include "ui/entry/resultspredict.h"
#include "ui/print/printwindow.h"
#include "ui/setup/driversdialog.h"
#include "ui/setup/membersdialog.h"
#include "ui/setup/poolprofiledialog.h"
#include "ui/setup/scheduledialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

using namespace tallomo;
using namespace tallomo::test;

namespace {

template <typename T> WindowMaker plain() {
    return [](WindowFixture& f) { return std::make_unique<T>(f.context); };
}

WindowMaker entry(EntryMode mode) {
    return [mode](WindowFixture& f) { return std::make_unique<ResultsPredict>(f.context, mode); };
}

// A control the keyboard reaches, shown, of the window itself (not a part
// inside one of Qt's own compound widgets).
bool reachedByKeyboard(const QWidget* widget, const QWidget* window) {
    return widget->isVisibleTo(window) && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() &&
           !widget->objectName().startsWith(QLatin1String("qt_"));
}

// The caption that labels `widget` for a screen reader ("labelled by").
QString labelOf(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    for (const auto& [label, relation] : iface->relations(QAccessible::Label))
        if (label && !label->text(QAccessible::Name).trimmed().isEmpty())
            return label->text(QAccessible::Name).trimmed();
    return {};
}

// The name a screen reader says for `widget`, when it is one of its own: a
// list or a box that is only named by what it holds has none. A list's own
// name is its value on Linux, where the reader says the caption labelling it.
QString spokenName(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface)
        return {};
    const QString label = labelOf(widget);
    if (!label.isEmpty())
        return label;
    if (qobject_cast<QComboBox*>(widget))
        return widget->accessibleName();
    const QString name = iface->text(QAccessible::Name).trimmed();
    if (auto* box = qobject_cast<QLineEdit*>(widget);
        box && name == box->text() && widget->accessibleName().isEmpty())
        return {};
    return name;
}

QString describe(const QWidget* widget) {
    return QStringLiteral("%1 (%2)").arg(widget->objectName(),
                                         QString::fromLatin1(widget->metaObject()->className()));
}

} // namespace

class TestAccessibleNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyControlHasAName_data();
    void everyControlHasAName();
    void pickListsAreNamedByTheirPlaces_data();
    void pickListsAreNamedByTheirPlaces();
    void setupWindowsAreDialogs_data();
    void setupWindowsAreDialogs();
};

void TestAccessibleNames::initTestCase() {
    applyTestStyle();
}

void TestAccessibleNames::everyControlHasAName_data() {
    addEveryWindow();
}

// Walks the window's accessible tree as a screen reader does and names every
// control the keyboard reaches that it could not speak.
void TestAccessibleNames::everyControlHasAName() {
    QFETCH(WindowMaker, make);
    SeasonFixture f;
    std::unique_ptr<QWidget> window = f.show(make);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QStringList unnamed;
    int walked = 0;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* iface) {
        if (!iface)
            return;
        QObject* object = iface->object();
        if (object && object->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(object);
            if (widget != window.get() && reachedByKeyboard(widget, window.get())) {
                ++walked;
                if (spokenName(widget).isEmpty())
                    unnamed << describe(widget);
            }
        }
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(window.get()));
    QVERIFY(walked > 0);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));

    // A caption beside a box leads to it, so that the reader says both together.
    QStringList unled;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->text().contains(QLatin1Char('&')) || label->buddy())
            continue;
        unled << label->objectName() + QStringLiteral(" \"") + label->text() + QLatin1Char('"');
    }
    QVERIFY2(unled.isEmpty(), qPrintable(unled.join(QStringLiteral(", "))));
    window->close();
    settle();
}

void TestAccessibleNames::pickListsAreNamedByTheirPlaces_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("picks") << 0;
    QTest::newRow("results") << 1;
}

// The one drivers list goes from place to place; its name goes with it. The
// leaders' lists and the number boxes are named by their captions, the
// member arrows by what they do.
void TestAccessibleNames::pickListsAreNamedByTheirPlaces() {
    QFETCH(int, mode);
    WindowFixture f(seasonPool());
    f.writeFiles();
    ResultsPredict window(f.context, mode == 0 ? EntryMode::Predictions : EntryMode::Results);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* drivers = child<QComboBox>(&window, QStringLiteral("lstDrivers"));
    QVERIFY(drivers);
    const QStringList places{"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th"};
    drivers->setFocus();
    for (int k = 0; k < 10; ++k) {
        QVERIFY(drivers->hasFocus());
        QCOMPARE(labelOf(drivers), places[k]);
        QCOMPARE(drivers->accessibleName(), places[k]);
        QTest::keyClick(drivers, Qt::Key_Tab); // Tab goes to the next place
    }
    const struct {
        const char* control;
        const char* name;
    } named[] = {{"lstHalf", "Half Way Leader"},
                 {"lstLap", "Race Lap Leader"},
                 {"txtSpeed", "Ave. Winning Speed"},
                 {"txtCars", "Cars In Lead Lap"},
                 {"lstRaces", "Race"},
                 {"cmdSave", "Save"}};
    for (const auto& n : named) {
        QWidget* control = child<QWidget>(&window, QString::fromLatin1(n.control));
        QVERIFY2(control, n.control);
        QCOMPARE(spokenName(control), QString::fromLatin1(n.name));
    }
    if (mode == 0) {
        for (const auto& [control, name] :
             {std::pair{"cmdPreviousMember", "Previous member"},
              std::pair{"cmdNextMember", "Next member"}, std::pair{"lstMembers", "Member"}}) {
            QWidget* w = child<QWidget>(&window, QString::fromLatin1(control));
            QVERIFY2(w, control);
            QCOMPARE(spokenName(w), QString::fromLatin1(name));
        }
    }
}

void TestAccessibleNames::setupWindowsAreDialogs_data() {
    QTest::addColumn<WindowMaker>("make");
    QTest::newRow("drivers") << plain<DriversDialog>();
    QTest::newRow("schedule") << plain<ScheduleDialog>();
    QTest::newRow("members") << plain<MembersDialog>();
    QTest::newRow("pool profile") << plain<PoolProfileDialog>();
    QTest::newRow("picks") << entry(EntryMode::Predictions);
    QTest::newRow("print options") << plain<PrintWindow>();
}

void TestAccessibleNames::setupWindowsAreDialogs() {
    QFETCH(WindowMaker, make);
    SeasonFixture f;
    std::unique_ptr<QWidget> window = f.show(make);
    QCOMPARE(QAccessible::queryAccessibleInterface(window.get())->role(), QAccessible::Dialog);
    QVERIFY(
        !QAccessible::queryAccessibleInterface(window.get())->text(QAccessible::Name).isEmpty());
    window->close();
    settle();
}

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
