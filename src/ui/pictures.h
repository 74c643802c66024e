#pragma once

// Tallomo's own pictures, compiled in as Qt resources.

#include <QIcon>
#include <QPixmap>
#include <QString>

class QWidget;

namespace tallomo {

// Makes the compiled-in resources available (safe to call more than once).
void initResources();

// The resource path of a picture: picturePath("icons/exit.svg").
QString picturePath(const QString& name);
QIcon pictureIcon(const QString& name);
// The picture drawn at `size` device-independent pixels, sharp on the widget's screen.
QPixmap picturePixmap(const QString& name, const QSize& size, const QWidget* forWidget = nullptr);

} // namespace tallomo
