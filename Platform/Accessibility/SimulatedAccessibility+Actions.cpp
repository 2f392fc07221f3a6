/*
 * Each call sends a named request about the element through ask. The two copying calls pass the
 * reply to decoded with a lambda that fills the caller's output, while performAction has no output
 * and returns just the reply's error.
 */
#include "Platform/Accessibility/SimulatedAccessibility.h"

#include "Platform/Accessibility/SimulatedValueCoding.h"

namespace vell {

using nlohmann::json;

AXErrorCode SimulatedAccessibility::copyActionNames(const AXUIElementRef& element, std::vector<std::string>& names) {
    // The lambda replaces the whole of names, so earlier entries are not kept.
    return decoded(ask(element, "accessibility.actionNames"),
                   [&](const json& result) { names = result.get<std::vector<std::string>>(); });
}

AXErrorCode SimulatedAccessibility::copyActionDescription(const AXUIElementRef& element, std::string_view action,
                                                          AXObject& description) {
    return decoded(ask(element, "accessibility.actionDescription", {{"action", action}}),
                   [&](const json& result) { description = decodeAXObject(result); });
}

AXErrorCode SimulatedAccessibility::performAction(const AXUIElementRef& element, std::string_view action) {
    return ask(element, "accessibility.performAction", {{"action", action}}).error;
}

}  // namespace vell
