#pragma once

// The about window's fixed texts, kept in one resource file (about/about.json).

#include <QString>

namespace tallomo {

struct AboutTexts {
    QString credits;     // three lines
    QString description; // one paragraph
    QString maker;
    QString postal;
    QString city;
    QString phone;
    QString email;
};

// The contact lines say where the user can look: "{manual}" in them becomes
// the folder of the installed manual, "{project}" the folder of Tallomo's
// source (with its README), as this build knows them.
const AboutTexts& aboutTexts();
QString contactLine(const QString& text);
// The folder holding the manual that Help opens; empty when there is none.
QString manualFolder();
// The source folder this build came from; for a build that names no source
// folder (a package) or whose source is gone, the package's documentation
// folder beside the program; empty when there is neither.
QString projectFolder();
// The documentation folder of a package installed with its program in
// `programDir` (PREFIX/bin: PREFIX/share/doc/tallomo, with the copyright
// file); empty when there is none.
QString packageDocFolder(const QString& programDir);

} // namespace tallomo
