#include "Vell/Items/CorvinConnection.h"

#include "Platform/Concurrency/GlobalQueue.h"
#include "Platform/Concurrency/MainActor.h"
#include "Vell/Items/CorvinFramePlausibility.h"
#include "Vell/Items/ExchangeFailureLog.h"
#include "Vell/Items/ServiceSession.h"
#include "Vell/Items/ServiceLoggingConfiguration.h"

#include <string>
#include <variant>

namespace vell::Corvin {

namespace {

ServiceSession::Texts sessionTexts() {
    return {.cancelled = "Capture session was cancelled with error ",
            .creationFailed = "Failed to get or create capture XPC session: ",
            .narratesCreation = false};
}

}  // namespace

Connection& Connection::shared() {
    static auto* const connection = new Connection(DiagnosticLogger::shared());
    return *connection;
}

Connection::Connection(std::shared_ptr<DiagnosticLogger> logger)
    : logger_(logger),
      diagLog_("Corvin.Connection", std::move(logger)),
      loggingSync_(std::make_shared<Locked<LoggingSyncState>>()),
      session_(std::make_unique<ServiceSession>(kServiceName, GlobalQueue::userInteractive(), diagLog_,
                                                sessionTexts(), markingPendingOnInvalidation(loggingSync_))) {}

Connection::~Connection() = default;

Task<void> Connection::start() {
    VELL_ASSERT_MAIN_ACTOR();
    auto exchange = send(Request::start());
    co_await std::move(exchange);
}

Task<void> Connection::recycle() {
    VELL_ASSERT_MAIN_ACTOR();
    auto exchange = send(Request::recycle());
    co_await std::move(exchange);
    session_->cancel("recycle");
}

Task<std::vector<Frame>> Connection::capture(std::vector<WindowID> windowIDs, std::uint32_t option,
                                             double expectedScale) {
    VELL_ASSERT_MAIN_ACTOR();
    if (needsLoggingSync(logger_->currentLogFile())) {
        auto syncing = syncLogging();
        co_await std::move(syncing);
    }
    auto firstAttempt = captureOnce(windowIDs, option, expectedScale);
    auto frames = co_await std::move(firstAttempt);
    if (frames) co_return std::move(*frames);

    // No answer: the service process may have gone. Try once more, on a new session.
    session_->cancel("retry after interruption");
    auto retry = captureOnce(std::move(windowIDs), option, expectedScale);
    frames = co_await std::move(retry);
    if (frames) co_return std::move(*frames);
    co_return std::vector<Frame>{};
}

Task<std::optional<std::vector<Frame>>> Connection::captureOnce(std::vector<WindowID> windowIDs, std::uint32_t option,
                                                                double expectedScale) {
    const auto requestID = requestIDs_.withLock([](std::uint64_t& last) { return ++last; });
    auto exchange = send(Request::captureBatch({requestID, std::move(windowIDs), option, expectedScale}));
    auto reply = co_await std::move(exchange);
    if (!reply) co_return std::nullopt;
    auto* batch = std::get_if<CaptureBatchResponse>(&reply->payload);
    if (!batch || batch->requestID != requestID) {
        diagLog_.error("Capture request " + std::to_string(requestID) + " got a stale or invalid response");
        co_return std::vector<Frame>{};
    }
    std::vector<Frame> kept;
    for (auto& frame : batch->frames) {
        if (isPlausibleFrame(frame)) kept.push_back(std::move(frame));
    }
    co_return std::move(kept);
}

Task<void> Connection::syncLogging() {
    VELL_ASSERT_MAIN_ACTOR();
    if (!loggingSync_->withLock([](LoggingSyncState& state) { return state.claim(); })) co_return;
    while (takePendingOrFinish()) {
        const auto configuration = ServiceLoggingConfiguration::current(*logger_);
        loggingSync_->withLock([&](LoggingSyncState& state) { state.syncedLogFile = configuration.logFile; });
        auto exchange = send(configuration.request<Request>());
        const auto reply = co_await std::move(exchange);
        if (!reply || !std::holds_alternative<Response::ConfigureLogging>(reply->payload)) {
            diagLog_.error("Capture helper rejected logging configuration");
            recordLoggingSyncFailure();  // the next capture sends it again
            co_return;
        }
    }
}

Task<std::optional<Response>> Connection::send(Request request) {
    auto sending = session_->send<Response>(request.encoded(),
                                            logsExchangeError(diagLog_, "Capture XPC reply decode failed: "),
                                            logsExchangeError(diagLog_, "Capture XPC session send failed: "));
    co_return co_await std::move(sending);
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
