/*
 * Derives the saved section order from the live item cache, from item groups or from an
 * alphabetical sort, and writes it to the layout store. Each derivation first sets aside items
 * whose present place should not be recorded, then merges the live list with the saved one. A
 * changed group order or sort is also sent on to the live bar, through a layout apply, the active
 * profile or a full pass. The public steps run on the main actor and share the store's saved order
 * as their state.
 */
#include "Vell/ItemManager/Layout/SectionOrderKeeper.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Observable.h"
#include "Vell/ItemGroups/MenuBarItemGroup.h"
#include "Vell/ItemGroups/MenuBarItemGroupPolicy.h"
#include "Vell/ItemManager/Common/DisplayNameOrder.h"
#include "Vell/ItemManager/Layout/ActiveProfileLayout.h"
#include "Vell/ItemManager/Layout/LayoutSolver+OrderHelpers.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"
#include "Vell/ItemManager/Layout/NotchOverflowEjections.h"
#include "Vell/ItemManager/Layout/PendingRelocationValue.h"
#include "Vell/ItemManager/Layout/SectionOrderCandidates.h"
#include "Vell/ItemManager/Layout/SectionOrderChange.h"
#include "Vell/ItemManager/Layout/TriggerMatching.h"
#include "Vell/ItemManager/Moves/MenuBarItemMovePolicy.h"
#include "Vell/ItemManager/Moves/MoveEngine.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <algorithm>
#include <array>
#include <regex>
#include <tuple>
#include <unordered_set>

namespace vell {

namespace {

constexpr std::array kSections{MenuBarSectionName::visible, MenuBarSectionName::hidden,
                               MenuBarSectionName::alwaysHidden};

// Control Center's items count once their owner is known, and never as its generic "Item-N" windows.
bool countsUnderControlCenterRule(const MenuBarItem& item) {
    if (item.tag.namespace_ != MenuBarItemTag::Namespace::controlCenter()) return true;
    static const std::regex genericTitle("Item-[0-9]+");
    // The whole title has to match: "Item-3" is left out, "Item-3b" is not.
    return item.sourcePID.has_value() && !std::regex_match(item.tag.title, genericTitle);
}

const std::vector<std::string>& savedList(const SectionOrder& order, const std::string& key) {
    // Static because a reference to it is returned and must outlive the call.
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

// The sets one pass judges items by, gathered once so that all its items and sections are measured
// against the same state.
struct SectionOrderKeeper::Inputs {
    std::set<std::string> awaitingReturn;
    std::set<std::string> triggerIdentifiers;
    std::unordered_set<std::string> liveBases;
    std::set<std::string> liveIdentifiers;
    // Base forms of the trigger identifiers that resolve against the live bases. They are kept out
    // of the recorded bases, so a sibling sharing the base does not record it on behalf of a
    // trigger-held item.
    std::set<std::string> triggerBases;
    std::set<std::string> ejected;
    std::set<std::string> refused;

    // An item set aside is neither listed as live nor recorded, so its present position is not
    // taken as the place to save.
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
            // A Control Center window titled "Item-3" never records its identifier, but it records
            // its base when the flag is false and its base is not a trigger's. With the flag true
            // it records neither.
            if ((counts || !baseNeedsControlCenterRule) && !triggerBases.contains(base)) bases.insert(base);
        }
        return {std::move(identifiers), std::move(bases)};
    }
    // Keeps the order of the given items, which becomes the order handed to the merge.
    std::vector<std::string> liveList(const std::vector<MenuBarItem>& items) const {
        std::vector<std::string> identifiers;
        for (const MenuBarItem& item : items) {
            if (isCandidate(item) && countsUnderControlCenterRule(item)) identifiers.push_back(item.tag.tagIdentifier());
        }
        return identifiers;
    }
};

SectionOrderKeeper::SectionOrderKeeper(Dependencies dependencies)
    : store_(dependencies.store),
      log_(std::move(dependencies.log)),
      workspace_(dependencies.workspace),
      itemCache_(dependencies.itemCache),
      moves_(dependencies.moves),
      notchOverflowEjections_(dependencies.notchOverflowEjections),
      triggerControlledItemIdentifiers_(std::move(dependencies.triggerControlledItemIdentifiers)),
      triggerLayoutRestorationItemIdentifiers_(std::move(dependencies.triggerLayoutRestorationItemIdentifiers)),
      itemGroups_(std::move(dependencies.itemGroups)),
      profiles_(std::move(dependencies.profiles)),
      applySavedOrderLayout_(std::move(dependencies.applySavedOrderLayout)),
      startFullPass_(std::move(dependencies.startFullPass)),
      enforceConcealedSectionOrderOnNextSavedApply_(
          std::move(dependencies.enforceConcealedSectionOrderOnNextSavedApply)),
      deferSavedOrderDecision_(std::move(dependencies.deferSavedOrderDecision)) {}

// Controlled and shielded identifiers count alike here, so an item stays out of the saved order
// while its shield stands, even if no trigger controls it any longer.
std::set<std::string> SectionOrderKeeper::triggerIdentifiers() const {
    std::set<std::string> identifiers = triggerControlledItemIdentifiers_();
    const std::set<std::string>& shielded = triggerLayoutRestorationItemIdentifiers_();
    identifiers.insert(shielded.begin(), shielded.end());
    return identifiers;
}

// The base and identifier sets span the whole cache, since a base match depends on the other
// managed items too. Set-aside items are not tested here, so a sort can still leave out an item
// this accepts.
bool SectionOrderKeeper::isSortCandidate(const MenuBarItem& item) const {
    requireMainActor();
    const auto [baseIdentifiers, itemIdentifiers] = triggerBasesAndIdentifiers(itemCache_.get().managedItems());
    return isSectionOrderCandidate(item, triggerIdentifiers(), baseIdentifiers, itemIdentifiers);
}

// With `storeEjected` this also narrows the kept notch ejections, so it is not a mere reading in
// that case.
SectionOrderKeeper::Inputs SectionOrderKeeper::sectionOrderInputs(const ItemCache& cache, bool storeEjected) {
    Inputs inputs;
    std::set<std::string> returning;
    for (const auto& [identifier, destination] : store_.pendingReturnDestinations().get()) returning.insert(identifier);
    inputs.awaitingReturn = LayoutSolver::addingIdentifiers(std::move(returning), store_.pendingRelocations().get(),
                                                            WaitForRelaunchMarker::prefix);
    inputs.triggerIdentifiers = triggerIdentifiers();
    std::tie(inputs.liveBases, inputs.liveIdentifiers) = triggerBasesAndIdentifiers(cache.managedItems());
    for (const std::string& identifier : inputs.triggerIdentifiers) {
        // A trigger identifier that yields no base against the live ones adds nothing.
        if (auto base = MenuBarItemTag::baseIdentifier(identifier, inputs.liveBases)) {
            inputs.triggerBases.insert(std::move(*base));
        }
    }
    for (const MenuBarItem& item : cache.items(MenuBarSectionName::hidden)) {
        const std::string identifier = item.tag.tagIdentifier();
        // An ejection counts while its item is in the hidden section; once found elsewhere, the
        // item is judged like the others. With A and B ejected and A alone still hidden, the set
        // is A.
        if (notchOverflowEjections_.identifiers().get().contains(identifier)) inputs.ejected.insert(identifier);
    }
    if (storeEjected) notchOverflowEjections_.keepOnly(inputs.ejected);
    inputs.refused.merge(moves_.retainRecentMacOSRefusals());
    return inputs;
}

SectionOrder SectionOrderKeeper::buildSectionOrder(const ItemCache& cache) {
    requireMainActor();
    const Inputs inputs = sectionOrderInputs(cache, true);
    // Taken over all sections, not per section, so the merge of one saved list also learns which
    // items are live in another. Otherwise an item moved from visible to hidden could not be told
    // from an absent one.
    const auto [recordedIdentifiers, recordedBases] = inputs.recorded(cache.managedItems(), false);
    SectionOrder order;
    for (const MenuBarSectionName section : kSections) {
        const std::string key(rawValue(section));
        auto merged = LayoutSolver::mergingAbsentSavedUIDs(inputs.liveList(cache.items(section)),
                                                           savedList(store_.savedSectionOrder().get(), key),
                                                           recordedBases, recordedIdentifiers);
        // A section with nothing live or retained gets no key, which the change description then
        // reads as a count of 0.
        if (!merged.empty()) order.emplace(key, std::move(merged));
    }
    return order;
}

void SectionOrderKeeper::saveSectionOrder() {
    requireMainActor();
    const ItemCache cache = itemCache_.get();
    const std::vector<MenuBarItem> managed = cache.managedItems();
    const auto unresolved = std::count_if(managed.begin(), managed.end(),
                                          [](const MenuBarItem& item) { return !item.sourcePID.has_value(); });
    // Items without a source process are no candidates, save for the visible control item, so a
    // mostly unresolved reading would record too little. Of 4 items, 2 unresolved still save (4 is
    // not above 4) and 3 do not (6 is). With 3 items or fewer the check never applies.
    if (managed.size() > 3 && static_cast<std::size_t>(unresolved) * 2 > managed.size()) {
        log_.info("saveSectionOrder: skipping, " + std::to_string(unresolved) + "/" + std::to_string(managed.size()) +
                  " items have unresolved sourcePIDs");
        deferSavedOrderDecision_();
        return;
    }
    // Grouping is applied before the comparison, because the stored order is a grouped one;
    // comparing the raw reading would show a change wherever grouping had rearranged it.
    SectionOrder order = applyingGroupContiguity(buildSectionOrder(cache));
    if (order == store_.savedSectionOrder().get()) return;
    // Copied before the store is overwritten, as the log line below describes the change from it.
    const SectionOrder previous = store_.savedSectionOrder().get();
    storeSavedSectionOrder(order);
    log_.debug("Saved section order: " + countsPerSection(order));
    log_.info("Saved section order changed: " + describeSectionOrderChange(previous, order));
}

// Returns the order with the members of user groups brought together, or unchanged when there is
// no group source, no user group, no known section or nothing to repair. It stores nothing; the
// callers decide that.
SectionOrder SectionOrderKeeper::applyingGroupContiguity(const SectionOrder& order) const {
    requireMainActor();
    const Observable<MenuBarItemGroupSet>* const itemGroups = itemGroups_();
    if (!itemGroups) return order;
    std::vector<std::vector<std::string>> storedMembers;
    for (const MenuBarItemGroup& group : itemGroups->get().groups) {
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
    // Walks the sections handed in, not those that came back. A section missing from the outcome
    // is emptied, since keeping its old list could leave an identifier in two sections once the
    // repair had moved it to another.
    for (const auto& [section, identifiers] : sections) {
        const auto kept = outcome.sections.find(section);
        repaired[std::string(rawValue(section))] =
            kept == outcome.sections.end() ? std::vector<std::string>{} : kept->second;
    }
    return repaired;
}

// Regroups the saved order and, if that changed it, carries the result to the bar. An order
// already grouped ends the call without a store or an apply.
Task<void> SectionOrderKeeper::applyGroupOrderToLiveSections() {
    requireMainActor();
    if (!itemGroups_()) co_return;
    SectionOrder grouped = applyingGroupContiguity(store_.savedSectionOrder().get());
    if (grouped == store_.savedSectionOrder().get()) co_return;
    // The full grouped order is stored before triggers are considered, so trigger-held items keep
    // their saved places even though the live apply below leaves them out.
    storeSavedSectionOrder(grouped);
    const auto [liveBases, liveIdentifiers] = triggerBasesAndIdentifiers(itemCache_.get().managedItems());
    const SectionOrder triggerFree =
        savedOrderRespectingTriggers(grouped, triggerControlledItemIdentifiers_(), liveBases, liveIdentifiers);
    // Also true for an order without any section, which likewise leaves nothing to move.
    const bool allTriggerControlled = std::all_of(triggerFree.begin(), triggerFree.end(),
                                                  [](const auto& entry) { return entry.second.empty(); });
    if (allTriggerControlled) {
        log_.debug("applyGroupOrderToLiveSections: skipping live apply, every entry is trigger-controlled");
        co_return;
    }
    std::map<std::string, std::string> itemSectionMap;
    for (const auto& [key, identifiers] : triggerFree) {
        // The first section wins for an identifier listed twice. Keys come in sorted order, so one
        // listed under both "alwaysHidden" and "visible" is mapped to "alwaysHidden".
        for (const std::string& identifier : identifiers) itemSectionMap.emplace(identifier, key);
    }
    log_.info("Applying updated group order to live sections");
    ProfileLayoutSpec layout{store_.pinnedHiddenBundleIDs().get(), store_.pinnedAlwaysHiddenBundleIDs().get(),
                             triggerFree, std::move(itemSectionMap), triggerFree};
    co_await applySavedOrderLayout_(std::move(layout));
}

// Sorts the section's candidates by display name, saves the merged list and has it applied.
// Returns that list, also when it was saved already; none when there is nothing to sort or the
// active profile does not take the order.
std::optional<std::vector<std::string>> SectionOrderKeeper::sortSection(MenuBarSectionName section) {
    requireMainActor();
    const ItemCache cache = itemCache_.get();
    const std::vector<MenuBarItem>& items = cache.items(section);
    if (items.empty()) return std::nullopt;
    // Passes false so that a sort leaves the record of notch ejections as it is.
    const Inputs inputs = sectionOrderInputs(cache, false);
    std::vector<MenuBarItem> sortable;
    std::copy_if(items.begin(), items.end(), std::back_inserter(sortable), [&](const MenuBarItem& item) {
        return inputs.isCandidate(item) && countsUnderControlCenterRule(item);
    });
    if (sortable.empty()) return std::nullopt;
    // Names are read once up front, so the comparison works on fixed values and each name is
    // looked up a single time.
    std::vector<std::pair<std::string, std::string>> named;  // display name, identifier
    for (const MenuBarItem& item : sortable) named.emplace_back(item.displayName(workspace_), item.tag.tagIdentifier());
    std::stable_sort(named.begin(), named.end(), [](const auto& left, const auto& right) {
        // Equal names precede each other in neither direction, as a sort's comparison must have
        // it, and the stable sort then keeps them in their present order.
        return left.first != right.first && precedesCaseInsensitively(left.first, right.first);
    });
    std::vector<std::string> sorted;
    for (auto& [name, identifier] : named) sorted.push_back(std::move(identifier));

    // Here a base is recorded only for items that count under Control Center's rule, because the
    // others are missing from the sorted list as well.
    const auto [recordedIdentifiers, recordedBases] = inputs.recorded(cache.managedItems(), true);
    const std::string key(rawValue(section));
    const SectionOrder previous = store_.savedSectionOrder().get();
    std::vector<std::string> merged =
        LayoutSolver::mergingAbsentSavedUIDs(sorted, savedList(previous, key), recordedBases, recordedIdentifiers);
    if (merged.empty()) return std::nullopt;
    // Nothing is written or applied when the saved list already has this order, yet the caller
    // still gets it as a success.
    if (merged == savedList(previous, key)) return merged;
    // Works on a copy so the other sections carry over, while `previous` stays whole for the
    // rollback below.
    SectionOrder updated = previous;
    updated[key] = merged;
    storeSavedSectionOrder(std::move(updated));
    log_.info("Sorted section " + key + " alphabetically: " + std::to_string(merged.size()) + " identifier(s) (" +
              std::to_string(sorted.size()) + " live + retained closed-app entries)");

    // An active profile has its own section order, so it must take the sorted list too before it
    // is applied again. In that case the profile does the applying and no full pass is started.
    if (ActiveProfileLayout* const profiles = profiles_(); profiles && profiles->hasActiveProfile()) {
        if (profiles->updateActiveProfileSectionOrder(key, merged)) {
            profiles->reapplyActiveProfile(true);
            return merged;
        }
        // Puts back the whole earlier order, in memory and in the saved copy, so that the saved
        // order does not keep a sort the profile did not take.
        storeSavedSectionOrder(previous);
        log_.error("sortSection: profile update failed; rolled back savedSectionOrder");
        return std::nullopt;
    }
    // Armed before the pass starts, since the first saved-layout apply dispatched afterwards takes
    // the request. Without it, an order changed only inside a concealed section would not be
    // enforced.
    enforceConcealedSectionOrderOnNextSavedApply_();
    startFullPass_();
    return merged;
}

// The one way this class writes the order. The value is set first because the save takes no
// argument and works from what the store holds.
void SectionOrderKeeper::storeSavedSectionOrder(SectionOrder order) {
    store_.savedSectionOrder().set(std::move(order));
    store_.saveSavedSectionOrder();
}

}  // namespace vell
