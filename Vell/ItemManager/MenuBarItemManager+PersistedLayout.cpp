/*
 * Moves the manager's layout state between its observed fields and the user defaults. A load
 * leaves its field as it was when the stored value is absent or of another shape, except for the
 * placement of new items, which falls back to an older key and then to the hidden section. A save
 * writes the whole field, not a difference. The saved section order is also pruned on loading, and
 * written back at once if that changed it.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Vell/ItemManager/LayoutStoreValues.h"
#include "Vell/ItemManager/NewItemsPlacementCoding.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Identifiers.h"

namespace vell {

namespace {

// These strings name data already stored on users' machines. Under a changed spelling the old
// value would no longer be found, and the load would pass over it silently.
constexpr std::string_view kKnownItemIdentifiersKey = "MenuBarItemManager.knownItemIdentifiers";
constexpr std::string_view kPinnedHiddenBundleIDsKey = "MenuBarItemManager.pinnedHiddenBundleIDs";
constexpr std::string_view kPinnedAlwaysHiddenBundleIDsKey = "MenuBarItemManager.pinnedAlwaysHiddenBundleIDs";
constexpr std::string_view kPendingRelocationsKey = "MenuBarItemManager.pendingRelocations";
constexpr std::string_view kPendingReturnDestinationsKey = "MenuBarItemManager.pendingReturnDestinations";
constexpr std::string_view kSavedSectionOrderKey = "MenuBarItemManager.savedSectionOrder";

// The value under `key` read by `read`, or none when the key is absent or of another shape.
template <class Read>
auto storedValue(const UserDefaults& defaults, std::string_view key, Read read) -> decltype(read(PlistValue(0))) {
    // The return type is the reader's own optional, named through a call that is never evaluated;
    // that is why an absent key can simply return nullopt.
    const auto stored = defaults.value(key);
    if (!stored) return std::nullopt;
    return read(*stored);
}

// Stored as an array, held as a set: duplicates collapse and the stored order is lost. An
// unreadable value does not empty the field.
void loadStringSet(const UserDefaults& defaults, std::string_view key, ObservedProperty<std::set<std::string>>& field) {
    if (auto strings = storedValue(defaults, key, LayoutStoreValues::stringArray)) {
        field.set(std::set<std::string>(strings->begin(), strings->end()));
    }
}

// Adds up, per key, the length read minus the length kept; a key that is gone counts in full. With
// 5 hidden and 3 visible entries read and only 4 hidden kept, the result is 1 + 3 = 4. Only
// lengths are compared, so an entry rewritten in place counts as 0.
std::size_t removedEntryCount(const SectionOrder& read, const SectionOrder& pruned) {
    std::size_t removed = 0;
    for (const auto& [key, identifiers] : read) {
        const auto kept = pruned.find(key);
        removed += identifiers.size() - (kept == pruned.end() ? 0 : kept->second.size());
    }
    return removed;
}

std::string orderSummary(const SectionOrder& order) {
    std::string summary;
    for (const auto& [key, identifiers] : order) {
        if (!summary.empty()) summary += ", ";
        // The fingerprint is there to tell apart two orders of equal length, which the count alone
        // cannot.
        summary += key + "=" + std::to_string(identifiers.size()) + " " +
                   MenuBarItemManager::orderFingerprint(identifiers);
    }
    return summary;
}

// The legacy key's section: "visible" and "alwaysHidden" as they are, anything else hidden.
std::string legacySectionKey(const std::optional<std::string>& stored) {
    // An absent value equals neither name and so falls through to hidden, which is why the
    // dereference needs no check of its own.
    if (stored == rawValue(MenuBarSectionName::visible) || stored == rawValue(MenuBarSectionName::alwaysHidden)) {
        return *stored;
    }
    return std::string(rawValue(MenuBarSectionName::hidden));
}

}  // namespace

void MenuBarItemManager::loadKnownItemIdentifiers() {
    loadStringSet(defaults_, kKnownItemIdentifiersKey, knownItemIdentifiers);
}

void MenuBarItemManager::saveKnownItemIdentifiers() {
    defaults_.set(kKnownItemIdentifiersKey, LayoutStoreValues::stringArrayValue(knownItemIdentifiers.get()));
}

void MenuBarItemManager::loadPinnedBundleIDs() {
    loadStringSet(defaults_, kPinnedHiddenBundleIDsKey, pinnedHiddenBundleIDs);
    loadStringSet(defaults_, kPinnedAlwaysHiddenBundleIDsKey, pinnedAlwaysHiddenBundleIDs);
}

void MenuBarItemManager::savePinnedBundleIDs() {
    defaults_.set(kPinnedHiddenBundleIDsKey, LayoutStoreValues::stringArrayValue(pinnedHiddenBundleIDs.get()));
    defaults_.set(kPinnedAlwaysHiddenBundleIDsKey,
                  LayoutStoreValues::stringArrayValue(pinnedAlwaysHiddenBundleIDs.get()));
}

// The two values are read independently: if one is missing or malformed, the other is still taken
// over.
void MenuBarItemManager::loadPendingRelocations() {
    if (auto relocations = storedValue(defaults_, kPendingRelocationsKey, LayoutStoreValues::stringDictionary)) {
        pendingRelocations.set(std::move(*relocations));
    }
    if (auto destinations = storedValue(defaults_, kPendingReturnDestinationsKey,
                                        LayoutStoreValues::dictionaryOfStringDictionaries)) {
        pendingReturnDestinations.set(std::move(*destinations));
    }
}

void MenuBarItemManager::savePendingRelocations() {
    defaults_.set(kPendingRelocationsKey, LayoutStoreValues::stringDictionaryValue(pendingRelocations.get()));
    defaults_.set(kPendingReturnDestinationsKey,
                  LayoutStoreValues::dictionaryOfStringDictionariesValue(pendingReturnDestinations.get()));
}

void MenuBarItemManager::loadSavedSectionOrder() {
    const auto read = storedValue(defaults_, kSavedSectionOrderKey, LayoutStoreValues::dictionaryOfStringArrays);
    if (!read) return;
    SectionOrder pruned = LayoutSolver::profileItemIdentifiers(LayoutSolver::canonicalizedSectionOrder(*read),
                                                                controlCenterDisplayNames());
    // Set before the save below, because saveSavedSectionOrder writes the field and not this local
    // value.
    savedSectionOrder.set(pruned);
    // Compares contents, not lengths, so an order that was only rewritten to canonical form is
    // saved too, with 0 reported as pruned. An unchanged order causes no write.
    if (pruned != *read) {
        log_.info("Pruned " + std::to_string(removedEntryCount(*read, pruned)) +
                  " unmatchable entr(y/ies) from the saved section order");
        saveSavedSectionOrder();
    }
    log_.info("Loaded saved section order: " + orderSummary(pruned));
}

void MenuBarItemManager::saveSavedSectionOrder() {
    defaults_.set(kSavedSectionOrderKey, LayoutStoreValues::dictionaryOfStringArraysValue(savedSectionOrder.get()));
}

void MenuBarItemManager::loadNewItemsPlacement() {
    const auto data = defaults_.dataValue(Defaults::rawValue(Defaults::Key::newItemsPlacementData));
    // The encoded placement wins; the older section key is looked at only when the data is absent
    // or does not decode.
    if (auto placement = data ? decodeNewItemsPlacement(*data) : std::nullopt) {
        newItemsPlacement.set(std::move(*placement));
        return;
    }
    const auto legacy = defaults_.stringValue(Defaults::rawValue(Defaults::Key::newItemsSection));
    // The older key holds a section and nothing more, so the placement has no neighbouring item to
    // refer to and uses the section's default position.
    newItemsPlacement.set(NewItemsPlacement{legacySectionKey(legacy), std::nullopt,
                                            NewItemsPlacement::Relation::sectionDefault});
}

void MenuBarItemManager::saveNewItemsPlacement() {
    const NewItemsPlacement& placement = newItemsPlacement.get();
    // The section also goes under the older key, which keeps the fallback in loadNewItemsPlacement
    // up to date.
    defaults_.set(Defaults::rawValue(Defaults::Key::newItemsSection), placement.sectionKey);
    const std::string_view dataKey = Defaults::rawValue(Defaults::Key::newItemsPlacementData);
    if (auto data = encodeNewItemsPlacement(placement)) {
        defaults_.set(dataKey, std::move(*data));
    } else {
        // Data left from an earlier save would still decode, and the next load would prefer it to
        // the section just written.
        defaults_.remove(dataKey);
    }
}

}  // namespace vell
