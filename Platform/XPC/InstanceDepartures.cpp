/*
 * Holds callers back while a service's last known process is still exiting. The first caller sets
 * a watch on that process's pidfd and a timer, later ones join its list, and whichever of the two
 * fires first releases them all.
 */
#include "Platform/XPC/InstanceDepartures.h"

namespace vell::xpc {

void InstanceDepartures::noteConnection(const std::string& serviceName, int socket) {
    if (auto peer = peerProcess(socket)) {
        instances_.insert_or_assign(serviceName, std::move(*peer));
    } else {
        // An older entry would describe a process that this connection may not have reached, so it
        // is dropped.
        instances_.erase(serviceName);
    }
}

void InstanceDepartures::afterDeparture(const std::string& serviceName, Duration bound, std::function<void()> then) {
    if (const auto waiting = departures_.find(serviceName); waiting != departures_.end()) {
        waiting->second.waiters.push_back(std::move(then));
        return;
    }
    if (!isDeparting(serviceName)) return then();
    auto& departure = departures_[serviceName];
    departure.waiters.push_back(std::move(then));
    departure.watch = loop_.watch(instances_.at(serviceName).pidfd.get(), FdEvents::readable,
                                  [this, serviceName](FdEvents) { departed(serviceName); });
    departure.deadline = loop_.postAfter(bound, [this, serviceName] { departed(serviceName); });
}

bool InstanceDepartures::isDeparting(const std::string& serviceName) {
    const auto found = instances_.find(serviceName);
    return found != instances_.end() && found->second.isExiting();
}

void InstanceDepartures::departed(const std::string& serviceName) {
    // Taken out of the map before the waiters run: one that calls afterDeparture again must not
    // add to the list being walked.
    auto node = departures_.extract(serviceName);
    if (node.empty()) return;
    loop_.unwatch(node.mapped().watch);
    loop_.cancel(node.mapped().deadline);
    instances_.erase(serviceName);
    for (auto& waiter : node.mapped().waiters) waiter();
}

}  // namespace vell::xpc
