/*
 * Sets up, starts and stops the picks page, and shows its address and links as text and QR codes.
 * Free functions list the addresses to listen on, draw the codes, restart a page that was on and
 * keep reminders attached to the server. The dialog loads the remembered settings into its fields;
 * starting, stopping and the checkboxes write them back, and reminders are then set up from what
 * was written. The link table is refilled from the pool folder when links or members change, and
 * its row numbers double as member indexes, with the office standings link in the row after the
 * last member.
 */
#include "pickspagedialog.h"

#include "maillinksdialog.h"

#include "core/arrayindex.h"
#include "core/pooleditor.h"
#include "core/poolfolder.h"
#include "core/poolrules.h"
#include "mail/mailreminders.h"
#include "mail/mailsettings.h"
#include "platform/messageservice.h"
#include "serve/picklinkmaker.h"
#include "serve/picksserver.h"
#include "serve/qrcode.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkInterface>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace tallomo {

namespace {

// The most saves fillLog asks for.
constexpr int LogLines = 20;

} // namespace

// The loopback entry comes first and is there even without a network, so index 0 exists and
// buildSettings can fall back to it.
QList<ListenChoice> listenChoices() {
    QList<ListenChoice> choices{
        {QStringLiteral("This machine only (127.0.0.1)"), QHostAddress(QHostAddress::LocalHost)}};
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        // Interfaces that are down cannot be listened on, and the loopback one would repeat the
        // first entry.
        if (!(nic.flags() & QNetworkInterface::IsUp) ||
            (nic.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            const QHostAddress address = entry.ip();
            // Only IPv4 addresses are offered. An interface with two of them gives two entries
            // under the same name.
            if (address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            choices.append(
                {QStringLiteral("%1: %2").arg(nic.humanReadableName(), address.toString()),
                 address});
        }
    }
    return choices;
}

// Draws the code with a light border of 4 modules on each side, the quiet zone a scanner needs. A
// code of 21 modules at scale 3 gives a side of (21 + 8) * 3 = 87 pixels.
QImage qrImage(const QString& text, int scale) {
    const QrCode code = makeQrCode(text);
    const int border = 4;
    const int side = (code.size + 2 * border) * scale;
    QImage image(side, side, QImage::Format_Mono);
    // In a new one-bit image colour 0 is black and 1 is white, so this makes the whole picture
    // light and the loops set only the dark modules.
    image.fill(1);
    for (int y = 0; y < code.size; ++y) {
        for (int x = 0; x < code.size; ++x) {
            if (!code.isDark(x, y))
                continue;
            // Each module becomes a block of scale by scale pixels. At scale 3, module (0, 0)
            // starts at (0 + 4) * 3 = 12 and fills pixels 12 to 14 both ways.
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    image.setPixel((x + border) * scale + dx, (y + border) * scale + dy, 0);
        }
    }
    return image;
}

QPixmap qrPixmap(const QString& text, qreal devicePixelRatio) {
    // A zero or negative ratio counts as 1, which also keeps setDevicePixelRatio below from
    // getting a useless value.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    // Rounded up to whole pixels, so that all modules are equally wide on a screen with a
    // fractional ratio: a product of 4.5 gives 5 pixels a module. The lower bound of 1 keeps the
    // picture from having no size.
    const int scale = std::max(1, static_cast<int>(std::ceil(QrScreenModule * ratio)));
    QPixmap pixmap = QPixmap::fromImage(qrImage(text, scale));
    // The pixmap holds device pixels; with the ratio set, Qt shows it at its logical size and does
    // not blow it up on a dense screen.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// Empty while the page is off, so a caller needs words of its own for that state, as showState
// has.
QString picksPageStatus(const PicksServer& server) {
    return server.running() ? QStringLiteral("Picks page on at ") + server.pageAddress()
                            : QString();
}

// Brings the reminders in line with the server's state and the remembered settings. Call it after
// either has changed, and after the settings are stored, because it reads them back from the
// pool's folder and not from a dialog.
void followPageReminders(AppContext& context, PicksServer& server) {
    const QString name = QStringLiteral("pageReminders");
    // The old reminders go first, whatever follows, so repeated calls leave one set at most and an
    // early return below leaves none. Deleting a null result does nothing.
    delete server.findChild<MailReminders*>(name, Qt::FindDirectChildrenOnly);
    const PicksMemory memory = recallPicksPage(context.dir);
    if (!server.running() || !memory.remind)
        return;
    ReminderSchedule schedule;
    schedule.settings = recallMailSettings(context.dir);
    // Unusable mail settings cost the reminders only; the page itself goes on running.
    if (const Outcome usable = mailSettingsUsable(schedule.settings); !usable) {
        context.messages.exclamation(
            QStringLiteral("No reminders will be sent: %1.").arg(usable.message));
        return;
    }
    // Without a user name the password stays empty and no file is read. An empty path means the
    // default file.
    if (!schedule.settings.user.isEmpty()) {
        const Result<QString> read = readPasswordFile(schedule.settings.passwordFile.isEmpty()
                                                          ? defaultPasswordFile()
                                                          : schedule.settings.passwordFile);
        if (!read) {
            context.messages.exclamation(
                QStringLiteral("No reminders will be sent: %1.").arg(read.message));
            return;
        }
        schedule.password = read.value;
    }
    // The links point where the page listens now.
    schedule.baseUrl = server.pageAddress();
    if (schedule.baseUrl.endsWith(QLatin1Char('/')))
        schedule.baseUrl.chop(1);
    schedule.closeTime = memory.options.closeTime;
    // Widened to 64 bits before multiplying. With 24 hours the result is 86400 seconds.
    schedule.beforeSeconds = qint64{memory.remindHours} * 3600;
    // The server has to be the parent, since the lookup at the top searches its direct children by
    // the name set next.
    auto* reminders = new MailReminders(context.pool, context.changes->folder().fs(), context.dir,
                                        schedule, &server);
    reminders->setObjectName(name);
    // Ends the reminders when the page stops, whoever stops it. As the connection's context
    // object, reminders takes the connection with it when deleted, so the captured pointer is not
    // used afterwards; deleteLater lets the signal finish first.
    QObject::connect(&server, &PicksServer::runningChanged, reminders, [reminders](bool running) {
        if (!running)
            reminders->deleteLater();
    });
    QObject::connect(
        reminders, &MailReminders::reminded, reminders,
        [&context](const MailReport& report, int letters, const QString&) {
            // A round in which every letter went out stays quiet. The lambda holds the context by
            // reference, so the context must outlive the reminders.
            if (report.failures.isEmpty() && report.stopped.isEmpty())
                return;
            QString text = QStringLiteral("%1 of %2 reminders sent.").arg(report.sent).arg(letters);
            if (!report.failures.isEmpty())
                text +=
                    QStringLiteral("\n\nNot sent to:\n") + report.failures.join(QLatin1Char('\n'));
            if (!report.stopped.isEmpty())
                text += QStringLiteral("\n\n%1; sending stopped there.").arg(report.stopped);
            context.messages.exclamation(text);
        });
    // Started once both connections stand, so that a report given early is not lost.
    reminders->start();
}

// Starts the page again with its remembered options if it was on when last noted. The result says
// whether the page is running afterwards, which is true as well when it already was.
bool resumePicksPage(AppContext& context, PicksServer& server) {
    const PicksMemory memory = recallPicksPage(context.dir);
    if (!memory.running || server.running())
        return server.running();
    const Outcome started = server.start(memory.options);
    if (started) {
        followPageReminders(context, server);
        return true;
    }
    // A failed start brings a message but leaves the remembered state alone, so the next call
    // tries again.
    context.messages.exclamation(QStringLiteral("The picks page could not start again on %1: %2")
                                     .arg(baseUrlOf(memory.options), started.message));
    return false;
}

// The listen addresses are gathered once, before the fields are built; an interface that comes up
// later appears when the dialog is opened anew.
PicksPageDialog::PicksPageDialog(AppContext& context, PicksServer& server, QWidget* parent)
    : QDialog(parent)
    , context_(context)
    , server_(server)
    , choices_(listenChoices()) {
    setObjectName(QStringLiteral("PicksPage"));
    setWindowTitle(QStringLiteral("Picks Page"));
    // The build methods add to this layout through layout(), so it must exist before they run. The
    // order of the calls is the order on screen.
    auto* layout = new QVBoxLayout(this);
    buildSettings();
    buildAddress();
    buildLinks();
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Mailing the links is a window of its own (maillinksdialog.h).
    auto* cmdMailLinks = new QPushButton(QStringLiteral("Send Links\u2026"), this);
    cmdMailLinks->setObjectName(QStringLiteral("cmdMailLinks"));
    connect(cmdMailLinks, &QPushButton::clicked, this,
            [this] { showMailLinksDialog(context_, this); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdMailLinks);
    bottom->addStretch();
    bottom->addWidget(cmdClose);
    layout->addLayout(bottom);
    connect(cmdStart, &QPushButton::clicked, this, &PicksPageDialog::onStart);
    connect(cmdCopy, &QPushButton::clicked, this, &PicksPageDialog::onCopy);
    connect(cmdNewLink, &QPushButton::clicked, this, &PicksPageDialog::onNewLink);
    connect(cmdClose, &QPushButton::clicked, this, &PicksPageDialog::onClose);
    // A save on the page touches the log alone; links and state stay as they are.
    connect(&server_, &PicksServer::saved, this, [this] { fillLog(); });
    // Links and members can change outside this window. With the dialog as context object, these
    // connections end with it, though the server and the folder live on.
    connect(&context_.changes->folder().announcer(), &PoolAnnouncer::linksChanged, this,
            [this] { fillLinks(); });
    connect(&context_.changes->folder().announcer(), &PoolAnnouncer::membersChanged, this,
            [this] { fillLinks(); });
    // Last, because it fills widgets that all three build methods create.
    showState();
}

void PicksPageDialog::buildSettings() {
    const PicksMemory memory = recallPicksPage(context_.dir);
    auto* box = new QGroupBox(QStringLiteral("Where and until when"), this);
    auto* form = new QFormLayout(box);
    lstAddress = new QComboBox(box);
    lstAddress->setObjectName(QStringLiteral("lstAddress"));
    // An address's caption can be long: the list opens wide enough to read
    // it, but it never widens the dialog past a small screen.
    lstAddress->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lstAddress->setMinimumContentsLength(24);
    lstAddress->view()->setTextElideMode(Qt::ElideNone);
    for (const ListenChoice& choice : choices_)
        lstAddress->addItem(choice.caption);
    // Stays at 0, this machine only, when the remembered address is not among those present now,
    // for example after a change of network.
    int chosen = 0;
    for (int i = 0; i < choices_.size(); ++i) {
        if (choices_[i].address == memory.options.address)
            chosen = i;
    }
    // The box's index equals the index in choices_, because the captions were added in that order;
    // chosenOptions relies on it.
    lstAddress->setCurrentIndex(chosen);
    form->addRow(QStringLiteral("&Listen on:"), lstAddress);
    txtPort = new QSpinBox(box);
    txtPort->setObjectName(QStringLiteral("txtPort"));
    txtPort->setRange(1, 65535);
    txtPort->setValue(memory.options.port);
    form->addRow(QStringLiteral("&Port:"), txtPort);
    txtClose = new QTimeEdit(memory.options.closeTime, box);
    txtClose->setObjectName(QStringLiteral("txtClose"));
    txtClose->setDisplayFormat(QStringLiteral("HH:mm"));
    form->addRow(QStringLiteral("Picks &close on race day at:"), txtClose);
    txtCert = new QLineEdit(memory.options.certFile, box);
    txtCert->setObjectName(QStringLiteral("txtCert"));
    txtCert->setPlaceholderText(QStringLiteral("none: plain HTTP"));
    form->addRow(QStringLiteral("HTTPS c&ertificate (PEM):"), txtCert);
    txtKey = new QLineEdit(memory.options.keyFile, box);
    txtKey->setObjectName(QStringLiteral("txtKey"));
    form->addRow(QStringLiteral("HTTPS &key (PEM):"), txtKey);
    // The box's words wrap beside it, so that the dialog fits a small screen.
    const QString showPicks = QStringLiteral("Show every member's picks once a race closes");
    chkShowPicks = new QCheckBox(box);
    chkShowPicks->setObjectName(QStringLiteral("chkShowPicks"));
    // The box has no caption of its own, so a screen reader takes its name from here.
    chkShowPicks->setAccessibleName(showPicks);
    // Set before the toggled signal is connected, so loading the stored value does not write it
    // back. The reminder fields below follow the same order.
    chkShowPicks->setChecked(memory.options.showPicks);
    auto* lblShowPicks =
        new QLabel(QStringLiteral("S&how every member's picks once a race closes"), box);
    lblShowPicks->setObjectName(QStringLiteral("lblShowPicks"));
    lblShowPicks->setWordWrap(true);
    // Passes the label's shortcut on to the box, which has no caption to carry one.
    lblShowPicks->setBuddy(chkShowPicks);
    auto* showRow = new QHBoxLayout;
    showRow->addWidget(chkShowPicks);
    showRow->addWidget(lblShowPicks, 1);
    // Takes effect at once, on the running page too, and is kept.
    connect(chkShowPicks, &QCheckBox::toggled, this, [this](bool show) {
        // page() is asked for only while the server runs. Otherwise the choice reaches the page
        // through chosenOptions at the next start.
        if (server_.running())
            server_.page()->setShowPicks(show);
        rememberChoices();
    });
    form->addRow(showRow);
    chkRemind = new QCheckBox(QStringLiteral("&Remind members without picks"), box);
    chkRemind->setObjectName(QStringLiteral("chkRemind"));
    chkRemind->setChecked(memory.remind);
    txtRemindHours = new QSpinBox(box);
    txtRemindHours->setObjectName(QStringLiteral("txtRemindHours"));
    txtRemindHours->setAccessibleName(QStringLiteral("Hours before the close"));
    txtRemindHours->setRange(1, PicksMemory::MostRemindHours);
    txtRemindHours->setValue(memory.remindHours);
    auto* remindRow = new QHBoxLayout;
    remindRow->addWidget(chkRemind);
    remindRow->addWidget(txtRemindHours);
    remindRow->addWidget(new QLabel(QStringLiteral("hours before the close"), box), 1);
    // Kept at once, and followed by the running page.
    const auto remindChanged = [this] {
        // Stored first: followPageReminders reads the remembered settings, so the other order
        // would act on the old ones.
        rememberChoices();
        followPageReminders(context_, server_);
    };
    connect(chkRemind, &QCheckBox::toggled, this, remindChanged);
    connect(txtRemindHours, &QSpinBox::valueChanged, this, remindChanged);
    form->addRow(remindRow);
    // Has no caption yet; showState writes Start or Stop on it.
    cmdStart = new QPushButton(box);
    cmdStart->setObjectName(QStringLiteral("cmdStart"));
    lblState = new QLabel(box);
    lblState->setObjectName(QStringLiteral("lblState"));
    lblState->setWordWrap(true);
    form->addRow(cmdStart, lblState);
    layout()->addWidget(box);
}

// Makes a picture and its text side by side or one above the other, depending on the layout passed
// in, and hands both labels back through the reference parameters. The picture gets a spoken name
// because a QR code says nothing to a screen reader, and the text takes the spare room.
void PicksPageDialog::addCode(QBoxLayout* row, QLabel*& picture, const QString& pictureName,
                              const QString& spokenName, QLabel*& text, const QString& textName) {
    picture = new QLabel(this);
    picture->setObjectName(pictureName);
    picture->setAccessibleName(spokenName);
    text = new QLabel(this);
    text->setObjectName(textName);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setWordWrap(true);
    row->addWidget(picture);
    row->addWidget(text, 1);
}

void PicksPageDialog::buildAddress() {
    auto* row = new QHBoxLayout;
    addCode(row, picQr, QStringLiteral("picQr"), QStringLiteral("QR code of the page's address"),
            lblAddress, QStringLiteral("lblAddress"));
    // The layout must be the QVBoxLayout from the constructor: with another kind this cast would
    // give null.
    qobject_cast<QVBoxLayout*>(layout())->addLayout(row);
}

void PicksPageDialog::buildLinks() {
    // Starts without rows; fillLinks adds them.
    grdLinks = new QTableWidget(0, 2, this);
    grdLinks->setObjectName(QStringLiteral("grdLinks"));
    grdLinks->setAccessibleName(QStringLiteral("Members' links"));
    grdLinks->setHorizontalHeaderLabels({QStringLiteral("Member"), QStringLiteral("Link")});
    grdLinks->horizontalHeader()->setStretchLastSection(true);
    grdLinks->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, which selectedMember counts on when it takes the first selected item.
    grdLinks->setSelectionMode(QAbstractItemView::SingleSelection);
    grdLinks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLinks->setMinimumSize(320, 160);
    // The selected member's code beside the table, so the dialog stays low.
    auto* links = new QHBoxLayout;
    links->addWidget(grdLinks, 1);
    auto* code = new QVBoxLayout;
    addCode(code, picLinkQr, QStringLiteral("picLinkQr"),
            QStringLiteral("QR code of the selected member's link"), lblLink,
            QStringLiteral("lblLink"));
    // A fixed width makes long words wrap, so the dialog does not change its width with the member
    // selected.
    lblLink->setFixedWidth(200);
    lblLink->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    code->addStretch();
    links->addLayout(code);
    qobject_cast<QVBoxLayout*>(layout())->addLayout(links);
    auto* buttons = new QHBoxLayout;
    cmdCopy = new QPushButton(QStringLiteral("&Copy"), this);
    cmdCopy->setObjectName(QStringLiteral("cmdCopy"));
    cmdNewLink = new QPushButton(QStringLiteral("&New Link"), this);
    cmdNewLink->setObjectName(QStringLiteral("cmdNewLink"));
    buttons->addWidget(cmdCopy);
    buttons->addWidget(cmdNewLink);
    buttons->addStretch();
    qobject_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    // Fires for changes made in code too, so fillLinks reaches showLinkCode through its own
    // selection.
    connect(grdLinks, &QTableWidget::itemSelectionChanged, this, &PicksPageDialog::showLinkCode);
    auto* logCaption = new QLabel(QStringLiteral("Latest saves:"), this);
    lstLog = new QListWidget(this);
    lstLog->setObjectName(QStringLiteral("lstLog"));
    lstLog->setAccessibleName(QStringLiteral("Latest saves"));
    lstLog->setMinimumHeight(100);
    logCaption->setBuddy(lstLog);
    layout()->addWidget(logCaption);
    layout()->addWidget(lstLog);
}

// Reads the fields as they stand, whether or not they have been stored; starting, storing and the
// links of a stopped page all use it.
PicksServerOptions PicksPageDialog::chosenOptions() const {
    PicksServerOptions options;
    const int i = lstAddress->currentIndex();
    // Without a valid selection the address keeps the default from PicksServerOptions.
    if (i >= 0 && i < choices_.size())
        options.address = choices_[i].address;
    // The spin box's range of 1 to 65535 fits a quint16, so the cast loses nothing.
    options.port = static_cast<quint16>(txtPort->value());
    options.closeTime = txtClose->time();
    options.certFile = txtCert->text().trimmed();
    options.keyFile = txtKey->text().trimmed();
    options.showPicks = chkShowPicks->isChecked();
    return options;
}

// Redraws the window from the server's state. Run it after each start or stop, because captions,
// locked fields and link addresses all depend on that state.
void PicksPageDialog::showState() {
    const bool running = server_.running();
    cmdStart->setText(running ? QStringLiteral("&Stop") : QStringLiteral("&Start"));
    // These five count only at the start of the page, so they are locked while it runs. The
    // checkboxes stay open because their changes reach the running page.
    for (QWidget* w :
         std::initializer_list<QWidget*>{lstAddress, txtPort, txtClose, txtCert, txtKey})
        w->setEnabled(!running);
    if (running) {
        lblState->setText(picksPageStatus(server_));
        lblAddress->setText(
            QStringLiteral("Members open their own link below. The page's address is\n%1")
                .arg(server_.pageAddress()));
        showCode(picQr, server_.pageAddress());
    } else {
        lblState->setText(QStringLiteral("The picks page is off."));
        lblAddress->setText(QString());
        picQr->clear();
    }
    // Both branches above have set the label afresh, so the notes, one to a line, do not pile up
    // over repeated calls.
    for (const QString& note : unreadableDateNotes(context_.pool))
        lblState->setText(lblState->text() + QLatin1Char('\n') + note);
    fillLinks();
    fillLog();
}

// Rebuilds the table so that row m is member m. Members without a link get a row too, since
// skipping one would shift the indexes that selectedMember returns.
void PicksPageDialog::fillLinks() {
    PickLinks links;
    loadPickLinks(context_.changes->folder().fs(), context_.dir, links);
    // A running server knows its own base address; while it is off, the links show what the fields
    // would give.
    const QString base = server_.running() ? server_.baseUrl() : baseUrlOf(chosenOptions());
    grdLinks->setRowCount(0);
    for (int m = 0; m < memberSpan(context_.pool); ++m) {
        const QString token = links.tokenOf(context_.pool, m);
        const int row = grdLinks->rowCount();
        grdLinks->insertRow(row);
        grdLinks->setItem(row, 0, new QTableWidgetItem(context_.pool.MemberName[at(m)]));
        const QString link = token.isEmpty() ? QString() : memberLink(base, token);
        auto* item = new QTableWidgetItem(
            link.isEmpty() ? QStringLiteral("(made when the page starts)") : link);
        // The bare link is kept apart from the shown text and is empty where the table says it is
        // yet to be made, so showLinkCode can tell the two cases apart.
        item->setData(Qt::UserRole, link);
        grdLinks->setItem(row, 1, item);
    }
    // The office standings page's link, last.
    const int row = grdLinks->rowCount();
    // This row's number equals memberSpan, the test by which showLinkCode and onNewLink know it.
    // With 5 members, rows 0 to 4 are theirs and row 5 is the office's.
    grdLinks->insertRow(row);
    grdLinks->setItem(row, 0, new QTableWidgetItem(StandingsLinkName));
    const QString office =
        links.officeToken.isEmpty() ? QString() : standingsLink(base, links.officeToken);
    auto* item = new QTableWidgetItem(
        office.isEmpty() ? QStringLiteral("(made when the page starts)") : office);
    item->setData(Qt::UserRole, office);
    grdLinks->setItem(row, 1, item);
    if (grdLinks->rowCount() > 0)
        grdLinks->selectRow(0);
    showLinkCode();
}

void PicksPageDialog::showCode(QLabel* picture, const QString& text) {
    // Drawn for the pixel ratio of the screen the dialog is on. The size set below is in logical
    // units: at ratio 2, a picture 200 pixels wide asks for 100.
    picture->setPixmap(qrPixmap(text, devicePixelRatioF()));
    // Never squeezed: a code cut into its quiet zone does not scan.
    picture->setMinimumSize(picture->pixmap().deviceIndependentSize().toSize());
}

void PicksPageDialog::showLinkCode() {
    const int m = selectedMember();
    // Nothing may be selected, for instance while fillLinks empties the table. The link is then
    // empty and the old code and words are cleared.
    const QTableWidgetItem* item = m >= 0 ? grdLinks->item(m, 1) : nullptr;
    const QString link = item ? item->data(Qt::UserRole).toString() : QString();
    if (link.isEmpty()) {
        picLinkQr->clear();
        lblLink->clear();
        return;
    }
    showCode(picLinkQr, link);
    // The link itself is in the table; a long one does not wrap here.
    QString text = m == memberSpan(context_.pool)
                       ? QStringLiteral("The office standings link as a QR code")
                       : QStringLiteral("%1's link as a QR code").arg(grdLinks->item(m, 0)->text());
    // Adds the warning, when there is one for this link, below the words beside the code.
    if (const QString warning = loopbackLinkWarning(link); !warning.isEmpty())
        text += QStringLiteral(".\n") + warning;
    lblLink->setText(text);
}

// Reads the log from the pool folder again each time, so the list matches the file and needs no
// state of its own.
void PicksPageDialog::fillLog() {
    lstLog->clear();
    for (const PicksLogEntry& entry :
         latestPicksLog(context_.changes->folder().fs(), context_.dir, LogLines))
        lstLog->addItem(QStringLiteral("%1  %2, %3, from %4")
                            .arg(entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                 entry.member, entry.race, entry.address));
}

// Gives the selected row, which is also the member index, or -1 without a selection. The office
// row gives memberSpan, one past the last member, so test for it before indexing MemberName.
int PicksPageDialog::selectedMember() const {
    const QList<QTableWidgetItem*> selected = grdLinks->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}

// One button for both directions. A refused or failed start returns early, which leaves the
// remembered settings and the fields as they were.
void PicksPageDialog::onStart() {
    if (server_.running()) {
        server_.stop();
    } else {
        const PicksServerOptions options = chosenOptions();
        // True when exactly one of the two is filled in. Both empty means plain HTTP, and both
        // filled in means HTTPS.
        if (options.certFile.isEmpty() != options.keyFile.isEmpty()) {
            context_.messages.exclamation(
                QStringLiteral("HTTPS needs both the certificate and its key."));
            return;
        }
        if (const Outcome started = server_.start(options); !started) {
            context_.messages.exclamation(QStringLiteral("The picks page could not start on %1: %2")
                                              .arg(baseUrlOf(options), started.message));
            return;
        }
    }
    // Order matters: the server's new state is stored, then the reminders are set up from what was
    // stored, then the window is redrawn. A stop takes the same way, so the page is not resumed
    // later.
    rememberChoices();
    followPageReminders(context_, server_);
    showState();
}

// Stores the whole set each time, so ticking a checkbox also keeps what the other fields hold at
// that moment. The running flag comes from the server and is what resumePicksPage goes by. A
// failure to store is reported and changes nothing else.
void PicksPageDialog::rememberChoices() {
    PicksMemory memory;
    memory.running = server_.running();
    memory.options = chosenOptions();
    memory.remind = chkRemind->isChecked();
    memory.remindHours = txtRemindHours->value();
    if (!rememberPicksPage(context_.dir, memory))
        context_.messages.exclamation(
            QStringLiteral("Tallomo could not note the picks page's settings in %1.")
                .arg(PicksMemoryFileName));
}

void PicksPageDialog::onCopy() {
    const int m = selectedMember();
    if (m < 0 || !grdLinks->item(m, 1))
        return;
    const QString link = grdLinks->item(m, 1)->data(Qt::UserRole).toString();
    QApplication::clipboard()->setText(grdLinks->item(m, 1)->text());
    // The text is on the clipboard by now; the warning informs and does not undo the copy.
    if (const QString warning = loopbackLinkWarning(link); !warning.isEmpty())
        context_.messages.exclamation(QStringLiteral("The link was copied. ") + warning);
}

void PicksPageDialog::onNewLink() {
    const int m = selectedMember();
    if (m < 0)
        return;
    // Must be settled before MemberName is indexed, because the office row lies one past the last
    // member.
    const bool office = m == memberSpan(context_.pool);
    if (!context_.messages.question(
            QStringLiteral("%1 present link will stop working. Make a new link?")
                .arg(office ? QStringLiteral("The office standings page's")
                            : context_.pool.MemberName[at(m)] + QStringLiteral("'s"))))
        return;
    const ChangeOutcome out = office ? renewStandingsLink(context_.changes->folder(), context_.pool)
                                     : renewPickLink(context_.changes->folder(), context_.pool, m);
    if (!out)
        context_.messages.exclamation(out.message);
    // Refilled after a failure as well, so the table shows what the folder really holds.
    fillLinks();
    // fillLinks leaves the first row selected, so the row worked on is chosen again and its code
    // appears.
    grdLinks->selectRow(m);
}

// Closing does not stop the page: the dialog holds the server by reference and leaves it running.
void PicksPageDialog::onClose() {
    accept();
}

// Blocks until the dialog closes. Context and server must outlive the call, as the dialog keeps
// references to both.
void showPicksPageDialog(AppContext& context, PicksServer& server, QWidget* parent) {
    PicksPageDialog dialog(context, server, parent);
    dialog.exec();
}

} // namespace tallomo
