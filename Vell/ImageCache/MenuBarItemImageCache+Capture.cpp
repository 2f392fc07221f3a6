/*
 * Takes pictures of a section's menu bar items and returns them by tag, leaving it to the caller
 * to store them. captureImages normally has compositeCapture grab the on-screen windows in one
 * image and cut it up, then sends whatever that excluded to individualCapture, one window at a
 * time. Shortly after an item move it goes straight to individual captures. Both ways skip
 * blacklisted items, check the scale and transparency, and report to the failure records.
 * Cancelled work yields empty results.
 */
#include "Vell/ImageCache/MenuBarItemImageCache.h"

#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/Screens/Screens.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/ImageTransparency.h"
#include "Vell/Foundation/ScreenCapture.h"
#include "Vell/ImageCache/CompositeLayout.h"
#include "Vell/ItemManager/Common/ItemMoveActivity.h"
#include "Vell/ItemManager/ItemCacheSource.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vell {

namespace {

bool isFullyTransparent(const ImageRef& image) { return isTransparent(image, 0); }

}  // namespace

// Works out the pixels per point of a captured image and returns the matching candidate, not the
// raw ratio, so small rounding in the pixel width disappears. The expected scale is tried first
// and wins if several fit. For example, 60 px over 30 pt gives 2.0; with 1.0 expected and a
// tolerance below 1, the first candidate misses and 2.0 is returned.
std::optional<double> MenuBarItemImageCache::resolveCaptureScale(double pixelWidth, double pointWidth,
                                                                 double expectedScale) {
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // values, before the division.
    if (!(pointWidth > 0) || !(pixelWidth > 0) || !(expectedScale > 0)) return std::nullopt;
    const double ratio = pixelWidth / pointWidth;
    for (const double scale : {expectedScale, 1.0, 2.0, 3.0}) {
        if (std::abs(ratio - scale) <= kScaleTolerance) return scale;
    }
    return std::nullopt;
}

std::optional<Rect> MenuBarItemImageCache::screenFrame(DisplayID displayID) const {
    const std::vector<Screen> screens = wiring().screens.screens();
    const auto screen = std::ranges::find(screens, displayID, &Screen::displayID);
    if (screen == screens.end()) return std::nullopt;
    // Window frames are in the window server's space; AppKit's frame of a display above or below the primary one
    // would never meet them.
    return appKitToWindowServer(screen->frame, screens.front().frame.height());
}

Task<ImageRef> MenuBarItemImageCache::captureWindows(std::vector<WindowID> windowIDs) {
    // Without a capture service the result is null, which callers handle like a capture that
    // failed.
    if (!screenCapture_) co_return nullptr;
    auto capturing = screenCapture_->captureWindows(std::move(windowIDs), std::nullopt, captureOption);
    co_return co_await std::move(capturing);
}

// After each capture, a cancelled task reads nothing of the cache: the cache's going cancels it, and it ends with
// no pictures.
Task<MenuBarItemImageCache::ImageMap> MenuBarItemImageCache::captureImages(MenuBarSectionName section,
                                                                           double expectedScale) {
    const Dependencies& dependencies = wiring();
    // A copy of the list, since control items are removed from it and the item cache may change
    // while the captures below are suspended.
    std::vector<MenuBarItem> items = dependencies.items.currentItemCache().items(section);
    std::erase_if(items, [](const MenuBarItem& item) { return item.tag.isControlItem(); });
    const std::size_t total = items.size();

    std::pair<ImageMap, std::vector<MenuBarItem>> result;
    // A composite is cut up by window frames read before the capture, and a window still moving
    // would no longer be where its frame says. A picture of a single window does not depend on its
    // position.
    if (dependencies.moves.hasRecentMoveOperation(kRecentMoveCaptureWindow)) {
        log_.debug("Capturing individually due to recent item movement");
        auto capturing = individualCapture(std::move(items), expectedScale);
        result = co_await std::move(capturing);
        if (isTaskCancelled()) co_return ImageMap{};
    } else {
        const Bridging& bridging = dependencies.bridging;
        const std::optional<Rect> displayFrame = screenFrame(bridging.getActiveMenuBarDisplayID());
        std::vector<std::pair<MenuBarItem, Rect>> onScreen;
        std::size_t withoutBounds = 0;
        std::size_t offScreen = 0;
        for (MenuBarItem& item : items) {
            // Frames are asked for afresh rather than taken from the item, because both the
            // display test and the cropping depend on the present position.
            const std::optional<Rect> frame = bridging.cgsGetScreenRectForWindow(item.windowID);
            if (!frame) {
                ++withoutBounds;
            } else if (displayFrame && !frame->intersects(*displayFrame)) {
                // When the display's frame is unknown this test is passed over, and an item with
                // bounds counts as on screen.
                ++offScreen;
            } else {
                onScreen.emplace_back(std::move(item), *frame);
            }
        }
        if (withoutBounds > 0) {
            log_.debug(fmt::format("captureImages: {}/{} items had no bounds, skipped", withoutBounds, total));
        }
        if (offScreen > 0) {
            log_.debug(fmt::format("captureImages: {}/{} off-screen items skipped (live refresh handles them)",
                                   offScreen, total));
        }
        if (onScreen.empty()) {
            log_.debug("captureImages: no on-screen items to capture for this section");
            co_return ImageMap{};
        }
        // Counted now, because the list is moved into the composite capture and the message below
        // still needs its size.
        const std::size_t kept = onScreen.size();
        auto compositing = compositeCapture(std::move(onScreen), expectedScale);
        auto [composite, excluded] = co_await std::move(compositing);
        if (isTaskCancelled()) co_return ImageMap{};
        result.first = std::move(composite);
        if (!excluded.empty()) {
            log_.debug(fmt::format("{}/{} items excluded from composite, retrying individually", excluded.size(), kept));
            // Excluded items get a second chance in the same pass. One whose crop failed already
            // has a failure recorded, so failing again here can add two to its count in a single
            // pass.
            auto retrying = individualCapture(std::move(excluded), expectedScale);
            auto [individual, failed] = co_await std::move(retrying);
            if (isTaskCancelled()) co_return ImageMap{};
            for (auto& [tag, picture] : individual) result.first.insert_or_assign(tag, std::move(picture));
            result.second = std::move(failed);
        }
    }
    if (!result.second.empty()) log_.debug(fmt::format("captureImages: {} items failed capture", result.second.size()));
    // Only the pictures go back to the caller; the items that failed are merely counted in the
    // log.
    co_return std::move(result.first);
}

Task<std::pair<MenuBarItemImageCache::ImageMap, std::vector<MenuBarItem>>> MenuBarItemImageCache::compositeCapture(
    std::vector<std::pair<MenuBarItem, Rect>> itemFrames, double expectedScale) {
    // Items listed here are not lost: the caller retries them one by one.
    std::vector<MenuBarItem> excluded;
    CompositeLayout layout;
    for (const auto& [item, frame] : itemFrames) {
        // Items with unusable bounds stay out of the layout, so they cannot distort the union
        // frame that the scale and the crops depend on.
        if (!layout.add(item, frame)) {
            log_.debug(fmt::format("compositeCapture: skipping degenerate bounds for {} ({}x{})", item.logDescription(),
                                   doubleDescription(frame.width()), doubleDescription(frame.height())));
            excluded.push_back(item);
        }
    }
    const std::vector<WindowID>& windowIDs = layout.windowIDs;
    if (windowIDs.empty()) co_return std::pair(ImageMap{}, std::move(excluded));

    // Used when the composite as a whole is useless. It hands back each item given, including
    // those already set aside for their bounds, which is why the excluded list is not merged in.
    // No failure is recorded on this route; the individual retry judges each item by itself.
    const auto everyItem = [&] {
        std::vector<MenuBarItem> all;
        for (const auto& [item, frame] : itemFrames) all.push_back(item);
        return std::pair(ImageMap{}, std::move(all));
    };
    auto capturing = captureWindows(windowIDs);
    const ImageRef composite = co_await std::move(capturing);
    // The empty pair is not a verdict on the items; captureImages sees the cancellation and drops
    // it.
    if (isTaskCancelled()) co_return std::pair(ImageMap{}, std::vector<MenuBarItem>{});
    if (!composite) {
        log_.warning(fmt::format("compositeCapture: ScreenCapture.captureWindows returned nil for {} windows",
                                 windowIDs.size()));
        co_return everyItem();
    }
    // One scale serves the whole image, from its width against that of the union frame. Two
    // adjacent items of 24 pt and 30 pt span 54 pt, so an image 108 px wide gives 2.0.
    const std::optional<double> scale = resolveCaptureScale(composite->width(), layout.unionFrame.width(), expectedScale);
    if (!scale) {
        log_.warning(fmt::format(
            "compositeCapture: implausible scale — {}px wide for a {}pt union at expected scale {}, excluding {} windows",
            composite->width(), doubleDescription(layout.unionFrame.width()), doubleDescription(expectedScale),
            windowIDs.size()));
        co_return everyItem();
    }
    if (*scale != expectedScale) {
        log_.warning(fmt::format("compositeCapture: capture scale {} differs from display scale {}; using the captured scale",
                                 doubleDescription(*scale), doubleDescription(expectedScale)));
    }
    // Tested before cropping, since otherwise each item would be charged with a failure for a
    // problem of the whole capture.
    if (isFullyTransparent(composite)) {
        log_.warning(fmt::format(
            "compositeCapture: composite image is fully transparent ({}x{}) — screen recording permission may not be effective",
            composite->width(), composite->height()));
        co_return everyItem();
    }
    log_.debug(fmt::format("compositeCapture: composite image OK ({}x{}), cropping {} items", composite->width(),
                           composite->height(), windowIDs.size()));

    ImageMap captured;
    int ok = 0;
    int missing = 0;
    int transparent = 0;
    for (const WindowID windowID : windowIDs) {
        const auto remembered = layout.byWindow.find(windowID);
        if (remembered == layout.byWindow.end()) continue;
        const auto& [item, frame] = remembered->second;
        // A blocked item gets no new failure, so its cooldown keeps running. It is passed on as
        // excluded, and individualCapture makes the same check again.
        if (isBlacklisted(item.tag)) {
            log_.debug("Skipping composite capture for repeatedly failing item: " + item.logDescription());
            excluded.push_back(item);
            continue;
        }
        // The captured scale is used for the cut and stored with the picture. Using the expected
        // one when they differ would cut the wrong pixels.
        ImageRef copy = layout.cut(*composite, frame, *scale);
        if (!copy) {
            ++missing;
            recordCaptureFailure(item, WallClock::now());
            excluded.push_back(item);
            continue;
        }
        if (isFullyTransparent(copy)) {
            ++transparent;
            recordCaptureFailure(item, WallClock::now());
            excluded.push_back(item);
            continue;
        }
        ++ok;
        // Clears the item's earlier failures, so only failures without a success in between add up
        // to a block.
        recordCaptureSuccess(item);
        captured.insert_or_assign(item.tag, CapturedImage{std::move(copy), *scale});
    }
    log_.debug(fmt::format("compositeCapture: crops done — {} ok, {} nil, {} transparent", ok, missing, transparent));
    co_return std::pair(std::move(captured), std::move(excluded));
}

Task<std::pair<MenuBarItemImageCache::ImageMap, std::vector<MenuBarItem>>> MenuBarItemImageCache::individualCapture(
    std::vector<MenuBarItem> items, double expectedScale) {
    ImageMap captured;
    std::vector<MenuBarItem> failed;
    int capturedCount = 0;
    int missing = 0;
    int transparent = 0;
    int skipped = 0;
    // Records a failure and lists the item as failed. Blacklisted items are listed without going
    // through here: a new failure time at each attempt would push the end of their cooldown ahead.
    const auto fail = [&](const MenuBarItem& item) {
        recordCaptureFailure(item, WallClock::now());
        failed.push_back(item);
    };
    for (const MenuBarItem& item : items) {
        if (isBlacklisted(item.tag)) {
            log_.debug("Skipping capture for repeatedly failing item: " + item.logDescription());
            ++skipped;
            failed.push_back(item);
            continue;
        }
        // Windows are captured strictly one after another, so this takes one round trip per item,
        // where the composite needs one for the lot.
        auto capturing = captureWindows({item.windowID});
        const ImageRef picture = co_await std::move(capturing);
        if (isTaskCancelled()) co_return std::pair(ImageMap{}, std::vector<MenuBarItem>{});
        if (!picture) {
            log_.debug("individualCapture: captureWindow returned nil for " + item.logDescription());
            ++missing;
            fail(item);
            continue;
        }
        if (isFullyTransparent(picture)) {
            log_.debug(fmt::format("individualCapture: captured image is transparent for {} ({}x{})",
                                   item.logDescription(), picture->width(), picture->height()));
            ++transparent;
            fail(item);
            continue;
        }
        // The width comes from the item as it was cached, not from a fresh query. A window that
        // has changed width since may therefore fit no candidate scale.
        const std::optional<double> scale = resolveCaptureScale(picture->width(), item.bounds.width(), expectedScale);
        if (!scale) {
            log_.warning(fmt::format(
                "individualCapture: implausible scale for {} — {}px wide for bounds width {} at expected scale {}, excluding",
                item.logDescription(), picture->width(), doubleDescription(item.bounds.width()),
                doubleDescription(expectedScale)));
            // Unlike in the composite, a wrong scale here can be pinned on one item, so it counts
            // towards the blacklist.
            fail(item);
            continue;
        }
        if (*scale != expectedScale) {
            log_.warning(fmt::format(
                "individualCapture: capture scale {} differs from display scale {} for {}; using the captured scale",
                doubleDescription(*scale), doubleDescription(expectedScale), item.logDescription()));
        }
        ++capturedCount;
        recordCaptureSuccess(item);
        captured.insert_or_assign(item.tag, CapturedImage{picture, *scale});
    }
    log_.debug(fmt::format(
        "individualCapture: {} items -> {} captured, {} nil, {} transparent, {} skipped (blacklisted)", items.size(),
        capturedCount, missing, transparent, skipped));
    co_return std::pair(std::move(captured), std::move(failed));
}

}  // namespace vell
