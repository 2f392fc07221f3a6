#pragma once

#include "Simulator/Model/AccessibilityElement.h"
#include "Simulator/Model/AccessibilityValue.h"

#include <map>
#include <optional>
#include <set>
#include <string>

namespace vell::sim {

// An attribute placed on an element from outside (a scenario, a test): a value of any kind, or none for an
// attribute the element has without a value at the moment.
struct PlantedAttribute {
    std::optional<AccessibilityValue> value;
    bool settable = false;
};

// What the world keeps for the accessibility interface beyond the trees it works out on demand.
struct AccessibilityState {
    // Bundle identifiers of the processes allowed to use the interface, and how often each was asked to.
    std::set<std::string> trustedBundleIdentifiers;
    std::map<std::string, int> promptCounts;
    std::map<AccessibilityElement, std::map<std::string, PlantedAttribute>> plantedAttributes;
    // Applications whose "AXEnhancedUserInterface" was switched on.
    std::set<Pid> enhancedUserInterface;
};

}  // namespace vell::sim
