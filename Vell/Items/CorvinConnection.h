#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Shared/Messages/CorvinFrame.h"
#include "Shared/Messages/CorvinRequest.h"
#include "Shared/Messages/CorvinResponse.h"
#include "Vell/Items/ServiceClientCore.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace vell::Corvin {

// The application's client of the capture service: turns a request to capture a set of menu-bar item windows
// into the frames that pass the plausibility checks, keeps the service's diagnostic logging attached to the
// application's current log file, and has the service process replaced on request. Confined to the main actor;
// no operation fails towards the caller.
//
// No exchange waits forever: the plumbing answers a request the service declines at once, and fails any request
// after the session's request time-out (XPCSession::kDefaultRequestTimeout); such an exchange counts as failed.
class Connection {
public:
    static constexpr const char* kServiceName = "com.dravik.Vell.Corvin";

    // A connection that logs through, and reports the log file of, `logger`. Destroying it ends the wait of every
    // request in flight (ServiceSession).
    explicit Connection(std::shared_ptr<DiagnosticLogger> logger);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends the current logging configuration until a successful answer finds no further one owed. Returns at
    // once when another call is sending: that call sends again.
    Task<void> syncLogging();

    // Sends start, which launches the service process when none runs; the answer is not used.
    Task<void> start();

    // The plausible frames of the windows, in the service's order; empty on every failure. A first attempt that
    // gets no answer is retried once on a new session.
    Task<std::vector<Frame>> capture(std::vector<WindowID> windowIDs, std::uint32_t option, double expectedScale);

    // Asks the service to end its process, then drops the session.
    Task<void> recycle();

    // How many requests wait for their reply now. The reply comes back on another thread, so work that has to
    // see it through (the test harness in virtual time) looks here first.
    int exchangesInFlight() const { return core_.session().exchangesInFlight(); }

private:
    bool needsLoggingSync(const std::optional<std::filesystem::path>& currentLogFile);

    // One attempt; whether the service accepted the configuration.
    Task<bool> sendLoggingConfiguration();
    // The decoded reply; absent on every failure, each logged.
    Task<std::optional<Response>> send(Request request);
    // One capture attempt: absent when no answer came.
    Task<std::optional<std::vector<Frame>>> captureOnce(std::vector<WindowID> windowIDs, std::uint32_t option,
                                                        double expectedScale);

    ServiceClientCore core_;
    std::uint64_t lastRequestID_ = 0;
};

}  // namespace vell::Corvin
