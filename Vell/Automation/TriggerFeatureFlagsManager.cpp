/*
 * Holds the switched-on trigger features and the option for the all-off menu item as observable
 * values backed by the user defaults. Both are loaded in the constructor; from then on the setters
 * change value and store together, and the store is not read again. disableAll goes through
 * setEnabledRawValues, so it stores and notifies by the same path.
 */
#include "Vell/Automation/TriggerFeatureFlagsManager.h"

#include "Platform/Concurrency/MainActor.h"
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
      enabledRawValues_(storedRawValues(defaults)),
      showsAllOffInMenuBarMenu_(Defaults::isOn(Defaults::Key::showTriggerFeatureFlagsAllOffMenuItem, defaults)) {
    requireMainActor();
}

void TriggerFeatureFlagsManager::setEnabledRawValues(std::set<std::string> rawValues) {
    requireMainActor();
    // Observers hear of the change once it is stored.
    persist(rawValues);
    // Moving leaves rawValues unspecified, so this has to follow persist, which still reads it.
    enabledRawValues_.set(std::move(rawValues));
}

void TriggerFeatureFlagsManager::setShowsAllOffInMenuBarMenu(bool shows) {
    requireMainActor();
    showsAllOffInMenuBarMenu_.set(shows);
    defaults_.set(Defaults::rawValue(Defaults::Key::showTriggerFeatureFlagsAllOffMenuItem), PlistValue(shows));
}

void TriggerFeatureFlagsManager::disableAll() { setEnabledRawValues({}); }

void TriggerFeatureFlagsManager::persist(const std::set<std::string>& rawValues) const {
    PlistArray stored;
    // A set iterates in sorted order without repeats, so the same features always give the same
    // stored list.
    for (const std::string& rawValue : rawValues) stored.emplace_back(rawValue);
    defaults_.set(Defaults::rawValue(Defaults::Key::triggerFeatureFlags), PlistValue(std::move(stored)));
}

}  // namespace vell
