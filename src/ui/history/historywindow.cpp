/*
 * Lists the stored changes of the run and lets the user undo a chosen one or redo. The list is a
 * snapshot of the change history: fill() rebuilds it whenever the history signals a change, so the
 * handlers only start an undo or redo and never edit rows themselves. Each row carries its index
 * on the undo stack, which followSelection() reads to enable the buttons and onUndo() passes on.
 * Indices shift with each change, so they hold only until the next fill().
 */
#include "historywindow.h"

#include "core/pooleditor.h"
#include "core/poolfolder.h"
#include "editmenu.h"
#include "listparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tallomo {

namespace {

// The order is that of the heads given to makeRowList(), and fill() loops from the first to the
// last, so a new column has to be added in both places.
enum Column { TimeColumn, ActionColumn, DetailsColumn, StateColumn };

// Where a row's change is: its index on the undo stack, or -1 when undone.
constexpr int IndexRole = Qt::UserRole;

} // namespace

HistoryWindow::HistoryWindow(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , context_(context) {
    setObjectName(QStringLiteral("ChangeHistory"));
    setWindowTitle(QStringLiteral("History"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    lstHistory = makeRowList(this, QStringLiteral("lstHistory"),
                             {QStringLiteral("Time"), QStringLiteral("Action"),
                              QStringLiteral("What changed"), QStringLiteral("State")},
                             DetailsColumn);
    lstHistory->setAccessibleName(QStringLiteral("Changes stored"));
    layout->addWidget(lstHistory);
    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    layout->addWidget(lblHint);

    auto* buttons = new QHBoxLayout;
    cmdUndo = makeButton(this, QStringLiteral("cmdUndo"), QStringLiteral("&Undo"));
    cmdRedo = makeButton(this, QStringLiteral("cmdRedo"), QStringLiteral("&Redo"));
    cmdClose = makeButton(this, QStringLiteral("cmdClose"), QStringLiteral("Close"));
    buttons->addWidget(cmdUndo);
    buttons->addWidget(cmdRedo);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    resize(760, 360);

    connect(cmdUndo, &QPushButton::clicked, this, &HistoryWindow::onUndo);
    connect(cmdRedo, &QPushButton::clicked, this, &HistoryWindow::onRedo);
    connect(cmdClose, &QPushButton::clicked, this, &HistoryWindow::onClose);
    connect(lstHistory, &QTreeWidget::currentItemChanged, this, &HistoryWindow::followSelection);
    // An undo or redo from here changes the history, and this signal is what brings the list up to
    // date afterwards.
    if (ChangeHistory* history = historyOf(context_))
        connect(history, &ChangeHistory::historyChanged, this, &HistoryWindow::fill);
    fill();
}

void HistoryWindow::fill() {
    lstHistory->clear();
    const ChangeHistory* history = historyOf(context_);
    if (!history)
        return;
    // Both stacks go through this one function; the sign of the index alone decides the state
    // text, the greying and whether Undo is offered.
    const auto add = [this](const StoredChange& change, int index) {
        auto* item = new QTreeWidgetItem(lstHistory);
        item->setText(TimeColumn, change.time.toString(QStringLiteral("hh:mm:ss")));
        item->setText(ActionColumn, change.label.action);
        item->setText(DetailsColumn, change.label.details);
        item->setText(StateColumn,
                      index >= 0 ? QStringLiteral("In effect") : QStringLiteral("Undone"));
        item->setData(TimeColumn, IndexRole, index);
        if (index < 0)
            item->setForeground(ActionColumn, palette().brush(QPalette::Disabled, QPalette::Text));
    };
    // With two changes in effect and one undone, the rows carry 0, 1 and -1.
    for (int i = 0; i < history->undoable().size(); ++i)
        add(history->undoable().at(i), i);
    for (const StoredChange& change : history->redoable())
        add(change, -1);
    for (int c = TimeColumn; c <= StateColumn; ++c) {
        if (c != DetailsColumn)
            lstHistory->resizeColumnToContents(c);
    }
    // The selection goes back to the first row after each rebuild. When no change is in effect,
    // that row is an undone one and Undo stays off.
    if (lstHistory->topLevelItemCount() > 0)
        lstHistory->setCurrentItem(lstHistory->topLevelItem(0));
    // Called by hand because an empty list has no current item to signal, and the buttons and hint
    // still have to be set.
    followSelection();
}

int HistoryWindow::chosenIndex() const {
    const QTreeWidgetItem* item = lstHistory->currentItem();
    return item ? item->data(TimeColumn, IndexRole).toInt() : -1;
}

// Undo depends on the chosen row, Redo only on whether something is undone: it takes no index, so
// choosing an undone row does not choose what Redo puts back.
void HistoryWindow::followSelection() {
    const ChangeHistory* history = historyOf(context_);
    cmdUndo->setEnabled(chosenIndex() >= 0);
    cmdRedo->setEnabled(history && !history->redoable().isEmpty());
    if (!history || lstHistory->topLevelItemCount() == 0)
        lblHint->setText(QStringLiteral("Nothing has been stored since Tallomo started."));
    else if (!history->undoable().isEmpty())
        lblHint->setText(QStringLiteral("Undo takes back the chosen change; a later change that "
                                        "depends on it has to be undone first."));
    else
        lblHint->setText(QStringLiteral("Every change is undone; Redo puts them back."));
}

// The index is tested again because -1 stands both for no row and for an undone change.
void HistoryWindow::onUndo() {
    const int index = chosenIndex();
    if (index >= 0)
        undoFromWindow(context_, index);
}

void HistoryWindow::onRedo() {
    redoFromWindow(context_);
}

void HistoryWindow::onClose() {
    accept();
}

void showHistoryWindow(AppContext& context, QWidget* parent) {
    HistoryWindow window(context, parent);
    window.exec();
}

} // namespace tallomo
