#pragma once

// A pool open read-only is shown as such in every window: "(read-only)" in
// the title, and the commands that store disabled, their tooltip saying who
// holds the pool.

#include "core/pooleditor.h"
#include "core/poolfolder.h"
#include "ui/appcontext.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <initializer_list>

namespace tallomo {

inline const QString ReadOnlyMark = QStringLiteral(" (read-only)");

inline bool poolReadOnly(const AppContext& context) {
    return context.changes && context.changes->folder().readOnly();
}

// Why nothing is saved, for the tooltip of a command that would store: who
// holds the pool, or what keeps it from being changed.
inline QString readOnlyTip(const AppContext& context) {
    if (!context.changes)
        return {};
    const PoolFolder& folder = context.changes->folder();
    if (folder.stopped())
        return QStringLiteral("Nothing more can be saved: a save was left half-done.");
    const QString why = folder.readOnlyWhy().isEmpty()
                            ? QStringLiteral("This pool is open read-only because another "
                                             "Tallomo holds it.")
                            : folder.readOnlyWhy();
    return why + QStringLiteral(" Nothing can be saved.");
}

// A title with the mark when the pool is read-only; the title as it is otherwise.
inline QString readOnlyTitle(const AppContext& context, const QString& title) {
    return poolReadOnly(context) && !title.endsWith(ReadOnlyMark) ? title + ReadOnlyMark : title;
}

// Marks a window opened on a read-only pool: its title and its storing commands.
inline void markReadOnly(const AppContext& context, QWidget* window,
                         std::initializer_list<QAbstractButton*> storing) {
    if (!poolReadOnly(context))
        return;
    window->setWindowTitle(readOnlyTitle(context, window->windowTitle()));
    for (QAbstractButton* button : storing) {
        button->setEnabled(false);
        button->setToolTip(readOnlyTip(context));
    }
}

} // namespace tallomo
