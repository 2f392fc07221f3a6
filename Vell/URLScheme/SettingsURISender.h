#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"

#include <string>

namespace vell {

// The application that sent a "vell" URL, as the Apple event names it: its bundle identifier, which the sender
// whitelist holds, and its process, whose running code tells its signing identity.
struct SettingsURISender {
    std::string bundleIdentifier;
    ProcessID processIdentifier = 0;

    bool operator==(const SettingsURISender&) const = default;
};

}  // namespace vell
