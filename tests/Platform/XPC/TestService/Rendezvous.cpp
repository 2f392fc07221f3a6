/*
 * Counts arrivals under a lock and wakes the waiters to compare again; the count is not lowered
 * afterwards.
 */
#include "tests/Platform/XPC/TestService/Rendezvous.h"

namespace vell::test {

bool Rendezvous::meet(std::size_t parties, std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    ++present_;
    arrived_.notify_all();
    return arrived_.wait_for(lock, bound, [&] { return present_ >= parties; });
}

}  // namespace vell::test
