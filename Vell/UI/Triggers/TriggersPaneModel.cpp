/*
 * Gathers what the triggers pane shows and passes its edits to the triggers manager, which holds
 * the triggers themselves. The model keeps only the pane's own state: the option lists, display
 * mode, expanded rows, focus and priority drag. Appearing fills the option lists and subscribes to
 * the changes that make them stale, and disappearing ends those subscriptions. Row states and
 * editor sources are worked out from the manager and this state on each call, so a caller must ask
 * again after a change. The public operations require the main actor.
 */
#include "Vell/UI/Triggers/TriggersPaneModel.h"

#include "Platform/Concurrency/Debounce.h"
#include "Platform/Concurrency/Filter.h"
#include "Platform/Concurrency/MainActor.h"
#include "Vell/Automation/EnergyModeMonitor.h"
#include "Vell/Automation/LocationProvider.h"
#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "Vell/Automation/SystemProbeTask.h"
#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/UI/Triggers/TriggerGating.h"

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

using namespace std::chrono_literals;

// The item cache must be quiet this long before the options are rebuilt, so a burst of changes
// costs one rebuild.
constexpr Duration kItemCacheDebounce = 150ms;

bool isApplicationLaunchOrTermination(const WorkspaceNotification& notification) {
    return notification.kind == WorkspaceNotificationKind::didLaunchApplication ||
           notification.kind == WorkspaceNotificationKind::didTerminateApplication;
}

}  // namespace

TriggersPaneModel::TriggersPaneModel(TriggersPaneDependencies dependencies)
    : dependencies_(dependencies), priorityDrag_(dependencies.events, dependencies.mainLoop) {
    requireMainActor();
}

// The lists are filled at once, so the pane does not wait for a first change to have something to
// offer.
void TriggersPaneModel::appear() {
    requireMainActor();
    refreshItemOptions();
    refreshAppOptions();
    refreshBluetoothOptions();
    // Cancelling first keeps a second appearance without a disappearance between from leaving two
    // sets of subscriptions, each refreshing the lists.
    whileShown_.cancelAll();
    // The debounced listener is in place before the cache observer that feeds it, so no signal is
    // sent without a receiver.
    whileShown_.add(itemCacheChanges_.publisher() | debounce(kItemCacheDebounce, dependencies_.mainLoop) |
                    sink([this](std::monostate) { refreshItemOptions(); }));
    whileShown_.add(dependencies_.itemCache.observeItemCache([this] { itemCacheChanges_.send({}); }));
    // One signal of its own brings another item refresh after the quiet time, which picks up a
    // cache change that fell between the first refresh and the subscription.
    itemCacheChanges_.send({});
    whileShown_.add(manager().systemStateMonitor().dependencies().workspace.notifications() |
                    filter(isApplicationLaunchOrTermination) |
                    sink([this](const WorkspaceNotification&) { refreshAppOptions(); }));
    followBluetoothFeature();
}

void TriggersPaneModel::disappear() {
    requireMainActor();
    whileShown_.cancelAll();
}

// The current setting is noted before subscribing, so that later sets can be compared with it.
void TriggersPaneModel::followBluetoothFeature() {
    TriggerFeatureFlagsManager& flags = manager().featureFlags();
    bluetoothFeatureOn_ = flags.isEnabled(TriggerFeature::bluetooth);
    whileShown_.add(flags.enabledRawValuesChanges().sink([this](const std::set<std::string>& enabled) {
        const bool isOn = enabled.contains(std::string(rawValue(TriggerFeature::bluetooth)));
        // The set covers all features, so switching another one also arrives here; without this
        // check it would start a needless listing of Bluetooth devices.
        if (isOn == bluetoothFeatureOn_) return;
        bluetoothFeatureOn_ = isOn;
        refreshBluetoothOptions();
    }));
}

void TriggersPaneModel::refreshItemOptions() {
    requireMainActor();
    itemOptions_.set(triggerItemOptions(dependencies_.itemCache.currentItemCache().managedItems(),
                                        manager().systemStateMonitor().dependencies().workspace));
}

void TriggersPaneModel::refreshAppOptions() {
    requireMainActor();
    appOptions_.set(triggerAppOptions(manager().systemStateMonitor().dependencies().workspace.runningApplications()));
}

// The list is emptied at once when the feature is off; otherwise the devices are listed by a probe
// and assigned when it finishes, so the old options stay until then.
void TriggersPaneModel::refreshBluetoothOptions() {
    requireMainActor();
    if (!manager().featureFlags().isEnabled(TriggerFeature::bluetooth)) {
        bluetoothOptions_.set({});
        return;
    }
    // The Bluetooth dependency is captured by reference and must live until the probe has run.
    auto listing = startSystemProbe([&bluetooth = manager().systemStateMonitor().dependencies().bluetooth] {
        return triggerBluetoothOptions(SystemStateMonitor::pairedBluetoothDevices(bluetooth));
    });
    // The task is kept apart from the subscriptions of the shown pane, so disappearing does not
    // cancel a listing that is under way.
    bluetoothListings_.add(startTask(dependencies_.mainLoop, assignBluetoothListing(self_, std::move(listing)),
                                     TaskPriority::userInitiated));
}

// Both parameters are taken by value, so the coroutine's frame owns them across the suspension.
// The model is held weakly and may go away while the listing runs.
Task<void> TriggersPaneModel::assignBluetoothListing(std::weak_ptr<TriggersPaneModel*> model,
                                                     TaskHandle<std::vector<TriggerBluetoothOption>> listing) {
    std::vector<TriggerBluetoothOption> options = co_await listing.value();
    // The model is looked up only after the wait; if it is gone, the result is dropped.
    if (const auto alive = model.lock()) (**alive).bluetoothOptions_.set(std::move(options));
}

// The condition starts as a battery one and the target is left empty; callers fill in what they
// know.
MenuBarItemTrigger TriggersPaneModel::freshTrigger(const UUID& id) {
    return {.id = id, .condition = TriggerCondition::initial(TriggerConditionKind::batteryBelow)};
}

void TriggersPaneModel::addTrigger() {
    requireMainActor();
    MenuBarItemTrigger trigger = freshTrigger(UUID::random());
    const std::vector<TriggerItemOption> options = itemOptions_.get();
    // The first option becomes the target, with name and base identifier set along with the
    // identifier so that it can be matched later. Without options the trigger is added with no
    // target.
    if (!options.empty()) {
        trigger.itemIdentifier = options.front().id;
        trigger.itemDisplayName = options.front().name;
        trigger.itemBaseIdentifier = options.front().baseIdentifier;
    }
    manager().addTrigger(std::move(trigger));
}

void TriggersPaneModel::moveTrigger(std::size_t from, std::size_t to) {
    requireMainActor();
    manager().moveTrigger(from, to);
}

void TriggersPaneModel::deleteTrigger(const UUID& id) {
    requireMainActor();
    manager().removeTrigger(id);
}

// The binding holds the manager by reference and the identifier by value, not the model, so it
// remains usable as long as the manager lives. Each read looks the trigger up again, so a move in
// the list does not lead it to another trigger.
ViewBinding<MenuBarItemTrigger> TriggersPaneModel::triggerBinding(const UUID& id) const {
    requireMainActor();
    MenuBarItemTriggersManager& triggers = manager();
    return {[&triggers, id] {
                const std::vector<MenuBarItemTrigger> list = triggers.triggers().get();
                const auto found = std::ranges::find(list, id, &MenuBarItemTrigger::id);
                // A trigger deleted while its row still reads it yields a fresh one with the same
                // identifier, so the reader needs no case for a missing trigger.
                return found != list.end() ? *found : freshTrigger(id);
            },
            [&triggers](MenuBarItemTrigger trigger) { triggers.updateTrigger(std::move(trigger)); }};
}

void TriggersPaneModel::setDisplayMode(TriggerListDisplayMode mode) {
    requireMainActor();
    if (mode == displayMode_.get()) return;
    displayMode_.set(mode);
    // Forgetting the expanded rows here means that a return to the compact list starts with each
    // row collapsed.
    if (mode == TriggerListDisplayMode::expanded) expandedCompactTriggerIDs_.set({});
}

void TriggersPaneModel::toggleCompactExpansion(const UUID& id) {
    requireMainActor();
    std::set<UUID> expanded = expandedCompactTriggerIDs_.get();
    // Erasing returns how many entries went: 1 means the row was expanded and is now collapsed, 0
    // that it has to be inserted.
    if (!expanded.erase(id)) expanded.insert(id);
    expandedCompactTriggerIDs_.set(std::move(expanded));
}

void TriggersPaneModel::clearFocus() {
    requireMainActor();
    clearTriggerFieldFocus(focus_, dependencies_.mainLoop);
}

std::vector<TriggerConditionKind> TriggersPaneModel::enabledKinds() const {
    return enabledConditionKinds(manager().featureFlags());
}

// Lists, flags and drag state are read once before the loop, so the rows describe the same moment
// and share one conflict result.
std::vector<TriggerRowState> TriggersPaneModel::rowStates() const {
    requireMainActor();
    const std::vector<MenuBarItemTrigger> triggers = manager().triggers().get();
    const std::set<UUID> conflicting = conflictingTriggerIDs(triggers, itemOptions_.get());
    const TriggerFeatureFlagsManager& flags = manager().featureFlags();
    const bool compact = displayMode_.get() == TriggerListDisplayMode::compact;
    const std::set<UUID> expanded = expandedCompactTriggerIDs_.get();
    const std::optional<UUID> dragged = priorityDrag_.draggedTriggerID().get();
    const std::optional<TriggerDropIndicator> indicator = priorityDrag_.dropIndicator().get();
    const UserCalendar calendar = UserCalendar::current();
    // The calendar and the current time are shared by the rows, so their summaries cannot differ
    // over the moment they were worked out for.
    const ConditionTextSources sources{manager().systemStateMonitor().dependencies().workspace, calendar,
                                       WallClock::now()};
    std::vector<TriggerRowState> rows;
    for (std::size_t index = 0; index < triggers.size(); ++index) {
        const MenuBarItemTrigger& trigger = triggers[index];
        // List order is priority order, and numbers start at 1: of three triggers, the one at
        // index 2 has number 3 and can move up but not down. Collapsing applies only in the
        // compact list, whatever identifiers the expanded set holds.
        rows.push_back({.trigger = trigger,
                        .summary = trigger.displaySummary(sources),
                        .label = manager().triggerLabel(trigger),
                        .index = index,
                        .priorityNumber = static_cast<int>(index) + 1,
                        .canMoveUp = index > 0,
                        .canMoveDown = index + 1 < triggers.size(),
                        .liveStatus = manager().runtimeStatus(trigger),
                        .hasConflict = conflicting.contains(trigger.id),
                        .conditionActive = manager().isFeatureEnabled(trigger),
                        .compoundEnabled = flags.isEnabled(TriggerFeature::compoundConditions),
                        .invertEnabled = flags.isEnabled(TriggerFeature::invertAction),
                        .advancedEnabled = flags.isEnabled(TriggerFeature::advancedOptions),
                        .allowsCollapseToggle = compact,
                        .isCollapsed = compact && !expanded.contains(trigger.id),
                        .isDragging = dragged == trigger.id,
                        .dropIndicatorPlacement = indicator && indicator->targetID == trigger.id
                                                      ? std::optional(indicator->placement)
                                                      : std::nullopt});
    }
    return rows;
}

// The result mixes copies with links back: the option lists are copies as of this call, while the
// callbacks and pointers reach into the model and the manager, so neither may go away while the
// sources are in use.
ConditionEditorSources TriggersPaneModel::conditionEditorSources() {
    requireMainActor();
    SystemStateMonitor& monitor = manager().systemStateMonitor();
    return {.options = {.enabledKinds = enabledKinds(),
                        .itemOptions = itemOptions_.get(),
                        .appOptions = appOptions_.get(),
                        .bluetoothOptions = bluetoothOptions_.get(),
                        .supportsHighPower = EnergyModeMonitor::supportsHighPowerMode(monitor.dependencies().dynamicStore)},
            .refreshBluetoothOptions = [this] { refreshBluetoothOptions(); },
            .currentCoordinate = [&monitor]() -> std::optional<LocationCoordinate> {
                // The provider is asked for at each call and may be null, which gives no
                // coordinate.
                const LocationProvider* provider = monitor.locationProvider();
                return provider ? provider->currentLocation() : std::nullopt;
            },
            .captureReference = [&manager = manager()](std::string itemIdentifier) {
                return manager.captureImageReference(std::move(itemIdentifier));
            },
            .capturesInProgress = &capturesInProgress_,
            .focus = &focus_,
            .mainLoop = &dependencies_.mainLoop,
            .host = &dependencies_.host};
}

}  // namespace vell
