// The application's settings file as bytes, as the item manager finds its layout keys at a launch: whatever they
// hold, each typed read takes a whole value or nothing, the saved order prunes keeping its keys, the placement record decodes or
// falls back, every pending value reads as a marker, a section or nothing, and what is read writes back and reads alike.
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Identifiers.h"
#include "Vell/ItemManager/Layout/LayoutStoreValues.h"
#include "Vell/ItemManager/Layout/NewItemsPlacementCoding.h"
#include "Vell/ItemManager/Layout/PendingLedger.h"
#include "Vell/ItemManager/Layout/PendingRelocationValue.h"
#include "fuzz/Support/FuzzHome.h"

#include <cstdlib>
#include <fstream>

using namespace vell;

namespace {

// Unlike assert, this check stays in a build with NDEBUG, and the abort makes the fuzzer report
// the input as a crash.
void require(bool condition) {
    if (!condition) std::abort();
}

// Checks one key in memory, without storing anything back into the defaults. An absent key or a
// value of another shape ends the check early. The last comparison is between optionals, so a
// written value that no longer reads fails just as one that reads differently does.
template <class Read, class Write>
void readAndWriteBack(const UserDefaults& defaults, std::string_view key, Read read, Write write) {
    const auto stored = defaults.value(key);
    if (!stored) return;
    const auto value = read(*stored);
    if (!value) return;
    require(read(write(*value)) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::clearPreferences();
    std::filesystem::create_directories(fuzz::fuzzPreferences());
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the UserDefaults for the same domain is made.
    std::ofstream(fuzz::fuzzPreferences() / "com.example.fuzz.layout.plist", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    UserDefaults defaults("com.example.fuzz.layout");

    namespace Values = LayoutStoreValues;
    // Reads an array as a set, so order and repeats don't count in the comparison: ["b", "a", "b"]
    // gives {"a", "b"}, which has to come back from the written array as the same two strings.
    const auto setOf = [](const PlistValue& value) -> std::optional<std::set<std::string>> {
        const auto strings = Values::stringArray(value);
        if (!strings) return std::nullopt;
        return std::set<std::string>(strings->begin(), strings->end());
    };
    for (const char* key : {"MenuBarItemManager.knownItemIdentifiers", "MenuBarItemManager.pinnedHiddenBundleIDs",
                            "MenuBarItemManager.pinnedAlwaysHiddenBundleIDs"}) {
        readAndWriteBack(defaults, key, setOf, Values::stringArrayValue);
    }
    readAndWriteBack(defaults, "MenuBarItemManager.pendingRelocations", Values::stringDictionary,
                     Values::stringDictionaryValue);
    readAndWriteBack(defaults, "MenuBarItemManager.pendingReturnDestinations", Values::dictionaryOfStringDictionaries,
                     Values::dictionaryOfStringDictionariesValue);
    readAndWriteBack(defaults, "MenuBarItemManager.savedSectionOrder", Values::dictionaryOfStringArrays,
                     Values::dictionaryOfStringArraysValue);

    if (const auto stored = defaults.value("MenuBarItemManager.pendingRelocations")) {
        if (const auto relocations = Values::stringDictionary(*stored)) {
            for (const auto& [identifier, value] : *relocations) {
                // Equality is asked for in both directions: a value that is neither a marker nor a
                // section name must give no entry, and one that is either must give one.
                const bool isReadable = WaitForRelaunchMarker::parse(value) || menuBarSectionName(value);
                require(pendingEntry(identifier, value).has_value() == isReadable);
            }
        }
    }
    if (const auto stored = defaults.value("MenuBarItemManager.savedSectionOrder")) {
        if (const auto order = Values::dictionaryOfStringArrays(*stored)) {
            const SectionOrder pruned = LayoutSolver::profileItemIdentifiers(LayoutSolver::canonicalizedSectionOrder(*order),
                                                                              {"Control Center"});
            // Only the number of sections is compared, not their identifiers. An order of three
            // sections, one of which loses all its items to the pruning, must still have three,
            // that one with an empty list.
            require(pruned.size() == order->size());
        }
    }
    if (const auto record = defaults.dataValue("NewItemsPlacementData")) {
        if (const auto placement = decodeNewItemsPlacement(*record)) {
            const auto encoded = encodeNewItemsPlacement(*placement);
            // A record that was read must also encode, so an empty result fails here. Bytes that
            // don't decode as a placement never get this far and are no failure.
            require(encoded && decodeNewItemsPlacement(*encoded) == placement);
        }
    }
    return 0;
}
