/*
 * Turns requested window numbers into cropped frames by way of one shared image. The numbers are
 * filtered against the current menu bar windows, the survivors get their rectangles, and the union
 * of those rectangles is the area the composite has to match. Capture, width check and cropping
 * must all work from the same window list and area, because a crop is an offset from that area's
 * origin. An early problem ends the batch with no frames, while a later one may cost a single
 * window.
 */
#include "Corvin/BatchCapture.h"

#include "Corvin/FramePixels.h"
#include "Platform/Geometry/RectOperations.h"
#include "Shared/Capture/CaptureRect.h"
#include "Shared/Diagnostics/DoubleDescription.h"

#include <cmath>

namespace vell::Corvin {

std::vector<WindowID> sanitizeWindowIDs(std::span<const WindowID> requested,
                                        const std::unordered_set<WindowID>& current) {
    std::vector<WindowID> selected;
    std::unordered_set<WindowID> seen;
    for (const WindowID window : requested) {
        // The limit counts accepted windows, so zeros, repeats and unknown numbers use up none of
        // the 64 places.
        if (selected.size() == kMaxBatchWindows) break;
        // The insert comes last and reports a repeat through `second`: a request of 7, 0, 7, 9
        // with 7 and 9 current selects 7, 9.
        if (window == 0 || !current.contains(window) || !seen.insert(window).second) continue;
        selected.push_back(window);
    }
    return selected;
}

BatchCapture::BatchCapture(const Bridging& bridging, CompositeCapture captureComposite, DiagLog diagLog)
    : bridging_(bridging), captureComposite_(std::move(captureComposite)), diagLog_(std::move(diagLog)) {}

BatchCapture::Outcome BatchCapture::captureFrames(std::span<const WindowID> windowIDs, std::uint32_t optionRawValue,
                                                  double expectedScale) const {
    // The scale multiplies the expected width and all crop edges, so NaN, infinity, zero and
    // negatives are turned away before the window server is asked.
    if (!std::isfinite(expectedScale) || expectedScale <= 0) return {};
    const auto current = bridging_.getMenuBarWindowList(MenuBarWindowListOption::itemsOnly);
    const auto selected = sanitizeWindowIDs(windowIDs, {current.begin(), current.end()});
    const auto windows = placedWindows(selected, expectedScale);
    if (windows.empty()) return {};
    Rect area = kNullRect;
    // Frames spanning x 100 to 130 and 130 to 170 give an area from 100 to 170, 70 points wide.
    for (const auto& placed : windows) area = unionOf(area, placed.frame);
    // Windows spread wider or taller than a capture may be are not captured at all.
    if (!isValidCaptureRect(area, expectedScale)) return {};

    std::vector<WindowID> captured;
    // Windows dropped for lack of a usable rectangle must stay out of the composite too, or the
    // image could reach beyond the area and shift the crops.
    for (const auto& placed : windows) captured.push_back(placed.window);
    const auto composite = captureComposite_(captured, optionRawValue);
    if (!composite) {
        diagLog_.debug("captureFrames: SkyLight returned nil for " + std::to_string(captured.size()) + " windows");
        return {};
    }
    // Set before the image is checked, so a composite that proves unusable still counts towards
    // the listener's recycling.
    Outcome outcome{.frames = {}, .tookComposite = true};
    if (isUsableComposite(*composite, area, expectedScale))
        outcome.frames = cropFrames(*composite, windows, area, expectedScale);
    return outcome;
}

std::vector<BatchCapture::PlacedWindow> BatchCapture::placedWindows(const std::vector<WindowID>& selected,
                                                                    double scale) const {
    std::vector<PlacedWindow> placed;
    for (const WindowID window : selected) {
        const auto frame = bridging_.cgsGetScreenRectForWindow(window);
        if (frame && isValidCaptureRect(*frame, scale)) placed.push_back({window, *frame});
    }
    return placed;
}

// As wide as the windows at the scale (the height is left to the window server), and not wholly transparent. A
// composite too large to convert is not checked for transparency.
bool BatchCapture::isUsableComposite(const CGImage& composite, const Rect& area, double scale) const {
    const double expectedWidth = area.width() * scale;
    // Allows for rounding to whole pixels: 70.25 points at scale 2 expect 140.5, so 140 and 141
    // pass and 142 is refused.
    if (std::abs(composite.width() - expectedWidth) >= 1.0) {
        diagLog_.debug("captureFrames: width mismatch (expected " + doubleDescription(expectedWidth) + ", got " +
                       std::to_string(composite.width()) + ")");
        return false;
    }
    const auto pixels = makeFramePixels(composite);
    return !pixels || !isBlank(pixels->bytes, composite.width(), composite.height(), pixels->bytesPerRow);
}

std::vector<Frame> BatchCapture::cropFrames(const CGImage& composite, const std::vector<PlacedWindow>& windows,
                                            const Rect& area, double scale) {
    std::vector<Frame> frames;
    std::size_t totalBytes = 0;
    // With the area starting at x 100 and scale 2, a frame at x 130 that is 40 wide is cut from
    // pixel 60, 80 pixels wide.
    for (const auto& [window, frame] : windows) {
        // Fractional edges fall on pixels as the image crop decides.
        const Rect crop = makeRect((frame.minX() - area.minX()) * scale, (frame.minY() - area.minY()) * scale,
                                   frame.width() * scale, frame.height() * scale);
        const auto cropped = composite.cropping(crop);
        if (!cropped || cropped->width() < 1 || cropped->height() < 1) continue;
        auto pixels = makeFramePixels(*cropped);
        if (!pixels) continue;
        totalBytes += pixels->bytes.size();
        // The frame that crosses the limit is dropped along with all after it, even if a smaller
        // later one would fit; a total of exactly 16 MiB still passes.
        if (totalBytes > kMaxBatchPixelBytes) break;
        frames.push_back({window, cropped->width(), cropped->height(), pixels->bytesPerRow, scale,
                          std::move(pixels->bytes)});
    }
    return frames;
}

}  // namespace vell::Corvin
