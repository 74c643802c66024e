#pragma once

// The main window's File menu: Export… and Open Pool Folder.

#include "ui/appcontext.h"

class QMenu;
class QMenuBar;
class QWidget;

namespace tallomo {

// Adds the File menu to the bar; `window` parents the dialogs it opens.
QMenu* addFileMenu(QMenuBar* bar, AppContext& context, QWidget* window);

// Opens the pool's folder in the desktop's file manager, or says why not.
void openPoolFolder(AppContext& context);

} // namespace tallomo
