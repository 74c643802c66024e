#pragma once

// How the main window opens every other window. Each function creates its
// window, shows it (modal ones return when it closes; modeless ones return at
// once) and lets it be destroyed when it closes.

#include "ui/appcontext.h"

#include <QString>

class QWidget;

namespace tallomo {

void showMembersDialog(AppContext& context, QWidget* parent);     // modal
void showPoolProfileDialog(AppContext& context, QWidget* parent); // modal
// EntryMode is set before; title is "Member Predictions" or "Race Results". Modal.
void showEntryWindow(AppContext& context, QWidget* parent, const QString& title);
void showScheduleDialog(AppContext& context, QWidget* parent);  // modeless
void showDriversDialog(AppContext& context, QWidget* parent);   // modeless
void showPrintDialog(AppContext& context, QWidget* parent);     // modal
void showStandingsWindow(AppContext& context, QWidget* parent); // modal
// Asks for a file of picks, then shows its rows; modal.
void showImportPicksDialog(AppContext& context, QWidget* parent);

} // namespace tallomo
