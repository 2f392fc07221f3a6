#pragma once

#include "Platform/Graphics/CGImage.h"
#include "Platform/ScreenCapture/ScreenCaptureKit.h"
#include "Shared/Capture/ShareableContentCache.h"
#include "Shared/Capture/ShareableContentSnapshot.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/WindowImageOption.h"

#include <optional>
#include <vector>

namespace vell {

// The application's in-process capture of a set of windows (item windows, in practice) as one image, through
// the system's single-frame screenshot. The application keeps one for its whole life: its shareable-content
// snapshot is reused for 150 ms and fetched once for concurrent captures. Nothing here throws: every failure
// is logged under "Bridging" and gives no image.
class WindowCapture {
public:
    // A request resolved against a snapshot: one window per requested identifier, in request order, their
    // union and the display that shows most of it.
    struct ResolvedShareableWindows {
        std::vector<ShareableWindow> windows;
        Rect unionBounds;
        ShareableDisplay display;
    };

    explicit WindowCapture(ScreenCaptureKit& kit, DiagLog log = DiagLog("Bridging"));

    // One image of the windows, of `screenBounds` (where the caller believes they are) when given, or of their
    // union. Null when anything fails. Runs on the caller's executor.
    Task<ImageRef> captureWindowsImageSCK(std::vector<WindowID> windowIDs, std::optional<Rect> screenBounds,
                                          WindowImageOption option);

    // The shareable content with desktop and off-screen windows included.
    Task<ShareableContentSnapshot> fetchShareableContent();

    // None, after a warning naming the missing identifiers, when a requested window is not in the snapshot;
    // none when no display shows any of the union.
    std::optional<ResolvedShareableWindows> resolveShareableWindows(const std::vector<WindowID>& windowIDs,
                                                                    const ShareableContentSnapshot& snapshot) const;

    // The rectangle to capture: the caller's bounds, unless absent or null, or, after a refresh, no longer
    // overlapping the union; then the union.
    Rect clampCaptureBounds(const std::optional<Rect>& screenBounds, bool refreshed, const Rect& unionBounds) const;

    // How long a snapshot is reused.
    static constexpr Duration kSnapshotReuse = std::chrono::milliseconds(150);

private:
    struct Resolution {
        std::optional<ResolvedShareableWindows> resolved;
        bool refreshed = false;
    };

    Task<ShareableContentSnapshot> snapshot(Duration maxAge);
    // Resolves against the cached snapshot, then once more against a fresh one when that fails; none (after
    // logging why) when no snapshot can be had or neither resolves.
    Task<std::optional<Resolution>> resolve(const std::vector<WindowID>& windowIDs);
    std::optional<StreamConfiguration> configuration(const ResolvedShareableWindows& resolved,
                                                     const Rect& effectiveBounds,
                                                     const std::optional<Rect>& screenBounds,
                                                     WindowImageOption option) const;

    ScreenCaptureKit& kit_;
    DiagLog log_;
    ShareableContentCache<ShareableContentSnapshot> shareableContentCache_;
};

}  // namespace vell
