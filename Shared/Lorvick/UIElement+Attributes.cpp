/*
 * Reads and writes an element's attributes, translating between platform objects and typed values.
 * A read fetches an AXObject through callLocked, lets foundValue judge the code, then unpacks the
 * local object and converts it to the requested type once the platform call has returned. List
 * reads do the conversion entry by entry. Writes go the other way, packing the value first unless
 * it is itself an element. Names travel as text, and Attribute members are translated only at the
 * edges.
 */
#include "Shared/Lorvick/UIElement.h"

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Shared/Lorvick/AXError.h"
#include "Shared/Lorvick/AttributeValue.h"
#include "Shared/Lorvick/ElementCall.h"
#include "Shared/Lorvick/LorvickLog.h"

namespace vell::lorvick {

using detail::callLocked;
using detail::foundValue;
using detail::namesOf;

namespace {

// Takes the value as T or throws illegalArgument, so an answer of the wrong kind surfaces as an
// error; none is kept for values that are absent.
template <class T>
T typed(const AttributeValue& value) {
    auto converted = value.as<T>();
    if (!converted) throw AXError(AXErrorCode::illegalArgument);
    return std::move(*converted);
}

// The entries of a platform list, each unpacked and as T; illegalArgument when it is not a list.
template <class T>
std::vector<T> typedEntries(const AXObject& value) {
    const auto* list = value.as<AXObject::List>();
    if (!list) throw AXError(AXErrorCode::illegalArgument);
    std::vector<T> entries;
    entries.reserve(list->size());
    // One entry that is not a T throws out of the loop, so the caller gets the full list or an
    // error, not a partial list.
    for (const AXObject& entry : *list) entries.push_back(typed<T>(unpack(entry)));
    return entries;
}

// The names that are Attribute members; `onUnrecognized` hears of the others.
std::vector<Attribute> recognized(const std::vector<std::string>& names,
                                  const std::function<void(const std::string&)>& onUnrecognized) {
    std::vector<Attribute> attributes;
    for (const std::string& name : names) {
        if (const auto attribute = fromRawValue<Attribute>(name)) {
            attributes.push_back(*attribute);
        } else if (onUnrecognized) {
            // Reached only with a non-empty function; parameterizedAttributes passes nullptr,
            // which drops unknown names without a report.
            onUnrecognized(name);
        }
    }
    return attributes;
}

// Hands the object back still packed, so that attribute can unpack it whole while arrayAttribute
// walks its entries.
std::optional<AXObject> copyValue(detail::ElementStorage& storage, std::string_view name) {
    AXObject value;
    const AXErrorCode code = callLocked(storage, [&](Accessibility& platform, const AXUIElementRef& element) {
        return platform.copyAttributeValue(element, name, value);
    });
    if (!foundValue(code)) return std::nullopt;
    return value;
}

}  // namespace

template <class T>
std::optional<T> UIElement::attribute(std::string_view name) const {
    const auto value = copyValue(*storage_, name);
    if (!value) return std::nullopt;
    return typed<T>(unpack(*value));
}

// An absent attribute gives none, while an empty platform list gives an empty vector, so callers
// can tell the two apart.
template <class T>
std::optional<std::vector<T>> UIElement::arrayAttribute(std::string_view name) const {
    const auto value = copyValue(*storage_, name);
    if (!value) return std::nullopt;
    return typedEntries<T>(*value);
}

// Index and maximum are passed on as given. The result is as long as the list that comes back, so
// its size, not maxValues, says how many values there are.
template <class T>
std::optional<std::vector<T>> UIElement::valuesForAttribute(std::string_view name, std::int64_t startAtIndex,
                                                            std::int64_t maxValues) const {
    AXObject values;
    const AXErrorCode code = callLocked(*storage_, [&](Accessibility& platform, const AXUIElementRef& element) {
        return platform.copyAttributeValues(element, name, startAtIndex, maxValues, values);
    });
    if (!foundValue(code)) return std::nullopt;
    return typedEntries<T>(values);
}

// The parameter is packed before callLocked is entered, leaving just the platform call inside it.
template <class T>
std::optional<T> UIElement::parameterizedAttribute(std::string_view name, const AttributeValue& parameter) const {
    const AXObject packed = pack(parameter);
    AXObject value;
    const AXErrorCode code = callLocked(*storage_, [&](Accessibility& platform, const AXUIElementRef& element) {
        return platform.copyParameterizedAttributeValue(element, name, packed, value);
    });
    if (!foundValue(code)) return std::nullopt;
    return typed<T>(unpack(value));
}

// Here attributeUnsupported and illegalArgument both give none, while the other failing codes,
// noValue among them, throw. A count of 0 is returned as 0, not as none.
std::optional<std::int64_t> UIElement::valueCountForAttribute(std::string_view name) const {
    std::int64_t count = 0;
    const AXErrorCode code = callLocked(*storage_, [&](Accessibility& platform, const AXUIElementRef& element) {
        return platform.getAttributeValueCount(element, name, count);
    });
    if (code == AXErrorCode::attributeUnsupported || code == AXErrorCode::illegalArgument) return std::nullopt;
    if (code != AXErrorCode::success) throw AXError(code);
    return count;
}

std::optional<std::int64_t> UIElement::valueCountForAttribute(Attribute attribute) const {
    return valueCountForAttribute(rawValue(attribute));
}

std::vector<std::string> UIElement::attributesAsStrings() const {
    return namesOf(*storage_, [](Accessibility& platform, const AXUIElementRef& element, std::vector<std::string>& names) {
        return platform.copyAttributeNames(element, names);
    });
}

// Gives only the names that Attribute knows; a name outside it goes to the debug log and can still
// be seen through attributesAsStrings.
std::vector<Attribute> UIElement::attributes() const {
    return recognized(attributesAsStrings(), [](const std::string& name) {
        lorvickLog().log(LogLevel::debug, "Unrecognized attribute: " + name);
    });
}

std::vector<std::string> UIElement::parameterizedAttributesAsStrings() const {
    return namesOf(*storage_, [](Accessibility& platform, const AXUIElementRef& element, std::vector<std::string>& names) {
        return platform.copyParameterizedAttributeNames(element, names);
    });
}

std::vector<Attribute> UIElement::parameterizedAttributes() const {
    return recognized(parameterizedAttributesAsStrings(), nullptr);
}

// Probes by asking for zero values from index 0 and judges by the code alone; the returned object
// is ignored. Having no value still counts as support. A code other than the three handled here
// throws instead of being taken for a no.
bool UIElement::attributeIsSupported(std::string_view name) const {
    AXObject values;
    const AXErrorCode code = callLocked(*storage_, [&](Accessibility& platform, const AXUIElementRef& element) {
        return platform.copyAttributeValues(element, name, 0, 0, values);
    });
    if (code == AXErrorCode::success || code == AXErrorCode::noValue) return true;
    if (code == AXErrorCode::attributeUnsupported) return false;
    throw AXError(code);
}

// Codes that mean no value answer false instead of throwing; other failures throw, so they cannot
// be mistaken for a read-only attribute.
bool UIElement::attributeIsSettable(std::string_view name) const {
    bool settable = false;
    const AXErrorCode code = callLocked(*storage_, [&](Accessibility& platform, const AXUIElementRef& element) {
        return platform.isAttributeSettable(element, name, settable);
    });
    if (meansNoValue(code)) return false;
    if (code != AXErrorCode::success) throw AXError(code);
    return settable;
}

// An element written as the value holds both elements' locks for the call.
void UIElement::setAttribute(std::string_view name, const AttributeValue& value) const {
    AXErrorCode code;
    if (const auto* element = std::get_if<UIElement>(&value.storage())) {
        // The other element's platformElement is read inside the lambda, so that read and the
        // platform call fall under the same pair of locks; reading it earlier would put it outside
        // them.
        code = detail::withBothLocked(*storage_, element->storage(), [&] {
            Accessibility& platform = PlatformBinding::platform().accessibility();
            return platform.setAttributeValue(storage_->state.element, name, element->platformElement());
        });
    } else {
        const AXObject packed = pack(value);
        code = callLocked(*storage_, [&](Accessibility& platform, const AXUIElementRef& own) {
            return platform.setAttributeValue(own, name, packed);
        });
    }
    if (code != AXErrorCode::success) throw AXError(code);
}

void UIElement::setAttribute(Attribute attribute, const AttributeValue& value) const {
    setAttribute(rawValue(attribute), value);
}

// The four reader templates are defined in this source file, so code elsewhere can link only
// against the types instantiated below. Another type needs its own LORVICK_READ_AS line, and
// AttributeValue::as must be able to produce it.
#define LORVICK_READ_AS(T)                                                                                         \
    template std::optional<T> UIElement::attribute<T>(std::string_view) const;                                     \
    template std::optional<std::vector<T>> UIElement::arrayAttribute<T>(std::string_view) const;                   \
    template std::optional<std::vector<T>> UIElement::valuesForAttribute<T>(std::string_view, std::int64_t,        \
                                                                            std::int64_t) const;                   \
    template std::optional<T> UIElement::parameterizedAttribute<T>(std::string_view, const AttributeValue&) const;

// With AttributeValue itself in the list, a caller can read an attribute without settling its type
// beforehand.
LORVICK_READ_AS(AttributeValue)
LORVICK_READ_AS(UIElement)
LORVICK_READ_AS(Point)
LORVICK_READ_AS(Size)
LORVICK_READ_AS(Rect)
LORVICK_READ_AS(AXRange)
LORVICK_READ_AS(AXError)
LORVICK_READ_AS(std::string)
LORVICK_READ_AS(bool)
LORVICK_READ_AS(double)
LORVICK_READ_AS(std::int64_t)
LORVICK_READ_AS(AXObject::List)
LORVICK_READ_AS(AXObject::Dictionary)

#undef LORVICK_READ_AS

}  // namespace vell::lorvick
