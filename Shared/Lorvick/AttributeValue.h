#pragma once

#include "Platform/Accessibility/AXObject.h"
#include "Shared/Lorvick/AXError.h"
#include "Shared/Lorvick/UIElement.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vell::lorvick {

// A value read from an element, unpacked once by its platform type: an element becomes a UIElement; a point,
// size, rectangle or range stays itself; an error value becomes an AXError (handed out, not thrown); every
// other object (text, number, truth value, list, dictionary, null) is kept as the platform's object. Lists are
// unpacked entry by entry only where a read says so; they then hold values of this kind.
//
// Values are also what callers write: packed the other way, with a UIElement written as its platform element.
class AttributeValue {
public:
    using List = std::vector<AttributeValue>;
    using Storage = std::variant<UIElement, Point, Size, Rect, AXRange, AXError, AXObject, List>;

    AttributeValue(UIElement element) : storage_(std::move(element)) {}
    AttributeValue(Point point) : storage_(point) {}
    AttributeValue(Size size) : storage_(size) {}
    AttributeValue(Rect rect) : storage_(rect) {}
    AttributeValue(AXRange range) : storage_(range) {}
    AttributeValue(AXError error) : storage_(std::move(error)) {}
    AttributeValue(AXObject object) : storage_(std::move(object)) {}
    AttributeValue(List list) : storage_(std::move(list)) {}
    AttributeValue(std::string text) : storage_(AXObject(std::move(text))) {}
    AttributeValue(const char* text) : storage_(AXObject(text)) {}
    AttributeValue(bool flag) : storage_(AXObject(flag)) {}
    AttributeValue(double number) : storage_(AXObject(number)) {}
    AttributeValue(std::int64_t number) : storage_(AXObject(number)) {}
    AttributeValue(int number) : storage_(AXObject(std::int64_t{number})) {}

    const Storage& storage() const { return storage_; }

    // The value as the caller's type, as the platform's object bridging gives it: text from a text object, a
    // truth value from a boolean, a number from a number (an integer also as a real), a list of objects from a
    // list object; the unpacked kinds as themselves. None when it is not of that type.
    template <class T>
    std::optional<T> as() const;

private:
    Storage storage_;
};

// Unpacks a platform value; lists stay platform lists.
AttributeValue unpack(const AXObject& object);
// Unpacks a platform value, and a list entry by entry.
AttributeValue unpackDeeply(const AXObject& object);
// The platform value to write.
AXObject pack(const AttributeValue& value);

// Text for people: "(x, y, width, height)" for a rectangle, an element's description, and so on.
std::string describe(const AttributeValue& value);

}  // namespace vell::lorvick
