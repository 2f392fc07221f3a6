/*
 * Carries a notification from the caller of deliver to the run loop the observer's source is in.
 * deliver notes the loop and the placement count under the mutex, then posts a task, which runs
 * the callback only if both are unchanged. The destructor tells the hub to forget the observer, if
 * the hub still exists.
 */
#include "Platform/Simulated/Accessibility/SimulatedObserver.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Simulated/Accessibility/SimulatedObserverHub.h"

namespace vell {

SimulatedObserver::SimulatedObserver(std::uint64_t id, Callback callback, std::weak_ptr<SimulatedObserverHub> hub)
    : id_(id), callback_(callback), hub_(std::move(hub)) {}

SimulatedObserver::~SimulatedObserver() {
    if (const auto hub = hub_.lock()) hub->forget(id_);
}

void SimulatedObserver::addToRunLoop(RunLoop& loop) {
    std::lock_guard lock(mutex_);
    loop_ = &loop;
    ++placement_;
}

void SimulatedObserver::removeFromRunLoop(RunLoop& loop) {
    std::lock_guard lock(mutex_);
    // Removal from a loop the source is no longer in leaves its present loop alone.
    if (loop_ == &loop) loop_ = nullptr;
}

bool SimulatedObserver::isStillIn(RunLoop* loop, std::uint64_t placement) const {
    std::lock_guard lock(mutex_);
    // The loop alone is not enough: a task posted at placement 1 is dropped if the source left and
    // rejoined the same loop, which makes it placement 2.
    return loop_ == loop && placement_ == placement;
}

void SimulatedObserver::deliver(AXUIElementRef element, std::string notification, AXObject info) {
    std::unique_lock lock(mutex_);
    RunLoop* loop = loop_;
    if (!loop) return;
    const std::uint64_t placement = placement_;
    lock.unlock();
    loop->post([self = shared_from_this(), loop, placement, element = std::move(element),
                notification = std::move(notification), info = std::move(info)] {
        if (self->isStillIn(loop, placement)) self->callBack(element, notification, info);
    });
}

void SimulatedObserver::callBack(const AXUIElementRef& element, const std::string& notification, const AXObject& info) {
    const AXObserverRef self = shared_from_this();
    if (const auto* plain = std::get_if<AXObserverCallback>(&callback_)) {
        (*plain)(self, element, notification);
    } else {
        std::get<AXObserverCallbackWithInfo>(callback_)(self, element, notification, info);
    }
}

}  // namespace vell
