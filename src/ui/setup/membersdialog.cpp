/*
 * Runs the modal window in which the pool's members, their e-mail addresses and the default member
 * are edited as a working copy. Opening fills the name list and the default box from the pool, row
 * for row, and notes what they held; adding, renaming, deleting and clearing then change just the
 * controls, until OK hands the whole list to saveMemberList. Entries carry their stored position
 * and address, so a renamed member stays the same member. The address box edits the entry in
 * addressItem_, a pointer that must be dropped before that entry is destroyed. A store made
 * elsewhere reloads an untouched window but blocks OK in an edited one.
 */
#include "membersdialog.h"

#include "core/addresses.h"
#include "core/pooleditor.h"
#include "core/poolrules.h"
#include "dialogparts.h"
#include "platform/accessiblenames.h"
#include "platform/busycursor.h"
#include "platform/messageservice.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "ui/readonly.h"
#include "ui/windows.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

namespace tallomo {

namespace {

QString quoteRefusal() {
    return QStringLiteral("A member's name cannot contain the double quote character (\").");
}

QString fullRefusal(int limit) {
    return QStringLiteral("The pool is full: it can hold at most %1 members.").arg(limit);
}

// Each entry's e-mail address, beside its origin.
constexpr int AddressRole = OriginRole + 1;

// Picks the singular for exactly 1, so 1 gives "1 member", while 0 and 2 give "0 members" and "2
// members".
QString counted(int count, const char* singular, const char* plural) {
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? singular : plural));
}

} // namespace

MembersDialog::MembersDialog(AppContext& context, QWidget* parent)
    : SetupWindow(context, parent, Qt::Dialog | SetupTitleBar) {
    setObjectName(QStringLiteral("LeagueMembers"));
    setWindowTitle(QStringLiteral("Pool Members"));
    setModal(true);
    sizeWindowTwips(this, 5160, 6180);
    buildControls();

    defmemList->setEditable(false);
    defmemList->setMaxVisibleItems(20);
    nameList->setSelectionMode(QAbstractItemView::SingleSelection);
    nameList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    nameList->setUniformItemSizes(true);
    nameInput->installEventFilter(this);

    connectButtons<MembersDialog>({{cmdAdd, &MembersDialog::onAdd},
                                   {cmdEdit, &MembersDialog::onEdit},
                                   {cmdDelete, &MembersDialog::onDelete},
                                   {cmdClear, &MembersDialog::onClear},
                                   {cmdOK, &MembersDialog::onOk}},
                                  cmdCancel);
    connect(nameList, &QListWidget::itemDoubleClicked, this, &MembersDialog::onEdit);
    connect(nameList, &QListWidget::currentRowChanged, this, &MembersDialog::showSelectedAddress);
    connect(emailInput, &QLineEdit::editingFinished, this, &MembersDialog::takeTypedAddress);
    // Without context_.changes there is no announcer to follow, and onOpen then leaves the
    // addresses unloaded.
    if (context_.changes)
        connect(&context_.changes->announcer(), &PoolAnnouncer::membersChanged, this,
                &MembersDialog::followMembers);

    onOpen();
    markReadOnly(context_, this, {cmdOK});
}

// Boxes read left, top, width, height in twips, relative to the frame. A control that grows must
// still clear its neighbours: the name list ends at 1560 + 2760 = 4320, above the address caption
// at 4440, and the address box ends at 4800 + 345 = 5145, above the count row at 5280.
void MembersDialog::buildControls() {
    frmMembers = placeControl<Frame3D>(this, "frmMembers", {60, 0, 4920, 5760}, QString());
    QWidget* f = frmMembers;
    pnlDefaultCaption = placeControl<Panel3D>(f, "pnlDefaultCaption", {180, 240, 1800, 345},
                                              QStringLiteral("Default Member"));
    defmemList = placeControl<QComboBox>(f, "defmemList", {2100, 240, 2580, 345});
    pnlNameCaption = placeControl<Panel3D>(f, "pnlNameCaption", {180, 720, 4500, 330},
                                           QStringLiteral("Name Of League Member"));
    nameInput = placeControl<QLineEdit>(f, "nameInput", {180, 1080, 4500, 345});
    nameList = placeControl<QListWidget>(f, "nameList", {180, 1560, 3300, 2760});
    nameByCaption(defmemList, pnlDefaultCaption);
    nameByCaption(nameInput, pnlNameCaption);
    nameList->setAccessibleName(QStringLiteral("League members"));
    // The selected member's address, below the list and beside the buttons.
    emailLabel = placeControl<Panel3D>(f, "emailLabel", {180, 4440, 3300, 330},
                                       QStringLiteral("E-mail Of Selected Member"));
    emailInput = placeControl<QLineEdit>(f, "emailInput", {180, 4800, 3300, 345});
    nameByCaption(emailInput, emailLabel);
    // The count row sits below the list and the button column, clear of both.
    pnlCountCaption = placeControl<Panel3D>(f, "pnlCountCaption", {180, 5280, 2700, 360},
                                            QStringLiteral("Number Of League Members"));
    nolmPanel = placeControl<Panel3D>(f, "nolmPanel", {3000, 5280, 1680, 360}, QString());
    nolmPanel->setBevel(Panel3D::Bevel::Inset);
    placeButtons(f, {
                        {&cmdAdd, "cmdAdd", "Add", {3600, 1560, 1080, 420}},
                        {&cmdEdit, "cmdEdit", "Edit", {3600, 2040, 1080, 420}},
                        {&cmdDelete, "cmdDelete", "Delete", {3600, 2520, 1080, 420}},
                        {&cmdClear, "cmdClear", "Clear", {3600, 3000, 1080, 420}},
                        {&cmdOK, "cmdOK", "OK", {3600, 3540, 1080, 660}, QStyle::SP_DialogOkButton},
                        {&cmdCancel,
                         "cmdCancel",
                         "Cancel",
                         {3600, 4260, 1080, 660},
                         QStyle::SP_DialogCancelButton},
                    });
}

// Expects both lists to be empty: member m has to land in row m, because its address is set
// through item(m) and the default member is chosen by the same number. followMembers therefore
// clears the lists before calling this again.
void MembersDialog::onOpen() {
    BusyCursor busy(this);
    const PoolData& pool = context_.pool;
    MemberAddresses addresses;
    if (context_.changes)
        loadAddresses(context_.changes->folder().fs(), context_.changes->folder().dir(), addresses);
    if (pool.MemberCount > 0 && pool.MemberCount <= memberLimit()) {
        for (int m = 0; m < pool.MemberCount; ++m) {
            appendEntry(pool.MemberName[static_cast<size_t>(m)], m);
            nameList->item(m)->setData(AddressRole, addresses.addressOf(pool, m));
        }
        // A stored default outside the list shows as no choice at all, -1, instead of pointing at
        // some other member.
        const bool valid = pool.DefaultMember >= 0 && pool.DefaultMember < pool.MemberCount;
        defmemList->setCurrentIndex(valid ? pool.DefaultMember : -1);
    }
    pendingEdit_ = -1;
    cleared_ = false;
    // These notes are what changed() compares with, so they are taken after both lists are filled;
    // taken earlier, a window just opened would already count as edited.
    namesAtOpen_ = listTexts(nameList);
    defaultAtOpen_ = defmemList->currentIndex();
    addressesAtOpen_ = addressTexts();
    showSelectedAddress();
    showCount();
    updateAddEnabled();
    nameInput->setFocus();
}

void MembersDialog::followMembers() {
    // The window's own save must not count as a store made elsewhere: the notes from opening are
    // still the old ones then, so changed() would be true and OK would be blocked.
    if (announcesOwnChange(context_, this))
        return;
    if (changed()) {
        storedElsewhere_ = QTime::currentTime();
        return;
    }
    // Clearing the list destroys its entries. With the pointer still set, the showSelectedAddress
    // call in onOpen would make takeTypedAddress read a destroyed entry.
    addressItem_ = nullptr;
    nameList->clear();
    defmemList->clear();
    onOpen();
}

QStringList MembersDialog::addressTexts() const {
    QStringList texts;
    for (int row = 0; row < entryCount(); ++row)
        texts << nameList->item(row)->data(AddressRole).toString();
    return texts;
}

void MembersDialog::showSelectedAddress() {
    // What was typed for the member selected before stays with that member.
    takeTypedAddress();
    addressItem_ = nameList->currentItem();
    emailInput->setEnabled(addressItem_ != nullptr);
    emailInput->setText(addressItem_ ? addressItem_->data(AddressRole).toString() : QString());
}

// Moves the box's text, trimmed, onto the entry it belongs to. False means the address was
// refused: the entry keeps its former address and onOk stops. Text equal to what the entry holds
// passes without a check, so an untouched address is never refused here.
bool MembersDialog::takeTypedAddress() {
    if (!addressItem_)
        return true;
    const QString typed = emailInput->text().trimmed();
    QListWidgetItem* item = addressItem_;
    if (typed == item->data(AddressRole).toString())
        return true;
    if (const QString problem = addressProblem(typed); !problem.isEmpty()) {
        context_.messages.refuse(problem);
        emailInput->setFocus();
        return false;
    }
    item->setData(AddressRole, typed);
    emailInput->setText(typed);
    return true;
}

int MembersDialog::entryCount() const {
    return nameList->count();
}

// Keeps the pool's own limit within 0 and MaxMembers: a negative limit counts as 0, and one above
// MaxMembers as MaxMembers.
int MembersDialog::memberLimit() const {
    return std::clamp<int>(context_.pool.MemberLimit, 0, MaxMembers);
}

// The range check keeps a row number that no longer exists from being used as an index into the
// two lists.
bool MembersDialog::editPending() const {
    return pendingEdit_ >= 0 && pendingEdit_ < entryCount();
}

void MembersDialog::showCount() {
    nolmPanel->setText(QString::number(entryCount()));
}

// A full pool takes no new member, but a pending edit may still rename one.
void MembersDialog::updateAddEnabled() {
    cmdAdd->setEnabled(entryCount() < memberLimit() || editPending());
}

// Adds the name to both lists at once, so that a row number means the same member in each;
// renaming and deleting depend on this. An entry added by the user gets origin -1 and no address,
// which reads back as an empty text.
void MembersDialog::appendEntry(const QString& name, int origin) {
    auto* item = new QListWidgetItem(name);
    item->setData(OriginRole, origin);
    nameList->addItem(item);
    // A combo box selects its first entry by itself; adding never changes the default member.
    const int selected = defmemList->currentIndex();
    defmemList->addItem(name);
    defmemList->setCurrentIndex(selected);
}

void MembersDialog::refuse(const QString& text) {
    context_.messages.refuse(text);
    nameInput->setFocus();
}

// Enter, on the main keys or the keypad, acts as Add. Returning true ends the key's journey here,
// so neither the name box nor the dialog handles it as well.
bool MembersDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == nameInput && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            context_.messages.beep(); // and the key deletes as usual
        } else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            onAdd();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MembersDialog::onAdd() {
    const QString name = typedName(nameInput);
    if (name.isEmpty())
        return;
    if (!storableText(name)) {
        refuse(quoteRefusal());
        return;
    }
    if (editPending()) {
        // Renaming keeps the member's origin, and with it the member's picks.
        nameList->item(pendingEdit_)->setText(name);
        defmemList->setItemText(pendingEdit_, name);
    } else if (entryCount() >= memberLimit()) {
        // Only the Enter key gets here: the button is disabled while the pool is full.
        refuse(fullRefusal(memberLimit()));
        return;
    } else {
        appendEntry(name, -1);
        nameList->scrollToItem(nameList->item(entryCount() - 1));
        showCount();
    }
    // The edit has to end before updateAddEnabled looks at it: in a pool with 10 of 10 members, a
    // rename still counted as pending would leave Add enabled.
    pendingEdit_ = -1;
    emptyAndFocus(nameInput);
    updateAddEnabled();
}

// With nothing selected this yields -1, which also ends an edit begun earlier. In a full pool,
// picking an entry is what enables Add again.
void MembersDialog::onEdit() {
    pendingEdit_ = editSelected(nameList, nameInput);
    updateAddEnabled();
}

void MembersDialog::onDelete() {
    const int row = selectedRow(nameList);
    if (row < 0)
        return;
    addressItem_ = nullptr; // the address box goes with its member
    // The default is read before the row goes, since the combo box may change its choice on
    // removal, and is then set again by hand. With default 3, deleting row 1 makes it 2, deleting
    // row 3 leaves none (-1), and deleting row 5 keeps 3.
    const int selectedDefault = defmemList->currentIndex();
    defmemList->removeItem(row);
    if (selectedDefault == row)
        defmemList->setCurrentIndex(-1);
    else
        defmemList->setCurrentIndex(selectedDefault > row ? selectedDefault - 1 : selectedDefault);
    delete nameList->takeItem(row);
    // No entry stays selected, so a second Delete cannot take a neighbour by surprise.
    nameList->clearSelection();
    nameList->setCurrentItem(nullptr);
    pendingEdit_ = -1;
    showCount();
    emptyAndFocus(nameInput);
    updateAddEnabled();
}

void MembersDialog::onClear() {
    addressItem_ = nullptr;
    defmemList->clear();
    nameList->clear();
    pendingEdit_ = -1;
    // Stays set while new names are typed, so that OK still asks about the stored members; the
    // next onOpen resets it.
    cleared_ = true;
    showCount();
    updateAddEnabled();
}

// Names alone are not enough: a last member deleted and typed again gives the same texts, but its
// origin is now -1, which entriesMoved notices. Text still in the address box and not yet taken
// counts too, so followMembers does not reload over it.
bool MembersDialog::changed() const {
    return listTexts(nameList) != namesAtOpen_ || defmemList->currentIndex() != defaultAtOpen_ ||
           entriesMoved(nameList) || addressTexts() != addressesAtOpen_ ||
           (addressItem_ &&
            emailInput->text().trimmed() != addressItem_->data(AddressRole).toString());
}

// After Clear, OK removes the members that were stored and their prediction
// files; the user agrees to that first.
bool MembersDialog::mayRemoveCleared() {
    const PoolData& pool = context_.pool;
    const QVector<int> origins = listOrigins(nameList);
    const int stored = memberSpan(pool);
    // Marks the stored members that still have an entry. After Clear there are none, since names
    // typed later have origin -1: with 5 stored and 2 typed again, the question speaks of 5
    // members removed. Members removed with Delete alone bring no question here.
    QVector<bool> kept(stored, false);
    for (int origin : origins) {
        if (origin >= 0 && origin < stored)
            kept[origin] = true;
    }
    const QDir dir(context_.changes->folder().dir());
    int removed = 0;
    int files = 0;
    for (int m = 0; m < stored; ++m) {
        if (kept.at(m))
            continue;
        ++removed;
        files += QFileInfo(dir.filePath(memberFileName(m))).isFile() ? 1 : 0;
    }
    if (!cleared_ || removed == 0)
        return true;
    return context_.messages.question(
        QStringLiteral("The list was cleared: OK removes %1 and %2. Go on?")
            .arg(counted(removed, "member", "members"),
                 counted(files, "prediction file", "prediction files")));
}

void MembersDialog::onOk() {
    if (storedElsewhere_.isValid()) {
        context_.messages.exclamation(storedElsewhereText(
            QStringLiteral("member list"), storedElsewhere_, QStringLiteral("Members")));
        return;
    }
    // The address comes first, so a refused one stops OK before the user is asked about removals.
    if (!takeTypedAddress() || !mayRemoveCleared())
        return;
    QVector<MemberListEntry> entries;
    entries.reserve(entryCount());
    for (int row = 0; row < entryCount(); ++row) {
        const QListWidgetItem* item = nameList->item(row);
        entries.push_back(
            {item->text(), item->data(OriginRole).toInt(), item->data(AddressRole).toString()});
    }
    ChangeOutcome outcome;
    {
        BusyCursor busy(this);
        // No chosen default (-1) is stored as position 0, the first member. Passing this window
        // along lets followMembers recognise the change as its own.
        outcome = context_.changes->saveMemberList(entries, std::max(0, defmemList->currentIndex()),
                                                   this);
    }
    // After a failed save the window stays open with its edits, so the user can try again.
    if (!outcome) {
        context_.messages.exclamation(outcome.message);
        return;
    }
    finish();
}

void MembersDialog::keepEditing() {
    nameInput->setFocus();
}

// The dialog lives on the stack and exec returns once it has closed, so it needs neither
// WA_DeleteOnClose nor the search for an open copy that showSingleModeless makes.
void showMembersDialog(AppContext& context, QWidget* parent) {
    MembersDialog dialog(context, parent);
    dialog.exec();
}

} // namespace tallomo
