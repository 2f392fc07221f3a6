#pragma once

#include "Platform/Concurrency/Executor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vell {

// One path monitor of the Network framework (nw_path_monitor_t).
class NetworkPathMonitor {
public:
    virtual ~NetworkPathMonitor() = default;

    // Once: `update` runs on `queue` with whether the path is satisfied, for the path now and then after each
    // change, until the monitor is cancelled or destroyed.
    virtual void start(Executor& queue, std::function<void(bool satisfied)> update) = 0;
    // No update is queued after this.
    virtual void cancel() = 0;
};

// The network as System Configuration's reachability and the Network framework's paths tell it.
class NetworkPaths {
public:
    virtual ~NetworkPaths() = default;

    // The reachability flags of the IPv4 address 0.0.0.0 (SCNetworkReachabilityCreateWithAddress, then
    // SCNetworkReachabilityGetFlags): 2 reachable, 4 connection required, …; none when the target cannot be made
    // or its flags cannot be read.
    virtual std::optional<std::uint32_t> reachabilityFlagsOfAnyAddress() = 0;
    virtual std::unique_ptr<NetworkPathMonitor> makePathMonitor() = 0;
};

}  // namespace vell
