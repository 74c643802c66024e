#pragma once

// The members dialog ("Pool Members"): the pool's member list and default
// member, and the e-mail address of the member selected. The lists on screen
// are the working copy; each entry remembers the position its member held
// and its address, so that OK keeps every member's picks and address with
// its member. Cancel leaves everything as it was.

#include "setupwindow.h"

#include <QDialog>
#include <QStringList>
#include <QTime>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace tallomo {

class Frame3D;
class Panel3D;
class PictureButton;

class MembersDialog : public SetupWindow<QDialog> {
    Q_OBJECT
public:
    MembersDialog(AppContext& context, QWidget* parent = nullptr);

    void onAdd();
    void onEdit();
    void onDelete();
    void onClear();
    void onOk();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void onOpen();
    int entryCount() const;
    int memberLimit() const;
    bool editPending() const;
    void showCount();
    void updateAddEnabled();
    void appendEntry(const QString& name, int origin);
    void refuse(const QString& text);
    bool changed() const override;
    void keepEditing() override;
    bool mayRemoveCleared();
    // The member list was stored elsewhere: an untouched window shows it; one
    // with edits can no longer store them.
    void followMembers();
    // The selected member's address into emailInput, and back: false (and
    // the user told why) when the typed address cannot be stored.
    void showSelectedAddress();
    bool takeTypedAddress();
    QStringList addressTexts() const;

    int pendingEdit_ = -1;
    bool cleared_ = false;
    // When the member list was stored elsewhere under this window's edits.
    QTime storedElsewhere_;
    QStringList namesAtOpen_;
    int defaultAtOpen_ = -1;
    QStringList addressesAtOpen_;
    // The entry emailInput shows the address of, null for none.
    QListWidgetItem* addressItem_ = nullptr;

    Frame3D* frmMembers = nullptr;
    Panel3D* pnlDefaultCaption = nullptr;
    QComboBox* defmemList = nullptr;
    Panel3D* pnlNameCaption = nullptr;
    QLineEdit* nameInput = nullptr;
    QListWidget* nameList = nullptr;
    Panel3D* emailLabel = nullptr;
    QLineEdit* emailInput = nullptr;
    Panel3D* pnlCountCaption = nullptr;
    Panel3D* nolmPanel = nullptr;
    PictureButton* cmdAdd = nullptr;
    PictureButton* cmdEdit = nullptr;
    PictureButton* cmdDelete = nullptr;
    PictureButton* cmdClear = nullptr;
    PictureButton* cmdOK = nullptr;
    PictureButton* cmdCancel = nullptr;
};

} // namespace tallomo
