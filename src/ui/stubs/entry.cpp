// Placeholder until this window exists: the command does nothing.
#include "ui/windows.h"

void tallomo::showEntryWindow(AppContext&, QWidget*, const QString&) {}
