/*
 * Decides whether a cache pass may go on, by looking for the dividers among its items, and has
 * their status items rebuilt when they stay missing. A pair that is found updates the remembered
 * windows and the lookup health; a miss ends the pass and may count toward a rebuild. The streaks
 * are kept in the pipeline's health object, so they span passes. A repair made during a pass is
 * followed by a scheduled recovery pass, since the current items were read before it. A move
 * recorded after the pass's baseline makes its reading out of date and ends it.
 */
#include "Vell/ItemManager/Cache/ControlItemLookup.h"

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/MainActor.h"
#include "Vell/ItemManager/Cache/CachePassMemory.h"
#include "Vell/ItemManager/Cache/CachePassState.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>

namespace vell {

namespace {

// While Control Center re-hosts the bar after its launch, the dividers may be briefly absent.
constexpr Duration kControlCenterLaunchGrace = std::chrono::seconds(20);

std::string windowText(std::optional<WindowID> window) { return window ? std::to_string(*window) : "nil"; }

}  // namespace

ControlItemLookup::ControlItemLookup(Dependencies dependencies)
    : reader_(dependencies.reader),
      log_(std::move(dependencies.log)),
      discovery_(dependencies.discovery),
      cache_(dependencies.cache),
      memory_(dependencies.memory),
      isStarted_(std::move(dependencies.isStarted)),
      isAlwaysHiddenSectionEnabled_(std::move(dependencies.isAlwaysHiddenSectionEnabled)),
      isCachePassCancelled_(std::move(dependencies.isCachePassCancelled)),
      scheduleRecoveryCachePass_(std::move(dependencies.scheduleRecoveryCachePass)),
      refreshDegradedItemIdentities_(std::move(dependencies.refreshDegradedItemIdentities)) {
    requireMainActor();
}

bool ControlItemLookup::findControlItems(CachePassState& pass) {
    requireMainActor();
    // Set before the paths part, because the found path and the miss path both work with this
    // generation.
    pass.currentControlCenterGeneration = reader_.currentControlCenter();
    pass.controlItems = discovery_.controlItemPair(pass.items);
    if (!pass.controlItems) return handleMissingControlItems(pass);
    // Comes before the test for a recorded move, so a pass that ends on the next line has still
    // updated the health and, for an authoritative pair, the remembered windows.
    recordControlItemsFound(pass);
    if (!cache_.isSnapshotCurrent("after control-item discovery", pass.baseline)) return false;
    const ControlItemPair& pair = *pass.controlItems;
    log_.debug("cacheItemsRegardless: found control items, hidden windowID=" + std::to_string(pair.hidden.windowID) +
               ", alwaysHidden=" +
               (pair.alwaysHidden ? std::to_string(pair.alwaysHidden->windowID) : std::string("nil")));
    // A pair that is not authoritative, or a pass with automatic moves suppressed, neither
    // lengthens nor ends the always-hidden divider's streak: the health is not told of it at all.
    if (pair.isAuthoritative() && !pass.options.suppressAutomaticMoves) checkAlwaysHiddenDivider(pass);
    refreshDegradedItemIdentities_(pass.items);
    if (isCachePassCancelled_("cacheItemsRegardless: cancelled after control item discovery")) return false;
    // Compares with the same baseline as the first test; the label tells the two apart in the log.
    return cache_.isSnapshotCurrent("before control-item order enforcement", pass.baseline);
}

// Only an identity match is proof enough to close a failure episode and to stand for the pass's windows.
void ControlItemLookup::recordControlItemsFound(const CachePassState& pass) {
    const bool isAuthoritative = pass.controlItems->isAuthoritative();
    if (isAuthoritative) {
        // With a weaker match, the remembered windows stay as the last authoritative pass left
        // them.
        memory_.cachedItemWindowIDs = pass.passWindowIDs;
        memory_.cachedCloneWindowIDs = pass.cloneWindowIDs;
        // The dropped control item windows join the clones: clones {41} and dropped {57} are
        // remembered as {41, 57}.
        memory_.cachedCloneWindowIDs.insert(pass.droppedControlItemWindowIDs.begin(),
                                            pass.droppedControlItemWindowIDs.end());
        std::set<WindowID> generic;
        for (const MenuBarItem& item : pass.items) {
            if (item.tag.isControlCenterGenericItem()) generic.insert(item.windowID);
        }
        memory_.cachedControlCenterGenericWindowIDs = std::move(generic);
    }
    // Told of weaker matches too, with the flag that sets them apart.
    cache_.controlItemLookupHealth().recordFound(isAuthoritative, pass.currentControlCenterGeneration);
}

// Reports a divider that is present, or not expected, as well as a missing one, so the health
// hears of both. It hands back a streak only when the divider is to be recreated; otherwise
// nothing more happens.
void ControlItemLookup::checkAlwaysHiddenDivider(const CachePassState& pass) {
    const bool isMissing = isStarted_() && isAlwaysHiddenSectionEnabled_() && !pass.controlItems->alwaysHidden;
    const auto streak = cache_.controlItemLookupHealth().recordAlwaysHiddenDivider(isMissing);
    if (!streak) return;
    log_.warning("cacheItemsRegardless: always-hidden section enabled but its divider has not resolved for " +
                 std::to_string(*streak) + " consecutive cycles, recreating it");
    recreateAlwaysHiddenControlItem();
    scheduleRecoveryCachePass_();
}

// The last good cache stays; after the third counted miss in a row the dividers' status items are rebuilt once.
bool ControlItemLookup::handleMissingControlItems(CachePassState& pass) {
    if (!cache_.isSnapshotCurrent("before control-item recovery", pass.baseline)) return false;
    ControlItemLookupHealth& health = cache_.controlItemLookupHealth();
    if (!pass.options.suppressAutomaticMoves) health.checkControlCenterRelaunch(pass.currentControlCenterGeneration);
    // Every path from here returns false, so the pass goes no further and cannot replace the last
    // good cache. A miss that does not count is still reported to the health, apart from the
    // counted ones.
    if (!countsControlItemMiss(pass)) {
        health.recordUncountedMiss();
        return false;
    }
    const std::int64_t streak = health.countMiss();
    // Read before any rebuild, so the log line shows the windows as they were when the lookup
    // failed.
    const auto hiddenWindow = discovery_.controlItemWindowNumber(MenuBarSectionName::hidden);
    const auto alwaysHiddenWindow = discovery_.controlItemWindowNumber(MenuBarSectionName::alwaysHidden);
    log_.warning("cacheItemsRegardless: Missing control item for hidden section (expected tag: " +
                 MenuBarItemTag::hiddenControlItem().description() +
                 "), keeping last-known-good cache. Items remaining: " + std::to_string(pass.items.size()) +
                 ", windowIDs: " + std::to_string(pass.passWindowIDs.size()) +
                 ". hiddenWindowNumber=" + windowText(hiddenWindow) +
                 ", hiddenControlItemWID=" + windowText(discovery_.controlItemWindowID(MenuBarSectionName::hidden)) +
                 ", alwaysHiddenWindowNumber=" + windowText(alwaysHiddenWindow) +
                 ", alwaysHiddenControlItemWID=" +
                 windowText(discovery_.controlItemWindowID(MenuBarSectionName::alwaysHidden)) +
                 ". consecutiveFailures=" + std::to_string(streak));
    // Asked after the miss was counted, so the current one is included: counted misses 1 and 2 end
    // here, and the third goes on to the rebuild. Recording the rebuild afterwards keeps a fourth
    // miss of the same episode from causing another.
    if (!health.isRebuildDue()) return false;
    log_.warning("cacheItemsRegardless: " + std::to_string(streak) +
                 " consecutive control item lookup failures, rebuilding hidden/always-hidden status items");
    rebuildControlItems();
    health.recordRebuild();
    scheduleRecoveryCachePass_();
    return false;
}

bool ControlItemLookup::countsControlItemMiss(const CachePassState& pass) const {
    const std::string remaining = std::to_string(pass.items.size());
    if (pass.options.suppressAutomaticMoves) {
        log_.info("cacheItemsRegardless: Missing control item during Layout-editor refresh; not advancing recovery "
                  "or scheduling an automatic recache. Items remaining: " + remaining);
        return false;
    }
    // Without a known Control Center there is no launch date to measure the grace period from, so
    // the miss counts.
    if (!pass.currentControlCenterGeneration) return true;
    // A launch date ahead of the wall clock, as after the clock was set back, would give a
    // negative age; it is raised to zero, so the log says 0 s instead of a negative number.
    const Duration age = std::max(Duration::zero(), WallClock::now() - pass.currentControlCenterGeneration->launchDate);
    // The limit itself counts: at 20 s the miss is counted, while at 19.9 s it is not and the line
    // below, cut to whole seconds, says 19 s.
    if (age >= kControlCenterLaunchGrace) return true;
    log_.info("cacheItemsRegardless: Missing control item for hidden section " +
              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(age).count()) +
              " s after Control Center launched; not counting it toward a rebuild while the bar is being "
              "re-hosted. Items remaining: " + remaining);
    return false;
}

// Only replaces the status items. Recording the rebuild and scheduling the recovery pass are left
// to the caller, as `handleMissingControlItems` does.
void ControlItemLookup::rebuildControlItems() {
    requireMainActor();
    rebuildControlItem(MenuBarSectionName::hidden);
    rebuildControlItem(MenuBarSectionName::alwaysHidden);
}

bool ControlItemLookup::recreateAlwaysHiddenControlItem() {
    requireMainActor();
    if (!discovery_.sectionControlItem(MenuBarSectionName::alwaysHidden)) return false;
    rebuildControlItem(MenuBarSectionName::alwaysHidden);
    return true;
}

void ControlItemLookup::rebuildControlItem(MenuBarSectionName name) {
    // A section without a control item is passed over, so rebuilding both dividers also works when
    // just one of them exists.
    if (ControlItem* controlItem = discovery_.sectionControlItem(name)) controlItem->rebuildStatusItem(std::nullopt);
}

}  // namespace vell
