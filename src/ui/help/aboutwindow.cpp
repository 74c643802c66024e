#include "aboutwindow.h"

#include "abouttexts.h"
#include "platform/busycursor.h"
#include "platform/messageservice.h"
#include "platform/twips.h"
#include "platform/widgets3d.h"
#include "ui/main/pictures.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

namespace tallomo {

namespace {
const QString TitleText = QStringLiteral("Tallomo - Stock Car  ");
const QString CaptionText = QStringLiteral("About Tallomo - Stock Car  ");

Panel3D* makePanel(QWidget* parent, const QString& name, const QString& text, int left, int top,
                   int width, int height) {
    auto* panel = new Panel3D(text, parent);
    panel->setObjectName(name);
    panel->setWordWrap(true);
    placeTwips(panel, left, top, width, height);
    return panel;
}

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
    initResources();
    setObjectName(QStringLiteral("TalHelp"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);
    setAutoFillBackground(true);

    titleBox_ = makePanel(this, QStringLiteral("titleBox"), QString(), 48, 48, 6636, 396);
    QFont bold = titleBox_->font();
    bold.setPointSize(12);
    bold.setBold(true);
    titleBox_->setFont(bold);

    aboutBox0_ = new QLabel(this);
    aboutBox0_->setObjectName(QStringLiteral("aboutBox0"));
    aboutBox0_->setAlignment(Qt::AlignCenter);
    aboutBox0_->setWordWrap(true);
    aboutBox0_->setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette red = aboutBox0_->palette();
    red.setColor(QPalette::WindowText, QColor(192, 0, 0));
    aboutBox0_->setPalette(red);
    placeTwips(aboutBox0_, 45, 450, 6630, 780);
    aboutBox0_->hide();

    aboutField_ = new QPlainTextEdit(this);
    aboutField_->setObjectName(QStringLiteral("aboutField"));
    aboutField_->setReadOnly(true);
    aboutField_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    aboutField_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette field = aboutField_->palette();
    field.setColor(QPalette::Base, QColor(192, 192, 192));
    aboutField_->setPalette(field);
    placeTwips(aboutField_, 48, 1248, 6636, 2604);
    aboutField_->installEventFilter(this);
    aboutField_->hide();

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("LogoImage"));
    logo->setAlignment(Qt::AlignCenter);
    placeTwips(logo, 6708, 48, 1860, 1980);
    logo->setPixmap(picturePixmap(QStringLiteral("logo.svg"), QSize(120, 120), this));

    const AboutTexts& texts = aboutTexts();
    makePanel(this, QStringLiteral("MakerBox"), texts.maker, 6708, 2064, 1908, 1092);
    makePanel(this, QStringLiteral("POBox"), texts.postal, 6708, 3144, 1908, 276);
    makePanel(this, QStringLiteral("CityStateBox"), texts.city, 6708, 3408, 1908, 432);
    makePanel(this, QStringLiteral("PhoneBox"), texts.phone, 6720, 3840, 1908, 276);
    makePanel(this, QStringLiteral("EmailBox"), texts.email, 6708, 4128, 1908, 516);

    cmdOK_ =
        new PictureButton(QStringLiteral("OK"), pictureIcon(QStringLiteral("icons/ok.svg")), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    placeTwips(cmdOK_, 6816, 4704, 1728, 900);
    connect(cmdOK_, &PictureButton::clicked, this, &TalHelp::onOk);

    sizeWindowToFitTwips(this, 8628, 5688, 48);
    onOpen();
}

void TalHelp::onOpen() {
    BusyCursor busy(this);
    titleBox_->setText(TitleText + context_.pool.VersionText);
}

void TalHelp::onOk() {
    accept();
}

bool TalHelp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == aboutField_ && event->type() == QEvent::KeyPress) {
        // The description never changes: every key beeps, only moving through the text is let
        // through.
        context_.messages.beep();
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plainMove = key->modifiers() == Qt::NoModifier ||
                               key->modifiers() == Qt::ShiftModifier ||
                               key->modifiers() == Qt::KeypadModifier;
        if (isNavigationKey(key->key()) && plainMove)
            return false;
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void prepareAboutWindow(TalHelp& window) {
    window.setWindowTitle(CaptionText + window.context_.pool.VersionText);
    window.aboutBox0_->setVisible(true);
    window.aboutBox0_->setText(aboutTexts().credits);
    window.aboutField_->setVisible(true);
    window.aboutField_->setPlainText(aboutTexts().description);
}

void showAboutWindow(AppContext& context, QWidget* parent) {
    TalHelp window(context, parent);
    prepareAboutWindow(window);
    window.exec();
}

} // namespace tallomo
