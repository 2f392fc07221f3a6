/*
 * Compares simulated elements by their whole token, so two objects built from the same token are
 * equal even if their messaging time-outs differ.
 */
#include "Platform/Simulated/Accessibility/SimulatedElement.h"

namespace vell {

bool SimulatedElement::isEqual(const AXPlatformElement& other) const {
    const auto* simulated = dynamic_cast<const SimulatedElement*>(&other);
    return simulated && simulated->token_ == token_;
}

std::string SimulatedElement::description() const {
    return "<SimulatedElement " + token_.value("kind", std::string("?")) + " " +
           std::to_string(token_.value("number", 0)) + " pid=" + std::to_string(token_.value("pid", 0)) + ">";
}

}  // namespace vell
