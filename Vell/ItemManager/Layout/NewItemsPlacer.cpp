/*
 * Turns the stored new-items placement into a section and an insertion index, and rewrites that
 * placement from the layout bar's badge or from a profile. The queries read the layout store on
 * each call and keep no copy, so a change shows at the next call. Both ways of changing it end in
 * changeNewItemsPlacement, which sets, saves and logs. The always-hidden query affects queries and
 * changes alike: while it is unset or answers false, that section is replaced by the hidden one.
 */
#include "Vell/ItemManager/Layout/NewItemsPlacer.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"
#include "Vell/ItemManager/Layout/NewItemsPlacementCoding.h"

#include <algorithm>

namespace vell {

namespace {

using Relation = NewItemsPlacement::Relation;

MenuBarSectionName placementSection(const NewItemsPlacement& placement) {
    return menuBarSectionName(placement.sectionKey).value_or(MenuBarSectionName::hidden);
}

std::optional<std::size_t> indexOf(const std::vector<std::string>& items, const std::string& identifier) {
    const auto found = std::ranges::find(items, identifier);
    if (found == items.end()) return std::nullopt;
    return static_cast<std::size_t>(found - items.begin());
}

// The index beside the nearest neighbour of the anchor at `anchorPosition` in the profile's order that `items`
// holds: right after one before it, or right before one after it, the preferred side first.
std::optional<std::size_t> indexBesideProfileNeighbour(const std::vector<std::string>& profileOrder,
                                                       std::size_t anchorPosition, Relation relation,
                                                       const std::vector<std::string>& items) {
    const auto afterEarlier = [&]() -> std::optional<std::size_t> {
        // The decrement sits in the condition because the index is unsigned: the walk starts at
        // the item just before the anchor and ends after position 0, and an anchor at position 0
        // gives no pass at all.
        for (std::size_t position = anchorPosition; position-- > 0;) {
            if (const auto index = indexOf(items, profileOrder[position])) return *index + 1;
        }
        return std::nullopt;
    };
    const auto beforeLater = [&]() -> std::optional<std::size_t> {
        for (std::size_t position = anchorPosition + 1; position < profileOrder.size(); ++position) {
            if (const auto index = indexOf(items, profileOrder[position])) return *index;
        }
        return std::nullopt;
    };
    // With profile order A, B, C, D, anchor C and items A, D, the left relation skips the absent
    // B, finds A at 0 and returns 1; the right relation finds D at 1 and also returns 1. The two
    // differ only when the items stand in another order: for D, A they give 2 and 0.
    if (relation == Relation::leftOfAnchor) {
        if (const auto index = afterEarlier()) return index;
        return beforeLater();
    }
    if (const auto index = beforeLater()) return index;
    return afterEarlier();
}

// The application's own spacers, and items that are neither its control items nor another's spacer.
bool canAnchorHiddenSectionStart(const MenuBarItem& item) {
    if (item.tag.instanceIndex != 0) return false;
    // Tested before the general rule below, which turns away titles containing ".Spacer." and
    // would refuse the application's own spacers too.
    if (item.tag.namespace_ == MenuBarItemTag::Namespace::ownApp() && item.tag.title.starts_with("Vell.Spacer.")) {
        return true;
    }
    const auto& controlItems = MenuBarItemTag::controlItemTags();
    const bool isControlItem = std::ranges::any_of(controlItems, [&](const MenuBarItemTag& tag) {
        return tag.namespace_ == item.tag.namespace_ && tag.title == item.tag.title;
    });
    return !isControlItem && item.tag.title.find(".Spacer.") == std::string::npos;
}

}  // namespace

NewItemsPlacer::NewItemsPlacer(Dependencies dependencies)
    : store_(dependencies.store),
      log_(std::move(dependencies.log)),
      bridging_(dependencies.bridging),
      itemCache_(dependencies.itemCache),
      activeProfileLayout_(std::move(dependencies.activeProfileLayout)),
      isTemporarilyShown_(std::move(dependencies.isTemporarilyShown)),
      isStarted_(std::move(dependencies.isStarted)) {}

void NewItemsPlacer::setAlwaysHiddenSectionEnabledQuery(std::function<bool()> isEnabled) {
    requireMainActor();
    isAlwaysHiddenSectionEnabled_ = std::move(isEnabled);
}

bool NewItemsPlacer::isAlwaysHiddenSectionEnabled() const {
    requireMainActor();
    // The query is tested before the call because calling an empty std::function throws.
    return isAlwaysHiddenSectionEnabled_ && isAlwaysHiddenSectionEnabled_();
}

MenuBarSectionName NewItemsPlacer::newItemsSection() const {
    requireMainActor();
    const MenuBarSectionName section = placementSection(store_.newItemsPlacement().get());
    if (section == MenuBarSectionName::alwaysHidden && !isAlwaysHiddenSectionEnabled()) {
        return MenuBarSectionName::hidden;
    }
    return section;
}

std::optional<std::size_t> NewItemsPlacer::newItemsInsertionIndex(MenuBarSectionName section,
                                                                  const std::vector<std::string>& items) const {
    requireMainActor();
    if (section != newItemsSection()) return std::nullopt;
    const NewItemsPlacement& placement = store_.newItemsPlacement().get();
    // Compares the stored key itself, not the section it is read as. A placement in the disabled
    // always-hidden section, or one with an unknown key, is read as hidden but does not count as
    // anchored there, so it gets the section's default end.
    const bool isAnchoredHere = placement.sectionKey == rawValue(section) && placement.anchorIdentifier &&
                                placement.relation != Relation::sectionDefault;
    if (isAnchoredHere) {
        if (const auto anchor = indexOf(items, *placement.anchorIdentifier)) {
            // An insertion index counts the gap before an item: with items A, B, C and anchor B,
            // left gives 1 and right gives 2, which may equal the size when the anchor is last.
            return placement.relation == Relation::leftOfAnchor ? *anchor : *anchor + 1;
        }
        // The anchor is not among the items, for example because its application is not running.
        // The profile's order for this section still tells which items stood around it, provided
        // the profile lists the anchor there.
        const auto& profileLayout = activeProfileLayout_();
        if (profileLayout && !profileLayout->itemOrder.empty()) {
            const auto profileOrder = profileLayout->itemOrder.find(std::string(rawValue(section)));
            if (profileOrder != profileLayout->itemOrder.end()) {
                if (const auto anchorPosition = indexOf(profileOrder->second, *placement.anchorIdentifier)) {
                    const auto index = indexBesideProfileNeighbour(profileOrder->second, *anchorPosition,
                                                                   placement.relation, items);
                    if (index) return index;
                }
            }
        }
    }
    switch (section) {
        case MenuBarSectionName::visible: return 0;
        case MenuBarSectionName::alwaysHidden: return items.size();
        // Index 0 is the end next to the always-hidden divider, and the size is the end next to
        // the hidden divider. The choice follows the enabled setting alone, while
        // newItemsDestination also asks whether the owner has started and the divider is present.
        case MenuBarSectionName::hidden: return isAlwaysHiddenSectionEnabled() ? 0 : items.size();
    }
    return std::nullopt;
}

void NewItemsPlacer::updateNewItemsPlacement(MenuBarSectionName section,
                                             const std::vector<LayoutBarArrangedView>& arrangedViews) {
    requireMainActor();
    const MenuBarSectionName target =
        section == MenuBarSectionName::alwaysHidden && !isAlwaysHiddenSectionEnabled() ? MenuBarSectionName::hidden
                                                                                        : section;
    // This default is what gets stored when the views hold no badge, or a badge with no item
    // beside it.
    NewItemsPlacement placement{std::string(rawValue(target)), std::nullopt, Relation::sectionDefault};
    const auto badge = std::ranges::find_if(arrangedViews, &LayoutBarArrangedView::isNewItemsBadge);
    if (badge != arrangedViews.end()) {
        const auto isItem = [](const LayoutBarArrangedView& view) { return !view.isNewItemsBadge(); };
        const auto following = std::find_if(std::next(badge), arrangedViews.end(), isItem);
        // A reverse iterator made from the badge refers to the view just before it, so this search
        // runs leftwards from there and is empty when the badge comes first.
        const auto preceding = std::find_if(std::make_reverse_iterator(badge), arrangedViews.rend(), isItem);
        // The item after the badge wins over the one before it: A, badge, B gives left of B, while
        // A, badge gives right of A.
        if (following != arrangedViews.end()) {
            placement = {placement.sectionKey, following->itemIdentifier, Relation::leftOfAnchor};
        } else if (preceding != arrangedViews.rend()) {
            placement = {placement.sectionKey, preceding->itemIdentifier, Relation::rightOfAnchor};
        }
    }
    changeNewItemsPlacement(std::move(placement), "Updated new item destination to ");
}

void NewItemsPlacer::applyProfileNewItemsPlacement(const NewItemsPlacement& placement) {
    requireMainActor();
    const MenuBarSectionName section = placementSection(placement);
    // Writing the section's own raw value replaces an unknown key with the hidden one, so that the
    // key comparison in newItemsInsertionIndex can match and the profile's anchor takes effect.
    NewItemsPlacement applied{std::string(rawValue(section)), placement.anchorIdentifier, placement.relation};
    if (section == MenuBarSectionName::alwaysHidden && !isAlwaysHiddenSectionEnabled()) {
        // The profile's own anchor is dropped here, since it was chosen for the always-hidden
        // section. The first suitable item of the cached hidden section stands in for it, and new
        // items go to its left; with no such item the placement names the section only.
        const auto& hiddenItems = itemCache_.get().items(MenuBarSectionName::hidden);
        const auto anchor = std::ranges::find_if(hiddenItems, canAnchorHiddenSectionStart);
        applied = anchor == hiddenItems.end()
                      ? NewItemsPlacement{std::string(rawValue(MenuBarSectionName::hidden)), std::nullopt,
                                          Relation::sectionDefault}
                      : NewItemsPlacement{std::string(rawValue(MenuBarSectionName::hidden)),
                                          anchor->tag.tagIdentifier(), Relation::leftOfAnchor};
    }
    changeNewItemsPlacement(std::move(applied), "Applied profile new item destination to ");
}

void NewItemsPlacer::changeNewItemsPlacement(NewItemsPlacement placement, std::string_view logPrefix) {
    // An unchanged placement is neither set nor saved, so repeated updates from the layout bar
    // cost no write.
    if (placement == store_.newItemsPlacement().get()) return;
    // Built before the placement is moved into the store, as it could not be read reliably
    // afterwards.
    const std::string description = std::string(logPrefix) + std::string(logString(placementSection(placement))) +
                                    " at relation " + std::string(rawValue(placement.relation));
    store_.newItemsPlacement().set(std::move(placement));
    store_.saveNewItemsPlacement();
    log_.debug(description);
}

}  // namespace vell
