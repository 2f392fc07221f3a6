#pragma once

#include "Platform/Defaults/PlistValue.h"
#include "Platform/Defaults/PlistValueConversion.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/DefaultsKey.h"

#include <concepts>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace vell::Defaults {

// The application's standard settings domain, shared by every reader and writer for the life of the process.
// Nothing is registered with it: each reader brings its own fallback. The initial values the settings, the
// profiles and the settings panes share are declared with their records: `defaultZelIconSet`
// (ItemManager/ControlItems/ControlItemImageSet.h), `defaultDisplayConfigurations` (Settings/DisplayZelBarConfiguration.h) and
// `defaultAppearanceConfiguration` (MenuBar/MenuBarAppearanceConfigurationV2.h).
UserDefaults& store();

// The global domain of this machine, where the system keeps settings every application reads ("NSStatusItemSpacing"
// and the like); one instance for the life of the process.
UserDefaults& currentHostGlobalDomain();
// The global domain for any host, where the person's system-wide choices are kept ("_HIHideMenuBar" and the
// like); one instance for the life of the process.
UserDefaults& globalDomain();

// What is stored under the key, or none when it is absent.
std::optional<PlistValue> object(Key key, const UserDefaults& from = store());

// Whether the key holds true: false when it is absent or holds no Boolean, as for a switch never turned on.
bool isOn(Key key, const UserDefaults& from = store());

// A stored value as one of the types a settings domain holds directly, under the read-if-present rule's
// conversions (see PlistValueConversion.h).
template <class T>
std::optional<T> plistAs(const PlistValue& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return asBool(value);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return asInteger(value);
    } else if constexpr (std::is_same_v<T, double>) {
        return asReal(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return asString(value);
    } else if constexpr (std::is_same_v<T, PlistData>) {
        return asData(value);
    } else if constexpr (std::is_same_v<T, PlistDate>) {
        return asDate(value);
    } else if constexpr (std::is_same_v<T, PlistArray>) {
        return asArray(value);
    } else {
        static_assert(std::is_same_v<T, PlistDictionary>, "not a type a settings domain holds");
        return asDictionary(value);
    }
}

// The read-if-present rule every settings model loads by: `property` takes the stored value only when the key
// is present and its value converts to the property's type (`convert` answers none otherwise); else it keeps
// its built-in initial value. Answers whether it took the stored value.
template <class T, class Convert>
    requires std::invocable<Convert&, const PlistValue&>
bool readIfPresent(Key key, T& property, Convert&& convert, const UserDefaults& from = store()) {
    const auto stored = object(key, from);
    if (!stored) return false;
    std::optional<T> converted = convert(*stored);
    if (!converted) return false;
    property = std::move(*converted);
    return true;
}

// As above, for the property types a settings domain holds directly.
template <class T>
bool readIfPresent(Key key, T& property, const UserDefaults& from = store()) {
    return readIfPresent(key, property, plistAs<T>, from);
}

}  // namespace vell::Defaults
