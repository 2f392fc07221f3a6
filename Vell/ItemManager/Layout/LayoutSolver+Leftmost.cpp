/*
 * Picks at most one item to relocate from those left of the hidden divider. Candidates are
 * filtered and sorted left to right first, so wherever a rule takes the first match it takes the
 * leftmost. The application's icon and the system items are settled before any hideable item is
 * considered. For those, the saved order is condensed once into identifiers and counts per
 * application, against which the candidates are tested in turn until one proves new. Nothing is
 * moved or recorded here: the result hands the item, or the reason for doing nothing, back to the
 * caller.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+Leftmost.h"

#include "Vell/ItemManager/Common/LayoutSolver+LeftOfHiddenDivider.h"

#include <algorithm>

namespace vell::LayoutSolver {

namespace {

// The system items that must stay visible, matched by owner and title; and the camera and microphone use of an
// owner that could not be named.
bool isSystemItem(const MenuBarItemTag& tag) {
    const auto& unhideable = MenuBarItemTag::unhideableTags();
    const bool isFixed = std::ranges::any_of(unhideable, [&](const MenuBarItemTag& fixed) {
        return fixed.namespace_ == tag.namespace_ && fixed.title == tag.title;
    });
    return isFixed || (tag.namespace_.kind() == MenuBarItemTag::Namespace::Kind::uuid && tag.title == "AudioVideoModule");
}

// Lets such a slot into the candidates even when its tag is not movable, so that planLeftmostMove
// can answer that an owner is still unresolved instead of overlooking the item.
bool isUnresolvedControlCenterSlot(const MenuBarItem& item) {
    return item.tag.isControlCenterGenericItem() && !item.sourcePID;
}

// The text before the first colon.
std::string namespaceOf(const std::string& identifier) { return identifier.substr(0, identifier.find(':')); }

// What the saved order says about the items it holds: their sections by identifier (and normalised identifier),
// and how many entries each application has.
struct SavedItems {
    explicit SavedItems(const SectionOrder& order) {
        for (const MenuBarSectionName section :
             {MenuBarSectionName::visible, MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden}) {
            const auto list = order.find(std::string(rawValue(section)));
            if (list == order.end()) continue;
            for (const std::string& identifier : list->second) {
                identifiers.insert(identifier);
                // Both spellings go into the set, so a live item is found whether its identifier
                // matches the saved text or the normalised form.
                identifiers.insert(MenuBarItemTag::normalizedIdentifier(identifier));
                // Counts entries, not distinct identifiers: "a:One" and "a:Two" give "a" a count
                // of 2, and so would "a:One" listed twice. An identifier without a colon counts
                // under its whole text.
                ++namespaceCounts[namespaceOf(identifier)];
            }
        }
    }

    // `key` is the tag's base identifier. The full and the normalised identifiers are tried as
    // well, and one match of the three is enough.
    bool holds(const MenuBarItem& item, const std::string& key) const {
        const std::string identifier = item.tag.tagIdentifier();
        return identifiers.contains(key) || identifiers.contains(identifier) ||
               identifiers.contains(MenuBarItemTag::normalizedIdentifier(identifier));
    }

    std::set<std::string> identifiers;
    std::map<std::string, int> namespaceCounts;
};

// An application with one item, in the saved order and in the bar alike, has nothing new to place.
bool isSoleItemOfItsApplication(const MenuBarItem& item, const SavedItems& saved,
                                const std::map<std::string, int>& liveNamespaceCounts) {
    const auto& owner = item.tag.namespace_;
    // Leaves before the string value is dereferenced below. Items of Control Center and of owners
    // that are not strings therefore never pass as sole items and must be recognised by the other
    // tests.
    if (owner.kind() != MenuBarItemTag::Namespace::Kind::string || owner == MenuBarItemTag::Namespace::controlCenter()) {
        return false;
    }
    const auto countIn = [&](const std::map<std::string, int>& counts) {
        const auto found = counts.find(*owner.stringValue());
        return found == counts.end() ? 0 : found->second;
    };
    // Both counts must be exactly 1. With 1 saved and 2 live, either live item may be the added
    // one; with 0 saved, the application is not in the saved order at all.
    return countIn(saved.namespaceCounts) == 1 && countIn(liveNamespaceCounts) == 1;
}

}  // namespace

void sortItemsLeftToRight(std::vector<MenuBarItem>& items) {
    std::ranges::stable_sort(items, [](const MenuBarItem& left, const MenuBarItem& right) {
        if (left.bounds.minX() != right.bounds.minX()) return left.bounds.minX() < right.bounds.minX();
        return left.tag.tagIdentifier() < right.tag.tagIdentifier();
    });
}

std::vector<MenuBarItem> leftmostCandidates(const std::vector<MenuBarItem>& items, const Rect& hiddenBounds) {
    std::vector<MenuBarItem> candidates;
    for (const MenuBarItem& item : items) {
        if (!liesLeftOfHiddenDivider(item, hiddenBounds)) continue;
        if (!item.tag.isMovable() && !isUnresolvedControlCenterSlot(item)) continue;
        if (item.tag.isControlItem() && item.tag != MenuBarItemTag::visibleControlItem()) continue;
        candidates.push_back(item);
    }
    sortItemsLeftToRight(candidates);
    return candidates;
}

LeftmostMove planLeftmostMove(const std::vector<MenuBarItem>& items, const LeftmostObservation& observation,
                              const SectionOrder& savedSectionOrder, const std::set<std::string>& knownIdentifiers,
                              const std::unordered_set<MenuBarItemTag>& previousHiddenTags,
                              const std::unordered_set<MenuBarItemTag>& previousAlwaysHiddenTags,
                              MenuBarSectionName targetSection) {
    using Reason = LeftmostMove::NoopReason;
    const std::vector<MenuBarItem> candidates = leftmostCandidates(items, observation.hiddenBounds);
    if (candidates.empty()) return {LeftmostMove::Noop{Reason::noLeftmostItems}};
    // A full pass of its own, so the icon wins even when a system item lies further left.
    for (const MenuBarItem& candidate : candidates) {
        if (candidate.tag == MenuBarItemTag::visibleControlItem()) return {LeftmostMove::VellIcon{candidate}};
    }
    for (const MenuBarItem& candidate : candidates) {
        if (isSystemItem(candidate.tag)) return {LeftmostMove::SystemItem{candidate}};
    }
    std::vector<MenuBarItem> hideable;
    std::ranges::copy_if(candidates, std::back_inserter(hideable), [](const MenuBarItem& candidate) {
        // Control Center slots with a known owner drop out here, while ownerless ones stay in and
        // trigger the wait below.
        const bool isResolvedSlot = candidate.tag.isControlCenterGenericItem() && candidate.sourcePID;
        return candidate.tag.canBeHidden() && !isResolvedSlot;
    });
    // One ownerless item holds up the whole decision, even if another candidate is resolved and
    // new, or the ownerless one is itself in the saved order.
    if (std::ranges::any_of(hideable, [](const MenuBarItem& candidate) { return !candidate.sourcePID; })) {
        return {LeftmostMove::Noop{Reason::unresolvedSourcePID}};
    }

    const SavedItems saved(savedSectionOrder);
    std::map<std::string, int> liveNamespaceCounts;
    // Counts the whole bar, not just the candidates, so a second item of the same application
    // right of the divider also rules out the sole-item shortcut.
    for (const MenuBarItem& item : items) ++liveNamespaceCounts[item.tag.namespace_.description()];
    std::set<WindowID> knownWindows(observation.previousWindowIDs.begin(), observation.previousWindowIDs.end());
    knownWindows.insert(observation.recentWindowIDs.begin(), observation.recentWindowIDs.end());

    for (const MenuBarItem& candidate : hideable) {
        const std::string key = candidate.tag.baseTagIdentifier();
        if (saved.holds(candidate, key) || isSoleItemOfItsApplication(candidate, saved, liveNamespaceCounts)) {
            continue;
        }
        const bool isExcluded = previousHiddenTags.contains(candidate.tag) ||
                                previousAlwaysHiddenTags.contains(candidate.tag);
        // The known identifiers decide only while no window is known.
        const bool isSeen = knownWindows.empty() ? knownIdentifiers.contains(key)
                                                 : knownWindows.contains(candidate.windowID);
        if (isExcluded || isSeen) continue;
        const auto section = observation.sectionByWindowID.find(candidate.windowID);
        // The first new candidate settles the answer. If it already sits in the target section,
        // new items further right are not examined in this call.
        if (section != observation.sectionByWindowID.end() && section->second == targetSection) {
            return {LeftmostMove::Noop{Reason::alreadyInTarget}};
        }
        return {LeftmostMove::NewHideableItem{candidate, key}};
    }
    return {LeftmostMove::Noop{Reason::noNewCandidate}};
}

}  // namespace vell::LayoutSolver
