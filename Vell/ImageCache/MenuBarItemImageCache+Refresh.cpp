#include "Vell/ImageCache/MenuBarItemImageCache.h"

#include "Platform/Concurrency/GlobalQueue.h"
#include "Platform/Concurrency/MainActor.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/ImageTransparency.h"
#include "Vell/ImageCache/CaptureServiceFrameImage.h"
#include "Vell/ImageCache/CompositeLayout.h"
#include "Vell/Items/CorvinConnection.h"

#include <fmt/format.h>

#include <algorithm>

namespace vell {

namespace {

// Cheapest test first: the same image, then the same size and scale, then the same bytes.
bool isUnchanged(const CapturedImage& stored, const CapturedImage& fresh) {
    if (stored.scale != fresh.scale) return false;
    if (stored.cgImage == fresh.cgImage) return true;
    if (!stored.cgImage || !fresh.cgImage) return false;
    const CGImage& old = *stored.cgImage;
    const CGImage& now = *fresh.cgImage;
    return old.width() == now.width() && old.height() == now.height() && std::ranges::equal(old.data(), now.data());
}

// The pictures of a refresh that is still wanted, stored on the main actor: nothing for a task cancelled meanwhile,
// by the cache's going among others.
Task<void> applyOnMainActor(MenuBarItemImageCache& cache, MenuBarItemImageCache::ImageMap refreshed) {
    if (refreshed.empty()) co_return;
    co_await hopTo(mainExecutor());
    if (isTaskCancelled()) co_return;
    cache.applyRefreshedImages(refreshed);
}

}  // namespace

// Nothing of the cache is read after a suspension but on the main actor, once the task is known not to be
// cancelled; the log is a copy of the cache's.
Task<void> MenuBarItemImageCache::refreshImages(std::vector<MenuBarItem> items, bool useScreenCaptureKit,
                                                double scale) {
    if (!useScreenCaptureKit) {
        auto refreshing = refreshImagesViaCaptureService(std::move(items), scale);
        co_await std::move(refreshing);
        co_return;
    }
    const DiagLog log = log_;
    const Bridging bridging = wiring().bridging;
    CompositeLayout layout;
    for (const MenuBarItem& item : items) {
        const std::optional<Rect> frame = bridging.cgsGetScreenRectForWindow(item.windowID);
        if (frame && !layout.add(item, *frame)) {
            log.debug(fmt::format("refreshImages: skipping degenerate bounds for {} ({}x{})", item.logDescription(),
                                  doubleDescription(frame->width()), doubleDescription(frame->height())));
        }
    }
    if (layout.windowIDs.empty()) {
        log.debug("refreshImages: no items with bounds, skipping");
        co_return;
    }

    auto capturing = captureWindows(layout.windowIDs);
    const ImageRef composite = co_await std::move(capturing);
    if (!composite) {
        log.debug("refreshImages: capture failed, skipping");
        co_return;
    }
    const double unionWidth = layout.unionFrame.width();
    const std::optional<double> captureScale = resolveCaptureScale(composite->width(), unionWidth, scale);
    if (!captureScale) {
        log.debug(fmt::format("refreshImages: implausible scale ({}px for a {}pt union at expected scale {}), skipping",
                              composite->width(), doubleDescription(unionWidth), doubleDescription(scale)));
        co_return;
    }
    if (*captureScale != scale) {
        log.debug(fmt::format("refreshImages: capture scale {} differs from display scale {}; using the captured scale",
                              doubleDescription(*captureScale), doubleDescription(scale)));
    }
    if (isTransparent(composite, 0)) {
        log.debug("refreshImages: composite is transparent, skipping");
        co_return;
    }

    co_await hopTo(GlobalQueue::userInitiated());
    ImageMap refreshed;
    for (const WindowID windowID : layout.windowIDs) {
        const auto& [item, frame] = layout.byWindow.at(windowID);
        if (ImageRef picture = layout.cut(*composite, frame, *captureScale)) {
            refreshed.insert_or_assign(item.tag, CapturedImage{std::move(picture), *captureScale});
        }
    }
    auto applying = applyOnMainActor(*this, std::move(refreshed));
    co_await std::move(applying);
}

Task<void> MenuBarItemImageCache::refreshImagesViaCaptureService(std::vector<MenuBarItem> items, double scale) {
    if (items.empty()) co_return;
    std::vector<WindowID> windowIDs;
    std::unordered_map<WindowID, MenuBarItem> byWindow;
    for (MenuBarItem& item : items) {
        windowIDs.push_back(item.windowID);
        byWindow.insert_or_assign(item.windowID, std::move(item));
    }

    // The connection lives on the main actor.
    co_await hopTo(mainExecutor());
    if (isTaskCancelled()) co_return;
    Corvin::Connection* captureService = nullptr;
    if (const Dependencies* const dependencies = started()) captureService = &dependencies->captureService;
    if (!captureService) co_return;
    auto capturing =
        captureService->capture(std::move(windowIDs), static_cast<std::uint32_t>(captureOption), scale);
    std::vector<Corvin::Frame> frames = co_await std::move(capturing);
    if (frames.empty() || isTaskCancelled()) co_return;

    co_await hopTo(GlobalQueue::userInitiated());
    ImageMap refreshed;
    for (Corvin::Frame& frame : frames) {
        const auto item = byWindow.find(frame.windowID);
        if (item == byWindow.end()) continue;
        const double frameScale = frame.scale;
        if (ImageRef picture = imageOfFrame(std::move(frame))) {
            refreshed.insert_or_assign(item->second.tag, CapturedImage{std::move(picture), frameScale});
        }
    }
    auto applying = applyOnMainActor(*this, std::move(refreshed));
    co_await std::move(applying);
}

void MenuBarItemImageCache::applyRefreshedImages(const ImageMap& refreshed) {
    requireMainActor();
    std::size_t updated = 0;
    for (const auto& [tag, picture] : refreshed) {
        const auto stored = images.get().find(tag);
        if (stored != images.get().end() && isUnchanged(stored->second, picture)) continue;
        images.modify([&](ImageMap& pictures) { pictures.insert_or_assign(tag, picture); });
        accessOrder.markUsed(tag);
        ++updated;
    }
    updateAttention(refreshed);
    if (updated > 0) {
        log_.debug(fmt::format("refreshImages: ✓ updated {}/{} items (visually changed)", updated, refreshed.size()));
    }
}

}  // namespace vell
