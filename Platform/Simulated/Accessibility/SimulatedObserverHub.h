#pragma once

#include "Platform/Simulated/Accessibility/SimulatedObserver.h"
#include "Simulator/Link/Link.h"

#include <map>
#include <memory>
#include <mutex>

namespace vell {

// The observers of one link: hands the simulator's notification pushes to the observer they are for.
class SimulatedObserverHub {
public:
    explicit SimulatedObserverHub(sim::Link& link);
    ~SimulatedObserverHub();
    SimulatedObserverHub(const SimulatedObserverHub&) = delete;
    SimulatedObserverHub& operator=(const SimulatedObserverHub&) = delete;

    void add(const std::shared_ptr<SimulatedObserver>& observer);
    // The observer is going: no more pushes reach it, and the simulator drops its registrations.
    void forget(std::uint64_t id);

    // What an "accessibility" push says: which observer is told what of which element.
    struct ObservedNotification {
        std::uint64_t observer;
        nlohmann::json element;
        std::string notification;
        AXObject info;
    };

private:
    void dispatch(ObservedNotification notification);

    sim::Link& link_;
    std::mutex mutex_;
    std::map<std::uint64_t, std::weak_ptr<SimulatedObserver>> observers_;
    sim::Link::PushHandlerId pushHandler_;
};

}  // namespace vell
