#include "Vell/ImageCache/MenuBarItemImageCache.h"

#include "Platform/Concurrency/Debounce.h"
#include "Platform/Concurrency/Filter.h"
#include "Platform/Concurrency/Map.h"
#include "Platform/Concurrency/Merge.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Host/Host.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/ImageCache/MenuBarPictureContext.h"
#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/Settings/AdvancedSettings.h"

#include <cmath>
#include <tuple>

namespace vell {

namespace {

// Bursts of Space, screen, colour and item-cache changes lead to one look at the demand, this long after the last.
constexpr Duration kChangeQuietPeriod = std::chrono::milliseconds(200);

using Signal = std::monostate;

const auto toSignal = map([](const auto&) { return Signal{}; });

// Remembers the last value it was shown and answers whether a new one differs from it: the first value that
// is not none counts.
template <class T>
class ChangeFilter {
public:
    bool changed(const std::optional<T>& value) {
        if (value == last_) return false;
        last_ = value;
        return true;
    }

private:
    std::optional<T> last_;
};

// The three settings the live refresh depends on; an interval that is not a number never equals another.
struct LiveRefreshSettings {
    double iconRefreshInterval;
    bool surfaceItemsSeekingAttention;
    bool alwaysUseAppIcon;

    bool operator==(const LiveRefreshSettings& other) const {
        return iconRefreshInterval == other.iconRefreshInterval &&
               surfaceItemsSeekingAttention == other.surfaceItemsSeekingAttention &&
               alwaysUseAppIcon == other.alwaysUseAppIcon;
    }
};

}  // namespace

void MenuBarItemImageCache::configureCancellables() {
    const Dependencies* const dependencies = started();
    if (!dependencies) {
        cancellables_.cancel();
        return;
    }
    observeMemoryPressure(*dependencies);
    const Publisher<Signal> spaceChanges =
        dependencies->workspace.notifications() | filter([](const WorkspaceNotification& notification) {
            return notification.kind == WorkspaceNotificationKind::activeSpaceDidChange;
        }) |
        toSignal;
    const Publisher<Signal> screenChanges = dependencies->screens.parameterChanges() | toSignal;
    averageColorInfoObservation_ = observeAverageColor(*dependencies);
    itemCacheObservation_ = observeItemCache(*dependencies);
    Subscription merged =
        merge(spaceChanges, screenChanges, colorChangeSubject_.publisher(), itemCacheChangeSubject_.publisher()) |
        debounce(kChangeQuietPeriod, RunLoop::main()) |
        sink([this](Signal) { handleMergedChange(); });
    navigationStateObservation_ = observeNavigation(*dependencies);
    iconRefreshIntervalObservation_ = observeSettings(*dependencies);
    cancellables_ = std::move(merged);
}

void MenuBarItemImageCache::observeMemoryPressure(const Dependencies& dependencies) {
    memoryPressureSource_.cancel();
    memoryPressureSource_ = dependencies.host.memoryPressureEvents() |
                            filter([](MemoryPressure level) {
                                return (level & (MemoryPressure::warning | MemoryPressure::critical)) !=
                                       MemoryPressure{};
                            }) |
                            sink([this](MemoryPressure) { handleMemoryPressure(); });
}

Subscription MenuBarItemImageCache::observeAverageColor(const Dependencies& dependencies) {
    averageColorInfoObservation_.cancel();
    return dependencies.menuBar.observeAverageColor(
        [this, seen = std::make_shared<ChangeFilter<MenuBarAverageColorInfo>>()](
            const std::optional<MenuBarAverageColorInfo>& info) {
            if (seen->changed(info)) colorChangeSubject_.send({});
        });
}

Subscription MenuBarItemImageCache::observeItemCache(const Dependencies& dependencies) {
    itemCacheObservation_.cancel();
    const auto seen = std::make_shared<ChangeFilter<ItemCache>>();
    const auto look = [&items = dependencies.items, this, seen] {
        if (seen->changed(items.currentItemCache())) itemCacheChangeSubject_.send({});
    };
    look();
    return dependencies.items.observeItemCache(look);
}

Subscription MenuBarItemImageCache::observeNavigation(const Dependencies& dependencies) {
    navigationStateObservation_.cancel();
    AppNavigationState& navigation = dependencies.navigation;
    const auto reevaluate = [this](const auto&) { updateLiveRefreshState(); };
    updateLiveRefreshState();
    SubscriptionSet observations;
    observations.add(navigation.isZelBarPresented.observe(reevaluate));
    observations.add(navigation.isSearchPresented.observe(reevaluate));
    observations.add(navigation.isSettingsPresented.observe(reevaluate));
    observations.add(navigation.settingsNavigationIdentifier.observe(reevaluate));
    observations.add(navigation.isAppFrontmost.observe(reevaluate));
    return std::move(observations).asSubscription();
}

Subscription MenuBarItemImageCache::observeSettings(const Dependencies& dependencies) {
    iconRefreshIntervalObservation_.cancel();
    AdvancedSettings& advanced = dependencies.advanced;
    const auto seen = std::make_shared<ChangeFilter<LiveRefreshSettings>>();
    const auto look = [&advanced, this, seen](const auto&) {
        const LiveRefreshSettings current{advanced.iconRefreshInterval.get(), advanced.surfaceItemsSeekingAttention.get(),
                                          advanced.alwaysUseAppIconForMenuBarItems.get()};
        if (!seen->changed(current)) return;
        liveRefreshTask.cancel();
        liveRefreshTask = {};
        updateLiveRefreshState();
    };
    look(Signal{});
    SubscriptionSet observations;
    observations.add(advanced.iconRefreshInterval.observable().observe(look));
    observations.add(advanced.surfaceItemsSeekingAttention.observable().observe(look));
    observations.add(advanced.alwaysUseAppIconForMenuBarItems.observable().observe(look));
    return std::move(observations).asSubscription();
}

void MenuBarItemImageCache::handleMergedChange() {
    const ImageDemand demand = currentImageDemand();
    if (isSettingsPaneOpen.get()) {
        if (demand.alwaysUseAppIcon) return;
        startDemandDrivenUpdate(true);
        return;
    }
    if (!demand.needsImages()) return;
    startDemandDrivenUpdate(false);
}

}  // namespace vell
