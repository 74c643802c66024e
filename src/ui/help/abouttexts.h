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

const AboutTexts& aboutTexts();

} // namespace tallomo
