/*
 * Receives messages from peers, decodes them into requests and answers them. Activation installs a
 * closure that accepts a session and leads its messages to handle(), which picks a branch by the
 * type of the request's payload and encodes what that branch returns. Where a branch returns
 * nothing, no reply is sent. Window requests go to the shared cache, logging requests to a
 * configurator built on the same logger this class writes to.
 */
#include "Pellis/Listener.h"

#include "Platform/Coding/Json.h"
#include "Platform/Defaults/Overloaded.h"
#include "Platform/Security/TeamIdentifier.h"
#include "Shared/Diagnostics/LogFileApproval.h"

#include <algorithm>

namespace vell::Pellis {

namespace {

ServiceLoggingConfigurator::Texts loggingTexts() {
    return {.rejected = "Listener rejected configureLogging path outside approved log directory: ",
            .attachFailed = "Listener failed to attach diagnostic logging to ",
            .disabled = "Listener disabled diagnostic logging",
            .attached = "Listener attached diagnostic logging to "};
}

}  // namespace

// The logger is copied into diagLog_ before it is moved into logging_. The members are declared in
// that order, and swapping them would hand diagLog_ an empty pointer.
Listener::Listener(SourcePIDCache& cache, std::shared_ptr<DiagnosticLogger> logger)
    : cache_(cache),
      diagLog_("Listener", logger),
      logging_(std::move(logger), diagLog_, approveServiceLogPath, loggingTexts()) {}

Listener::~Listener() { cancel(); }

void Listener::activate() {
    if (xpcListener_) {
        diagLog_.notice("Listener is already active");
        return;
    }
    diagLog_.debug("Activating listener");
    // The requirement then turns every peer away: no peer goes unchecked.
    if (!teamIdentifier()) diagLog_.warning("Listener: this build has no team identifier; every peer will be refused");
    try {
        // If the construction throws, the assignment does not happen: the pointer stays null,
        // isActive() stays false and a later activate() can try again.
        xpcListener_ = std::make_unique<XPCListener>(
            name_, XPCPeerRequirement::isFromSameTeam().runningOnlySystemAndBundleCode(),
            [this](const XPCIncomingSessionRequest& request) {
                // Both closures keep a plain pointer to this object, which must therefore outlive
                // the sessions.
                return request.accept([this](const XPCMessage& message) { return handle(message); });
            });
    } catch (const XPCError& error) {
        diagLog_.error(std::string("Failed to activate listener with error ") + error.what());
    }
}

void Listener::cancel() {
    if (!xpcListener_) return;
    diagLog_.debug("Canceling listener");
    // The member is emptied before the cancellation, so a second cancel(), such as the one from
    // the destructor, returns at the check above.
    std::exchange(xpcListener_, nullptr)->cancel();
}

std::optional<XPCMessage> Listener::handle(const XPCMessage& message) {
    std::optional<Request> request;
    try {
        request = Request::decode(message);
    } catch (const std::exception& error) {
        diagLog_.error(std::string("Listener failed to handle message with error ") + error.what());
        return std::nullopt;
    }
    const auto response = std::visit(
        Overloaded{
            [this](const Request::Start&) -> std::optional<Response> {
                diagLog_.debug("Listener received start request");
                return Response::start();
            },
            [this](const Request::ConfigureLogging& logging) -> std::optional<Response> {
                if (!logging_.configure(logging.filePath, logging.rotationPolicy)) return std::nullopt;
                return Response::configureLogging();
            },
            [this](const Request::SourcePIDs& batch) -> std::optional<Response> { return sourcePIDs(batch); },
        },
        request->payload);
    if (!response) return std::nullopt;
    return response->encoded();
}

Response Listener::sourcePIDs(const Request::SourcePIDs& request) {
    diagLog_.debug("Listener: sourcePIDs batch request for " + std::to_string(request.windows.size()) + " windows");
    auto answers = cache_.pids(request.windows);
    // Counted before the answers are moved into the response.
    const auto resolved = std::count_if(answers.begin(), answers.end(), [](const auto& pid) { return pid.has_value(); });
    diagLog_.debug("Listener: sourcePIDs batch response (" + std::to_string(resolved) + " resolved)");
    return Response::sourcePIDs(std::move(answers));
}

}  // namespace vell::Pellis
