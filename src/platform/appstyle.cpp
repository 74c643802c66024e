#include "appstyle.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

namespace tallomo {

void applyAppStyle(QApplication& app) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    // 8 points at the screen's logical DPI: the size the windows' twips
    // geometry is drawn for. The widest captions ("Schedule" on a 750-twip
    // button, the standings' speed column) fit with a pixel or two to spare;
    // tst_captions opens every window and checks each caption.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8);
    app.setFont(font);
}

} // namespace tallomo
