/*
 * Plays a capture service for client tests and lets a test read back the batches it was sent. A
 * message arrives at respond() through the FakeService, which has recorded it by then;
 * captureRequests() decodes that record afresh, so no second list is kept. mutex_ guards frames_,
 * which answer() can replace while a worker thread is answering.
 */
#include "tests/Vell/Items/Support/CaptureServiceDouble.h"

#include "Shared/Messages/CorvinResponse.h"
#include "Vell/Items/CorvinConnection.h"
#include "tests/Vell/Items/Support/ServiceAnswers.h"

#include <variant>

namespace vell::test {

namespace {

std::vector<Corvin::Frame> framePerWindow(const Corvin::CaptureBatchRequest& batch) {
    std::vector<Corvin::Frame> frames;
    for (const WindowID window : batch.windowIDs) frames.push_back(capturedFrame(window));
    return frames;
}

}  // namespace

// service_ is the last member, so mutex_ and frames_ exist before its handler can use them through
// this, and outlive it at destruction.
CaptureServiceDouble::CaptureServiceDouble()
    : frames_(framePerWindow),
      service_(Corvin::Connection::kServiceName, [this](const XPCMessage& message) { return respond(message); }) {}

void CaptureServiceDouble::answer(Frames frames) {
    std::lock_guard lock(mutex_);
    frames_ = std::move(frames);
}

std::vector<Corvin::CaptureBatchRequest> CaptureServiceDouble::captureRequests() const {
    std::vector<Corvin::CaptureBatchRequest> batches;
    for (const auto& message : service_.requests()) {
        const auto request = Corvin::Request::decode(message);
        if (const auto* batch = std::get_if<Corvin::CaptureBatchRequest>(&request.payload)) batches.push_back(*batch);
    }
    return batches;
}

std::optional<XPCMessage> CaptureServiceDouble::respond(const XPCMessage& message) {
    const auto request = Corvin::Request::decode(message);
    const auto* batch = std::get_if<Corvin::CaptureBatchRequest>(&request.payload);
    if (!batch) return corvinAnswer(message);
    // The frame maker runs under this lock, so it must not call answer(), which takes the same
    // non-recursive mutex.
    std::lock_guard lock(mutex_);
    return Corvin::Response::captureBatch({.requestID = batch->requestID, .instanceID = 7, .frames = frames_(*batch)})
        .encoded();
}

}  // namespace vell::test
