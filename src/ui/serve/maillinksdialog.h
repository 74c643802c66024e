#pragma once

// Picks Page > Mail Links…: the office's mail server (stored for the pool in
// mail-server.ini, the password read from its owner-only file), every member
// who gets a link, a preview of the selected member's letter, and Send,
// which mails each member their own link as `tallomo mail links` does.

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

class MailLinksDialog final : public QDialog {
    Q_OBJECT
public:
    MailLinksDialog(AppContext& context, QWidget* parent = nullptr);

    void onSend();
    void onClose();

private:
    void buildServer();
    void buildRecipients();
    void fillRecipients();
    void showPreview();
    MailSettings chosenSettings() const;
    QString baseUrl() const;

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
    QPushButton* cmdClose = nullptr;
};

void showMailLinksDialog(AppContext& context, QWidget* parent);

} // namespace tallomo
