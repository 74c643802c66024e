#include "appstyle.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

namespace tallomo {

void applyAppStyle(QApplication& app) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8);
    app.setFont(font);
}

} // namespace tallomo
