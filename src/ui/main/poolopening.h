#pragma once

// Before the pool is read, the run takes the pool folder's lock, so that two
// Tallomo windows on one folder never overwrite each other's saves.

namespace tallomo {

class MessageService;
class PoolFolder;
class PoolLock;

// Takes `lock` for `folder`. When another run holds the pool, says who holds
// it and since when and asks whether to open the pool read-only; when the
// lock cannot be made at all, says so and opens read-only. Returns false when
// the user chose to quit instead.
bool holdPool(PoolLock& lock, PoolFolder& folder, MessageService& messages);

} // namespace tallomo
