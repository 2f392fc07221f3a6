/*
 * Finds items of the active profile that came back under a new window in the wrong section and
 * takes them off the sorted set. A cache pass hands in its items, the window IDs of the pass
 * before and the dividers; each item is then compared with the section the profile's item order
 * gives it. Nothing is moved here: an identifier missing from the sorted set is what
 * detectProfileResortArrivals later picks up.
 */
#include "Vell/ItemManager/Layout/ProfileApplyState.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/ItemManager/Common/ListText.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vell {

namespace {

// What decides whether a sorted item of the active profile came back in the wrong place, taken once per pass.
struct RelaunchedProfileItemCheck {
    std::set<WindowID> previousWindowIDs;
    std::map<std::string, std::string> expectedSections;
    // A reference to the state's own set, so a check must not outlive the call that builds it.
    const std::set<std::string>& profileItemIdentifiers;
    double hiddenMinX = 0;
    double hiddenMaxX = 0;
    std::optional<Rect> alwaysHiddenBounds;

    bool isRelaunchedProfileItemOutOfPlace(const MenuBarItem& item) const {
        // A window ID known from the previous pass means the item did not relaunch, so its
        // position is not judged, even if it is in the wrong section.
        if (item.tag.isControlItem() || previousWindowIDs.contains(item.windowID)) return false;
        const std::string identifier = item.tag.tagIdentifier();
        if (!profileItemIdentifiers.contains(identifier)) return false;
        const auto expected = expectedSections.find(identifier);
        if (expected == expectedSections.end()) return true;
        const auto section = ProfileApplyState::sectionKey(item, hiddenMinX, hiddenMaxX, alwaysHiddenBounds);
        // An item that straddles a divider has no section and counts as out of place.
        return !section || rawValue(*section) != expected->second;
    }
};

// Each identifier the profile's item order lists, with the section it is listed under.
std::map<std::string, std::string> expectedSections(const ProfileLayoutSpec& layout) {
    std::map<std::string, std::string> sections;
    for (const auto& [section, identifiers] : layout.itemOrder) {
        // An identifier listed under two sections keeps the one iterated last.
        for (const std::string& identifier : identifiers) sections[identifier] = section;
    }
    return sections;
}

}  // namespace

std::optional<MenuBarSectionName> ProfileApplyState::sectionKey(const MenuBarItem& item, double hiddenMinX,
                                                                double hiddenMaxX,
                                                                const std::optional<Rect>& alwaysHiddenBounds) {
    // With the hidden divider at 500 to 510 and the always-hidden one at 300 to 310, an item at
    // 520 to 540 is visible, 310 to 330 hidden, 280 to 300 always hidden, and 305 to 325 or 495 to
    // 515 none.
    if (item.bounds.minX() >= hiddenMaxX) return MenuBarSectionName::visible;
    if (alwaysHiddenBounds) {
        if (item.bounds.maxX() <= alwaysHiddenBounds->minX()) return MenuBarSectionName::alwaysHidden;
        // Must come before the hidden test, which looks only at the right edge and would take an
        // item lying across the always-hidden divider as hidden.
        if (item.bounds.minX() < alwaysHiddenBounds->maxX()) return std::nullopt;
    }
    if (item.bounds.maxX() <= hiddenMinX) return MenuBarSectionName::hidden;
    return std::nullopt;
}

void ProfileApplyState::markRelaunchedProfileItemsUnsorted(std::span<const MenuBarItem> items,
                                                           std::span<const WindowID> previousWindowIDs,
                                                           const ControlItemPair& controlItems) {
    requireMainActor();
    // Without previous window IDs every item would look relaunched.
    if (!activeProfileLayout_ || activeProfileItemIdentifiers_.empty() || previousWindowIDs.empty()) return;
    std::optional<Rect> alwaysHiddenBounds;
    if (controlItems.alwaysHidden) alwaysHiddenBounds = controlItems.alwaysHidden->bounds;
    const RelaunchedProfileItemCheck check{
        .previousWindowIDs = {previousWindowIDs.begin(), previousWindowIDs.end()},
        .expectedSections = expectedSections(*activeProfileLayout_),
        .profileItemIdentifiers = activeProfileItemIdentifiers_,
        .hiddenMinX = controlItems.hidden.bounds.minX(),
        .hiddenMaxX = controlItems.hidden.bounds.maxX(),
        .alwaysHiddenBounds = alwaysHiddenBounds,
    };
    std::set<std::string> relaunched;
    for (const MenuBarItem& item : items) {
        if (!check.isRelaunchedProfileItemOutOfPlace(item)) continue;
        const std::string identifier = item.tag.tagIdentifier();
        // Items not yet sorted are left out, as they already count as arrivals.
        if (profileSortedItemIdentifiers_.contains(identifier)) relaunched.insert(identifier);
    }
    if (relaunched.empty()) return;
    log_.info("Profile re-sort: detected " + std::to_string(relaunched.size()) +
              " relaunched profile item(s) with fresh windowID at wrong section: " +
              quotedList({relaunched.begin(), relaunched.end()}));
    for (const std::string& identifier : relaunched) profileSortedItemIdentifiers_.erase(identifier);
}

}  // namespace vell
