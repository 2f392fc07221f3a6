/*
 * Moves the item layout's state between observed fields and the user defaults, with a load and a
 * save method for each group of values. Loading sets a field only when its key holds a value of
 * the expected shape; the new-items placement is the exception and falls back to an older key.
 * Saving writes the fields' current contents, so a field must be set before its save. Loading the
 * section order also cleans it and writes it back when that changed anything. Every method, and
 * the constructor, requires the main actor.
 */
#include "Vell/ItemManager/Layout/LayoutStore.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/Foundation/DefaultsKey.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Identifiers.h"
#include "Vell/ItemManager/Layout/LayoutSolver+OrderHelpers.h"
#include "Vell/ItemManager/Layout/LayoutStoreValues.h"
#include "Vell/ItemManager/Layout/NewItemsPlacementCoding.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

namespace vell {

namespace {

// The item manager's own keys, outside the settings key registry, spelled as they are stored.
constexpr std::string_view kKnownItemIdentifiersKey = "MenuBarItemManager.knownItemIdentifiers";
constexpr std::string_view kPinnedHiddenBundleIDsKey = "MenuBarItemManager.pinnedHiddenBundleIDs";
constexpr std::string_view kPinnedAlwaysHiddenBundleIDsKey = "MenuBarItemManager.pinnedAlwaysHiddenBundleIDs";
// The relocations and the return destinations are separate keys, but one pair of methods loads and
// saves them together.
constexpr std::string_view kPendingRelocationsKey = "MenuBarItemManager.pendingRelocations";
constexpr std::string_view kPendingReturnDestinationsKey = "MenuBarItemManager.pendingReturnDestinations";
constexpr std::string_view kSavedSectionOrderKey = "MenuBarItemManager.savedSectionOrder";

// The value under `key` read by `read`, or none when the key is absent or of another shape.
template <class Read>
auto storedValue(const UserDefaults& defaults, std::string_view key, Read read) -> decltype(read(PlistValue(0))) {
    // The return type is the reader's own and must be an optional, since a missing key returns
    // none in its place. A reader's refusal of the value's shape passes through unchanged.
    const auto stored = defaults.value(key);
    if (!stored) return std::nullopt;
    return read(*stored);
}

void loadStringSet(const UserDefaults& defaults, std::string_view key, ObservedProperty<std::set<std::string>>& field) {
    // When nothing usable is stored the field keeps what it had and is not emptied. Going through
    // a set drops repeated strings.
    if (auto strings = storedValue(defaults, key, LayoutStoreValues::stringArray)) {
        field.set(std::set<std::string>(strings->begin(), strings->end()));
    }
}

// Counts entries per key of the read order; a key missing from the pruned one counts with its
// whole list. Lists of 5 and 2, pruned to 3 and no list, give 2 + 2 = 4. The sizes are unsigned,
// so this relies on no pruned list being longer than the one it came from.
std::size_t removedEntryCount(const SectionOrder& read, const SectionOrder& pruned) {
    std::size_t removed = 0;
    for (const auto& [key, identifiers] : read) {
        const auto kept = pruned.find(key);
        removed += identifiers.size() - (kept == pruned.end() ? 0 : kept->second.size());
    }
    return removed;
}

// Gives each section's entry count and fingerprint, as in "hidden=3 " followed by eight digits, so
// that orders can be compared in the log without listing their identifiers.
std::string orderSummary(const SectionOrder& order) {
    std::string summary;
    for (const auto& [key, identifiers] : order) {
        if (!summary.empty()) summary += ", ";
        summary += key + "=" + std::to_string(identifiers.size()) + " " +
                   LayoutSolver::orderFingerprint(identifiers);
    }
    return summary;
}

// The legacy key's section: "visible" and "alwaysHidden" as they are, anything else hidden.
std::string legacySectionKey(const std::optional<std::string>& stored) {
    // An empty optional equals neither name, so the dereference is reached only with a stored
    // value.
    if (stored == rawValue(MenuBarSectionName::visible) || stored == rawValue(MenuBarSectionName::alwaysHidden)) {
        return *stored;
    }
    return std::string(rawValue(MenuBarSectionName::hidden));
}

}  // namespace

// The display names arrive as a callable, which is kept and asked anew at each load of the section
// order, not read once here.
LayoutStore::LayoutStore(Dependencies dependencies)
    : defaults_(dependencies.defaults),
      log_(dependencies.log),
      controlCenterDisplayNames_(std::move(dependencies.controlCenterDisplayNames)) {
    requireMainActor();
}

void LayoutStore::loadKnownItemIdentifiers() {
    requireMainActor();
    loadStringSet(defaults_, kKnownItemIdentifiersKey, knownItemIdentifiers_);
}

void LayoutStore::saveKnownItemIdentifiers() {
    requireMainActor();
    defaults_.set(kKnownItemIdentifiersKey,
                  LayoutStoreValues::stringArrayValue(knownItemIdentifiers_.get()));
}

void LayoutStore::loadPinnedBundleIDs() {
    requireMainActor();
    loadStringSet(defaults_, kPinnedHiddenBundleIDsKey, pinnedHiddenBundleIDs_);
    loadStringSet(defaults_, kPinnedAlwaysHiddenBundleIDsKey,
                  pinnedAlwaysHiddenBundleIDs_);
}

void LayoutStore::savePinnedBundleIDs() {
    requireMainActor();
    defaults_.set(kPinnedHiddenBundleIDsKey,
                  LayoutStoreValues::stringArrayValue(pinnedHiddenBundleIDs_.get()));
    defaults_.set(kPinnedAlwaysHiddenBundleIDsKey,
                  LayoutStoreValues::stringArrayValue(pinnedAlwaysHiddenBundleIDs_.get()));
}

void LayoutStore::loadPendingRelocations() {
    requireMainActor();
    // The two values are read independently, so one can be restored while the other is absent or
    // malformed.
    if (auto relocations = storedValue(defaults_, kPendingRelocationsKey,
                                       LayoutStoreValues::stringDictionary)) {
        pendingRelocations_.set(std::move(*relocations));
    }
    if (auto destinations = storedValue(defaults_, kPendingReturnDestinationsKey,
                                        LayoutStoreValues::dictionaryOfStringDictionaries)) {
        pendingReturnDestinations_.set(std::move(*destinations));
    }
}

void LayoutStore::savePendingRelocations() {
    requireMainActor();
    defaults_.set(kPendingRelocationsKey,
                  LayoutStoreValues::stringDictionaryValue(pendingRelocations_.get()));
    defaults_.set(kPendingReturnDestinationsKey,
                  LayoutStoreValues::dictionaryOfStringDictionariesValue(pendingReturnDestinations_.get()));
}

void LayoutStore::loadSavedSectionOrder() {
    requireMainActor();
    const auto read = storedValue(defaults_, kSavedSectionOrderKey,
                                  LayoutStoreValues::dictionaryOfStringArrays);
    if (!read) return;
    // Entries are brought to canonical form first, and the filter then works on those forms with
    // the display names current at this moment.
    SectionOrder pruned = LayoutSolver::profileItemIdentifiers(LayoutSolver::canonicalizedSectionOrder(*read),
                                                                controlCenterDisplayNames_());
    // The field must be set before the save below, which writes from the field and not from the
    // local value. It gets a copy because the local one is still compared and logged.
    savedSectionOrder_.set(pruned);
    // Compared with the order as it was read, so a mere change of spelling also causes a write,
    // and the count logged can then be 0.
    if (pruned != *read) {
        log_.info("Pruned " + std::to_string(removedEntryCount(*read, pruned)) +
                  " unmatchable entr(y/ies) from the saved section order");
        saveSavedSectionOrder();
    }
    log_.info("Loaded saved section order: " + orderSummary(pruned));
}

void LayoutStore::saveSavedSectionOrder() {
    requireMainActor();
    defaults_.set(kSavedSectionOrderKey,
                  LayoutStoreValues::dictionaryOfStringArraysValue(savedSectionOrder_.get()));
}

void LayoutStore::loadNewItemsPlacement() {
    requireMainActor();
    const auto data = defaults_.dataValue(Defaults::rawValue(Defaults::Key::newItemsPlacementData));
    // Missing data and data that does not decode are treated alike: both lead to the older key.
    if (auto placement = data ? decodeNewItemsPlacement(*data) : std::nullopt) {
        newItemsPlacement_.set(std::move(*placement));
        return;
    }
    const auto legacy = defaults_.stringValue(Defaults::rawValue(Defaults::Key::newItemsSection));
    // The older key knows only a section, so the placement gets no anchor and the default
    // relation. A stored "visible" gives the visible section; with nothing stored it is the hidden
    // one.
    newItemsPlacement_.set(NewItemsPlacement{legacySectionKey(legacy), std::nullopt,
                                             NewItemsPlacement::Relation::sectionDefault});
}

void LayoutStore::saveNewItemsPlacement() {
    requireMainActor();
    const NewItemsPlacement& placement = newItemsPlacement_.get();
    // The plain section key is written as well, so the fallback in the load finds the current
    // section when the data is absent or cannot be decoded.
    defaults_.set(Defaults::rawValue(Defaults::Key::newItemsSection), placement.sectionKey);
    const std::string_view dataKey = Defaults::rawValue(Defaults::Key::newItemsPlacementData);
    if (auto data = encodeNewItemsPlacement(placement)) {
        defaults_.set(dataKey, std::move(*data));
    } else {
        // Data left from an earlier save would be preferred by the next load over the section just
        // written, so it is removed when the new placement cannot be encoded.
        defaults_.remove(dataKey);
    }
}

}  // namespace vell
