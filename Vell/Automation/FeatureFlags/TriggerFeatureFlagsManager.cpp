/*
 * Keeps the set of enabled features in memory, mirrors it to the user defaults and announces
 * changes. The setters each prepare a whole new set and go through replaceEnabledRawValues, which
 * assigns it before storing and telling, so a handler that asks the manager already sees the new
 * state. The constructor takes the same path with storing and handlers held back. The menu option
 * for switching all off has its own key and does not run the change handlers.
 */
#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Defaults/PlistValueConversion.h"

namespace vell {

namespace {

// The stored list, whole or not at all: one element that is no text leaves every feature off.
std::set<std::string> storedTriggerFeatureRawValues(const UserDefaults& defaults) {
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
      showsAllOffInMenuBarMenu_(Defaults::isOn(Defaults::Key::showTriggerFeatureFlagsAllOffMenuItem, defaults)) {
    requireMainActor();
    // Loading uses the ordinary setter, which would store the set again. With a malformed list,
    // read as empty, that would overwrite what is stored merely by making the manager.
    suppressPersist_ = true;
    setEnabledRawValues(storedTriggerFeatureRawValues(defaults));
    suppressPersist_ = false;
}

bool TriggerFeatureFlagsManager::isEnabled(TriggerFeature feature) const {
    return enabledRawValues_.contains(std::string(rawValue(feature)));
}

void TriggerFeatureFlagsManager::setEnabledRawValues(std::set<std::string> rawValues) {
    requireMainActor();
    replaceEnabledRawValues(std::move(rawValues), Tell::onChange);
}

void TriggerFeatureFlagsManager::setEnabled(bool enabled, TriggerFeature feature) {
    requireMainActor();
    // Changes a copy, so that replaceEnabledRawValues can still compare with the old set. Texts
    // that name no feature are carried along untouched.
    std::set<std::string> rawValues = enabledRawValues_;
    if (enabled) {
        rawValues.insert(std::string(rawValue(feature)));
    } else {
        rawValues.erase(std::string(rawValue(feature)));
    }
    replaceEnabledRawValues(std::move(rawValues), Tell::always);
}

void TriggerFeatureFlagsManager::disableAll() {
    requireMainActor();
    replaceEnabledRawValues({}, Tell::always);
}

void TriggerFeatureFlagsManager::replaceEnabledRawValues(std::set<std::string> rawValues, Tell tell) {
    requireMainActor();
    // Compared before the move below overwrites the old set. The result only decides whether
    // observers hear of it; storing and the handlers do not depend on it.
    const bool changed = rawValues != enabledRawValues_;
    enabledRawValues_ = std::move(rawValues);
    if (!suppressPersist_) persistAndTellHandlers();
    // Observers hear once the change is stored and every handler has returned.
    if (changed || tell == Tell::always) enabledRawValuesChanges_.send(enabledRawValues_);
}

void TriggerFeatureFlagsManager::persistAndTellHandlers() {
    persist();
    // The handlers there are now: one added by a handler waits for the next change.
    handlerTurns_.send({});
}

void TriggerFeatureFlagsManager::persist() const {
    requireMainActor();
    PlistArray stored;
    // The set iterates in sorted order, so the stored list is sorted and without duplicates:
    // "network" switched on before "display" is still stored after it.
    for (const std::string& rawValue : enabledRawValues_) stored.emplace_back(rawValue);
    defaults_.set(Defaults::rawValue(Defaults::Key::triggerFeatureFlags), PlistValue(std::move(stored)));
}

Subscription TriggerFeatureFlagsManager::addChangeHandler(ChangeHandler handler) {
    requireMainActor();
    // The subject sends an empty value, so a handler gets no arguments and asks the manager for
    // the state.
    return handlerTurns_.publisher().sink([handler = std::move(handler)](std::monostate) { handler(); });
}

void TriggerFeatureFlagsManager::setShowsAllOffInMenuBarMenu(bool shows) {
    requireMainActor();
    showsAllOffInMenuBarMenu_.set(shows);
    defaults_.set(Defaults::rawValue(Defaults::Key::showTriggerFeatureFlagsAllOffMenuItem), PlistValue(shows));
}

ViewBinding<bool> TriggerFeatureFlagsManager::binding(TriggerFeature feature) {
    requireMainActor();
    const Lifetime::Witness lifetime = lifetime_.witness();
    return ViewBinding<bool>{
        .get = [this, lifetime, feature] { return !lifetime.isOver() && isEnabled(feature); },
        .set = [this, lifetime, feature](bool enabled) {
            if (!lifetime.isOver()) setEnabled(enabled, feature);
        },
    };
}

}  // namespace vell
