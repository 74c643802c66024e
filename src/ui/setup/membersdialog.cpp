#include "membersdialog.h"

#include "core/poolrules.h"
#include "dialogparts.h"
#include "membersupdate.h"
#include "platform/busycursor.h"
#include "platform/messageservice.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "ui/windows.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

namespace tallomo {

namespace {

// The member's position when the dialog opened, kept on its list entry (-1 for a new member).
constexpr int OriginRole = Qt::UserRole;

QString quoteRefusal() {
    return QStringLiteral("A member's name cannot contain the double quote character (\").");
}

QString fullRefusal(int limit) {
    return QStringLiteral("The pool is full: it can hold at most %1 members.").arg(limit);
}

} // namespace

MembersDialog::MembersDialog(AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | SetupTitleBar)
    , context_(context)
    , frame_(new Frame3D(QString(), this))
    , defaultCaption_(new Panel3D(QStringLiteral("Default Member"), frame_))
    , defaultList_(new QComboBox(frame_))
    , nameCaption_(new Panel3D(QStringLiteral("Name Of League Member"), frame_))
    , nameInput_(new QLineEdit(frame_))
    , nameList_(new QListWidget(frame_))
    , countCaption_(new Panel3D(QStringLiteral("Number Of League Members"), frame_))
    , countPanel_(new Panel3D(QString(), frame_, Panel3D::Bevel::Inset))
    , addButton_(new PictureButton(QStringLiteral("Add"), QIcon(), frame_))
    , editButton_(new PictureButton(QStringLiteral("Edit"), QIcon(), frame_))
    , deleteButton_(new PictureButton(QStringLiteral("Delete"), QIcon(), frame_))
    , clearButton_(new PictureButton(QStringLiteral("Clear"), QIcon(), frame_))
    , okButton_(pictureButton(QStringLiteral("OK"), QStyle::SP_DialogOkButton, frame_))
    , cancelButton_(
          pictureButton(QStringLiteral("Cancel"), QStyle::SP_DialogCancelButton, frame_)) {
    setObjectName(QStringLiteral("LeagueMembers"));
    setWindowTitle(QStringLiteral("Pool Members"));
    setModal(true);
    sizeWindowTwips(this, 5160, 6000);

    frame_->setObjectName(QStringLiteral("Frame3D1"));
    defaultCaption_->setObjectName(QStringLiteral("Panel3D6"));
    defaultList_->setObjectName(QStringLiteral("defmemList"));
    nameCaption_->setObjectName(QStringLiteral("Panel3D4"));
    nameInput_->setObjectName(QStringLiteral("nameInput"));
    nameList_->setObjectName(QStringLiteral("nameList"));
    countCaption_->setObjectName(QStringLiteral("Panel3D2"));
    countPanel_->setObjectName(QStringLiteral("nolmPanel"));
    addButton_->setObjectName(QStringLiteral("cmdAdd"));
    editButton_->setObjectName(QStringLiteral("cmdEdit"));
    deleteButton_->setObjectName(QStringLiteral("cmdDelete"));
    clearButton_->setObjectName(QStringLiteral("cmdClear"));
    okButton_->setObjectName(QStringLiteral("cmdOK"));
    cancelButton_->setObjectName(QStringLiteral("cmdCancel"));

    placeTwips(frame_, 60, 0, 4920, 5580);
    placeTwips(defaultCaption_, 180, 240, 1800, 345);
    placeTwips(defaultList_, 2100, 240, 2580, 345);
    placeTwips(nameCaption_, 180, 720, 4500, 330);
    placeTwips(nameInput_, 180, 1080, 4500, 345);
    placeTwips(nameList_, 180, 1560, 3300, 3120);
    placeTwips(addButton_, 3600, 1560, 1080, 420);
    placeTwips(editButton_, 3600, 2040, 1080, 420);
    placeTwips(deleteButton_, 3600, 2520, 1080, 420);
    placeTwips(clearButton_, 3600, 3000, 1080, 420);
    placeTwips(okButton_, 3600, 3540, 1080, 660);
    placeTwips(cancelButton_, 3600, 4320, 1080, 660);
    placeTwips(countCaption_, 180, 4860, 2700, 360);
    placeTwips(countPanel_, 3000, 4860, 1680, 360);

    defaultList_->setEditable(false);
    defaultList_->setMaxVisibleItems(20);
    nameList_->setSelectionMode(QAbstractItemView::SingleSelection);
    nameList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    nameList_->setUniformItemSizes(true);
    nameInput_->installEventFilter(this);

    connect(addButton_, &QToolButton::clicked, this, &MembersDialog::onAdd);
    connect(editButton_, &QToolButton::clicked, this, &MembersDialog::onEdit);
    connect(deleteButton_, &QToolButton::clicked, this, &MembersDialog::onDelete);
    connect(clearButton_, &QToolButton::clicked, this, &MembersDialog::onClear);
    connect(okButton_, &QToolButton::clicked, this, &MembersDialog::onOk);
    connect(cancelButton_, &QToolButton::clicked, this, &MembersDialog::onCancel);
    connect(nameList_, &QListWidget::itemDoubleClicked, this, &MembersDialog::onEdit);

    onOpen();
}

void MembersDialog::onOpen() {
    BusyCursor busy(this);
    const PoolData& pool = context_.pool;
    if (pool.MemberCount > 0 && pool.MemberCount <= memberLimit()) {
        for (int m = 0; m < pool.MemberCount; ++m)
            appendEntry(pool.MemberName[static_cast<size_t>(m)], m);
        const bool valid = pool.DefaultMember >= 0 && pool.DefaultMember < pool.MemberCount;
        defaultList_->setCurrentIndex(valid ? pool.DefaultMember : -1);
    }
    pendingEdit_ = -1;
    showCount();
    updateAddEnabled();
    nameInput_->setFocus();
}

int MembersDialog::entryCount() const {
    return nameList_->count();
}

int MembersDialog::memberLimit() const {
    return std::clamp<int>(context_.pool.MemberLimit, 0, MaxMembers);
}

void MembersDialog::showCount() {
    countPanel_->setText(QString::number(entryCount()));
}

// A full pool takes no Add at all, not even the replacement of a pending edit.
void MembersDialog::updateAddEnabled() {
    addButton_->setEnabled(entryCount() < memberLimit());
}

void MembersDialog::appendEntry(const QString& name, int origin) {
    auto* item = new QListWidgetItem(name);
    item->setData(OriginRole, origin);
    nameList_->addItem(item);
    // A combo box selects its first entry by itself; adding never changes the default member.
    const int selected = defaultList_->currentIndex();
    defaultList_->addItem(name);
    defaultList_->setCurrentIndex(selected);
}

void MembersDialog::refuse(const QString& text) {
    context_.messages.refuse(text);
    nameInput_->setFocus();
}

bool MembersDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == nameInput_ && event->type() == QEvent::KeyPress) {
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
    const QString name = nameInput_->text();
    if (name.isEmpty())
        return;
    if (!storableText(name)) {
        refuse(quoteRefusal());
        return;
    }
    if (entryCount() >= memberLimit()) {
        // Only the Enter key gets here: the button is disabled while the pool is full.
        refuse(fullRefusal(memberLimit()));
        return;
    }
    if (pendingEdit_ >= 0 && pendingEdit_ < entryCount()) {
        nameList_->item(pendingEdit_)->setText(name);
        defaultList_->setItemText(pendingEdit_, name);
    } else {
        appendEntry(name, -1);
        showCount();
    }
    pendingEdit_ = -1;
    emptyAndFocus(nameInput_);
    updateAddEnabled();
}

void MembersDialog::onEdit() {
    pendingEdit_ = editSelected(nameList_, nameInput_);
    updateAddEnabled();
}

void MembersDialog::onDelete() {
    const int row = selectedRow(nameList_);
    if (row < 0)
        return;
    const int selectedDefault = defaultList_->currentIndex();
    defaultList_->removeItem(row);
    if (selectedDefault == row)
        defaultList_->setCurrentIndex(-1);
    else
        defaultList_->setCurrentIndex(selectedDefault > row ? selectedDefault - 1
                                                            : selectedDefault);
    delete nameList_->takeItem(row);
    // No entry stays selected, so a second Delete cannot take a neighbour by surprise.
    nameList_->clearSelection();
    nameList_->setCurrentItem(nullptr);
    pendingEdit_ = -1;
    showCount();
    emptyAndFocus(nameInput_);
    updateAddEnabled();
}

void MembersDialog::onClear() {
    defaultList_->clear();
    nameList_->clear();
    pendingEdit_ = -1;
    showCount();
    updateAddEnabled();
}

void MembersDialog::onOk() {
    QVector<MemberListEntry> entries;
    entries.reserve(entryCount());
    for (int row = 0; row < entryCount(); ++row) {
        const QListWidgetItem* item = nameList_->item(row);
        entries.push_back({item->text(), item->data(OriginRole).toInt()});
    }
    WriteStatus status;
    {
        BusyCursor busy(this);
        status = applyMemberList(context_.dir, context_.pool, entries,
                                 std::max(0, defaultList_->currentIndex()));
    }
    if (!status) {
        context_.messages.exclamation(status.message());
        return;
    }
    if (context_.mainCommands)
        context_.mainCommands->setPicksEnabled(context_.pool.MemberCount > 0);
    accept();
}

void MembersDialog::onCancel() {
    reject();
}

void showMembersDialog(AppContext& context, QWidget* parent) {
    MembersDialog dialog(context, parent);
    dialog.exec();
}

} // namespace tallomo
