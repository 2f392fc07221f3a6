#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/VirtualTime.h"
#include "Vell/ItemManager/CacheGate.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "tests/Support/RunLoopWait.h"

namespace vell::test {

// Runs what is ready, and waits out each cache pass that is waiting for the item service's answer: that answer
// comes back on the service plumbing's thread, which virtual time does not see, so a loaded machine could
// otherwise leave a pass half done when the test looks (or ends).
inline void settleWithCachePasses(VirtualTime& time, RunLoop& loop, const MenuBarItemManager& manager) {
    time.runUntilIdle();
    while (manager.cacheGate->isInProgress() &&
           runUntil(loop, [&] { return !manager.cacheGate->isInProgress(); })) {
        time.runUntilIdle();
    }
}

}  // namespace vell::test
