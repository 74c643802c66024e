#pragma once

// A run of letters sent on a worker thread, so that the window and the
// picks page keep answering while a slow mail server takes its time. The
// worker has only what it is given when the batch starts (the settings, the
// password and the letters themselves): it never reads the pool, its folder
// or any window. It writes mail.log itself, each line before the next send,
// so that a letter is on record before another goes out; no one else writes
// that file while a batch runs (a second batch cannot start).

#include "mailrun.h"
#include "mailsettings.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>

class QThread;

namespace tallomo {

class MailBatch final : public QObject {
    Q_OBJECT
public:
    explicit MailBatch(QObject* parent = nullptr);
    // A batch still running is cancelled and waited for (its current letter
    // is finished and logged).
    ~MailBatch() override;

    // Starts sending; false, and nothing sent, while another batch runs.
    bool start(const MailSettings& settings, const QString& password, const QString& poolDir,
               const QVector<Letter>& letters);
    // The letter being sent is finished; no other is started.
    void cancel();
    bool running() const { return thread_ != nullptr; }
    // Waits at most `ms` for the batch to end; whether it has.
    bool wait(int ms);

Q_SIGNALS:
    // After each letter, on the event loop: how many are done of how many.
    void progressed(int done, int total, const QString& member, bool sent);
    // On the event loop, once the worker has ended.
    void finished(const tallomo::MailReport& report);

private:
    void ended();

    QThread* thread_ = nullptr;
    std::atomic<bool> cancel_{false};
    MailReport report_;
};

} // namespace tallomo
