#pragma once

#include "Platform/Concurrency/SerialExecutor.h"
#include "Platform/Graphics/CGImage.h"
#include "Platform/ScreenCapture/ScreenCaptureKit.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Capture/ShareableContentCache.h"
#include "Shared/Capture/ShareableContentSnapshot.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/WindowCapture.h"

#include <optional>
#include <vector>

namespace vell {

// The application's screen capture: whether it may capture other applications' windows (asked without ever
// prompting), the request for that access, the capture of windows, and the capture of a display area as it
// looks without one window. The application keeps one for its whole life. Logs under "ScreenCapture".
class ScreenCapture {
public:
    ScreenCapture(ScreenCaptureKit& kit, const Bridging& bridging, Workspace& workspace, WindowCapture& windowCapture,
                  DiagLog log = DiagLog("ScreenCapture"));

    // The capture of windows it works through.
    WindowCapture& windowCapture() const { return windowCapture_; }

    // Permissions.
    // True when the title of the first menu-bar window of another process on the active Space can be read;
    // the system's preflight answers when there is no such window. Never prompts, never caches.
    bool checkPermissions() const;
    // checkPermissions, computed once and kept until a call with `reset` asks again. Main thread only, as are its
    // callers: the kept answer takes no lock.
    bool cachedCheckPermissions(bool reset);
    // Asks the system for screen-capture access and returns at once; the answer is seen by the next check.
    void requestPermissions();

    // Window capture: the windows as one image, through the application's window capture.
    Task<ImageRef> captureWindows(std::vector<WindowID> windowIDs, std::optional<Rect> screenBounds,
                                  WindowImageOption option);
    Task<ImageRef> captureWindow(WindowID windowID, std::optional<Rect> screenBounds, WindowImageOption option);

    // Capture below a window: the area of the display as it looks without the window (an identifier that
    // names no window captures everything), from the first complete frame of a short stream. Null when the
    // display is not known, the bounds are refused or the stream gives no usable frame. Throws the platform's
    // error when the content cannot be fetched or the stream refuses its output or does not start, and
    // TaskTimeoutError when no frame comes within 5 seconds; the stream is stopped before it returns either way.
    Task<ImageRef> captureScreenBelowWindow(WindowID windowID, DisplayID displayID, Rect screenBounds);

    static constexpr Duration kFrameTimeLimit = std::chrono::seconds(5);

private:
    // Whether the window's title can be read; none when the window is gone or is the application's own, or
    // when neither its owner nor the application is a running application.
    std::optional<bool> titleAccessOf(WindowID windowID, const std::optional<RunningApplication>& current) const;
    Task<ShareableContentSnapshot> fetchCurrentContent();
    Task<ImageRef> runFrameStream(const ContentFilter& filter, const StreamConfiguration& configuration);

    ScreenCaptureKit& kit_;
    const Bridging& bridging_;
    Workspace& workspace_;
    WindowCapture& windowCapture_;
    DiagLog log_;

    std::optional<bool> cachedPermissionResult_;

    // Its own snapshot and fetch, apart from the window capture's.
    ShareableContentCache<ShareableContentSnapshot> shareableContentCache_;
    // Where stream frames arrive, one at a time ("com.dravik.Vell.screencapture").
    SerialExecutor captureQueue_;
};

}  // namespace vell
