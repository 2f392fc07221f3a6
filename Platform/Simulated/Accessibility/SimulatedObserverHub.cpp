#include "Platform/Simulated/Accessibility/SimulatedObserverHub.h"

#include "Platform/Simulated/Accessibility/SimulatedElement.h"
#include "Platform/Simulated/Accessibility/SimulatedValueCoding.h"
#include "Simulator/Protocol/CallNames.h"

namespace vell {

namespace accessibilityCalls = sim::callNames::accessibility;

SimulatedObserverHub::SimulatedObserverHub(sim::Link& link)
    : link_(link), pushHandler_(link.addPushHandler("accessibility", [this](const nlohmann::json& push) { dispatch(push); })) {}

SimulatedObserverHub::~SimulatedObserverHub() { link_.removePushHandler(pushHandler_); }

void SimulatedObserverHub::add(const std::shared_ptr<SimulatedObserver>& observer) {
    std::lock_guard lock(mutex_);
    observers_[observer->id()] = observer;
}

void SimulatedObserverHub::forget(std::uint64_t id) {
    {
        std::lock_guard lock(mutex_);
        observers_.erase(id);
    }
    link_.send(accessibilityCalls::removeObserver, {{"observer", id}});
}

void SimulatedObserverHub::dispatch(const nlohmann::json& push) {
    std::shared_ptr<SimulatedObserver> observer;
    {
        std::lock_guard lock(mutex_);
        const auto found = observers_.find(push.at("observer").get<std::uint64_t>());
        if (found != observers_.end()) observer = found->second.lock();
    }
    if (!observer) return;
    observer->deliver(std::make_shared<SimulatedElement>(push.at("element")), push.at("notification").get<std::string>(),
                      decodeAXObject(push.value("info", nlohmann::json())));
}

}  // namespace vell
