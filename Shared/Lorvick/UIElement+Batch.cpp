/*
 * Reads many attributes of an element with one platform call and pairs the answers with the
 * requested names by position. readBatch makes the call, and two policies build on its answer.
 * getMultipleAttributes throws on a failed call or on an error value that means more than absence;
 * attributeValues drops error values and turns a failed or mismatched answer into an empty map.
 * inspect formats the result of the throwing form as text.
 */
#include "Shared/Lorvick/UIElement.h"

#include "Shared/Lorvick/AXBatchDiagnostics.h"
#include "Shared/Lorvick/AXError.h"
#include "Shared/Lorvick/AttributeValue.h"
#include "Shared/Lorvick/ElementCall.h"

namespace vell::lorvick {

using detail::callLocked;

namespace {

struct BatchAnswer {
    AXErrorCode code = AXErrorCode::success;
    AXObject::List values;  // the platform's answer as a list; empty when it is no list
};

// One platform call for all the names, traced by the batch diagnostics when a handler is installed.
BatchAnswer readBatch(const UIElement& element, const std::vector<std::string>& names) {
    AXObject raw;
    BatchAnswer answer;
    answer.code = callLocked(element.storage(), [&](Accessibility& platform, const AXUIElementRef& own) {
        return platform.copyMultipleAttributeValues(own, names, 0, raw);
    });
    // Returning here skips the diagnostics, so only calls that succeeded are traced.
    if (answer.code != AXErrorCode::success) return answer;
    std::optional<AXBatchDiagnostics::Batch> batch;
    if (AXBatchDiagnostics::handler()) {
        // A pid that cannot be read stays -1 in the trace; swallowing the error keeps it from
        // failing a read that has already succeeded.
        ProcessID pid = -1;
        try {
            pid = element.pid();
        } catch (const AXError&) {
        }
        batch = AXBatchDiagnostics::reportBefore(pid, names, raw);
    }
    // reportBefore has been given the raw object by now, so an answer that is no list is still
    // traced, and reportAfter then hears of 0 values.
    if (const auto* list = raw.as<AXObject::List>()) answer.values = *list;
    if (batch) AXBatchDiagnostics::reportAfter(*batch, answer.values.size());
    return answer;
}

// The strict walk: nulls and absent values are left out, any other error value fails the read. An answer with
// fewer entries than names leaves the rest out.
template <class Key>
std::map<Key, AttributeValue> strictValues(const std::vector<Key>& keys, const AXObject::List& values) {
    std::map<Key, AttributeValue> result;
    // With three keys and two values the loop stops at index 2, and the third key is missing from
    // the result.
    for (std::size_t index = 0; index < keys.size() && index < values.size(); ++index) {
        const AXObject& value = values[index];
        if (value.is<AXObject::Null>()) continue;
        if (const auto* error = value.as<AXErrorValue>()) {
            if (meansNoValue(error->code)) continue;
            throw AXError(error->code);
        }
        // A key asked for twice keeps the later value; a null or absent later one leaves the
        // earlier in place.
        result.insert_or_assign(keys[index], unpack(value));
    }
    return result;
}

std::vector<std::string> attributeNames(const std::vector<Attribute>& attributes) {
    std::vector<std::string> names;
    for (const Attribute attribute : attributes) names.emplace_back(rawValue(attribute));
    return names;
}

}  // namespace

std::map<std::string, AttributeValue> UIElement::getMultipleAttributes(const std::vector<std::string>& names) const {
    const BatchAnswer answer = readBatch(*this, names);
    if (answer.code != AXErrorCode::success) throw AXError(answer.code);
    return strictValues(names, answer.values);
}

std::map<Attribute, AttributeValue> UIElement::getMultipleAttributes(const std::vector<Attribute>& attributes) const {
    const BatchAnswer answer = readBatch(*this, attributeNames(attributes));
    if (answer.code != AXErrorCode::success) throw AXError(answer.code);
    return strictValues(attributes, answer.values);
}

std::map<Attribute, AttributeValue> UIElement::attributeValues(const std::vector<Attribute>& attributes) const {
    const BatchAnswer answer = readBatch(*this, attributeNames(attributes));
    // Unlike in strictValues, a count mismatch voids the whole answer: three attributes with two
    // values give an empty map.
    if (answer.code != AXErrorCode::success || answer.values.size() != attributes.size()) return {};
    std::map<Attribute, AttributeValue> result;
    for (std::size_t index = 0; index < attributes.size(); ++index) {
        const AXObject& value = answer.values[index];
        // An error value is skipped whatever its code, but nulls are not filtered here and go
        // through unpackDeeply.
        if (value.is<AXErrorValue>()) continue;
        result.insert_or_assign(attributes[index], unpackDeeply(value));
    }
    return result;
}

// Entries come in the map's key order, not the platform's. The separator test counts on the
// opening bracket: the size is 1 before the first entry and larger afterwards. With no values the
// text is "[]", and an AXError from either read replaces the whole text.
std::string UIElement::inspect() const {
    try {
        std::string text = "[";
        for (const auto& [attribute, value] : getMultipleAttributes(attributes())) {
            text += (text.size() > 1 ? ", " : "") + std::string(rawValue(attribute)) + ": " + describe(value);
        }
        return text + "]";
    } catch (const AXError&) {
        return "InvalidUIElement";
    }
}

}  // namespace vell::lorvick
