/*
 * Schedules a profile re-sort when a reading holds items that the active profile names but that
 * are not in the sorted set. The arrivals are worked out by a static function from its arguments
 * alone, and the detecting method supplies the state's sets. Detection does not mark anything as
 * sorted, so an arrival passed over now is found again in a later reading.
 */
#include "Vell/ItemManager/Layout/ProfileApplyState.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/ItemManager/Common/ListText.h"
#include "Vell/ItemManager/Layout/ProfileResort.h"
#include "Vell/ItemManager/Layout/SectionOrderCandidates.h"

#include <algorithm>

namespace vell {

namespace {

bool isOwnSpacerTag(const MenuBarItemTag& tag) {
    return tag.namespace_ == MenuBarItemTag::Namespace::ownApp() && tag.title.starts_with("Vell.Spacer.");
}

bool isControlItemOrForeignSpacer(const MenuBarItemTag& tag) {
    const auto& controls = MenuBarItemTag::controlItemTags();
    // Only namespace and title are compared, not the rest of the tag.
    const bool isControl = std::ranges::any_of(controls, [&](const MenuBarItemTag& control) {
        return control.namespace_ == tag.namespace_ && control.title == tag.title;
    });
    return isControl || tag.title.find(".Spacer.") != std::string::npos;
}

}  // namespace

std::set<std::string> ProfileApplyState::profileResortArrivals(std::span<const MenuBarItem> items,
                                                               const std::set<std::string>& activeIdentifiers,
                                                               const std::set<std::string>& sortedIdentifiers) {
    std::set<std::string> arrivals;
    for (const MenuBarItem& item : items) {
        // The own-spacer test has to come first: a title such as "Vell.Spacer.1" also contains
        // ".Spacer." and would be dropped as a foreign spacer.
        if (!isOwnSpacerTag(item.tag) && isControlItemOrForeignSpacer(item.tag)) continue;
        if (!item.sourcePID || isSystemItemOutsideControlCenter(item.tag)) continue;
        std::string identifier = item.tag.tagIdentifier();
        if (activeIdentifiers.contains(identifier) && !sortedIdentifiers.contains(identifier)) {
            arrivals.insert(std::move(identifier));
        }
    }
    return arrivals;
}

void ProfileApplyState::detectProfileResortArrivals(std::span<const MenuBarItem> items) {
    requireMainActor();
    // A running apply replaces the sorted set when it finishes, so arrivals are not judged against
    // the old one.
    if (resort_.isPending() || isApplyingProfileLayout_) return;
    const std::set<std::string> arrivals =
        profileResortArrivals(items, activeProfileItemIdentifiers_, profileSortedItemIdentifiers_);
    if (arrivals.empty()) return;
    // Counted for the log only; profileResortArrivals has already skipped these items, and the
    // count includes ones the profile does not name.
    const auto unresolved = std::ranges::count_if(
        items, [](const MenuBarItem& item) { return !item.tag.isControlItem() && !item.sourcePID; });
    if (unresolved > 0) {
        log_.debug("Profile re-sort: ignoring " + std::to_string(unresolved) +
                   " item(s) with an unresolved sourcePID when detecting arrivals");
    }
    log_.info("Profile re-sort: detected " + std::to_string(arrivals.size()) + " late-arriving profile item(s): " +
              quotedList({arrivals.begin(), arrivals.end()}));
    resort_.schedule();
}

}  // namespace vell
