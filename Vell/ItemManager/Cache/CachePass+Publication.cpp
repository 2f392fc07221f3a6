/*
 * Turns one reading of the menu bar into the item cache, then decides whether its order may become
 * the saved order. uncheckedCacheItems leads: it sorts the items into sections, holds the reading
 * back while a divider is on its way, measures the result, and sets the shared item cache if
 * something changed. The persistence decision comes last and works on the same context and
 * measures. A refused decision is remembered in isSavedOrderDecisionPending_, so that a later pass
 * takes it up again even when the items are unchanged.
 */
#include "Vell/ItemManager/Cache/CachePass.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/StatusBar/StatusItem.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/Common/LayoutSolver+Geometry.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"
#include "Vell/ItemManager/ControlItems/ControlItemMaintenance.h"
#include "Vell/ItemManager/ItemCache/CacheContext.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "Vell/ItemManager/Layout/LayoutReset.h"
#include "Vell/ItemManager/Layout/LayoutSolver+ItemLookup.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Layout/SavedLayoutApplier.h"
#include "Vell/ItemManager/Layout/SectionOrderKeeper.h"
#include "Vell/ItemManager/Moves/MoveEngine.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <unordered_set>

namespace vell {

namespace {

// Where the system parks an item it keeps off the menu bar.
constexpr double kBlockedItemX = -1.0;
constexpr Duration kStaleRestoreFlagAge = std::chrono::seconds(10);
// The refusal text in savedOrderRefusal spells this out as 5s, so the two have to change together.
constexpr Duration kAutomaticMoveCooldown = std::chrono::seconds(5);

std::string numberText(double value) { return fmt::format("{}", value); }

// Asks for each item's bounds at this moment instead of using those stored with the reading. The
// comparison is exact: an item at -1 counts as blocked, one at -2 does not.
bool hasBlockedItem(const ItemCache& cache, const Bridging& bridging) {
    return std::ranges::any_of(cache.managedItems(), [&](const MenuBarItem& item) {
        return item.currentBounds(bridging).minX() == kBlockedItemX;
    });
}

}  // namespace

// What the persistence decision reads of a publication, measured once after its last suspension.
struct CachePass::PublicationMeasures {
    // Also true without an always-hidden divider, as long as that section is not shown.
    bool isAlwaysHiddenResolved = true;
    // Stays true when there are no always-hidden bounds, because a width between dividers can only
    // be judged with both of them.
    bool hasHiddenSectionWidth = true;
    double hiddenMinX = 0;
    std::optional<double> alwaysHiddenMaxX;
    std::vector<Rect> displayBounds;
    // Display of the cache that stood before this publication. It is filled in by
    // uncheckedCacheItems, not by measurePublication.
    std::optional<DisplayID> standingDisplay;
};

// Gives back a check that asks the pipeline anew on every call, so it can be repeated between
// steps. It captures this, so it must not be called after the pass object is gone.
std::function<bool()> CachePass::snapshotPreflight(std::string label, std::optional<ContinuousInstant> baseline) const {
    requireMainActor();
    return [this, label = std::move(label), baseline] {
        return dependencies_.pipeline.isSnapshotCurrent(label, baseline);
    };
}

// Leaves without counting a cycle when the snapshot is outdated, a divider is on its way or the
// collapsed divider is repaired. An unchanged reading with no decision due counts its cycle and
// stops early. The remaining path sets the cache if needed and always reaches the persistence
// decision.
void CachePass::uncheckedCacheItems(std::span<const MenuBarItem> items, const ControlItemPair& controlItems,
                                    std::optional<DisplayID> displayID, const CacheOptions& options,
                                    const std::function<bool()>& isSnapshotCurrent) {
    requireMainActor();
    if (!isSnapshotCurrent()) return;
    CacheContext context = sortedIntoSections(items, controlItems, displayID);
    // The display is part of the comparison: the same items on another display are a change and
    // have to be published.
    const bool unchanged = context.cache.storage == dependencies_.itemCache.get().storage &&
                           context.cache.displayID == dependencies_.itemCache.get().displayID;
    // An unchanged reading still goes on when the caller forces the decision or when the last one
    // ended in a refusal.
    const bool isPersistenceDecisionDue = options.forcePersistSavedOrder || isSavedOrderDecisionPending_;
    if (!unchanged || isPersistenceDecisionDue) {
        // With no managed items in the standing cache there is nothing worth keeping, so even a
        // reading taken mid-transition is let through.
        if (!dependencies_.itemCache.get().managedItems().empty()) {
            if (const auto section = midTransitionSection(context)) {
                log_.debug("Not updating menu bar item cache: " + std::string(logString(*section)) +
                           " is mid expand/collapse, keeping last-known-good cache");
                dependencies_.pipeline.recordReadingHeldBack();
                return;
            }
        }
    }
    // Asked again after the sorting, before anything is measured, repaired or published from this
    // reading.
    if (!isSnapshotCurrent()) return;
    PublicationMeasures measures = measurePublication(context);
    if (!options.suppressAutomaticMoves) {
        // The visible control item passes isValidCacheItem and so can be in the cache; it must not
        // count as an item here.
        const auto nonControlItemCount = std::ranges::count_if(
            context.cache.managedItems(), [](const MenuBarItem& item) { return !item.tag.isControlItem(); });
        // When this returns true the pass ends with the old cache in force, and neither a taken
        // reading nor a completed cycle is recorded.
        if (dependencies_.maintenance.repairCollapsedHiddenControlItem(measures.hasHiddenSectionWidth, controlItems,
                                                                       nonControlItemCount)) {
            return;
        }
    }
    // Counterpart of recordReadingHeldBack. cacheItemsIfNeeded asks the pipeline for a held-back
    // reading and recaches on it even if the window list is the same.
    dependencies_.pipeline.recordReadingTaken();
    if (unchanged && !isPersistenceDecisionDue) {
        log_.debug("Not updating menu bar item cache, as items haven't changed");
        dependencies_.pipeline.countCompletedCycle();
        return;
    }
    // Has to be read before the cache is set below. Afterwards it would be the new display, and
    // the display comparison in savedOrderRefusal could never find a difference.
    measures.standingDisplay = dependencies_.itemCache.get().displayID;
    if (unchanged && options.forcePersistSavedOrder) {
        log_.debug("Menu bar item cache is unchanged; evaluating saved-order persistence for a validated "
                   "Layout-editor move");
    } else if (unchanged) {
        log_.debug("Menu bar item cache is unchanged; evaluating saved-order persistence refused for it before");
    } else {
        dependencies_.itemCache.set(context.cache);
        MenuBarItem::refreshResolvedNames(dependencies_.itemCache.get().managedItems(),
                                          dependencies_.reader.workspace());
    }
    // Goes before the decision, because savedOrderRefusal turns the reading down while an item
    // order is being restored.
    clearStaleRestoreFlag();
    decideSavedOrderPersistence(context, controlItems, options, measures);
    if (!unchanged) {
        const ItemCache& cache = context.cache;
        log_.debug("Updated menu bar item cache: visible=" +
                   std::to_string(cache.items(MenuBarSectionName::visible).size()) +
                   ", hidden=" + std::to_string(cache.items(MenuBarSectionName::hidden).size()) +
                   ", alwaysHidden=" + std::to_string(cache.items(MenuBarSectionName::alwaysHidden).size()));
    }
    // Reached after a refusal too: a saved order that was not written does not keep the cycle from
    // completing.
    dependencies_.pipeline.countCompletedCycle();
}

// Builds the context without touching the shared cache. Temporarily shown items are set aside in
// the loop and inserted once the others have their places, since their destination refers to where
// they belong and not to where they stand.
CacheContext CachePass::sortedIntoSections(std::span<const MenuBarItem> items, const ControlItemPair& controlItems,
                                           std::optional<DisplayID> displayID) const {
    log_.debug("uncheckedCacheItems: processing " + std::to_string(items.size()) + " items for caching");
    CacheContext context(controlItems, displayID, dependencies_.reader.bridging());
    std::unordered_set<MenuBarItemTag> seenTags;
    std::size_t valid = 0;
    std::size_t invalid = 0;
    for (const MenuBarItem& item : items) {
        if (!isValidCacheItem(item)) {
            ++invalid;
            continue;
        }
        // The first item with a tag wins. A duplicate enters neither count: of 10 items with 2
        // invalid and 1 duplicate, the log reports 7 valid and 2 invalid.
        if (!seenTags.insert(item.tag).second) {
            log_.debug("uncheckedCacheItems: skipping duplicate tag " + item.logDescription());
            continue;
        }
        ++valid;
        // Only a warning: the item is cached all the same, and cacheItemsIfNeeded looks later
        // whether its process can be resolved.
        if (!item.sourcePID) log_.warning("Missing sourcePID for " + item.logDescription());
        if (const auto shown = temporarilyShownContext(item, context)) {
            context.temporarilyShownItems.emplace_back(item, shown->returnDestination);
            continue;
        }
        context.cache.storage[context.section(item)].push_back(item);
    }
    log_.debug("uncheckedCacheItems: " + std::to_string(valid) + " valid, " + std::to_string(invalid) +
               " invalid (filtered), 0 couldn't find section, " +
               std::to_string(context.temporarilyShownItems.size()) + " temporarily shown");
    // An item shown for a while is cached where it goes back to, not where it stands now.
    for (const auto& [item, destination] : context.temporarilyShownItems) context.cache.insert(item, destination);
    return context;
}

// Looks for the exact tag first and accepts it wherever the item stands. Only if no entry has it
// does the looser match on tag and process apply. The pointer belongs to the temporary shows' own
// list, so it is for use at once and not for keeping; null means the item is sorted by its
// position.
const TemporarilyShownItemContext* CachePass::temporarilyShownContext(const MenuBarItem& item,
                                                                     const CacheContext& context) const {
    requireMainActor();
    const auto& contexts = dependencies_.temporaryShows.shownItems();
    for (const auto& shown : contexts) {
        if (shown->tag == item.tag) return shown.get();
    }
    // An item back under a new window: recognised only while it stands where temporary show put it.
    const auto sameItem = std::ranges::find_if(contexts, [&](const auto& shown) {
        return shown->tag.isSameTag(item.tag) && shown->sourcePID == item.process();
    });
    if (sameItem == contexts.end()) return nullptr;
    // An item that came from the visible section fails this test, as does one that already stands
    // in a hidden section again; both are then sorted by where they are.
    const bool isShownFromHiding = context.section(item) == MenuBarSectionName::visible &&
                                   (*sameItem)->originalSection != MenuBarSectionName::visible;
    return isShownFromHiding ? sameItem->get() : nullptr;
}

CachePass::PublicationMeasures CachePass::measurePublication(const CacheContext& context) const {
    PublicationMeasures measures;
    // Unresolved means that the section's divider shows but the reading has no control item for
    // it.
    measures.isAlwaysHiddenResolved = context.controlItems.alwaysHidden || !isAlwaysHiddenSectionShown();
    measures.displayBounds = LayoutSolver::displayBoundsOfAllScreens(dependencies_.platform);
    measures.hiddenMinX = context.hiddenControlItemBounds.minX();
    if (!context.alwaysHiddenControlItemBounds.empty()) {
        measures.alwaysHiddenMaxX = context.alwaysHiddenControlItemBounds.front().maxX();
    }
    if (measures.alwaysHiddenMaxX) {
        const SectionOrder& savedOrder = dependencies_.savedSectionOrder.get();
        const auto savedHidden = savedOrder.find(std::string(rawValue(MenuBarSectionName::hidden)));
        // A missing entry and an empty list in the saved order mean the same: no hidden items that
        // a collapsed section could lose.
        const bool isSavedHiddenEmpty = savedHidden == savedOrder.end() || savedHidden->second.empty();
        const bool isHiddenEmpty = context.cache.items(MenuBarSectionName::hidden).empty();
        const bool areOnScreen = LayoutSolver::areItemsOnScreen(LayoutSolver::itemFrames(context.cache.managedItems()),
                                                                measures.displayBounds, measures.hiddenMinX);
        // With the always-hidden divider ending at x 400, a hidden divider starting at 430 leaves
        // 30 points between them and passes. One starting at 400 leaves none, and then passes only
        // if the saved hidden list is empty, or if this reading has no hidden items and its items
        // are on screen.
        measures.hasHiddenSectionWidth = (isHiddenEmpty && areOnScreen) || isSavedHiddenEmpty ||
                                         measures.hiddenMinX > *measures.alwaysHiddenMaxX;
    }
    return measures;
}

// Switched on: a started manager and an always-hidden section whose divider shows.
bool CachePass::isAlwaysHiddenSectionShown() const {
    ControlItem* controlItem = dependencies_.discovery.sectionControlItem(MenuBarSectionName::alwaysHidden);
    return controlItem && controlItem->storage().statusItem().isVisible();
}

// Ends a restore that has been marked as running for more than 10 seconds; at exactly 10 it is
// left alone. Without a start time there is nothing to clear.
void CachePass::clearStaleRestoreFlag() {
    const auto& since = dependencies_.profileState.itemOrderRestoreStart().get();
    if (!since || WallClock::now() - *since <= kStaleRestoreFlagAge) return;
    log_.debug("Resetting stale isRestoringItemOrder flag (timeout)");
    dependencies_.profileState.endRestoringItemOrder();
}

void CachePass::decideSavedOrderPersistence(const CacheContext& context, const ControlItemPair& controlItems,
                                            const CacheOptions& options, const PublicationMeasures& measures) {
    const auto refusal = savedOrderRefusal(context, controlItems, options, measures);
    // Set on a refusal and cleared when the order is saved. While it is set, uncheckedCacheItems
    // comes back here even for an unchanged reading.
    isSavedOrderDecisionPending_ = refusal.has_value();
    if (refusal) {
        // An empty reason is not logged, yet it leaves the decision pending like any other.
        if (!refusal->empty()) log_.warning("Skipping saveSectionOrder; " + *refusal);
        return;
    }
    dependencies_.sectionOrder.saveSectionOrder();
}

// Why this reading may not become the saved order: a reason, an empty one for a refusal without a message, or
// none when it may.
std::optional<std::string> CachePass::savedOrderRefusal(const CacheContext& context,
                                                        const ControlItemPair& controlItems,
                                                        const CacheOptions& options,
                                                        const PublicationMeasures& measures) const {
    // The tests run in order and the first that applies supplies the reason, so a reading with
    // several obstacles logs just one.
    if (dependencies_.isTerminating()) {
        return "the application is quitting, so its items are coming back into view";
    }
    if (options.suppressSavedOrderPersistence) {
        return "this cache refresh follows a failed automatic move attempt";
    }
    if (!controlItems.isAuthoritative()) return "control items resolved only by provisional AX-frame correlation";
    if (!measures.isAlwaysHiddenResolved) return "always-hidden divider unresolved while its section is enabled";
    if (!measures.hasHiddenSectionWidth) {
        return "hidden section has zero width between the dividers (hidden.minX=" + numberText(measures.hiddenMinX) +
               " windowID=" + std::to_string(controlItems.hidden.windowID) + ", alwaysHidden.maxX=" +
               (measures.alwaysHiddenMaxX ? numberText(*measures.alwaysHiddenMaxX) : "nil") + " windowID=" +
               (controlItems.alwaysHidden ? std::to_string(controlItems.alwaysHidden->windowID) : "nil") + ")";
    }
    // Saving now would replace the layout that is still to be restored with the arrangement that
    // diverged from it.
    if (dependencies_.savedLayout.isDivergencePending()) {
        return "layout divergence pending confirmation (applySavedLayout has not yet restored the cached layout)";
    }
    if (hasRecentAutomaticMove()) return "within the 5s move cooldown that applySavedLayout also honours";
    const auto& newDisplay = context.cache.displayID;
    // Needs both displays: if either is unknown, a move between displays cannot be told and this
    // test lets the reading pass.
    if (measures.standingDisplay && newDisplay && *measures.standingDisplay != *newDisplay) {
        return "menu bar moved display since the standing cache (" + std::to_string(*measures.standingDisplay) +
               " -> " + std::to_string(*newDisplay) + "), relocation in progress";
    }
    if (dependencies_.batches.unfinishedMoveBatchObservedAt()) {
        return "the last bulk apply left planned moves unenacted, so the current arrangement is partial";
    }
    // States that belong to normal operation, so they refuse without a warning; the pending
    // decision is taken up by a later pass.
    if (dependencies_.profileState.isRestoringItemOrder() || dependencies_.layoutReset.isUnderWay() ||
        dependencies_.isInStartupSettling() || dependencies_.profileState.isApplyingProfileLayout() ||
        !dependencies_.temporaryShows.shownItems().empty()) {
        return std::string();
    }
    if (hasBlockedItem(context.cache, context.bridging)) {
        return "blocked items detected (x=-1), will retry on next cache tick";
    }
    // Only the visible section is looked at, and by its centres, so an item whose edge crosses a
    // display's border is judged by its middle.
    std::vector<Point> centres;
    for (const MenuBarItem& item : context.cache.items(MenuBarSectionName::visible)) {
        centres.push_back({item.bounds.midX(), item.bounds.midY()});
    }
    if (LayoutSolver::spansMultipleDisplays(centres, measures.displayBounds)) {
        return "menu bar items span multiple displays (relocation in progress)";
    }
    return std::nullopt;
}

// A move under 5 s ago that was not the person's own.
bool CachePass::hasRecentAutomaticMove() const {
    // Automatic unless the latest move is the person's. If both timestamps are equal, the last
    // move was the person's and the answer is false; if the last move was 2 seconds ago and the
    // person's 8 seconds ago, or never, it is true.
    const auto userMove = dependencies_.moves.lastUserMoveOperationTimestamp().get();
    return hasRecentMoveOperation(kAutomaticMoveCooldown) &&
           (!userMove || *userMove < dependencies_.moves.lastMoveOperationTimestamp().get());
}

bool CachePass::isValidCacheItem(const MenuBarItem& item) {
    // Accepted ahead of the tests below, so that none of them can turn it away; other control
    // items are filtered out by the last line.
    if (item.tag == MenuBarItemTag::visibleControlItem()) return true;
    if (!item.tag.canBeHidden()) return false;
    if (item.isResolvedControlCenterGenericItem()) return false;
    if (item.tag.title == MenuBarItemTag::systemCloneTitle) return false;
    return !item.tag.isControlItem();
}

}  // namespace vell
