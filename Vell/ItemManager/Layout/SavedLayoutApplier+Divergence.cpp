/*
 * Works out whether the items present stand in other sections than the saved order gives them, and
 * whether triggers currently control an identifier. The applier asks the first question to find a
 * reason for an apply, and the second again after a clean apply to choose which restoration
 * shields may go. Nothing here moves an item or records a sighting; requiring a divergence to be
 * seen twice is left to the caller.
 */
#include "Vell/ItemManager/Layout/SavedLayoutApplier.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Placements.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"
#include "Vell/ItemManager/Layout/NotchOverflowEjections.h"
#include "Vell/ItemManager/Layout/SavedLayoutDivergence.h"
#include "Vell/ItemManager/Layout/TriggerMatching.h"
#include "Vell/Settings/AdvancedSettings.h"

namespace vell {

namespace {

// An item the saved order speaks for: neither a divider nor fixed in place, and no generic Control Center slot.
bool isSavedLayoutManaged(const MenuBarItem& item) {
    return !item.tag.isControlItem() && item.tag.canBeHidden() && !item.isResolvedControlCenterGenericItem() &&
           item.isMovableWithResolvedSource();
}

}  // namespace

bool SavedLayoutApplier::isTriggerControlled(const std::string& identifier,
                                             const std::unordered_set<std::string>& presentBaseIdentifiers,
                                             const std::set<std::string>& presentIdentifiers) const {
    // One match is enough. Both sets of present identifiers must describe a whole reading of the
    // bar, so callers fill them completely before they ask about the first item.
    return !triggerMatches(identifier, dependencies_.triggerControlledItemIdentifiers(), presentBaseIdentifiers,
                           presentIdentifiers)
                .empty();
}

bool SavedLayoutApplier::mayClearRestorationShield(const std::string& identifier, const SectionOrder& appliedOrder,
                                                   const std::unordered_set<std::string>& presentBaseIdentifiers,
                                                   const std::set<std::string>& presentIdentifiers) const {
    // Both conditions are needed: an identifier the applied order does not place was not put back
    // by it, and one under a trigger is not the saved order's to settle. Either way the shield
    // stays.
    return LayoutSolver::savedPosition(identifier, appliedOrder) &&
           !isTriggerControlled(identifier, presentBaseIdentifiers, presentIdentifiers);
}

bool SavedLayoutApplier::savedLayoutDiverges(std::span<const MenuBarItem> items,
                                             const ControlItemPair& controlItems) const {
    requireMainActor();
    std::optional<Screen> screen = ScreenGeometry::screenWithActiveMenuBar();
    if (!screen) screen = dependencies_.platform.screens().mainScreen();
    // Overflow ejections matter only when the applier is started, the setting is on and the screen
    // has an area beside a notch. This flag decides nothing but whether they are read below.
    const bool isNotchAware = dependencies_.isStarted() && dependencies_.advanced.enableMenuBarItemOverflow.get() &&
                              screen && screen->auxiliaryTopLeftArea;

    std::unordered_set<std::string> presentBases;
    std::set<std::string> presentIdentifiers;
    // This pass covers items the saved order does not manage too, and has to finish before the
    // next one, because trigger matching looks at everything present.
    for (const MenuBarItem& item : items) {
        presentBases.insert(item.tag.baseTagIdentifier());
        presentIdentifiers.insert(item.tag.tagIdentifier());
    }
    // With no trigger-controlled identifiers the matching is skipped for the whole loop.
    const bool anyTriggerControlled = !dependencies_.triggerControlledItemIdentifiers().empty();
    std::vector<DivergenceCandidate> candidates;
    for (const MenuBarItem& item : items) {
        if (!isSavedLayoutManaged(item)) continue;
        const std::string identifier = item.tag.tagIdentifier();
        if (anyTriggerControlled && isTriggerControlled(identifier, presentBases, presentIdentifiers)) continue;
        candidates.push_back({identifier, identifier, item.bounds});
    }
    const std::set<std::string> temporarilyShown = dependencies_.temporarilyShownIdentifiers();
    const std::optional<Rect> alwaysHiddenBounds =
        controlItems.alwaysHidden ? std::optional<Rect>(controlItems.alwaysHidden->bounds) : std::nullopt;
    // When notch handling is off the set stays empty, so ejections still on record have no say in
    // the result.
    const std::set<std::string> ejected =
        isNotchAware ? dependencies_.notchOverflowEjections.identifiers().get() : std::set<std::string>();
    // The saved order is read from the store at this moment, so a change to it since the last
    // sighting is taken into account.
    return sectionDivergence(candidates, savedSectionsByIdentifier(dependencies_.store.savedSectionOrder().get()),
                             alwaysHiddenBounds, ejected, temporarilyShown, controlItems.hidden.bounds);
}

}  // namespace vell
