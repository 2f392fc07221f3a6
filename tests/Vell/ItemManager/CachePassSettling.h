#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/VirtualTime.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/Items/PellisConnection.h"
#include "tests/Support/RunLoopWait.h"

#include <chrono>
#include <functional>

namespace vell::test {

// Runs what is ready, and waits out each cache pass that is waiting for the item service's answer: that answer
// comes back on the service plumbing's thread, which virtual time does not see, so a loaded machine could
// otherwise leave a pass half done when the test looks (or ends).
inline void settleWithCachePasses(VirtualTime& time, RunLoop& loop, const MenuBarItemManager& manager) {
    time.runUntilIdle();
    while (manager.cachePipeline().isGateHeld() &&
           runUntil(loop, [&] { return !manager.cachePipeline().isGateHeld(); })) {
        time.runUntilIdle();
    }
}

// Moves virtual time on by `duration` a millisecond at a time, or until `done` holds. Before each step it waits in
// real time for the answers in flight from `itemService`: they come back on the plumbing's thread, which virtual time
// does not see, so a loaded machine could otherwise let a move's deadlines pass while an answer is on its way.
inline void advanceAwaitingItemService(VirtualTime& time, RunLoop& loop, const Pellis::Connection& itemService,
                                       Duration duration, const std::function<bool()>& done = {}) {
    constexpr Duration kStep = std::chrono::milliseconds(1);
    const auto answered = [&itemService] { return itemService.exchangesInFlight() == 0; };
    for (Duration elapsed{}; elapsed < duration && !(done && done()); elapsed += kStep) {
        runUntil(loop, answered);
        time.advance(kStep);
    }
    runUntil(loop, answered);
}

}  // namespace vell::test
