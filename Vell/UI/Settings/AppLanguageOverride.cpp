/*
 * Turns a stored language choice into one of the bundle's localizations and carries it across a
 * relaunch. select() writes the choice to the defaults without checking it, so selection() judges
 * the value when reading and passes its first entry through matchingLocalization().
 * applyAtLaunch() goes through selection() too, so the picker and the application's texts agree on
 * the same stored value. The language helpers at the top use ICU to reduce identifiers to bare
 * language codes.
 */
#include "Vell/UI/Settings/AppLanguageOverride.h"

#include "Platform/Bundle/PreferredLanguage.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Defaults/UserDefaults.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace vell {

namespace {

constexpr char kAppleLanguagesKey[] = "AppleLanguages";

icu::Locale localeOf(std::string_view identifier) {
    UErrorCode status = U_ZERO_ERROR;
    // Passes pointer and length, because a string_view need not end in a null character.
    icu::Locale locale = icu::Locale::forLanguageTag(icu::StringPiece(identifier.data(), static_cast<int32_t>(identifier.size())), status);
    return U_SUCCESS(status) ? locale : icu::Locale();
}

// Drops script and region: "pt-BR" gives "pt" and "zh-Hans" gives "zh".
std::string languageCode(std::string_view identifier) {
    const icu::Locale locale = localeOf(identifier);
    return locale.isBogus() ? std::string() : std::string(locale.getLanguage());
}

}  // namespace

AppLanguageOverride::AppLanguageOverride(UserDefaults& defaults, const std::vector<std::string>& bundleLocalizations)
    : defaults_(defaults) {
    requireMainActor();
    std::ranges::copy_if(bundleLocalizations, std::back_inserter(available_),
                         [](const std::string& localization) { return localization != "Base"; });
}

std::vector<std::string> AppLanguageOverride::sortedLocalizations() const {
    requireMainActor();
    std::vector<std::pair<std::string, std::string>> named;
    for (const std::string& localization : available_) named.emplace_back(languageDisplayName(localization), localization);
    // The sort is stable, so localizations with equal display names keep the bundle's order.
    std::ranges::stable_sort(named, {}, &std::pair<std::string, std::string>::first);
    std::vector<std::string> sorted;
    for (auto& [name, localization] : named) sorted.push_back(std::move(localization));
    return sorted;
}

// With "en" and "pt-BR" available, "pt-BR" matches itself. "pt-PT" is not listed and neither is
// its code "pt", so the last search finds "pt-BR", which shares that code.
std::optional<std::string> AppLanguageOverride::matchingLocalization(std::string_view preferred) const {
    requireMainActor();
    if (std::ranges::find(available_, preferred) != available_.end()) return std::string(preferred);
    const std::string code = languageCode(preferred);
    if (code.empty()) return std::nullopt;
    if (std::ranges::find(available_, code) != available_.end()) return code;
    const auto sharing = std::ranges::find_if(
        available_, [&code](const std::string& localization) { return languageCode(localization) == code; });
    if (sharing != available_.end()) return *sharing;
    return std::nullopt;
}

std::string AppLanguageOverride::selection() const {
    requireMainActor();
    const std::optional<PlistValue> stored = defaults_.value(kAppleLanguagesKey);
    const PlistArray* languages = stored ? stored->getIf<PlistArray>() : nullptr;
    if (!languages || languages->empty()) return std::string(kSystem);
    const std::string* first = languages->front().getIf<std::string>();
    if (!first) return std::string(kSystem);
    // One entry of another type voids the whole array, even when the first entry is a usable text.
    const bool allTexts = std::ranges::all_of(*languages, [](const PlistValue& value) { return value.getIf<std::string>(); });
    if (!allTexts) return std::string(kSystem);
    return matchingLocalization(*first).value_or(std::string(kSystem));
}

void AppLanguageOverride::select(std::string_view choice) {
    requireMainActor();
    if (choice == kSystem) {
        defaults_.remove(kAppleLanguagesKey);
    } else {
        defaults_.set(kAppleLanguagesKey, PlistValue(PlistArray{PlistValue(std::string(choice))}));
    }
}

void AppLanguageOverride::applyAtLaunch() const {
    requireMainActor();
    const std::string chosen = selection();
    setApplicationLanguage(chosen == kSystem ? std::nullopt : std::optional<std::string>(chosen));
}

std::string AppLanguageOverride::languageDisplayName(const std::string& identifier) {
    const icu::Locale locale = localeOf(identifier);
    if (locale.isBogus() || std::string_view(locale.getLanguage()).empty()) return identifier;
    icu::UnicodeString name;
    // The locale is also passed as the display language, which is what makes the name come out in
    // its own language.
    locale.getDisplayName(locale, name);
    std::string text;
    name.toTitle(nullptr, icu::Locale::getDefault()).toUTF8String(text);
    // Without a name of its own, the locale answers its code.
    if (text.empty() || languageCode(text) == locale.getLanguage()) return identifier;
    return text;
}

std::vector<std::string> AppLanguageOverride::relaunchArguments(std::int32_t pid, const std::string& bundlePath,
                                                                const std::string& openTool) {
    // kill -0 sends no signal and only tests that the process exists, so the loop polls every 0.1
    // seconds until it has gone.
    const std::string script = "while /bin/kill -0 " + std::to_string(pid) +
                               " 2>/dev/null; do /bin/sleep 0.1; done; \"$2\" \"$1\"";
    // After -c and the script, sh takes the next argument as $0, so "vell-relaunch" fills that
    // place, bundlePath becomes $1 and openTool $2. Changing this order would break the script's
    // last command.
    return {"-c", script, "vell-relaunch", bundlePath, openTool};
}

}  // namespace vell
