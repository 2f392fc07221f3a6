#pragma once

#include "Vell/Foundation/DefaultsKey.h"

#include <map>
#include <string>

namespace vell {

using TextDictionary = std::map<std::string, std::string>;

// The dictionary of text to text stored under `key` in the standard defaults. A missing value, one of another
// kind, or a dictionary with any value that is not text reads as empty: a damaged setting is ignored whole
// rather than half-trusted.
TextDictionary textDictionarySetting(Defaults::Key key);

// Stores `dictionary` under `key` in the standard defaults.
void setTextDictionarySetting(Defaults::Key key, const TextDictionary& dictionary);

}  // namespace vell
