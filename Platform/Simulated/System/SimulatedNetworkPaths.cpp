/*
 * Reports reachability flags on request and makes monitors that pass path changes to a caller's
 * queue. The services object subscribes to notifications when built; a started monitor adds a push
 * reader, asks for the current path and posts both kinds of answer the same way.
 */
#include "Platform/Simulated/System/SimulatedNetworkPaths.h"

#include "Simulator/Model/WorldNotification.h"
#include "Simulator/Protocol/CallNames.h"

#include <mutex>

namespace vell {

namespace {

using nlohmann::json;

std::optional<bool> readNetworkPathChange(const json& push) {
    if (!sim::isNotificationNamed(push, sim::notifications::networkPathDidChange)) return std::nullopt;
    return push.at("info").at("satisfied").get<bool>();
}

class SimulatedNetworkPathMonitor final : public NetworkPathMonitor {
public:
    explicit SimulatedNetworkPathMonitor(sim::Link& link) : link_(link) {}
    ~SimulatedNetworkPathMonitor() override { cancel(); }

    void start(Executor& queue, std::function<void(bool satisfied)> update) override {
        // Each posted task shares ownership of the update function, so a task still queued after
        // the monitor is destroyed has a live function to call. The queue is held by reference and
        // must outlive the deliveries.
        auto shared = std::make_shared<const std::function<void(bool)>>(std::move(update));
        const auto deliver = [&queue, shared](bool satisfied) { queue.post([shared, satisfied] { (*shared)(satisfied); }); };
        {
            std::lock_guard lock(mutex_);
            pushHandler_ = link_.addPushReader("notification", readNetworkPathChange, deliver);
        }
        // Asked after the reader is in place, so a change that falls between the two steps is not
        // missed. A failed call or a missing field counts as not satisfied.
        const sim::Reply path = link_.call(sim::callNames::system::networkPath);
        deliver(path.ok() && path.result.value("satisfied", false));
    }

    void cancel() override {
        std::lock_guard lock(mutex_);
        // The id is emptied as it is taken, so a second cancel, such as the destructor's after an
        // explicit one, does nothing.
        if (pushHandler_) link_.removePushHandler(*std::exchange(pushHandler_, std::nullopt));
    }

private:
    sim::Link& link_;
    std::mutex mutex_;
    std::optional<sim::Link::PushHandlerId> pushHandler_;
};

}  // namespace

SimulatedNetworkPaths::SimulatedNetworkPaths(sim::Link& link) : link_(link) {
    link_.call(sim::callNames::notifications::subscribe);
}

std::optional<std::uint32_t> SimulatedNetworkPaths::reachabilityFlagsOfAnyAddress() {
    const sim::Reply reply = link_.call(sim::callNames::system::reachabilityFlags);
    if (!reply.ok() || !reply.result.is_number_unsigned()) return std::nullopt;
    return reply.result.get<std::uint32_t>();
}

std::unique_ptr<NetworkPathMonitor> SimulatedNetworkPaths::makePathMonitor() {
    return std::make_unique<SimulatedNetworkPathMonitor>(link_);
}

}  // namespace vell
