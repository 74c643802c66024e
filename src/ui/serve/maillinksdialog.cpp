/*
 * Mails members their own pick links from a modal window. The constructor builds the server
 * fields, the recipient list and the letter preview, then fills them from the pool folder. Sending
 * checks the settings, reads the password, makes missing links and plans every letter before the
 * batch starts; the batch's signals then drive the progress label and the closing report. Preview
 * and sending both take the settings from the widgets through one method, so an edit shows up in
 * both. Closing during a run only asks for a cancel, and the report slot closes the window
 * afterwards.
 */
#include "maillinksdialog.h"

#include "core/addresses.h"
#include "core/arrayindex.h"
#include "core/pooleditor.h"
#include "core/poolrules.h"
#include "mail/mailbatch.h"
#include "mail/mailrun.h"
#include "mail/memberletters.h"
#include "platform/busycursor.h"
#include "platform/messageservice.h"
#include "serve/picklinkmaker.h"
#include "serve/picksmemory.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tallomo {

namespace {

// Each list row carries its member index under this role, or -1 for a member without an address,
// so no code has to parse the row's text.
constexpr int MemberRole = Qt::UserRole;

// Returns the same pointer with its own type, so a widget can be created, named and stored in one
// expression.
template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

MailLinksDialog::MailLinksDialog(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , context_(context) {
    setObjectName(QStringLiteral("MailLinks"));
    setWindowTitle(QStringLiteral("Mail Links"));
    setModal(true);
    // Installed before the build methods run: they add their parts through layout(), which would
    // be null without it.
    auto* layout = new QVBoxLayout(this);
    buildServer();
    // Must come before the bottom row is put together, because it creates lblSummary.
    buildRecipients();
    cmdSend = named(new QPushButton(QStringLiteral("Send Links"), this), "cmdSend");
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel Sending"), this), "cmdCancel");
    cmdCancel->setEnabled(false);
    cmdClose = named(new QPushButton(QStringLiteral("Close"), this), "cmdClose");
    lblProgress = named(new QLabel(this), "lblProgress");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblSummary);
    bottom->addStretch();
    bottom->addWidget(lblProgress);
    bottom->addWidget(cmdSend);
    bottom->addWidget(cmdCancel);
    bottom->addWidget(cmdClose);
    layout->addLayout(bottom);
    batch_ = new MailBatch(this);
    connect(batch_, &MailBatch::progressed, this, &MailLinksDialog::showProgress);
    connect(batch_, &MailBatch::finished, this, &MailLinksDialog::showSent);
    connect(cmdSend, &QPushButton::clicked, this, &MailLinksDialog::onSend);
    connect(cmdCancel, &QPushButton::clicked, this, &MailLinksDialog::onCancel);
    connect(cmdClose, &QPushButton::clicked, this, &MailLinksDialog::onClose);
    connect(lstRecipients, &QListWidget::currentRowChanged, this, &MailLinksDialog::showPreview);
    connect(txtMailFrom, &QLineEdit::textChanged, this, &MailLinksDialog::showPreview);
    // Runs last: it sets cmdSend and lblSummary, and the preview it ends with reads the server
    // fields.
    fillRecipients();
}

void MailLinksDialog::buildServer() {
    const MailSettings stored = recallMailSettings(context_.dir);
    auto* form = new QFormLayout;
    txtSmtpHost = named(new QLineEdit(stored.host, this), "txtSmtpHost");
    txtSmtpPort = named(new QSpinBox(this), "txtSmtpPort");
    txtSmtpPort->setRange(1, 65535);
    txtSmtpPort->setValue(stored.port);
    lstSmtpTls = named(new QComboBox(this), "lstSmtpTls");
    lstSmtpTls->addItem(QStringLiteral("STARTTLS"), mailTlsName(MailTls::StartTls));
    lstSmtpTls->addItem(QStringLiteral("TLS from the start"), mailTlsName(MailTls::Tls));
    lstSmtpTls->addItem(QStringLiteral("None (not encrypted)"), mailTlsName(MailTls::None));
    // Selects by the name stored as item data, not by position, so the entries can be reordered. A
    // name that is not in the list gives -1 and leaves the box without a selection.
    lstSmtpTls->setCurrentIndex(lstSmtpTls->findData(mailTlsName(stored.tls)));
    txtSmtpUser = named(new QLineEdit(stored.user, this), "txtSmtpUser");
    txtPasswordFile = named(new QLineEdit(stored.passwordFile, this), "txtPasswordFile");
    // The default file as the manual names it, the home folder as "~".
    QString defaultFile = defaultPasswordFile();
    // The slash in the test keeps a sibling folder from matching: with home /home/ab, /home/ab/x
    // becomes ~/x while /home/abc/x stays whole. The short form is for display; when the field is
    // empty, onSend asks for the default path again.
    if (defaultFile.startsWith(QDir::homePath() + QLatin1Char('/')))
        defaultFile.replace(0, QDir::homePath().size(), QStringLiteral("~"));
    txtPasswordFile->setPlaceholderText(defaultFile);
    txtCaFile = named(new QLineEdit(stored.caFile, this), "txtCaFile");
    txtCaFile->setPlaceholderText(QStringLiteral("the system's"));
    txtMailFrom = named(new QLineEdit(stored.from, this), "txtMailFrom");
    form->addRow(QStringLiteral("Mail server:"), txtSmtpHost);
    form->addRow(QStringLiteral("Port:"), txtSmtpPort);
    form->addRow(QStringLiteral("Encryption:"), lstSmtpTls);
    form->addRow(QStringLiteral("User:"), txtSmtpUser);
    form->addRow(QStringLiteral("Password file:"), txtPasswordFile);
    form->addRow(QStringLiteral("Certificates:"), txtCaFile);
    form->addRow(QStringLiteral("Sender's address:"), txtMailFrom);
    // The cast relies on the constructor having installed a QVBoxLayout, since QLayout itself
    // offers no addLayout.
    static_cast<QVBoxLayout*>(layout())->addLayout(form);
}

void MailLinksDialog::buildRecipients() {
    lstRecipients = named(new QListWidget(this), "lstRecipients");
    txtPreview = named(new QPlainTextEdit(this), "txtPreview");
    txtPreview->setReadOnly(true);
    txtPreview->setMinimumWidth(360);
    lblSummary = named(new QLabel(this), "lblSummary");
    auto* row = new QHBoxLayout;
    row->addWidget(lstRecipients, 1);
    row->addWidget(txtPreview, 2);
    static_cast<QVBoxLayout*>(layout())->addLayout(row, 1);
}

// Uses the address remembered for the picks page, not that of a running server, so links can be
// written while the page is off.
QString MailLinksDialog::baseUrl() const {
    return baseUrlOf(recallPicksPage(context_.dir).options);
}

// Starts from the stored settings and overwrites what has a field here, so whatever else they hold
// is carried along when onSend stores the result.
MailSettings MailLinksDialog::chosenSettings() const {
    MailSettings settings = recallMailSettings(context_.dir);
    settings.host = txtSmtpHost->text().trimmed();
    settings.port = txtSmtpPort->value();
    parseMailTls(lstSmtpTls->currentData().toString(), settings.tls);
    settings.user = txtSmtpUser->text().trimmed();
    settings.passwordFile = txtPasswordFile->text().trimmed();
    settings.caFile = txtCaFile->text().trimmed();
    settings.from = txtMailFrom->text().trimmed();
    return settings;
}

void MailLinksDialog::fillRecipients() {
    lstRecipients->clear();
    const PoolData& pool = context_.pool;
    MemberAddresses addresses;
    loadAddresses(context_.changes->folder().fs(), context_.dir, addresses);
    int count = 0;
    for (int m = 0; m < memberSpan(pool); ++m) {
        const QString address = addresses.addressOf(pool, m);
        auto* item = new QListWidgetItem(
            address.isEmpty() ? QStringLiteral("%1 (no address)").arg(pool.MemberName[at(m)])
                              : QStringLiteral("%1 <%2>").arg(pool.MemberName[at(m)], address));
        item->setData(MemberRole, address.isEmpty() ? -1 : m);
        // Members without an address stay visible but cannot be picked, and they are left out of
        // the count that enables Send.
        if (address.isEmpty())
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        else
            ++count;
        lstRecipients->addItem(item);
    }
    lblSummary->setText(count == 1 ? QStringLiteral("1 member gets a link")
                                   : QStringLiteral("%1 members get a link").arg(count));
    cmdSend->setEnabled(count > 0);
    for (int row = 0; row < lstRecipients->count(); ++row) {
        if (lstRecipients->item(row)->data(MemberRole).toInt() >= 0) {
            lstRecipients->setCurrentRow(row);
            break;
        }
    }
    // Called outright because, when nobody has an address, the loop makes no row current and no
    // signal comes to clear the preview.
    showPreview();
}

// Reads addresses and links from the pool folder on every call, so the preview follows the folder
// as it is now. It runs on each change of row and each edit of the sender's address.
void MailLinksDialog::showPreview() {
    const QListWidgetItem* item = lstRecipients->currentItem();
    // No current row and a member without an address both come out as -1 and leave the preview
    // empty.
    const int member = item ? item->data(MemberRole).toInt() : -1;
    if (member < 0) {
        txtPreview->clear();
        return;
    }
    MemberAddresses addresses;
    loadAddresses(context_.changes->folder().fs(), context_.dir, addresses);
    PickLinks links;
    loadPickLinks(context_.changes->folder().fs(), context_.dir, links);
    const QString token = links.tokenOf(context_.pool, member);
    // A member without a link yet gets one when the links are sent.
    const QString link =
        token.isEmpty() ? QStringLiteral("(the member's new link)") : memberLink(baseUrl(), token);
    const MailMessage letter = linkLetter(chosenSettings(), context_.pool, member,
                                          addresses.addressOf(context_.pool, member), link);
    // All values go into one arg call, which fills the places in a single pass, so a "%1" inside
    // the letter's text is not taken for a placeholder.
    txtPreview->setPlainText(QStringLiteral("From: %1 <%2>\nTo: %3 <%4>\nSubject: %5\n\n%6\n"
                                            "[QR code of the link attached]")
                                 .arg(letter.fromName, letter.fromAddress, letter.toName,
                                      letter.toAddress, letter.subject, letter.text));
}

// Every check that can refuse comes before the batch starts, and a return before setSending(true)
// leaves the fields open for another try.
void MailLinksDialog::onSend() {
    const MailSettings settings = chosenSettings();
    if (const Outcome usable = mailSettingsUsable(settings); !usable) {
        context_.messages.refuse(
            QStringLiteral("The links cannot be sent: %1.").arg(usable.message));
        return;
    }
    QString password;
    // Without a user name no password file is read and the password stays empty.
    if (!settings.user.isEmpty()) {
        const Result<QString> read = readPasswordFile(
            settings.passwordFile.isEmpty() ? defaultPasswordFile() : settings.passwordFile);
        if (!read) {
            context_.messages.refuse(
                QStringLiteral("The links cannot be sent: %1.").arg(read.message));
            return;
        }
        password = read.value;
    }
    // Settings that cannot be stored bring a warning but do not stop the run, which uses the
    // values in hand.
    if (!rememberMailSettings(context_.dir, settings))
        context_.messages.exclamation(
            QStringLiteral("The mail settings could not be kept in %1; they are used this time.")
                .arg(QDir(context_.dir).filePath(MailSettingsFileName)));
    PickLinks links;
    {
        // Making the missing links writes the pool folder: that stays here,
        // on the event loop; the worker only sends what is planned now.
        BusyCursor busy(this);
        const ChangeOutcome made =
            ensurePickLinks(context_.changes->folder(), context_.pool, links);
        if (!made) {
            context_.messages.exclamation(made.message);
            return;
        }
    }
    // Loaded again after the links are made, so the plan follows the addresses in the folder now
    // and can differ from the count shown when the window opened.
    MemberAddresses addresses;
    loadAddresses(context_.changes->folder().fs(), context_.dir, addresses);
    QVector<Letter> plan;
    const QString base = baseUrl();
    const QString office =
        links.officeToken.isEmpty() ? QString() : standingsLink(base, links.officeToken);
    for (int m = 0; m < memberSpan(context_.pool); ++m) {
        const QString address = addresses.addressOf(context_.pool, m);
        if (address.isEmpty())
            continue;
        plan.push_back({context_.pool.MemberName[at(m)], QStringLiteral("link"),
                        linkLetter(settings, context_.pool, m, address,
                                   memberLink(base, links.tokenOf(context_.pool, m)), office)});
    }
    // Kept for showSent, which gives the number sent out of the number planned.
    letters_ = static_cast<int>(plan.size());
    if (!batch_->start(settings, password, context_.dir, plan))
        return;
    setSending(true);
    lblProgress->setText(QStringLiteral("Sending 0 of %1…").arg(letters_));
}

bool MailLinksDialog::sending() const {
    return batch_->running();
}

// Send and Cancel swap, and the server fields lock, because the batch was given its settings at
// the start and later edits would not belong to this run.
void MailLinksDialog::setSending(bool sending) {
    cmdSend->setEnabled(!sending);
    cmdCancel->setEnabled(sending);
    for (QWidget* box : {static_cast<QWidget*>(txtSmtpHost), static_cast<QWidget*>(txtSmtpPort),
                         static_cast<QWidget*>(lstSmtpTls), static_cast<QWidget*>(txtSmtpUser),
                         static_cast<QWidget*>(txtPasswordFile), static_cast<QWidget*>(txtCaFile),
                         static_cast<QWidget*>(txtMailFrom)})
        box->setEnabled(!sending);
}

// The numbers are filled in first and the member's name last, so a percent sign in a name is left
// alone. With 3, 12 and a success the label reads "Sending 3 of 12 (sent to" and the name.
void MailLinksDialog::showProgress(int done, int total, const QString& member, bool sent) {
    lblProgress->setText(
        QStringLiteral("Sending %1 of %2 (%3 %4)…")
            .arg(done)
            .arg(total)
            .arg(sent ? QStringLiteral("sent to") : QStringLiteral("failed for"), member));
}

// Only asks the batch to stop. The button goes off at once so the request is made once, and
// showSent puts the buttons back when the batch reports its end.
void MailLinksDialog::onCancel() {
    batch_->cancel();
    cmdCancel->setEnabled(false);
    lblProgress->setText(QStringLiteral("Stopping after this letter…"));
}

void MailLinksDialog::showSent(const MailReport& report) {
    setSending(false);
    lblProgress->clear();
    QString text = QStringLiteral("%1 of %2 links sent.").arg(report.sent).arg(letters_);
    if (!report.failures.isEmpty())
        text += QStringLiteral("\n\nNot sent to:\n") + report.failures.join(QLatin1Char('\n'));
    if (!report.stopped.isEmpty())
        text += QStringLiteral("\n\n%1; sending stopped there.").arg(report.stopped);
    if (report.cancelled > 0)
        text += QStringLiteral("\n\nCancelled: %1 not sent.").arg(report.cancelled);
    // Carries out a close that reject() put off, without a report box. The base class is called
    // directly because the wait is over.
    if (closeWhenDone_) {
        closeWhenDone_ = false;
        QDialog::reject();
    }
    // The plain information box is kept for a run with no failure, no stop and no cancelled
    // letter.
    if (report.failures.isEmpty() && report.stopped.isEmpty() && report.cancelled == 0)
        context_.messages.information(text);
    else
        context_.messages.exclamation(text);
    showPreview();
}

// Escape and the title bar's close button arrive here too. During a run the request is noted and
// the window stays up until showSent.
void MailLinksDialog::reject() {
    if (batch_->running()) {
        closeWhenDone_ = true;
        onCancel();
        return;
    }
    QDialog::reject();
}

// close() leads through QDialog's close event to reject(), so this button waits for a run as well;
// accept() would skip that check.
void MailLinksDialog::onClose() {
    close();
}

// The dialog lives on this stack frame until exec() returns, and reject() holds that back while
// letters are going out.
void showMailLinksDialog(AppContext& context, QWidget* parent) {
    MailLinksDialog dialog(context, parent);
    dialog.exec();
}

} // namespace tallomo
