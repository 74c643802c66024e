#pragma once

// Tells every part of the program what a stored change changed.
//
// The change module emits exactly one of these signals after each commit that
// succeeded, once memory holds the new values; a change that failed emits
// nothing. Windows subscribe and bring themselves up to date, whoever made
// the change: a window of this program, an import, the picks page or an undo.

#include <QObject>
#include <QVector>

namespace tallomo {

class PoolAnnouncer final : public QObject {
    Q_OBJECT
public:
    explicit PoolAnnouncer(QObject* parent = nullptr)
        : QObject(parent) {}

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
    // Memory was read again from the files after an undo, a redo or a
    // restore. The signals above have told what differs; this one follows
    // them, for whatever depends on the pool as a whole (the main window's
    // title and commands).
    void poolReloaded();
};

} // namespace tallomo
