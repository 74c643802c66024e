#include "abouttexts.h"

#include "ui/main/pictures.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace tallomo {

const AboutTexts& aboutTexts() {
    static const AboutTexts texts = [] {
        initResources();
        AboutTexts t;
        QFile file(picturePath(QStringLiteral("about/about.json")));
        if (!file.open(QIODevice::ReadOnly))
            return t;
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        t.credits = o.value(QStringLiteral("credits")).toString();
        t.description = o.value(QStringLiteral("description")).toString();
        t.maker = o.value(QStringLiteral("maker")).toString();
        t.postal = o.value(QStringLiteral("postal")).toString();
        t.city = o.value(QStringLiteral("city")).toString();
        t.phone = o.value(QStringLiteral("phone")).toString();
        t.email = o.value(QStringLiteral("email")).toString();
        return t;
    }();
    return texts;
}

} // namespace tallomo
