/*
 * Derives a control's accessible name from its label's text, once per call.
 */
#include "accessiblenames.h"

#include <QLabel>
#include <QRegularExpression>
#include <QString>
#include <QWidget>

namespace tallomo {

QString spokenCaption(const QString& caption) {
    QString words = caption;
    // Matches pairs, so "R&&D" keeps one ampersand: "R&D".
    words.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
    // Trailing blanks would hide the colon from the loop below.
    words = words.simplified();
    while (words.endsWith(QLatin1Char(':')))
        words.chop(1);
    return words.trimmed();
}

void nameByCaption(QWidget* control, QLabel* caption) {
    caption->setBuddy(control);
    control->setAccessibleName(spokenCaption(caption->text()));
}

} // namespace tallomo
