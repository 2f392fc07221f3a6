#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/Graphics/CGImage.h"
#include "Platform/Screens/Screen.h"
#include "Platform/WindowServer/WindowServerTypes.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vell {

// What the capture inspector shows: on request, one frame of the band across the top of the display with the
// active menu bar (the main screen's without one), as high as the menu-bar height estimate, captured with nothing
// left out; the frame, its band and when it came; a capture's failure as a text, the earlier frame kept. One
// capture runs at a time. Nothing is stored, logged or retried. Main thread only.
class MenuBarCaptureInspection {
public:
    struct Dependencies {
        // The screen with the active menu bar, else the main screen; none without screens.
        std::function<std::optional<Screen>()> screen;
        // The display's bounds in the global display space (points, origin at the main display's top-left).
        std::function<Rect(DisplayID)> displayBounds;
        std::function<double(const Screen&)> menuBarHeightEstimate;
        std::function<bool()> hasScreenRecording;
        // The area of the display as it looks without the window (0 names none, so nothing is left out).
        std::function<Task<ImageRef>(WindowID, DisplayID, Rect)> captureBelowWindow;
        // Runs the capture's task: the main loop.
        Executor& mainLoop;
    };

    explicit MenuBarCaptureInspection(Dependencies dependencies);

    // Returns at once; the capture finishes in a task. Does nothing while one runs.
    void captureOneFrame();

    const ImageRef& inspection() const { return inspection_; }
    const std::optional<Rect>& inspectedFrame() const { return inspectedFrame_; }
    const std::optional<std::chrono::system_clock::time_point>& capturedAt() const { return capturedAt_; }
    bool isCapturing() const { return isCapturing_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    bool hasScreenRecording() const { return dependencies_.hasScreenRecording(); }
    // Whether the capture button takes a press.
    bool canCapture() const { return !isCapturing_ && hasScreenRecording(); }

    // Called after every change of what the model shows.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    // "Frame bounds: x=…, y=…, W×H pt", each number's whole part.
    static std::string frameBoundsText(const Rect& frame);

private:
    Task<void> finishCapture(Task<ImageRef> capture, Rect band);
    void changed() const;

    const Dependencies dependencies_;
    ImageRef inspection_;
    std::optional<Rect> inspectedFrame_;
    std::optional<std::chrono::system_clock::time_point> capturedAt_;
    bool isCapturing_ = false;
    std::optional<std::string> errorMessage_;
    std::function<void()> onChange_;
    TaskHandle<void> running_;
};

}  // namespace vell
