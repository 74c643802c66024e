#pragma once

// File > Picks Page…: starts and stops the page members enter their picks
// on, chooses where it listens (this machine only, or one of the machine's
// network addresses) and when picks close, shows the page's address with its
// QR code, every member's link (Copy, New Link) with the selected one's QR
// code, and the latest saves.
// The server belongs to the main window and runs on after the dialog closes.

#include "serve/picksmemory.h"
#include "ui/appcontext.h"

#include <QDialog>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimeEdit;

namespace tallomo {

class PicksServer;

// The addresses the page can listen on: this machine only first, then each
// network address of the machine with its interface's name.
struct ListenChoice {
    QString caption; // "This machine only (127.0.0.1)", "eth0: 192.168.1.20"
    QHostAddress address;
};
QList<ListenChoice> listenChoices();

// The picture of a QR code, `scale` pixels a module, with a quiet border.
QImage qrImage(const QString& text, int scale);
// The code as shown in the dialog: whole device pixels a module, at least
// QrScreenModule device-independent pixels, so a phone held up to the screen
// reads it.
constexpr int QrScreenModule = 4;
QPixmap qrPixmap(const QString& text, qreal devicePixelRatio);

class PicksPageDialog final : public QDialog {
    Q_OBJECT
public:
    PicksPageDialog(AppContext& context, PicksServer& server, QWidget* parent = nullptr);

    void onStart(); // Start, or Stop while running
    void onCopy();
    void onNewLink();
    void onClose();

private:
    void buildSettings();
    void buildAddress();
    // A QR code's picture and its text, into `row`.
    void addCode(QBoxLayout* row, QLabel*& picture, const QString& pictureName,
                 const QString& spokenName, QLabel*& text, const QString& textName);
    void buildLinks();
    void showState();
    void fillLinks();
    void fillLog();
    void showLinkCode();
    void showCode(QLabel* picture, const QString& text);
    PicksServerOptions chosenOptions() const;
    // Notes the page's settings as chosen, and whether it runs, for the next start.
    void rememberChoices();
    int selectedMember() const;

    AppContext& context_;
    PicksServer& server_;
    QList<ListenChoice> choices_;

    QComboBox* lstAddress = nullptr;
    QSpinBox* txtPort = nullptr;
    QTimeEdit* txtClose = nullptr;
    QLineEdit* txtCert = nullptr;
    QLineEdit* txtKey = nullptr;
    QCheckBox* chkShowPicks = nullptr;
    QCheckBox* chkRemind = nullptr;
    QSpinBox* txtRemindHours = nullptr;
    QPushButton* cmdStart = nullptr;
    QLabel* lblState = nullptr;
    QLabel* lblAddress = nullptr;
    QLabel* picQr = nullptr;
    QTableWidget* grdLinks = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdNewLink = nullptr;
    QLabel* picLinkQr = nullptr;
    QLabel* lblLink = nullptr;
    QListWidget* lstLog = nullptr;
    QPushButton* cmdClose = nullptr;
};

// The main window's status text while the page runs; empty when it does not.
QString picksPageStatus(const PicksServer& server);

// Starts the page as it was remembered for this pool, when it was running at
// the last exit; false (with the user told why) when it cannot start.
bool resumePicksPage(AppContext& context, PicksServer& server);

// The reminders by e-mail of the window's page, as kept in picks-page.ini:
// while the page runs and the box is on, the members without picks for the
// next race are mailed a reminder the chosen hours before its close, as
// `tallomo serve --remind` does. Called whenever the page starts or stops
// or the choice changes; the reminders end with the page.
void followPageReminders(AppContext& context, PicksServer& server);

// Opens the dialog, modal.
void showPicksPageDialog(AppContext& context, PicksServer& server, QWidget* parent);

} // namespace tallomo
