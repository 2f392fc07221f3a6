/*
 * Passes a capture stream's complete screen frames to a waiting task. Stream callbacks, the
 * waiting task and its cancellation meet at one mutex, which guards a stored continuation and a
 * buffered image. Whichever side takes the continuation out resumes it, after unlocking. Frames
 * are rendered into a bitmap before that lock is taken.
 */
#include "Vell/Foundation/FrameCaptor.h"

#include "Platform/Concurrency/CancellationHandler.h"
#include "Platform/Graphics/BitmapContext.h"

namespace vell {

namespace {

// The frame status of a sample: from the first of its frame-information dictionaries, when it has any.
std::optional<std::int64_t> frameStatus(const SampleBuffer& sample) {
    const auto& attachments = sample.attachments;
    if (!attachments || !attachments->is_array() || attachments->empty()) return std::nullopt;
    // One entry that is not an object voids the whole list, even when the first entry is well
    // formed.
    for (const auto& info : *attachments) {
        if (!info.is_object()) return std::nullopt;
    }
    const auto& first = attachments->front();
    const auto status = first.find(kStreamFrameInfoStatus);
    if (status == first.end() || !status->is_number_integer()) return std::nullopt;
    return status->get<std::int64_t>();
}

// The frame's pixels rendered into an image of their own, at their full extent.
ImageRef render(const CGImage& frame) {
    auto context =
        BitmapContext::create(frame.width(), frame.height(), 8, 0, ColorSpace::sRGB, kPremultipliedFirst32Little);
    if (!context) return nullptr;
    // Copying replaces the context's pixels, alpha included, instead of blending the frame over
    // them.
    context->setBlendMode(BlendMode::copy);
    context->draw(frame, makeRect(0, 0, frame.width(), frame.height()));
    return context->makeImage();
}

}  // namespace

Task<ImageRef> FrameCaptor::waitForFrame() {
    // Held weakly, so the cancellation handler does not keep the captor alive.
    std::weak_ptr<FrameCaptor> weak = weak_from_this();
    auto delivery = awaitDelivery();
    auto guarded = withTaskCancellationHandler(std::move(delivery), [weak] {
        if (const auto captor = weak.lock()) captor->cancelWaiting();
    });
    co_return co_await std::move(guarded);
}

Task<ImageRef> FrameCaptor::awaitDelivery() {
    co_return co_await withContinuation<ImageRef>([this](Continuation<ImageRef> continuation) {
        // Empty means the task must wait; a null image inside means it resumes at once with
        // nothing.
        std::optional<ImageRef> ready;
        {
            std::lock_guard lock(mutex_);
            if (bufferedImage_)
                ready = std::exchange(bufferedImage_, nullptr);
            else if (isTaskCancelled())
                ready = ImageRef();
            else
                continuation_ = continuation;
        }
        if (ready) continuation.resume(std::move(*ready));
    });
}

void FrameCaptor::deliver(ImageRef image) {
    std::optional<Continuation<ImageRef>> waiter;
    {
        std::lock_guard lock(mutex_);
        // Emptying the slot under the lock keeps a racing stop or cancellation from resuming the
        // same continuation twice.
        if (continuation_)
            waiter = std::exchange(continuation_, std::nullopt);
        else
            bufferedImage_ = image;
    }
    if (waiter) waiter->resume(std::move(image));
}

void FrameCaptor::cancelWaiting() {
    std::optional<Continuation<ImageRef>> waiter;
    {
        std::lock_guard lock(mutex_);
        waiter = std::exchange(continuation_, std::nullopt);
    }
    if (waiter) waiter->resume(nullptr);
}

void FrameCaptor::stream(CaptureStream&, const SampleBuffer& sample, StreamOutputType type) {
    if (type != StreamOutputType::screen) return;
    // A sample without a readable status compares unequal and is skipped too.
    if (frameStatus(sample) != static_cast<std::int64_t>(FrameStatus::complete)) return;
    deliver(sample.imageBuffer ? render(*sample.imageBuffer) : nullptr);
}

void FrameCaptor::streamDidStop(CaptureStream&, const ScreenCaptureError&) { deliver(nullptr); }

}  // namespace vell
