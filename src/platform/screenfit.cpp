#include "screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace tallomo {

namespace {

const char* const FittedProperty = "tallomoFitted";

// What the window manager adds around a window: caption bar and borders.
// The exact figure is not known before the window is mapped; this is a
// generous one.
constexpr int DecorationWidth = 8;
constexpr int DecorationHeight = 32;

QSize roomFor(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return screen->availableGeometry().size() - QSize(DecorationWidth, DecorationHeight);
}

// The size to show of `full` in `room`, with space for the scroll bars that
// the cut-off directions need.
QSize shownSize(QSize full, const QSize& room, int bar) {
    QSize shown = full;
    if (shown.height() > room.height()) {
        shown.setHeight(room.height());
        shown.rwidth() += bar;
    }
    if (shown.width() > room.width()) {
        shown.setWidth(room.width());
        shown.setHeight(std::min(shown.height() + bar, room.height()));
    }
    return shown;
}

QScrollArea* scrollArea(QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("scrollFit"));
    area->setFrameShape(QFrame::NoFrame);
    area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return area;
}

// A window of fixed size whose controls sit at their own places: they move,
// places kept, onto one page inside a scrolling area.
void scrollFixedWindow(QWidget* window, const QSize& room, int bar) {
    const QSize full = window->size();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("scrollFitPage"));
    page->setFixedSize(full);
    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const QRect place = child->geometry();
        const bool hidden = child->isHidden();
        child->setParent(page);
        child->setGeometry(place);
        child->setHidden(hidden);
    }
    QScrollArea* area = scrollArea(window);
    area->setWidget(page);
    const QSize shown = shownSize(full, room, bar);
    area->setGeometry(QRect(QPoint(0, 0), shown));
    area->show(); // made while the window is being shown: it shows with it only when told
    window->setFixedSize(shown);
}

// The main window: its central widget scrolls under the menu bar.
void scrollMainWindow(QMainWindow* window, const QSize& room, int bar) {
    const QSize full = window->size();
    QWidget* central = window->takeCentralWidget();
    if (!central)
        return;
    QScrollArea* area = scrollArea(window);
    area->setWidget(central);
    window->setCentralWidget(area);
    window->setFixedSize(shownSize(full, room, bar));
}

// A laid-out window: its layout goes onto a page that resizes with the area.
void scrollLaidOutWindow(QWidget* window, const QSize& room, int bar) {
    const QSize full = window->size().expandedTo(window->minimumSizeHint());
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("scrollFitPage"));
    page->setLayout(window->layout()); // takes the layout and the widgets it holds
    QScrollArea* area = scrollArea(window);
    area->setWidgetResizable(true);
    area->setWidget(page);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
    area->show();
    window->setMinimumSize(0, 0);
    window->resize(shownSize(full, room, bar));
}

// Brings a window that now fits back inside the free area.
void keepInside(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    QPoint at = window->pos();
    at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() - window->width())));
    at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() - window->height())));
    window->move(at);
}

class ScreenFitter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog))
                fitToScreen(widget);
        }
        return false;
    }
};

} // namespace

void fitToScreen(QWidget* window) {
    if (!window || window->property(FittedProperty).toBool())
        return;
    window->setProperty(FittedProperty, true);
    const QSize room = roomFor(window);
    if (room.isEmpty())
        return;
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    const QSize needed = window->layout() && !qobject_cast<QMainWindow*>(window)
                             ? window->minimumSizeHint()
                             : window->size();
    if (needed.width() <= room.width() && needed.height() <= room.height()) {
        // Laid out, it shrinks to what fits by itself.
        if (window->width() > room.width() || window->height() > room.height())
            window->resize(window->size().boundedTo(room));
        return;
    }
    if (auto* main = qobject_cast<QMainWindow*>(window))
        scrollMainWindow(main, room, bar);
    else if (window->layout())
        scrollLaidOutWindow(window, room, bar);
    else
        scrollFixedWindow(window, room, bar);
    keepInside(window);
}

void keepWindowsOnScreen(QApplication& app) {
    static ScreenFitter* fitter = nullptr;
    if (fitter)
        return;
    fitter = new ScreenFitter(&app);
    app.installEventFilter(fitter);
}

} // namespace tallomo
