#include "Vell/ImageCache/MenuBarItemImageCache.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/ImageCache/MenuBarPictureContext.h"
#include "Vell/ItemManager/Common/ItemMoveActivity.h"
#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/Items/CorvinConnection.h"
#include "Vell/Settings/AdvancedSettings.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace vell {

namespace {

using namespace std::chrono_literals;

// No section is captured more often than 30 times a second, the always-hidden one not more than once a second.
constexpr Duration kFastestSpacing = MenuBarItemImageCache::kHiddenRefreshSpacing;
constexpr Duration kAlwaysHiddenSpacing = MenuBarItemImageCache::kAlwaysHiddenRefreshSpacing;
// Items that have just moved are still settling into their places.
constexpr Duration kRecentMoveWindow = 2s;
constexpr Duration kNothingToRefreshWait = 50ms;
constexpr Duration kDisabledWait = 1s;

const char* text(bool value) { return value ? "true" : "false"; }

bool isDue(std::optional<ContinuousInstant> stamp, ContinuousInstant passStart, Duration spacing) {
    return !stamp || passStart - *stamp >= spacing;
}

// The display the pictures are wanted for: the Zel bar's while it shows, else the item cache's.
std::optional<DisplayID> liveRefreshDisplay(const MenuBarItemImageCache::Dependencies& dependencies) {
    if (dependencies.navigation.isZelBarPresented.get()) {
        if (const auto display = dependencies.menuBar.zelBarDisplayID()) return display;
    }
    return dependencies.items.currentItemCache().displayID;
}

// The sections somebody shows now: the search panel's chosen ones, all three for the settings panes that draw
// items, else the Zel bar's.
std::set<MenuBarSectionName> requestedSections(const MenuBarItemImageCache::Dependencies& dependencies,
                                               bool itemHotkeyListExpanded) {
    AppNavigationState& navigation = dependencies.navigation;
    const auto pane = navigation.settingsNavigationIdentifier.get();
    const bool settings = navigation.isSettingsPresented.get();
    const bool layoutPane = settings && pane == SettingsNavigationIdentifier::menuBarLayout;
    const bool hotkeyList = settings && pane == SettingsNavigationIdentifier::hotkeys && itemHotkeyListExpanded;
    const bool search = navigation.isSearchPresented.get();
    if (search && !layoutPane && !hotkeyList) {
        const AdvancedSettings& advanced = dependencies.advanced;
        std::set<MenuBarSectionName> sections;
        if (advanced.searchIncludeVisible.get()) sections.insert(MenuBarSectionName::visible);
        if (advanced.searchIncludeHidden.get()) sections.insert(MenuBarSectionName::hidden);
        if (advanced.searchIncludeAlwaysHidden.get()) sections.insert(MenuBarSectionName::alwaysHidden);
        return sections;
    }
    if (search || layoutPane || hotkeyList) return {kAllMenuBarSectionNames.begin(), kAllMenuBarSectionNames.end()};
    if (navigation.isZelBarPresented.get()) {
        if (const auto section = dependencies.menuBar.zelBarSection()) return {*section};
    }
    return {};
}

}  // namespace

// What one pass works from, read after its gates.
struct MenuBarItemImageCache::LiveRefreshPass {
    Screen screen;
    Duration spacing{};
    std::set<MenuBarSectionName> requested;
    bool globalAttention = false;
    std::unordered_set<std::string> watched;
    ContinuousInstant start;
    ContinuousInstant deadline;
    std::vector<MenuBarItemTag> refreshedTags;
    std::vector<MenuBarItem> hiddenItems;
    std::vector<MenuBarItem> alwaysHiddenItems;

    Duration alwaysHiddenSpacing() const { return std::max(kAlwaysHiddenSpacing, spacing); }

    // Moves the deadline up to when the section, stamped `stamp`, is next due, never into the past.
    void fold(std::optional<ContinuousInstant> stamp, Duration sectionSpacing) {
        const ContinuousInstant now = ContinuousClock::now();
        ContinuousInstant due = stamp.value_or(start) + sectionSpacing;
        if (due <= now) due = now + sectionSpacing;
        deadline = std::min(deadline, due);
    }
};

ImageDemand MenuBarItemImageCache::currentImageDemand() const {
    const Dependencies* const dependencies = started();
    if (!dependencies) return {};
    AppNavigationState& navigation = dependencies->navigation;
    return ImageDemand{
        .isZelBarPresented = navigation.isZelBarPresented.get(),
        .isSearchPresented = navigation.isSearchPresented.get(),
        .isAppFrontmost = navigation.isAppFrontmost.get(),
        .isSettingsPresented = navigation.isSettingsPresented.get(),
        .settingsPane = navigation.settingsNavigationIdentifier.get(),
        .isItemHotkeyListExpanded = isItemHotkeyListExpanded(),
        .alwaysUseAppIcon = dependencies->advanced.alwaysUseAppIconForMenuBarItems.get(),
    };
}

Task<void> MenuBarItemImageCache::runDemandDrivenUpdate(bool layoutPane) {
    const ImageDemand demand = currentImageDemand();
    if (demand.needsImages()) {
        auto updating = updateCacheForCurrentDemand(demand);
        co_await std::move(updating);
    } else if (layoutPane && isSettingsPaneOpen.get()) {
        std::vector<MenuBarSectionName> sections{MenuBarSectionName::visible, MenuBarSectionName::hidden,
                                                 MenuBarSectionName::alwaysHidden};
        auto updating = updateCache(std::move(sections), false, true, demand);
        co_await std::move(updating);
    }
}

bool MenuBarItemImageCache::isGlobalAttentionOn() const {
    const Dependencies* const dependencies = started();
    return dependencies && dependencies->advanced.surfaceItemsSeekingAttention.get();
}

void MenuBarItemImageCache::updateLiveRefreshState() {
    requireMainActor();
    if (!started()) {
        liveRefreshTask.cancel();
        liveRefreshTask = {};
        return;
    }
    liveRefreshDecisions_.add(startTask(RunLoop::main(), decideLiveRefresh()));
}

Task<void> MenuBarItemImageCache::decideLiveRefresh() {
    if (isTaskCancelled()) co_return;
    const ImageDemand demand = currentImageDemand();
    const bool globalAttention = isGlobalAttentionOn();
    const std::size_t watched = attentionDetectionItemIdentifiers_.size();
    const bool shouldRun = demand.needsImages() || watched > 0 || globalAttention;
    if (shouldRun == static_cast<bool>(liveRefreshTask)) co_return;
    if (!shouldRun) {
        auto stopping = stopLiveRefresh();
        co_await std::move(stopping);
        co_return;
    }
    log_.debug(fmt::format("Starting live refresh (zelBar={}, search={}, settings={}, attentionTriggers={}, "
                           "globalAttention={})",
                           text(demand.isZelBarPresented), text(demand.isSearchPresented),
                           text(demand.isSettingsPresented), watched, text(globalAttention)));
    lastSCKRefreshAt.set(std::nullopt);
    lastHiddenRefreshAt.set(std::nullopt);
    lastAlwaysHiddenRefreshAt.set(std::nullopt);
    liveRefreshTask = startTask(RunLoop::main(), liveRefresh(log_));
}

Task<void> MenuBarItemImageCache::stopLiveRefresh() {
    log_.debug("Stopping live refresh");
    TaskHandle<void> loop = std::move(liveRefreshTask);
    liveRefreshTask = {};
    loop.cancel();
    co_await loop.value();
    // A loop started meanwhile still needs the capture service as it is.
    if (isTaskCancelled() || liveRefreshTask) co_return;
    const Dependencies* const dependencies = started();
    if (!dependencies) co_return;
    auto recycling = dependencies->captureService.recycle();
    co_await std::move(recycling);
}

// Nothing of the cache is read after a suspension before the loop knows it is not cancelled.
Task<void> MenuBarItemImageCache::liveRefresh(DiagLog log) {
    log.debug("Live refresh loop started");
    for (;;) {
        if (isTaskCancelled() || !started()) {
            log.debug("Live refresh loop stopped");
            co_return;
        }
        LiveRefreshPass pass;
        if (const std::optional<Duration> skipped = prepareLivePass(pass)) {
            co_await sleepUnlessCancelled(*skipped);
            continue;
        }
        auto passing = runLivePass(pass);
        co_await std::move(passing);
        if (const ContinuousInstant now = ContinuousClock::now(); now < pass.deadline) {
            co_await sleepUnlessCancelled(pass.deadline - now);
        }
    }
}

std::optional<Duration> MenuBarItemImageCache::prepareLivePass(LiveRefreshPass& pass) {
    const Dependencies& dependencies = *started();
    const AdvancedSettings& advanced = dependencies.advanced;
    const double interval = advanced.iconRefreshInterval.get();
    if (!(interval > 0)) return kDisabledWait;
    pass.spacing = std::max(kFastestSpacing, seconds(interval));

    const std::optional<DisplayID> chosen = liveRefreshDisplay(dependencies);
    const std::optional<CaptureScreen> found = resolveCaptureScreen(chosen);
    if (!found) {
        log_.warning("liveRefresh: no connected screens available, skipping");
        return pass.spacing;
    }
    if (found->fellBack && chosen) {
        log_.warning(fmt::format("liveRefresh: cached displayID {} is not connected; using displayID {}", *chosen,
                                 found->screen.displayID));
    }
    pass.screen = found->screen;

    pass.requested = requestedSections(dependencies, isItemHotkeyListExpanded());
    pass.globalAttention = isGlobalAttentionOn();
    pass.watched = attentionDetectionItemIdentifiers_;
    if (pass.requested.empty() && !pass.globalAttention && pass.watched.empty()) return kNothingToRefreshWait;

    const ItemMoveActivity& moves = dependencies.moves;
    if (moves.hasRecentMoveOperation(kRecentMoveWindow) || moves.isLayoutResetUnderWay()) {
        return pass.spacing;
    }
    pass.start = ContinuousClock::now();
    pass.deadline = pass.start + pass.spacing;
    return std::nullopt;
}

std::vector<MenuBarItem> MenuBarItemImageCache::liveRefreshItems(const LiveRefreshPass& pass,
                                                                 MenuBarSectionName section) const {
    const Dependencies* const dependencies = started();
    if (!dependencies) return {};
    // Hidden sections are pictured for attention in full; the visible one only for the items watched.
    const bool whole = pass.requested.contains(section) ||
                       (section != MenuBarSectionName::visible && pass.globalAttention);
    std::vector<MenuBarItem> items = dependencies->items.currentItemCache().items(section);
    if (!whole) {
        std::erase_if(items, [&](const MenuBarItem& item) { return !pass.watched.contains(item.tag.tagIdentifier()); });
    }
    return items;
}

Task<void> MenuBarItemImageCache::runLivePass(LiveRefreshPass& pass) {
    for (const MenuBarSectionName section : kAllMenuBarSectionNames) {
        std::vector<MenuBarItem> items = liveRefreshItems(pass, section);
        if (items.empty()) continue;
        if (section == MenuBarSectionName::hidden) {
            pass.hiddenItems = std::move(items);
        } else if (section == MenuBarSectionName::alwaysHidden) {
            pass.alwaysHiddenItems = std::move(items);
        } else {
            auto refreshing = refreshVisibleSectionIfDue(pass, std::move(items));
            co_await std::move(refreshing);
            if (isTaskCancelled()) co_return;
            pass.fold(lastSCKRefreshAt.get(), pass.spacing);
        }
    }
    auto batch = sendCaptureServiceBatchIfDue(pass);
    co_await std::move(batch);
    if (isTaskCancelled()) co_return;
    updateDisplaySnapshot(pass.screen.displayID, pass.refreshedTags);
    if (!pass.hiddenItems.empty()) pass.fold(lastHiddenRefreshAt.get(), pass.spacing);
    if (!pass.alwaysHiddenItems.empty()) pass.fold(lastAlwaysHiddenRefreshAt.get(), pass.alwaysHiddenSpacing());
}

Task<void> MenuBarItemImageCache::refreshVisibleSectionIfDue(LiveRefreshPass& pass, std::vector<MenuBarItem> items) {
    if (!isDue(lastSCKRefreshAt.get(), pass.start, pass.spacing)) co_return;
    lastSCKRefreshAt.set(pass.start);
    log_.debug(fmt::format("liveRefresh (SCK): section={} items={}", logString(MenuBarSectionName::visible),
                           items.size()));
    for (const MenuBarItem& item : items) pass.refreshedTags.push_back(item.tag);
    auto capturing = underCaptureSemaphore(refreshImages(std::move(items), true, pass.screen.backingScaleFactor));
    co_await std::move(capturing);
}

Task<void> MenuBarItemImageCache::sendCaptureServiceBatchIfDue(LiveRefreshPass& pass) {
    const bool hiddenDue = !pass.hiddenItems.empty() && isDue(lastHiddenRefreshAt.get(), pass.start, pass.spacing);
    const bool alwaysHiddenDue = !pass.alwaysHiddenItems.empty() &&
                                 isDue(lastAlwaysHiddenRefreshAt.get(), pass.start, pass.alwaysHiddenSpacing());
    if (!hiddenDue && !alwaysHiddenDue) co_return;
    // The service takes one batch at a time. When both are due, the section that has waited longer goes (one never
    // refreshed counts as having waited longest), the always-hidden one on a tie: neither starves the other.
    const auto hiddenStamp = lastHiddenRefreshAt.get();
    const auto alwaysHiddenStamp = lastAlwaysHiddenRefreshAt.get();
    const bool hiddenWaitedLonger = alwaysHiddenStamp && (!hiddenStamp || *hiddenStamp < *alwaysHiddenStamp);
    const bool hiddenGoes = hiddenDue && (!alwaysHiddenDue || hiddenWaitedLonger);
    const MenuBarSectionName section = hiddenGoes ? MenuBarSectionName::hidden : MenuBarSectionName::alwaysHidden;
    std::vector<MenuBarItem> items = hiddenGoes ? pass.hiddenItems : pass.alwaysHiddenItems;
    (hiddenGoes ? lastHiddenRefreshAt : lastAlwaysHiddenRefreshAt).set(pass.start);
    log_.debug(fmt::format("liveRefresh (capture): {} items={}", rawValue(section), items.size()));
    for (const MenuBarItem& item : items) pass.refreshedTags.push_back(item.tag);
    auto capturing = underCaptureSemaphore(refreshImagesViaCaptureService(std::move(items),
                                                                          pass.screen.backingScaleFactor));
    co_await std::move(capturing);
}

}  // namespace vell
