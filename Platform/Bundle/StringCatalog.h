#pragma once

#include "Platform/Bundle/Bundle.h"
#include "Platform/Bundle/PreferredLanguage.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// A bundle's localised texts: its string catalogue, Resources/Localizable.xcstrings (the JSON form in which
// the texts, their translator comments and their translations are kept), read once. A bundle without a
// readable catalogue has no translations.
class StringCatalog {
public:
    explicit StringCatalog(const Bundle& bundle);

    // The main bundle's catalogue, read on first use.
    static const StringCatalog& main();

    // The text for `key` in `language` (a BCP 47 tag): its translation into that language, else into the
    // language's base ("pt" for "pt-BR"), else into the catalogue's source language (for a key that is not
    // itself the text, like "onboarding.mockup.style.default"), else the key itself, which is the text in the
    // source language.
    std::string localizedString(std::string_view key, std::string_view language = preferredLanguage()) const;

    // The text for `key` that counts `count` things: its plural form for that count in `language` (or its base, or
    // the source language, as above), "one" for a count of 1 and "other" for any other, as English and the
    // languages that count as it does tell them apart; a key without plural forms is localizedString's text.
    std::string localizedString(std::string_view key, std::int64_t count,
                                std::string_view language = preferredLanguage()) const;

    // The languages it holds texts in, as the bundle's localizations: its source language first, then every
    // language with a translation, in the order of their tags.
    std::vector<std::string> languages() const;

private:
    std::string sourceLanguage_ = "en";
    std::set<std::string> translatedLanguages_;
    // Key, then language, to text.
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> translations_;
    // Key, then language, then plural category ("one", "other"), to text.
    std::map<std::string, std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>, std::less<>>
        pluralTranslations_;
};

// The text for `english` in the preferred language, from the main bundle's catalogue.
std::string localized(std::string_view english);

// The text for `english` that counts `count` things, in the preferred language's plural form for it, with the
// count filled in (formatLocalized).
std::string localizedCount(std::string_view english, std::int64_t count);

}  // namespace vell
