#pragma once

#include "Platform/Accessibility/AXErrorCode.h"
#include "Platform/Geometry/Geometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace vell {

class AXPlatformElement;

// An element of the accessibility interface as the platform hands it out: an object with an identity of its
// own. Two objects may denote the same element on screen (see AXPlatformElement::isEqual).
using AXUIElementRef = std::shared_ptr<const AXPlatformElement>;

// A run of characters or rows: where it starts and how long it is.
struct AXRange {
    std::int64_t location = 0;
    std::int64_t length = 0;
    bool operator==(const AXRange&) const = default;
};

// An error code wrapped as a value, as a batch read reports the attributes it could not read.
struct AXErrorValue {
    AXErrorCode code = AXErrorCode::success;
    bool operator==(const AXErrorValue&) const = default;
};

// A value as the accessibility interface passes it: an element, one of the wrapped values (point, size,
// rectangle, range, error), or a plain object (null, text, integer or real number, truth value, list,
// dictionary with text keys).
class AXObject {
public:
    struct Null {
        bool operator==(const Null&) const = default;
    };
    using List = std::vector<AXObject>;
    using Dictionary = std::map<std::string, AXObject>;
    using Storage = std::variant<Null, AXUIElementRef, Point, Size, Rect, AXRange, AXErrorValue, std::string,
                                 std::int64_t, double, bool, List, Dictionary>;

    AXObject() = default;
    template <class T>
        requires std::is_constructible_v<Storage, T&&> && (!std::is_same_v<std::decay_t<T>, AXObject>)
    AXObject(T&& value) : storage_(std::forward<T>(value)) {}
    AXObject(const char* text) : storage_(std::string(text)) {}
    AXObject(int number) : storage_(std::int64_t{number}) {}

    const Storage& storage() const { return storage_; }

    template <class T>
    bool is() const {
        return std::holds_alternative<T>(storage_);
    }
    // The value as T, or nullptr when it is something else.
    template <class T>
    const T* as() const {
        return std::get_if<T>(&storage_);
    }

private:
    Storage storage_;
};

// The platform's type identifier of a value's kind (what CFGetTypeID gives on a Mac), for diagnostics.
std::uint64_t axTypeID(const AXObject& object);
// The type identifier of lists (CFArrayGetTypeID).
std::uint64_t axListTypeID();

}  // namespace vell
