/*
 * Finds out whether the system already uses a combination. The system's property list is fetched,
 * checked for shape and turned entry by entry into combinations, which isReservedBySystem then
 * searches for an equal one.
 */
#include "Vell/Input/KeyCombination.h"

#include "Platform/Events/Keyboard.h"
#include "Shared/Diagnostics/DiagLog.h"

#include <algorithm>
#include <limits>

namespace vell {

namespace {

// Null both for a missing key and for a value of another type, so callers need one test.
template <class T>
const T* entryOf(const PlistDictionary& dictionary, const char* key) {
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : found->second.getIf<T>();
}

}  // namespace

std::optional<KeyCombination> KeyCombination::fromSymbolicHotKey(const PlistDictionary& symbolicHotKey) {
    const bool* enabled = entryOf<bool>(symbolicHotKey, "kHISymbolicHotKeyEnabled");
    const std::int64_t* code = entryOf<std::int64_t>(symbolicHotKey, "kHISymbolicHotKeyCode");
    const std::int64_t* modifiers = entryOf<std::int64_t>(symbolicHotKey, "kHISymbolicHotKeyModifiers");
    // The range test comes before the cast, which would wrap a negative number into unrelated
    // modifier bits.
    if (!enabled || !*enabled || !code || !modifiers || !std::in_range<std::uint32_t>(*modifiers)) return std::nullopt;
    return KeyCombination{KeyCode{*code}, Modifiers::fromCarbonFlags(static_cast<std::uint32_t>(*modifiers))};
}

std::vector<KeyCombination> KeyCombination::systemReservedCombinations(Keyboard& keyboard) {
    const DiagLog diagLog("KeyCombination");
    const SymbolicHotKeys symbolic = keyboard.copySymbolicHotKeys();
    if (symbolic.status != hotKeyStatus::noErr) {
        diagLog.error("CopySymbolicHotKeys returned invalid status: " + std::to_string(symbolic.status));
        return {};
    }
    const PlistArray* entries = symbolic.hotKeys.getIf<PlistArray>();
    // One entry of another type rejects the whole list, which is why the loop below can
    // dereference without a test. An empty list passes and gives no combinations.
    const bool isListOfDictionaries = entries && std::ranges::all_of(*entries, [](const PlistValue& entry) {
        return entry.getIf<PlistDictionary>() != nullptr;
    });
    if (!isListOfDictionaries) {
        diagLog.error("Failed to retrieve symbolic hotkeys");
        return {};
    }
    std::vector<KeyCombination> combinations;
    for (const PlistValue& entry : *entries) {
        if (auto combination = fromSymbolicHotKey(*entry.getIf<PlistDictionary>())) combinations.push_back(*combination);
    }
    return combinations;
}

bool KeyCombination::isReservedBySystem(Keyboard& keyboard) const {
    // An unreadable list comes back empty, so the answer is then false.
    const std::vector<KeyCombination> reserved = systemReservedCombinations(keyboard);
    return std::ranges::find(reserved, *this) != reserved.end();
}

}  // namespace vell
