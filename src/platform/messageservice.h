#pragma once

// Message boxes, the warning beep and their test recorder. Every window shows
// its messages through this service so that tests can read them without a
// modal box ever blocking.

#include <QMessageBox>
#include <QString>
#include <QVector>

#include <memory>

class QWidget;

namespace tallomo {

inline const QString MessageTitle = QStringLiteral("Tallomo Message");

class MessageService {
public:
    virtual ~MessageService() = default;
    // Information box with an OK button; returns when it is closed.
    virtual void information(const QString& text, const QString& title = MessageTitle) = 0;
    // Exclamation box with an OK button.
    virtual void exclamation(const QString& text, const QString& title = MessageTitle) = 0;
    virtual void beep() = 0;
    // Question box with Yes and No buttons; true when the answer is Yes. A
    // service that cannot ask answers No, so nothing is thrown away unasked.
    virtual bool question(const QString& text, const QString& title = MessageTitle) {
        (void)text;
        (void)title;
        return false;
    }

    // An information box that offers `actions` as buttons beside its OK
    // (OK, the default, last). The index of the action pressed; -1 for OK or
    // a box closed. A service without such boxes shows the information alone.
    virtual int choose(const QString& text, const QStringList& actions,
                       const QString& title = MessageTitle) {
        (void)actions;
        information(text, title);
        return -1;
    }

    // A refused entry: the warning beep, then the information box.
    void refuse(const QString& text, const QString& title = MessageTitle) {
        beep();
        information(text, title);
    }
};

// The box a message is shown in: a dialog's title bar with its close button
// alone, wide enough for the whole title. A text of more lines than fit on
// the screen shows its first lines and "… and N more"; the whole text is one
// click away under the box's Show Details button, in a scrolling field.
std::unique_ptr<QMessageBox>
createMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text, QWidget* parent,
                 QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// Real message boxes, parented to the active window.
class QtMessageService final : public MessageService {
public:
    void information(const QString& text, const QString& title = MessageTitle) override;
    void exclamation(const QString& text, const QString& title = MessageTitle) override;
    void beep() override;
    bool question(const QString& text, const QString& title = MessageTitle) override;
    int choose(const QString& text, const QStringList& actions,
               const QString& title = MessageTitle) override;
};

// Keeps what would have been shown, in order.
class RecordingMessageService final : public MessageService {
public:
    enum class Icon { Information, Exclamation, Question };
    struct Message {
        Icon icon;
        QString title;
        QString text;
    };

    void information(const QString& text, const QString& title = MessageTitle) override;
    void exclamation(const QString& text, const QString& title = MessageTitle) override;
    void beep() override { ++beeps; }
    // Recorded like the boxes; answered from `answers` in order, then with `answer`.
    bool question(const QString& text, const QString& title = MessageTitle) override;
    // Recorded as an information box, with the actions offered; answered
    // from `choices` in order, then with -1 (OK).
    int choose(const QString& text, const QStringList& actions,
               const QString& title = MessageTitle) override;

    QStringList texts() const;
    void clear() {
        messages.clear();
        beeps = 0;
    }

    QVector<Message> messages;
    int beeps = 0;
    QVector<bool> answers;
    bool answer = true;
    QVector<int> choices;
    QVector<QStringList> offered; // the actions of each choose, in order
};

} // namespace tallomo
