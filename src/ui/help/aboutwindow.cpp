/*
 * Shows a modal window with the product title, version, credits, description and contact lines.
 * The constructor builds the fixed controls and writes the version into the title;
 * prepareAboutWindow then adds the caption, credits and description and reveals the two controls
 * that were built hidden. Keys typed in the description pass through eventFilter first, which lets
 * through plain movement only.
 */
#include "aboutwindow.h"

#include "abouttexts.h"
#include "platform/busycursor.h"
#include "platform/messageservice.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "ui/pictures.h"
#include "ui/readonly.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

#include <array>

namespace tallomo {

namespace {
// The two spaces at the end part the title from the version text that onOpen and
// prepareAboutWindow append.
const QString TitleText = QStringLiteral("Tallomo - Stock Car  ");
const QString CaptionText = QStringLiteral("About Tallomo - Stock Car  ");

// The maker's panels down the right-hand side, with their lines.
struct MakerRow {
    const char* name;
    // Points to a field of AboutTexts and not to a text, so the table can be built without loading
    // the texts; buildControls looks the field up with texts.*row.text.
    QString AboutTexts::*text;
    TwipsBox box;
};
// Left, top, width and height in twips. The boxes form one column: the first ends at 2064 + 1092 =
// 3156, 12 below the top of the second at 3144, so a changed height means moving the boxes under
// it.
const std::array<MakerRow, 5> MakerRows = {{
    {"MakerBox", &AboutTexts::maker, {6708, 2064, 1908, 1092}},
    {"POBox", &AboutTexts::postal, {6708, 3144, 1908, 276}},
    {"CityStateBox", &AboutTexts::city, {6708, 3408, 1908, 432}},
    {"PhoneBox", &AboutTexts::phone, {6720, 3840, 1908, 276}},
    {"EmailBox", &AboutTexts::email, {6708, 4128, 1908, 516}},
}};

bool isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}
} // namespace

TalHelp::TalHelp(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , context_(context) {
    // Done ahead of buildControls, which already asks for the logo and the OK picture.
    initResources();
    setObjectName(QStringLiteral("TalHelp"));
    // showAboutWindow keeps the window on the stack, so Qt must not delete it when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);
    setAutoFillBackground(true);

    buildControls();
    connect(cmdOK, &PictureButton::clicked, this, &TalHelp::onOk);
    sizeWindowToFitTwips(this, 8628, 5688, 48);
    onOpen();
}

void TalHelp::buildControls() {
    titleBox = placeControl<Panel3D>(this, "titleBox", {48, 48, 6636, 396}, QString());
    titleBox->setWordWrap(true);
    QFont bold = titleBox->font();
    bold.setPointSize(12);
    bold.setBold(true);
    titleBox->setFont(bold);

    aboutBox0 = placeControl<QLabel>(this, "aboutBox0", {45, 450, 6630, 780});
    aboutBox0->setAlignment(Qt::AlignCenter);
    aboutBox0->setWordWrap(true);
    aboutBox0->setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette red = aboutBox0->palette();
    red.setColor(QPalette::WindowText, QColor(192, 0, 0));
    aboutBox0->setPalette(red);
    // Stays hidden, like aboutField below, until prepareAboutWindow has a text for it.
    aboutBox0->hide();

    aboutField = placeControl<QPlainTextEdit>(this, "aboutField", {48, 1248, 6636, 2604});
    aboutField->setReadOnly(true);
    aboutField->setAccessibleName(QStringLiteral("About Tallomo"));
    // Selection by keyboard gives the read-only text a cursor that the keys let through by
    // eventFilter can move.
    aboutField->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    aboutField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette field = aboutField->palette();
    field.setColor(QPalette::Base, QColor(192, 192, 192));
    aboutField->setPalette(field);
    aboutField->installEventFilter(this);
    aboutField->hide();

    auto* logo = placeControl<QLabel>(this, "LogoImage", {6708, 48, 1860, 1980});
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(picturePixmap(QStringLiteral("logo.svg"), QSize(120, 120), this));

    const AboutTexts& texts = aboutTexts();
    for (const MakerRow& row : MakerRows) {
        auto* panel = placeControl<Panel3D>(this, row.name, row.box, texts.*row.text);
        panel->setWordWrap(true);
        shortenLongWords(panel); // the folders' paths
    }

    cmdOK =
        placeControl<PictureButton>(this, "cmdOK", {6816, 4704, 1728, 900}, QStringLiteral("OK"),
                                    pictureIcon(QStringLiteral("icons/ok.svg")));
}

void TalHelp::onOpen() {
    BusyCursor busy(this);
    titleBox->setText(TitleText + context_.pool.VersionText);
}

void TalHelp::onOk() {
    accept();
}

bool TalHelp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == aboutField && event->type() == QEvent::KeyPress) {
        // The about text is read-only: every key beeps, and only the keys that move
        // through the text are let through.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Escape closes the window, as in every dialog.
        if (key->key() == Qt::Key_Escape) {
            // Handled ahead of the beep, so closing by Escape is silent. Returning true keeps the
            // key from the text field.
            reject();
            return true;
        }
        context_.messages.beep();
        // The modifiers are compared as a whole: Down, Shift+Down and the keypad's Down pass,
        // while Ctrl+End is swallowed after the beep. The keypad has its own case because Qt marks
        // its keys with a modifier.
        const bool plainMove = key->modifiers() == Qt::NoModifier ||
                               key->modifiers() == Qt::ShiftModifier ||
                               key->modifiers() == Qt::KeypadModifier;
        if (isNavigationKey(key->key()) && plainMove)
            return false;
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Apart from showing the window, this is all the About command does, so a caller can have the
// filled window without entering its modal loop.
void prepareAboutWindow(TalHelp& window) {
    window.setWindowTitle(
        readOnlyTitle(window.context_, CaptionText + window.context_.pool.VersionText));
    window.aboutBox0->setVisible(true);
    window.aboutBox0->setText(aboutTexts().credits);
    window.aboutField->setVisible(true);
    window.aboutField->setPlainText(aboutTexts().description);
}

void showAboutWindow(AppContext& context, QWidget* parent) {
    TalHelp window(context, parent);
    prepareAboutWindow(window);
    window.exec();
}

} // namespace tallomo
