#pragma once

// Edit > History…: every change this run stored, newest first, with its
// time and what it changed; the ones undone below them. Undo takes back the
// chosen change (refused, with the reason, while a later change depends on
// it); Redo puts back the last one undone.

#include "ui/appcontext.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tallomo {

class HistoryWindow final : public QDialog {
    Q_OBJECT
public:
    explicit HistoryWindow(AppContext& context, QWidget* parent = nullptr);

    void onUndo();
    void onRedo();
    void onClose();

    QTreeWidget* lstHistory = nullptr;
    QLabel* lblHint = nullptr;
    QPushButton* cmdUndo = nullptr;
    QPushButton* cmdRedo = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void fill();
    void followSelection();
    // The chosen row's place on the undo stack, -1 for an undone change.
    int chosenIndex() const;

    AppContext& context_;
};

// Opens the history window, modal.
void showHistoryWindow(AppContext& context, QWidget* parent);

} // namespace tallomo
