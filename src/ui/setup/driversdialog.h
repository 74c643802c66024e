#pragma once

// The drivers dialog (`cardrivers`): the season's driver list. The list box is
// a working copy; only OK stores it in drivers.dat and the shared driver table,
// so other windows never see a half-edited list. Cancel reloads the table from
// drivers.dat.

#include "core/appcontext.h"

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;

namespace tallomo {

class Frame3D;
class Panel3D;
class PictureButton;

class DriversDialog final : public QWidget {
    Q_OBJECT
public:
    explicit DriversDialog(AppContext& context, QWidget* parent = nullptr);

    // One handler per user action.
    void onAdd();
    void onEdit();
    void onDelete();
    void onOk();
    void onCancel();

    // The list position Add will replace, -1 when no edit is pending.
    int pendingEdit() const { return pendingEdit_; }
    // The working list, top to bottom.
    QStringList workingList() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onOpen();
    void showCount();
    void restoreFromFile();

    AppContext& context_;
    int pendingEdit_ = -1;
    bool finished_ = false;
    QStringList namesAtOpen_;

    Frame3D* frame_;
    Panel3D* countCaption_;
    Panel3D* countPanel_;
    Panel3D* nameCaption_;
    QLineEdit* nameInput_;
    QListWidget* list_;
    PictureButton* addButton_;
    PictureButton* editButton_;
    PictureButton* deleteButton_;
    PictureButton* okButton_;
    PictureButton* cancelButton_;
};

} // namespace tallomo
