/*
 * Converts between a map of texts and the property-list dictionary in the defaults, checking each
 * value's kind only when reading.
 */
#include "Vell/Items/TextDictionarySetting.h"

#include "Vell/Foundation/Defaults.h"

namespace vell {

TextDictionary textDictionarySetting(Defaults::Key key) {
    PlistDictionary stored;
    if (!Defaults::readIfPresent(key, stored)) return {};
    TextDictionary texts;
    for (const auto& [name, value] : stored) {
        const auto* text = value.getIf<std::string>();
        // Entries already gathered are dropped too: {"a": "x", "b": 3} gives {}, not {"a": "x"}.
        if (!text) return {};
        texts.emplace(name, *text);
    }
    return texts;
}

void setTextDictionarySetting(Defaults::Key key, const TextDictionary& dictionary) {
    PlistDictionary stored;
    for (const auto& [name, text] : dictionary) stored.emplace(name, text);
    Defaults::store().set(Defaults::rawValue(key), std::move(stored));
}

}  // namespace vell
