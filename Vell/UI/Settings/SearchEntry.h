#pragma once

#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Foundation/SettingsNavigationIdentifier.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// A property of a settings model that a search entry stands for: which model, and the property's name.
struct SettingsProperty {
    enum class Model { general, advanced };

    Model model;
    std::string name;

    static SettingsProperty general(std::string name) { return {Model::general, std::move(name)}; }
    static SettingsProperty advanced(std::string name) { return {Model::advanced, std::move(name)}; }
    bool operator==(const SettingsProperty&) const = default;
};

// A text shown in a result row: its key in the string catalogue and, for a text that names the application, the
// display name that fills the key's one "%@", so that a translation can place the name where its language wants it.
struct SearchTextKey {
    std::string key;
    std::optional<std::string> argument;

    // The text in the preferred language.
    std::string localized() const;
    bool operator==(const SearchTextKey&) const = default;
};

// One entry of the settings search's built-in index: a pane, or a setting that can be found by itself. The plain
// texts are the English ones the search matches; the keys are what a result row shows. Keywords are lower case.
struct SearchEntry {
    std::string id;
    SearchTextKey titleKey;
    std::string titleText;
    std::optional<std::string> descriptionText;
    SettingsNavigationIdentifier pane;
    std::optional<SearchTextKey> sectionKey;
    std::optional<std::string> sectionText;
    std::vector<std::string> keywords;
    std::optional<SettingsProperty> property;

    // The whole index, with the application's display name, made on first use from any thread and kept for the
    // life of the process.
    static const std::vector<SearchEntry>& allEntries();
    // The index with `appName` as the display name in the texts that name the application.
    static std::vector<SearchEntry> makeEntries(std::string_view appName);

    // What must be disclosed for the setting to show when its pane opens: the Layout pane's folded advanced
    // controls for the ids of the settings in them, letter case counting; none for every other id.
    std::optional<SettingsDisclosure> requiredDisclosure() const;
};

}  // namespace vell

template <>
struct std::hash<vell::SettingsProperty> {
    std::size_t operator()(const vell::SettingsProperty& property) const noexcept {
        return std::hash<std::string>{}(property.name) * 31 + static_cast<std::size_t>(property.model);
    }
};
