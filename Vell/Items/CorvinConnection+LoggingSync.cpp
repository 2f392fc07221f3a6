#include "Platform/Concurrency/MainActor.h"
#include "Vell/Items/CorvinConnection.h"
#include "Vell/Items/CorvinSession.h"
#include "Vell/Items/ServiceLoggingConfiguration.h"

#include <variant>

namespace vell::Corvin {

Task<void> Connection::syncLogging() {
    VELL_ASSERT_MAIN_ACTOR();
    if (!loggingSync_->withLock([](LoggingSyncState& state) { return state.claim(); })) co_return;
    while (takePendingOrFinish()) {
        const auto configuration = ServiceLoggingConfiguration::current(*logger_);
        loggingSync_->withLock([&](LoggingSyncState& state) { state.syncedLogFile = configuration.logFile; });
        auto exchange = session_->send(configuration.request<Request>());
        const auto reply = co_await std::move(exchange);
        if (!reply || !std::holds_alternative<Response::ConfigureLogging>(reply->payload)) {
            diagLog_.error("Capture helper rejected logging configuration");
            recordLoggingSyncFailure();  // the next capture sends it again
            co_return;
        }
    }
}

// Whether a capture must first send the logging configuration: one is owed, or the log file is not the one the
// service was last told about.
bool Connection::needsLoggingSync(const std::optional<std::filesystem::path>& currentLogFile) const {
    return loggingSync_->withLock([&](LoggingSyncState& state) {
        return state.isPending || state.syncedLogFile != currentLogFile;
    });
}

bool Connection::takePendingOrFinish() {
    return loggingSync_->withLock([](LoggingSyncState& state) { return state.takePendingOrFinish(); });
}

void Connection::recordLoggingSyncFailure() {
    loggingSync_->withLock([](LoggingSyncState& state) {
        state.isSending = false;
        state.isPending = true;
    });
}

}  // namespace vell::Corvin
