#pragma once

// Picks Page > Mail Links…: the office's mail server (stored for the pool in
// mail-server.ini, the password read from its owner-only file), every member
// who gets a link, a preview of the selected member's letter, and Send,
// which mails each member their own link as `tallomo mail links` does. The
// letters go out on a worker thread: the window shows how far the run is
// and stays usable, and Cancel stops it after the letter being sent.

#include "mail/mailrun.h"
#include "mail/mailsettings.h"
#include "ui/appcontext.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace tallomo {

class MailBatch;

class MailLinksDialog final : public QDialog {
    Q_OBJECT
public:
    MailLinksDialog(AppContext& context, QWidget* parent = nullptr);

    void onSend();
    void onCancel();
    void onClose();
    // Closing while letters go out cancels the rest; the window closes once
    // the letter being sent is done.
    void reject() override;
    bool sending() const;

private:
    void buildServer();
    void buildRecipients();
    void fillRecipients();
    void showPreview();
    MailSettings chosenSettings() const;
    QString baseUrl() const;
    void showProgress(int done, int total, const QString& member, bool sent);
    void showSent(const MailReport& report);
    void setSending(bool sending);

    AppContext& context_;

    QLineEdit* txtSmtpHost = nullptr;
    QSpinBox* txtSmtpPort = nullptr;
    QComboBox* lstSmtpTls = nullptr;
    QLineEdit* txtSmtpUser = nullptr;
    QLineEdit* txtPasswordFile = nullptr;
    QLineEdit* txtCaFile = nullptr;
    QLineEdit* txtMailFrom = nullptr;
    QListWidget* lstRecipients = nullptr;
    QPlainTextEdit* txtPreview = nullptr;
    QLabel* lblSummary = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblProgress = nullptr;

    MailBatch* batch_ = nullptr;
    int letters_ = 0;
    bool closeWhenDone_ = false;
};

void showMailLinksDialog(AppContext& context, QWidget* parent);

} // namespace tallomo
