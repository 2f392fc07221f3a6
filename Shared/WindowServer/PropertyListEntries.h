#pragma once

#include "Platform/Coding/Json.h"
#include "Platform/WindowServer/WindowServerTypes.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

// Reads of the property lists the window server answers with, which check each value's kind as they go.
namespace vell {

// The entry's text, or none when it is missing or not text.
inline std::optional<std::string> textEntry(const PropertyList& dictionary, std::string_view key) {
    const auto found = dictionary.find(key);
    if (found == dictionary.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// Whether the value is a list of dictionaries only.
inline bool isDictionaryList(const PropertyList& value) {
    return value.is_array() &&
           std::all_of(value.begin(), value.end(), [](const PropertyList& entry) { return entry.is_object(); });
}

}  // namespace vell
