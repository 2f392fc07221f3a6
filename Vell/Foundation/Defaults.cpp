/*
 * Opens the settings domains and reads single keys from them, translating each Key to its stored
 * name through rawValue.
 */
#include "Vell/Foundation/Defaults.h"

namespace vell::Defaults {

UserDefaults& store() { return UserDefaults::standard(); }

UserDefaults& currentHostGlobalDomain() {
    static UserDefaults domain(std::string(kGlobalDomainName), PreferencesHost::current);
    return domain;
}

UserDefaults& globalDomain() {
    // Braces matter here: with parentheses this line would declare a function instead of a
    // variable.
    static UserDefaults domain{std::string(kGlobalDomainName)};
    return domain;
}

std::optional<PlistValue> object(Key key, const UserDefaults& from) { return from.value(rawValue(key)); }

bool isOn(Key key, const UserDefaults& from) { return from.boolValue(rawValue(key)).value_or(false); }

}  // namespace vell::Defaults
