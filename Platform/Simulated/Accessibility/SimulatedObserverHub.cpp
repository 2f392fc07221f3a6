/*
 * Routes the link's accessibility pushes to the observers they name. Each push is read into an
 * ObservedNotification, and dispatch looks up the observer by number and hands it a new element,
 * the name and the info. The map holds weak pointers, so being listed keeps no observer alive.
 */
#include "Platform/Simulated/Accessibility/SimulatedObserverHub.h"

#include "Platform/Coding/ExactInteger.h"
#include "Platform/Simulated/Accessibility/SimulatedElement.h"
#include "Platform/Simulated/Accessibility/SimulatedValueCoding.h"
#include "Simulator/Protocol/CallNames.h"

namespace vell {

namespace accessibilityCalls = sim::callNames::accessibility;

namespace {

std::optional<SimulatedObserverHub::ObservedNotification> readObservedNotification(const nlohmann::json& push) {
    return SimulatedObserverHub::ObservedNotification{requireExactInteger<std::uint64_t>(push.at("observer")),
                                                      push.at("element"), push.at("notification").get<std::string>(),
                                                      decodeAXObject(push.at("info"))};
}

}  // namespace

// The push handler is the last member, so the mutex and the map exist before it is registered and
// can first run.
SimulatedObserverHub::SimulatedObserverHub(sim::Link& link)
    : link_(link),
      pushHandler_(link.addPushReader("accessibility", readObservedNotification,
                                      [this](ObservedNotification notification) { dispatch(std::move(notification)); })) {}

SimulatedObserverHub::~SimulatedObserverHub() { link_.removePushHandler(pushHandler_); }

void SimulatedObserverHub::add(const std::shared_ptr<SimulatedObserver>& observer) {
    std::lock_guard lock(mutex_);
    observers_[observer->id()] = observer;
}

void SimulatedObserverHub::forget(std::uint64_t id) {
    {
        std::lock_guard lock(mutex_);
        // Erasing under the lock and sending after it means the mutex is not held across the link.
        observers_.erase(id);
    }
    link_.send(accessibilityCalls::removeObserver, {{"observer", id}});
}

void SimulatedObserverHub::dispatch(ObservedNotification notification) {
    // Declared outside the locked block on purpose: if this becomes the last reference, the
    // observer's destructor calls forget, which takes the same mutex and would deadlock inside it.
    std::shared_ptr<SimulatedObserver> observer;
    {
        std::lock_guard lock(mutex_);
        const auto found = observers_.find(notification.observer);
        if (found != observers_.end()) observer = found->second.lock();
    }
    if (!observer) return;
    observer->deliver(std::make_shared<SimulatedElement>(std::move(notification.element)),
                      std::move(notification.notification), std::move(notification.info));
}

}  // namespace vell
