#pragma once

// Checks one row of a window's control table: the control with this object
// name exists, is of this kind and shows this caption. Kinds are given in
// plain words ("3-D panel", "list box", ...) and map to the widget classes below.

#include "platform/widgets3d.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QString>
#include <QTest>

namespace tallomo::test {

// Empty when the control matches; otherwise what is wrong with it.
inline QString controlMismatch(const QWidget* window, const QString& name, const QString& kind,
                               const QString& caption) {
    const auto* w = window->findChild<QWidget*>(name);
    if (!w)
        return name + QStringLiteral(": missing");
    const auto wrongKind = [&] { return name + QStringLiteral(": not a ") + kind; };
    QString shown;
    if (kind == QLatin1String("3-D frame")) {
        const auto* frame = qobject_cast<const Frame3D*>(w);
        if (!frame)
            return wrongKind();
        shown = frame->title();
    } else if (kind == QLatin1String("3-D panel")) {
        const auto* panel = qobject_cast<const Panel3D*>(w);
        if (!panel)
            return wrongKind();
        shown = panel->text();
    } else if (kind == QLatin1String("label")) {
        const auto* label = qobject_cast<const QLabel*>(w);
        if (!label || qobject_cast<const Panel3D*>(w))
            return wrongKind();
        shown = label->text();
    } else if (kind == QLatin1String("3-D push button") ||
               kind == QLatin1String("3-D push button with picture")) {
        const auto* button = qobject_cast<const PictureButton*>(w);
        if (!button || button->icon().isNull() != (kind == QLatin1String("3-D push button")))
            return wrongKind();
        shown = button->text();
    } else if (kind == QLatin1String("3-D check box")) {
        const auto* box = qobject_cast<const Check3D*>(w);
        if (!box)
            return wrongKind();
        shown = box->text();
    } else if (kind == QLatin1String("text box")) {
        const auto* box = qobject_cast<const QLineEdit*>(w);
        if (!box)
            return wrongKind();
        shown = box->text();
    } else if (kind == QLatin1String("list box")) {
        if (!qobject_cast<const QListWidget*>(w))
            return wrongKind();
    } else if (kind == QLatin1String("drop-down list")) {
        const auto* combo = qobject_cast<const QComboBox*>(w);
        if (!combo || combo->isEditable())
            return wrongKind();
    } else if (kind == QLatin1String("horizontal scroll bar")) {
        const auto* bar = qobject_cast<const QScrollBar*>(w);
        if (!bar || bar->orientation() != Qt::Horizontal)
            return wrongKind();
    } else if (kind == QLatin1String("spin button")) {
        if (!qobject_cast<const SpinButton*>(w))
            return wrongKind();
    } else {
        return kind + QStringLiteral(": unknown kind");
    }
    if (shown != caption)
        return QStringLiteral("%1: shows \"%2\" instead of \"%3\"").arg(name, shown, caption);
    return {};
}

// The three columns of a control table.
inline void controlTableColumns() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
}

// One row, named after the control.
inline void controlRow(const QString& name, const char* kind, const QString& caption = {}) {
    QTest::newRow(qPrintable(name)) << name << QString::fromLatin1(kind) << caption;
}

// The buttons every dialog that edits a list through a name box has.
inline void nameListButtonRows() {
    controlRow("cmdAdd", "3-D push button", "Add");
    controlRow("cmdEdit", "3-D push button", "Edit");
    controlRow("cmdDelete", "3-D push button", "Delete");
    controlRow("cmdOK", "3-D push button with picture", "OK");
    controlRow("cmdCancel", "3-D push button with picture", "Cancel");
}

// Empty when no two visible controls placed side by side on one parent cover
// each other and every control lies inside its parent; otherwise the first
// pair that overlaps, or the control that sticks out.
inline QString overlappingControls(const QWidget* window) {
    // The window's own controls: those on the window itself or on its frames.
    QList<const QWidget*> all;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        const QWidget* parent = w->parentWidget();
        if (!w->objectName().isEmpty() && w->isVisible() &&
            (parent == window || qobject_cast<const Frame3D*>(parent)))
            all << w;
    }
    for (const QWidget* a : all) {
        if (!a->parentWidget()->rect().contains(a->geometry()))
            return a->objectName() + QStringLiteral(": outside ") + a->parentWidget()->objectName();
        for (const QWidget* b : all) {
            if (b->parentWidget() != a->parentWidget() || a->objectName() >= b->objectName())
                continue;
            if (a->geometry().intersects(b->geometry()))
                return a->objectName() + QStringLiteral(" overlaps ") + b->objectName();
        }
    }
    return {};
}

// Checks the current row of the table against `window`.
inline void checkControlRow(const QWidget* window) {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QCOMPARE(controlMismatch(window, name, kind, caption), QString());
}

} // namespace tallomo::test
