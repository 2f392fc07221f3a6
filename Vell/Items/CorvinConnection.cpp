/*
 * Runs the exchanges with the capture service over the session that `core_` holds. Requests go out
 * through `send`, which reports failure as an absent reply, so its callers test an optional.
 * `capture` syncs the logging first when needed, then makes up to two attempts through
 * `captureOnce`. The logging state and the last request number are shared by calls that can
 * interleave at their waits, so both are touched on the main actor.
 */
#include "Vell/Items/CorvinConnection.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/Items/CorvinFramePlausibility.h"
#include "Vell/Items/ExchangeFailureLog.h"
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

Connection::Connection(std::shared_ptr<DiagnosticLogger> logger)
    : core_(std::move(logger), "Corvin.Connection", kServiceName, sessionTexts()) {}

Connection::~Connection() = default;

Task<void> Connection::start() {
    requireMainActor();
    auto exchange = send(Request::start());
    co_await std::move(exchange);
}

Task<void> Connection::recycle() {
    requireMainActor();
    auto exchange = send(Request::recycle());
    co_await std::move(exchange);
    // Comes after the wait, since cancelling earlier could end the recycle request before its
    // answer. The reply is not examined, so the session is dropped after a failed exchange as
    // well.
    core_.session().cancel("recycle");
}

Task<std::vector<Frame>> Connection::capture(std::vector<WindowID> windowIDs, std::uint32_t option,
                                             double expectedScale) {
    requireMainActor();
    if (needsLoggingSync(core_.logger()->currentLogFile())) {
        auto syncing = syncLogging();
        co_await std::move(syncing);
    }
    auto firstAttempt = captureOnce(windowIDs, option, expectedScale);
    auto frames = co_await std::move(firstAttempt);
    // An empty list counts as an answer: a reply with the wrong request number, or with no
    // plausible frame, sets the optional and causes no second attempt.
    if (frames) co_return std::move(*frames);

    // No answer: the service process may have gone. Try once more, on a new session.
    core_.session().cancel("retry after interruption");
    auto retry = captureOnce(std::move(windowIDs), option, expectedScale);
    frames = co_await std::move(retry);
    if (frames) co_return std::move(*frames);
    co_return std::vector<Frame>{};
}

Task<std::optional<std::vector<Frame>>> Connection::captureOnce(std::vector<WindowID> windowIDs, std::uint32_t option,
                                                                double expectedScale) {
    requireMainActor();
    // Counts up from 0, so the first attempt carries 1 and its retry, with no other capture
    // between, 2. That keeps a reply to one from passing for the other.
    const auto requestID = ++lastRequestID_;
    auto exchange = send(Request::captureBatch({requestID, std::move(windowIDs), option, expectedScale}));
    auto reply = co_await std::move(exchange);
    if (!reply) co_return std::nullopt;
    auto* batch = std::get_if<CaptureBatchResponse>(&reply->payload);
    if (!batch || batch->requestID != requestID) {
        core_.log().error("Capture request " + std::to_string(requestID) + " got a stale or invalid response");
        co_return std::vector<Frame>{};
    }
    std::vector<Frame> kept;
    for (auto& frame : batch->frames) {
        // Dropped frames leave no gap: 3 windows may yield 2 frames, so a position in the result
        // does not tell which window it belongs to.
        if (isPlausibleFrame(frame)) kept.push_back(std::move(frame));
    }
    co_return std::move(kept);
}

Task<void> Connection::syncLogging() {
    requireMainActor();
    // A refused configuration is not retried here: the next capture sends it again.
    auto syncing = core_.syncLogging({}, [this] { return sendLoggingConfiguration(); });
    co_await std::move(syncing);
}

Task<bool> Connection::sendLoggingConfiguration() {
    const auto configuration = ServiceLoggingConfiguration::current(*core_.logger());
    // Recorded before the wait, from the same snapshot that is sent. If the logger moves from file
    // A to B meanwhile, A stays on record and `needsLoggingSync` sees the difference.
    core_.loggingSync().syncedLogFile = configuration.logFile;
    auto exchange = send(configuration.request<Request>());
    const auto reply = co_await std::move(exchange);
    if (reply && std::holds_alternative<Response::ConfigureLogging>(reply->payload)) co_return true;
    core_.log().error("Capture helper rejected logging configuration");
    co_return false;
}

Task<std::optional<Response>> Connection::send(Request request) {
    auto sending = core_.session().send<Response>(request.encoded(),
                                                  logsExchangeError(core_.log(), "Capture XPC reply decode failed: "),
                                                  logsExchangeError(core_.log(), "Capture XPC session send failed: "));
    co_return co_await std::move(sending);
}

// Whether a capture must first send the logging configuration: one is owed, or the log file is not the one the
// service was last told about.
bool Connection::needsLoggingSync(const std::optional<std::filesystem::path>& currentLogFile) {
    // Two absent paths compare equal, so having no log file on either side asks for no sync unless
    // one is pending.
    const auto& state = core_.loggingSync();
    return state.isPending || state.syncedLogFile != currentLogFile;
}

}  // namespace vell::Corvin
