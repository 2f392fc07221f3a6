/*
 * Receives the application's messages over XPC, decodes them and picks the answer by payload type.
 * Logging changes go to the configurator, batches to the shared BatchCapture, and recycling to the
 * callback given at construction. An empty result from the handler means no reply is sent, which
 * is how undecodable messages and refused logging changes end. Sessions share the capture lock and
 * the composite count it guards.
 */
#include "Corvin/Listener.h"

#include "Platform/Coding/Json.h"
#include "Platform/Defaults/Overloaded.h"
#include "Platform/Security/TeamIdentifier.h"
#include "Shared/Diagnostics/LogFileApproval.h"
#include "Shared/Messages/CorvinResponse.h"

#include <random>

namespace vell::Corvin {

namespace {

// Only a file of the user's log folder is accepted; nothing is logged on success or when switching off.
ServiceLoggingConfigurator::Texts loggingTexts() {
    return {.rejected = "Capture listener rejected configureLogging path outside approved log directory: ",
            .attachFailed = "Capture listener failed to attach diagnostic logging to "};
}

}  // namespace

// Members are initialized in declaration order, and `diagLog_` has to stay declared before
// `logging_`: it copies `logger` before `logging_` moves it away, and is itself passed to
// `logging_`.
Listener::Listener(const BatchCapture& capture, std::shared_ptr<DiagnosticLogger> logger,
                   std::function<void()> scheduleRecycle, std::uint64_t instanceID)
    : capture_(capture),
      scheduleRecycle_(std::move(scheduleRecycle)),
      diagLog_("CaptureListener", logger),
      logging_(std::move(logger), diagLog_, approveLogFilePath, loggingTexts()),
      instanceID_(instanceID) {}

std::uint64_t Listener::drawInstanceID() {
    std::random_device random;
    // Two draws form the high and low halves. The first is widened before the shift, since
    // shifting a 32-bit value by 32 bits is undefined.
    return (static_cast<std::uint64_t>(random()) << 32) | random();
}

void Listener::activate() {
    // The pointer doubles as the active flag. It stays null when creation throws, so a later call
    // can try again.
    if (xpcListener_) {
        diagLog_.notice("Capture listener is already active");
        return;
    }
    // Without a team identifier nobody meets the requirement: every peer is turned away, none goes unchecked.
    if (!teamIdentifier())
        diagLog_.warning("Capture listener: this build has no team identifier, so every peer will be refused");
    try {
        // The handlers capture `this`, so the listener must outlive the sessions it accepts.
        xpcListener_ = std::make_unique<XPCListener>(
            kServiceName, XPCPeerRequirement::isFromSameTeam().runningOnlySystemAndBundleCode(),
            [this](const XPCIncomingSessionRequest& request) {
                return request.accept([this](const XPCMessage& message) { return handle(message); });
            });
    } catch (const std::exception& error) {
        diagLog_.error(std::string("Failed to activate capture listener with error ") + error.what());
    }
}

std::optional<XPCMessage> Listener::handle(const XPCMessage& message) {
    Request request;
    try {
        request = Request::decode(message);
    } catch (const std::exception& error) {
        diagLog_.error(std::string("Capture listener failed to handle message with error ") + error.what());
        return std::nullopt;
    }
    // A payload type added to the request needs its own overload here, or the visit does not
    // compile.
    return std::visit(
        Overloaded{
            [](const Request::Start&) -> std::optional<XPCMessage> { return Response::start().encoded(); },
            [this](const Request::ConfigureLogging& configuration) -> std::optional<XPCMessage> {
                if (!logging_.configure(configuration.filePath, configuration.rotationPolicy)) return std::nullopt;
                return Response::configureLogging().encoded();
            },
            [this](const CaptureBatchRequest& batch) -> std::optional<XPCMessage> { return captureBatch(batch); },
            [this](const Request::Recycle&) -> std::optional<XPCMessage> { return recycle(); },
        },
        request.payload);
}

XPCMessage Listener::captureBatch(const CaptureBatchRequest& batch) {
    BatchCapture::Outcome outcome;
    {
        // Held over both the capture and the count, so batches from different sessions run one
        // after another; the answer is encoded after the lock is released.
        const std::lock_guard lock(captureLock_);
        outcome = capture_.captureFrames(batch.windowIDs, batch.optionRawValue, batch.expectedScale);
        if (outcome.tookComposite) ++captureCount_;
        // The count is not reset: from the 1800th composite on, each further batch asks for the
        // recycle again, even one that took no composite. This batch still gets its answer, as the
        // end is merely scheduled.
        if (captureCount_ >= kRecycleAfterCaptures) scheduleRecycle_();
    }
    return Response::captureBatch({batch.requestID, instanceID_, std::move(outcome.frames)}).encoded();
}

XPCMessage Listener::recycle() {
    scheduleRecycle_();
    return Response::recycle().encoded();
}

}  // namespace vell::Corvin
