/*
 * Derives the saved section order from the live bar, repairs it so that item groups stay together,
 * and sorts a section by name. The live identifiers of a section are merged with its saved list,
 * so entries of closed apps can keep their places. Items whose present place is only temporary, or
 * set by a trigger, are kept out of the live side. A changed order is stored in memory and on
 * disk, and where the bar has to follow, an apply, the active profile or a full pass is started.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/Observable.h"
#include "Vell/ItemGroups/MenuBarItemGroup.h"
#include "Vell/ItemGroups/MenuBarItemGroupPolicy.h"
#include "Vell/ItemManager/DisplayNameOrder.h"
#include "Vell/ItemManager/Layout/LayoutSolver+OrderHelpers.h"
#include "Vell/ItemManager/Moves/MenuBarItemMovePolicy.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Profiles/ActiveProfileLayout.h"

#include <algorithm>
#include <array>
#include <regex>

namespace vell {

namespace {

constexpr std::array kSections{MenuBarSectionName::visible, MenuBarSectionName::hidden,
                               MenuBarSectionName::alwaysHidden};

// Control Center's items count once their owner is known, and never as its generic "Item-N" windows.
bool countsUnderControlCenterRule(const MenuBarItem& item) {
    if (item.tag.namespace_ != MenuBarItemTag::Namespace::controlCenter()) return true;
    static const std::regex genericTitle("Item-[0-9]+");
    // The whole title has to match: "Item-3" is turned away, while "Item-3b" counts once its owner
    // is known.
    return item.sourcePID.has_value() && !std::regex_match(item.tag.title, genericTitle);
}

// The result points into the given order, so it must not be used after that order changes or goes
// away. A section without an entry yields a shared empty list.
const std::vector<std::string>& savedList(const SectionOrder& order, const std::string& key) {
    static const std::vector<std::string> none;
    const auto found = order.find(key);
    return found == order.end() ? none : found->second;
}

std::string countsPerSection(const SectionOrder& order) {
    std::string text;
    for (const auto& [key, identifiers] : order) {
        if (!text.empty()) text += ", ";
        text += key + "=" + std::to_string(identifiers.size());
    }
    return text;
}

}  // namespace

// What the saved order is built of in one operation, computed afresh each time.
struct MenuBarItemManager::SectionOrderInputs {
    // Items with a pending return or relocation: the section they are in now is not the one to
    // remember.
    std::set<std::string> awaitingReturn;
    std::set<std::string> triggerIdentifiers;
    std::unordered_set<std::string> liveBases;
    std::set<std::string> liveIdentifiers;
    // Base forms that belong to trigger-controlled items. They are never recorded as live bases,
    // even when another item shares the base.
    std::set<std::string> triggerBases;
    std::set<std::string> ejected;
    std::set<std::string> refused;

    // Such an item is somewhere other than its lasting place. Leaving it out of the live and
    // recorded sets makes the merge see it as absent, so its saved entry is not replaced by its
    // present position.
    bool isSetAside(const std::string& identifier) const {
        return awaitingReturn.contains(identifier) || ejected.contains(identifier) || refused.contains(identifier);
    }
    bool isCandidate(const MenuBarItem& item) const {
        return isSectionOrderCandidate(item, triggerIdentifiers, liveBases, liveIdentifiers) &&
               !isSetAside(item.tag.tagIdentifier());
    }
    // The identifiers and base forms of the live items that take their live places; building the order records
    // a base whatever Control Center's rule says, sorting only for items that count under it.
    std::pair<std::unordered_set<std::string>, std::unordered_set<std::string>> recorded(
        const std::vector<MenuBarItem>& items, bool baseNeedsControlCenterRule) const {
        std::unordered_set<std::string> identifiers;
        std::unordered_set<std::string> bases;
        for (const MenuBarItem& item : items) {
            if (!isCandidate(item)) continue;
            const bool counts = countsUnderControlCenterRule(item);
            if (counts) identifiers.insert(item.tag.tagIdentifier());
            const std::string base = item.tag.baseTagIdentifier();
            // For a Control Center item with no known owner, building the order passes false and
            // records the base but not the identifier. Sorting passes true and records neither.
            if ((counts || !baseNeedsControlCenterRule) && !triggerBases.contains(base)) bases.insert(base);
        }
        return {std::move(identifiers), std::move(bases)};
    }
    // Keeps the order of the items as given, which becomes the live part of the saved list.
    std::vector<std::string> liveList(const std::vector<MenuBarItem>& items) const {
        std::vector<std::string> identifiers;
        for (const MenuBarItem& item : items) {
            if (isCandidate(item) && countsUnderControlCenterRule(item)) identifiers.push_back(item.tag.tagIdentifier());
        }
        return identifiers;
    }
};

// The storeEjected flag decides whether the narrowed set of ejected items is written back to the
// manager. Building the order does so, while sorting only reads it.
MenuBarItemManager::SectionOrderInputs MenuBarItemManager::sectionOrderInputs(const ItemCache& cache,
                                                                              bool storeEjected) {
    SectionOrderInputs inputs;
    std::set<std::string> returning;
    for (const auto& [identifier, destination] : pendingReturnDestinations.get()) returning.insert(identifier);
    inputs.awaitingReturn =
        LayoutSolver::addingIdentifiers(std::move(returning), pendingRelocations.get(), waitForRelaunchPrefix);
    inputs.triggerIdentifiers = triggerControlledItemIdentifiers.get();
    inputs.triggerIdentifiers.insert(triggerLayoutRestorationItemIdentifiers.get().begin(),
                                     triggerLayoutRestorationItemIdentifiers.get().end());
    // Collected before the trigger loop below, which resolves each trigger identifier against
    // these live bases.
    for (const MenuBarItem& item : cache.managedItems()) {
        inputs.liveBases.insert(item.tag.baseTagIdentifier());
        inputs.liveIdentifiers.insert(item.tag.tagIdentifier());
    }
    for (const std::string& identifier : inputs.triggerIdentifiers) {
        if (auto base = MenuBarItemTag::baseIdentifier(identifier, inputs.liveBases)) {
            inputs.triggerBases.insert(std::move(*base));
        }
    }
    // An ejected item counts only while it is still in the hidden section. Once it has left, its
    // mark is dropped when the set is stored, and its new place is recorded like any other.
    for (const MenuBarItem& item : cache.items(MenuBarSectionName::hidden)) {
        const std::string identifier = item.tag.tagIdentifier();
        if (notchOverflowEjectedUIDs.get().contains(identifier)) inputs.ejected.insert(identifier);
    }
    if (storeEjected) notchOverflowEjectedUIDs.set(inputs.ejected);
    inputs.refused.merge(moves_->retainRecentMacOSRefusals());
    return inputs;
}

SectionOrder MenuBarItemManager::buildSectionOrder(const ItemCache& cache) {
    const SectionOrderInputs inputs = sectionOrderInputs(cache, true);
    // Taken over the whole bar and not per section. An item dragged from hidden to visible is then
    // known to be live when the hidden list is merged, so its old entry there is not taken for a
    // closed app's.
    const auto [recordedIdentifiers, recordedBases] = inputs.recorded(cache.managedItems(), false);
    SectionOrder order;
    for (const MenuBarSectionName section : kSections) {
        const std::string key(rawValue(section));
        auto merged = LayoutSolver::mergingAbsentSavedUIDs(inputs.liveList(cache.items(section)),
                                                           savedList(savedSectionOrder.get(), key), recordedBases,
                                                           recordedIdentifiers);
        // An empty section gets no key, so readers have to treat a missing key as an empty list.
        if (!merged.empty()) order.emplace(key, std::move(merged));
    }
    return order;
}

void MenuBarItemManager::saveSectionOrder() {
    const ItemCache cache = itemCache.get();
    const std::vector<MenuBarItem> managed = cache.managedItems();
    const auto unresolved = std::count_if(managed.begin(), managed.end(),
                                          [](const MenuBarItem& item) { return !item.sourcePID.has_value(); });
    // Skips the save when more than half of the items have no known owner. With 8 items, 4
    // unresolved give 8 > 8 and the order is saved, while 5 give 10 > 8 and it is not. With 3
    // items or fewer it is never skipped.
    if (managed.size() > 3 && static_cast<std::size_t>(unresolved) * 2 > managed.size()) {
        log_.info("saveSectionOrder: skipping, " + std::to_string(unresolved) + "/" + std::to_string(managed.size()) +
                  " items have unresolved sourcePIDs");
        // Notes that the order was neither saved nor found unchanged, so the decision is still
        // open.
        isSavedOrderDecisionPending = true;
        return;
    }
    // Groups are drawn together before the comparison, so an order that differs only by what the
    // repair undoes is not written again.
    SectionOrder order = applyingGroupContiguity(buildSectionOrder(cache));
    if (order == savedSectionOrder.get()) return;
    const SectionOrder previous = savedSectionOrder.get();
    storeSavedSectionOrder(order);
    log_.debug("Saved section order: " + countsPerSection(order));
    log_.info("Saved section order changed: " + describeSectionOrderChange(previous, order));
}

// Returns the order unchanged when there are no collaborators, no user groups, no known sections
// or nothing to repair.
SectionOrder MenuBarItemManager::applyingGroupContiguity(const SectionOrder& order) const {
    const Collaborators* const started = collaborators.get().get();
    if (!started) return order;
    std::vector<std::vector<std::string>> storedMembers;
    for (const MenuBarItemGroup& group : started->itemGroups.get().groups) {
        storedMembers.push_back(group.memberIdentifiers);
    }
    const auto membership = MenuBarItemGroupPolicy::userGroupMembership(storedMembers);
    if (membership.memberLists.empty()) return order;
    MenuBarItemGroupPolicy::SectionIdentifiers sections;
    for (const MenuBarSectionName section : kSections) {
        const auto found = order.find(std::string(rawValue(section)));
        if (found != order.end()) sections.emplace(section, found->second);
    }
    if (sections.empty()) return order;
    const std::set<MenuBarSectionName> everySection(kSections.begin(), kSections.end());
    const auto outcome = MenuBarItemGroupPolicy::repairSections(membership, sections, everySection);
    if (outcome.isNone()) return order;
    SectionOrder repaired = order;
    // Walks the sections that went in, not those that came out: one the repair left without
    // members has to become empty here, or its old list would stay and name the moved items twice.
    for (const auto& [section, identifiers] : sections) {
        const auto kept = outcome.sections.find(section);
        repaired[std::string(rawValue(section))] =
            kept == outcome.sections.end() ? std::vector<std::string>{} : kept->second;
    }
    return repaired;
}

Task<void> MenuBarItemManager::applyGroupOrderToLiveSections() {
    if (!collaborators.get()) co_return;
    SectionOrder grouped = applyingGroupContiguity(savedSectionOrder.get());
    if (grouped == savedSectionOrder.get()) co_return;
    // The full order is stored before trigger-controlled items are taken out, so they keep their
    // saved places; only the live apply below goes without them.
    storeSavedSectionOrder(grouped);
    std::unordered_set<std::string> liveBases;
    std::set<std::string> liveIdentifiers;
    for (const MenuBarItem& item : itemCache.get().managedItems()) {
        liveBases.insert(item.tag.baseTagIdentifier());
        liveIdentifiers.insert(item.tag.tagIdentifier());
    }
    const SectionOrder triggerFree =
        savedOrderRespectingTriggers(grouped, triggerControlledItemIdentifiers.get(), liveBases, liveIdentifiers);
    // Also true when no section is left at all, so an empty order starts no apply.
    const bool allTriggerControlled = std::all_of(triggerFree.begin(), triggerFree.end(),
                                                  [](const auto& entry) { return entry.second.empty(); });
    if (allTriggerControlled) {
        log_.debug("applyGroupOrderToLiveSections: skipping live apply, every entry is trigger-controlled");
        co_return;
    }
    std::map<std::string, std::string> itemSectionMap;
    for (const auto& [key, identifiers] : triggerFree) {
        // The first entry wins: an identifier listed in two sections keeps the one visited first.
        for (const std::string& identifier : identifiers) itemSectionMap.emplace(identifier, key);
    }
    log_.info("Applying updated group order to live sections");
    // The same trigger-free order serves as section order and item order. As a saved-order apply
    // it arms no profile state, and as one that is not automatic it skips the idle wait and the
    // automatic-arrangement setting.
    ProfileLayoutSpec layout{pinnedHiddenBundleIDs.get(), pinnedAlwaysHiddenBundleIDs.get(), triggerFree,
                         std::move(itemSectionMap), triggerFree};
    co_await applyProfileLayout(std::move(layout), ApplySource::savedOrder, false, false, false, nullptr);
}

// Returns the section's merged list, also when it was in order already. Null means there was
// nothing to sort or the active profile could not be updated.
std::optional<std::vector<std::string>> MenuBarItemManager::sortSection(MenuBarSectionName section) {
    const ItemCache cache = itemCache.get();
    const std::vector<MenuBarItem>& items = cache.items(section);
    if (items.empty()) return std::nullopt;
    const SectionOrderInputs inputs = sectionOrderInputs(cache, false);
    std::vector<MenuBarItem> sortable;
    std::copy_if(items.begin(), items.end(), std::back_inserter(sortable), [&](const MenuBarItem& item) {
        return inputs.isCandidate(item) && countsUnderControlCenterRule(item);
    });
    if (sortable.empty()) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> named;  // display name, identifier
    for (const MenuBarItem& item : sortable) named.emplace_back(item.displayName(reader_.workspace()), item.tag.tagIdentifier());
    // Stable, so items with the same name keep their order in the bar: Clock, Audio, Clock becomes
    // Audio followed by the two Clocks as they stood.
    std::stable_sort(named.begin(), named.end(), [](const auto& left, const auto& right) {
        return left.first != right.first && precedesCaseInsensitively(left.first, right.first);
    });
    std::vector<std::string> sorted;
    for (auto& [name, identifier] : named) sorted.push_back(std::move(identifier));

    // Again taken from the whole bar, so the merge does not bring back an entry for an item that
    // now lives in another section.
    const auto [recordedIdentifiers, recordedBases] = inputs.recorded(cache.managedItems(), true);
    const std::string key(rawValue(section));
    const SectionOrder previous = savedSectionOrder.get();
    std::vector<std::string> merged =
        LayoutSolver::mergingAbsentSavedUIDs(sorted, savedList(previous, key), recordedBases, recordedIdentifiers);
    if (merged.empty()) return std::nullopt;
    // Already sorted, so nothing is written and no pass is started.
    if (merged == savedList(previous, key)) return merged;
    SectionOrder updated = previous;
    updated[key] = merged;
    storeSavedSectionOrder(std::move(updated));
    log_.info("Sorted section " + key + " alphabetically: " + std::to_string(merged.size()) + " identifier(s) (" +
              std::to_string(sorted.size()) + " live + retained closed-app entries)");

    if (const Collaborators* const started = collaborators.get().get(); started && started->profiles.hasActiveProfile()) {
        ActiveProfileLayout& profiles = started->profiles;
        // An active profile holds a section order of its own and has to take the new list too
        // before it is applied again.
        if (profiles.updateActiveProfileSectionOrder(key, merged)) {
            profiles.reapplyActiveProfile(true);
            return merged;
        }
        // The sorted order is already stored by now, so the earlier one is written back to keep
        // the store and the profile from disagreeing.
        storeSavedSectionOrder(previous);
        log_.error("sortSection: profile update failed; rolled back savedSectionOrder");
        return std::nullopt;
    }
    // Set before the pass starts, so that the apply it leads to finds the request.
    enforceConcealedSectionOrderOnNextSavedApply.set(true);
    startFullPass();
    return merged;
}

void MenuBarItemManager::storeSavedSectionOrder(SectionOrder order) {
    // The save takes no order as an argument, so the field has to hold the new one first.
    savedSectionOrder.set(std::move(order));
    layout_->saveSavedSectionOrder();
}

}  // namespace vell
