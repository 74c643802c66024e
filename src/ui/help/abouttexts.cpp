/*
 * Loads the credits, maker and contact texts from a JSON file and fills in where the manual and
 * the project's files lie on this machine. aboutTexts reads the file on its first call and keeps
 * the result; the four contact lines pass through contactLine, which looks up both folders.
 */
#include "abouttexts.h"

#include "documentation.h"
#include "ui/pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace tallomo {

namespace {

// A folder as the user types it: the home folder as "~".
QString shownFolder(const QString& folder) {
    const QString home = QDir::homePath();
    if (folder == home)
        return QStringLiteral("~");
    // The slash keeps out a folder that merely begins alike: with the home folder /home/ann,
    // /home/ann/docs becomes ~/docs, but /home/anna stays whole.
    if (folder.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + folder.mid(home.size());
    return QDir::toNativeSeparators(folder);
}

} // namespace

QString manualFolder() {
    const QString manual = installedManual();
    return manual.isEmpty() ? QString() : QFileInfo(manual).absolutePath();
}

QString projectFolder() {
#ifdef TALLOMO_SOURCE_DOCS_DIR
    // A source tree present on this machine wins over the installed package. The canonical path
    // resolves the "..".
    const QFileInfo source(QStringLiteral(TALLOMO_SOURCE_DOCS_DIR "/.."));
    if (source.isDir())
        return source.canonicalFilePath();
#endif
    return packageDocFolder(QCoreApplication::applicationDirPath());
}

QString packageDocFolder(const QString& programDir) {
    const QFileInfo copyright(
        QDir(programDir).filePath(QStringLiteral("../share/doc/tallomo/copyright")));
    return copyright.isFile() ? copyright.canonicalPath() : QString();
}

QString contactLine(const QString& text) {
    QString line = text;
    const QString manual = manualFolder();
    line.replace(QStringLiteral("{manual}"),
                 manual.isEmpty() ? QStringLiteral("not installed") : shownFolder(manual));
    const QString project = projectFolder();
    line.replace(QStringLiteral("{project}"), project.isEmpty()
                                                  ? QStringLiteral("README.md of the source")
                                                  : shownFolder(project));
    return line;
}

const AboutTexts& aboutTexts() {
    // Built once, so a file that cannot be opened leaves the texts empty for the whole run. The
    // folder lookup asks for the program's own folder, so the first call must come after the
    // application object is created.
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
        t.postal = contactLine(o.value(QStringLiteral("postal")).toString());
        t.city = contactLine(o.value(QStringLiteral("city")).toString());
        t.phone = contactLine(o.value(QStringLiteral("phone")).toString());
        t.email = contactLine(o.value(QStringLiteral("email")).toString());
        return t;
    }();
    return texts;
}

} // namespace tallomo
