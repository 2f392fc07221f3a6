/*
 * Captures one frame of the menu bar band on request and keeps the result for the inspector to
 * read. captureOneFrame marks the capture as running and starts a task; finishCapture awaits the
 * image, records either the frame or an error, and clears the mark. The listener hears of both
 * steps through changed().
 */
#include "Vell/UI/Settings/MenuBarCaptureInspection.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/TaskContext.h"

#include <cmath>
#include <exception>

namespace vell {

MenuBarCaptureInspection::MenuBarCaptureInspection(Dependencies dependencies) : dependencies_(std::move(dependencies)) {
    requireMainActor();
}

void MenuBarCaptureInspection::captureOneFrame() {
    requireMainActor();
    if (isCapturing_) return;
    const std::optional<Screen> screen = dependencies_.screen();
    if (!screen) {
        errorMessage_ = localized("No display found.");
        changed();
        return;
    }
    const Rect bounds = dependencies_.displayBounds(screen->displayID);
    const Rect band{bounds.origin, Size{bounds.size.width, dependencies_.menuBarHeightEstimate(*screen)}};
    // Set before the listener is called and the task starts, so a captureOneFrame call made from
    // the listener returns at the guard above.
    isCapturing_ = true;
    errorMessage_.reset();
    changed();
    running_ = startTask(dependencies_.mainLoop, finishCapture(dependencies_.captureBelowWindow(0, screen->displayID, band), band));
}

// The model's end cancels the task, which may not have begun by then: it touches the model only once the capture
// is over and the task was not cancelled.
Task<void> MenuBarCaptureInspection::finishCapture(Task<ImageRef> capture, Rect band) {
    // The outcome waits in locals because the members may be gone when the await ends, whether it
    // ended with an image or an exception.
    ImageRef image;
    std::optional<std::string> failure;
    try {
        image = co_await std::move(capture);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (TaskContext::current()->isCancelled()) co_return;
    if (failure) {
        errorMessage_ = std::move(failure);
    } else if (image) {
        inspection_ = std::move(image);
        inspectedFrame_ = band;
        capturedAt_ = std::chrono::system_clock::now();
    } else {
        errorMessage_ = localized("The capture returned nothing for this display.");
    }
    isCapturing_ = false;
    changed();
}

void MenuBarCaptureInspection::changed() const {
    if (onChange_) onChange_();
}

std::string MenuBarCaptureInspection::frameBoundsText(const Rect& frame) {
    // Cuts toward zero, so a display left of the main one at x = -1440.5 reads -1440, not -1441.
    const auto whole = [](double value) { return static_cast<std::int64_t>(std::trunc(value)); };
    return formatLocalized(localized("Frame bounds: x=%lld, y=%lld, %lld×%lld pt"),
                           {whole(frame.minX()), whole(frame.minY()), whole(frame.size.width),
                            whole(frame.size.height)});
}

}  // namespace vell
