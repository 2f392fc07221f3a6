#pragma once

#include "Platform/Defaults/PlistValue.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/DefaultsKey.h"

#include <optional>

namespace vell::Defaults {

// The value a setting of the models has while nothing is stored under its key, in its stored form, for the
// settings the settings URL scheme names: the models start from it, a toggle of a switch never stored flips it and
// a get reports it. None for any other key.
std::optional<PlistValue> initialValue(Key key);

// What the models have for a listed key: the stored value when it reads as T, else the initial one.
template <class T>
T effectiveValue(Key key, const UserDefaults& from) {
    T value = *plistAs<T>(*initialValue(key));
    readIfPresent(key, value, from);
    return value;
}

}  // namespace vell::Defaults
