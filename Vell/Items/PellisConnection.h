#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Shared/Messages/PellisRequest.h"
#include "Shared/Messages/PellisResponse.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/Items/ServiceClientCore.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace vell::Pellis {

// The application's client of the item service: keeps the service's diagnostic logging in step with the
// application's log file and asks it which process really owns each menu-bar window. Confined to the main actor;
// every operation suspends while its request is in flight and never fails towards the caller while the
// connection lasts.
//
// No exchange waits forever: the plumbing answers a request the service declines at once, and fails any request
// after the session's request time-out (XPCSession::kDefaultRequestTimeout); such an exchange counts as failed.
class Connection {
public:
    static constexpr int kLoggingSyncAttempts = 3;
    static constexpr auto kLoggingSyncRetryDelay = std::chrono::seconds(2);

    // A connection that logs through, and reports the log file of, `logger`. Destroying it ends the wait of every
    // request in flight and its background logging sync (ServiceClientCore).
    explicit Connection(std::shared_ptr<DiagnosticLogger> logger);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Hands the service the logging configuration (retried in the background when refused), then sends start.
    Task<void> start();

    // Sends the current logging configuration, up to 3 attempts 2 seconds apart. Returns at once when a sync
    // is already running: that one sends again for this call.
    Task<void> syncLogging();

    // The service's entries as it sent them, one per window in the request's order unless the service erred; one
    // absent entry per window when the exchange fails. Whoever pairs the entries with the windows goes through
    // `entriesForWindows`.
    Task<std::vector<std::optional<ProcessID>>> sourcePIDs(std::vector<WindowInfo> windows);

    // One attempt; whether the service accepted the configuration.
    Task<bool> sendLoggingConfiguration();

    // How many requests wait for their reply now. The reply comes back on another thread, so work that has to
    // see it through (the test harness in virtual time) looks here first.
    int exchangesInFlight() const { return core_.session().exchangesInFlight(); }

private:
    void syncLoggingInBackground();
    // The decoded reply; absent on every failure, each logged.
    Task<std::optional<Response>> send(Request request);

    ServiceClientCore core_;
};

// The entries of an answer to a batch of `windowCount` windows, entry i for window i; none when the answer has
// another length, since such an answer pairs with none of the windows.
std::optional<std::vector<std::optional<ProcessID>>> entriesForWindows(std::vector<std::optional<ProcessID>> answer,
                                                                      std::size_t windowCount);

}  // namespace vell::Pellis
