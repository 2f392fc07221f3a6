#include "Vell/Automation/TriggerFeatureFlagsManager.h"

#include "Platform/Defaults/PlistValueConversion.h"

namespace vell {

namespace {

// The stored list, whole or not at all: one element that is no text leaves every feature off.
std::set<std::string> storedRawValues(const UserDefaults& defaults) {
    const auto stored = defaults.arrayValue(Defaults::rawValue(Defaults::Key::triggerFeatureFlags));
    if (!stored) return {};
    std::set<std::string> rawValues;
    for (const PlistValue& element : *stored) {
        const auto text = asString(element);
        if (!text) return {};
        rawValues.insert(*text);
    }
    return rawValues;
}

}  // namespace

TriggerFeatureFlagsManager::TriggerFeatureFlagsManager(UserDefaults& defaults)
    : defaults_(defaults),
      enabledRawValues_(storedRawValues(defaults), Notify::always),
      showsAllOffInMenuBarMenu_(
          defaults.boolValue(Defaults::rawValue(Defaults::Key::showTriggerFeatureFlagsAllOffMenuItem)).value_or(false)) {}

void TriggerFeatureFlagsManager::disableAll() {
    // Observers hear of the change once it is stored.
    defaults_.set(Defaults::rawValue(Defaults::Key::triggerFeatureFlags), PlistValue(PlistArray{}));
    enabledRawValues_.set({});
}

}  // namespace vell
