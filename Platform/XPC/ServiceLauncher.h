#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Files/OwnedFd.h"
#include "Platform/XPC/ChildReaper.h"
#include "Platform/XPC/InstanceDepartures.h"
#include "Platform/XPC/XPCError.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace vell::xpc {

using ConnectOutcome = std::variant<OwnedFd, XPCError>;

// The system's part in starting services on demand: connects to a service's socket, and when nothing listens
// there, starts the service from the application bundle, waits until it listens (bounded) and connects again.
// Only the service's instance lock decides which process serves; the launcher merely starts candidates. Runs on
// its loop's thread; requests for a service whose launch is under way wait for that launch instead of starting
// another, and requests for a service whose last process is still exiting wait until it is gone.
class ServiceLauncher {
public:
    using Completion = std::function<void(ConnectOutcome)>;

    // How long a started service may take to listen.
    static constexpr Duration kLaunchBound = std::chrono::seconds(10);

    explicit ServiceLauncher(RunLoop& loop) : loop_(loop), reaper_(loop), departures_(loop) {}
    ServiceLauncher(const ServiceLauncher&) = delete;
    ServiceLauncher& operator=(const ServiceLauncher&) = delete;

    // `done` runs on the loop, possibly before this returns.
    void connect(const std::string& serviceName, Completion done);

private:
    struct Launch {
        std::filesystem::path socketPath;
        OwnedFd readiness;
        WatchId watch = 0;
        TimerId deadline = 0;
        std::vector<Completion> waiters;
    };

    void connectOrLaunch(const std::string& serviceName, Completion done);
    void launch(const std::string& serviceName, const std::filesystem::path& socketPath, Completion done);
    void finishLaunch(const std::string& serviceName);
    ConnectOutcome connectAfterLaunch(const std::string& serviceName, const std::filesystem::path& socketPath);

    RunLoop& loop_;
    ChildReaper reaper_;
    InstanceDepartures departures_;
    std::map<std::string, Launch> launches_;
};

}  // namespace vell::xpc
