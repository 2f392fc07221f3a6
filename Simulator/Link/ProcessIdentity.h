#pragma once

#include "Platform/Workspace/ActivationPolicy.h"
#include "Simulator/Protocol/Identifiers.h"

#include <string>
#include <vector>

namespace vell::sim {

// How a process of this system introduces itself to the simulated Mac: it becomes a running application there,
// under its real process identifier.
struct ProcessIdentity {
    Pid pid = 0;
    std::string bundleIdentifier;
    std::string name;
    std::string bundlePath;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    std::vector<std::string> urlSchemes;  // the URL schemes its bundle registers

    // This process, under the given names.
    static ProcessIdentity current(std::string bundleIdentifier, std::string name,
                                   ActivationPolicy activationPolicy = ActivationPolicy::regular);
};

}  // namespace vell::sim
