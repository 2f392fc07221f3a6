#include "Platform/Bundle/StringCatalog.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace vell {

namespace {

using nlohmann::json;

json readCatalogue(const Bundle& bundle) {
    const auto file = bundle.resource("Localizable.xcstrings");
    if (!file) return json::object();
    std::ifstream in(*file);
    json catalogue = json::parse(in, nullptr, /*allow_exceptions=*/false);
    return catalogue.is_object() ? catalogue : json::object();
}

// The translated value of one language's entry: {"stringUnit": {"value": "..."}}.
const json* translatedValue(const json& localization) {
    if (!localization.is_object()) return nullptr;
    const auto unit = localization.find("stringUnit");
    if (unit == localization.end() || !unit->is_object()) return nullptr;
    const auto value = unit->find("value");
    return value != unit->end() && value->is_string() ? &*value : nullptr;
}

}  // namespace

StringCatalog::StringCatalog(const Bundle& bundle) {
    const json catalogue = readCatalogue(bundle);
    if (const auto source = catalogue.find("sourceLanguage"); source != catalogue.end() && source->is_string()) {
        sourceLanguage_ = source->get<std::string>();
    }
    const auto strings = catalogue.find("strings");
    if (strings == catalogue.end() || !strings->is_object()) return;
    for (const auto& [key, entry] : strings->items()) {
        if (!entry.is_object() || !entry.contains("localizations") || !entry["localizations"].is_object()) continue;
        for (const auto& [language, localization] : entry["localizations"].items()) {
            if (const json* value = translatedValue(localization)) {
                translations_[key][language] = value->get<std::string>();
                translatedLanguages_.insert(language);
            }
        }
    }
}

const StringCatalog& StringCatalog::main() {
    static const StringCatalog catalogue(Bundle::main());
    return catalogue;
}

std::string StringCatalog::localizedString(std::string_view key, std::string_view language) const {
    const auto entry = translations_.find(key);
    if (entry != translations_.end()) {
        const std::string_view base = language.substr(0, language.find('-'));
        for (const std::string_view candidate : {language, base, std::string_view(sourceLanguage_)}) {
            const auto text = entry->second.find(candidate);
            if (text != entry->second.end()) return text->second;
        }
    }
    return std::string(key);
}

std::vector<std::string> StringCatalog::languages() const {
    std::vector<std::string> languages{sourceLanguage_};
    for (const std::string& language : translatedLanguages_) {
        if (language != sourceLanguage_) languages.push_back(language);
    }
    return languages;
}

std::string localized(std::string_view english) { return StringCatalog::main().localizedString(english); }

}  // namespace vell
