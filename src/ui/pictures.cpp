/*
 * Draws the program's built-in SVG pictures as icons or pixmaps, registering the resources before
 * first use.
 */
#include "pictures.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

// Stays outside the namespace because Q_INIT_RESOURCE declares a global function and fails to link
// from inside one.
static void initTallomoResources() {
    Q_INIT_RESOURCE(resources);
}

namespace tallomo {

void initResources() {
    static const bool done = [] {
        initTallomoResources();
        return true;
    }();
    Q_UNUSED(done);
}

QString picturePath(const QString& name) {
    return QStringLiteral(":/tallomo/") + name;
}

QIcon pictureIcon(const QString& name) {
    initResources();
    return QIcon(picturePath(name));
}

QPixmap picturePixmap(const QString& name, const QSize& size, const QWidget* forWidget) {
    initResources();
    const qreal ratio = forWidget ? forWidget->devicePixelRatioF() : 1.0;
    // At ratio 1.5, a 24x24 request gets 36x36 pixels, shown as 24x24 once the ratio is set below.
    QPixmap pixmap(size * ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(picturePath(name));
    // An unreadable picture leaves the pixmap transparent at full size.
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace tallomo
