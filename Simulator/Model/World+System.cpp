/*
 * Holds the machine-wide state of the simulated Mac: power, network, thermal state, location and
 * permission decisions. Setters compare the new value with the current one and return silently if
 * they match; otherwise they store first and notify afterwards, so a listener that reads back sees
 * the new value. The power modes can also be read as a settings dictionary through storeValue, and
 * changing either mode announces that key.
 */
#include "Simulator/Model/DefaultsValueJson.h"
#include "Simulator/Model/World.h"
#include "Simulator/Protocol/PermissionNames.h"

#include <stdexcept>

namespace vell::sim {

namespace {

using nlohmann::json;

// Refuses a description that is no object of property-list values.
void checkPowerSourceDescription(const json& description) {
    if (!description.is_object()) throw std::invalid_argument("a power source's description is an object");
    for (const auto& [key, value] : description.items()) {
        try {
            plistOf(value);
        } catch (const std::invalid_argument&) {
            throw std::invalid_argument("\"" + key + "\": no value a power source's description holds");
        }
    }
}

}  // namespace

void World::setPowerSources(std::vector<json> descriptions) {
    // All descriptions are checked before anything is stored, so one bad entry leaves the old list
    // whole. The comparison below includes order, so reordered sources count as a change.
    for (const json& description : descriptions) checkPowerSourceDescription(description);
    if (descriptions == powerSources_) return;
    powerSources_ = std::move(descriptions);
    notify(notifications::powerSourcesDidChange);
}

void World::setLowPowerMode(bool on) {
    if (on == lowPowerMode_) return;
    lowPowerMode_ = on;
    notify(notifications::powerStateDidChange);
    announceSettingsChange();
}

// No value means the Mac has no high power mode, which differs from false, a mode that is present
// but off.
void World::setHighPowerMode(std::optional<bool> mode) {
    if (mode == highPowerMode_) return;
    highPowerMode_ = mode;
    announceSettingsChange();
}

void World::setEnergyMode(std::string_view mode) {
    if (mode != "low" && mode != "automatic" && mode != "high") {
        throw std::invalid_argument("no energy mode \"" + std::string(mode) + "\"; low, automatic or high");
    }
    // Both refusals come before the first setter, so a rejected mode changes nothing.
    if (mode == "high" && !highPowerMode_) throw std::invalid_argument("this Mac has no high power mode");
    // The two flags are set one after the other and each announces its own change: going from low
    // to high sends the settings notification twice, with both flags off in between.
    setLowPowerMode(mode == "low");
    if (highPowerMode_) setHighPowerMode(mode == "high");
}

void World::announceSettingsChange() {
    notify(notifications::storeKeysDidChange, {{"keys", json::array({std::string(kPowerManagementSettingsKey)})}});
}

void World::setNetworkOnline(bool online) {
    if (online == networkOnline_) return;
    networkOnline_ = online;
    notify(notifications::networkPathDidChange, {{"satisfied", online}});
}

void World::setThermalState(ThermalState state) {
    if (state == thermalState_) return;
    thermalState_ = state;
    notify(notifications::thermalStateDidChange);
}

// A pair with no entry counts as notDetermined, so deciding notDetermined for it is no change and
// sends nothing.
PermissionDecision World::permissionDecision(AskedPermission permission, const std::string& bundleIdentifier) const {
    const auto found = permissionDecisions_.find({permission, bundleIdentifier});
    return found == permissionDecisions_.end() ? PermissionDecision::notDetermined : found->second;
}

void World::decidePermission(AskedPermission permission, const std::string& bundleIdentifier,
                             PermissionDecision decision) {
    if (decision == permissionDecision(permission, bundleIdentifier)) return;
    permissionDecisions_[{permission, bundleIdentifier}] = decision;
    notify(notifications::authorizationDidChange,
           {{"permission", std::string(askedPermissionName(permission))}, {"bundleIdentifier", bundleIdentifier}});
}

// Records that a prompt was shown, repeats included. It neither decides the permission nor
// notifies.
void World::promptForPermission(AskedPermission permission, const std::string& bundleIdentifier) {
    permissionPrompts_.emplace_back(permission, bundleIdentifier);
}

// No location stands for a failed fix, and the notification then carries a failed flag in place of
// coordinates.
void World::setLocation(std::optional<LocationFix> location) {
    if (location == location_) return;
    location_ = location;
    notify(notifications::locationDidChange, location ? json{{"latitude", location->latitude}, {"longitude", location->longitude}}
                                                       : json{{"failed", true}});
}

json World::powerManagementSettings() const {
    json settings = {{"LowPowerMode", lowPowerMode_ ? 1 : 0}};
    // The key is left out altogether on a Mac without the mode, so readers can tell absent from
    // off.
    if (highPowerMode_) settings["HighPowerMode"] = *highPowerMode_ ? 1 : 0;
    return settings;
}

// Any other key yields a JSON null.
json World::storeValue(std::string_view key) const {
    return key == kPowerManagementSettingsKey ? powerManagementSettings() : json();
}

}  // namespace vell::sim
