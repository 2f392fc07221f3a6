#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/XPC/PeerProcess.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vell::xpc {

// The process that served each service at our last connection to it, so that a new connection waits while that
// process is still exiting. A client learns that a service has gone when its connection closes, which can come
// before the process has released its listening socket and instance lock; connecting or launching in between
// would meet a dying endpoint or a lock that is about to be free. Runs on its loop's thread.
class InstanceDepartures {
public:
    explicit InstanceDepartures(RunLoop& loop) : loop_(loop) {}
    InstanceDepartures(const InstanceDepartures&) = delete;
    InstanceDepartures& operator=(const InstanceDepartures&) = delete;

    // Remembers the process on the other end of a fresh connection to the service.
    void noteConnection(const std::string& serviceName, int socket);

    // Runs `then` once the service's last known process is no longer exiting (at once when it is not), or when
    // `bound` has passed.
    void afterDeparture(const std::string& serviceName, Duration bound, std::function<void()> then);

private:
    struct Departure {
        WatchId watch = 0;
        TimerId deadline = 0;
        std::vector<std::function<void()>> waiters;
    };

    bool isDeparting(const std::string& serviceName);
    void departed(const std::string& serviceName);

    RunLoop& loop_;
    std::map<std::string, PeerProcess> instances_;
    std::map<std::string, Departure> departures_;
};

}  // namespace vell::xpc
