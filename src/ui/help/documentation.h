#pragma once

// The documentation command: opens talsc.wri of the working directory, when
// there is one, in the desktop's document viewer without waiting for it;
// otherwise the user manual installed with Tallomo in the help window, which
// needs no program outside Tallomo.

#include "ui/appcontext.h"

#include <QString>

class QWidget;

namespace tallomo {

inline const QString DocumentationFileName = QStringLiteral("talsc.wri");

// Where the installed manual is: next to the executable in ../share/tallomo/,
// else the source tree's docs/. Empty when neither holds it.
QString installedManual();
// The manual installed for a program in `programDir` (its ../share/tallomo/); empty when absent.
QString manualNextTo(const QString& programDir);
// The file the command opens for a pool in `dir`; empty when there is none.
QString documentationFile(const QString& dir);
// Shows the documentation; a missing manual or a viewer that cannot start is
// a message. The help window opens over `parent`.
void viewDocumentation(AppContext& context, QWidget* parent = nullptr);

} // namespace tallomo
