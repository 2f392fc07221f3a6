#include "Vell/Input/KeyCombination.h"

#include "Platform/Coding/ExactInteger.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <limits>

namespace vell {

namespace {

// Words are separated by white space; the first letter of each goes upper case, the rest lower case. Bytes
// outside ASCII (symbols, other scripts) stay as they are.
std::string capitalizingWords(std::string text) {
    bool startsWord = true;
    for (char& character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (std::isspace(byte)) {
            startsWord = true;
            continue;
        }
        if (byte < 0x80) character = static_cast<char>(startsWord ? std::toupper(byte) : std::tolower(byte));
        startsWord = false;
    }
    return text;
}

}  // namespace

std::string KeyCombination::stringValue(Keyboard& keyboard) const {
    const auto& names = KeyCode::keyNames();
    const auto named = names.find(key);
    return modifiers.symbols() + " " +
           capitalizingWords(named != names.end() ? named->second : key.character(keyboard));
}

PlistData encodeKeyCombination(const KeyCombination& combination) {
    const std::string text = nlohmann::json::array({combination.key.rawValue, combination.modifiers.rawValue}).dump();
    return PlistData(text.begin(), text.end());
}

namespace {

nlohmann::json parsed(const PlistData& data) {
    try {
        return nlohmann::json::parse(data.begin(), data.end());
    } catch (const nlohmann::json::exception& error) {
        throw KeyCombinationDecodingError(std::string("The given data was not valid JSON: ") + error.what());
    }
}

KeyCombination combinationIn(const nlohmann::json& json) {
    if (!json.is_array()) throw KeyCombinationDecodingError("Expected to decode an array of encoded values");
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
    const nlohmann::json json = parsed(data);
    if (json.is_null()) return std::nullopt;
    return combinationIn(json);
}

}  // namespace vell
