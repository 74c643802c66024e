#pragma once

// How the main window opens every other window. Each function creates its
// window, shows it (modal ones return when it closes; modeless ones return at
// once) and lets it be destroyed when it closes.

#include "ui/appcontext.h"

#include <QString>

class QWidget;

namespace tallomo {

// What the entry window edits: a member's predictions or the race results.
enum class EntryMode { Predictions, Results };

void showMembersDialog(AppContext& context, QWidget* parent);     // modal
void showPoolProfileDialog(AppContext& context, QWidget* parent); // modal
// Titled "Member Predictions" or "Race Results" by its mode. Modal.
void showEntryWindow(AppContext& context, QWidget* parent, EntryMode mode);
void showScheduleDialog(AppContext& context, QWidget* parent);  // modeless
void showDriversDialog(AppContext& context, QWidget* parent);   // modeless
void showPrintDialog(AppContext& context, QWidget* parent);     // modal
void showStandingsWindow(AppContext& context, QWidget* parent); // modal
// Asks for a file of picks, then shows its rows; modal.
void showImportPicksDialog(AppContext& context, QWidget* parent);

} // namespace tallomo
