/*
 * Brings the manager into service on the main actor: it stores the collaborators, loads the
 * persisted layout, installs the observers, starts the first reading and opens a settling period.
 * The order matters, because the loaded identifiers and section order must be in place before any
 * reading of items is compared with them.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Observable.h"
#include "Vell/ItemManager/Cache/CacheTriggers.h"
#include "Vell/ItemManager/Layout/LayoutReset.h"
#include "Vell/ItemManager/Layout/NewLeftmostItemRelocator.h"
#include "Vell/Settings/AdvancedSettings.h"

#include <chrono>
#include <utility>

namespace vell {

namespace {

// An upper limit: no bundle identifiers are expected at setup, so a steady item count can end the
// period much sooner.
constexpr Duration kSetupSettlingDuration = std::chrono::seconds(60);

// Gives lengths only, such as "[3, 12]"; a text longer than its opening bracket means a comma is
// due.
std::string savedOrderLengths(const SectionOrder& order) {
    std::string text = "[";
    for (const auto& [key, identifiers] : order) {
        if (text.size() > 1) text += ", ";
        text += std::to_string(identifiers.size());
    }
    return text + "]";
}

}  // namespace

void MenuBarItemManager::start(const Collaborators& started) {
    requireMainActor();
    log_.debug("performSetup: starting MenuBarItemManager setup");
    useCollaborators(std::make_shared<const Collaborators>(started));
    layoutReset_->finishInterruptedAlwaysHiddenSwitch();
    // Asks the setting anew at each call, so a later change takes effect without a restart. The
    // query holds a reference, so advanced_ must outlive it.
    setAlwaysHiddenSectionEnabledQuery(
        [&advanced = advanced_] { return advanced.enableAlwaysHiddenSection.get(); });
    layout_->loadKnownItemIdentifiers();
    layout_->loadPinnedBundleIDs();
    layout_->loadPendingRelocations();
    layout_->loadSavedSectionOrder();
    layout_->loadNewItemsPlacement();
    log_.debug("performSetup: loaded " + std::to_string(layout_->knownItemIdentifiers().get().size()) +
               " known identifiers, " + std::to_string(layout_->pinnedHiddenBundleIDs().get().size()) +
               " pinned hidden, " + std::to_string(layout_->pinnedAlwaysHiddenBundleIDs().get().size()) +
               " pinned always-hidden, " + savedOrderLengths(layout_->savedSectionOrder().get()) +
               " saved order entries");
    // With no item known (a first launch, or the record lost), whatever sits leftmost is taken as it is.
    leftmostRelocator_->suppressNextRelocationIfNothingIsKnown();
    cacheTriggers_->installObservers(started.navigation, started.itemGroups);
    log_.debug("performSetup: scheduling initial cacheItemsRegardless off the startup critical path");
    // Started ahead of the settling period, whose task waits for this reading to end.
    cacheTriggers_->startInitialReading();
    startSettling("performSetup", {}, kSetupSettlingDuration);
    log_.debug("performSetup: MenuBarItemManager setup complete");
}

void MenuBarItemManager::useCollaborators(std::shared_ptr<const Collaborators> collaborators) {
    requireMainActor();
    collaborators_ = std::move(collaborators);
}

// Before start has supplied the collaborators, the answer is false.
bool MenuBarItemManager::isDraggingMenuBarItem() const {
    return started() && started()->isDraggingMenuBarItem.get();
}

}  // namespace vell
