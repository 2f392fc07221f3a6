#pragma once

#include "Platform/StatusBar/StatusItemDefaults.h"

#include <optional>
#include <string_view>

namespace vell::statusItemDefaults {

// The dividers' positions are the item manager's to keep; general writes of "Preferred Position" must not move
// them, so they are refused for these two autosave names.
inline bool isProtectedPosition(std::string_view keyName, std::string_view autosaveName) {
    return keyName == "Preferred Position" &&
           (autosaveName == "Vell.ControlItem.Hidden" || autosaveName == "Vell.ControlItem.AlwaysHidden");
}

// Stores `value` under the status-item key, or removes the key when it is absent.
inline void setValue(StatusItemDefaults& defaults, std::optional<double> value, std::string_view keyName,
                     std::string_view autosaveName) {
    if (!isProtectedPosition(keyName, autosaveName)) defaults.setNumber(keyName, autosaveName, value);
}

inline void setFlag(StatusItemDefaults& defaults, std::optional<bool> value, std::string_view keyName,
                    std::string_view autosaveName) {
    if (!isProtectedPosition(keyName, autosaveName)) defaults.setFlag(keyName, autosaveName, value);
}

}  // namespace vell::statusItemDefaults
