#include "Platform/Concurrency/RunLoop.h"

#include "Platform/Concurrency/Confinement.h"

#include <algorithm>

namespace vell {

struct RunLoop::Observer {
    RunLoopObserverId id;
    RunLoopActivity activity;
    RunLoopMode mode;
    int order;
    std::function<void()> callback;
    bool removed = false;  // taken off while a pass may still hold it
};

RunLoopObserverId RunLoop::addObserver(RunLoopActivity activity, RunLoopMode mode, int order,
                                       std::function<void()> callback) {
    requireOn(*this, "this run loop");
    const RunLoopObserverId id = nextObserverId_++;
    // After every observer of the same order, so that equal orders are called in the order they were added.
    const auto position = std::upper_bound(observers_.begin(), observers_.end(), order,
                                           [](int order, const auto& observer) { return order < observer->order; });
    observers_.insert(position, std::make_shared<Observer>(Observer{id, activity, mode, order, std::move(callback)}));
    return id;
}

void RunLoop::removeObserver(RunLoopObserverId observer, RunLoopMode mode) {
    requireOn(*this, "this run loop");
    const auto found = std::find_if(observers_.begin(), observers_.end(), [&](const auto& candidate) {
        return candidate->id == observer && candidate->mode == mode;
    });
    if (found == observers_.end()) return;
    (*found)->removed = true;
    observers_.erase(found);
}

// The pass calls the observers of the moment it began, so that their calls may change the list; each is looked at
// again just before it is called, as an earlier one may have removed it or begun a menu's tracking. Each call runs
// like a job: the loop is current and busy for virtual time.
void RunLoop::callObservers(RunLoopActivity activity) {
    if (observers_.empty()) return;
    const auto observers = observers_;
    running_.store(true, std::memory_order_relaxed);
    runTakenJob([&] {
        for (const auto& observer : observers) {
            const bool inMode = observer->mode == RunLoopMode::common || trackingDepth_ == 0;
            if (observer->activity == activity && !observer->removed && inMode) observer->callback();
        }
    });
}

}  // namespace vell
