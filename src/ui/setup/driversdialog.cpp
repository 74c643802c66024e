#include "driversdialog.h"

#include "core/arrayindex.h"
#include "core/entryrules.h"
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

} // namespace

DriversDialog::DriversDialog(AppContext& context, QWidget* parent)
    : SetupWindow(context, parent, Qt::Window | SetupTitleBar) {
    setObjectName(QStringLiteral("cardrivers"));
    setWindowTitle(QStringLiteral("Stock Car Drivers"));
    sizeWindowTwips(this, 4740, 5340);
    buildControls();

    lstDrivers->setSelectionMode(QAbstractItemView::SingleSelection);
    lstDrivers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstDrivers->setUniformItemSizes(true);

    connect(nameInput, &QLineEdit::returnPressed, this, &DriversDialog::onAdd);
    connectButtons<DriversDialog>({{cmdAdd, &DriversDialog::onAdd},
                                   {cmdEdit, &DriversDialog::onEdit},
                                   {cmdDelete, &DriversDialog::onDelete},
                                   {cmdOK, &DriversDialog::onOk}},
                                  cmdCancel);
    connect(lstDrivers, &QListWidget::itemDoubleClicked, this, &DriversDialog::onEdit);
    if (context_.changes)
        connect(&context_.changes->announcer(), &PoolAnnouncer::driversChanged, this,
                &DriversDialog::followDrivers);

    onOpen();
    markReadOnly(context_, this, {cmdOK});
}

void DriversDialog::buildControls() {
    frmDrivers = placeControl<Frame3D>(this, "frmDrivers", {60, 0, 4500, 4860}, QString());
    pnlCountCaption = placeControl<Panel3D>(frmDrivers, "pnlCountCaption", {180, 240, 3000, 360},
                                            QStringLiteral("Number Of Stock Car Drivers"));
    nofdPanel = placeControl<Panel3D>(frmDrivers, "nofdPanel", {3300, 240, 1020, 360}, QString());
    nofdPanel->setBevel(Panel3D::Bevel::Inset);
    pnlNameCaption = placeControl<Panel3D>(frmDrivers, "pnlNameCaption", {180, 720, 4140, 330},
                                           QStringLiteral("Name Of Driver"));
    nameInput = placeControl<QLineEdit>(frmDrivers, "nameInput", {180, 1080, 4140, 345});
    lstDrivers = placeControl<QListWidget>(frmDrivers, "lstDrivers", {180, 1560, 2880, 3120});
    nameByCaption(nameInput, pnlNameCaption);
    lstDrivers->setAccessibleName(QStringLiteral("Stock car drivers"));

    placeButtons(frmDrivers,
                 {
                     {&cmdAdd, "cmdAdd", "Add", {3240, 1560, 1080, 420}},
                     {&cmdEdit, "cmdEdit", "Edit", {3240, 2040, 1080, 420}},
                     {&cmdDelete, "cmdDelete", "Delete", {3240, 2520, 1080, 420}},
                     {&cmdOK, "cmdOK", "OK", {3240, 3240, 1080, 660}, QStyle::SP_DialogOkButton},
                     {&cmdCancel,
                      "cmdCancel",
                      "Cancel",
                      {3240, 4020, 1080, 660},
                      QStyle::SP_DialogCancelButton},
                 });
}

void DriversDialog::onOpen() {
    BusyCursor busy(this);
    namesAtOpen_ = driverTable(context_.pool);
    for (int i = 0; i < namesAtOpen_.size(); ++i) {
        auto* item = new QListWidgetItem(namesAtOpen_.at(i));
        item->setData(OriginRole, i);
        lstDrivers->insertItem(sortedPosition(lstDrivers, namesAtOpen_.at(i)), item);
    }
    listAtOpen_ = workingList();
    pendingEdit_ = -1;
    showCount();
    nameInput->setFocus();
}

void DriversDialog::followDrivers() {
    if (announcesOwnChange(context_, this))
        return;
    if (changed()) {
        storedElsewhere_ = QTime::currentTime();
        return;
    }
    lstDrivers->clear();
    onOpen();
}

QStringList DriversDialog::workingList() const {
    return listTexts(lstDrivers);
}

QVector<int> DriversDialog::workingOrigins() const {
    return listOrigins(lstDrivers);
}

void DriversDialog::showCount() {
    nofdPanel->setText(QString::number(lstDrivers->count()));
}

bool DriversDialog::changed() const {
    if (workingList() != listAtOpen_)
        return true;
    // The same names, but a driver deleted and typed again is a new driver.
    const QVector<int> origins = workingOrigins();
    return std::any_of(origins.begin(), origins.end(), [](int origin) { return origin < 0; });
}

void DriversDialog::onAdd() {
    const QString name = typedName(nameInput);
    if (name.isEmpty())
        return;
    if (!storableText(name)) {
        context_.messages.refuse(
            QStringLiteral("A driver's name cannot contain a double quote (\")."));
        nameInput->setFocus();
        return;
    }
    // Also when an edit is pending: an unchanged or taken name is a duplicate,
    // and the edit stays pending.
    if (listHolds(lstDrivers, name)) {
        context_.messages.refuse(alreadyExistsText(name));
        emptyAndFocus(nameInput);
        return;
    }
    if (pendingEdit_ >= 0 && pendingEdit_ < lstDrivers->count()) {
        // Replaced in place, keeping the driver's origin: a renamed driver keeps
        // its picks. The entry finds its alphabetical place at the next opening.
        lstDrivers->item(pendingEdit_)->setText(name);
        pendingEdit_ = -1;
        emptyAndFocus(nameInput);
        return;
    }
    pendingEdit_ = -1;
    if (lstDrivers->count() >= MaxDrivers) {
        context_.messages.refuse(
            QStringLiteral("The pool holds at most %1 drivers; no more can be added.")
                .arg(MaxDrivers));
        nameInput->setFocus();
        return;
    }
    auto* item = new QListWidgetItem(name);
    item->setData(OriginRole, -1);
    lstDrivers->insertItem(sortedPosition(lstDrivers, name), item);
    lstDrivers->scrollToItem(item);
    showCount();
    emptyAndFocus(nameInput);
}

void DriversDialog::onEdit() {
    pendingEdit_ = editSelected(lstDrivers, nameInput);
}

// A driver named in stored results or picks is deleted only when the user
// agrees: OK turns every such pick and result into "(none)", which scores nothing.
bool DriversDialog::mayDelete(int row) {
    const QListWidgetItem* item = lstDrivers->item(row);
    const int origin = item->data(OriginRole).toInt();
    if (origin < 0 || origin >= context_.pool.DriverCount ||
        context_.pool.DriverName[at(origin)] != namesAtOpen_.value(origin))
        return true; // added here, or no longer the driver it was at open
    const DriverUse use = driverUse(context_.pool, origin);
    if (!use)
        return true;
    QStringList where;
    if (!use.racesWithResults.isEmpty()) {
        QStringList races;
        for (int r : use.racesWithResults)
            races << QStringLiteral("%1 \"%2\"").arg(r + 1).arg(context_.pool.RaceName[at(r)]);
        where << (races.size() == 1 ? QStringLiteral("the results of race ")
                                    : QStringLiteral("the results of races ")) +
                     spokenList(races);
    }
    if (use.membersWithPicks > 0)
        where << (use.membersWithPicks == 1
                      ? QStringLiteral("the picks of 1 member")
                      : QStringLiteral("the picks of %1 members").arg(use.membersWithPicks));
    return context_.messages.question(
        QStringLiteral("Delete the driver %1? %2 name this driver; OK will change them to "
                       "\"(none)\", which scores no points.")
            .arg(item->text(), capitalised(spokenList(where))));
}

void DriversDialog::onDelete() {
    const int row = selectedRow(lstDrivers);
    if (row < 0 || !mayDelete(row))
        return;
    delete lstDrivers->takeItem(row);
    lstDrivers->setCurrentRow(-1);
    // The pending position may now name another entry or none: the edit ends here.
    pendingEdit_ = -1;
    showCount();
    emptyAndFocus(nameInput);
}

void DriversDialog::onOk() {
    // An untouched list has nothing to store, and the standings stay built.
    if (!changed()) {
        finish();
        return;
    }
    if (storedElsewhere_.isValid()) {
        context_.messages.exclamation(storedElsewhereText(
            QStringLiteral("driver list"), storedElsewhere_, QStringLiteral("Drivers")));
        return;
    }
    ChangeOutcome outcome;
    {
        BusyCursor busy(this);
        outcome = context_.changes->saveDriverList(workingList(), workingOrigins(), this);
    }
    if (!outcome) {
        context_.messages.exclamation(outcome.message);
        return;
    }
    finish();
}

// Leaving without OK keeps the pool's list as it is: it is what drivers.dat
// holds, since only OK changes it (and every pick follows its driver then).
void DriversDialog::keepEditing() {
    nameInput->setFocus();
}

void showDriversDialog(AppContext& context, QWidget* parent) {
    showSingleModeless<DriversDialog>(context, parent);
}

} // namespace tallomo
