#pragma once

// Reminders while a picks page runs (`tallomo serve --remind` and the Picks
// Page window's own page): once at start and then every minute, when the
// next open race closes within the chosen time, the members without picks
// for it are mailed a reminder, each member once a race (mail.log says who
// was reminded, so a restart reminds nobody twice). The planning reads the
// pool on the event loop; the sending runs on a MailBatch's worker thread,
// so that the page answers meanwhile.

#include "core/pooldata.h"
#include "mailbatch.h"
#include "mailsettings.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

namespace tallomo {

class FileSystem;

// The first race open for picks at `now`, as the page judges it; -1 when none is.
int nextOpenRace(const PoolData& pool, const QTime& closeTime, const QDateTime& now);

struct ReminderSchedule {
    MailSettings settings;
    QString password;
    QString baseUrl; // where the links point
    QTime closeTime; // the page's close time of day
    qint64 beforeSeconds = 0;
};

class MailReminders final : public QObject {
    Q_OBJECT
public:
    // `pool` and `fs` are read on the event loop only, and must outlive this.
    MailReminders(const PoolData& pool, FileSystem& fs, const QString& dir,
                  const ReminderSchedule& schedule, QObject* parent = nullptr);

    // Looks at once, then every minute.
    void start();
    void stop();
    // Mails the due reminders; nothing while a batch of them is still going out.
    void checkNow();
    bool sending() const { return batch_.running(); }
    MailBatch& batch() { return batch_; }

Q_SIGNALS:
    // After a batch: what was sent, and " for RACE (race N); …" as a summary.
    void reminded(const tallomo::MailReport& report, int letters, const QString& summary);

private:
    const PoolData& pool_;
    FileSystem& fs_;
    QString dir_;
    ReminderSchedule schedule_;
    QTimer timer_;
    MailBatch batch_;
    int letters_ = 0;
    QString summary_;
};

} // namespace tallomo
