/*
 * Works out what a profile-layout run should achieve and which phase should start it. Planning
 * reads the live bar, filters the saved order down to what is present, finds places for items the
 * layout does not know and moves items that do not fit beside the notch to the hidden section. It
 * then checks the dividers, hides the cursor to open the batch, and compares current with desired
 * sections. The results are kept in ApplyRunState, where the phases pick them up. Steps must keep
 * their order, since each one reads fields filled in by those before it.
 */
#include "Vell/ItemManager/Layout/ProfileLayoutApply.h"

#include "Platform/Platform.h"
#include "Platform/Screens/Screen.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/MouseHelpers.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/ItemManager/Common/LayoutSolver+Geometry.h"
#include "Vell/ItemManager/Common/ListText.h"
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"
#include "Vell/ItemManager/ControlItems/ControlItemMaintenance.h"
#include "Vell/ItemManager/ItemCache/CacheContext.h"
#include "Vell/ItemManager/Layout/ApplyRunState.h"
#include "Vell/ItemManager/Layout/DesiredLayout.h"
#include "Vell/ItemManager/Layout/LayoutSolver+ItemLookup.h"
#include "Vell/ItemManager/Layout/LayoutSolver+NotchEjection.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Placements.h"
#include "Vell/ItemManager/Layout/LayoutSolver+TargetOrder.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"
#include "Vell/ItemManager/Layout/NotchOverflowBudget.h"
#include "Vell/ItemManager/Layout/NotchOverflowEjections.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Layout/ProfileLayoutClassification.h"
#include "Vell/ItemManager/Layout/ProfileLayoutLogTexts.h"
#include "Vell/ItemManager/Moves/MoveEngine.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Items/StaleIdentifierLedger.h"
#include "Vell/MenuBar/Spacing/MenuBarItemSpacingManager.h"
#include "Vell/Settings/AdvancedSettings.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace vell {

namespace {

namespace Classification = ProfileLayoutClassification;

// The cursor comes back by itself should a batch never show it again.
constexpr Duration kBatchCursorWatchdog = std::chrono::seconds(30);

std::set<std::string> setOf(const std::vector<std::string>& identifiers) {
    return {identifiers.begin(), identifiers.end()};
}

// The set supplies the sorting, so the same identifiers produce the same log text whatever order
// they were found in.
std::string sortedQuotedList(const std::set<std::string>& identifiers) {
    return quotedList(std::vector<std::string>(identifiers.begin(), identifiers.end()));
}

std::string sectionLogName(MenuBarSectionName section) {
    switch (section) {
        case MenuBarSectionName::visible: return "visible section";
        case MenuBarSectionName::hidden: return "hidden section";
        case MenuBarSectionName::alwaysHidden: return "always-hidden section";
    }
    return {};
}

// The flat order: the visible part, the hidden divider, the hidden part, the always-hidden divider when there is
// one, the always-hidden part.
std::vector<std::string> flatOrder(const std::vector<std::string>& visible, const std::string& hiddenControl,
                                   const std::vector<std::string>& hidden,
                                   const std::optional<std::string>& alwaysHiddenControl,
                                   const std::vector<std::string>& alwaysHidden) {
    // With visible a and b, hidden c and always-hidden d, the result is a, b, hidden divider, c,
    // always-hidden divider, d. Without the second divider, d directly follows c.
    std::vector<std::string> order = visible;
    order.push_back(hiddenControl);
    std::ranges::copy(hidden, std::back_inserter(order));
    if (alwaysHiddenControl) order.push_back(*alwaysHiddenControl);
    std::ranges::copy(alwaysHidden, std::back_inserter(order));
    return order;
}

// The two divider identifiers come from the run, so readLiveProfileLayout must have filled them in
// first.
LayoutSolver::ControlIdentifiers controlIdentifiersOf(const ApplyRunState& run,
                                                      std::optional<std::string> visibleControlIdentifier) {
    return {std::move(visibleControlIdentifier), run.hiddenControlIdentifier, run.alwaysHiddenControlIdentifier};
}

}  // namespace

// Looks the dividers up by the window IDs kept in the run. The list is taken by value, so nothing
// done to it during the lookup reaches run.items.
std::optional<ControlItemPair> ProfileLayoutApply::profileLayoutControlItems(const ApplyRunState& run,
                                                                             std::vector<MenuBarItem> items) const {
    return dependencies_.discovery.controlItemPair(items, run.hiddenControlItemWindowID,
                                                   run.alwaysHiddenControlItemWindowID);
}

// Exits taken before beginProfileLayoutBatch end just the item-order restore, because neither the
// cursor nor the bulk-apply mark has been touched yet. Once the batch has begun, an ending has to
// go through endProfileLayoutBatch.
Task<ProfileLayoutApply::ProfileLayoutStage> ProfileLayoutApply::planProfileLayout(ApplyRunState& run) {
    const std::optional<ControlItemPair> pair = profileLayoutControlItems(run, run.items);
    if (!pair) {
        dependencies_.log.error("applyProfileLayout: missing control items");
        dependencies_.profileApplyState.finishProfileApply(run.source, run.items);
        dependencies_.profileApplyState.endRestoringItemOrder();
        co_return ProfileLayoutStage::ended;
    }
    // Without this divider there is no boundary between hidden and always-hidden items, so a plan
    // for an enabled section could not be sorted correctly.
    if (dependencies_.isAlwaysHiddenSectionEnabled() && !pair->alwaysHidden) {
        dependencies_.log.warning(
            "applyProfileLayout: skipping, always-hidden divider unresolved while its section is enabled");
        dependencies_.profileApplyState.finishProfileApply(run.source, run.items);
        dependencies_.profileApplyState.endRestoringItemOrder();
        co_return ProfileLayoutStage::ended;
    }
    if (!pair->isAuthoritative()) {
        dependencies_.log.warning(
            "applyProfileLayout: skipping, control items resolved only by provisional AX-frame correlation");
        // A profile apply is rolled back here instead of finished, since none of it was carried
        // out. A saved-order apply has neither done to it.
        if (run.source == ApplySource::profile) {
            dependencies_.profileApplyState.rollbackAbortedProfileApply(run.runToken);
        }
        dependencies_.profileApplyState.endRestoringItemOrder();
        co_return ProfileLayoutStage::ended;
    }
    // The live reading supplies the identifiers and orders for the next two steps. Unknown items
    // are placed before the notch is planned, so that they are part of the order the notch plan
    // has to fit.
    const std::optional<std::string> visibleControlIdentifier = readLiveProfileLayout(run, *pair);
    placeUnestablishedItems(run, visibleControlIdentifier);
    planNotchOverflowForProfileLayout(run, visibleControlIdentifier);
    if (stopsForZeroWidthHiddenSection(run, *pair)) co_return ProfileLayoutStage::ended;
    if (!run.isCurrent()) {
        dependencies_.log.info("applyProfileLayout: abandoning automatic apply superseded while planning");
        dependencies_.profileApplyState.finishProfileApply(run.source, run.items);
        schedulePostApplyRefresh();
        dependencies_.profileApplyState.endRestoringItemOrder();
        co_return ProfileLayoutStage::ended;
    }
    // Clearing the preflight makes shouldContinueAutomaticBatch rely on run.isCurrent() again
    // until this run has finished a move of its own.
    run.preflight = {};
    run.inputResumed = false;
    run.inputPauseThreshold = dependencies_.moves.inputPauseThreshold();
    // This check may wait for an icon relocation, so it comes before the batch opens and the
    // cursor is hidden.
    auto checkingOrder = stopsForDividersOutOfOrder(run, *pair);
    if (co_await std::move(checkingOrder)) co_return ProfileLayoutStage::ended;
    beginProfileLayoutBatch(run);
    classifyProfileLayout(run, *pair);
    auto choosing = chooseFirstProfileLayoutPhase(run, pair->hidden);
    co_return co_await std::move(choosing);
}

// Fills the run with the live order, the desired order and the desired section sets. Returns the
// visible control item's identifier, or nothing if that item is not among the run's items.
std::optional<std::string> ProfileLayoutApply::readLiveProfileLayout(ApplyRunState& run, const ControlItemPair& pair) {
    run.hiddenControlIdentifier = pair.hidden.tag.tagIdentifier();
    run.alwaysHiddenControlIdentifier =
        pair.alwaysHidden ? std::optional(pair.alwaysHidden->tag.tagIdentifier()) : std::nullopt;
    const CacheContext context(pair, dependencies_.reader.bridging().getActiveMenuBarDisplayID(),
                               dependencies_.reader.bridging());
    const Classification::SectionsByWindow sections = Classification::sectionsByWindow(run.items, context);

    const SectionOrder& itemOrder = run.layout.itemOrder;
    // This order still contains entries whose items are not on the bar; they are filtered out
    // further down.
    const std::vector<std::string> profileFlatOrder =
        flatOrder(Classification::layoutList(itemOrder, MenuBarSectionName::visible), run.hiddenControlIdentifier,
                  Classification::layoutList(itemOrder, MenuBarSectionName::hidden), run.alwaysHiddenControlIdentifier,
                  Classification::layoutList(itemOrder, MenuBarSectionName::alwaysHidden));
    run.sectionByUID = {run.layout.itemSectionMap.begin(), run.layout.itemSectionMap.end()};
    // The dividers get section entries of their own, overriding whatever the layout map says about
    // them: each counts as part of the section it opens in the flat order.
    run.sectionByUID[run.hiddenControlIdentifier] = std::string(rawValue(MenuBarSectionName::hidden));
    if (run.alwaysHiddenControlIdentifier) {
        run.sectionByUID[*run.alwaysHiddenControlIdentifier] = std::string(rawValue(MenuBarSectionName::alwaysHidden));
    }

    // Dividers are kept out of the section lists because flatOrder inserts them itself; listed as
    // items too, they would appear twice. If no always-hidden divider was found, its standard
    // identifier is excluded instead.
    const std::vector<std::string> dividers{run.hiddenControlIdentifier,
                                            run.alwaysHiddenControlIdentifier.value_or(
                                                MenuBarItemTag::alwaysHiddenControlItem().tagIdentifier())};
    std::map<MenuBarSectionName, std::vector<std::string>> current;
    for (const MenuBarSectionName section : kAllMenuBarSectionNames) {
        std::vector<std::string>& list = current[section];
        for (const MenuBarItem& item : run.items) {
            if (isProfileLayoutParticipant(item, section, dividers, sections)) list.push_back(item.tag.tagIdentifier());
        }
        dependencies_.log.debug("applyProfileLayout: current " + sectionLogName(section) + " has " +
                                std::to_string(list.size()) + " items: " + quotedList(list));
    }
    // Built with the same divider rules as the profile order, so the two can be compared directly.
    run.liveFlatOrder = flatOrder(current[MenuBarSectionName::visible], run.hiddenControlIdentifier,
                                  current[MenuBarSectionName::hidden], run.alwaysHiddenControlIdentifier,
                                  current[MenuBarSectionName::alwaysHidden]);
    const std::set<std::string> live = setOf(run.liveFlatOrder);
    run.desiredFlatOrder.clear();
    // Keeps the profile's order and drops what is not live. With a profile of a, b, divider, c and
    // a live bar of a, d, divider, c, the result is a, divider, c; d is left for
    // placeUnestablishedItems.
    std::ranges::copy_if(profileFlatOrder, std::back_inserter(run.desiredFlatOrder),
                         [&](const std::string& identifier) { return live.contains(identifier); });

    // Unlike the flat order, these sets keep entries that are not on the bar, and later notch
    // planning does not change them. The classification therefore measures against the layout as
    // saved.
    run.desiredVisibleSet = setOf(Classification::layoutList(itemOrder, MenuBarSectionName::visible));
    run.desiredHiddenSet = setOf(Classification::layoutList(itemOrder, MenuBarSectionName::hidden));
    run.desiredAlwaysHiddenSet = setOf(Classification::layoutList(itemOrder, MenuBarSectionName::alwaysHidden));
    std::set<std::string> planned = run.desiredVisibleSet;
    planned.insert(run.desiredHiddenSet.begin(), run.desiredHiddenSet.end());
    planned.insert(run.desiredAlwaysHiddenSet.begin(), run.desiredAlwaysHiddenSet.end());
    // The ledger gets the full plan together with the part of it that is actually present, so it
    // can tell which planned identifiers did not show up.
    dependencies_.staleIdentifiers.recordApply(planned, Classification::intersection(planned, live));

    const MenuBarItem* visibleControl = LayoutSolver::firstVisibleControlItem(run.items);
    return visibleControl ? std::optional(visibleControl->tag.tagIdentifier()) : std::nullopt;
}

// Finds places for live items that the profile does not mention, and rewrites the desired order
// and section map to include them.
void ProfileLayoutApply::placeUnestablishedItems(ApplyRunState& run,
                                                 const std::optional<std::string>& visibleControlIdentifier) {
    // Items held by a trigger are passed as exclusions, so this step does not give them a place of
    // its own.
    const std::set<std::string> held = dependencies_.identifiersUnderTriggerControl(run.liveFlatOrder, run.items);
    run.unestablishedUIDs = LayoutSolver::unmanagedUIDs(
        run.liveFlatOrder, {run.desiredFlatOrder.begin(), run.desiredFlatOrder.end()},
        {visibleControlIdentifier, run.hiddenControlIdentifier, run.alwaysHiddenControlIdentifier},
        LayoutSolver::unresolvedControlCenterUIDs(run.items), {held.begin(), held.end()});
    // With nothing to place, the desired order and section map stay exactly as the live reading
    // left them.
    if (run.unestablishedUIDs.empty()) return;

    // Retired identifiers are taken out of the saved order first, so placements are not worked out
    // from entries that no longer count.
    const SectionOrder savedOrder =
        dependencies_.staleIdentifiers.removingRetired(dependencies_.store.savedSectionOrder().get());
    const DesiredLayout desired(savedOrder, dependencies_.store.newItemsPlacement().get(), {}, {});
    const auto placements = LayoutSolver::unmanagedPlacements(run.unestablishedUIDs, desired.stringKeyedSectionOrder(),
                                                              desired.newItemsPlacement, setOf(run.liveFlatOrder));
    // This loop only writes the log; an identifier without a placement is logged as having none
    // and is still passed on to the resolver below.
    for (const std::string& identifier : run.unestablishedUIDs) {
        const auto found = placements.find(identifier);
        dependencies_.log.debug("Profile layout: planUnmanagedPlacement " + identifier + " -> " +
                                LayoutSolver::placementDescription(
                                    found == placements.end() ? std::nullopt : std::optional(found->second)));
    }
    LayoutSolver::TargetOrder target =
        LayoutSolver::resolveTargetOrder(placements, run.unestablishedUIDs, run.desiredFlatOrder, run.sectionByUID,
                                         savedOrder, controlIdentifiersOf(run, visibleControlIdentifier));
    // The resolver got the old values and returns complete replacements, so order and map have to
    // be taken over together to keep matching.
    run.desiredFlatOrder = std::move(target.flatOrder);
    run.sectionByUID = std::move(target.sectionByIdentifier);
    dependencies_.log.debug("Profile layout: " + std::to_string(run.unestablishedUIDs.size()) +
                            " unmanaged item(s) placed via planUnmanagedPlacement");
}

// Applies only when overflow is enabled, the app has started, and the active menu bar is on a
// notched main display. It then works out the free width and lets the planner choose which visible
// items must give way.
void ProfileLayoutApply::planNotchOverflowForProfileLayout(ApplyRunState& run,
                                                           const std::optional<std::string>& visibleControlIdentifier) {
    const bool overflowEnabled = dependencies_.isStarted() && dependencies_.advanced.enableMenuBarItemOverflow.get();
    const std::optional<Screen> screen = ScreenGeometry::screenWithActiveMenuBar();
    const DisplayID mainDisplay = dependencies_.platform.windowServer().mainDisplayID();
    const bool isNotched = screen && ScreenGeometry::hasNotch(*screen);
    // These two branches only explain in the log why overflow is skipped; the combined test
    // further down does the actual leaving.
    if (overflowEnabled && !screen) {
        dependencies_.log.debug(
            "Notch overflow: skipping — active menu bar display is unknown; overflow does not guess a screen, so "
            "the saved layout is honoured verbatim");
    } else if (overflowEnabled && isNotched && ScreenGeometry::displayID(*screen) != mainDisplay) {
        dependencies_.log.debug("Notch overflow: skipping — active notched display " +
                                std::to_string(ScreenGeometry::displayID(*screen)) +
                                " is a secondary (main display is " + std::to_string(mainDisplay) +
                                "); overflow only manages the main menu bar, so the saved layout is honoured verbatim");
    }
    const std::optional<Rect> notch = isNotched ? ScreenGeometry::frameOfNotch(*screen) : std::nullopt;
    // The order of the tests matters: a notch frame is present only when a screen is, so the
    // screen is not dereferenced without one.
    if (!overflowEnabled || !notch || ScreenGeometry::displayID(*screen) != mainDisplay) {
        // classifyProfileLayout reads these ejections to excuse items from the boundary check.
        // Left over from an earlier run, they would go on excusing items that should now be
        // visible.
        dependencies_.notchOverflowEjections.clear();
        return;
    }

    NotchOverflowBudget budget = NotchOverflowBudget::measure(run.items, *screen, dependencies_.spacing.offset, *notch);
    const std::vector<std::string> visibleUIDs = LayoutSolver::identifiers(run.hiddenControlIdentifier, run.desiredFlatOrder);
    std::unordered_map<std::string, double> widths;
    for (const std::string& identifier : visibleUIDs) {
        // An identifier without an eligible item gets no entry in the width map, rather than a
        // width of zero.
        if (const MenuBarItem* item = LayoutSolver::firstEligibleItem(identifier, run.items)) {
            widths.emplace(identifier, item->bounds.width());
        }
    }
    double chevronFootprint = 0;
    const MenuBarItem* chevron =
        visibleControlIdentifier ? LayoutSolver::firstItem(*visibleControlIdentifier, run.items) : nullptr;
    // The chevron takes up room only if it lies entirely between the notch's right edge and the
    // right boundary. With 300 points available and a chevron 24 wide, 276 remain; if it sits
    // elsewhere, the budget is unchanged.
    if (chevron && chevron->bounds.minX() >= notch->maxX() && chevron->bounds.maxX() <= budget.rightBoundary) {
        chevronFootprint = chevron->bounds.width();
        budget.availableWidth -= chevronFootprint;
    }
    dependencies_.log.debug("Notch overflow budget: " + budget.summary +
                            " visibleUIDs.count=" + std::to_string(visibleUIDs.size()) +
                            " chevronFootprint=" + doubleDescription(chevronFootprint));
    LayoutSolver::NotchEjectionPlan plan =
        LayoutSolver::planNotchEjection(run.desiredFlatOrder, run.unestablishedUIDs,
                                        controlIdentifiersOf(run, visibleControlIdentifier), run.sectionByUID, widths,
                                        budget.availableWidth);
    // Recorded before the test for an empty plan, so a run in which everything fits passes on an
    // empty set as well.
    dependencies_.notchOverflowEjections.recordPlannedEjections(setOf(plan.ejected));
    if (plan.ejected.empty()) return;
    dependencies_.log.info("Profile layout: notch overflow; " + std::to_string(plan.ejected.size()) +
                           " item(s) moved from visible to hidden");
    // Ejected items change place in the flat order and the section map only. The desired sets keep
    // listing them as visible, which is why classifyProfileLayout has to make an exception for
    // them.
    run.desiredFlatOrder = std::move(plan.flatOrder);
    run.sectionByUID = std::move(plan.sectionMap);
}

// Concerns saved-order runs whose layout has hidden items and whose always-hidden divider is
// known; other runs pass straight through. When it returns true, it has already settled the apply
// state, so the caller has nothing left to clean up.
bool ProfileLayoutApply::stopsForZeroWidthHiddenSection(ApplyRunState& run, const ControlItemPair& pair) {
    if (run.source != ApplySource::savedOrder || !pair.alwaysHidden ||
        Classification::layoutList(run.layout.itemOrder, MenuBarSectionName::hidden).empty()) {
        return false;
    }
    const Rect& hidden = pair.hidden.bounds;
    const Rect& alwaysHidden = pair.alwaysHidden->bounds;
    // A gap between the dividers means the hidden section has width. With the always-hidden
    // divider ending at 500 and the hidden one starting at 510 the run goes on; if both are at 500
    // there is no gap and the checks below follow.
    if (alwaysHidden.maxX() < hidden.minX()) return false;
    const std::vector<Rect> frames = LayoutSolver::itemFrames(run.items);
    const bool anyBetween = std::ranges::any_of(frames, [&](const Rect& frame) {
        return frame.minX() >= alwaysHidden.maxX() && frame.maxX() <= hidden.minX();
    });
    if (!anyBetween && !LayoutSolver::areItemsOnScreen(
                           frames, LayoutSolver::displayBoundsOfAllScreens(dependencies_.platform), hidden.minX())) {
        return false;
    }
    dependencies_.log.warning(ProfileLayoutLogTexts::zeroWidthHiddenSection(
        hidden.minX(), pair.hidden.windowID, alwaysHidden.maxX(), pair.alwaysHidden->windowID));
    checkParkedHiddenControlItem("applyProfileLayout", pair.hidden, run.items);
    dependencies_.profileApplyState.finishProfileApply(run.source, run.items);
    dependencies_.profileApplyState.endRestoringItemOrder();
    return true;
}

// Expects always-hidden, hidden and visible control items from left to right. If that order is
// broken, no item is moved; the run asks maintenance to put things right and ends.
Task<bool> ProfileLayoutApply::stopsForDividersOutOfOrder(ApplyRunState& run, const ControlItemPair& pair) {
    const ProfileApplyGeometry geometry = profileApplyGeometry(run.items, pair);
    const Rect& hidden = geometry.hiddenControlItemBounds;
    const auto& visible = geometry.visibleControlItemBounds;
    const auto& alwaysHidden = geometry.alwaysHiddenControlItemBounds;
    // Touching edges already count as wrong. With the visible control item spanning 800 to 824, a
    // hidden divider starting at 824 stops the run, and one starting at 780 does not. A control
    // item without a frame is left out of the comparison.
    if (!(visible && hidden.minX() >= visible->maxX()) && !(alwaysHidden && alwaysHidden->minX() >= hidden.maxX())) {
        co_return false;
    }
    const auto minXText = [](const std::optional<Rect>& frame) {
        return frame ? doubleDescription(frame->minX()) : std::string("unresolved");
    };
    dependencies_.log.warning(std::string("applyProfileLayout: skipping (") +
                              (run.source == ApplySource::profile ? "profile" : "savedOrder") +
                              "); section dividers are out of order (visibleCtrl.minX=" + minXText(visible) +
                              ", hidden.minX=" + doubleDescription(hidden.minX()) +
                              ", alwaysHiddenCtrl.minX=" + minXText(alwaysHidden) + ")");
    checkParkedHiddenControlItem("applyProfileLayout", pair.hidden, run.items);
    auto relocating = dependencies_.maintenance.relocateVellIconIfNeeded(pair.hidden, run.items);
    co_await std::move(relocating);
    // The relocation was awaited, so the run may have ended meanwhile. Throwing here keeps an
    // outdated run from marking the apply state as finished.
    run.apply.throwIfOver();
    dependencies_.profileApplyState.finishProfileApply(run.source, run.items);
    dependencies_.profileApplyState.endRestoringItemOrder();
    co_return true;
}

// Saves what endProfileLayoutBatch needs to undo and resets the counters. From here on, an ending
// must go through that method so the bulk-apply mark is cleared and the cursor shown again.
void ProfileLayoutApply::beginProfileLayoutBatch(ApplyRunState& run) {
    const std::optional<Event> event = dependencies_.platform.events().createEvent();
    // Without an event there is no known location, and restorePointerAfterBatch then shows the
    // cursor without moving it.
    run.savedPointerLocation = event ? std::optional(event->location()) : std::nullopt;
    // Marks the start of the span in which physical pointer input counts as made during the batch
    // and so prevents the pointer from being moved back.
    run.batchStart = ContinuousClock::now();
    run.pointerRestored = false;
    MouseHelpers::hideCursor(kBatchCursorWatchdog);
    dependencies_.profileApplyState.beginBulkApply();
    run.movesMade = 0;
    run.unenactedMoves = 0;
}

// Compares the current sections with the desired sets and stores two kinds of result: the items on
// the wrong side of the hidden divider, and the counts for mismatches between the concealed
// sections.
void ProfileLayoutApply::classifyProfileLayout(ApplyRunState& run, const ControlItemPair& pair) {
    const Classification::Sections current = currentProfileLayoutSections(run.items, pair);
    run.crossSectionMoves = Classification::crossSectionMoves(current, run.desiredHiddenSet, run.desiredAlwaysHiddenSet);
    run.totalSectionMismatch =
        Classification::totalSectionMismatch(current, run.desiredHiddenSet, run.desiredAlwaysHiddenSet);
    // Hidden and always-hidden are merged on both sides, as the hidden divider separates only
    // visible from concealed. An item in the wrong one of the two concealed sections is no
    // boundary offender.
    std::set<std::string> desiredConcealed = run.desiredHiddenSet;
    desiredConcealed.insert(run.desiredAlwaysHiddenSet.begin(), run.desiredAlwaysHiddenSet.end());
    std::set<std::string> currentConcealed = current.hidden;
    currentConcealed.insert(current.alwaysHidden.begin(), current.alwaysHidden.end());
    const std::set<std::string>& ejected = dependencies_.notchOverflowEjections.identifiers().get();
    const std::set<std::string> keptHiddenByNotch = Classification::intersection(current.hidden, ejected);
    run.crossToHidden = Classification::intersection(current.visible, desiredConcealed);
    // Suppose the layout wants a and b visible, both are now hidden, and b was ejected for the
    // notch. Then only a has to cross; without the exception b would be brought back to where it
    // does not fit.
    run.crossToVisible = Classification::difference(Classification::intersection(currentConcealed, run.desiredVisibleSet),
                                                    keptHiddenByNotch);
    run.hiddenBoundaryMismatch = static_cast<std::int64_t>(run.crossToHidden.size() + run.crossToVisible.size());
    // This count is used for the log message below and does not affect the mismatch.
    const std::size_t exempt = Classification::intersection(run.desiredVisibleSet, keptHiddenByNotch).size();
    std::set<std::string> controls;
    for (const MenuBarItem& item : run.items) {
        if (item.tag.isControlItem()) controls.insert(item.tag.tagIdentifier());
    }
    // Control items are taken out before counting, since a section holding nothing but a divider
    // would otherwise look occupied and the wrong way of fixing the boundary would be chosen.
    run.liveConcealed = static_cast<std::int64_t>(Classification::difference(currentConcealed, controls).size());
    run.liveVisible = static_cast<std::int64_t>(Classification::difference(current.visible, controls).size());
    run.moveHiddenDivider = run.liveVisible == 0 || run.liveConcealed == 0;

    dependencies_.log.debug("Profile layout Phase 1: ahCtrlUID=" + run.alwaysHiddenControlIdentifier.value_or("nil") +
                            ", crossSectionMoves=" + std::to_string(run.crossSectionMoves) +
                            ", totalSectionMismatch=" + std::to_string(run.totalSectionMismatch));
    dependencies_.log.debug(ProfileLayoutLogTexts::currentHidden(current.hidden));
    dependencies_.log.debug(ProfileLayoutLogTexts::currentAlwaysHidden(current.alwaysHidden));
    dependencies_.log.debug("Profile layout Phase 1: desiredHidden=" + sortedQuotedList(run.desiredHiddenSet));
    dependencies_.log.debug("Profile layout Phase 1: desiredAH=" + sortedQuotedList(run.desiredAlwaysHiddenSet));
    dependencies_.log.debug("Profile layout Phase 1: desiredVisible=" + sortedQuotedList(run.desiredVisibleSet));
    dependencies_.log.debug("Profile layout Phase 1: hiddenBoundaryMismatch=" +
                            std::to_string(run.hiddenBoundaryMismatch));
    if (exempt > 0) {
        dependencies_.log.debug(
            "Profile layout Phase 1: " + std::to_string(exempt) +
            " notch-overflow-ejected item(s) exempt from the H_ctrl boundary check (by-design divergence)");
    }
    dependencies_.log.debug("Profile layout Phase 1: liveConcealed=" + std::to_string(run.liveConcealed) +
                            ", liveVisible=" + std::to_string(run.liveVisible) +
                            ", moveHiddenDivider=" + (run.moveHiddenDivider ? "true" : "false"));
}

// Starts with the hidden divider if any item is on its wrong side. Otherwise, or if the task is
// cancelled, the decision passes to the always-hidden step.
Task<ProfileLayoutApply::ProfileLayoutStage> ProfileLayoutApply::chooseFirstProfileLayoutPhase(
    ApplyRunState& run, const MenuBarItem& hiddenControlItem) {
    if (run.hiddenBoundaryMismatch > 0 && !isTaskCancelled()) {
        dependencies_.log.debug("Profile layout: " + std::to_string(run.hiddenBoundaryMismatch) +
                                " item(s) on the wrong side of H_ctrl, moving " +
                                (run.moveHiddenDivider ? "H_ctrl to the boundary" : "them to H_ctrl"));
        // The items are read again so that the phase moves them from current positions; the
        // mismatch sets stay those of the classification.
        auto reading = readProfileLayoutItems(run);
        run.items = co_await std::move(reading);
        co_return ProfileLayoutStage::hiddenDivider;
    }
    // The parked-divider tracking is cleared only when the boundary is right and the divider is on
    // a display. A matching boundary with a divider off all displays leaves it as it was.
    if (run.hiddenBoundaryMismatch == 0 &&
        !LayoutSolver::isOffAllDisplays(hiddenControlItem.bounds,
                                        LayoutSolver::displayBoundsOfAllScreens(dependencies_.platform))) {
        dependencies_.maintenance.resetParkedHiddenDividerMismatch();
    }
    auto handing = handOverToAlwaysHiddenDivider(run);
    co_return co_await std::move(handing);
}

// Shared entry to the second divider phase, used after planning and after the hidden phase. It
// goes by the two counts last stored in the run, so these must be up to date when it is called.
Task<ProfileLayoutApply::ProfileLayoutStage> ProfileLayoutApply::handOverToAlwaysHiddenDivider(ApplyRunState& run) {
    // The phase is skipped when both counts are zero or when there is no always-hidden divider to
    // move; one non-zero count is enough to run it.
    if ((run.crossSectionMoves == 0 && run.totalSectionMismatch == 0) || !run.alwaysHiddenControlIdentifier) {
        co_return ProfileLayoutStage::sectionMoves;
    }
    dependencies_.log.debug("Profile layout: " + std::to_string(run.crossSectionMoves) +
                            " items would change hidden\u2194alwaysHidden, moving AH_ctrl instead");
    // The coming phase looks its dividers and anchor up in run.items, so the list is refreshed
    // just before.
    auto reading = readProfileLayoutItems(run);
    run.items = co_await std::move(reading);
    co_return ProfileLayoutStage::alwaysHiddenDivider;
}

Task<std::vector<MenuBarItem>> ProfileLayoutApply::readProfileLayoutItems(const ApplyRunState& run) {
    auto reading = dependencies_.readActiveSpaceItems();
    std::vector<MenuBarItem> items = co_await std::move(reading);
    // Throws before the list is returned, so a run that is over keeps its old items and its caller
    // goes no further.
    run.apply.throwIfOver();
    // Clones are removed here, in the one place all rereads pass through, so the phases do not
    // have to filter them out themselves.
    co_return LayoutSolver::withoutClones(std::move(items));
}

}  // namespace vell
