/*
 * Forwards action calls to the simulator through ask; those that return data hand the answer to
 * decoded, which runs the conversion only on success.
 */
#include "Platform/Simulated/Accessibility/SimulatedAccessibility.h"

#include "Platform/Simulated/Accessibility/SimulatedValueCoding.h"
#include "Simulator/Protocol/CallNames.h"

namespace vell {

namespace accessibilityCalls = sim::callNames::accessibility;

using nlohmann::json;

AXErrorCode SimulatedAccessibility::copyActionNames(const AXUIElementRef& element, std::vector<std::string>& names) {
    // An entry that is not text makes get throw, which decoded turns into illegalArgument; names
    // is assigned after the conversion, so it then keeps its old content.
    return decoded(ask(element, accessibilityCalls::actionNames),
                   [&](const json& result) { names = result.get<std::vector<std::string>>(); });
}

AXErrorCode SimulatedAccessibility::copyActionDescription(const AXUIElementRef& element, std::string_view action,
                                                          AXObject& description) {
    return decoded(ask(element, accessibilityCalls::actionDescription, {{"action", action}}),
                   [&](const json& result) { description = decodeAXObject(result); });
}

// The code from ask is the whole outcome.
AXErrorCode SimulatedAccessibility::performAction(const AXUIElementRef& element, std::string_view action) {
    return ask(element, accessibilityCalls::performAction, {{"action", action}}).error;
}

}  // namespace vell
