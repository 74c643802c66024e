/*
 * Turns the outcome of one lock attempt into either a normal opening, a read-only one or a
 * refusal, with false returned only when the user declines read-only.
 */
#include "poolopening.h"

#include "core/poolfolder.h"
#include "core/poollock.h"
#include "platform/messageservice.h"

namespace tallomo {

bool holdPool(PoolLock& lock, PoolFolder& folder, MessageService& messages) {
    switch (lock.tryLock()) {
    case PoolLock::State::Taken:
    // Both states leave the folder's read-only setting untouched.
    case PoolLock::State::Unlocked:
        return true;
    case PoolLock::State::HeldByOther:
        // Answering No returns before the folder is changed.
        if (!messages.question(
                QStringLiteral("This pool is already open in another Tallomo: %1.\n\n"
                               "Open it read-only? Nothing can be saved then. No quits Tallomo.")
                    .arg(lock.holder().text())))
            return false;
        folder.setReadOnly(true,
                           QStringLiteral("This pool is open read-only because another Tallomo "
                                          "holds it: %1.")
                               .arg(lock.holder().text()));
        return true;
    case PoolLock::State::Failed:
        // Without the lock another run could overwrite what this one saves.
        messages.exclamation(lock.error() +
                             QStringLiteral("\nThe pool opens read-only: nothing can be saved."));
        // Unlike a pool held by another run, this case asks nothing: the user is told, and opening
        // goes on.
        folder.setReadOnly(true, QStringLiteral("This pool is open read-only because it could "
                                                "not be locked for this Tallomo."));
        return true;
    }
    // Reached only if the state matches no case above.
    return true;
}

} // namespace tallomo
