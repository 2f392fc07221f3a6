/*
 * Refills the picture cache for the sections the interface needs at the moment.
 * updateCacheForCurrentDemand turns the demand into sections, updateCache decides whether a refill
 * should happen now, and forceUpdateCache runs it without those checks. Refills pass through
 * captureSemaphore, then updateCacheWithoutChecks captures section by section and hands everything
 * to applyCacheUpdate in one go. Cancellation is checked after the suspensions, and a cancelled
 * refill applies nothing.
 */
#include "Vell/ImageCache/MenuBarItemImageCache.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/ImageCache/MenuBarPictureContext.h"
#include "Vell/ItemManager/Common/ItemMoveActivity.h"
#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/Settings/Permission.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace vell {

namespace {

std::string sectionLogNames(const std::vector<MenuBarSectionName>& sections) {
    std::vector<std::string> names;
    for (const MenuBarSectionName section : sections) names.push_back(fmt::format("\"{}\"", logString(section)));
    return fmt::format("[{}]", fmt::join(names, ", "));
}

}  // namespace

std::vector<MenuBarSectionName> MenuBarItemImageCache::sectionsNeeded(const ImageDemand& demand) const {
    // With only the Zel bar open, its own section is enough. Search or settings need all three
    // sections, even when the bar is open too. If the bar shows no section, or the cache has not
    // started, the result is empty.
    if (demand.isZelBarPresented && !demand.isSearchPresented && !demand.isSettingsPresented) {
        const Dependencies* const dependencies = started();
        const auto shown = dependencies ? dependencies->menuBar.zelBarSection() : std::nullopt;
        return shown ? std::vector{*shown} : std::vector<MenuBarSectionName>{};
    }
    if (demand.isSearchPresented || demand.isSettingsPresented) {
        return {MenuBarSectionName::visible, MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden};
    }
    return {};
}

Task<void> MenuBarItemImageCache::updateCacheForCurrentDemand(std::optional<ImageDemand> demand) {
    const ImageDemand needs = demand.value_or(currentImageDemand());
    // The second argument is true while the Zel bar is presented, so a refill for the open bar
    // goes ahead even during an item move or a layout reset.
    auto updating = updateCache(sectionsNeeded(needs), needs.isZelBarPresented, false, needs);
    co_await std::move(updating);
}

Task<void> MenuBarItemImageCache::updateCache(std::vector<MenuBarSectionName> sections, bool skipRecentMoveCheck,
                                              bool background, std::optional<ImageDemand> demand) {
    const Dependencies* const dependencies = started();
    if (!dependencies) {
        log_.debug("updateCache: appState is nil, skipping");
        co_return;
    }
    const ImageDemand needs = demand.value_or(currentImageDemand());
    // A background refill goes on without anything on screen that needs pictures; other refills
    // stop here.
    if (!background && !needs.needsImages()) co_return;
    // Despite its name, the flag also skips the layout reset check below.
    if (!skipRecentMoveCheck) {
        if (dependencies->moves.hasRecentMoveOperation(kRecentMoveUpdateWindow)) {
            log_.debug("Skipping item image cache due to recent item movement");
            co_return;
        }
        if (dependencies->moves.isLayoutResetUnderWay()) {
            log_.debug("Skipping item image cache because layout reset is in progress");
            co_return;
        }
    }
    log_.debug(fmt::format("updateCache: proceeding with cache update for {} sections (zelBar={}, search={}, background={})",
                           sections.size(), needs.isZelBarPresented, needs.isSearchPresented, background));
    // No display is named here, so preferredDisplayID picks one once the refill runs.
    auto refilling = forceUpdateCache(std::move(sections), std::nullopt);
    co_await std::move(refilling);
}

Task<void> MenuBarItemImageCache::forceUpdateCache(std::vector<MenuBarSectionName> sections,
                                                   std::optional<DisplayID> displayID) {
    auto refilling = awaitedWork_.run(RunLoop::main(),
                                      underCaptureSemaphore(updateCacheWithoutChecks(std::move(sections), displayID)));
    co_await std::move(refilling);
}

Task<void> MenuBarItemImageCache::underCaptureSemaphore(Task<void> capture) {
    // A copy shares the semaphore's state, which outlives a cache gone meanwhile: the permit always goes back.
    SimpleSemaphore semaphore = captureSemaphore;
    try {
        auto waiting = semaphore.wait();
        co_await std::move(waiting);
    } catch (const CancellationError&) {
        // A cancelled wait returns without signalling, since only a completed wait has a permit to
        // give back.
        co_return;
    }
    // A handler may not contain co_await, so the exception is kept here, the permit is handed back
    // by the awaited signal, and only then is the exception thrown on. Rethrowing at once would
    // keep the permit and could block later captures for good.
    std::exception_ptr failure;
    // The cache's going cancels the task: there is nobody to capture for.
    if (!isTaskCancelled()) {
        try {
            co_await std::move(capture);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    auto signalling = semaphore.signal();
    co_await std::move(signalling);
    if (failure) std::rethrow_exception(failure);
}

// An explicit request wins, then the display of an open Zel bar, then the display the item cache
// was built for. An open bar that reports no display falls through to the item cache.
std::optional<DisplayID> MenuBarItemImageCache::preferredDisplayID(std::optional<DisplayID> requested) const {
    if (requested) return requested;
    const Dependencies* const dependencies = started();
    if (!dependencies) return std::nullopt;
    if (dependencies->navigation.isZelBarPresented.get()) {
        if (const auto display = dependencies->menuBar.zelBarDisplayID()) return display;
    }
    return dependencies->items.currentItemCache().displayID;
}

Task<void> MenuBarItemImageCache::updateCacheWithoutChecks(std::vector<MenuBarSectionName> sections,
                                                           std::optional<DisplayID> displayID) {
    const Dependencies* const dependencies = started();
    if (!dependencies) {
        log_.warning("updateCacheWithoutChecks: appState is nil, aborting");
        co_return;
    }
    if (!dependencies->screenRecording.hasPermission()) {
        log_.debug("updateCacheWithoutChecks: no screen recording permission, aborting");
        co_return;
    }
    const std::optional<DisplayID> preferred = preferredDisplayID(displayID);
    const std::optional<CaptureScreen> resolved = resolveCaptureScreen(preferred);
    if (!resolved) {
        log_.warning("updateCacheWithoutChecks: no connected screens available, aborting");
        co_return;
    }
    const Screen& screen = resolved->screen;
    if (resolved->fellBack) {
        // Reading preferred unchecked relies on resolveCaptureScreen reporting a fallback only
        // when it was given a display.
        log_.warning(fmt::format("updateCacheWithoutChecks: cached displayID {} is not connected; using displayID {}",
                                 *preferred, screen.displayID));
    }
    const double scale = screen.backingScaleFactor;
    log_.notice(fmt::format(
        "updateCacheWithoutChecks: displayID={} backingScaleFactor={} hasNotch={} menuBarHeight={} sections={}",
        screen.displayID, doubleDescription(scale), screen.auxiliaryTopLeftArea.has_value(),
        doubleDescription(ScreenGeometry::getMenuBarHeightEstimate(screen)), sectionLogNames(sections)));

    // A copy: the cache's going cancels the refill, which still says where it stopped.
    const DiagLog log = log_;
    // Pictures gather here and reach the cache only after the last section, so a refill cancelled
    // halfway leaves the stored pictures as they were.
    ImageMap captured;
    for (const MenuBarSectionName section : sections) {
        if (isTaskCancelled()) {
            log.debug(fmt::format("updateCacheWithoutChecks: cancelled before capturing {}", logString(section)));
            co_return;
        }
        if (dependencies->items.currentItemCache().items(section).empty()) continue;
        auto capturing = captureImages(section, scale);
        ImageMap sectionImages = co_await std::move(capturing);
        // Moving on rather than returning leads to the cancellation check at the top of the loop,
        // or to the one after it for the last section. Both log through the local copy and read
        // nothing of the cache.
        if (isTaskCancelled()) continue;
        if (sectionImages.empty()) {
            log_.debug(fmt::format("captureImages: no images captured for {} (off-screen or transient failure)",
                                   logString(section)));
            // A section without pictures does not end the refill; the remaining sections still get
            // their turn.
            continue;
        }
        for (auto& [tag, picture] : sectionImages) captured.insert_or_assign(tag, std::move(picture));
    }
    if (isTaskCancelled()) {
        log.debug("updateCacheWithoutChecks: cancelled before applying cache update");
        co_return;
    }
    // Read after the captures, because the item cache may have changed while they were suspended.
    // It takes in the managed items of every section, so items outside the requested sections
    // still count as current.
    std::unordered_set<MenuBarItemTag> currentTags;
    for (const MenuBarItem& item : dependencies->items.currentItemCache().managedItems()) {
        currentTags.insert(item.tag);
    }
    applyCacheUpdate(captured, currentTags, screen.displayID);
}

}  // namespace vell
