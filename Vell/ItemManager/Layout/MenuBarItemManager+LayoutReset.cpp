/*
 * Resets the menu bar layout: it reads the items of the active space, finds the section dividers
 * among them, forgets the stored layout, puts the dividers in order and hands the items to the
 * passes that place them. If the dividers are not found, it may switch the always-hidden section
 * off and on and read again. The stored layout is cleared after the dividers have been accepted,
 * so a reset refused before that point leaves it as it was.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/Sleep.h"
#include "Vell/Foundation/DefaultsKey.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/Layout/LayoutResetDividers.h"
#include "Vell/Items/MenuBarItem+EnumerationSnapshot.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Items/StaleIdentifierLedger.h"
#include "Vell/Settings/AdvancedSettings.h"

#include <chrono>

namespace vell {

namespace {

// How long the recovery waits after switching the section off, and after switching it on again
// before it rereads the items.
constexpr Duration kAlwaysHiddenOffPause = std::chrono::milliseconds(50);
constexpr Duration kAlwaysHiddenOnPause = std::chrono::milliseconds(150);
// Present while the reset has the person's always-hidden section switched off.
constexpr std::string_view kAlwaysHiddenSwitchPendingKey = "MenuBarItemManager.alwaysHiddenSectionSwitchPending";

// Clears the reset flag however the reset ends.
class ResettingLayoutFlag {
public:
    explicit ResettingLayoutFlag(ObservedProperty<bool>& flag) : flag_(flag) { flag_.set(true); }
    ~ResettingLayoutFlag() { flag_.set(false); }
    ResettingLayoutFlag(const ResettingLayoutFlag&) = delete;
    ResettingLayoutFlag& operator=(const ResettingLayoutFlag&) = delete;

private:
    ObservedProperty<bool>& flag_;
};

[[noreturn]] void throwMissingControlItems() { throw LayoutResetError(LayoutResetError::Kind::missingControlItems); }

}  // namespace

Task<std::vector<MenuBarItem>> MenuBarItemManager::readActiveSpaceItems() {
    auto reading = reader_.getMenuBarItems(std::nullopt, MenuBarWindowListOption::activeSpace, true);
    MenuBarItem::EnumerationSnapshot snapshot = co_await std::move(reading);
    co_return std::move(snapshot.items);
}

Task<int> MenuBarItemManager::resetLayout(LayoutResetTarget target) {
    // Tested before anything suspends, so two calls in one turn of the run loop cannot both pass.
    if (isResettingLayout.get()) {
        log_.warning("resetLayout: already in progress, rejecting concurrent reset");
        throw LayoutResetError(LayoutResetError::Kind::alreadyInProgress);
    }
    log_.info("Resetting menu bar layout to " + std::string(logWord(target)));
    // Settling ends as a whole, flag and details together. While the flag is set,
    // relocateNewLeftmostItems treats no item as new and puts back just the own icon.
    startupSettlingTask.modify([](TaskHandle<void>& task) { task.cancel(); });
    isInStartupSettling.set(false);
    settlingDeadline.set(std::nullopt);
    settlingExpectedBundleIDs.set({});
    settlingKind.set(std::nullopt);
    // Lives in this coroutine's frame across the await below, so the flag stays set until the
    // reset has returned or thrown.
    const ResettingLayoutFlag resetting(isResettingLayout);
    auto running = runLayoutReset(target);
    co_return co_await std::move(running);
}

Task<int> MenuBarItemManager::runLayoutReset(LayoutResetTarget target) {
    const auto started = collaborators.get();
    if (!started) throw LayoutResetError(LayoutResetError::Kind::missingAppState);
    auto reading = readActiveSpaceItems();
    std::vector<MenuBarItem> items = co_await std::move(reading);
    const auto hiddenWindowID = controlItemWindowID(MenuBarSectionName::hidden);
    const auto alwaysHiddenWindowID = controlItemWindowID(MenuBarSectionName::alwaysHidden);
    std::optional<ControlItemPair> pair = controlItemPair(items, hiddenWindowID, alwaysHiddenWindowID);
    if (!pair) {
        log_.error("Layout reset aborted: missing hidden section control item");
        // With the always-hidden section off there is nothing to toggle, so the reset fails here.
        if (!advanced_.enableAlwaysHiddenSection.get()) throwMissingControlItems();
        auto recovering = recoverDividersByTogglingAlwaysHidden(target, hiddenWindowID, alwaysHiddenWindowID);
        std::optional<ResetReading> recovered = co_await std::move(recovering);
        if (!recovered) throwMissingControlItems();
        log_.info("Recovered hidden section control item after re-enabling always-hidden section");
        // Items and dividers are replaced together, so that both come from the same reading.
        items = std::move(recovered->items);
        pair = std::move(recovered->controlItems);
    } else if (!pair->isAuthoritative()) {
        log_.error("Layout reset aborted: control items resolved only by provisional AX-frame correlation");
        throwMissingControlItems();
    } else if (target == LayoutResetTarget::alwaysHidden && !pair->alwaysHidden) {
        log_.error("Layout reset aborted: always-hidden section divider is unavailable");
        throwMissingControlItems();
    }
    // Must stay below the checks above: each of them can throw, and the stored layout could not be
    // brought back afterwards.
    clearPersistedLayout();
    auto ordering = enforceControlItemOrder(*pair);
    co_await std::move(ordering);
    // The pair is given away here, after the ordering that reads it has finished.
    auto passes = resetLayoutWithControlItems(std::move(*pair), std::move(items), target);
    co_return co_await std::move(passes);
}

// Switches the section off and on with a pause after each, then looks for the dividers in a fresh
// reading, using the window identifiers the caller took before the switch. Answers none when the
// dividers are still not usable for the target.
Task<std::optional<MenuBarItemManager::ResetReading>> MenuBarItemManager::recoverDividersByTogglingAlwaysHidden(
    LayoutResetTarget target, std::optional<WindowID> hiddenWindowID, std::optional<WindowID> alwaysHiddenWindowID) {
    switchAlwaysHiddenSectionForReset(false);
    auto pausingOff = sleepUnlessCancelled(kAlwaysHiddenOffPause);
    co_await std::move(pausingOff);
    switchAlwaysHiddenSectionForReset(true);
    auto pausingOn = sleepUnlessCancelled(kAlwaysHiddenOnPause);
    co_await std::move(pausingOn);
    auto reading = readActiveSpaceItems();
    std::vector<MenuBarItem> items = co_await std::move(reading);
    auto pair = controlItemPair(items, hiddenWindowID, alwaysHiddenWindowID);
    if (!areDividersUsableForReset(pair, target)) co_return std::nullopt;
    co_return ResetReading{std::move(items), std::move(*pair)};
}

// The marker is written before the section goes off and removed after it is back on, so it covers
// the whole time between. Swapping either pair of steps would leave a moment when an interruption
// leaves the section off with no trace.
void MenuBarItemManager::switchAlwaysHiddenSectionForReset(bool enabled) {
    if (!enabled) defaults_.set(kAlwaysHiddenSwitchPendingKey, PlistValue(true));
    advanced_.enableAlwaysHiddenSection.set(enabled);
    if (enabled) defaults_.remove(kAlwaysHiddenSwitchPendingKey);
}

void MenuBarItemManager::finishInterruptedAlwaysHiddenSwitch() {
    // The marker's presence decides, whatever its value. Switching on removes it, so a second call
    // finds nothing to do.
    if (!defaults_.value(kAlwaysHiddenSwitchPendingKey)) return;
    log_.info("Re-enabling always-hidden section left off by an interrupted layout reset");
    switchAlwaysHiddenSectionForReset(true);
}

// Empties the values first and saves them afterwards, because a save writes whatever the store
// holds at that moment.
void MenuBarItemManager::clearPersistedLayout() {
    if (ControlItem* const hidden = sectionControlItem(MenuBarSectionName::hidden)) hidden->resetPreferredPositions();
    knownItemIdentifiers.set({});
    pinnedHiddenBundleIDs.set({});
    pinnedAlwaysHiddenBundleIDs.set({});
    pendingRelocations.set({});
    pendingReturnDestinations.set({});
    savedSectionOrder.set({});
    activeProfileLayout.set(std::nullopt);
    activeProfileItemIdentifiers.set({});
    profileSortedItemIdentifiers.set({});
    profileResort_->cancel();
    layout_->saveKnownItemIdentifiers();
    layout_->savePinnedBundleIDs();
    layout_->savePendingRelocations();
    layout_->saveSavedSectionOrder();
    // Written just when there are counts to drop.
    if (!staleIdentifierLedger->missCounts().empty()) {
        staleIdentifierLedger->setMissCounts({});
        staleIdentifierLedger->persist();
    }
    temporaryShows_->forgetShownItems();
    newItemsPlacement.set(NewItemsPlacement{});
    // Both keys have to go: with the record alone removed, the next load would fall back to the
    // section key and bring the old choice back.
    defaults_.remove(Defaults::rawValue(Defaults::Key::newItemsSection));
    defaults_.remove(Defaults::rawValue(Defaults::Key::newItemsPlacementData));
    // With the known identifiers emptied, the items already in the bar would look new. This makes
    // the next eligible relocation pass mark them known and move none.
    suppressNextNewLeftmostItemRelocation.set(true);
}

}  // namespace vell
