/*
 * Translates between the platform's objects and AttributeValue, and turns both into text. Each
 * direction is a visitor over a variant: Unpacker sorts a platform object into its kind, Packer
 * turns it back, and the two describers write text. The typed read `as` looks either at the
 * unpacked kinds or inside a kept platform object, depending on the type asked for. Lists make
 * packing and describing recursive, whereas unpacking goes at most one level down.
 */
#include "Shared/Lorvick/AttributeValue.h"

#include "Platform/Accessibility/AXPlatformElement.h"
#include "Shared/Diagnostics/DoubleDescription.h"

namespace vell::lorvick {

namespace {

// Copies the value out when the variant holds exactly a T. T must be one of the variant's own
// types, or this does not compile.
template <class T>
std::optional<T> alternative(const AttributeValue::Storage& storage) {
    if (const T* value = std::get_if<T>(&storage)) return *value;
    return std::nullopt;
}

// A plain object bridged to T.
template <class T>
std::optional<T> bridged(const AttributeValue::Storage& storage) {
    const AXObject* object = std::get_if<AXObject>(&storage);
    if (!object) return std::nullopt;
    if (const T* value = object->as<T>()) return *value;
    return std::nullopt;
}

// The exact overloads win over the template, which takes what is left: null, text, numbers, truth
// values, lists and dictionaries. A new platform kind would land there too and be kept as an
// object.
struct Unpacker {
    AttributeValue operator()(const AXUIElementRef& element) const { return UIElement(element); }
    AttributeValue operator()(const Point& point) const { return point; }
    AttributeValue operator()(const Size& size) const { return size; }
    AttributeValue operator()(const Rect& rect) const { return rect; }
    AttributeValue operator()(const AXRange& range) const { return range; }
    AttributeValue operator()(const AXErrorValue& error) const { return AXError(error.code); }
    template <class Other>
    AttributeValue operator()(const Other& other) const {
        // Wrapped explicitly so that whatever arrives here is stored as an AXObject.
        return AXObject(other);
    }
};

struct Packer {
    AXObject operator()(const UIElement& element) const { return element.platformElement(); }
    AXObject operator()(const AXError& error) const { return AXErrorValue{error.code()}; }
    AXObject operator()(const AXObject& object) const { return object; }
    AXObject operator()(const AttributeValue::List& list) const {
        AXObject::List packed;
        // Entries are packed recursively, so lists within lists come out as platform lists at
        // every depth.
        for (const AttributeValue& entry : list) packed.push_back(pack(entry));
        return packed;
    }
    // Takes the point, size, rectangle and range, which the platform object holds as they are.
    template <class Geometry>
    AXObject operator()(const Geometry& value) const {
        return value;
    }
};

// Declared ahead because ObjectDescriber calls it for the entries of lists and dictionaries, while
// it visits with ObjectDescriber itself.
std::string describeObject(const AXObject& object);

std::string describeList(const auto& list, const auto& describeEntry) {
    // The opening bracket is the one character present before the first entry, so a longer text
    // calls for a separator: 1 and 2 give "[1, 2]", and an empty list gives "[]".
    std::string text = "[";
    for (const auto& entry : list) text += (text.size() > 1 ? ", " : "") + describeEntry(entry);
    return text + "]";
}

struct ObjectDescriber {
    std::string operator()(const AXObject::Null&) const { return "null"; }
    std::string operator()(const AXUIElementRef& element) const { return element ? element->description() : "null"; }
    std::string operator()(const Point& p) const { return "(" + doubleDescription(p.x) + ", " + doubleDescription(p.y) + ")"; }
    std::string operator()(const Size& s) const {
        return "(" + doubleDescription(s.width) + ", " + doubleDescription(s.height) + ")";
    }
    std::string operator()(const Rect& r) const {
        return "(" + doubleDescription(r.minX()) + ", " + doubleDescription(r.minY()) + ", " +
               doubleDescription(r.width()) + ", " + doubleDescription(r.height()) + ")";
    }
    // Braces set a range apart from a point: location 3 and length 5 give "{3, 5}".
    std::string operator()(const AXRange& r) const {
        return "{" + std::to_string(r.location) + ", " + std::to_string(r.length) + "}";
    }
    std::string operator()(const AXErrorValue& e) const { return AXError(e.code).description(); }
    // Text is written without quotes, so the text "null" reads the same as a null object.
    std::string operator()(const std::string& text) const { return text; }
    std::string operator()(std::int64_t number) const { return std::to_string(number); }
    std::string operator()(double number) const { return doubleDescription(number); }
    std::string operator()(bool flag) const { return flag ? "true" : "false"; }
    std::string operator()(const AXObject::List& list) const { return describeList(list, describeObject); }
    std::string operator()(const AXObject::Dictionary& dictionary) const {
        return describeList(dictionary, [](const auto& entry) { return entry.first + ": " + describeObject(entry.second); });
    }
};

std::string describeObject(const AXObject& object) { return std::visit(ObjectDescriber{}, object.storage()); }

struct ValueDescriber {
    std::string operator()(const UIElement& element) const { return element.description(); }
    std::string operator()(const AXError& error) const { return error.description(); }
    std::string operator()(const AXObject& object) const { return describeObject(object); }
    std::string operator()(const AttributeValue::List& list) const { return describeList(list, describe); }
    // Goes back through the platform object, so that a rectangle reads the same whether it was
    // unpacked or still sits in a platform list.
    template <class Geometry>
    std::string operator()(const Geometry& value) const {
        return describeObject(AXObject(value));
    }
};

}  // namespace

template <class T>
std::optional<T> AttributeValue::as() const {
    if constexpr (std::is_same_v<T, AttributeValue>) {
        return *this;
    } else if constexpr (std::is_same_v<T, double>) {
        // An integer object is tried first and converted, so 3 reads as 3.0; above 2^53 the result
        // may be rounded. The int64 read below has no such conversion from a real.
        if (const auto integer = bridged<std::int64_t>(storage_)) return static_cast<double>(*integer);
        return bridged<double>(storage_);
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> ||
                         std::is_same_v<T, AXObject::List> || std::is_same_v<T, AXObject::Dictionary>) {
        return bridged<T>(storage_);
    } else {
        // Asking for AXObject succeeds only for values kept as objects: text gives its object, but
        // a point gives none. A list from unpackDeeply is found as AttributeValue::List here, not
        // as AXObject::List above.
        return alternative<T>(storage_);
    }
}

// The body of `as` is visible only in this file, so callers can link only against the types
// instantiated here. A new type needs its own line.
template std::optional<AttributeValue> AttributeValue::as<AttributeValue>() const;
template std::optional<UIElement> AttributeValue::as<UIElement>() const;
template std::optional<Point> AttributeValue::as<Point>() const;
template std::optional<Size> AttributeValue::as<Size>() const;
template std::optional<Rect> AttributeValue::as<Rect>() const;
template std::optional<AXRange> AttributeValue::as<AXRange>() const;
template std::optional<AXError> AttributeValue::as<AXError>() const;
template std::optional<AXObject> AttributeValue::as<AXObject>() const;
template std::optional<AttributeValue::List> AttributeValue::as<AttributeValue::List>() const;
template std::optional<std::string> AttributeValue::as<std::string>() const;
template std::optional<bool> AttributeValue::as<bool>() const;
template std::optional<double> AttributeValue::as<double>() const;
template std::optional<std::int64_t> AttributeValue::as<std::int64_t>() const;
template std::optional<AXObject::List> AttributeValue::as<AXObject::List>() const;
template std::optional<AXObject::Dictionary> AttributeValue::as<AXObject::Dictionary>() const;

AttributeValue unpack(const AXObject& object) { return std::visit(Unpacker{}, object.storage()); }

AttributeValue unpackDeeply(const AXObject& object) {
    const auto* list = object.as<AXObject::List>();
    if (!list) return unpack(object);
    AttributeValue::List entries;
    // Uses unpack for the entries, so a list inside the list stays a platform list.
    for (const AXObject& entry : *list) entries.push_back(unpack(entry));
    return entries;
}

AXObject pack(const AttributeValue& value) { return std::visit(Packer{}, value.storage()); }

std::string describe(const AttributeValue& value) { return std::visit(ValueDescriber{}, value.storage()); }

}  // namespace vell::lorvick
