#pragma once

#include "Platform/Concurrency/Continuation.h"
#include "Platform/ScreenCapture/CaptureStream.h"

#include <memory>
#include <mutex>
#include <optional>

namespace vell {

// Receives one capture stream's frames and hands the first usable one to the task that waits for it. Made for
// one capture and dropped after it. Every wait is resumed exactly once: by a frame (or its absence), by the
// stream stopping, by cancellation, or at once from a frame that came first.
class FrameCaptor final : public StreamOutput, public StreamDelegate, public std::enable_shared_from_this<FrameCaptor> {
public:
    // The next frame: one that came before the wait, or the next delivery. Null when the stream stopped, a
    // frame could not be rendered, or the waiting task was cancelled. Never throws.
    Task<ImageRef> waitForFrame();

    // Hands the image (or its absence) to the waiter, or keeps it for the next wait, replacing a kept one.
    void deliver(ImageRef image);
    // Resumes a waiter with nothing.
    void cancelWaiting();

    // Complete screen samples are rendered and delivered; every other sample is skipped.
    void stream(CaptureStream& stream, const SampleBuffer& sample, StreamOutputType type) override;
    void streamDidStop(CaptureStream& stream, const ScreenCaptureError& error) override;

private:
    Task<ImageRef> awaitDelivery();

    std::mutex mutex_;
    std::optional<Continuation<ImageRef>> continuation_;
    ImageRef bufferedImage_;
};

}  // namespace vell
