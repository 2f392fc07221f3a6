#pragma once

#include "Platform/Defaults/PlistValue.h"
#include "Vell/Vocabulary/PerDisplayScope.h"
#include "Vell/Vocabulary/ZelBarLayout.h"
#include "Vell/Vocabulary/ZelBarLocation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace vell {

// One per-display change as the settings URL scheme announces it, read from the notification's user information.
struct PerDisplayChange {
    struct Toggle {
        bool operator==(const Toggle&) const = default;
    };
    // The operation the key and its value ask for; none when the value is missing, of the wrong type or
    // unreadable, or the key names no per-display field.
    using Operation = std::variant<std::monostate, Toggle, bool, ZelBarLocation, ZelBarLayout, std::int64_t>;

    std::string key;
    PerDisplayScope scope;  // a named display comes as specificDisplay
    Operation operation;

    // The display the change names, if any.
    const std::string* namedDisplayUUID() const {
        return scope.kind == PerDisplayScope::Kind::specificDisplay ? &scope.uuid : nullptr;
    }
};

// None when "key" or "scope" is missing or not text. A true "toggle" comes first for the Boolean fields, then
// "value"; "zelBarLocation" and "zelBarLayout" take in "stringValue" a text their URL forms accept,
// "gridColumns" a decimal number, clamped to 2...10.
std::optional<PerDisplayChange> readPerDisplayChange(const PlistDictionary& userInfo);

}  // namespace vell
