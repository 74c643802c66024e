#include "poolfolder.h"

#include "filesystem.h"

namespace tallomo {

PoolFolder::PoolFolder(const QString& dir, std::shared_ptr<FileSystem> fs)
    : dir_(dir)
    , fs_(fs ? std::move(fs) : std::make_shared<FileSystem>()) {}

PoolFolder::~PoolFolder() = default;

} // namespace tallomo
