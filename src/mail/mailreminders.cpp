/*
 * Checks on a timer whether the next open race closes soon, plans the letters still due and hands
 * them to a MailBatch. Which members were already reminded is read from the mail log at each
 * check, so repeated checks need no memory of their own.
 */
#include "mailreminders.h"

#include "core/addresses.h"
#include "core/filesystem.h"
#include "core/picklinks.h"
#include "mailrun.h"
#include "serve/pageparts.h"
#include "serve/pickwindow.h"

namespace tallomo {

int nextOpenRace(const PoolData& pool, const QTime& closeTime, const QDateTime& now) {
    PageParts parts;
    parts.update(pool, closeTime);
    return parts.nextOpen(pool, now.toMSecsSinceEpoch());
}

MailReminders::MailReminders(const PoolData& pool, FileSystem& fs, const QString& dir,
                             const ReminderSchedule& schedule, QObject* parent)
    : QObject(parent)
    , pool_(pool)
    , fs_(fs)
    , dir_(dir)
    , schedule_(schedule) {
    connect(&timer_, &QTimer::timeout, this, &MailReminders::checkNow);
    connect(&batch_, &MailBatch::finished, this,
            [this](const MailReport& report) { Q_EMIT reminded(report, letters_, summary_); });
}

void MailReminders::start() {
    timer_.start(60 * 1000);
    QTimer::singleShot(0, this, &MailReminders::checkNow);
}

void MailReminders::stop() {
    // A batch already going out is not cancelled, and its reminded signal still follows.
    timer_.stop();
}

void MailReminders::checkNow() {
    // The log is the batch's while it sends; the next minute looks again.
    if (batch_.running())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const int race = nextOpenRace(pool_, schedule_.closeTime, now);
    if (race < 0)
        return;
    const std::optional<QDateTime> close = closeMoment(pool_, race, schedule_.closeTime);
    // With beforeSeconds at 7200 and a close at 18:00, checks before 16:00 end here and the one at
    // 16:00 goes on.
    if (!close || now < close->addSecs(-schedule_.beforeSeconds))
        return;
    PickLinks links;
    loadPickLinks(fs_, dir_, links);
    MemberAddresses addresses;
    loadAddresses(fs_, dir_, addresses);
    const ReminderPlan plan = planReminders(pool_, links, addresses, MailLog(dir_),
                                            schedule_.settings, schedule_.baseUrl, race, close);
    if (plan.letters.isEmpty())
        return;
    // Kept for the finished handler, which runs after this call has returned; the running() check
    // above keeps a later check from overwriting them meanwhile.
    letters_ = static_cast<int>(plan.letters.size());
    summary_ = plan.summary;
    batch_.start(schedule_.settings, schedule_.password, dir_, plan.letters);
}

} // namespace tallomo
