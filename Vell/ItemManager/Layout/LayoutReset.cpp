/*
 * Runs a layout reset from the request to the hand-over to the passes. `resetLayout` admits one
 * reset at a time, and `runLayoutReset` reads the items, confirms the dividers, wipes the
 * remembered layout, restores the dividers' order and starts the passes. The order matters: the
 * wipe comes after the last check of the first dividers, so a reset refused for want of them keeps
 * the person's saved layout. The always-hidden section may be switched off briefly to recover a
 * divider, with a marker in the defaults that lets the next set-up undo an interrupted switch.
 */
#include "Vell/ItemManager/Layout/LayoutReset.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/DefaultsKey.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"
#include "Vell/ItemManager/ControlItems/ControlItemMaintenance.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/Layout/LayoutResetDividers.h"
#include "Vell/ItemManager/Layout/LayoutResetError.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"
#include "Vell/ItemManager/Layout/NewLeftmostItemRelocator.h"
#include "Vell/Items/StaleIdentifierLedger.h"
#include "Vell/Settings/AdvancedSettings.h"

#include <chrono>

namespace vell {

namespace {

constexpr Duration kAlwaysHiddenOffPause = std::chrono::milliseconds(50);
constexpr Duration kAlwaysHiddenOnPause = std::chrono::milliseconds(150);
// Present while the reset has the person's always-hidden section switched off.
constexpr std::string_view kAlwaysHiddenSwitchPendingKey = "MenuBarItemManager.alwaysHiddenSectionSwitchPending";

// Clears the reset flag however the reset ends.
class ResettingLayoutFlag {
public:
    explicit ResettingLayoutFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ResettingLayoutFlag() { flag_ = false; }
    // A copy would clear the flag when it went away, while the reset was still running.
    ResettingLayoutFlag(const ResettingLayoutFlag&) = delete;
    ResettingLayoutFlag& operator=(const ResettingLayoutFlag&) = delete;

private:
    // Refers to a member of `LayoutReset`, which therefore has to outlive the guard.
    bool& flag_;
};

[[noreturn]] void throwMissingControlItems() { throw LayoutResetError(LayoutResetError::Kind::missingControlItems); }

}  // namespace

LayoutReset::LayoutReset(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

Task<int> LayoutReset::resetLayout(LayoutResetTarget target) {
    requireMainActor();
    // Tested before anything suspends, so two calls in one turn of the run loop cannot both pass.
    if (isUnderWay_) {
        dependencies_.log.warning("resetLayout: already in progress, rejecting concurrent reset");
        throw LayoutResetError(LayoutResetError::Kind::alreadyInProgress);
    }
    dependencies_.log.info("Resetting menu bar layout to " + std::string(logWord(target)));
    dependencies_.endStartupSettling();
    // The guard lives in the coroutine's frame, so the flag stays set across every suspension of
    // the reset and is cleared when it returns or throws. The rejection above comes before the
    // guard exists, so a refused call cannot clear the flag of the running one.
    const ResettingLayoutFlag resetting(isUnderWay_);
    auto running = runLayoutReset(target);
    co_return co_await std::move(running);
}

bool LayoutReset::isUnderWay() const {
    requireMainActor();
    return isUnderWay_;
}

Task<int> LayoutReset::runLayoutReset(LayoutResetTarget target) {
    if (!dependencies_.started()) throw LayoutResetError(LayoutResetError::Kind::missingAppState);
    auto reading = dependencies_.readActiveSpaceItems();
    std::vector<MenuBarItem> items = co_await std::move(reading);
    const ControlItemDiscovery& discovery = dependencies_.discovery;
    // Read before any switching of the section, because the second try looks for the pair with
    // these same window IDs.
    const auto hiddenWindowID = discovery.controlItemWindowID(MenuBarSectionName::hidden);
    const auto alwaysHiddenWindowID = discovery.controlItemWindowID(MenuBarSectionName::alwaysHidden);
    std::optional<ControlItemPair> pair = discovery.controlItemPair(items, hiddenWindowID, alwaysHiddenWindowID);
    if (!pair) {
        dependencies_.log.error("Layout reset aborted: missing hidden section control item");
        // Recovery ends with the section switched on, so it is tried only when the setting is
        // already on; otherwise it would turn on a section the person keeps off.
        if (!dependencies_.advanced.enableAlwaysHiddenSection.get()) throwMissingControlItems();
        auto recovering = recoverDividersByTogglingAlwaysHidden(target, hiddenWindowID, alwaysHiddenWindowID);
        std::optional<ResetReading> recovered = co_await std::move(recovering);
        if (!recovered) throwMissingControlItems();
        dependencies_.log.info("Recovered hidden section control item after re-enabling always-hidden section");
        // The recovered items and pair come from the same later reading and replace the first ones
        // together. The checks in the branches below are not run on them, as
        // `areDividersUsableForReset` has already judged the pair for this target.
        items = std::move(recovered->items);
        pair = std::move(recovered->controlItems);
    } else if (!pair->isAuthoritative()) {
        dependencies_.log.error("Layout reset aborted: control items resolved only by provisional AX-frame correlation");
        // Only this target needs the second divider. A pair without it still serves a reset to the
        // visible or hidden section.
        throwMissingControlItems();
    } else if (target == LayoutResetTarget::alwaysHidden && !pair->alwaysHidden) {
        dependencies_.log.error("Layout reset aborted: always-hidden section divider is unavailable");
        throwMissingControlItems();
    }
    clearPersistedLayout();
    auto ordering = dependencies_.maintenance.enforceControlItemOrder(*pair, nullptr);
    co_await std::move(ordering);
    // The pair is moved from only now, after the ordering that was given it has finished.
    auto passes = resetLayoutWithControlItems(std::move(*pair), std::move(items), target);
    co_return co_await std::move(passes);
}

Task<std::optional<LayoutReset::ResetReading>> LayoutReset::recoverDividersByTogglingAlwaysHidden(
    LayoutResetTarget target, std::optional<WindowID> hiddenWindowID, std::optional<WindowID> alwaysHiddenWindowID) {
    // Off for 50 ms, then on for 150 ms, and only then a new reading, so the items are read with
    // the section enabled again.
    switchAlwaysHiddenSectionForReset(false);
    auto pausingOff = sleepUnlessCancelled(kAlwaysHiddenOffPause);
    co_await std::move(pausingOff);
    switchAlwaysHiddenSectionForReset(true);
    auto pausingOn = sleepUnlessCancelled(kAlwaysHiddenOnPause);
    co_await std::move(pausingOn);
    auto reading = dependencies_.readActiveSpaceItems();
    std::vector<MenuBarItem> items = co_await std::move(reading);
    auto pair = dependencies_.discovery.controlItemPair(items, hiddenWindowID, alwaysHiddenWindowID);
    if (!areDividersUsableForReset(pair, target)) co_return std::nullopt;
    co_return ResetReading{std::move(items), std::move(*pair)};
}

void LayoutReset::switchAlwaysHiddenSectionForReset(bool enabled) {
    // The marker is written before the section goes off and removed after it is back on. A process
    // that ends at any point between leaves the marker behind; at worst the section was still on,
    // and switching it on again changes nothing.
    if (!enabled) dependencies_.defaults.set(kAlwaysHiddenSwitchPendingKey, PlistValue(true));
    dependencies_.advanced.enableAlwaysHiddenSection.set(enabled);
    if (enabled) dependencies_.defaults.remove(kAlwaysHiddenSwitchPendingKey);
}

void LayoutReset::finishInterruptedAlwaysHiddenSwitch() {
    requireMainActor();
    // Without the marker the setting is left alone, so a section the person switched off stays
    // off.
    if (!dependencies_.defaults.value(kAlwaysHiddenSwitchPendingKey)) return;
    dependencies_.log.info("Re-enabling always-hidden section left off by an interrupted layout reset");
    switchAlwaysHiddenSectionForReset(true);
}

void LayoutReset::clearPersistedLayout() {
    // Without a hidden control item the preferred positions are left as they are, and the rest of
    // the wipe still goes ahead.
    if (ControlItem* const hidden = dependencies_.discovery.sectionControlItem(MenuBarSectionName::hidden)) {
        hidden->resetPreferredPositions();
    }
    LayoutStore& store = dependencies_.store;
    // The store's values are emptied before the save calls further down, which take no values of
    // their own; saving first would write the old layout back.
    store.knownItemIdentifiers().set({});
    store.pinnedHiddenBundleIDs().set({});
    store.pinnedAlwaysHiddenBundleIDs().set({});
    store.pendingRelocations().set({});
    store.pendingReturnDestinations().set({});
    store.savedSectionOrder().set({});
    dependencies_.forgetProfileLayout();
    store.saveKnownItemIdentifiers();
    store.savePinnedBundleIDs();
    store.savePendingRelocations();
    store.saveSavedSectionOrder();
    StaleIdentifierLedger& staleIdentifiers = dependencies_.staleIdentifierLedger;
    // The ledger is written only when it held counts, which spares a needless write.
    if (!staleIdentifiers.missCounts().empty()) {
        staleIdentifiers.setMissCounts({});
        staleIdentifiers.persist();
    }
    dependencies_.forgetTemporarilyShownItems();
    // The placement goes back to its default in memory, and both of its keys are removed from the
    // defaults, so no earlier choice is left there to be loaded.
    store.newItemsPlacement().set(NewItemsPlacement{});
    dependencies_.defaults.remove(Defaults::rawValue(Defaults::Key::newItemsSection));
    dependencies_.defaults.remove(Defaults::rawValue(Defaults::Key::newItemsPlacementData));
    // With the known identifiers gone, items already in the bar could pass for new ones. The
    // suppression set here lasts until `resetLayoutWithControlItems` lifts it after the item cache
    // wait.
    dependencies_.newLeftmostItems.suppressNextRelocation();
}

}  // namespace vell
