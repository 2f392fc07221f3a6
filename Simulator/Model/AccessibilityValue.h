#pragma once

#include "Platform/Accessibility/AXObject.h"
#include "Platform/Coding/Json.h"
#include "Platform/Geometry/Geometry.h"
#include "Simulator/Model/AccessibilityElement.h"

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace vell::sim {

// A value of the accessibility interface as the world holds it: an element, a point, size, rectangle, range
// or error code, or a plain object (null, text, number, truth value, list, dictionary).
class AccessibilityValue {
public:
    struct Null {
        bool operator==(const Null&) const = default;
    };
    using List = std::vector<AccessibilityValue>;
    using Dictionary = std::map<std::string, AccessibilityValue>;
    using Storage = std::variant<Null, AccessibilityElement, Point, Size, Rect, AXRange, AXErrorValue, std::string,
                                 std::int64_t, double, bool, List, Dictionary>;

    AccessibilityValue() = default;
    template <class T>
        requires std::is_constructible_v<Storage, T&&> && (!std::is_same_v<std::decay_t<T>, AccessibilityValue>)
    AccessibilityValue(T&& value) : storage_(std::forward<T>(value)) {}
    AccessibilityValue(const char* text) : storage_(std::string(text)) {}
    AccessibilityValue(int number) : storage_(std::int64_t{number}) {}

    const Storage& storage() const { return storage_; }
    template <class T>
    const T* as() const {
        return std::get_if<T>(&storage_);
    }

    bool operator==(const AccessibilityValue&) const = default;

private:
    Storage storage_;
};

// The protocol's form, which Platform/Simulated/Accessibility/SimulatedValueCoding.h reads and writes: text, numbers,
// truth values and lists as themselves, the rest as one-key objects ({"element": token}, {"point": [x, y]},
// {"size": [w, h]}, {"rect": [x, y, w, h]}, {"range": [location, length]}, {"error": code}, {"null": true},
// {"dictionary": {...}}).
void to_json(nlohmann::json& encoded, const AccessibilityValue& value);
// Throws nlohmann::json exceptions on a form it cannot read.
void from_json(const nlohmann::json& encoded, AccessibilityValue& value);

}  // namespace vell::sim
