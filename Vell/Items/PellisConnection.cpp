/*
 * Carries the application's requests to the service as coroutines that await a reply and check
 * that it is of the matching kind. Exchanges go through `send`, where a failure shows as an absent
 * reply, so the callers log it and fall back to a plain result. The pending flag in `core_`
 * records that a logging configuration is still owed: `start` clears it and makes one attempt, and
 * both `start` and `sourcePIDs` launch the background sync when one is needed.
 */
#include "Vell/Items/PellisConnection.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/Items/ExchangeFailureLog.h"
#include "Vell/Items/ServiceLoggingConfiguration.h"

#include <string>
#include <variant>

namespace vell::Pellis {

namespace {

using SourcePIDList = std::vector<std::optional<ProcessID>>;

std::string describe(const std::optional<Response>& reply) { return reply ? reply->description() : "nil"; }

// False for an absent reply as well, so a failed exchange and a reply of the wrong kind count
// alike.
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

Connection::Connection(std::shared_ptr<DiagnosticLogger> logger)
    : core_(std::move(logger), "Pellis.Connection", kServiceName, sessionTexts()) {}

Connection::~Connection() = default;

Task<void> Connection::start() {
    requireMainActor();
    core_.log().debug("Starting Pellis connection");
    // Cleared before the attempt, so a flag found set afterwards was raised while the attempt was
    // in flight and calls for another sync even if this one was accepted.
    core_.loggingSync().isPending = false;
    auto attempt = sendLoggingConfiguration();
    const bool accepted = co_await std::move(attempt);
    if (!accepted || core_.loggingSync().isPending) syncLoggingInBackground();

    // Sent whether or not the configuration was accepted: a logging failure does not hold up the
    // start.
    auto exchange = send(Request::start());
    const auto reply = co_await std::move(exchange);
    if (!reply) {
        core_.log().error("Start request returned nil");
    } else if (!isCase<Response::Start>(reply)) {
        core_.log().error("Start request returned invalid response " + reply->description());
    }
}

Task<bool> Connection::sendLoggingConfiguration() {
    requireMainActor();
    const auto configuration = ServiceLoggingConfiguration::current(*core_.logger());
    auto exchange = send(configuration.request<Request>());
    const auto reply = co_await std::move(exchange);
    if (isCase<Response::ConfigureLogging>(reply)) co_return true;
    core_.log().error("configureLogging request returned " + describe(reply));
    co_return false;
}

Task<SourcePIDList> Connection::sourcePIDs(std::vector<WindowInfo> windows) {
    requireMainActor();
    if (core_.loggingSync().isPending) syncLoggingInBackground();
    // Taken before `windows` is moved into the request, because the failure paths need it: three
    // windows then give three absent entries.
    const auto count = windows.size();
    auto exchange = send(Request::sourcePIDs(std::move(windows)));
    auto reply = co_await std::move(exchange);
    if (!reply) {
        core_.log().error("Source PIDs batch request returned nil");
        co_return SourcePIDList(count);
    }
    // Points into `reply`, which is not const so that the entries can be moved out below.
    auto* answer = std::get_if<Response::SourcePIDs>(&reply->payload);
    if (!answer) {
        core_.log().error("Source PIDs batch request returned invalid response " + reply->description());
        co_return SourcePIDList(count);
    }
    co_return std::move(answer->pids);
}

std::optional<SourcePIDList> entriesForWindows(SourcePIDList answer, std::size_t windowCount) {
    if (answer.size() != windowCount) return std::nullopt;
    return answer;
}

Task<void> Connection::syncLogging() {
    requireMainActor();
    auto syncing = core_.syncLogging({kLoggingSyncAttempts, kLoggingSyncRetryDelay},
                                     [this] { return sendLoggingConfiguration(); });
    co_await std::move(syncing);
}

Task<std::optional<Response>> Connection::send(Request request) {
    // Described before sending, so that both failure messages can name the request.
    const auto description = request.description();
    auto sending = core_.session().send<Response>(
        request.encoded(), logsExchangeError(core_.log(), "XPC reply decode failed for request " + description + ": "),
        logsExchangeError(core_.log(), "XPC session send failed for request " + description + ": "));
    co_return co_await std::move(sending);
}

void Connection::syncLoggingInBackground() { core_.runInBackground(syncLogging()); }

}  // namespace vell::Pellis
