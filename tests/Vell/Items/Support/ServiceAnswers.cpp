/*
 * Builds the replies of two healthy services as pure functions of the request, with no state kept
 * between calls. Each answer decodes the message, picks the reply by its payload type and encodes
 * it again; corvinAnswer() goes through capturedBatch() and capturedFrame() for its frames, so a
 * test can compute the same values to compare against.
 */
#include "tests/Vell/Items/Support/ServiceAnswers.h"

#include "Platform/Coding/Json.h"
#include "Shared/Messages/CorvinRequest.h"
#include "Shared/Messages/PellisRequest.h"
#include "Shared/Messages/PellisResponse.h"

#include <variant>

namespace vell::test {

XPCMessage pellisAnswer(const XPCMessage& message) {
    using Pellis::Request;
    using Pellis::Response;
    const auto request = Request::decode(message);
    if (std::holds_alternative<Request::Start>(request.payload)) return Response::start().encoded();
    if (std::holds_alternative<Request::ConfigureLogging>(request.payload)) return Response::configureLogging().encoded();
    std::vector<std::optional<ProcessID>> owners;
    for (const auto& window : std::get<Request::SourcePIDs>(request.payload).windows) {
        // Window 5 gets owner 1005, so a test can tell from the number alone which window an
        // answer belongs to.
        owners.push_back(static_cast<ProcessID>(1000 + window.windowID));
    }
    return Response::sourcePIDs(owners).encoded();
}

Corvin::Frame capturedFrame(WindowID window) {
    // The sizes must agree: 2 pixels of 4 bytes make a row of 8, and 2 rows make 16. Each byte is
    // the low byte of the window identifier, so window 258 has the same pixels as window 2.
    return {.windowID = window, .width = 2, .height = 2, .bytesPerRow = 8, .scale = kCapturedScale,
            .pixels = std::vector<std::uint8_t>(16, static_cast<std::uint8_t>(window))};
}

Corvin::Response capturedBatch(const Corvin::CaptureBatchRequest& batch) {
    std::vector<Corvin::Frame> frames;
    for (const auto window : batch.windowIDs) frames.push_back(capturedFrame(window));
    return Corvin::Response::captureBatch({.requestID = batch.requestID, .instanceID = 7, .frames = frames});
}

XPCMessage corvinAnswer(const XPCMessage& message) {
    using Corvin::Request;
    using Corvin::Response;
    const auto request = Request::decode(message);
    if (const auto* batch = std::get_if<Corvin::CaptureBatchRequest>(&request.payload)) {
        return capturedBatch(*batch).encoded();
    }
    if (std::holds_alternative<Request::ConfigureLogging>(request.payload)) return Response::configureLogging().encoded();
    if (std::holds_alternative<Request::Recycle>(request.payload)) return Response::recycle().encoded();
    // Whatever the checks above did not match is answered as a start.
    return Response::start().encoded();
}

}  // namespace vell::test
