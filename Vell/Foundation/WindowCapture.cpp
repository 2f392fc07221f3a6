/*
 * Captures a set of windows as one image through ScreenCaptureKit. The requested identifiers are
 * matched against a snapshot of shareable content, with one retry on fresh content; then the area
 * is chosen, checked and turned into a stream configuration, and the image is requested. Snapshots
 * go through one cache shared by the calls on this object. Capture failures caught here are logged
 * and give the caller a null image, not an exception.
 */
#include "Vell/Foundation/WindowCapture.h"

#include "Platform/Geometry/RectOperations.h"
#include "Platform/ScreenCapture/AsyncCapture.h"
#include "Shared/Capture/CaptureRect.h"
#include "Vell/Foundation/RectDescription.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace vell {

namespace {

// The display whose frame covers most of the rectangle; the first of equals. None when none covers any.
std::optional<ShareableDisplay> displayShowingMost(const std::vector<ShareableDisplay>& displays, const Rect& area) {
    std::optional<ShareableDisplay> best;
    double bestArea = 0;
    for (const ShareableDisplay& display : displays) {
        const Rect shared = intersectionOf(display.frame, area);
        // Displays that do not meet the area count as 0, and the strict comparison below then
        // never picks them.
        const double sharedArea = isNull(shared) ? 0 : shared.width() * shared.height();
        if (sharedArea > bestArea) {
            best = display;
            bestArea = sharedArea;
        }
    }
    return best;
}

}  // namespace

WindowCapture::WindowCapture(ScreenCaptureKit& kit, DiagLog log) : kit_(kit), log_(std::move(log)) {}

Task<ShareableContentSnapshot> WindowCapture::fetchShareableContent() {
    ShareableContentOptions options;
    // Both filters are off so that desktop windows and windows not on screen can be matched by
    // identifier too.
    options.excludingDesktopWindows = false;
    options.onScreenWindowsOnly = false;
    ShareableContent content = co_await shareableContent(kit_, options);
    co_return ShareableContentSnapshot{std::move(content)};
}

Task<ShareableContentSnapshot> WindowCapture::snapshot(Duration maxAge) {
    // The fetch uses this object, so it must outlive the awaited call.
    co_return co_await shareableContentCache_.content(maxAge, [this] { return fetchShareableContent(); });
}

// The parameters are taken by value so that they live in the coroutine's frame: resolve holds a
// reference to the list while this call is suspended.
Task<ImageRef> WindowCapture::captureWindowsImageSCK(std::vector<WindowID> windowIDs, std::optional<Rect> screenBounds,
                                                     WindowImageOption option) {
    // An empty list would miss no window but also cover no display, and so would cost a pointless
    // refresh before failing.
    if (windowIDs.empty()) {
        log_.warning("captureWindowsImageSCK: empty windowIDs");
        co_return nullptr;
    }
    const auto resolution = co_await resolve(windowIDs);
    if (!resolution) co_return nullptr;
    // The inner optional is filled in each Resolution that resolve returns. The reference points
    // into the local result, which lives until the capture is done.
    const ResolvedShareableWindows& resolved = *resolution->resolved;
    const Rect effectiveBounds = clampCaptureBounds(screenBounds, resolution->refreshed, resolved.unionBounds);
    const auto settings = configuration(resolved, effectiveBounds, screenBounds, option);
    if (!settings) co_return nullptr;
    ImageRef image;
    try {
        image = co_await captureImage(kit_, ContentFilter::including(resolved.display, resolved.windows), *settings);
    } catch (const std::exception& error) {
        log_.error(std::string("captureWindowsImageSCK: SCScreenshotManager.captureImage failed: ") + error.what());
        co_return nullptr;
    }
    log_.debug(fmt::format("captureWindowsImageSCK: captured {} windows → {}×{}px", windowIDs.size(), image->width(),
                           image->height()));
    co_return image;
}

// Tries content up to kSnapshotReuse old first, then fresh content once. A window opened since the
// cached snapshot was taken fails the first match and is found by the second. The flag in the
// result says which attempt succeeded, and clampCaptureBounds depends on it. If the first fetch
// itself throws, there is no second attempt.
Task<std::optional<WindowCapture::Resolution>> WindowCapture::resolve(const std::vector<WindowID>& windowIDs) {
    std::optional<ShareableContentSnapshot> cached;
    try {
        cached = co_await snapshot(kSnapshotReuse);
    } catch (const std::exception& error) {
        log_.error(std::string("captureWindowsImageSCK: SCShareableContent failed: ") + error.what());
        co_return std::nullopt;
    }
    if (auto resolved = resolveShareableWindows(windowIDs, *cached)) co_return Resolution{std::move(resolved), false};
    log_.debug("captureWindowsImageSCK: could not resolve against cached content; refreshing topology once");
    std::optional<ResolvedShareableWindows> refreshed;
    try {
        const ShareableContentSnapshot fresh = co_await snapshot(Duration::zero());
        refreshed = resolveShareableWindows(windowIDs, fresh);
    } catch (const std::exception&) {
        // A refresh that throws ends like one that finds nothing, with the warning below.
        refreshed.reset();
    }
    if (!refreshed) {
        log_.warning("captureWindowsImageSCK: could not resolve requested windows to a display after refresh");
        co_return std::nullopt;
    }
    log_.info("captureWindowsImageSCK: stale shareable content; recovered after refresh");
    co_return Resolution{std::move(refreshed), true};
}

std::optional<StreamConfiguration> WindowCapture::configuration(const ResolvedShareableWindows& resolved,
                                                                const Rect& effectiveBounds,
                                                                const std::optional<Rect>& screenBounds,
                                                                WindowImageOption option) const {
    // Validity is tested twice to tell two failures apart in the log: at scale 1 the rectangle
    // itself is unusable, while at the real scale it is the pixel size that is too large.
    if (!isValidCaptureRect(effectiveBounds, 1.0)) {
        log_.error(
            "captureWindowsImageSCK: refusing capture with invalid effectiveBounds=" + describe(effectiveBounds) +
            " (screenBounds=" + describe(screenBounds) + ", unionBounds=" + describe(resolved.unionBounds) + ")");
        return std::nullopt;
    }
    const double scale =
        hasAny(option, WindowImageOption::nominalResolution) ? 1.0 : resolved.display.pointPixelScale;
    if (!isValidCaptureRect(effectiveBounds, scale)) {
        log_.error(fmt::format(
            "captureWindowsImageSCK: refusing capture, scaled size exceeds {}px: effectiveBounds={} scale={}",
            kLargestCaptureSide, describe(effectiveBounds), scale));
        return std::nullopt;
    }
    StreamConfiguration settings;
    settings.showsCursor = false;
    settings.ignoreShadowsDisplay = hasAny(option, WindowImageOption::boundsIgnoreFraming);
    // The source rectangle is relative to the display's own origin, in points: on a display
    // starting at x = 1440, bounds at x = 1500 give 60. The width and height below are the output
    // size in pixels.
    settings.sourceRect = makeRect(effectiveBounds.minX() - resolved.display.frame.minX(),
                                   effectiveBounds.minY() - resolved.display.frame.minY(), effectiveBounds.width(),
                                   effectiveBounds.height());
    settings.width = scaledPixels(effectiveBounds.width(), scale);
    settings.height = scaledPixels(effectiveBounds.height(), scale);
    return settings;
}

// All or nothing: with two of three windows found, the result is none, so the caller refreshes
// rather than capturing an incomplete set. Windows keep the order in which they were requested.
std::optional<WindowCapture::ResolvedShareableWindows> WindowCapture::resolveShareableWindows(
    const std::vector<WindowID>& windowIDs, const ShareableContentSnapshot& snapshot) const {
    const auto& available = snapshot.content.windows;
    std::vector<ShareableWindow> found;
    std::vector<WindowID> missing;
    for (const WindowID id : windowIDs) {
        const auto window = std::find_if(available.begin(), available.end(),
                                         [id](const ShareableWindow& candidate) { return candidate.windowID == id; });
        if (window == available.end())
            missing.push_back(id);
        else
            found.push_back(*window);
    }
    if (!missing.empty()) {
        log_.warning(fmt::format("captureWindowsImageSCK: SCK resolved {}/{} requested windows; missing IDs: [{}]",
                                 found.size(), windowIDs.size(), fmt::join(missing, ", ")));
        return std::nullopt;
    }
    // Starts from the null rectangle, which adds nothing to a union; a zero rectangle would
    // stretch the result to the origin.
    Rect unionBounds = kNullRect;
    for (const ShareableWindow& window : found) unionBounds = unionOf(unionBounds, window.frame);
    const auto display = displayShowingMost(snapshot.content.displays, unionBounds);
    if (!display) return std::nullopt;
    // The result holds copies, because the refreshed snapshot in resolve ends before its result is
    // used.
    return ResolvedShareableWindows{std::move(found), unionBounds, *display};
}

// Returns one of the two rectangles whole and never trims one to the other.
Rect WindowCapture::clampCaptureBounds(const std::optional<Rect>& screenBounds, bool refreshed,
                                       const Rect& unionBounds) const {
    if (!screenBounds || isNull(*screenBounds)) return unionBounds;
    // When the first snapshot already matched, the caller's bounds are used without comparing them
    // with the windows.
    if (!refreshed) return *screenBounds;
    // After a refresh the windows may have moved. Any overlap keeps the caller's bounds; bounds
    // spanning x 0 to 100 with windows now at 500 to 700 would show none of them, so the union is
    // used.
    if (!isEmpty(intersectionOf(*screenBounds, unionBounds))) return *screenBounds;
    log_.warning("captureWindowsImageSCK: caller screenBounds=" + describe(*screenBounds) +
                 " no longer overlaps refreshed unionBounds=" + describe(unionBounds) + "; using unionBounds");
    return unionBounds;
}

}  // namespace vell
