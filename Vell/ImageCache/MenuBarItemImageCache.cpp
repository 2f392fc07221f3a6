/*
 * Builds, starts and tears down the image cache, and picks the screen to capture on. A cache made
 * with dependencies waits until start() marks it started, installs the observers, begins the file
 * load and, if pictures are needed, starts an update on the main run loop; a new update cancels
 * the one before. A cache made without dependencies can hold pictures, but it stops the process if
 * it is started or asked for a capture screen.
 */
#include "Vell/ImageCache/MenuBarItemImageCache.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Screens/Screens.h"
#include "Shared/WindowServer/Bridging.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vell {

std::vector<MenuBarItemTag> tagsOf(const MenuBarItemImageCache::ImageMap& images) {
    std::vector<MenuBarItemTag> tags;
    tags.reserve(images.size());
    for (const auto& [tag, image] : images) tags.push_back(tag);
    return tags;
}

bool isSameItem(const MenuBarItemTag& first, const MenuBarItemTag& second) {
    return first.namespace_ == second.namespace_ && first.title == second.title &&
           first.instanceIndex == second.instanceIndex;
}

// The use order is built from `images`, not from the moved-from parameter, which relies on
// `images` being declared before `accessOrder`.
MenuBarItemImageCache::MenuBarItemImageCache(const Dependencies& dependencies, ScreenCapture* screenCapture,
                                             ImageMap initialImages, DiagLog log)
    : images(std::move(initialImages)), accessOrder(tagsOf(images.get())), screenCapture_(screenCapture),
      log_(std::move(log)), dependencies_(dependencies) {}

MenuBarItemImageCache::MenuBarItemImageCache(ScreenCapture* screenCapture, ImageMap initialImages, DiagLog log)
    : images(std::move(initialImages)), accessOrder(tagsOf(images.get())), screenCapture_(screenCapture),
      log_(std::move(log)) {}

MenuBarItemImageCache::~MenuBarItemImageCache() {
    memoryPressureSource_.cancel();
    // The update works through a reference to this cache, so it is cancelled before the members
    // go.
    currentUpdateTask.cancel();
    liveRefreshTask.cancel();
    iconRefreshIntervalObservation_.cancel();
    navigationStateObservation_.cancel();
    averageColorInfoObservation_.cancel();
    itemCacheObservation_.cancel();
}

void MenuBarItemImageCache::setItemHotkeyListExpanded(bool expanded) {
    if (isItemHotkeyListExpanded_.get() == expanded) return;
    isItemHotkeyListExpanded_.set(expanded);
    updateLiveRefreshState();
}

const MenuBarItemImageCache::Dependencies& MenuBarItemImageCache::wiring() const {
    if (!dependencies_) {
        std::fprintf(stderr, "Vell: the image cache was made without its dependencies\n");
        std::abort();
    }
    return *dependencies_;
}

void MenuBarItemImageCache::start() {
    requireMainActor();
    // Called only for its check: a cache without dependencies stops here, before started() could
    // hand out an empty optional's content.
    wiring();
    // Set before the steps below, because started() answers null until then.
    started_ = true;
    configureCancellables();
    loadFromDisk();
    if (needsImages()) startDemandDrivenUpdate(false);
}

void MenuBarItemImageCache::startDemandDrivenUpdate(bool layoutPane) {
    currentUpdateTask.cancel();
    // Cancelled before it first ran by the cache's going, or by the update that took its place.
    const auto update = [](MenuBarItemImageCache& cache, bool layoutPane) -> Task<void> {
        if (isTaskCancelled()) co_return;
        co_await cache.runDemandDrivenUpdate(layoutPane);
    };
    // The lambda captures nothing on purpose of lifetime: its arguments live in the coroutine's
    // frame, while captures would go with `update` when this function returns.
    currentUpdateTask = startTask(RunLoop::main(), update(*this, layoutPane));
}

std::optional<MenuBarItemImageCache::CaptureScreen> MenuBarItemImageCache::resolveCaptureScreen(
    std::optional<DisplayID> preferredDisplayID) const {
    const Dependencies& dependencies = wiring();
    const std::vector<Screen> screens = dependencies.screens.screens();
    if (screens.empty()) return std::nullopt;
    const auto connected = [&](DisplayID display) {
        return std::ranges::find(screens, display, &Screen::displayID);
    };
    if (preferredDisplayID) {
        if (const auto preferred = connected(*preferredDisplayID); preferred != screens.end()) {
            return CaptureScreen{*preferred, false};
        }
    }
    // Set only when a display was asked for and not found: with screens 1 and 2 and 2 active,
    // asking for 7 gives screen 2 with `fellBack` true, and asking for none gives screen 2 with it
    // false.
    const bool fellBack = preferredDisplayID.has_value();
    const Bridging& bridging = dependencies.bridging;
    for (const DisplayID candidate : {bridging.getActiveMenuBarDisplayID(), bridging.windowServer().mainDisplayID()}) {
        if (const auto screen = connected(candidate); screen != screens.end()) return CaptureScreen{*screen, fellBack};
    }
    return CaptureScreen{screens.front(), fellBack};
}

}  // namespace vell
