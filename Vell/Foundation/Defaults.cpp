#include "Vell/Foundation/Defaults.h"

namespace vell::Defaults {

UserDefaults& store() { return UserDefaults::standard(); }

std::optional<PlistValue> object(Key key, const UserDefaults& from) { return from.value(rawValue(key)); }

}  // namespace vell::Defaults
