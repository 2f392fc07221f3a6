#pragma once

#include "Platform/Defaults/PlistValue.h"

#include <optional>

namespace vell {

// The system's proxy settings as CFNetwork gives them. Blocking: ask off the main thread.
class NetworkProxies {
public:
    virtual ~NetworkProxies() = default;

    // CFNetworkCopySystemProxySettings: a dictionary whose "__SCOPED__" member holds the settings of each
    // interface that carries its own, by interface name; none when the system gives none.
    virtual std::optional<PlistValue> copySystemProxySettings() = 0;
};

}  // namespace vell
