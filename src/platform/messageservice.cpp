#include "messageservice.h"

#include <QApplication>
#include <QMessageBox>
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

std::unique_ptr<QMessageBox> createMessageBox(QMessageBox::Icon icon, const QString& title,
                                              const QString& text, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(icon, title, text, QMessageBox::Ok, parent);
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
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    messageParent());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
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

QStringList RecordingMessageService::texts() const {
    QStringList out;
    for (const Message& m : messages)
        out << m.text;
    return out;
}

} // namespace tallomo
