/*
 * Both methods move onto the actor before touching the flag, so the test and store in `enter`
 * cannot interleave with another pass.
 */
#include "Vell/ItemManager/Cache/CacheGate.h"

namespace vell {

Task<bool> CacheGate::enter() {
    co_await isolate();
    if (isInProgress_.load(std::memory_order_relaxed)) co_return false;
    isInProgress_.store(true, std::memory_order_release);
    co_return true;
}

Task<void> CacheGate::release() {
    co_await isolate();
    isInProgress_.store(false, std::memory_order_release);
}

}  // namespace vell
