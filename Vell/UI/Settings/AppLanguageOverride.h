#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

class UserDefaults;

// The interface language the person picks for the application instead of the system's, kept as the
// application's own "AppleLanguages": absent to follow the system, else one localization identifier, which the
// application takes when it next starts (`applyAtLaunch`). The localizations are the bundle's, "Base" left out. Main thread only.
class AppLanguageOverride {
public:
    // The choice that follows the system.
    static constexpr std::string_view kSystem = "system";

    // `defaults` is the application's own domain and outlives the override.
    AppLanguageOverride(UserDefaults& defaults, const std::vector<std::string>& bundleLocalizations);

    // In the bundle's order.
    const std::vector<std::string>& availableLocalizations() const { return available_; }
    // The picker's choices after "System Default": by their display names, compared as plain strings.
    std::vector<std::string> sortedLocalizations() const;

    // The localization that serves `preferred`: itself when available; else, by its language code, the first
    // available that is that code, else the first whose own language code it is; none without a code or a match.
    std::optional<std::string> matchingLocalization(std::string_view preferred) const;

    // The stored choice as the picker shows it: the localization matching the first text of a stored array of
    // texts; kSystem for anything else (nothing stored, another type, an empty array, no match).
    std::string selection() const;
    // Stores the choice: kSystem removes the value, anything else stores it as a one-element array.
    void select(std::string_view choice);
    // At launch, before any text is made: the stored choice, as the selection reads it, becomes the language of
    // the application's texts ahead of the locale environment; kSystem leaves the environment's. Writes nothing.
    void applyAtLaunch() const;

    // The language's name in that language itself, capitalised word by word as the current locale does; the
    // identifier unchanged when no name is known.
    static std::string languageDisplayName(const std::string& identifier);

    // The arguments of "/bin/sh" that start the application bundle at `bundlePath` again with `openTool` once the
    // process `pid` is gone; the paths travel as arguments of their own, never inside the script.
    static std::vector<std::string> relaunchArguments(std::int32_t pid, const std::string& bundlePath,
                                                      const std::string& openTool);

private:
    UserDefaults& defaults_;
    std::vector<std::string> available_;
};

}  // namespace vell
