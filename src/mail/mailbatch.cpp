/*
 * Runs sendLetters on a worker thread and brings its progress and result back to this object's
 * thread through queued calls. A non-null thread_ marks a batch as running until ended() clears
 * it. The worker fills report_, which ended() reads only after waiting for the thread.
 */
#include "mailbatch.h"

#include "smtpsender.h"

#include <QThread>

namespace tallomo {

MailBatch::MailBatch(QObject* parent)
    : QObject(parent) {}

MailBatch::~MailBatch() {
    if (thread_) {
        cancel_ = true;
        thread_->wait();
        delete thread_;
    }
}

bool MailBatch::start(const MailSettings& settings, const QString& password, const QString& poolDir,
                      const QVector<Letter>& letters) {
    if (thread_)
        return false;
    // Cleared before the thread starts, or an earlier cancel() would stop this batch before its
    // first letter.
    cancel_ = false;
    report_ = {};
    const int total = static_cast<int>(letters.size());
    // Everything the worker uses is its own copy, taken here.
    thread_ = QThread::create([this, settings, password, poolDir, letters, total] {
        SmtpSender sender(settings, password);
        MailLog log(poolDir);
        report_ = sendLetters(
            sender, log, letters,
            [this, total](int index, const Letter& letter, bool sent) {
                const QString member = letter.member;
                QMetaObject::invokeMethod(
                    this,
                    [this, index, total, member, sent] {
                        Q_EMIT progressed(index + 1, total, member, sent);
                    },
                    Qt::QueuedConnection);
            },
            [this] { return cancel_.load(); });
    });
    // The thread's finished signal comes from the worker; ended() runs on
    // this object's own (event loop's) thread, after every progress report.
    connect(thread_, &QThread::finished, this, &MailBatch::ended, Qt::QueuedConnection);
    thread_->start();
    return true;
}

void MailBatch::cancel() {
    cancel_ = true;
}

bool MailBatch::wait(int ms) {
    return !thread_ || thread_->wait(QDeadlineTimer(ms));
}

void MailBatch::ended() {
    if (!thread_)
        return;
    // The signal is emitted just before the thread has fully ended, and a QThread must not be
    // deleted while it runs.
    thread_->wait();
    delete thread_;
    // Cleared before the signal, so that a slot can start the next batch; that resets report_,
    // hence the copy.
    thread_ = nullptr;
    const MailReport report = report_;
    Q_EMIT finished(report);
}

} // namespace tallomo
