#include "messageservice.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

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
    QMessageBox box(icon, title, text, QMessageBox::Ok, messageParent());
    box.setTextFormat(Qt::PlainText); // member and driver names are shown as typed
    box.exec();
}
} // namespace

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
