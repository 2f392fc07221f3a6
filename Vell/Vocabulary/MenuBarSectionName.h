#pragma once

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <string_view>

namespace vell {

// The three sections of the menu bar, from right to left. Their raw texts key the saved layouts' section orders.
enum class MenuBarSectionName { visible, hidden, alwaysHidden };

namespace detail {
inline constexpr std::array<std::string_view, 3> kMenuBarSectionRawValues = {"visible", "hidden", "alwaysHidden"};
inline constexpr std::array<std::string_view, 3> kMenuBarSectionTitles = {"Visible", "Hidden", "Always-Hidden"};
inline constexpr std::array<std::string_view, 3> kMenuBarSectionLogStrings = {"visible section", "hidden section",
                                                                             "always-hidden section"};
}

// Every section, in order.
inline constexpr std::array<MenuBarSectionName, 3> kAllMenuBarSectionNames = {
    MenuBarSectionName::visible, MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden};

constexpr std::string_view rawValue(MenuBarSectionName name) {
    return detail::kMenuBarSectionRawValues[static_cast<std::size_t>(name)];
}

// How the person sees the section named, in English: the key of its localized title.
constexpr std::string_view title(MenuBarSectionName name) {
    return detail::kMenuBarSectionTitles[static_cast<std::size_t>(name)];
}

// How log and report lines name the section.
constexpr std::string_view logString(MenuBarSectionName name) {
    return detail::kMenuBarSectionLogStrings[static_cast<std::size_t>(name)];
}

// The section whose raw text is exactly `text`; none for any other text, however close.
constexpr std::optional<MenuBarSectionName> menuBarSectionName(std::string_view text) {
    for (std::size_t index = 0; index < detail::kMenuBarSectionRawValues.size(); ++index) {
        if (detail::kMenuBarSectionRawValues[index] == text) return static_cast<MenuBarSectionName>(index);
    }
    return std::nullopt;
}

// Coded as the raw text; decoding any other value throws nlohmann::json::type_error (MenuBarSectionName.cpp).
void to_json(nlohmann::json& json, MenuBarSectionName name);
void from_json(const nlohmann::json& json, MenuBarSectionName& name);

}  // namespace vell
