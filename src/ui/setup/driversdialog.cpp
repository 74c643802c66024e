#include "driversdialog.h"

#include "core/datafiles.h"
#include "core/poolrules.h"
#include "dialogparts.h"
#include "platform/busycursor.h"
#include "platform/messageservice.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "ui/windows.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

namespace tallomo {

namespace {

// Ascending alphabetical order as a sorted list box keeps it: letter case only
// decides between names that are otherwise equal.
bool sortsBefore(const QString& a, const QString& b) {
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

// Where a new entry takes its place: before the first entry it sorts before.
int sortedPosition(const QListWidget* list, const QString& name) {
    for (int row = 0; row < list->count(); ++row) {
        if (sortsBefore(name, list->item(row)->text()))
            return row;
    }
    return list->count();
}

QStringList driverTable(const PoolData& pool) {
    QStringList names;
    for (int i = 0; i < pool.DriverCount && i < MaxDrivers; ++i)
        names << pool.DriverName[static_cast<size_t>(i)];
    return names;
}

void storeDriverTable(PoolData& pool, const QStringList& names) {
    const int count = std::min<int>(static_cast<int>(names.size()), MaxDrivers);
    for (int i = 0; i < count; ++i)
        pool.DriverName[static_cast<size_t>(i)] = names.at(i);
    pool.DriverCount = static_cast<qint16>(count);
    markNoDriver(pool);
}

} // namespace

DriversDialog::DriversDialog(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | SetupTitleBar)
    , context_(context)
    , frame_(new Frame3D(QString(), this))
    , countCaption_(new Panel3D(QStringLiteral("Number Of Stock Car Drivers"), frame_))
    , countPanel_(new Panel3D(QString(), frame_, Panel3D::Bevel::Inset))
    , nameCaption_(new Panel3D(QStringLiteral("Name Of Driver"), frame_))
    , nameInput_(new QLineEdit(frame_))
    , list_(new QListWidget(frame_))
    , addButton_(new PictureButton(QStringLiteral("Add"), QIcon(), frame_))
    , editButton_(new PictureButton(QStringLiteral("Edit"), QIcon(), frame_))
    , deleteButton_(new PictureButton(QStringLiteral("Delete"), QIcon(), frame_))
    , okButton_(pictureButton(QStringLiteral("OK"), QStyle::SP_DialogOkButton, frame_))
    , cancelButton_(
          pictureButton(QStringLiteral("Cancel"), QStyle::SP_DialogCancelButton, frame_)) {
    setObjectName(QStringLiteral("cardrivers"));
    setWindowTitle(QStringLiteral("Stock Car Drivers"));
    sizeWindowTwips(this, 4740, 5340);

    frame_->setObjectName(QStringLiteral("Frame3D1"));
    countCaption_->setObjectName(QStringLiteral("Panel3D2"));
    countPanel_->setObjectName(QStringLiteral("nofdPanel"));
    nameCaption_->setObjectName(QStringLiteral("Panel3D4"));
    nameInput_->setObjectName(QStringLiteral("nameInput"));
    list_->setObjectName(QStringLiteral("lstDrivers"));
    addButton_->setObjectName(QStringLiteral("cmdAdd"));
    editButton_->setObjectName(QStringLiteral("cmdEdit"));
    deleteButton_->setObjectName(QStringLiteral("cmdDelete"));
    okButton_->setObjectName(QStringLiteral("cmdOK"));
    cancelButton_->setObjectName(QStringLiteral("cmdCancel"));

    placeTwips(frame_, 60, 0, 4500, 4860);
    placeTwips(countCaption_, 180, 240, 3000, 360);
    placeTwips(countPanel_, 3300, 240, 1020, 360);
    placeTwips(nameCaption_, 180, 720, 4140, 330);
    placeTwips(nameInput_, 180, 1080, 4140, 345);
    placeTwips(list_, 180, 1560, 2880, 3120);
    placeTwips(addButton_, 3240, 1560, 1080, 420);
    placeTwips(editButton_, 3240, 2040, 1080, 420);
    placeTwips(deleteButton_, 3240, 2520, 1080, 420);
    placeTwips(okButton_, 3240, 3240, 1080, 660);
    placeTwips(cancelButton_, 3240, 4020, 1080, 660);

    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setUniformItemSizes(true);

    connectNameListActions(this, nameInput_,
                           {addButton_, editButton_, deleteButton_, okButton_, cancelButton_});
    connect(list_, &QListWidget::itemDoubleClicked, this, &DriversDialog::onEdit);

    onOpen();
}

void DriversDialog::onOpen() {
    BusyCursor busy(this);
    namesAtOpen_ = driverTable(context_.pool);
    for (const QString& name : namesAtOpen_)
        list_->insertItem(sortedPosition(list_, name), name);
    pendingEdit_ = -1;
    showCount();
    nameInput_->setFocus();
}

QStringList DriversDialog::workingList() const {
    return listTexts(list_);
}

void DriversDialog::showCount() {
    countPanel_->setText(QString::number(list_->count()));
}

void DriversDialog::onAdd() {
    const QString name = nameInput_->text();
    if (name.isEmpty())
        return;
    if (!storableText(name)) {
        context_.messages.refuse(
            QStringLiteral("A driver's name cannot contain a double quote (\")."));
        nameInput_->setFocus();
        return;
    }
    // Also when an edit is pending: an unchanged or taken name is a duplicate,
    // and the edit stays pending.
    if (listHolds(list_, name)) {
        context_.messages.refuse(alreadyExistsText(name));
        emptyAndFocus(nameInput_);
        return;
    }
    if (pendingEdit_ >= 0 && pendingEdit_ < list_->count()) {
        // Replaced in place; the entry finds its alphabetical place at the next opening.
        list_->item(pendingEdit_)->setText(name);
        pendingEdit_ = -1;
        emptyAndFocus(nameInput_);
        return;
    }
    pendingEdit_ = -1;
    if (list_->count() >= MaxDrivers) {
        context_.messages.refuse(
            QStringLiteral("The pool holds at most %1 drivers; no more can be added.")
                .arg(MaxDrivers));
        nameInput_->setFocus();
        return;
    }
    list_->insertItem(sortedPosition(list_, name), name);
    showCount();
    emptyAndFocus(nameInput_);
}

void DriversDialog::onEdit() {
    pendingEdit_ = editSelected(list_, nameInput_);
}

void DriversDialog::onDelete() {
    const int row = selectedRow(list_);
    if (row < 0)
        return;
    delete list_->takeItem(row);
    list_->setCurrentRow(-1);
    // The pending position may now name another entry or none: the edit ends here.
    pendingEdit_ = -1;
    showCount();
    emptyAndFocus(nameInput_);
}

void DriversDialog::onOk() {
    const QStringList names = workingList();
    const WriteStatus status = writeDrivers(context_.dir, names);
    if (!status) {
        context_.messages.exclamation(status.message());
        return;
    }
    const bool changed = names != driverTable(context_.pool);
    storeDriverTable(context_.pool, names);
    if (changed)
        invalidateStandings(context_.pool);
    finished_ = true;
    close();
}

void DriversDialog::restoreFromFile() {
    PoolData& pool = context_.pool;
    const QStringList before = driverTable(pool);
    if (!readDrivers(context_.dir, pool)) {
        // No drivers.dat to reload: the table stays as it was at Open.
        storeDriverTable(pool, namesAtOpen_);
    }
    markNoDriver(pool);
    if (driverTable(pool) != before)
        invalidateStandings(pool);
}

void DriversDialog::onCancel() {
    close();
}

void DriversDialog::closeEvent(QCloseEvent* event) {
    // Cancel, and closing the window any other way, reload the table from the file.
    if (!finished_) {
        restoreFromFile();
        finished_ = true;
    }
    event->accept();
}

void showDriversDialog(AppContext& context, QWidget* parent) {
    showSingleModeless<DriversDialog>(context, parent);
}

} // namespace tallomo
