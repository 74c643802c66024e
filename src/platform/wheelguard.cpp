#include "wheelguard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QVariant>
#include <QWheelEvent>

namespace tallomo {

namespace {

const char* const ScrollsProperty = "tallomoWheelScrolls";

// A scroll bar that a scrolling area (a list, a table, a window's scroll fit)
// shows for its own content.
bool scrollsAnArea(const QScrollBar* bar) {
    for (const QWidget* p = bar->parentWidget(); p; p = p->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p))
            return area->verticalScrollBar() == bar || area->horizontalScrollBar() == bar;
        if (p->isWindow())
            break;
    }
    return false;
}

class WheelGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Polish) {
            // A wheel turned over a control with wheel focus would give it the
            // focus first, and so the value: the wheel never brings focus.
            if ((widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus &&
                isWheelValueControl(widget))
                widget->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (event->type() != QEvent::Wheel || !isWheelValueControl(widget) || widget->hasFocus())
            return false;
        // Not for this control: ignored, the wheel goes on to its parents (the
        // scrolling area), as it does past any widget that does not take it.
        event->ignore();
        return true;
    }
};

} // namespace

bool isWheelValueControl(const QWidget* widget) {
    if (!widget)
        return false;
    if (const auto* bar = qobject_cast<const QScrollBar*>(widget))
        return !scrollsAnArea(bar) && !bar->property(ScrollsProperty).toBool();
    return qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget);
}

void letWheelScroll(QWidget* scrollBar) {
    scrollBar->setProperty(ScrollsProperty, true);
}

void guardValuesFromWheel(QApplication& app) {
    static WheelGuard* guard = nullptr;
    if (guard)
        return;
    guard = new WheelGuard(&app);
    app.installEventFilter(guard);
}

} // namespace tallomo
