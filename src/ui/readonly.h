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

// Why nothing is saved, for the tooltip of a command that would store.
inline QString readOnlyTip(const AppContext& context) {
    const QString reason = context.changes ? context.changes->folder().readOnlyReason() : QString();
    return reason.isEmpty()
               ? QStringLiteral("The pool is open read-only: nothing can be saved.")
               : QStringLiteral("The pool is open read-only (%1): nothing can be saved.")
                     .arg(reason);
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
