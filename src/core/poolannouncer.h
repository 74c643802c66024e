#pragma once

// Tells every part of the program what a stored change changed.
//
// The change module emits exactly one of these signals after each commit that
// succeeded (one per member for an import), once memory holds the new values;
// a change that failed emits nothing. Loading the pool emits poolReloaded. Windows subscribe and
// bring themselves up to date, whoever made the change: a window of this program, an import, the
// picks page or an undo.

#include <QObject>
#include <QTimer>
#include <QVector>

namespace tallomo {

class PoolAnnouncer final : public QObject {
    Q_OBJECT
public:
    explicit PoolAnnouncer(QObject* parent = nullptr)
        : QObject(parent) {}

    // Who asked for the change being announced: the window that stored it
    // (see PoolEditor), or null for a change from anywhere else (the picks
    // page, an import, an undo, loading). A window that follows the pool
    // knows its own change by it. It holds while the change's signals are
    // being emitted, so a slot reads it at once.
    const QObject* requester() const { return requester_; }
    bool requestedBy(const QObject* window) const {
        return requester_ != nullptr && requester_ == window;
    }

    // The changes made while it lives were asked for by `requester`.
    class Request {
    public:
        Request(PoolAnnouncer& announcer, const QObject* requester)
            : announcer_(announcer)
            , previous_(announcer.requester_) {
            announcer_.requester_ = requester;
        }
        ~Request() { announcer_.requester_ = previous_; }
        Request(const Request&) = delete;
        Request& operator=(const Request&) = delete;

    private:
        PoolAnnouncer& announcer_;
        const QObject* previous_;
    };

Q_SIGNALS:
    // The driver list was stored; every stored pick and result may have been
    // renumbered with it.
    void driversChanged();
    // The schedule was stored; results and picks may have moved with their races.
    void scheduleChanged();
    // The member list was stored; picks may have moved with their members.
    void membersChanged();
    // The points of the places and categories were stored.
    void scoringChanged();
    // One member's picks were stored; `races` lists the races whose picks differ
    // from what was stored before (empty when the save changed none).
    void picksChanged(int member, const QVector<int>& races);
    // The official results were stored, `race` being the race saved.
    void resultsChanged(int race);
    // The whole pool was read from its files again (loading, an undo, a
    // redo, a restore): anything may differ.
    void poolReloaded();
    // The members' links to the picks page were stored (made, renewed or
    // moved with their members).
    void linksChanged();

private:
    const QObject* requester_ = nullptr;
};

// Calls `follow` after every change announced, whichever it was, for as long
// as `receiver` lives: for what depends on the whole pool.
template <typename Follow>
void onEveryChange(PoolAnnouncer& announcer, const QObject* receiver, Follow follow) {
    for (auto changed : {&PoolAnnouncer::driversChanged, &PoolAnnouncer::scheduleChanged,
                         &PoolAnnouncer::membersChanged, &PoolAnnouncer::scoringChanged,
                         &PoolAnnouncer::poolReloaded})
        QObject::connect(&announcer, changed, receiver, follow);
    QObject::connect(&announcer, &PoolAnnouncer::picksChanged, receiver, follow);
    QObject::connect(&announcer, &PoolAnnouncer::resultsChanged, receiver, follow);
}

// The same, once the event loop is free again, however many changes were
// announced until then (an import announces one per member): for what takes
// long to bring up to date.
template <typename Follow>
void onEveryChangeLater(PoolAnnouncer& announcer, QObject* receiver, Follow follow) {
    auto* later = new QTimer(receiver);
    later->setSingleShot(true);
    later->setInterval(0);
    QObject::connect(later, &QTimer::timeout, receiver, follow);
    onEveryChange(announcer, later, [later] { later->start(); });
}

} // namespace tallomo
