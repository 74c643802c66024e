/*
 * Builds failed write outcomes and words them for the user, telling from onDisk whether files were
 * changed.
 */
#include "writestatus.h"

namespace tallomo {

QString WriteStatus::message() const {
    if (!onDisk.isEmpty())
        return QStringLiteral("Could not write %1: %2. %3").arg(fileName, reason, onDisk);
    return QStringLiteral("Could not write %1: %2. Nothing was changed.").arg(fileName, reason);
}

WriteStatus WriteStatus::failure(const QString& fileName, const QString& reason) {
    WriteStatus status;
    status.ok = false;
    status.fileName = fileName;
    // An empty reason would leave a gap after the colon in message().
    status.reason = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
    return status;
}

} // namespace tallomo
