/*
 * Keeps the state that decides whether a change may be saved, and builds the text a refused change
 * shows; a stop outranks a read-only reason and lasts as long as the object.
 */
#include "poolfolder.h"

#include "filesystem.h"

namespace tallomo {

PoolFolder::PoolFolder(const QString& dir, std::shared_ptr<FileSystem> fs)
    : dir_(dir)
    , fs_(fs ? std::move(fs) : std::make_shared<FileSystem>()) {}

PoolFolder::~PoolFolder() = default;

void PoolFolder::setReadOnly(bool readOnly, const QString& why) {
    readOnly_ = readOnly;
    // Dropped when writing is allowed again, so an old reason cannot resurface; a stop stays in
    // force regardless.
    readOnlyWhy_ = readOnly ? why : QString();
}

QString PoolFolder::refusal() const {
    if (stopped())
        return stopMessage_;
    if (!readOnlyWhy_.isEmpty())
        return readOnlyWhy_ + QStringLiteral(" Nothing was saved.");
    // Also reached when nothing is refused, so call this only while readOnly() is true.
    return QStringLiteral("This pool is open read-only because another Tallomo holds it. "
                          "Nothing was saved.");
}

void PoolFolder::stop(const QString& onDisk) {
    // The first stop wins: later calls neither change the text nor call the handler again.
    if (stopped())
        return;
    stopMessage_ = QStringLiteral("Nothing was saved: an earlier save could neither finish nor "
                                  "put the old files back, so the files on disk no longer match "
                                  "what Tallomo shows. Quit Tallomo and start it again; it brings "
                                  "the pool to one whole state before it opens.");
    if (!onDisk.isEmpty())
        stopMessage_ += QLatin1Char('\n') + onDisk;
    // Runs last, so the handler already sees stopped() as true.
    if (stopHandler_)
        stopHandler_(stopMessage_);
}

} // namespace tallomo
