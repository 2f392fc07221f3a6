#include "Vell/Input/KeyCombination.h"

#include "Platform/Coding/ExactInteger.h"
#include "Platform/Events/HotKeys.h"
#include "Vell/Foundation/SettingsCodingError.h"

#include <nlohmann/json.hpp>

#include <array>
#include <utility>

namespace vell {

std::uint32_t KeyCombination::carbonFlags() const {
    static constexpr std::array<std::pair<std::int64_t, std::uint32_t>, 4> kMasks = {{
        {Modifiers::control, carbonModifiers::controlKey},
        {Modifiers::option, carbonModifiers::optionKey},
        {Modifiers::shift, carbonModifiers::shiftKey},
        {Modifiers::command, carbonModifiers::cmdKey},
    }};
    std::uint32_t flags = 0;
    for (const auto& [modifier, mask] : kMasks) {
        if ((modifiers & modifier) != 0) flags |= mask;
    }
    return flags;
}

PlistData encodeKeyCombination(const KeyCombination& combination) {
    const std::string text = nlohmann::json::array({combination.key.rawValue, combination.modifiers}).dump();
    return PlistData(text.begin(), text.end());
}

std::optional<KeyCombination> decodeOptionalKeyCombination(const PlistData& data) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(data.begin(), data.end());
    } catch (const nlohmann::json::exception& error) {
        throw SettingsDecodingError(std::string("not JSON: ") + error.what());
    }
    if (json.is_null()) return std::nullopt;
    if (!json.is_array() || json.size() != 2) {
        throw SettingsDecodingError("a key combination is an array of exactly two integers");
    }
    const auto key = exactInteger<std::int64_t>(json[0]);
    const auto modifiers = exactInteger<std::int64_t>(json[1]);
    if (!key || !modifiers) throw SettingsDecodingError("a key combination holds a key code and modifiers as integers");
    return KeyCombination{KeyCode{*key}, *modifiers};
}

}  // namespace vell
