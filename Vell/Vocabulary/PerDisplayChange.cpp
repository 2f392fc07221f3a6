/*
 * Interprets one announced per-display change from a dictionary of mixed value types. The key
 * decides which entries are consulted: Boolean fields look at "toggle" and "value", the others at
 * "stringValue". A missing key or scope rejects the whole change, while an unusable value leaves a
 * change with an empty operation.
 */
#include "Vell/Vocabulary/PerDisplayChange.h"

#include <algorithm>
#include <charconv>

namespace vell {

namespace {

// Null for an absent key and for a value of another type alike; otherwise a pointer into
// `userInfo`, so the dictionary must outlive it.
template <class T>
const T* entry(const PlistDictionary& userInfo, std::string_view key) {
    const auto found = userInfo.find(key);
    return found == userInfo.end() ? nullptr : found->second.getIf<T>();
}

// The whole text as a decimal integer.
std::optional<std::int64_t> decimalInteger(const std::string& text) {
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Parsing has to stop exactly at the end, so "12px" fails, as does a number too large for 64
    // bits.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

PerDisplayChange::Operation booleanOperation(const PlistDictionary& userInfo) {
    // A false toggle counts as none and lets "value" decide.
    if (const bool* toggle = entry<bool>(userInfo, "toggle"); toggle && *toggle) return PerDisplayChange::Toggle{};
    if (const bool* value = entry<bool>(userInfo, "value")) return *value;
    return {};
}

PerDisplayChange::Operation textOperation(const std::string& key, const std::string& text) {
    if (key == "zelBarLocation") {
        if (const auto location = zelBarLocation(std::string_view(text))) return *location;
    } else if (key == "zelBarLayout") {
        if (const auto layout = zelBarLayout(std::string_view(text))) return *layout;
    } else if (key == "gridColumns") {
        // "1" gives 2 and "99" gives 10.
        if (const auto columns = decimalInteger(text)) return std::clamp<std::int64_t>(*columns, 2, 10);
    }
    return {};
}

PerDisplayChange::Operation operation(const std::string& key, const PlistDictionary& userInfo) {
    if (key == "useZelBar" || key == "useVellBarForAlwaysHidden" || key == "alwaysShowHiddenItems") {
        return booleanOperation(userInfo);
    }
    const std::string* text = entry<std::string>(userInfo, "stringValue");
    return text ? textOperation(key, *text) : PerDisplayChange::Operation{};
}

}  // namespace

std::optional<PerDisplayChange> readPerDisplayChange(const PlistDictionary& userInfo) {
    const std::string* key = entry<std::string>(userInfo, "key");
    const std::string* scope = entry<std::string>(userInfo, "scope");
    if (!key || !scope) return std::nullopt;
    // An unrecognized scope text does not reject the change; it comes out as the active display.
    return PerDisplayChange{*key, parsePerDisplayScope(*scope), operation(*key, userInfo)};
}

}  // namespace vell
