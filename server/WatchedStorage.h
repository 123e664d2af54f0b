#pragma once
// A storage that reports, after each stored change, whose progress it touched (bank, rounds,
// statuses, entries, promotions, member record), so that what is cached of a member is read
// again. Every other operation goes straight through.
#include <cstdint>
#include <functional>
#include <memory>

#include "server/Storage.h"

namespace QelServer {

std::unique_ptr<IStorage> WatchedStorage(std::unique_ptr<IStorage> pInner,
                                         std::function<void(int64_t pMemberId)> pChanged);

}  // namespace QelServer
