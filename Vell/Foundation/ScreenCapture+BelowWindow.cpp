/*
 * Captures one display area with a single window left out, by running a short-lived frame stream.
 * captureScreenBelowWindow looks up the display and the window in a content snapshot, builds a
 * filter and a configuration from them, and passes both to runFrameStream, which waits on a captor
 * for the frame. An unknown display or refused bounds are logged and give a null image before a
 * stream is made, while a failed start or an exceeded wait reaches the caller as an exception.
 */
#include "Platform/ScreenCapture/AsyncCapture.h"
#include "Shared/Capture/CaptureRect.h"
#include "Vell/Foundation/FrameCaptor.h"
#include "Vell/Foundation/RectDescription.h"
#include "Vell/Foundation/ScreenCapture.h"
#include "Vell/Foundation/WithTimeout.h"

#include <fmt/format.h>

#include <algorithm>

namespace vell {

Task<ShareableContentSnapshot> ScreenCapture::fetchCurrentContent() {
    ShareableContent content = co_await shareableContent(kit_, ShareableContentOptions{});
    co_return ShareableContentSnapshot{std::move(content)};
}

Task<ImageRef> ScreenCapture::captureScreenBelowWindow(WindowID windowID, DisplayID displayID, Rect screenBounds) {
    // The snapshot may be a reused one, so a window opened after it was taken is not in it and
    // takes the not-found branch below.
    const ShareableContentSnapshot snapshot = co_await shareableContentCache_.content(
        WindowCapture::kSnapshotReuse, [this] { return fetchCurrentContent(); });
    // The iterators found below point into the snapshot, which therefore has to stay alive until
    // the display and the window have been used.
    const auto& displays = snapshot.content.displays;
    const auto display = std::find_if(displays.begin(), displays.end(), [displayID](const ShareableDisplay& candidate) {
        return candidate.displayID == displayID;
    });
    // Unlike a missing window, a missing display ends the capture, as both the filter and the
    // source rectangle are built from it.
    if (display == displays.end()) {
        log_.warning(fmt::format("captureScreenBelowWindow: display not found for ID={}", displayID));
        co_return nullptr;
    }
    const auto& windows = snapshot.content.windows;
    const auto window = std::find_if(windows.begin(), windows.end(), [windowID](const ShareableWindow& candidate) {
        return candidate.windowID == windowID;
    });
    std::vector<ShareableWindow> excluded;
    if (window != windows.end()) {
        excluded.push_back(*window);
    } else {
        log_.debug(
            fmt::format("captureScreenBelowWindow: window not found for ID={}, capturing full display", windowID));
    }
    const ContentFilter filter = ContentFilter::excluding(*display, std::move(excluded));
    const Rect displayFrame = display->frame;
    const double scale = filter.pointPixelScale();
    // Checked before the sizes are worked out, because the pixel dimensions depend on both the
    // bounds and the scale.
    if (!isValidCaptureRect(screenBounds, scale)) {
        log_.error(fmt::format("captureScreenBelowWindow: refusing capture with invalid screenBounds={} scale={}",
                               describe(screenBounds), scale));
        co_return nullptr;
    }
    StreamConfiguration configuration;
    configuration.showsCursor = false;
    configuration.pixelFormat = kPixelFormatBGRA;
    // The output size is in pixels while sourceRect stays in points: an area of 100 by 24 points
    // at scale 2 asks for 200 by 48 pixels.
    configuration.width = scaledPixels(screenBounds.width(), scale);
    configuration.height = scaledPixels(screenBounds.height(), scale);
    // The source rectangle counts from the display's own origin. On a display whose frame starts
    // at x 1440, bounds starting at x 1500 give a source x of 60.
    configuration.sourceRect =
        makeRect(screenBounds.minX() - displayFrame.minX(), screenBounds.minY() - displayFrame.minY(),
                 screenBounds.width(), screenBounds.height());
    log_.debug("captureScreenBelowWindow: screenBounds=" + describe(screenBounds) +
               " displayFrame=" + describe(displayFrame) + " sourceRect=" + describe(*configuration.sourceRect));
    const ImageRef image = co_await runFrameStream(filter, configuration);
    if (!image) {
        log_.warning(fmt::format("captureScreenBelowWindow: failed to capture image below windowID={}", windowID));
        co_return nullptr;
    }
    log_.debug(fmt::format("captureScreenBelowWindow: captured below windowID={} → {}×{}px", windowID, image->width(),
                           image->height()));
    co_return image;
}

// Starts a stream, waits at most the frame time limit for its first usable frame, and stops it again whatever
// the wait gave.
Task<ImageRef> ScreenCapture::runFrameStream(const ContentFilter& filter, const StreamConfiguration& configuration) {
    const auto captor = std::make_shared<FrameCaptor>();
    const auto stream = kit_.makeStream(filter, configuration, captor);
    // The output is attached before the start, so that the first frame already has a receiver.
    stream->addStreamOutput(captor, StreamOutputType::screen, captureQueue_);
    co_await startCapture(*stream);
    ImageRef image;
    // C++ allows no co_await inside a catch handler, so the exception is kept here and thrown
    // again once the stream has been stopped.
    std::exception_ptr failure;
    try {
        auto wait = captor->waitForFrame();
        auto limited = withTimeout(kFrameTimeLimit, std::nullopt, std::move(wait));
        image = co_await std::move(limited);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        // Reached after a frame and after a failed wait alike. A ScreenCaptureError from stopping
        // is swallowed, so it cannot replace the image or the kept exception.
        co_await stopCapture(*stream);
    } catch (const ScreenCaptureError&) {
        // A stop that fails changes nothing about the capture.
    }
    if (failure) std::rethrow_exception(failure);
    co_return image;
}

}  // namespace vell
