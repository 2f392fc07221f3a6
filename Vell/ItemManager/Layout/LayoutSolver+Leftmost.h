#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Vell/ItemManager/Layout/SectionOrder.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

namespace vell::LayoutSolver {

// What the caller saw of the bar: the hidden divider's frame, the section it puts each item window in, and the
// item windows it already knew (those of its previous reading, and of its recent readings).
struct LeftmostObservation {
    Rect hiddenBounds;
    std::map<WindowID, MenuBarSectionName> sectionByWindowID;
    std::vector<WindowID> previousWindowIDs;
    std::set<WindowID> recentWindowIDs;
};

// What to do about the items left of the hidden divider: bring back the application's own icon or a system
// item that must stay visible, move one new hideable item to the new-items section, or nothing, and why.
struct LeftmostMove {
    enum class NoopReason { noLeftmostItems, unresolvedSourcePID, noNewCandidate, alreadyInTarget };
    struct VellIcon {
        MenuBarItem item;
        bool operator==(const VellIcon&) const = default;
    };
    struct SystemItem {
        MenuBarItem item;
        bool operator==(const SystemItem&) const = default;
    };
    // `identifierToMark` is what the caller records as known: namespace, a colon and the title, no index.
    struct NewHideableItem {
        MenuBarItem item;
        std::string identifierToMark;
        bool operator==(const NewHideableItem&) const = default;
    };
    struct Noop {
        NoopReason reason;
        bool operator==(const Noop&) const = default;
    };

    std::variant<VellIcon, SystemItem, NewHideableItem, Noop> decision;
    bool operator==(const LeftmostMove&) const = default;
};

// Sorts by left edge, equal edges by tag identifier; stable.
void sortItemsLeftToRight(std::vector<MenuBarItem>& items);

// The items wholly left of the hidden divider that may be relocated, left to right: movable ones (and Control
// Center's numbered slots whose owner is not known yet), of the control items only the application's own icon.
std::vector<MenuBarItem> leftmostCandidates(const std::vector<MenuBarItem>& items, const Rect& hiddenBounds);

// Decides, first rule that applies: nothing left of the divider; the application's icon; a system item that
// cannot be hidden; wait while a hideable candidate has no known owner; the first hideable candidate that is
// neither in the saved order, the only item of its application in both the saved order and the bar, excluded,
// nor already seen (by window while any window is known, else by known identifier); wait when none is new; leave
// it when it already sits in `targetSection`; else move it there.
LeftmostMove planLeftmostMove(const std::vector<MenuBarItem>& items, const LeftmostObservation& observation,
                              const SectionOrder& savedSectionOrder, const std::set<std::string>& knownIdentifiers,
                              const std::unordered_set<MenuBarItemTag>& previousHiddenTags,
                              const std::unordered_set<MenuBarItemTag>& previousAlwaysHiddenTags,
                              MenuBarSectionName targetSection);

}  // namespace vell::LayoutSolver
