#pragma once

// The drivers dialog (`cardrivers`): the season's driver list. The list box is
// a working copy; only OK stores it, so other windows never see a half-edited
// list. Every entry remembers the position its driver held in the stored list,
// so that OK can move each stored pick and result along with its driver.
// Cancel reloads the table from drivers.dat.

#include "setupwindow.h"

#include <QDialog>
#include <QStringList>
#include <QTime>
#include <QVector>

class QLineEdit;
class QListWidget;

namespace tallomo {

class Frame3D;
class Panel3D;
class PictureButton;

class DriversDialog final : public SetupWindow<QDialog> {
    Q_OBJECT
public:
    explicit DriversDialog(AppContext& context, QWidget* parent = nullptr);

    // One handler per user action.
    void onAdd();
    void onEdit();
    void onDelete();
    // Whether the driver in `row` may go: one named in stored results or picks
    // goes only when the user agrees.
    bool mayDelete(int row);
    void onOk();

    // The list position Add will replace, -1 when no edit is pending.
    int pendingEdit() const { return pendingEdit_; }
    // The working list, top to bottom.
    QStringList workingList() const;
    // For each entry of the working list, its position in the stored list (-1 when added).
    QVector<int> workingOrigins() const;

private:
    void buildControls();
    void onOpen();
    void showCount();
    bool changed() const override;
    void keepEditing() override;
    // The driver list was stored elsewhere: an untouched window shows it;
    // one with edits can no longer store them.
    void followDrivers();

    int pendingEdit_ = -1;
    // When the driver list was stored elsewhere under this window's edits.
    QTime storedElsewhere_;
    QStringList namesAtOpen_;
    QStringList listAtOpen_;

    Frame3D* frmDrivers = nullptr;
    Panel3D* pnlCountCaption = nullptr;
    Panel3D* nofdPanel = nullptr;
    Panel3D* pnlNameCaption = nullptr;
    QLineEdit* nameInput = nullptr;
    QListWidget* lstDrivers = nullptr;
    PictureButton* cmdAdd = nullptr;
    PictureButton* cmdEdit = nullptr;
    PictureButton* cmdDelete = nullptr;
    PictureButton* cmdOK = nullptr;
    PictureButton* cmdCancel = nullptr;
};

} // namespace tallomo
