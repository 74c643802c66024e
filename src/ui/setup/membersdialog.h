#pragma once

// The members dialog ("Pool Members"): the pool's member list and default
// member. The lists on screen are the working copy; OK applies them to the
// pool and its files at once, Cancel leaves everything as it was.

#include "core/appcontext.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;

namespace tallomo {

class Frame3D;
class Panel3D;
class PictureButton;

class MembersDialog : public QDialog {
    Q_OBJECT
public:
    MembersDialog(AppContext& context, QWidget* parent = nullptr);

    void onAdd();
    void onEdit();
    void onDelete();
    void onClear();
    void onOk();
    void onCancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onOpen();
    int entryCount() const;
    int memberLimit() const;
    void showCount();
    void updateAddEnabled();
    void appendEntry(const QString& name, int origin);
    void refuse(const QString& text);

    AppContext& context_;
    int pendingEdit_ = -1;

    Frame3D* frame_;
    Panel3D* defaultCaption_;
    QComboBox* defaultList_;
    Panel3D* nameCaption_;
    QLineEdit* nameInput_;
    QListWidget* nameList_;
    Panel3D* countCaption_;
    Panel3D* countPanel_;
    PictureButton* addButton_;
    PictureButton* editButton_;
    PictureButton* deleteButton_;
    PictureButton* clearButton_;
    PictureButton* okButton_;
    PictureButton* cancelButton_;
};

} // namespace tallomo
