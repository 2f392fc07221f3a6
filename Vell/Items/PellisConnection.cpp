#include "Vell/Items/PellisConnection.h"

#include "Platform/Concurrency/GlobalQueue.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Vell/Items/ExchangeFailureLog.h"
#include "Vell/Items/ServiceSession.h"
#include "Vell/Items/ServiceLoggingConfiguration.h"

#include <string>
#include <variant>

namespace vell::Pellis {

namespace {

using SourcePIDList = std::vector<std::optional<ProcessID>>;

std::string describe(const std::optional<Response>& reply) { return reply ? reply->description() : "nil"; }

template <class Case>
bool isCase(const std::optional<Response>& reply) {
    return reply && std::holds_alternative<Case>(reply->payload);
}

ServiceSession::Texts sessionTexts() {
    return {.cancelled = "Session was cancelled with error ",
            .creationFailed = "Failed to get or create XPC session: ",
            .narratesCreation = true};
}

}  // namespace

Connection& Connection::shared() {
    static auto* const connection = new Connection(DiagnosticLogger::shared());
    return *connection;
}

Connection::Connection(std::shared_ptr<DiagnosticLogger> logger)
    : logger_(logger),
      diagLog_("Pellis.Connection", std::move(logger)),
      loggingSync_(std::make_shared<Locked<LoggingSyncState>>()),
      session_(std::make_unique<ServiceSession>(kServiceName, GlobalQueue::userInteractive(), diagLog_,
                                                sessionTexts(), markingPendingOnInvalidation(loggingSync_))) {}

Connection::~Connection() = default;

Task<void> Connection::start() {
    VELL_ASSERT_MAIN_ACTOR();
    diagLog_.debug("Starting Pellis connection");
    loggingSync_->withLock([](LoggingSyncState& state) { state.isPending = false; });
    auto attempt = sendLoggingConfiguration();
    const bool accepted = co_await std::move(attempt);
    if (!accepted || isLoggingPending()) syncLoggingInBackground();

    auto exchange = send(Request::start());
    const auto reply = co_await std::move(exchange);
    if (!reply) {
        diagLog_.error("Start request returned nil");
    } else if (!isCase<Response::Start>(reply)) {
        diagLog_.error("Start request returned invalid response " + reply->description());
    }
}

Task<bool> Connection::sendLoggingConfiguration() {
    VELL_ASSERT_MAIN_ACTOR();
    const auto configuration = ServiceLoggingConfiguration::current(*logger_);
    auto exchange = send(configuration.request<Request>());
    const auto reply = co_await std::move(exchange);
    if (isCase<Response::ConfigureLogging>(reply)) co_return true;
    diagLog_.error("configureLogging request returned " + describe(reply));
    co_return false;
}

Task<SourcePIDList> Connection::sourcePIDs(std::vector<WindowInfo> windows) {
    VELL_ASSERT_MAIN_ACTOR();
    if (isLoggingPending()) syncLoggingInBackground();
    const auto count = windows.size();
    auto exchange = send(Request::sourcePIDs(std::move(windows)));
    auto reply = co_await std::move(exchange);
    if (!reply) {
        diagLog_.error("Source PIDs batch request returned nil");
        co_return SourcePIDList(count);
    }
    auto* answer = std::get_if<Response::SourcePIDs>(&reply->payload);
    if (!answer) {
        diagLog_.error("Source PIDs batch request returned invalid response " + reply->description());
        co_return SourcePIDList(count);
    }
    // Callers pair entry i with window i, so a list of another length cannot be used at all.
    if (answer->pids.size() != count) {
        diagLog_.error("Source PIDs batch request returned " + std::to_string(answer->pids.size()) + " entries for " +
                       std::to_string(count) + " windows");
        co_return SourcePIDList(count);
    }
    co_return std::move(answer->pids);
}

Task<void> Connection::syncLogging() {
    VELL_ASSERT_MAIN_ACTOR();
    if (!loggingSync_->withLock([](LoggingSyncState& state) { return state.claim(); })) co_return;
    if (!takePendingOrFinish()) co_return;
    int attemptsLeft = kLoggingSyncAttempts;
    for (;;) {
        auto attempt = sendLoggingConfiguration();
        const bool accepted = co_await std::move(attempt);
        if (accepted) {
            // A sync asked for while this attempt was in flight gets one more round, with a fresh count.
            if (!takePendingOrFinish()) co_return;
            attemptsLeft = kLoggingSyncAttempts;
            continue;
        }
        if (giveUpAfterFailure(attemptsLeft)) co_return;
        // A cancelled caller does not wait the pause out; it goes on at once.
        auto pause = sleepUnlessCancelled(kLoggingSyncRetryDelay);
        co_await std::move(pause);
        if (!takePendingOrFinish()) co_return;  // start() sent the configuration meanwhile
        --attemptsLeft;
    }
}

bool Connection::takePendingOrFinish() {
    return loggingSync_->withLock([](LoggingSyncState& state) { return state.takePendingOrFinish(); });
}

// Keeps the configuration owed; true, ending the loop, when that was the last attempt.
bool Connection::giveUpAfterFailure(int attemptsLeft) {
    return loggingSync_->withLock([attemptsLeft](LoggingSyncState& state) {
        state.isPending = true;
        if (attemptsLeft - 1 > 0) return false;
        state.isSending = false;
        return true;
    });
}

bool Connection::isLoggingPending() const {
    return loggingSync_->withLock([](LoggingSyncState& state) { return state.isPending; });
}

Task<std::optional<Response>> Connection::send(Request request) {
    const auto description = request.description();
    auto sending = session_->send<Response>(
        request.encoded(), logsExchangeError(diagLog_, "XPC reply decode failed for request " + description + ": "),
        logsExchangeError(diagLog_, "XPC session send failed for request " + description + ": "));
    co_return co_await std::move(sending);
}

void Connection::syncLoggingInBackground() { startTask(mainExecutor(), syncLogging()).detach(); }

}  // namespace vell::Pellis
