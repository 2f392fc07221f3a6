#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Vell/Items/LoggingSyncFlags.h"
#include "Vell/Items/ServiceSession.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vell {

// What both service clients are made of: the logger whose file the service is kept attached to, the client's log,
// its one session, and how far it is with sending its logging configuration, with the one loop that sends it.
// The sync state lives on the main actor, as the clients do, and takes no lock: the session's invalidation action,
// which may run on the session's queue (and after the main loop of a test has gone), only raises a flag that the
// main actor folds into the state at its next look.
class ServiceClientCore {
public:
    struct LoggingSyncState : LoggingSyncFlags {
        std::optional<std::filesystem::path> syncedLogFile;  // named by the last configuration sent
    };

    // How the sync loop treats a refused configuration: it tries `attempts` times in all, `retryDelay` apart,
    // then leaves it owed.
    struct SyncSchedule {
        int attempts = 1;
        Duration retryDelay{};
    };

    // `category` names the client's log; the session reaches `serviceName` and logs with `texts`.
    ServiceClientCore(std::shared_ptr<DiagnosticLogger> logger, std::string category, std::string serviceName,
                      ServiceSession::Texts texts);
    // Ends the wait of every exchange in flight (ServiceSession), then cancels the background work; a sync loop
    // paused between attempts stops when it wakes, touching nothing of the client.
    ~ServiceClientCore();
    ServiceClientCore(const ServiceClientCore&) = delete;
    ServiceClientCore& operator=(const ServiceClientCore&) = delete;

    const std::shared_ptr<DiagnosticLogger>& logger() const { return logger_; }
    const DiagLog& log() const { return log_; }
    ServiceSession& session() { return *session_; }
    const ServiceSession& session() const { return *session_; }
    // Main actor only.
    LoggingSyncState& loggingSync();

    // Sends the configuration through `attempt` (true when the service accepted it) until an accepted one finds no
    // further one owed; an accepted configuration owed again starts a fresh count. Returns at once when a sync is
    // already sending: that one sends again for this call. A cancelled caller does not wait a pause out. Main actor.
    Task<void> syncLogging(SyncSchedule schedule, std::function<Task<bool>()> attempt);

    // Runs `task` on the main actor for as long as the client lasts.
    void runInBackground(Task<void> task);

private:
    // True, ending the loop, when that was the last attempt; the configuration stays owed either way.
    bool giveUpAfterFailure(int attemptsLeft);

    const std::shared_ptr<DiagnosticLogger> logger_;
    const DiagLog log_;
    LoggingSyncState loggingSync_;
    // Raised by the invalidation action, any thread; shared because a session's handler may outlive the client.
    const std::shared_ptr<std::atomic<bool>> sessionDropped_;
    // Raised as the client goes; shared with the sync loops, which may wake after it.
    const std::shared_ptr<std::atomic<bool>> closed_;
    TaskSet background_;
    // After the background work, so that it goes first: the exchanges' waits end before the work is cancelled.
    const std::unique_ptr<ServiceSession> session_;
};

}  // namespace vell
