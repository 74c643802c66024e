/*
 * Tells a window whether the change being announced is its own; without a PoolEditor the answer is
 * false.
 */
#include "appcontext.h"

#include "core/pooleditor.h"

namespace tallomo {

bool announcesOwnChange(const AppContext& context, const QObject* window) {
    return context.changes && context.changes->announcer().requestedBy(window);
}

} // namespace tallomo
