/*
 * Shows the backups of the pool folder, previews what restoring the chosen one would change, and
 * restores it after a question. fill() reads the backups into backups_ and makes one row for each,
 * in the same order, so a row number is also an index into backups_. followSelection() plans the
 * restore for the chosen row and enables Restore only when the plan has files to write and the
 * folder is writable. onRestore() hands the backup's name to the pool editor and then fills the
 * list again.
 */
#include "restorewindow.h"

#include "core/pooleditor.h"
#include "core/poolfolder.h"
#include "core/undochanges.h"
#include "editmenu.h"
#include "listparts.h"
#include "platform/busycursor.h"
#include "platform/messageservice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tallomo {

namespace {

// fill() greys a row by looping from the first column to the last, so a new column belongs between
// these two.
enum Column { DateColumn, ActionColumn, FilesColumn };

QString dateText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// What a backup is called in the questions: its date and its action.
QString backupTitle(const BackupEntry& entry) {
    // Both values go into one arg() call, so a percent sign in the action's text is not taken for
    // a place to fill. The title starts in lower case because it stands inside a sentence.
    return entry.action.isEmpty()
               ? QStringLiteral("the backup of %1").arg(dateText(entry.time))
               : QStringLiteral("the backup of %1 (%2)").arg(dateText(entry.time), entry.action);
}

} // namespace

RestoreWindow::RestoreWindow(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , context_(context) {
    setObjectName(QStringLiteral("RestoreBackup"));
    setWindowTitle(QStringLiteral("Restore from Backup"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    lstBackups = makeRowList(
        this, QStringLiteral("lstBackups"),
        {QStringLiteral("Date"), QStringLiteral("Action"), QStringLiteral("Files")}, ActionColumn);
    lstBackups->setAccessibleName(QStringLiteral("Backups"));
    // The stretch factors 3 and 1 give the list three times the spare height of the text below it.
    layout->addWidget(lstBackups, 3);
    lblEffects = new QLabel(this);
    lblEffects->setObjectName(QStringLiteral("lblEffects"));
    lblEffects->setWordWrap(true);
    lblEffects->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblEffects->setMinimumHeight(90);
    layout->addWidget(lblEffects, 1);

    auto* buttons = new QHBoxLayout;
    cmdRestore = makeButton(this, QStringLiteral("cmdRestore"), QStringLiteral("&Restore"));
    cmdClose = makeButton(this, QStringLiteral("cmdClose"), QStringLiteral("Close"));
    buttons->addStretch();
    buttons->addWidget(cmdRestore);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    resize(760, 420);

    connect(cmdRestore, &QPushButton::clicked, this, &RestoreWindow::onRestore);
    connect(cmdClose, &QPushButton::clicked, this, &RestoreWindow::onClose);
    connect(lstBackups, &QTreeWidget::currentItemChanged, this, &RestoreWindow::followSelection);
    fill();
}

// Reads the folder again on each call, so a backup made by the restore itself appears in the list.
void RestoreWindow::fill() {
    {
        // The inner block ends the busy cursor as soon as the folder has been read.
        const BusyCursor busy(this);
        PoolFolder* folder = poolFolderOf(context_);
        backups_ = folder ? listBackups(folder->fs(), folder->dir()) : QVector<BackupEntry>();
    }
    // clear() and setCurrentItem() would otherwise signal a new current row and plan a restore in
    // the middle of the rebuild. The blocker lasts to the end of the method, so followSelection()
    // is called directly once the rows are complete.
    const QSignalBlocker quiet(lstBackups);
    lstBackups->clear();
    for (const BackupEntry& entry : backups_) {
        auto* item = new QTreeWidgetItem(lstBackups);
        item->setText(DateColumn, dateText(entry.time));
        if (entry.restorable()) {
            item->setText(ActionColumn, entry.action);
        } else {
            // A folder of an earlier Tallomo is whole, only without a record.
            const bool earlier = entry.kind.isEmpty() && entry.action.isEmpty();
            // The row names the action when the backup has one, else the problem: a backup with
            // neither kind nor action reads "No record: " and its problem.
            item->setText(ActionColumn,
                          (earlier ? QStringLiteral("No record: ") : QStringLiteral("Damaged: ")) +
                              (entry.action.isEmpty() ? entry.problem : entry.action));
            for (int c = DateColumn; c <= FilesColumn; ++c)
                item->setForeground(c, palette().brush(QPalette::Disabled, QPalette::Text));
        }
        item->setText(FilesColumn, backupFilesText(entry.files));
    }
    lstBackups->resizeColumnToContents(DateColumn);
    lstBackups->resizeColumnToContents(FilesColumn);
    if (!backups_.isEmpty())
        lstBackups->setCurrentItem(lstBackups->topLevelItem(0));
    followSelection();
}

// The pointer leads into backups_ and is valid only until the next fill(). With no current item
// the row is -1 and the result is null. Sorting the list would break the match between rows and
// entries.
const BackupEntry* RestoreWindow::chosen() const {
    const int row = lstBackups->indexOfTopLevelItem(lstBackups->currentItem());
    return row >= 0 && row < backups_.size() ? &backups_.at(row) : nullptr;
}

void RestoreWindow::followSelection() {
    const BackupEntry* entry = chosen();
    // Restore starts off, so each early return below leaves it off.
    cmdRestore->setEnabled(false);
    if (!entry) {
        lblEffects->setText(backups_.isEmpty()
                                ? QStringLiteral("There are no backups in the pool's Backups "
                                                 "folder yet.")
                                : QString());
        return;
    }
    if (!entry->restorable()) {
        lblEffects->setText(QStringLiteral("This backup cannot be restored. ") + entry->problem);
        return;
    }
    // Entries exist only when fill() found a folder, so the folder is used here without a null
    // test. The plan is made for the pool as it is now and is not kept.
    const RestorePlan plan = planRestore(*poolFolderOf(context_), context_.pool, entry->name);
    if (!plan) {
        lblEffects->setText(QStringLiteral("This backup cannot be restored. ") + plan.problem);
        return;
    }
    lblEffects->setText(QStringLiteral("Restoring it changes:\n") +
                        plan.effects.join(QLatin1Char('\n')));
    // A backup equal to the present files gives a plan without files, and a read-only folder takes
    // none; the effects are shown in both cases.
    cmdRestore->setEnabled(!plan.files.isEmpty() && !poolFolderOf(context_)->readOnly());
}

void RestoreWindow::onRestore() {
    const BackupEntry* entry = chosen();
    if (!entry || !poolFolderOf(context_))
        return;
    // The title is built before the restore and used again in the closing message.
    const QString title = backupTitle(*entry);
    if (!context_.messages.question(QStringLiteral("Restore %1? The files it replaces are backed "
                                                   "up first, and Edit > Undo takes it back.")
                                        .arg(title)))
        return;
    ChangeOutcome outcome;
    {
        const BusyCursor busy(this);
        // Only the name is passed; the plan shown in the window plays no part in the restore.
        outcome = context_.changes->restoreBackup(entry->name);
    }
    if (!outcome) {
        context_.messages.exclamation(outcome.message);
    } else {
        // The title now opens the sentence, so "the backup of" becomes "The backup of".
        const QString restored = title.at(0).toUpper() + title.mid(1);
        context_.messages.information(QStringLiteral("%1 is restored.").arg(restored));
    }
    // This replaces backups_, so entry must not be used after it. It runs after a failure too.
    fill();
}

void RestoreWindow::onClose() {
    accept();
}

void showRestoreWindow(AppContext& context, QWidget* parent) {
    RestoreWindow window(context, parent);
    window.exec();
}

} // namespace tallomo
