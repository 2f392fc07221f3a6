/*
 * Loads a bundle's JSON catalogue into nested maps once, then answers text lookups from those maps
 * alone. The constructor walks the parsed tree, keeps the entries with the expected shape and
 * skips the others one by one. Lookups try a short list of languages and end at the key itself, so
 * they give some text even for an empty catalogue. A counted lookup tries the plural forms first
 * and falls back to the plain lookup. The free functions at the end share the main bundle's
 * catalogue.
 */
#include "Platform/Bundle/StringCatalog.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Coding/Json.h"

#include <array>

#include <fstream>

namespace vell {

namespace {

using nlohmann::json;

json readCatalogue(const Bundle& bundle) {
    const auto file = bundle.resource("Localizable.xcstrings");
    if (!file) return json::object();
    std::ifstream in(*file);
    json catalogue = json::parse(in, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a failed parse gives a discarded value, which is no object, so
    // malformed JSON ends up as an empty catalogue.
    return catalogue.is_object() ? catalogue : json::object();
}

// The translated value of one language's entry: {"stringUnit": {"value": "..."}}.
const json* translatedValue(const json& localization) {
    if (!localization.is_object()) return nullptr;
    const auto unit = localization.find("stringUnit");
    if (unit == localization.end() || !unit->is_object()) return nullptr;
    const auto value = unit->find("value");
    // The pointer leads into the caller's JSON, so it must not outlive it.
    return value != unit->end() && value->is_string() ? &*value : nullptr;
}

// The plural forms of one language's entry: {"variations": {"plural": {"one": {"stringUnit": {...}}, ...}}}.
std::map<std::string, std::string, std::less<>> pluralValues(const json& localization) {
    std::map<std::string, std::string, std::less<>> forms;
    if (!localization.is_object()) return forms;
    const auto variations = localization.find("variations");
    if (variations == localization.end() || !variations->is_object()) return forms;
    const auto plural = variations->find("plural");
    if (plural == variations->end() || !plural->is_object()) return forms;
    for (const auto& [category, variation] : plural->items()) {
        // A category without a usable string is dropped, so an empty result means there are no
        // plural forms at all.
        if (const json* value = translatedValue(variation)) forms[category] = value->get<std::string>();
    }
    return forms;
}

// The candidates a language's text is looked for under, in order.
std::array<std::string_view, 3> languageCandidates(std::string_view language, std::string_view source) {
    // "pt-BR" with source "en" gives "pt-BR", "pt", "en". A tag without a hyphen appears twice,
    // since substr with npos takes all of it. The views point into the arguments, which must
    // outlive the array.
    return {language, language.substr(0, language.find('-')), source};
}

}  // namespace

StringCatalog::StringCatalog(const Bundle& bundle) {
    const json catalogue = readCatalogue(bundle);
    if (const auto source = catalogue.find("sourceLanguage"); source != catalogue.end() && source->is_string()) {
        sourceLanguage_ = source->get<std::string>();
    }
    const auto strings = catalogue.find("strings");
    // Leaving here keeps the source language read above, with no translations.
    if (strings == catalogue.end() || !strings->is_object()) return;
    for (const auto& [key, entry] : strings->items()) {
        // The contains test has to come first: operator[] on a const JSON object requires the key
        // to exist.
        if (!entry.is_object() || !entry.contains("localizations") || !entry["localizations"].is_object()) continue;
        for (const auto& [language, localization] : entry["localizations"].items()) {
            if (const json* value = translatedValue(localization)) {
                translations_[key][language] = value->get<std::string>();
                translatedLanguages_.insert(language);
            }
            // Independent of the plain value above: one localization may supply both. The maps
            // gain a key only when there is text to store.
            if (auto forms = pluralValues(localization); !forms.empty()) {
                pluralTranslations_[key][language] = std::move(forms);
                translatedLanguages_.insert(language);
            }
        }
    }
}

const StringCatalog& StringCatalog::main() {
    // Initialised once even when several threads arrive together; a catalogue file changed later
    // is not read again.
    static const StringCatalog catalogue(Bundle::main());
    return catalogue;
}

std::string StringCatalog::localizedString(std::string_view key, std::string_view language) const {
    const auto entry = translations_.find(key);
    if (entry != translations_.end()) {
        for (const std::string_view candidate : languageCandidates(language, sourceLanguage_)) {
            const auto text = entry->second.find(candidate);
            if (text != entry->second.end()) return text->second;
        }
    }
    return std::string(key);
}

std::string StringCatalog::localizedString(std::string_view key, std::int64_t count, std::string_view language) const {
    const auto entry = pluralTranslations_.find(key);
    if (entry != pluralTranslations_.end()) {
        const std::string_view category = count == 1 ? "one" : "other";
        for (const std::string_view candidate : languageCandidates(language, sourceLanguage_)) {
            const auto forms = entry->second.find(candidate);
            if (forms == entry->second.end()) continue;
            // Within one language a missing "one" falls to that language's "other" before the next
            // language is tried, so a count of 1 prefers "de" "other" to "en" "one".
            if (const auto text = forms->second.find(category); text != forms->second.end()) return text->second;
            if (const auto other = forms->second.find("other"); other != forms->second.end()) return other->second;
        }
    }
    // No candidate had a fitting plural form, so the plain translation or the key serves.
    return localizedString(key, language);
}

std::vector<std::string> StringCatalog::languages() const {
    std::vector<std::string> languages{sourceLanguage_};
    for (const std::string& language : translatedLanguages_) {
        // The source language is already first, translated or not: "en" with the set {de, en, fr}
        // gives en, de, fr.
        if (language != sourceLanguage_) languages.push_back(language);
    }
    return languages;
}

// The default argument calls preferredLanguage() on every lookup, so the language is not fixed
// when the catalogue loads.
std::string localized(std::string_view english) { return StringCatalog::main().localizedString(english); }

std::string localizedCount(std::string_view english, std::int64_t count) {
    return formatLocalized(StringCatalog::main().localizedString(english, count), count);
}

}  // namespace vell
