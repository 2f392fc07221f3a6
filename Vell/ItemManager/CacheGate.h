#pragma once

#include <atomic>

namespace vell {

// Lets one cache pass run at a time: a pass takes the gate while it runs, and a second pass that finds it taken
// skips itself. Safe from any thread.
class CacheGate {
public:
    bool isInProgress() const { return isInProgress_.load(std::memory_order_acquire); }
    // Takes the gate; false, changing nothing, when a pass already holds it.
    bool tryEnter() { return !isInProgress_.exchange(true, std::memory_order_acq_rel); }
    void leave() { isInProgress_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> isInProgress_{false};
};

}  // namespace vell
