#include "messageservice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

#include <algorithm>

namespace tallomo {

namespace {
// The window a message belongs over: the active one, or while the program is
// still starting (nothing active yet) the window that is on screen.
QWidget* messageParent() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (window->isVisible() && window->isWindow())
            return window;
    return nullptr;
}

void showBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
    createMessageBox(icon, title, text, messageParent())->exec();
}

// How many lines of text a box can show and still fit, with its title bar,
// icon and buttons, in the screen's free area.
int linesThatFit(const QMessageBox& box, const QWidget* parent) {
    const QScreen* screen = parent && parent->screen() ? parent->screen() : box.screen();
    const int available = screen ? screen->availableGeometry().height() : 480;
    const int line = std::max(1, box.fontMetrics().lineSpacing());
    return std::clamp(available / 2 / line, 5, 30);
}
} // namespace

// A message box's frame is a dialog's: a title and a close button, no
// minimise or maximise; the box is at least as wide as its title needs, so
// that the window manager does not cut it short.
void frameLikeADialog(QMessageBox& box) {
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
    QFont titleFont = box.font();
    titleFont.setBold(true);
    // The title's text, the window manager's icon and close button, and margins.
    const int wanted = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 140;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

std::unique_ptr<QMessageBox> createMessageBox(QMessageBox::Icon icon, const QString& title,
                                              const QString& text, QWidget* parent,
                                              QMessageBox::StandardButtons buttons) {
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, parent);
    frameLikeADialog(*box);
    box->setTextFormat(Qt::PlainText); // member and driver names are shown as typed
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int fit = linesThatFit(*box, parent);
    if (lines.size() > fit) {
        const int shown = fit - 1;
        box->setText(lines.mid(0, shown).join(QLatin1Char('\n')) + QLatin1Char('\n') +
                     QStringLiteral("\u2026 and %1 more").arg(lines.size() - shown));
        box->setDetailedText(text);
    }
    return box;
}

void QtMessageService::information(const QString& text, const QString& title) {
    showBox(QMessageBox::Information, title, text);
}

void QtMessageService::exclamation(const QString& text, const QString& title) {
    showBox(QMessageBox::Warning, title, text);
}

bool QtMessageService::question(const QString& text, const QString& title) {
    const auto box = createMessageBox(QMessageBox::Question, title, text, messageParent(),
                                      QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::No);
    return box->exec() == QMessageBox::Yes;
}

int QtMessageService::choose(const QString& text, const QStringList& actions,
                             const QString& title) {
    const auto box = createMessageBox(QMessageBox::Information, title, text, messageParent());
    QVector<QAbstractButton*> buttons;
    for (const QString& action : actions)
        buttons.push_back(box->addButton(action, QMessageBox::ActionRole));
    box->setDefaultButton(QMessageBox::Ok);
    box->exec();
    return static_cast<int>(buttons.indexOf(box->clickedButton()));
}

void QtMessageService::beep() {
    QApplication::beep();
}

void RecordingMessageService::information(const QString& text, const QString& title) {
    messages.push_back({Icon::Information, title, text});
}

void RecordingMessageService::exclamation(const QString& text, const QString& title) {
    messages.push_back({Icon::Exclamation, title, text});
}

bool RecordingMessageService::question(const QString& text, const QString& title) {
    messages.push_back({Icon::Question, title, text});
    if (answers.isEmpty())
        return answer;
    return answers.takeFirst();
}

int RecordingMessageService::choose(const QString& text, const QStringList& actions,
                                    const QString& title) {
    messages.push_back({Icon::Information, title, text});
    offered.push_back(actions);
    return choices.isEmpty() ? -1 : choices.takeFirst();
}

QStringList RecordingMessageService::texts() const {
    QStringList out;
    for (const Message& m : messages)
        out << m.text;
    return out;
}

} // namespace tallomo
