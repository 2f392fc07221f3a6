/*
 * Turns the callback requests of the screen-capture platform into coroutines. Each task suspends
 * on a continuation, hands over a completion that packs the answer into an Outcome and, once
 * resumed, calls get() to return the value or throw. Start and stop have no value to give, so they
 * carry std::monostate and share one kind of completion. The kit and the stream are held by
 * reference and must still exist when the request is made.
 */
#include "Platform/ScreenCapture/AsyncCapture.h"

#include <string>
#include <variant>

namespace vell {

namespace {

// What a request answered, as plain values: the error is thrown afresh in the awaiting task rather than
// shared with the platform thread that reported it.
template <class T>
struct Outcome {
    std::optional<T> value;
    // Kept when the answer holds neither a value nor an error, so that get() then throws code -1
    // with the description below.
    std::int32_t code = -1;
    std::string description = "the request answered with nothing";

    static Outcome of(std::optional<T> value, const std::optional<ScreenCaptureError>& error) {
        Outcome outcome;
        // An error wins over a value that came with it, which is dropped.
        if (error) {
            outcome.code = error->code();
            outcome.description = error->what();
        } else {
            outcome.value = std::move(value);
        }
        return outcome;
    }

    T get() && {
        if (!value) throw ScreenCaptureError(code, description);
        return std::move(*value);
    }
};

StreamCompletion resumingCompletion(Continuation<Outcome<std::monostate>> continuation) {
    return [continuation](std::optional<ScreenCaptureError> error) {
        continuation.resume(Outcome<std::monostate>::of(std::monostate{}, error));
    };
}

}  // namespace

Task<ShareableContent> shareableContent(ScreenCaptureKit& kit, ShareableContentOptions options) {
    using Answer = Outcome<ShareableContent>;
    Answer answer = co_await withContinuation<Answer>([&kit, options](Continuation<Answer> continuation) {
        kit.getShareableContent(
            options, [continuation](std::optional<ShareableContent> content, std::optional<ScreenCaptureError> error) {
                continuation.resume(Answer::of(std::move(content), error));
            });
    });
    co_return std::move(answer).get();
}

Task<ImageRef> captureImage(ScreenCaptureKit& kit, ContentFilter filter, StreamConfiguration configuration) {
    using Answer = Outcome<ImageRef>;
    // Capturing by reference holds because the filter and configuration are parameters, kept in
    // the coroutine's frame across the suspension.
    Answer answer = co_await withContinuation<Answer>([&](Continuation<Answer> continuation) {
        kit.captureImage(filter, configuration,
                         [continuation](ImageRef image, std::optional<ScreenCaptureError> error) {
                             // A null image becomes an absent value; wrapped as it is, it would
                             // count as a success and reach the caller.
                             continuation.resume(
                                 Answer::of(image ? std::optional<ImageRef>(std::move(image)) : std::nullopt, error));
                         });
    });
    co_return std::move(answer).get();
}

Task<void> startCapture(CaptureStream& stream) {
    auto answer = co_await withContinuation<Outcome<std::monostate>>(
        [&stream](Continuation<Outcome<std::monostate>> continuation) {
            stream.startCapture(resumingCompletion(std::move(continuation)));
        });
    // Called for its throw; the monostate is discarded.
    std::move(answer).get();
}

Task<void> stopCapture(CaptureStream& stream) {
    auto answer = co_await withContinuation<Outcome<std::monostate>>(
        [&stream](Continuation<Outcome<std::monostate>> continuation) {
            stream.stopCapture(resumingCompletion(std::move(continuation)));
        });
    std::move(answer).get();
}

}  // namespace vell
