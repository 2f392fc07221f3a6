/*
 * Answers screen-capture requests by asking the simulated Mac over the link. Content listings and
 * screenshots are fetched on the callback queue and end in a completion that gets either a value
 * or an error, while the access check runs on the caller's thread. Streams are handed the same
 * link and queue and carry on by themselves.
 */
#include "Platform/Simulated/ScreenCapture/SimulatedScreenCaptureKit.h"

#include "Platform/Concurrency/WorkerPool.h"
#include "Platform/Simulated/ScreenCapture/CaptureWire.h"
#include "Platform/Simulated/ScreenCapture/SimulatedCaptureStream.h"
#include "Simulator/Protocol/CallNames.h"

namespace vell {

namespace captureCalls = sim::callNames::capture;

using captureWire::callForCompletion;
using captureWire::errorOf;
using captureWire::unreadable;

SimulatedScreenCaptureKit::SimulatedScreenCaptureKit(sim::Link& link)
    : SimulatedScreenCaptureKit(link, WorkerPool::shared()) {}

void SimulatedScreenCaptureKit::getShareableContent(ShareableContentOptions options, ContentCompletion completion) {
    // The work holds references to the link and not to this object, so the link must outlive
    // whatever is still queued.
    callbackQueue_.post([&link = link_, options, completion = std::move(completion)] {
        const sim::Reply reply =
            callForCompletion(link, captureCalls::shareableContent, captureWire::encodeOptions(options));
        if (!reply.ok()) return completion(std::nullopt, errorOf(reply));
        std::optional<ShareableContent> content;
        // Only the decoding is guarded; the completion runs outside the try, so an exception of
        // its own is not taken for an unreadable reply and cannot cause a second call.
        try {
            content = captureWire::decodeContent(reply.result);
        } catch (const std::exception& error) {
            return completion(std::nullopt, unreadable(error));
        }
        completion(std::move(content), std::nullopt);
    });
}

void SimulatedScreenCaptureKit::captureImage(const ContentFilter& filter, const StreamConfiguration& configuration,
                                             ImageCompletion completion) {
    // The request is encoded on the caller's thread, so the filter and the configuration need not
    // outlive this call.
    callbackQueue_.post([&link = link_, request = captureWire::encodeRequest(filter, configuration),
                         completion = std::move(completion)] {
        const sim::Reply reply = callForCompletion(link, captureCalls::screenshot, request);
        if (!reply.ok()) return completion(nullptr, errorOf(reply));
        ImageRef frame;
        try {
            frame = captureWire::decodeFrame(reply.result);
        } catch (const std::exception& error) {
            return completion(nullptr, unreadable(error));
        }
        completion(std::move(frame), std::nullopt);
    });
}

std::unique_ptr<CaptureStream> SimulatedScreenCaptureKit::makeStream(const ContentFilter& filter,
                                                                     const StreamConfiguration& configuration,
                                                                     std::shared_ptr<StreamDelegate> delegate) {
    // Makes no call to the simulator yet; that begins with the stream's own methods.
    return std::make_unique<SimulatedCaptureStream>(
        link_, callbackQueue_, captureWire::encodeRequest(filter, configuration), std::move(delegate));
}

bool SimulatedScreenCaptureKit::preflightScreenCaptureAccess() {
    const sim::Reply reply = link_.call(captureCalls::preflight);
    // A failed reply or a result that is no boolean counts as no access.
    return reply.ok() && reply.result.is_boolean() && reply.result.get<bool>();
}

}  // namespace vell
