#pragma once

#include "Platform/Concurrency/Actor.h"
#include "Platform/Concurrency/Task.h"

#include <atomic>

namespace vell {

// Lets one cache pass run at a time. An actor: a pass tests the gate and takes it in one turn of the gate's own
// serial executor, so of any number of passes asking at once exactly one gets it; the others are dropped, never
// queued. Held by a shared pointer, so that a release a pass has started can end after the item manager is gone.
class CacheGate final : public Actor {
public:
    // Takes the gate; false, changing nothing, when a pass holds it. The caller resumes on its own executor.
    Task<bool> enter();
    // Gives the gate back.
    Task<void> release();

    // Whether a pass holds the gate, as the actor last set it; for those who watch it from outside.
    bool isInProgress() const { return isInProgress_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> isInProgress_{false};  // written on the actor only
};

}  // namespace vell
