/*
 * Turns a combination into display text and into its stored JSON and back. Both decoders parse
 * first and then hand the value to combinationIn; they differ only in how they treat null.
 */
#include "Vell/Input/KeyCombination.h"

#include "Platform/AppKit/ShortcutText.h"
#include "Platform/Coding/ExactInteger.h"
#include "Platform/Coding/Json.h"

#include <limits>

namespace vell {

std::string KeyCombination::stringValue(Keyboard& keyboard) const {
    const auto& names = KeyCode::keyNames();
    const auto named = names.find(key);
    return shortcutText(modifiers.eventFlags(), named != names.end() ? named->second : key.character(keyboard));
}

PlistData encodeKeyCombination(const KeyCombination& combination) {
    // Space (49) with control and command (1 + 8 = 9) is stored as the bytes of "[49,9]".
    const std::string text = nlohmann::json::array({combination.key.rawValue, combination.modifiers.rawValue}).dump();
    return PlistData(text.begin(), text.end());
}

namespace {

nlohmann::json parsed(const PlistData& data) {
    try {
        return nlohmann::json::parse(data.begin(), data.end());
    } catch (const nlohmann::json::exception& error) {
        // Rethrown as the decoding error, so callers have one type to catch for bad syntax and bad
        // content.
        throw KeyCombinationDecodingError(std::string("The given data was not valid JSON: ") + error.what());
    }
}

KeyCombination combinationIn(const nlohmann::json& json) {
    if (!json.is_array()) throw KeyCombinationDecodingError("Expected to decode an array of encoded values");
    // Must precede the indexing below: reading a const JSON array past its end is undefined.
    if (json.size() != 2) {
        throw KeyCombinationDecodingError("Expected 2 encoded values, found " + std::to_string(json.size()));
    }
    const auto key = exactInteger<std::int64_t>(json[0]);
    const auto modifiers = exactInteger<std::int64_t>(json[1]);
    if (!key || !modifiers) throw KeyCombinationDecodingError("Expected to decode integers");
    // A keyboard reports 16-bit key codes; anything larger could not be typed nor handed to the system.
    if (!std::in_range<std::uint16_t>(*key)) {
        throw KeyCombinationDecodingError("Key code out of range: " + std::to_string(*key));
    }
    return KeyCombination{KeyCode{*key}, Modifiers{*modifiers}};
}

}  // namespace

KeyCombination decodeKeyCombination(const PlistData& data) { return combinationIn(parsed(data)); }

std::optional<KeyCombination> decodeOptionalKeyCombination(const PlistData& data) {
    // Parsed before the null test, so empty data throws and does not count as "no combination".
    const nlohmann::json json = parsed(data);
    if (json.is_null()) return std::nullopt;
    return combinationIn(json);
}

}  // namespace vell
