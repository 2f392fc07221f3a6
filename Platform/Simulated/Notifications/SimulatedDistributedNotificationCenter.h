#pragma once

#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The distributed notification centre of the simulated Mac, which keeps every post in order and tells every
// connected process of it; each process keeps the names it observes.
class SimulatedDistributedNotificationCenter final : public DistributedNotificationCenter {
public:
    explicit SimulatedDistributedNotificationCenter(sim::Link& link);
    ~SimulatedDistributedNotificationCenter() override;
    SimulatedDistributedNotificationCenter(const SimulatedDistributedNotificationCenter&) = delete;
    SimulatedDistributedNotificationCenter& operator=(const SimulatedDistributedNotificationCenter&) = delete;

    bool post(const std::string& name, const PlistDictionary& userInfo) override;
    Publisher<Notification> notifications(std::string name) override;

private:
    sim::Link& link_;
    PassthroughSubject<Notification> heard_;
    sim::Link::PushHandlerId pushHandler_;
};

}  // namespace vell
