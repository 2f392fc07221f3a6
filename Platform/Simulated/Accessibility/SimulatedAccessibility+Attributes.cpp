/*
 * Translates attribute calls into simulator requests and their JSON answers back into the caller's
 * output. Each method names its call and arguments and sends them through ask, which adds the
 * element's token. Methods that return data give decoded a small lambda that fills the output, so
 * an error answer leaves that output untouched.
 */
#include "Platform/Simulated/Accessibility/SimulatedAccessibility.h"

#include "Platform/Simulated/Accessibility/SimulatedValueCoding.h"
#include "Simulator/Protocol/CallNames.h"

namespace vell {

namespace accessibilityCalls = sim::callNames::accessibility;

namespace {

using nlohmann::json;

// Skips entries that are not text instead of failing: ["AXRole", 3, "AXTitle"] gives two names. A
// null result has nothing to iterate and gives an empty list, so the name queries below succeed
// with no names in that case.
std::vector<std::string> textsOf(const json& result) {
    std::vector<std::string> texts;
    for (const json& entry : result) {
        if (entry.is_string()) texts.push_back(entry.get<std::string>());
    }
    return texts;
}

}  // namespace

AXErrorCode SimulatedAccessibility::copyAttributeValue(const AXUIElementRef& element, std::string_view attribute,
                                                       AXObject& value) {
    return decoded(ask(element, accessibilityCalls::attributeValue, {{"attribute", attribute}}),
                   [&](const json& result) { value = decodeAXObject(result); });
}

AXErrorCode SimulatedAccessibility::copyAttributeValues(const AXUIElementRef& element, std::string_view attribute,
                                                        std::int64_t index, std::int64_t maxValues, AXObject& values) {
    // The range goes out as given; a negative index or an oversized maxValues is not checked on
    // this side.
    const Answer answer = ask(element, accessibilityCalls::attributeValues,
                              {{"attribute", attribute}, {"index", index}, {"maxValues", maxValues}});
    return decoded(answer, [&](const json& result) { values = decodeAXObject(result); });
}

AXErrorCode SimulatedAccessibility::getAttributeValueCount(const AXUIElementRef& element, std::string_view attribute,
                                                           std::int64_t& count) {
    // Any JSON number converts, with a fraction cut off (2.7 gives 2). Text or null throws, so
    // count stays as it was and the caller gets illegalArgument.
    return decoded(ask(element, accessibilityCalls::attributeValueCount, {{"attribute", attribute}}),
                   [&](const json& result) { count = result.get<std::int64_t>(); });
}

AXErrorCode SimulatedAccessibility::copyAttributeNames(const AXUIElementRef& element, std::vector<std::string>& names) {
    return decoded(ask(element, accessibilityCalls::attributeNames), [&](const json& result) { names = textsOf(result); });
}

AXErrorCode SimulatedAccessibility::copyParameterizedAttributeNames(const AXUIElementRef& element,
                                                                    std::vector<std::string>& names) {
    return decoded(ask(element, accessibilityCalls::parameterizedAttributeNames),
                   [&](const json& result) { names = textsOf(result); });
}

AXErrorCode SimulatedAccessibility::copyParameterizedAttributeValue(const AXUIElementRef& element,
                                                                    std::string_view attribute, const AXObject& parameter,
                                                                    AXObject& value) {
    const Answer answer = ask(element, accessibilityCalls::parameterizedAttributeValue,
                              {{"attribute", attribute}, {"parameter", encodeAXObject(parameter)}});
    return decoded(answer, [&](const json& result) { value = decodeAXObject(result); });
}

AXErrorCode SimulatedAccessibility::isAttributeSettable(const AXUIElementRef& element, std::string_view attribute,
                                                        bool& settable) {
    // Only a JSON boolean is accepted; a 1 or the text "true" throws and becomes illegalArgument.
    return decoded(ask(element, accessibilityCalls::isAttributeSettable, {{"attribute", attribute}}),
                   [&](const json& result) { settable = result.get<bool>(); });
}

AXErrorCode SimulatedAccessibility::setAttributeValue(const AXUIElementRef& element, std::string_view attribute,
                                                      const AXObject& value) {
    // The arguments are built before ask looks at the element, so the value is encoded even when
    // the element is then refused.
    return ask(element, accessibilityCalls::setAttributeValue, {{"attribute", attribute}, {"value", encodeAXObject(value)}})
        .error;
}

AXErrorCode SimulatedAccessibility::copyMultipleAttributeValues(const AXUIElementRef& element,
                                                                const std::vector<std::string>& attributes,
                                                                std::uint32_t options, AXObject& values) {
    // All names travel in one request, so an application that does not answer costs a single wait.
    // Asking for three attributes one by one would wait three times, 18 seconds at the default
    // time-out.
    const Answer answer =
        ask(element, accessibilityCalls::multipleAttributeValues, {{"attributes", attributes}, {"options", options}});
    return decoded(answer, [&](const json& result) { values = decodeAXObject(result); });
}

}  // namespace vell
